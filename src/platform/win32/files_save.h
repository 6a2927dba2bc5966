#pragma once
// The Windows file calls a replacement (platform/files.h) is made of. Only
// the Windows layer and its own tests use them; another platform replaces a
// file with calls of its own.

#include <cstddef>
#include <cstdio>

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
// Makes a new file as file_create_new does, under `folder` and a unique_name;
// a name that is taken is passed over for another until one is free. Fills
// `name` (of `size` bytes). NO_FILE when the folder takes no new file.
FileHandle file_create_unique(const char* folder, FileRights rights, char* name, size_t size);
// Gives the open file the model's hidden, system and archive attributes (not
// its read-only one). -1 when they cannot be given. Fails as FAULT_ATTRIBUTES.
int file_take_attributes(FileHandle file, const char* model);

}  // namespace pled
