// The file-system services on Windows. Names are in the OEM code page, as
// the console delivers them, so that a name typed reaches the file system
// unchanged.
#include "platform/files.h"
#include "platform/common/wildcards.h"
#include "platform/file_faults.h"
#include "platform/win32/files_save.h"

#define WIN32_LEAN_AND_MEAN
#define _CRT_RAND_S
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pled {

[[noreturn]] void kill_this_process() {
    TerminateProcess(GetCurrentProcess(), 137);
    ExitProcess(137);
}

void set_injected_error() { SetLastError(ERROR_IO_DEVICE); }

namespace {

// The file functions take names in the console's code page from the start.
const struct OemNames {
    OemNames() { SetFileApisToOEM(); }
} oemNames;

// Room for any path the wide calls take; the ANSI calls stop at MAX_PATH.
constexpr DWORD kPathRoom = 32768;

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle file_of(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? NO_FILE : reinterpret_cast<FileHandle>(handle);
}

bool copy_out(const char* text, char* out, size_t size) {
    const size_t length = std::strlen(text);
    if (length + 1 > size) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

// Windows counts 100-nanosecond steps from 1601.
constexpr int64_t kStepsTo1970 = 116444736000000000LL;
constexpr int64_t kStepsPerSecond = 10000000;

int64_t steps_of(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}
int64_t seconds_of(const FILETIME& time) {
    const int64_t steps = steps_of(time) - kStepsTo1970;
    return steps >= 0 ? steps / kStepsPerSecond : -((-steps + kStepsPerSecond - 1) / kStepsPerSecond);
}
uint32_t nanoseconds_of(const FILETIME& time) {
    const int64_t steps = steps_of(time) - kStepsTo1970;
    const int64_t part = steps % kStepsPerSecond;
    return static_cast<uint32_t>((part < 0 ? part + kStepsPerSecond : part) * 100);
}

uint64_t size_of(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

FileStatus status_from(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    FileStatus status{};
    status.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? KIND_DIRECTORY
                  : (attributes & FILE_ATTRIBUTE_DEVICE)  ? KIND_OTHER
                                                          : KIND_REGULAR;
    status.readOnly = fault_due(FAULT_WRITE_CHECK) || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    status.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    status.permissions = static_cast<unsigned>(attributes);
    status.size = size_of(sizeHigh, sizeLow);
    status.modified = seconds_of(written);
    return status;
}

bool is_missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE || error == ERROR_DIRECTORY ||
           error == ERROR_BAD_PATHNAME;
}

// A file opened only to be looked at: any other program may go on using it.
HANDLE open_to_look(const char* name) {
    return CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The full path behind a handle, without the "\\?\" the system puts first.
bool final_path(HANDLE handle, char* out, size_t size) {
    static char path[kPathRoom];  // the editor runs on one thread; a save needs no heap
    const DWORD length = GetFinalPathNameByHandleA(handle, path, kPathRoom, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= kPathRoom) return false;
    const char* shown = path;
    if (std::strncmp(path, "\\\\?\\UNC\\", 8) == 0) {
        path[6] = '\\';
        shown = path + 6;
    } else if (std::strncmp(path, "\\\\?\\", 4) == 0) {
        shown = path + 4;
    }
    return copy_out(shown, out, size);
}

// A new file that no other program may open while this one holds it.
HANDLE create_held(const char* name, DWORD attributes) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
}

}  // namespace

FileHandle file_open_read(const char* name, ReadOpen* details) {
    count_call();
    ReadOpen unused{};
    ReadOpen& out = details ? *details : unused;
    out = ReadOpen{OPEN_REFUSED, 0};
    if (fault_due(FAULT_OPEN_READ)) return NO_FILE;
    const HANDLE handle = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(name);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            out.failure = OPEN_DIRECTORY;
        } else if (is_missing_error(error)) {
            out.failure = OPEN_NO_SUCH_FILE;
        }
        return NO_FILE;
    }
    // A device (CON, NUL, a port) is never read as a file.
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        out.failure = OPEN_NOT_A_FILE;
        CloseHandle(handle);
        return NO_FILE;
    }
    out = ReadOpen{OPEN_DONE, static_cast<uint64_t>(size.QuadPart)};
    return file_of(handle);
}

