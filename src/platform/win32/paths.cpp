// The way Windows writes paths: the rules of `\`, `/` and drive letters are
// DOS's, in platform/common/drive_paths.cpp; the user's folder is
// USERPROFILE; a name typed by the user takes %VAR%. Only text rules: no
// Windows call is made here.
#include "platform/paths.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pled {
namespace {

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

}  // namespace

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
