#include "platform/common/drive_paths.h"

#include <cstring>

#include "platform/paths.h"

namespace pled {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const char* without_dot_separator(const char* name) {
    return name[0] == '.' && is_separator(name[1]) ? name + 2 : name;
}

}  // namespace

size_t drive_paths::drive_length(const char* name) { return is_letter(name[0]) && name[1] == ':' ? 2 : 0; }

using drive_paths::drive_length;

char path_separator() { return '\\'; }

bool is_path_separator(char c) { return is_separator(c); }

void spell_separators(char* name) {
    for (; *name; ++name) {
        if (*name == '/') *name = '\\';
    }
}

size_t path_folder_length(const char* name, size_t length) {
    const size_t drive = length >= 2 ? drive_length(name) : 0;
    while (length > drive && !is_separator(name[length - 1])) --length;
    return length;
}

// A drive letter leads away from the working folder as a root does: "C:x"
// names x in the current folder of drive C, not in the working folder.
bool path_is_absolute(const char* name) { return is_separator(name[0]) || drive_length(name) > 0; }

bool cut_last_name(char* path) {
    const size_t drive = drive_length(path);
    size_t length = std::strlen(path);
    while (length > drive && !is_separator(path[length - 1])) --length;
    if (length == 0) return false;
    // A root ("\", "C:\") and a drive alone ("C:") stay as they are.
    if (length > drive + 1) --length;
    path[length] = '\0';
    return true;
}

int join_path(const char* folder, const char* name, char* out, size_t size) {
    const size_t folderLength = std::strlen(folder);
    const size_t nameLength = std::strlen(name);
    // "C:" and a name make "C:name", in the drive's current folder.
    const bool separator =
        folderLength > 0 && !is_separator(folder[folderLength - 1]) && !(folderLength == 2 && drive_length(folder));
    const size_t length = folderLength + (separator ? 1 : 0) + nameLength;
    if (length + 1 > size) return -1;
    std::memcpy(out, folder, folderLength);
    if (separator) out[folderLength] = '\\';
    std::memcpy(out + length - nameLength, name, nameLength + 1);
    return 0;
}

bool same_written_name(const char* first, const char* second) {
    first = without_dot_separator(first);
    second = without_dot_separator(second);
    for (;; ++first, ++second) {
        if (is_separator(*first) && is_separator(*second)) continue;
        if (capital(*first) != capital(*second)) return false;
        if (*first == '\0') return true;
    }
}

}  // namespace pled
