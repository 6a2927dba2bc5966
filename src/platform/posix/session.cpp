// The POSIX part of platform/session.h: the crashes caught for the last
// write, the quick end, the held files that keep the changes, and the
// temporary folder.
// The ending signals are the terminal's (terminal.cpp), which runs the last
// write before it gives the terminal back.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/file_faults.h"
#include "platform/session.h"

namespace pled {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The last write, then the crash goes on as it would have: the handler is
// the default one again, and the signal comes back when this returns (or at
// once, for one raised by the program itself).
void crashed(int signal) {
    run_last_write();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

#if defined(__SANITIZE_ADDRESS__)
#define PLED_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLED_LEAK_CHECKED 1
#endif
#endif

// The holder below is a Linux process sharing the address space (clone);
// elsewhere, and where the leak checker must see the end, the end is plain.
#if !defined(PLED_LEAK_CHECKED) && defined(__linux__)
#define PLED_HOLDER_END 1
// Giving back the pages of a large address space takes the system a good
// part of a second (a quarter million pages for a gigabyte), and the process
// counts as ended only after it. So the address space is shared with a
// process of its own, which holds it until the program has ended and then
// ends too, taking the pages with it: the program's own end is at once. The
// holder keeps no file open (the terminal sees the program end), leaves the
// program's session and process group, and takes no signal.
alignas(16) char holderStack[16384];

int hold_address_space(void* context) {
    const int gate = *static_cast<int*>(context);
    // Only the gate stays open; its other end closes when the program ends.
    if (syscall(SYS_close_range, 0u, static_cast<unsigned>(gate) - 1, 0u) != 0 ||
        syscall(SYS_close_range, static_cast<unsigned>(gate) + 1, ~0u, 0u) != 0) {
        for (int fd = 0; fd < 1024; ++fd) {
            if (fd != gate) syscall(SYS_close, fd);
        }
    }
    syscall(SYS_setsid);
    char byte;
    while (syscall(SYS_read, gate, &byte, 1) > 0) {
    }
    syscall(SYS_exit, 0);
    return 0;
}

void hand_over_address_space() {
    static int gate[2];
    if (pipe(gate) != 0) return;
    // Blocked here and so in the holder, which starts with this mask: no
    // handler of the program runs there.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    if (clone(hold_address_space, holderStack + sizeof holderStack, CLONE_VM | SIGCHLD, &gate[0]) < 0) return;
    close(gate[0]);
}
#endif

}  // namespace

[[noreturn]] void end_process_now(int status) {
    std::fflush(nullptr);
#if defined(PLED_LEAK_CHECKED)
    std::exit(status);
#elif defined(PLED_HOLDER_END)
    hand_over_address_space();
    _exit(status);
#else
    _exit(status);
#endif
}

void catch_crashes() {
    for (const int signal : kCrashSignals) {
        struct sigaction action {};
        action.sa_handler = crashed;
        sigfillset(&action.sa_mask);
        // A second fault inside the handler ends the program at once.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
}

FileHandle held_file_create(const char* name) {
    count_call();
    if (fault_due(FAULT_RECOVERY)) return NO_FILE;
    int fd = -1;
    do {
        fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return NO_FILE;
    // The hold ends with the file's last handle, also when the program is killed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        unlink(name);
        return NO_FILE;
    }
    return fd;
}

FileHandle held_file_open(const char* name, HeldOpen* result) {
    count_call();
    *result = HELD_REFUSED;
    int fd = -1;
    do {
        fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) *result = HELD_MISSING;
        return NO_FILE;
    }
    // Only a file of this user's own is read: one that another user made
    // where this user's would be (a shared temporary folder) is not.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return NO_FILE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) *result = HELD_ELSEWHERE;
        close(fd);
        return NO_FILE;
    }
    *result = HELD_OPENED;
    return fd;
}

int file_write_at(FileHandle file, const void* bytes, size_t size, uint64_t offset) {
    count_call();
    if (fault_due(FAULT_RECOVERY)) return -1;
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t count = pwrite(static_cast<int>(file), at, size, static_cast<off_t>(offset));
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (count == 0) return -1;
        at += count;
        size -= static_cast<size_t>(count);
        offset += static_cast<uint64_t>(count);
    }
    return 0;
}

int remove_empty_folder(const char* name) {
    count_call();
    return rmdir(name) == 0 ? 0 : -1;
}

const char* temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : "/tmp";
}

}  // namespace pled
