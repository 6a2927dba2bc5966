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
    bool system;       // a file of the system itself by the system's rule (Windows'
                       // system attribute; on POSIX neither a file nor a folder)
    unsigned permissions;  // the system's own access bits: only the platform reads them
    uint64_t size;
    int64_t modified;  // seconds since 1970
};
FileStatus file_status(const char* name);
int file_set_permissions(const char* name, unsigned permissions);
// Gives a file the hidden attribute, or takes it away, where the system
// hides files by an attribute (Windows); written only when it changes.
// Returns 0 when the file is now as asked, -1 when its attributes could not
// be read or written, and 1 where this leaves the file as it is: where a
// file is hidden by its name alone (POSIX: a name that begins with '.'), and
// in the DOS program, which changes no attribute of the files it saves.
int file_set_hidden(const char* name, bool hidden);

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
// Follows symbolic links. Returns 0, or -1 when the name leads to nothing;
// `out` is filled either way (KIND_MISSING, or a link that leads nowhere,
// known by the link itself as KIND_OTHER).
int file_identity(const char* name, FileIdentity* out);
int file_identity_of(FileHandle file, FileIdentity* out);
// True when the two names lead to one file: the same device and inode, or,
// where either cannot be looked at, the same path once made absolute with
// `.`, `..` and doubled separators folded.
bool same_file(const char* first, const char* second);

int change_directory(const char* path);
// Fills `out` with the working directory; returns 0 or -1.
int working_directory(char* out, size_t size);
// The value of an environment variable, or null.
const char* environment_value(const char* name);

// The line end a file gets that has none to keep: a new file, or one whose
// only line has no end. A file loaded with line ends keeps them.
const char* new_file_line_end();

// ---- Replacing a file's text ---------------------------------------------------
// A save gives a file its new text through a replacement: the whole new text
// goes to a new file, which is on the disk before the target changes, and
// committing then puts it in the target's place. The target keeps its name,
// owner, group, permissions and attributes, and its other hard links: where
// the new file cannot stand in for it, the text is written over the target in
// place, after the new text and a record of the write are on the disk. A kill
// or a power cut at any moment leaves the old text or the new one, or a write
// that replacement_finish_interrupted finishes at the file's next opening or
// listing. Nothing is allocated: a save must work when memory has run out,
// so what a replacement needs is held from start-up. One replacement is made
// at a time.
//
// The name of the new file is a rule of the platform. It must be
// - unique: the file is created exclusively, under a name that nothing has
//   (a link there counts), and never takes over another file;
// - valid on the target's file system, also where names are short (8.3):
//   POSIX uses `.NAME.pled-` and eight random letters and digits beside the
//   target, a system of short names a form such as `~PLxxxxx.TMP`;
// - in the target's folder or, when that folder takes no new file, in a
//   fallback folder that the platform finds again from the target alone, so
//   that an interrupted write is found and a left-over new file deleted.

struct FileReplacement;

enum ReplacementResult : uint8_t {
    REPLACEMENT_DONE = 0,  // the target holds the new text, on the disk
    REPLACEMENT_REFUSED,   // the target cannot be written; it is as it was
    REPLACEMENT_FAILED,    // writing failed; the target is as it was
    REPLACEMENT_CUT_OFF,   // writing over the target in place failed after it
                           // had changed: the complete text is kept (its path
                           // given), and the next opening or listing of the
                           // file finishes the write
};
// Begins replacing the text of `target`; a symbolic link is written through.
// Null when the target cannot be written at all: read-only, a folder or
// other special file, no such folder, or no new file anywhere.
FileReplacement* replacement_begin(const char* target);
// Appends `size` bytes to the new text. The bytes are gathered and written
// in large blocks, so that a piece as short as a line end costs no call of
// the system. Returns 0, or -1 when the new text could not be written (then
// the replacement can only be abandoned).
int replacement_write(FileReplacement* replacement, const void* bytes, size_t size);
// Writes what is gathered and puts the new text in the target's place.
// `keptCopy` gets the full path of the complete text on REPLACEMENT_CUT_OFF
// (valid until the next replacement). The replacement ends either way.
ReplacementResult replacement_commit(FileReplacement* replacement, const char** keptCopy);
// Ends the replacement without touching the target; the new file goes.
void replacement_abandon(FileReplacement* replacement);

// What a look for an interrupted write found.
enum InterruptedWrite : uint8_t {
    INTERRUPTED_FINISHED,  // the write was finished: the file holds the saved text
    INTERRUPTED_CHANGED,   // the file was changed since: the saved text is kept (its full path given)
};
using InterruptedReport = void (*)(InterruptedWrite found, const char* keptCopy, void* context);
// Before the file `name` is read (`opening`) or listed: finishes a write over
// it that was cut off, and reports what it found, each time it finds
// something. A file whose write a listing just finished is reported
// finished again when it is opened next.
void replacement_finish_interrupted(const char* name, bool opening, InterruptedReport report, void* context);
// Before a folder is listed: the same for each file of `folder` (empty: the
// working one) whose name matches `pattern`.
void replacement_finish_interrupted_in(const char* folder, const char* pattern, InterruptedReport report,
                                       void* context);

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

// Test-only: make the nth call (1 = the next one) of the named service fail,
// or with FAULT_EVERY_CALL each call until the faults are cleared. A failed
// FAULT_DIRECTORY_OPEN finds the folder unreadable; a failed FAULT_WRITE_CHECK
// is the check of file_status and directory_next that the user may write.
// A replacement fails as FAULT_CREATE when it makes its new file (or the
// record of a write in place), FAULT_ATTRIBUTES when the new file cannot take
// the target's owner and attributes (it is then written in place),
// FAULT_OPEN_WRITE when the target cannot be opened to be written in place,
// and FAULT_RESERVE when the disk has no room for the text in place. The
// recovery files (platform/session.h) fail as FAULT_RECOVERY, when one is
// made or written, apart from the files of a save.
enum FaultPoint : uint8_t {
    FAULT_OPEN_READ, FAULT_READ, FAULT_CLOSE, FAULT_CREATE, FAULT_WRITE, FAULT_SYNC,
    FAULT_RENAME, FAULT_ATTRIBUTES, FAULT_OPEN_WRITE, FAULT_DIRECTORY_READ,
    FAULT_DIRECTORY_OPEN, FAULT_WRITE_CHECK, FAULT_RESERVE, FAULT_RECOVERY, FAULT_POINT_COUNT
};
inline constexpr int FAULT_EVERY_CALL = -1;
void inject_file_fault(FaultPoint point, int nth);
void clear_file_faults();
// Test-only: the process kills itself (SIGKILL) on entering the nth file
// call from now (1 = the next one): of a service of this header, or one
// that a replacement makes; 0 switches it off. So a test can stop a save
// between any two of its file calls.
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
