#include "files/names.h"

#include <cstring>

#include "core/helpers.h"
#include "core/limits.h"
#include "platform/paths.h"

namespace pled {

MessageId normalise_file_name(char* destination, char** operand, bool noWildcards) {
    destination[0] = '\0';
    char* token = *operand;
    while (*token == ' ') ++token;
    const bool literal = *token == '\'';
    char* rest = nullptr;
    // The DOS program takes every name in capitals, as DOS names its files.
    next_token(&token, &rest, DOS_PROGRAM ? TOKEN_UPPER : 0);
    trim_blanks(token);
    const size_t length = std::strlen(token);
    if (length == 0 || length > static_cast<size_t>(MAX_NAME)) return MSG_INVALID_FILENAME;

    spell_separators(token);
    if (literal) {
        std::memcpy(destination, token, length + 1);
    } else if (expand_name(token, destination, static_cast<size_t>(MAX_NAME) + 1) != 0) {
        // A reference to a variable that is not set makes the name unusable
        // rather than leaving it half expanded.
        destination[0] = '\0';
        return MSG_FILE_NAME_PROBLEM;
    }
    if (noWildcards && std::strpbrk(destination, "*?")) {
        destination[0] = '\0';
        return MSG_INVALID_FILENAME;
    }
    *operand = rest;
    return MSG_NONE;
}

}  // namespace pled
