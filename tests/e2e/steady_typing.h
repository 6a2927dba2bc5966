#pragma once
// Typing that goes on without a pause, one letter every tenth of a second,
// until the program is killed: what was typed more than a moment before the
// kill must come back. Header-only, for the pseudo-terminal tests of every
// program.

#include <chrono>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"

namespace pled::e2e {

// The letters typed, one every 100 ms; the first is sent at once.
inline constexpr char kSteadyLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGH";
// Those typed more than about a second and a half before the last one, which
// the recovery file written within a second of each change must hold.
inline std::string steady_letters_kept() { return std::string(kSteadyLetters).substr(0, sizeof kSteadyLetters - 1 - 16); }

inline void type_steadily(PtySession& session) {
    const auto start = std::chrono::steady_clock::now();
    const std::string letters = kSteadyLetters;
    for (size_t i = 0; i < letters.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * static_cast<int>(i)));
        session.send(letters.substr(i, 1));
    }
}

}  // namespace pled::e2e
