#include "files/names.h"

#include <cctype>
#include <cstring>

#include "core/helpers.h"
#include "core/limits.h"
#include "platform/files.h"

namespace pled {
namespace {

bool starts_name(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool continues_name(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length of a variable name at `text`, 0 when none starts there.
size_t name_length(const char* text) {
    if (!starts_name(*text)) return 0;
    size_t length = 1;
    while (continues_name(text[length])) ++length;
    return length;
}

// Collects the expanded name; fails once it would pass the longest name.
struct NameBuilder {
    char* out;
    size_t length = 0;
    bool tooLong = false;

    void append(const char* text, size_t count) {
        if (tooLong || length + count > static_cast<size_t>(MAX_NAME)) {
            tooLong = true;
            return;
        }
        std::memcpy(out + length, text, count);
        length += count;
        out[length] = '\0';
    }
};

// The value of the variable named by `count` characters at `name`; null when
// it is not set.
const char* variable_value(const char* name, size_t count) {
    char variable[256];
    if (count >= sizeof variable) return nullptr;
    std::memcpy(variable, name, count);
    variable[count] = '\0';
    return environment_value(variable);
}

// Expands the environment references of a name. A reference to a variable
// that is not set makes the name unusable rather than leaving it half
// expanded; text that is no reference stays as it is.
bool expand_name(const char* name, NameBuilder& out) {
    const char* p = name;
    if (p[0] == '~' && (p[1] == '/' || p[1] == '\0')) {
        const char* home = environment_value("HOME");
        if (!home) return false;
        out.append(home, std::strlen(home));
        ++p;
    }
    while (*p) {
        const char* value = nullptr;
        size_t used = 0;
        if (p[0] == '%') {
            const size_t count = name_length(p + 1);
            if (count && p[1 + count] == '%') {
                if (!(value = variable_value(p + 1, count))) return false;
                used = count + 2;
            }
        } else if (p[0] == '$' && p[1] == '{') {
            const size_t count = name_length(p + 2);
            if (!count || p[2 + count] != '}') return false;
            if (!(value = variable_value(p + 2, count))) return false;
            used = count + 3;
        } else if (p[0] == '$') {
            const size_t count = name_length(p + 1);
            if (count) {
                if (!(value = variable_value(p + 1, count))) return false;
                used = count + 1;
            }
        }
        if (used) {
            out.append(value, std::strlen(value));
            p += used;
        } else {
            out.append(p, 1);
            ++p;
        }
    }
    return !out.tooLong && out.length > 0;
}

}  // namespace

MessageId normalise_file_name(char* destination, char** operand, bool noWildcards) {
    destination[0] = '\0';
    char* token = *operand;
    while (*token == ' ') ++token;
    const bool literal = *token == '\'';
    char* rest = nullptr;
    next_token(&token, &rest, 0);
    trim_blanks(token);
    const size_t length = std::strlen(token);
    if (length == 0 || length > static_cast<size_t>(MAX_NAME)) return MSG_INVALID_FILENAME;

    if (literal) {
        std::memcpy(destination, token, length + 1);
    } else {
        NameBuilder out{destination};
        if (!expand_name(token, out)) {
            destination[0] = '\0';
            return MSG_FILE_NAME_PROBLEM;
        }
    }
    if (noWildcards && std::strpbrk(destination, "*?")) {
        destination[0] = '\0';
        return MSG_INVALID_FILENAME;
    }
    *operand = rest;
    return MSG_NONE;
}

}  // namespace pled