long file_read(FileHandle file, void* buffer, size_t size) {
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(handle_of(file), buffer, wanted, &got, nullptr)) return static_cast<long>(got);
    // The writer of a pipe closed it: that is its end.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

int read_standard_input(char** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr) return READ_INPUT_FAILED;
    const int result = read_whole_stream(reinterpret_cast<FileHandle>(input), bytes, size);
    if (result != READ_INPUT_DONE) return result;
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) {
        // The keys come from the console the editor runs in; without one
        // standard input stays as it is.
        const HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) SetStdHandle(STD_INPUT_HANDLE, console);
    }
    return READ_INPUT_DONE;
}

void release_standard_input(char* bytes) { std::free(bytes); }

// The handle is opened without overlapping, so a read at an offset moves its
// position as well; the position is put back after it, one such read at a
// time, so that reads of parts at once leave it where it was, and a file
// read in parts and then again from its start is read from its start.
static SRWLOCK readAtLock = SRWLOCK_INIT;

long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset) {
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const HANDLE handle = handle_of(file);
    DWORD got = 0;
    AcquireSRWLockExclusive(&readAtLock);
    LARGE_INTEGER position{};
    const BOOL known = SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT);
    const BOOL read = ReadFile(handle, buffer, wanted, &got, &at);
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    if (known) SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    ReleaseSRWLockExclusive(&readAtLock);
    if (read) return static_cast<long>(got);
    return error == ERROR_HANDLE_EOF ? 0 : -1;
}

int file_close(FileHandle file) {
    count_call();
    const bool fail = fault_due(FAULT_CLOSE);
    const BOOL closed = CloseHandle(handle_of(file));
    return fail || !closed ? -1 : 0;
}

// Who may use a new file is decided by the folder's inherited access list.
// A hidden or system file is emptied only when it is asked for with those
// attributes, which it keeps.
FileHandle file_create(const char* name, FileRights) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    const DWORD existing = GetFileAttributesA(name);
    DWORD attributes = existing == INVALID_FILE_ATTRIBUTES
                           ? 0
                           : existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return file_of(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, attributes, nullptr));
}

int file_write(FileHandle file, const void* buffer, size_t size) {
    count_call();
    if (fault_due(FAULT_WRITE)) return -1;
    const char* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const DWORD part = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), bytes, part, &written, nullptr) || written == 0) return -1;
        bytes += written;
        size -= written;
    }
    return 0;
}

int file_sync(FileHandle file) {
    count_call();
    if (fault_due(FAULT_SYNC)) return -1;
    return FlushFileBuffers(handle_of(file)) ? 0 : -1;
}

