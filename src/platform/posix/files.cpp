// The file-system services on a POSIX system.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pled {
namespace {

// Calls left before the injected failure of each service; 0: none armed.
int faultCountdown[FAULT_POINT_COUNT] = {};

bool fault_due(FaultPoint point) {
    int& countdown = faultCountdown[point];
    if (countdown <= 0 || --countdown > 0) return false;
    errno = EIO;
    return true;
}

// The last part of a path, trailing separators left out.
bool base_name_is_hidden(const char* name) {
    size_t end = std::strlen(name);
    while (end > 1 && name[end - 1] == '/') --end;
    size_t start = end;
    while (start > 0 && name[start - 1] != '/') --start;
    const size_t length = end - start;
    if (length == 0 || name[start] != '.') return false;
    // "." and ".." name a directory by its place, not a hidden one.
    return !(length == 1 || (length == 2 && name[start + 1] == '.'));
}

bool copy_out(const char* text, char* out, size_t size) {
    const size_t length = std::strlen(text);
    if (length + 1 > size) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

}  // namespace

FileHandle file_open_read(const char* name) {
    if (fault_due(FAULT_OPEN_READ)) return NO_FILE;
    for (;;) {
        const int fd = open(name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd >= 0 ? fd : NO_FILE;
    }
}

long file_read(FileHandle file, void* buffer, size_t size) {
    if (fault_due(FAULT_READ)) return -1;
    for (;;) {
        const ssize_t count = read(file, buffer, size);
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR) return -1;
    }
}

int file_close(FileHandle file) {
    // The handle is given back even when the failure is injected, as a real
    // failing close does.
    const bool fail = fault_due(FAULT_CLOSE);
    const int result = close(file);
    return fail || (result != 0 && errno != EINTR) ? -1 : 0;
}

FileHandle file_create(const char* name, unsigned permissions) {
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    for (;;) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions));
        if (fd >= 0 || errno != EINTR) return fd >= 0 ? fd : NO_FILE;
    }
}

int file_write(FileHandle file, const void* buffer, size_t size) {
    if (fault_due(FAULT_WRITE)) return -1;
    const char* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t count = write(file, bytes, size);
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return 0;
}

int file_sync(FileHandle file) {
    if (fault_due(FAULT_SYNC)) return -1;
    for (;;) {
        if (fsync(file) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

int file_rename(const char* from, const char* to) {
    if (fault_due(FAULT_RENAME)) return -1;
    return rename(from, to) == 0 ? 0 : -1;
}

int file_delete(const char* name) { return unlink(name) == 0 ? 0 : -1; }

namespace {

// The status of an entry of the folder `folder` (AT_FDCWD: the working one).
FileStatus status_at(int folder, const char* name) {
    FileStatus status{};
    struct stat info {};
    if (fstatat(folder, name, &info, 0) != 0) {
        // A link that leads nowhere (or round in a circle) is still an entry
        // of its directory.
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return status;
        status.kind = KIND_OTHER;
    } else if (S_ISREG(info.st_mode)) {
        status.kind = KIND_REGULAR;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = KIND_DIRECTORY;
    } else {
        status.kind = KIND_OTHER;
    }
    status.readOnly = faccessat(folder, name, W_OK, 0) != 0;
    status.hidden = base_name_is_hidden(name);
    status.permissions = static_cast<unsigned>(info.st_mode & 07777);
    status.size = static_cast<uint64_t>(info.st_size);
    status.modified = static_cast<int64_t>(info.st_mtime);
    return status;
}

}  // namespace

FileStatus file_status(const char* name) { return status_at(AT_FDCWD, name); }

int file_set_permissions(const char* name, unsigned permissions) {
    return chmod(name, static_cast<mode_t>(permissions)) == 0 ? 0 : -1;
}

int resolve_link(const char* name, char* out, size_t size) {
    struct stat info {};
    if (lstat(name, &info) != 0 || !S_ISLNK(info.st_mode)) return copy_out(name, out, size) ? 0 : -1;
    char* target = realpath(name, nullptr);
    if (!target) return -1;
    const bool copied = copy_out(target, out, size);
    std::free(target);
    return copied ? 0 : -1;
}

int change_directory(const char* path) { return chdir(path) == 0 ? 0 : -1; }

int working_directory(char* out, size_t size) { return getcwd(out, size) ? 0 : -1; }

const char* environment_value(const char* name) { return std::getenv(name); }

// ---- Directory search ---------------------------------------------------------

struct DirectorySearch {
    DIR* folder;
};

int directory_open(const char* folder, DirectorySearch** out) {
    *out = nullptr;
    DIR* handle = opendir(folder[0] ? folder : ".");
    if (!handle) return errno == ENOENT || errno == ENOTDIR ? DIRECTORY_MISSING : DIRECTORY_UNREADABLE;
    auto* search = new (std::nothrow) DirectorySearch{handle};
    if (!search) {
        closedir(handle);
        return DIRECTORY_UNREADABLE;
    }
    *out = search;
    return DIRECTORY_OPENED;
}

int directory_next(DirectorySearch* search, const char* pattern, DirectoryEntry* entry) {
    for (;;) {
        if (fault_due(FAULT_DIRECTORY_READ)) return -1;
        errno = 0;
        const dirent* found = readdir(search->folder);
        if (!found) return errno == 0 ? 0 : -1;
        if (!name_matches(pattern, found->d_name)) continue;
        entry->name = found->d_name;
        entry->status = status_at(dirfd(search->folder), found->d_name);
        // An entry that went away while the folder was read is no entry.
        if (entry->status.kind == KIND_MISSING) continue;
        return 1;
    }
}

void directory_close(DirectorySearch* search) {
    if (!search) return;
    closedir(search->folder);
    delete search;
}

bool name_matches(const char* pattern, const char* name) {
    // The usual greedy walk: a `*` remembers where to try again.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            retry = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            name = ++retry;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

LocalTime local_time(int64_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!localtime_r(&when, &parts)) return LocalTime{1970, 1, 1, 0, 0};
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
}

void inject_file_fault(FaultPoint point, int nth) {
    if (point < FAULT_POINT_COUNT) faultCountdown[point] = nth;
}

void clear_file_faults() {
    for (int& countdown : faultCountdown) countdown = 0;
}

}  // namespace pled
