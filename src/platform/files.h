#pragma once
// The file-system services the editor uses. POSIX and Windows each implement
// them in their platform folder. Results are 0 on success and -1 on failure
// unless said otherwise; nothing here knows the editor's messages.

#include <cstddef>
#include <cstdint>

namespace pled {

using FileHandle = int;
inline constexpr FileHandle NO_FILE = -1;

// Open an existing file for reading bytes.
FileHandle file_open_read(const char* name);
// Read up to `size` bytes; returns the count (0 at the end) or -1 on error.
long file_read(FileHandle file, void* buffer, size_t size);
int file_close(FileHandle file);

// Create (or empty) a file for writing bytes, with the given permission bits.
FileHandle file_create(const char* name, unsigned permissions);
// Write all `size` bytes; returns 0 or -1.
int file_write(FileHandle file, const void* buffer, size_t size);
// Force what was written onto the disk.
int file_sync(FileHandle file);
int file_rename(const char* from, const char* to);
int file_delete(const char* name);

enum FileKind : uint8_t { KIND_MISSING = 0, KIND_REGULAR, KIND_DIRECTORY, KIND_OTHER };

struct FileStatus {
    FileKind kind;
    bool readOnly;     // the user may not write it
    bool hidden;       // the name begins with '.'
    unsigned permissions;
    uint64_t size;
    int64_t modified;  // seconds since 1970
};
FileStatus file_status(const char* name);
int file_set_permissions(const char* name, unsigned permissions);

// The path a symbolic link finally leads to (the name itself when it is none).
// Returns 0 and fills `out` (of `size` bytes), or -1.
int resolve_link(const char* name, char* out, size_t size);

int change_directory(const char* path);
// Fills `out` with the working directory; returns 0 or -1.
int working_directory(char* out, size_t size);
// The value of an environment variable, or null.
const char* environment_value(const char* name);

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
// True when `name` matches `pattern` by the rule of directory_next.
bool name_matches(const char* pattern, const char* name);

struct LocalTime {
    int year, month, day, hour, minute;
};
// Seconds since 1970 as the local time of this system.
LocalTime local_time(int64_t seconds);

// Test-only: make the nth call (1 = the next one) of the named service fail.
enum FaultPoint : uint8_t {
    FAULT_OPEN_READ, FAULT_READ, FAULT_CLOSE, FAULT_CREATE, FAULT_WRITE, FAULT_SYNC,
    FAULT_RENAME, FAULT_DIRECTORY_READ, FAULT_POINT_COUNT
};
void inject_file_fault(FaultPoint point, int nth);
void clear_file_faults();

}  // namespace pled
