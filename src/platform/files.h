#pragma once
// The file-system services the editor uses. POSIX and Windows each implement
// them in their platform folder. Results are 0 on success and -1 on failure
// unless said otherwise; nothing here knows the editor's messages.

#include <cstddef>
#include <cstdint>

namespace pled {

// An open file as the system hands it out: a descriptor on POSIX, a HANDLE
// on Windows; wide enough for either. NO_FILE is none (and Windows' own
// INVALID_HANDLE_VALUE).
using FileHandle = intptr_t;
inline constexpr FileHandle NO_FILE = -1;

// Who may use a file that is being made; what that comes to in the system's
// terms is the system's.
enum FileRights : uint8_t {
    RIGHTS_OF_A_NEW_FILE,  // what any new file of this user gets
    RIGHTS_PRIVATE,        // the user alone, until the file takes those of another
};

// Why a file could not be opened for reading.
enum OpenFailure : uint8_t {
    OPEN_DONE = 0,
    OPEN_NO_SUCH_FILE,  // the name does not exist, or a part of its path is no folder
    OPEN_DIRECTORY,
    OPEN_NOT_A_FILE,    // a device, a pipe or a socket: never read
    OPEN_REFUSED,       // it exists but cannot be read (no right, an I/O error)
};
struct ReadOpen {
    OpenFailure failure;
    uint64_t size;      // the size of the file when it was opened
};
// Open an existing regular file for reading bytes. Anything else is refused
// without waiting for it, and a terminal never becomes the controlling one.
FileHandle file_open_read(const char* name, ReadOpen* details = nullptr);
// Read up to `size` bytes; returns the count (0 at the end) or -1 on error.
long file_read(FileHandle file, void* buffer, size_t size);
// The same from the given offset, without moving the file's position, so that
// several threads may read parts of one file at once. Fails as FAULT_READ.
long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset);
int file_close(FileHandle file);

// Create (or empty) a file for writing bytes, with the given rights.
FileHandle file_create(const char* name, FileRights rights);
// Write all `size` bytes; returns 0 or -1.
int file_write(FileHandle file, const void* buffer, size_t size);
// Force what was written onto the disk.
int file_sync(FileHandle file);
int file_rename(const char* from, const char* to);
int file_delete(const char* name);

enum FileKind : uint8_t { KIND_MISSING = 0, KIND_REGULAR, KIND_DIRECTORY, KIND_OTHER };

struct FileStatus {
    FileKind kind;
    bool readOnly;     // the user may not write it; a file without any write
                       // bit is read-only for every user, root included
    bool hidden;       // hidden by the system's rule (on POSIX the name begins with '.')
    bool system;       // a file of the system itself (Windows' system attribute; never on POSIX)
    unsigned permissions;  // the system's own access bits: only the platform reads them
    uint64_t size;
    int64_t modified;  // seconds since 1970
};
FileStatus file_status(const char* name);
int file_set_permissions(const char* name, unsigned permissions);

// What a name leads to now: which file (device and inode), its size, time of
// change, owner and bits, and whether the name itself is a symbolic link. Two
// looks at one file give the same identity until it is written, replaced,
// moved away or made a link, so that a change made by another program while
// the file is open is seen.
struct FileIdentity {
    FileKind kind;                 // KIND_MISSING: nothing is there
    bool link;                     // the name itself is a symbolic link
    uint64_t device;
    uint64_t inode;
    uint64_t size;
    int64_t modified;              // seconds since 1970
    uint32_t modifiedNanoseconds;  // 0 where the system keeps whole seconds only
    uint32_t owner;                // the user the file belongs to
    unsigned permissions;          // the system's own access bits, as in FileStatus
};
// True when users other than the file's owner may change it.
bool writable_by_others(const FileIdentity& file);
// The user this program runs as, in the terms of FileIdentity::owner.
uint32_t current_user();
// Follows symbolic links. Returns 0, or -1 when the name leads to nothing;
// `out` is filled either way (KIND_MISSING, or a link that leads nowhere,
// known by the link itself as KIND_OTHER).
int file_identity(const char* name, FileIdentity* out);
int file_identity_of(FileHandle file, FileIdentity* out);
// True when the two names lead to one file: the same device and inode, or,
// where either cannot be looked at, the same path once made absolute with
// `.`, `..` and doubled separators folded.
bool same_file(const char* first, const char* second);

