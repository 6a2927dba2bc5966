#pragma once
// Directory listing: the rows of a file list, one per file or folder that a
// name or pattern gives.
//
// A row: column 0 `d` (folder) or `-`, 1 `r` read-only, 2 `h` hidden, 3 `s`
// system (neither a file nor a folder), 4-11 the size, 13-28 the local time of
// the last change, from 30 the path; a folder's path ends in the separator.
// The DOS program's rows are a column narrower: the size in 4-10, the time in
// 12-27, the path from 29 (core/limits.h).

#include "core/messages.h"
#include "core/state.h"

namespace pled {

// Appends the rows of every name of `spec` (names quoted or blank-separated)
// to the current item, a file list. A path that is already a row of it is not
// listed again. Returns 0, 1 (out of memory) or 3 (a folder could not be
// read); the rows appended so far stay. Also left in messageId when not 0.
MessageId list_files(const char* spec);

// A new text "=PWD=> " and the working directory; 1 when there is none.
MessageId current_directory_text(char** out);
inline constexpr int PWD_PREFIX_LENGTH = 7;

// True when the line is a row as listing makes it: a row line of the list,
// long enough to hold a path, with its type and the blanks between its
// columns where they belong. A row edited out of this shape opens nothing
// and deletes nothing.
bool is_list_row(const TextLine& line);
// A row whose column 0 is `-` (a file, also the not-found row).
bool is_file_row(const TextLine& line);

}  // namespace pled
