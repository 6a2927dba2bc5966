// The way DOS writes paths: `\` separates and `/` is taken as well; a drive
// letter and a colon begin a name on that drive, `X:` alone being that
// drive's current folder; letter case never tells names apart. The user's
// folder is USERPROFILE, the system's the root of the drive of COMSPEC, both
// from the program's environment. A typed name is taken as it is: DOS
// expands no variables in names.
#include "platform/paths.h"

#include <cstring>

#include "platform/files.h"

namespace pled {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

size_t drive_length(const char* name) { return is_letter(name[0]) && name[1] == ':' ? 2 : 0; }

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const char* without_dot_separator(const char* name) {
    return name[0] == '.' && is_separator(name[1]) ? name + 2 : name;
}

}  // namespace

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

const char* home_folder() {
    const char* profile = environment_value("USERPROFILE");
    return profile && *profile ? profile : nullptr;
}

const char* system_folder() {
    static char root[] = "C:\\";
    const char* processor = environment_value("COMSPEC");
    root[0] = processor && is_letter(processor[0]) && processor[1] == ':' ? capital(processor[0]) : 'C';
    return root;
}

int expand_name(const char* name, char* out, size_t size) {
    const size_t length = std::strlen(name);
    if (length == 0 || length + 1 > size) return -1;
    std::memcpy(out, name, length + 1);
    return 0;
}

}  // namespace pled
