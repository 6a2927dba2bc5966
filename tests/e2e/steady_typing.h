#pragma once
// Typing that goes on without a pause, a letter about every tenth of a
// second, until the program is killed: what the program showed typed well
// before the kill must come back. Header-only, for the pseudo-terminal
// tests of every program.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"

namespace pled::e2e {

inline constexpr char kSteadyLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGH";

// Types the letters at the cursor, each once the screen shows the one before
// and a tenth of a second after it, so that the times are the program's own.
// Returns the letters the screen showed two seconds or more before it showed
// the last one: the recovery file, written within a second of each change,
// holds them when the program is killed now. Empty when the screen did not
// follow.
inline std::string type_steadily(PtySession& session) {
    using Clock = std::chrono::steady_clock;
    const std::string letters = kSteadyLetters;
    std::vector<Clock::time_point> shown;
    for (size_t i = 0; i < letters.size(); ++i) {
        if (!shown.empty()) std::this_thread::sleep_until(shown.back() + std::chrono::milliseconds(100));
        session.send(letters.substr(i, 1));
        if (!session.wait_for_text(letters.substr(0, i + 1))) return "";
        shown.push_back(Clock::now());
    }
    size_t kept = 0;
    while (kept < shown.size() && shown[kept] + std::chrono::seconds(2) <= shown.back()) ++kept;
    return letters.substr(0, kept);
}

}  // namespace pled::e2e
