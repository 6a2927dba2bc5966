/*
 * Adds the hidden or the system attribute to a file through the ANSI Win32 calls, on top of the
 * attributes it has.
 */
#include "support/win32/attributes.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace pled::test {
namespace {

bool add_attribute(const std::string& path, DWORD attribute) {
    const DWORD now = GetFileAttributesA(path.c_str());
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so it is cleared once another attribute joins.
    return now != INVALID_FILE_ATTRIBUTES && SetFileAttributesA(path.c_str(), (now | attribute) & ~FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

bool make_hidden(const std::string& path) { return add_attribute(path, FILE_ATTRIBUTE_HIDDEN); }
bool make_system_file(const std::string& path) { return add_attribute(path, FILE_ATTRIBUTE_SYSTEM); }

}  // namespace pled::test