// The path a symbolic link finally leads to (the name itself when it is none).
// Returns 0 and fills `out` (of `size` bytes), or -1.
int resolve_link(const char* name, char* out, size_t size);

int change_directory(const char* path);
// Fills `out` with the working directory; returns 0 or -1.
int working_directory(char* out, size_t size);
// The value of an environment variable, or null.
const char* environment_value(const char* name);

// ---- Saving over a file --------------------------------------------------------
// A save writes a new file beside the target and renames it over the target,
// or, where that would change the file's owner or cut its other names off,
// copies the new file over the target in place.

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
// ---- Directory search (file lists) -------------------------------------------

// One entry of a folder. `name` stays valid until the next directory_next.
struct DirectoryEntry {
    const char* name;
    FileStatus status;
};
struct DirectorySearch;

enum DirectoryOpenResult : int { DIRECTORY_OPENED = 0, DIRECTORY_MISSING = 1, DIRECTORY_UNREADABLE = -1 };
// Begins listing a folder. Missing when the folder (or a folder on its way) is
// not there or is no folder; unreadable for any other failure.
int directory_open(const char* folder, DirectorySearch** out);
// The next entry whose name matches `pattern` (`*` any run of characters, `?`
// one character; nothing else is special). 1: an entry, 0: no more, -1: the
// folder could not be read on.
int directory_next(DirectorySearch* search, const char* pattern, DirectoryEntry* entry);
void directory_close(DirectorySearch* search);
// Calls `each` with the name of every entry of the folder whose name matches
// `pattern`, without looking at the entries themselves; a quick look for
// names of a known form, apart from the listing's own search. -1 when the
// folder cannot be opened.
int directory_names(const char* folder, const char* pattern, void (*each)(const char* name, void* context),
                    void* context);
// True when `name` matches `pattern` by the rule of directory_next.
bool name_matches(const char* pattern, const char* name);

struct LocalTime {
    int year, month, day, hour, minute;
};
// Seconds since 1970 as the local time of this system.
LocalTime local_time(int64_t seconds);

// Test-only: make the nth call (1 = the next one) of the named service fail,
// or with FAULT_EVERY_CALL each call until the faults are cleared. A failed
// FAULT_DIRECTORY_OPEN finds the folder unreadable; a failed FAULT_WRITE_CHECK
// is the check of file_status and directory_next that the user may write.
enum FaultPoint : uint8_t {
    FAULT_OPEN_READ, FAULT_READ, FAULT_CLOSE, FAULT_CREATE, FAULT_WRITE, FAULT_SYNC,
    FAULT_RENAME, FAULT_ATTRIBUTES, FAULT_OPEN_WRITE, FAULT_DIRECTORY_READ,
    FAULT_DIRECTORY_OPEN, FAULT_WRITE_CHECK, FAULT_RESERVE, FAULT_POINT_COUNT
};
inline constexpr int FAULT_EVERY_CALL = -1;
void inject_file_fault(FaultPoint point, int nth);
void clear_file_faults();
// Test-only: the process kills itself (SIGKILL) on entering the nth call
// from now (1 = the next one) of any service of this header; 0 switches it
// off. So a test can stop a save between any two of its file calls.
void inject_file_kill(long nth);

// ---- Standard input ----

// Reads standard input to its end into a new block of *size bytes (*bytes,
// given back with release_standard_input). Then, when standard input is no
// terminal (a pipe or a file), the controlling terminal becomes standard
// input, so that the keys, and programs the editor starts, read from it.
// 0, or READ_INPUT_FAILED, or READ_INPUT_NO_MEMORY (nothing is kept).
enum StandardInputResult : int { READ_INPUT_DONE = 0, READ_INPUT_FAILED = -1, READ_INPUT_NO_MEMORY = -2 };
int read_standard_input(char** bytes, size_t* size);
void release_standard_input(char* bytes);

// ---- Profiles and reference files ----

// Makes one folder (its parent must exist); the umask decides its permissions.
int make_directory(const char* name);

// Fills `out` with the folder that holds the running program's file;
// returns 0 or -1 when the system cannot tell.
int program_folder(char* out, size_t size);

}  // namespace pled
