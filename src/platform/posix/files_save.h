#pragma once
// The POSIX file calls a replacement (platform/files.h) is made of. Only the
// POSIX layer and its own tests use them; another platform replaces a file
// with calls of its own.

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace pled {

// The user this program runs as, in the terms of FileIdentity::owner.
uint32_t current_user();
// True when users other than the file's owner may change it.
bool writable_by_others(const FileIdentity& file);

// The path a symbolic link finally leads to (the name itself when it is none).
// Returns 0 and fills `out` (of `size` bytes), or -1.
int resolve_link(const char* name, char* out, size_t size);

// Makes a file under a name that nothing has yet (a link there counts), for
// reading and writing. While it is open it is held: file_delete_abandoned
// leaves it alone. Fails as FAULT_CREATE.
FileHandle file_create_new(const char* name, FileRights rights);
// Deletes a regular file that no open file_create_new holds any more (its
// maker closed it or ended). Returns 0 when it was deleted.
int file_delete_abandoned(const char* name);
// How many names (hard links) the file has; 0 when it cannot be told.
unsigned file_link_count(const char* name);
// Gives the open file the owner, group and permission bits of `model`, and
// its extended attributes (the access-control list among them) where the
// system has them. -1 when any of it cannot be given. Fails as FAULT_ATTRIBUTES.
int file_take_attributes(FileHandle file, const char* model);
// Opens an existing file for writing over its bytes from the start: nothing
// is created or emptied. Fails as FAULT_OPEN_WRITE.
FileHandle file_open_write(const char* name);
// Cuts the file to `size` bytes.
int file_set_size(FileHandle file, uint64_t size);
// Forces the folder that holds the name, and so a rename in it, onto the disk.
int file_sync_folder(const char* name);

// The full path of a name from the root, without symbolic links, `.` or
// `..`; the file itself must exist. Returns 0 and fills `out`, or -1.
int full_path(const char* name, char* out, size_t size);
// Makes a new file, held as file_create_new makes it, named `prefix`
// followed by a random part of eight letters and digits; a name that is
// taken is passed over for another until one is free. Fills `name` (of
// `size` bytes). NO_FILE when the folder takes no new file. Fails as
// FAULT_CREATE.
FileHandle file_create_unique(const char* prefix, FileRights rights, char* name, size_t size);
inline constexpr int UNIQUE_PART_LENGTH = 8;
// Gives the file room on the disk for its first `size` bytes, and that size
// when it is shorter; the bytes it has stay. -1 when the disk (or the
// user's share of it) has no room: then the file may have grown, and the
// caller cuts it back. Fails as FAULT_RESERVE (after growing the file part
// of the way).
int file_reserve(FileHandle file, uint64_t size);
// Opens an existing regular file for reading and holds it as
// file_create_new does. NO_FILE when it is missing or held by another.
FileHandle file_open_held(const char* name);

// Calls `each` with the name of every entry of the folder whose name matches
// `pattern`, without looking at the entries themselves; a quick look for
// names of a known form, apart from the listing's own search. -1 when the
// folder cannot be opened.
int directory_names(const char* folder, const char* pattern, void (*each)(const char* name, void* context),
                    void* context);

}  // namespace pled