// As on POSIX, a rename takes the place of a file that has the new name; it
// is the last step of a save, which moves the new text over the target.
// There the target keeps its attributes (hidden, system), its access list
// and its short name: ReplaceFileA gives them to the new file. Where that
// cannot be done (FAT, some network shares), or where ReplaceFileA took the
// target away and could not put the new file in its place, the new file is
// moved there, written through; it was given the target's attributes when
// it was made. A read-only target is never replaced.
int file_rename(const char* from, const char* to) {
    count_call();
    if (fault_due(FAULT_RENAME)) return -1;
    const DWORD attributes = GetFileAttributesA(to);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ReplaceFileA(to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return 0;
    }
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

int file_delete(const char* name) {
    count_call();
    return DeleteFileA(name) ? 0 : -1;
}

FileStatus file_status(const char* name) {
    count_call();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return FileStatus{};
    return status_from(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

// The access bits of Windows are its attributes: read-only, hidden, system,
// archive. Only those a program may set are set.
int file_set_permissions(const char* name, unsigned permissions) {
    count_call();
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_TEMPORARY;
    DWORD attributes = static_cast<DWORD>(permissions) & kSettable;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesA(name, attributes) ? 0 : -1;
}

int file_set_hidden(const char* name, bool hidden) {
    count_call();
    if (fault_due(FAULT_ATTRIBUTES)) return -1;
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    const DWORD wanted = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN;
    if (wanted == attributes) return 0;
    return file_set_permissions(name, wanted);
}

namespace {

bool identity_of_handle(HANDLE handle, bool link, FileIdentity* out) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    out->kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? KIND_DIRECTORY
                : GetFileType(handle) == FILE_TYPE_DISK             ? KIND_REGULAR
                                                                    : KIND_OTHER;
    out->link = link;
    out->device = info.dwVolumeSerialNumber;
    out->inode = size_of(info.nFileIndexHigh, info.nFileIndexLow);
    out->size = size_of(info.nFileSizeHigh, info.nFileSizeLow);
    out->modified = seconds_of(info.ftLastWriteTime);
    out->modifiedNanoseconds = nanoseconds_of(info.ftLastWriteTime);
    out->owner = 0;
    out->permissions = static_cast<unsigned>(info.dwFileAttributes);
    return true;
}

}  // namespace

int file_identity(const char* name, FileIdentity* out) {
    count_call();
    *out = FileIdentity{};
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const HANDLE handle = open_to_look(name);
    if (handle == INVALID_HANDLE_VALUE) {
        // A link that leads nowhere is known by the link itself.
        out->kind = KIND_OTHER;
        out->link = link;
        out->permissions = static_cast<unsigned>(attributes);
        return -1;
    }
    const bool known = identity_of_handle(handle, link, out);
    CloseHandle(handle);
    return known ? 0 : -1;
}

int file_identity_of(FileHandle file, FileIdentity* out) {
    count_call();
    return identity_of_handle(handle_of(file), false, out) ? 0 : -1;
}

bool same_file(const char* first, const char* second) {
    FileIdentity one{};
    FileIdentity other{};
    if (file_identity(first, &one) == 0 && file_identity(second, &other) == 0) {
        return one.device == other.device && one.inode == other.inode;
    }
    // The full names as the system writes them, which folds `.`, `..`, both
    // separators and doubled ones; letter case does not tell names apart.
    static char fullFirst[kPathRoom];
    static char fullSecond[kPathRoom];
    const DWORD a = GetFullPathNameA(first, kPathRoom, fullFirst, nullptr);
    const DWORD b = GetFullPathNameA(second, kPathRoom, fullSecond, nullptr);
    if (a == 0 || a >= kPathRoom || b == 0 || b >= kPathRoom) return lstrcmpiA(first, second) == 0;
    return lstrcmpiA(fullFirst, fullSecond) == 0;
}

int resolve_link(const char* name, char* out, size_t size) {
    count_call();
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return copy_out(name, out, size) ? 0 : -1;
    }
    return full_path(name, out, size);
}

int full_path(const char* name, char* out, size_t size) {
    count_call();
    const HANDLE handle = open_to_look(name);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const bool found = final_path(handle, out, size);
    CloseHandle(handle);
    return found ? 0 : -1;
}

int change_directory(const char* path) { return SetCurrentDirectoryA(path) ? 0 : -1; }

int working_directory(char* out, size_t size) {
    if (size == 0 || size > kPathRoom) size = size == 0 ? 0 : kPathRoom;
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), out);
    return length > 0 && length < size ? 0 : -1;
}

const char* environment_value(const char* name) { return std::getenv(name); }

const char* new_file_line_end() { return "\r\n"; }

// ---- Saving over a file --------------------------------------------------------
// A new file is made beside the target under a name valid where names are
// short (8.3), written, flushed, and moved over the target by file_rename.

FileHandle file_create_new(const char* name, FileRights) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    return file_of(create_held(name, FILE_ATTRIBUTE_NORMAL));
}

// The new file gets the model's hidden, system and archive attributes; its
// read-only attribute stays off, so that it can still be moved into place.
// The access list comes with the replace.
int file_take_attributes(FileHandle file, const char* model) {
    count_call();
    if (fault_due(FAULT_ATTRIBUTES)) return -1;
    const DWORD attributes = GetFileAttributesA(model);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle_of(file), FileBasicInfo, &basic, sizeof basic)) return -1;
    constexpr DWORD kTaken = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    basic.FileAttributes = attributes & kTaken;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic) ? 0 : -1;
}

