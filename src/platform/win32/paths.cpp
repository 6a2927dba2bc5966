// The way Windows writes paths: `\` separates and `/` is taken as well; a
// drive letter and a colon begin a name on that drive, `X:` alone being the
// drive's current folder; the user's folder is USERPROFILE; a name typed by
// the user takes %VAR%. Only text rules: no Windows call is made here.
#include "platform/paths.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pled {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The length of a drive part ("C:") at the start of the name, else 0.
size_t drive_length(const char* name) {
    return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' ? 2 : 0;
}

bool starts_variable(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// Windows' own variables take brackets and dots as well ("ProgramFiles(x86)").
bool continues_variable(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '(' || c == ')' || c == '.' || c == '-';
}

// The length of a variable name at `text` that a '%' closes, 0 when none.
size_t reference_length(const char* text) {
    if (!starts_variable(*text)) return 0;
    size_t length = 1;
    while (continues_variable(text[length])) ++length;
    return text[length] == '%' ? length : 0;
}

bool lower_equal(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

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
    // Letter case does not tell files apart, and either separator is one.
    first = without_dot_separator(first);
    second = without_dot_separator(second);
    for (;; ++first, ++second) {
        if (is_separator(*first) && is_separator(*second)) continue;
        if (!lower_equal(*first, *second)) return false;
        if (*first == '\0') return true;
    }
}

const char* home_folder() {
    const char* profile = std::getenv("USERPROFILE");
    return profile && *profile ? profile : nullptr;
}

// The root of the system drive: the drive of the command processor, C: where
// COMSPEC names none.
const char* system_folder() {
    static char root[] = "C:\\";
    const char* processor = std::getenv("COMSPEC");
    root[0] = processor && *processor ? processor[0] : 'C';
    return root;
}

int expand_name(const char* name, char* out, size_t size) {
    if (size == 0) return -1;
    out[0] = '\0';
    size_t length = 0;
    for (const char* p = name; *p;) {
        const size_t count = p[0] == '%' ? reference_length(p + 1) : 0;
        if (count == 0) {
            if (length + 1 >= size) return -1;
            out[length++] = *p++;
            continue;
        }
        char variable[256];
        if (count >= sizeof variable) return -1;
        std::memcpy(variable, p + 1, count);
        variable[count] = '\0';
        // The editor's environment as the C library has it: what the user
        // started the editor with.
        const char* value = std::getenv(variable);
        if (!value || !*value) return -1;
        const size_t valueLength = std::strlen(value);
        if (length + valueLength >= size) return -1;
        std::memcpy(out + length, value, valueLength);
        length += valueLength;
        p += count + 2;
    }
    out[length] = '\0';
    return length > 0 ? 0 : -1;
}

}  // namespace pled
