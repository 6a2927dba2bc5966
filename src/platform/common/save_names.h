#pragma once
// The names of the files a save makes beside its target where names are
// short (8.3): Windows and DOS. Plain text rules, the same on both, used by
// their file layers alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pled {

// The name of a save's new file is `~PL`, a random part of five capitals and
// digits, and an extension (`.TMP` for a text): eight characters and three,
// valid on every such file system. Capitals only, since a short name tells
// no letter case apart.
inline constexpr int UNIQUE_PART_LENGTH = 5;
inline constexpr char UNIQUE_LETTERS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int UNIQUE_LETTER_COUNT = sizeof UNIQUE_LETTERS - 1;

// Writes into `out` (of `size` bytes) `folder` (its separator included, or
// empty) followed by the name whose random part is chosen by `random`, one
// number for each letter, and `extension` (three capitals). False when it
// does not fit.
inline bool unique_name(const char* folder, const unsigned (&random)[UNIQUE_PART_LENGTH], char* out, size_t size,
                        const char* extension = "TMP") {
    char part[UNIQUE_PART_LENGTH + 1];
    for (int i = 0; i < UNIQUE_PART_LENGTH; ++i) part[i] = UNIQUE_LETTERS[random[i] % UNIQUE_LETTER_COUNT];
    part[UNIQUE_PART_LENGTH] = '\0';
    const int written = std::snprintf(out, size, "%s~PL%s.%s", folder, part, extension);
    return written > 0 && static_cast<size_t>(written) < size;
}

// The first letters of the random part are the target's mark: a digest of
// its full path, letter case aside. A new file that a killed save left is
// so known by the next save of the same target. Two targets share a mark
// once in 1296 times, so a mark alone never tells whose text a file holds.
inline constexpr int TARGET_MARK_LENGTH = 2;

inline void target_mark(const char* fullPath, unsigned (&random)[UNIQUE_PART_LENGTH]) {
    uint32_t digest = 2166136261u;
    for (const char* at = fullPath; *at; ++at) {
        const char c = *at >= 'a' && *at <= 'z' ? static_cast<char>(*at - 'a' + 'A') : *at == '/' ? '\\' : *at;
        digest = (digest ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    for (int letter = 0; letter < TARGET_MARK_LENGTH; ++letter) {
        random[letter] = digest % UNIQUE_LETTER_COUNT;
        digest /= UNIQUE_LETTER_COUNT;
    }
}

// True when `name` (without a folder) is a file of a save of the target
// whose mark `random` holds: `~PL`, the mark, letters of the random part and
// the extension, letter case aside.
inline bool is_left_over_of(const char* name, const unsigned (&random)[UNIQUE_PART_LENGTH],
                            const char* extension = "TMP") {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto is = [&](const char* at, const char* text) {
        for (; *text; ++at, ++text) {
            if (upper(*at) != *text) return false;
        }
        return true;
    };
    if (std::strlen(name) != 3 + UNIQUE_PART_LENGTH + 1 + std::strlen(extension) || !is(name, "~PL") ||
        name[3 + UNIQUE_PART_LENGTH] != '.' || !is(name + 4 + UNIQUE_PART_LENGTH, extension)) {
        return false;
    }
    for (int letter = 0; letter < UNIQUE_PART_LENGTH; ++letter) {
        const char c = upper(name[3 + letter]);
        if (letter < TARGET_MARK_LENGTH ? c != UNIQUE_LETTERS[random[letter] % UNIQUE_LETTER_COUNT]
                                        : !std::strchr(UNIQUE_LETTERS, c) || c == '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace pled
