#pragma once
// While an InterruptsIgnored lives, Ctrl-C and Ctrl-\ do not end the editor:
// they are for the program it waits on, or are typed where a key is awaited.

#include <signal.h>

namespace pled {

struct InterruptsIgnored {
    struct sigaction previousInterrupt {};
    struct sigaction previousQuit {};

    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &previousInterrupt);
        sigaction(SIGQUIT, &ignore, &previousQuit);
    }
    ~InterruptsIgnored() {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGQUIT, &previousQuit, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;
};

}  // namespace pled
