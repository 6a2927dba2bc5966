#pragma once
// The Windows file calls a replacement (platform/files.h) is made of. Only
// the Windows layer and its own tests use them; another platform replaces a
// file with calls of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace pled {

// The name of a save's new file is `~PL`, a random part of five capitals and
// digits, and `.TMP`: eight characters and three, valid on every Windows file
// system, also where names are short (8.3). Capitals only, since a short
// name tells no letter case apart.
inline constexpr int UNIQUE_PART_LENGTH = 5;
inline constexpr char UNIQUE_LETTERS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int UNIQUE_LETTER_COUNT = sizeof UNIQUE_LETTERS - 1;

// Writes into `out` (of `size` bytes) `folder` (its separator included, or
// empty) followed by the name whose random part is chosen by `random`, one
// number for each letter. False when it does not fit.
inline bool unique_name(const char* folder, const unsigned (&random)[UNIQUE_PART_LENGTH], char* out, size_t size) {
    char part[UNIQUE_PART_LENGTH + 1];
    for (int i = 0; i < UNIQUE_PART_LENGTH; ++i) part[i] = UNIQUE_LETTERS[random[i] % UNIQUE_LETTER_COUNT];
    part[UNIQUE_PART_LENGTH] = '\0';
    const int written = std::snprintf(out, size, "%s~PL%s.TMP", folder, part);
    return written > 0 && static_cast<size_t>(written) < size;
}

// The first letters of the random part are the target's mark: a digest of
// its full path, letter case aside. A new file that a killed save left is
// so known by the next save of the same target, which deletes it. Two
// targets share a mark once in 1296 times; a save of one then deletes a
// left-over of the other too, which only ever holds the text of a save that
// never finished, never the only copy of a file's text.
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

// True when `name` (without a folder) is a new file of a save of the target
// whose mark `random` holds: `~PL`, the mark, letters of the random part and
// `.TMP`, letter case aside.
inline bool is_left_over_of(const char* name, const unsigned (&random)[UNIQUE_PART_LENGTH]) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto is = [&](const char* at, const char* text) {
        for (; *text; ++at, ++text) {
            if (upper(*at) != *text) return false;
        }
        return true;
    };
    if (std::strlen(name) != 3 + UNIQUE_PART_LENGTH + 4 || !is(name, "~PL") ||
        !is(name + 3 + UNIQUE_PART_LENGTH, ".TMP")) {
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

// The path a symbolic link (a reparse point) finally leads to, or the name
// itself when it is none. Returns 0 and fills `out` (of `size` bytes), or -1.
int resolve_link(const char* name, char* out, size_t size);
// The full path of an existing file from its drive, links followed. Returns
// 0 and fills `out`, or -1.
int full_path(const char* name, char* out, size_t size);

// Makes a file under a name that nothing has yet, for reading and writing,
// opened without sharing: while it is open no other program may open or
// delete it. Fails as FAULT_CREATE.
FileHandle file_create_new(const char* name, FileRights rights);
// Makes a new file as file_create_new does, under `folder` and a unique_name
// with the mark of `target`; a name that is taken is passed over for another
// until one is free. Fills `name` (of `size` bytes). NO_FILE when the folder
// takes no new file.
FileHandle file_create_unique(const char* folder, const char* target, FileRights rights, char* name, size_t size);
// Deletes the new files that killed saves of `target` left in `folder` (its
// separator included, or empty); one that a running save holds stays.
void delete_left_overs(const char* folder, const char* target);
// Calls `each` with the name of every file of `folder` (its separator
// included, or empty) that the system's search finds for `pattern`.
void names_matching(const char* folder, const char* pattern, void (*each)(const char* name, void* context),
                    void* context);
// Opens an existing file to be written over in place, held without sharing
// while it is open. Fails as FAULT_OPEN_WRITE.
FileHandle file_open_write_held(const char* name);
// Moves the file's position to `offset` from its start.
int file_set_position(FileHandle file, uint64_t offset);
// Gives the file the size `size`, lengthened with zero bytes or cut; the
// position is left there. Fails as FAULT_RESERVE (the disk has no room).
int file_set_end(FileHandle file, uint64_t size);
// The system's temporary folder, with its final separator, into `out`.
bool temporary_folder(char* out, size_t size);
// True when the full path of `name` is shorter than the system's path limit
// (MAX_PATH), which every file call here takes whole.
bool within_path_limit(const char* name);
// True when the target can now be written and replaced: no other program
// holds it without sharing it so. Fails as FAULT_OPEN_WRITE.
bool file_may_be_replaced(const char* target);
// Gives the open file the model's hidden, system and archive attributes (not
// its read-only one). -1 when they cannot be given. Fails as FAULT_ATTRIBUTES.
int file_take_attributes(FileHandle file, const char* model);

}  // namespace pled