bool within_path_limit(const char* name) {
    static char full[kPathRoom];
    const DWORD length = GetFullPathNameA(name, kPathRoom, full, nullptr);
    return length > 0 && length < MAX_PATH;
}

// The target is opened as a replace opens it, to be written and taken away,
// leaving every use to others: it fails only when another program holds the
// file without sharing it so, or the file may not be written.
bool file_may_be_replaced(const char* target) {
    count_call();
    if (fault_due(FAULT_OPEN_WRITE)) return false;
    const HANDLE handle = CreateFileA(target, GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

namespace {

// The mark of a target: its full path as the system writes it, letter case
// aside, the way a name of the folder calls it.
void mark_of(const char* target, unsigned (&random)[UNIQUE_PART_LENGTH]) {
    static char full[kPathRoom];
    const DWORD length = GetFullPathNameA(target, kPathRoom, full, nullptr);
    target_mark(length > 0 && length < kPathRoom ? full : target, random);
}

}  // namespace

FileHandle file_create_unique(const char* folder, const char* target, FileRights rights, char* name, size_t size) {
    unsigned random[UNIQUE_PART_LENGTH];
    mark_of(target, random);
    for (int tries = 0; tries < 1000; ++tries) {
        for (int letter = TARGET_MARK_LENGTH; letter < UNIQUE_PART_LENGTH; ++letter) {
            if (rand_s(&random[letter]) != 0) return NO_FILE;
        }
        if (!unique_name(folder, random, name, size)) return NO_FILE;
        const FileHandle made = file_create_new(name, rights);
        if (made != NO_FILE) return made;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return NO_FILE;
    }
    return NO_FILE;
}

void names_matching(const char* folder, const char* pattern, void (*each)(const char* name, void* context),
                    void* context) {
    count_call();
    static char search[MAX_PATH + 16];
    static WIN32_FIND_DATAA found;
    const int written = std::snprintf(search, sizeof search, "%s%s", folder, pattern);
    if (written <= 0 || static_cast<size_t>(written) >= sizeof search) return;
    const HANDLE find = FindFirstFileA(search, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) each(found.cFileName, context);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

void delete_left_overs(const char* folder, const char* target) {
    struct Sweep {
        const char* folder;
        unsigned mark[UNIQUE_PART_LENGTH];
    } sweep{folder, {}};
    mark_of(target, sweep.mark);
    names_matching(folder, "~PL*.TMP", [](const char* found, void* context) {
        const Sweep& w = *static_cast<const Sweep*>(context);
        if (!is_left_over_of(found, w.mark)) return;
        static char name[MAX_PATH + 16];
        const int length = std::snprintf(name, sizeof name, "%s%s", w.folder, found);
        // A new file that a running save still holds cannot be deleted: it stays.
        if (length > 0 && static_cast<size_t>(length) < sizeof name) file_delete(name);
    }, &sweep);
}

FileHandle file_open_write_held(const char* name) {
    count_call();
    if (fault_due(FAULT_OPEN_WRITE)) return NO_FILE;
    return file_of(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
}

int file_set_position(FileHandle file, uint64_t offset) {
    count_call();
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_of(file), at, nullptr, FILE_BEGIN) ? 0 : -1;
}

int file_set_end(FileHandle file, uint64_t size) {
    count_call();
    if (fault_due(FAULT_RESERVE)) return -1;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(handle_of(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_of(file)) ? 0 : -1;
}

bool temporary_folder(char* out, size_t size) {
    if (size > kPathRoom) size = kPathRoom;
    const DWORD length = GetTempPathA(static_cast<DWORD>(size), out);
    return length > 0 && length < size;
}

// ---- Directory search ---------------------------------------------------------

struct DirectorySearch {
    HANDLE find;
    bool pending;  // `found` holds an entry not handed out yet
    WIN32_FIND_DATAA found;
};

namespace {

// "folder\*" for the search calls; "" and "X:" alone are the current folder.
bool search_pattern(const char* folder, char* out, size_t size) {
    const size_t length = std::strlen(folder);
    const char* separator = "\\";
    if (length == 0 || folder[length - 1] == '\\' || folder[length - 1] == '/' ||
        (length == 2 && folder[1] == ':')) {
        separator = "";
    }
    const int written = std::snprintf(out, size, "%s%s*", folder, separator);
    return written > 0 && static_cast<size_t>(written) < size;
}

}  // namespace

int directory_open(const char* folder, DirectorySearch** out) {
    count_call();
    *out = nullptr;
    if (fault_due(FAULT_DIRECTORY_OPEN)) return DIRECTORY_UNREADABLE;
    char pattern[MAX_PATH + 4];
    if (!search_pattern(folder, pattern, sizeof pattern)) return DIRECTORY_MISSING;
    auto* search = new (std::nothrow) DirectorySearch{};
    if (!search) return DIRECTORY_UNREADABLE;
    search->find = FindFirstFileA(pattern, &search->found);
    if (search->find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        delete search;
        // An empty drive root has no "." entry: no file is found at all.
        if (error == ERROR_FILE_NOT_FOUND) {
            const DWORD attributes = GetFileAttributesA(folder[0] ? folder : ".");
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                search = new (std::nothrow) DirectorySearch{INVALID_HANDLE_VALUE, false, {}};
                if (!search) return DIRECTORY_UNREADABLE;
                *out = search;
                return DIRECTORY_OPENED;
            }
        }
        return is_missing_error(error) ? DIRECTORY_MISSING : DIRECTORY_UNREADABLE;
    }
    search->pending = true;
    *out = search;
    return DIRECTORY_OPENED;
}

int directory_next(DirectorySearch* search, const char* pattern, DirectoryEntry* entry) {
    count_call();
    if (search->find == INVALID_HANDLE_VALUE) return 0;
    for (;;) {
        if (fault_due(FAULT_DIRECTORY_READ)) return -1;
        if (!search->pending) {
            if (!FindNextFileA(search->find, &search->found)) return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
        }
        search->pending = false;
        const WIN32_FIND_DATAA& found = search->found;
        if (!name_matches(pattern, found.cFileName)) continue;
        entry->name = found.cFileName;
        entry->status = status_from(found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                                    found.ftLastWriteTime);
        return 1;
    }
}

void directory_close(DirectorySearch* search) {
    if (!search) return;
    if (search->find != INVALID_HANDLE_VALUE) FindClose(search->find);
    delete search;
}

// Letter case does not tell names apart on Windows, so it does not in a
// pattern either.
bool name_matches(const char* pattern, const char* name) { return wildcard_match(pattern, name, true); }

LocalTime local_time(int64_t seconds) {
    const int64_t steps = seconds * kStepsPerSecond + kStepsTo1970;
    FILETIME universal{static_cast<DWORD>(steps), static_cast<DWORD>(static_cast<uint64_t>(steps) >> 32)};
    FILETIME local{};
    SYSTEMTIME parts{};
    if (steps < 0 || !FileTimeToLocalFileTime(&universal, &local) || !FileTimeToSystemTime(&local, &parts)) {
        return LocalTime{1970, 1, 1, 0, 0};
    }
    return LocalTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute};
}

// ---- Profiles and reference files ----

int make_directory(const char* name) { return CreateDirectoryA(name, nullptr) ? 0 : -1; }

int program_folder(char* out, size_t size) {
    if (size == 0 || size > kPathRoom) return -1;
    const DWORD length = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    if (length == 0 || length >= size) return -1;
    char* last = nullptr;
    for (char* at = out; *at; ++at) {
        if (*at == '\\' || *at == '/') last = at;
    }
    if (!last) return -1;
    // "C:\pled32.exe" lies in the root "C:\".
    *(last == out + 2 && out[1] == ':' ? last + 1 : last) = '\0';
    return 0;
}

}  // namespace pled
