#pragma once
// Root may read and write any file, so what a file or folder without rights
// does is seen only by a user without root's rights: the body runs in a child
// process, as the user nobody when the tests run as root, and the result is
// the child's exit code (0 when all went as expected). Header-only, for the
// platform tests that do not link the editor.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace pled::test {

inline int as_ordinary_user(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pled::test
