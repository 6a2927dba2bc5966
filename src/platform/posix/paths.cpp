// The way a POSIX system writes paths: `/` separates and `\` is an ordinary
// character; the root is `/`; the user's folder is HOME; a name typed by the
// user takes %VAR%, $VAR, ${VAR} and a leading ~.
#include "platform/paths.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pled {
namespace {

bool starts_variable(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool continues_variable(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length of a variable name at `text`, 0 when none starts there.
size_t variable_length(const char* text) {
    if (!starts_variable(*text)) return 0;
    size_t length = 1;
    while (continues_variable(text[length])) ++length;
    return length;
}

// The value of the variable named by `count` characters at `name`; null when
// it is not set.
const char* variable_value(const char* name, size_t count) {
    char variable[256];
    if (count >= sizeof variable) return nullptr;
    std::memcpy(variable, name, count);
    variable[count] = '\0';
    return std::getenv(variable);
}

// Collects the expanded name; fails once it would not fit.
struct NameBuilder {
    char* out;
    size_t room;  // characters, the terminator not counted
    size_t length = 0;
    bool tooLong = false;

    void append(const char* text, size_t count) {
        if (tooLong || length + count > room) {
            tooLong = true;
            return;
        }
        std::memcpy(out + length, text, count);
        length += count;
        out[length] = '\0';
    }
};

const char* without_dot_slash(const char* name) { return std::strncmp(name, "./", 2) == 0 ? name + 2 : name; }

}  // namespace

char path_separator() { return '/'; }

bool is_path_separator(char c) { return c == '/'; }

void spell_separators(char*) {}

size_t path_folder_length(const char* name, size_t length) {
    while (length > 0 && name[length - 1] != '/') --length;
    return length;
}

bool path_is_absolute(const char* name) { return name[0] == '/'; }

bool cut_last_name(char* path) {
    char* slash = std::strrchr(path, '/');
    if (!slash) return false;
    *(slash == path ? slash + 1 : slash) = '\0';
    return true;
}

int join_path(const char* folder, const char* name, char* out, size_t size) {
    const size_t folderLength = std::strlen(folder);
    const size_t nameLength = std::strlen(name);
    const bool separator = folderLength > 0 && folder[folderLength - 1] != '/';
    const size_t length = folderLength + (separator ? 1 : 0) + nameLength;
    if (length + 1 > size) return -1;
    std::memcpy(out, folder, folderLength);
    if (separator) out[folderLength] = '/';
    std::memcpy(out + length - nameLength, name, nameLength + 1);
    return 0;
}

bool same_written_name(const char* first, const char* second) {
    // Letter case tells files apart here.
    return std::strcmp(without_dot_slash(first), without_dot_slash(second)) == 0;
}

const char* home_folder() { return std::getenv("HOME"); }

const char* system_folder() { return nullptr; }

int expand_name(const char* name, char* out, size_t size) {
    if (size == 0) return -1;
    out[0] = '\0';
    NameBuilder built{out, size - 1};
    const char* p = name;
    if (p[0] == '~' && (p[1] == '/' || p[1] == '\0')) {
        const char* home = home_folder();
        if (!home) return -1;
        built.append(home, std::strlen(home));
        ++p;
    }
    while (*p) {
        const char* value = nullptr;
        size_t used = 0;
        if (p[0] == '%') {
            const size_t count = variable_length(p + 1);
            if (count && p[1 + count] == '%') {
                if (!(value = variable_value(p + 1, count))) return -1;
                used = count + 2;
            }
        } else if (p[0] == '$' && p[1] == '{') {
            const size_t count = variable_length(p + 2);
            if (!count || p[2 + count] != '}') return -1;
            if (!(value = variable_value(p + 2, count))) return -1;
            used = count + 3;
        } else if (p[0] == '$') {
            const size_t count = variable_length(p + 1);
            if (count) {
                if (!(value = variable_value(p + 1, count))) return -1;
                used = count + 1;
            }
        }
        if (used) {
            built.append(value, std::strlen(value));
            p += used;
        } else {
            built.append(p, 1);
            ++p;
        }
    }
    return !built.tooLong && built.length > 0 ? 0 : -1;
}

}  // namespace pled
