// The file-system services on a POSIX system.
#include "platform/files.h"
#include "platform/common/wildcards.h"
#include "platform/file_faults.h"
#include "platform/posix/files_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <ctime>
#include <csignal>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pled {

[[noreturn]] void kill_this_process() {
    raise(SIGKILL);
    _exit(137);
}

void set_injected_error() { errno = EIO; }

namespace {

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

// The bits of a new file before the umask narrows them.
mode_t mode_of(FileRights rights) { return rights == RIGHTS_PRIVATE ? 0600 : 0666; }

bool copy_out(const char* text, char* out, size_t size) {
    const size_t length = std::strlen(text);
    if (length + 1 > size) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

}  // namespace

FileHandle file_open_read(const char* name, ReadOpen* details) {
    count_call();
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
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    for (;;) {
        const ssize_t count = read(file, buffer, size);
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR) return -1;
    }
}

int read_standard_input(char** bytes, size_t* size) {
    const int result = read_whole_stream(STDIN_FILENO, bytes, size);
    if (result != READ_INPUT_DONE) return result;
    if (!isatty(STDIN_FILENO)) {
        // Without a controlling terminal standard input stays as it is, and
        // the console finds no terminal to read keys from.
        const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal >= 0) {
            dup2(terminal, STDIN_FILENO);
            close(terminal);
        }
    }
    return READ_INPUT_DONE;
}

void release_standard_input(char* bytes) { std::free(bytes); }

long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset) {
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    for (;;) {
        const ssize_t count = pread(file, buffer, size, static_cast<off_t>(offset));
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR) return -1;
    }
}

int file_close(FileHandle file) {
    count_call();
    // The handle is given back even when the failure is injected, as a real
    // failing close does.
    const bool fail = fault_due(FAULT_CLOSE);
    const int result = close(file);
    return fail || (result != 0 && errno != EINTR) ? -1 : 0;
}

FileHandle file_create(const char* name, FileRights rights) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    for (;;) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_of(rights));
        if (fd >= 0 || errno != EINTR) return fd >= 0 ? fd : NO_FILE;
    }
}

