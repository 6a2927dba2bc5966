#pragma once
// The file-system services the editor uses. POSIX and Windows each implement
// them in their platform folder. Results are 0 on success and -1 on failure
// unless said otherwise; nothing here knows the editor's messages.

#include <cstddef>
#include <cstdint>

namespace pled {

using FileHandle = int;
inline constexpr FileHandle NO_FILE = -1;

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
// several threads may read parts of one file at once.
long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset);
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

// Test-only: make the nth call (1 = the next one) of the named service fail.
enum FaultPoint : uint8_t {
    FAULT_OPEN_READ, FAULT_READ, FAULT_CLOSE, FAULT_CREATE, FAULT_WRITE, FAULT_SYNC,
    FAULT_RENAME, FAULT_POINT_COUNT
};
void inject_file_fault(FaultPoint point, int nth);
void clear_file_faults();

}  // namespace pled
