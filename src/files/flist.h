#pragma once
// File lists: making a list item from names and patterns, opening its rows as
// files or further lists, and deleting the files of its rows.

#include "core/messages.h"
#include "core/state.h"

namespace pled {

// Makes a file-list item of `spec` (names, each quoted) named after the
// working directory; it enters the ring left of the current item and is
// sorted by path. Unless `noAutoOpen`, a list of one folder is shown as that
// folder's list instead, and a list of one or two files (or any list under -A)
// opens its files and goes again when they opened without remark. With
// `record` the list is kept in the command recall as FLIST. Returns 0 or a
// MessageId (also in messageId).
MessageId make_file_list(const char* spec, bool noAutoOpen, bool record);

// The names of a command operand (EDIT, BROWSE, FLIST) made into a file list:
// 6 or 11 when a name cannot be read, 11 when there is none.
MessageId open_name_list(const char* operand, bool noAutoOpen);

// A new list of `spec` takes the place of the current item, a file list
// (FLIST on a list, REFRESH).
MessageId replace_file_list(const char* spec);
// The list just made (the current item) takes the place of `old`: it keeps
// its exit block and its place in the ring, and `old` is closed.
void put_list_in_place_of(RingItem* old);

// Opens the file or folder of a row of the current list (or finds it open in
// the ring). Returns 1-3 or 18 to stop the caller, else -1; the list is
// current again unless the result stops.
int open_list_row(TextLine* row, bool record);

// V, VV, E and EE: opens the rows from first to last, in EDIT mode or not;
// only the first two are kept in the command recall. Returns -1 or the
// MessageId that stopped them.
int open_list_rows(TextLine* first, TextLine* last, bool editMode);

// DEL and DDEL: deletes the files of the rows from first to last and takes
// the rows out of the list. A row that is not a file row stops it (18), as
// does a file that cannot be deleted (42); the cursor is then on that row.
// Folders are never deleted. Returns FILE(S) DELETED or the stop.
int delete_list_files(TextLine* first, TextLine* last);

// Quotes a path as a single name of a name list: in single quotes, or in
// double quotes when it holds a single quote itself.
MessageId quote_name(const char* path, char quote, char** out);

}  // namespace pled
