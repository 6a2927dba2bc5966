// Starts a program in an 80x25 pseudo-terminal and ends it as soon as its
// output holds a given text (the end of its first panel): the whole process
// from its start to its first panel, for timing from outside beside a peer.
//
//     pled_first_panel TEXT SECONDS PROGRAM [ARG ...]
//
// Prints the seconds it took; exits 1 when the text did not show within
// SECONDS. A device-attributes query is answered at once, as a local
// terminal does.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TEXT SECONDS PROGRAM [ARG ...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const double limit = std::atof(argv[2]);
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) return 1;
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::string output;
    bool answered = false;
    double seconds = -1;
    while (elapsed() < limit) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char bytes[65536];
        const ssize_t got = read(terminal, bytes, sizeof bytes);
        if (got <= 0) break;
        output.append(bytes, static_cast<size_t>(got));
        if (!answered && output.find("\x1b[c") != std::string::npos) {
            (void)!write(terminal, "\x1b[?62;22c", 10);
            answered = true;
        }
        if (output.find(wanted) != std::string::npos) {
            seconds = elapsed();
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(terminal);
    if (seconds < 0) {
        std::printf("no first panel within %.0f s\n", limit);
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