int file_write(FileHandle file, const void* buffer, size_t size) {
    count_call();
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
    count_call();
    if (fault_due(FAULT_SYNC)) return -1;
    for (;;) {
        if (fsync(file) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

int file_rename(const char* from, const char* to) {
    count_call();
    if (fault_due(FAULT_RENAME)) return -1;
    return rename(from, to) == 0 ? 0 : -1;
}

int file_delete(const char* name) {
    count_call();
    return unlink(name) == 0 ? 0 : -1;
}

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
    // The system lets root write any file; a file that no one has a write
    // bit for is still read-only to the editor, whoever runs it.
    status.readOnly = fault_due(FAULT_WRITE_CHECK) || (info.st_mode & 0222) == 0 || faccessat(folder, name, W_OK, 0) != 0;
    status.hidden = base_name_is_hidden(name);
    // POSIX marks no file as the system's: what stands for one in a listing
    // is an entry that is neither a file nor a folder (a device, a pipe, a
    // socket, a link that leads nowhere).
    status.system = status.kind == KIND_OTHER;
    status.permissions = static_cast<unsigned>(info.st_mode & 07777);
    status.size = static_cast<uint64_t>(info.st_size);
    status.modified = static_cast<int64_t>(info.st_mtime);
    return status;
}

}  // namespace

FileStatus file_status(const char* name) {
    count_call();
    return status_at(AT_FDCWD, name);
}

namespace {

uint32_t modified_nanoseconds(const struct stat& info) {
#if defined(__APPLE__)
    return static_cast<uint32_t>(info.st_mtimespec.tv_nsec);
#else
    return static_cast<uint32_t>(info.st_mtim.tv_nsec);
#endif
}

// The parts of a path made absolute, one after the other with a '/' before
// each, `.` and empty parts left out and each `..` taking the part before it
// away. False when memory ran out.
bool folded_path(const char* name, char** out) {
    char* working = nullptr;
    if (name[0] != '/') {
        working = getcwd(nullptr, 0);
        if (!working) return false;
    }
    const size_t room = (working ? std::strlen(working) + 1 : 0) + std::strlen(name) + 2;
    char* folded = static_cast<char*>(std::malloc(room));
    if (!folded) {
        std::free(working);
        return false;
    }
    size_t used = 0;
    for (const char* part : {static_cast<const char*>(working), name}) {
        if (!part) continue;
        while (*part) {
            while (*part == '/') ++part;
            const char* end = part;
            while (*end && *end != '/') ++end;
            const size_t length = static_cast<size_t>(end - part);
            if (length == 2 && part[0] == '.' && part[1] == '.') {
                while (used > 0 && folded[--used] != '/') {
                }
            } else if (length > 0 && !(length == 1 && part[0] == '.')) {
                folded[used++] = '/';
                std::memcpy(folded + used, part, length);
                used += length;
            }
            part = end;
        }
    }
    folded[used] = '\0';
    std::free(working);
    *out = folded;
    return true;
}

}  // namespace

bool same_file(const char* first, const char* second) {
    struct stat one {};
    struct stat other {};
    if (stat(first, &one) == 0 && stat(second, &other) == 0) {
        return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    }
    char* foldedFirst = nullptr;
    char* foldedSecond = nullptr;
    // Without memory to fold them the names are compared as they stand.
    const bool folded = folded_path(first, &foldedFirst) && folded_path(second, &foldedSecond);
    const bool same = folded ? std::strcmp(foldedFirst, foldedSecond) == 0 : std::strcmp(first, second) == 0;
    std::free(foldedFirst);
    std::free(foldedSecond);
    return same;
}

int file_set_permissions(const char* name, unsigned permissions) {
    count_call();
    return chmod(name, static_cast<mode_t>(permissions)) == 0 ? 0 : -1;
}

// A hidden file is one whose name begins with '.': no attribute says so, and
// the file is not renamed for it.
int file_set_hidden(const char*, bool) { return 1; }

int resolve_link(const char* name, char* out, size_t size) {
    count_call();
    struct stat info {};
    if (lstat(name, &info) != 0 || !S_ISLNK(info.st_mode)) return copy_out(name, out, size) ? 0 : -1;
    return full_path(name, out, size);
}

int full_path(const char* name, char* out, size_t size) {
    count_call();
    // Into a buffer of its own: a save must work when memory has run out.
    char path[PATH_MAX];
    if (!realpath(name, path)) return -1;
    return copy_out(path, out, size) ? 0 : -1;
}

int change_directory(const char* path) { return chdir(path) == 0 ? 0 : -1; }

int working_directory(char* out, size_t size) { return getcwd(out, size) ? 0 : -1; }

const char* environment_value(const char* name) { return std::getenv(name); }

const char* new_file_line_end() { return "\n"; }

// ---- Saving over a file --------------------------------------------------------

namespace {

#if defined(__linux__)
// A block of bytes from the attribute calls, grown until the answer fits.
struct AttributeBytes {
    char* bytes = nullptr;
    ssize_t size = 0;
    AttributeBytes() = default;
    AttributeBytes(const AttributeBytes&) = delete;
    AttributeBytes& operator=(const AttributeBytes&) = delete;
    ~AttributeBytes() { std::free(bytes); }
};

// Asks `call` for the size, then for the bytes; the size may change between
// the two, so it asks again a few times. False when it cannot be had.
template <typename Call>
bool fetch(AttributeBytes& out, Call call) {
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return false;
        if (size == 0) {
            out.size = 0;
            return true;
        }
        char* bytes = static_cast<char*>(std::realloc(out.bytes, static_cast<size_t>(size)));
        if (!bytes) return false;
        out.bytes = bytes;
        const ssize_t got = call(bytes, static_cast<size_t>(size));
        if (got >= 0) {
            out.size = got;
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// The names of a list, each ended by a zero byte.
bool lists_name(const AttributeBytes& names, const char* name) {
    for (ssize_t at = 0; at < names.size; at += static_cast<ssize_t>(std::strlen(names.bytes + at)) + 1) {
        if (std::strcmp(names.bytes + at, name) == 0) return true;
    }
    return false;
}

// The file ends with exactly the attributes of the model: those it has of its
// own (a folder's default access list) and the model lacks are taken away.
bool copy_extended_attributes(int file, const char* model) {
    AttributeBytes wanted;
    AttributeBytes present;
    // A file system without attributes gives the model none.
    if (!fetch(wanted, [&](char* out, size_t size) { return listxattr(model, out, size); }) && errno != ENOTSUP) {
        return false;
    }
    if (!fetch(present, [&](char* out, size_t size) { return flistxattr(file, out, size); }) && errno != ENOTSUP) {
        return false;
    }
    for (ssize_t at = 0; at < present.size; at += static_cast<ssize_t>(std::strlen(present.bytes + at)) + 1) {
        const char* name = present.bytes + at;
        if (!lists_name(wanted, name) && fremovexattr(file, name) != 0 && errno != ENODATA) return false;
    }
    for (ssize_t at = 0; at < wanted.size; at += static_cast<ssize_t>(std::strlen(wanted.bytes + at)) + 1) {
        const char* name = wanted.bytes + at;
        AttributeBytes value;
        AttributeBytes own;
        if (!fetch(value, [&](char* out, size_t size) { return getxattr(model, name, out, size); })) {
            if (errno == ENODATA) continue;   // gone from the model meanwhile
            return false;
        }
        // A value the file already has is not set again: setting some (a
        // security label) needs a right that keeping them does not.
        const bool same =
            fetch(own, [&](char* out, size_t size) { return fgetxattr(file, name, out, size); }) &&
            own.size == value.size &&
            (value.size == 0 || std::memcmp(own.bytes, value.bytes, static_cast<size_t>(value.size)) == 0);
        if (!same && fsetxattr(file, name, value.bytes, static_cast<size_t>(value.size), 0) != 0) return false;
    }
    return true;
}
#else
bool copy_extended_attributes(int, const char*) { return true; }
#endif

}  // namespace

FileHandle file_create_new(const char* name, FileRights rights) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    int fd = -1;
    do {
        fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_of(rights));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return NO_FILE;
    // The hold ends with the file's last handle, also when the program is killed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return NO_FILE;
    }
    return fd;
}

int file_delete_abandoned(const char* name) {
    count_call();
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {};
    struct stat named {};
    // The name must still lead to the file that was found free.
    const bool deleted = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         lstat(name, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                         unlink(name) == 0;
    close(fd);
    return deleted ? 0 : -1;
}

unsigned file_link_count(const char* name) {
    count_call();
    struct stat info {};
    return stat(name, &info) == 0 ? static_cast<unsigned>(info.st_nlink) : 0;
}

int file_take_attributes(FileHandle file, const char* model) {
    count_call();
    if (fault_due(FAULT_ATTRIBUTES)) return -1;
    struct stat info {};
    if (stat(model, &info) != 0 || fchown(file, info.st_uid, info.st_gid) != 0) return -1;
    if (!copy_extended_attributes(file, model)) return -1;
    // Last, because a change of owner clears the set-user and set-group bits.
    return fchmod(file, info.st_mode & 07777) == 0 ? 0 : -1;
}

FileHandle file_open_write(const char* name) {
    count_call();
    if (fault_due(FAULT_OPEN_WRITE)) return NO_FILE;
    int fd = -1;
    do {
        fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return NO_FILE;
    // Only a regular file is written over; something put in its place is not.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return NO_FILE;
    }
    return fd;
}

int file_set_size(FileHandle file, uint64_t size) {
    count_call();
    for (;;) {
        if (ftruncate(file, static_cast<off_t>(size)) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

int file_sync_folder(const char* name) {
    count_call();
    const char* slash = std::strrchr(name, '/');
    // Into a buffer of its own: a save must work when memory has run out.
    char folder[PATH_MAX] = ".";
    if (slash) {
        const size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
        if (length >= sizeof folder) return -1;
        std::memcpy(folder, name, length);
        folder[length] = '\0';
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = -1;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    close(fd);
    return result == 0 ? 0 : -1;
}

namespace {

void identity_from(const struct stat& info, bool link, FileIdentity* out) {
    out->kind = S_ISREG(info.st_mode) ? KIND_REGULAR : S_ISDIR(info.st_mode) ? KIND_DIRECTORY : KIND_OTHER;
    out->link = link;
    out->device = static_cast<uint64_t>(info.st_dev);
    out->inode = static_cast<uint64_t>(info.st_ino);
    out->size = static_cast<uint64_t>(info.st_size);
    out->modified = static_cast<int64_t>(info.st_mtime);
    out->modifiedNanoseconds = modified_nanoseconds(info);
    out->owner = static_cast<uint32_t>(info.st_uid);
    out->permissions = static_cast<unsigned>(info.st_mode & 07777);
}

}  // namespace

uint32_t current_user() { return static_cast<uint32_t>(geteuid()); }

bool writable_by_others(const FileIdentity& file) { return (file.permissions & (S_IWGRP | S_IWOTH)) != 0; }

int file_identity(const char* name, FileIdentity* out) {
    count_call();
    *out = FileIdentity{};
    struct stat own {};
    if (lstat(name, &own) != 0) return -1;
    const bool link = S_ISLNK(own.st_mode);
    struct stat info {};
    if (link && stat(name, &info) != 0) {
        // A link that leads nowhere is known by the link itself.
        identity_from(own, true, out);
        return -1;
    }
    identity_from(link ? info : own, link, out);
    return 0;
}

int file_identity_of(FileHandle file, FileIdentity* out) {
    count_call();
    struct stat info {};
    if (fstat(file, &info) != 0) return -1;
    identity_from(info, false, out);
    return 0;
}

FileHandle file_create_unique(const char* prefix, FileRights rights, char* name, size_t size) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Names taken by chance are passed over; a folder that someone fills on
    // purpose would need more names than can be made.
    for (int tries = 0; tries < 1000; ++tries) {
        unsigned char random[UNIQUE_PART_LENGTH];
        if (getentropy(random, sizeof random) != 0) return NO_FILE;
        char part[UNIQUE_PART_LENGTH + 1];
        for (int i = 0; i < UNIQUE_PART_LENGTH; ++i) part[i] = kLetters[random[i] % (sizeof kLetters - 1)];
        part[UNIQUE_PART_LENGTH] = '\0';
        const int written = std::snprintf(name, size, "%s%s", prefix, part);
        if (written < 0 || static_cast<size_t>(written) >= size) return NO_FILE;
        int fd = -1;
        do {
            fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_of(rights));
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return NO_FILE;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            unlink(name);
            return NO_FILE;
        }
        return fd;
    }
    return NO_FILE;
}

int file_reserve(FileHandle file, uint64_t size) {
    count_call();
    if (fault_due(FAULT_RESERVE)) {
        // As a real full disk may: the file grew part of the way.
        struct stat info {};
        if (fstat(file, &info) == 0 && static_cast<uint64_t>(info.st_size) < size) {
            const off_t part = info.st_size + static_cast<off_t>((size - static_cast<uint64_t>(info.st_size)) / 2);
            if (ftruncate(file, part) != 0) return -1;
        }
        errno = ENOSPC;
        return -1;
    }
    if (size == 0) return 0;
    int failure = 0;
    do {
        failure = posix_fallocate(file, 0, static_cast<off_t>(size));
    } while (failure == EINTR);
    if (failure == 0) return 0;
    if (failure == ENOSPC || failure == EDQUOT || failure == EFBIG || failure == EIO) return -1;
    // A file system that cannot reserve room gets at least the size; lack of
    // room then shows as a failing write.
    struct stat info {};
    if (fstat(file, &info) != 0) return -1;
    if (static_cast<uint64_t>(info.st_size) >= size) return 0;
    return file_set_size(file, size);
}

FileHandle file_open_held(const char* name) {
    count_call();
    int fd = -1;
    do {
        fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return NO_FILE;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return NO_FILE;
    }
    return fd;
}

// ---- Directory search ---------------------------------------------------------

struct DirectorySearch {
    DIR* folder;
};

int directory_open(const char* folder, DirectorySearch** out) {
    count_call();
    *out = nullptr;
    if (fault_due(FAULT_DIRECTORY_OPEN)) return DIRECTORY_UNREADABLE;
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
    count_call();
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

int directory_names(const char* folder, const char* pattern, void (*each)(const char* name, void* context),
                    void* context) {
    count_call();
    DIR* handle = opendir(folder[0] ? folder : ".");
    if (!handle) return -1;
    while (const dirent* found = readdir(handle)) {
        if (name_matches(pattern, found->d_name)) each(found->d_name, context);
    }
    closedir(handle);
    return 0;
}

bool name_matches(const char* pattern, const char* name) { return wildcard_match(pattern, name, false); }

LocalTime local_time(int64_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!localtime_r(&when, &parts)) return LocalTime{1970, 1, 1, 0, 0};
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
}

// ---- Profiles and reference files ----

int make_directory(const char* name) { return mkdir(name, 0777) == 0 ? 0 : -1; }

int program_folder(char* out, size_t size) {
    if (size == 0) return -1;
#if defined(__linux__)
    const ssize_t length = readlink("/proc/self/exe", out, size - 1);
    if (length <= 0) return -1;
    out[length] = '\0';
    char* slash = std::strrchr(out, '/');
    if (!slash) return -1;
    *(slash == out ? slash + 1 : slash) = '\0';
    return 0;
#else
    (void)out;
    return -1;
#endif
}

}  // namespace pled
