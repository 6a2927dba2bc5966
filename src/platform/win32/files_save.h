#pragma once
// The Windows file calls a replacement (platform/files.h) is made of. Only
// the Windows layer and its own tests use them; another platform replaces a
// file with calls of its own.

#include <cstddef>
#include <cstdint>

#include "platform/common/save_names.h"
#include "platform/files.h"

namespace pled {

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
// separator included, or empty); one that a running save holds stays. A
// left-over of another target that shares the mark goes too: it only ever
// holds the text of a save that never finished, never the only copy of a
// file's text.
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
