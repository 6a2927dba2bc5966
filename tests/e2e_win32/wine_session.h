#pragma once
// pled32.exe under Wine in a pseudo-terminal of 80 columns and 25 rows, read
// back as the Linux program is (tests/e2e/pty_harness.h). Where the program
// is comes from the environment, as ./run-tests sets it: PLED32_EXE names
// pled32.exe, PLED_WINEPREFIX the Wine prefix of the run. Without
// PLED32_EXE every test is skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/file_text.h"

namespace pled::e2e::win32 {

using test::contains;
using test::read_file;

inline std::string pled32_exe() {
    const char* exe = std::getenv("PLED32_EXE");
    return exe && *exe ? exe : "";
}

// Skips the test when no pled32.exe was named.
#define SKIP_WITHOUT_PLED32_EXE()                                                               \
    if (::pled::e2e::win32::pled32_exe().empty()) {                                            \
        GTEST_SKIP() << "PLED32_EXE names no pled32.exe (./run-tests sets it after the win32 build)"; \
    }

// The session's folder as the Windows program names it: Wine maps Z: to /.
inline std::string windows_path(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Starts a Windows program (the first of the words) through scripts/wine-run.
inline bool start_windows_program(PtySession& session, const std::vector<std::string>& words,
                                  RunOptions options = {}) {
    options.program = PLED_WINE_RUN;
    return session.start(words, options);
}

// Starts pled32.exe with the arguments.
inline bool start_exe(PtySession& session, const std::vector<std::string>& arguments, const RunOptions& options = {}) {
    std::vector<std::string> words{pled32_exe()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return start_windows_program(session, words, options);
}

// Waits until the whole panel stands: the command row and the status row.
inline bool wait_for_panel(PtySession& session, int timeoutMs = 15000) {
    const bool drawn = session.wait_until(
        [&] {
            return contains(session.row_text(session.rows() - 1), ":TLines") &&
                   session.row_text(1).compare(0, 6, "Cmd==>") == 0;
        },
        timeoutMs);
    session.settle(60);
    return drawn;
}

// Sends keys and waits until the screen has followed them.
inline void keys(PtySession& session, const std::string& bytes) {
    session.send(bytes);
    session.settle(60);
}

inline bool wait_for_row(PtySession& session, int row, const std::string& text, int timeoutMs = 5000) {
    return session.wait_until([&] { return contains(session.row_text(row), text); }, timeoutMs);
}

// Wine's console draws black as the terminal's own background and light
// grey as its own foreground: the colour each cell has.
inline int shown_foreground(const ScreenCell& cell) {
    return cell.foreground == TERMINAL_DEFAULT ? LGREY : cell.foreground;
}
inline int shown_background(const ScreenCell& cell) {
    return cell.background == TERMINAL_DEFAULT ? BLACK : cell.background;
}

// pled32.exe and the Linux pled32 side by side on copies of the same files,
// given the same keys: the Windows program must show what the Linux one
// shows, cell for cell and in the same colours, with the cursor at the
// same place.
class Twins {
public:
    void write_file(const std::string& name, const std::string& content) const {
        windows.write_file(name, content);
        linux.write_file(name, content);
    }
    bool start(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
        return start_exe(windows, arguments, options) && linux.start(arguments, options) &&
               wait_for_panel(windows) && wait_for_panel(linux);
    }
    // Sends the keys to both and waits until the screens agree.
    bool same_after(const std::string& bytes, int timeoutMs = 4000) {
        windows.send(bytes);
        linux.send(bytes);
        linux.settle(40);
        return windows.wait_until([&] { return agree(); }, timeoutMs);
    }
    bool agree() const {
        return windows.screen_text() == linux.screen_text() && windows.cursor_row() == linux.cursor_row() &&
               windows.cursor_column() == linux.cursor_column() && first_other_colour().empty();
    }
    // The first cell whose colours differ, "" when none does.
    std::string first_other_colour() const {
        for (int row = 0; row < windows.rows(); ++row) {
            for (int column = 0; column < windows.columns(); ++column) {
                const ScreenCell shown = windows.cell(column, row);
                const ScreenCell wanted = linux.cell(column, row);
                if (shown_foreground(shown) != shown_foreground(wanted) ||
                    shown_background(shown) != shown_background(wanted)) {
                    return "colours differ at column " + std::to_string(column) + ", row " + std::to_string(row) +
                           "\n";
                }
            }
        }
        return "";
    }
    // Both screens and cursors, for a failure's message.
    std::string both() const {
        return first_other_colour() + "pled32.exe, cursor " + std::to_string(windows.cursor_column()) + "," +
               std::to_string(windows.cursor_row()) + ":\n" + windows.screen_text() + "pled32, cursor " +
               std::to_string(linux.cursor_column()) + "," + std::to_string(linux.cursor_row()) + ":\n" +
               linux.screen_text();
    }
    std::string windows_file(const std::string& name) const { return read_file(windows.folder() + "/" + name); }
    std::string linux_file(const std::string& name) const { return read_file(linux.folder() + "/" + name); }

    PtySession windows;
    PtySession linux;
};

}  // namespace pled::e2e::win32
