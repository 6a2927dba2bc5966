// The file-system services on a POSIX system.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pled {
namespace {

// Calls left before the injected failure of each service; 0: none armed.
// Reads may come from several threads at once.
std::atomic<int> faultCountdown[FAULT_POINT_COUNT] = {};

bool fault_due(FaultPoint point) {
    std::atomic<int>& countdown = faultCountdown[point];
    if (countdown.load(std::memory_order_relaxed) <= 0 || countdown.fetch_sub(1) != 1) return false;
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

FileHandle file_open_read(const char* name, ReadOpen* details) {
    ReadOpen unused{};
    ReadOpen& out = details ? *details : unused;
    out = ReadOpen{OPEN_REFUSED, 0};
    if (fault_due(FAULT_OPEN_READ)) return NO_FILE;
    // A pipe or a terminal opened without O_NONBLOCK would wait for a writer
    // or a carrier before the editor could look at what it is.
    int fd;
    do {
        fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) out.failure = OPEN_NO_SUCH_FILE;
        return NO_FILE;
    }
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (S_ISDIR(info.st_mode)) {
            out.failure = OPEN_DIRECTORY;
        } else if (info.st_mode != 0 && !S_ISREG(info.st_mode)) {
            out.failure = OPEN_NOT_A_FILE;
        }
        close(fd);
        return NO_FILE;
    }
    out = ReadOpen{OPEN_DONE, static_cast<uint64_t>(info.st_size)};
    return fd;
}

long file_read(FileHandle file, void* buffer, size_t size) {
    if (fault_due(FAULT_READ)) return -1;
    for (;;) {
        const ssize_t count = read(file, buffer, size);
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR) return -1;
    }
}

long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset) {
    if (fault_due(FAULT_READ)) return -1;
    for (;;) {
        const ssize_t count = pread(file, buffer, size, static_cast<off_t>(offset));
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

FileStatus file_status(const char* name) {
    FileStatus status{};
    struct stat info {};
    if (stat(name, &info) != 0) {
        // A link that leads nowhere is still an entry of its directory.
        if (lstat(name, &info) != 0) return status;
        status.kind = KIND_OTHER;
    } else if (S_ISREG(info.st_mode)) {
        status.kind = KIND_REGULAR;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = KIND_DIRECTORY;
    } else {
        status.kind = KIND_OTHER;
    }
    status.readOnly = access(name, W_OK) != 0;
    status.hidden = base_name_is_hidden(name);
    status.permissions = static_cast<unsigned>(info.st_mode & 07777);
    status.size = static_cast<uint64_t>(info.st_size);
    status.modified = static_cast<int64_t>(info.st_mtime);
    return status;
}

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

void inject_file_fault(FaultPoint point, int nth) {
    if (point < FAULT_POINT_COUNT) faultCountdown[point] = nth;
}

void clear_file_faults() {
    for (std::atomic<int>& countdown : faultCountdown) countdown = 0;
}

}  // namespace pled
