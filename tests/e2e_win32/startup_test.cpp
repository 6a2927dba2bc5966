// How pled32.exe ends: 0 after the ways out of the editor, and the
// documented reports and exit codes when it cannot start (a console that is
// redirected or larger than a panel can be, a folder that cannot be entered).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;

// Each case runs in a fresh session with its own two files, so nothing one way out leaves behind
// can reach the next. The keys go out only once the panel stands, and the exit code is read only
// after the program has ended.
TEST(Win32Startup, EveryWayOutEndsWithExitCodeZero) {
    SKIP_WITHOUT_PLED32_EXE();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // Sent in one piece. The commands are typed where the cursor starts, on the command row;
        // the case that types an X has moved into the text, so it needs SHIFT_HOME before CANCEL.
        std::string keys;
    } cases[] = {
        {"F3 (END) on the last file", {"a.txt"}, F3},
        {"QUIT", {"a.txt"}, "QUIT" + ENTER},
        {"CANCEL of a changed file", {"a.txt"}, DOWN + DOWN + TAB + "X" + SHIFT_HOME + "CANCEL" + ENTER},
        {"CANCEL ALL of two files", {"a.txt", "b.txt"}, "CANCEL ALL" + ENTER},
        {"EXIT ALL from a file list", {"-F", "."}, "EXIT ALL" + ENTER},
    };
    for (const auto& c : cases) {
        PtySession session;
        session.write_file("a.txt", "alpha\n");
        session.write_file("b.txt", "beta\n");
        ASSERT_TRUE(start_exe(session, c.arguments) && wait_for_panel(session)) << c.what << session.screen_text();
        session.send(c.keys);
        ASSERT_TRUE(session.wait_for_exit(10000)) << c.what << "\n" << session.screen_text();
        EXPECT_EQ(session.exit_code(), 0) << c.what;
        // In the CANCEL case an X was typed over the text, so this also shows that the change was
        // dropped and not saved.
        EXPECT_EQ(read_file(session.folder() + "/a.txt"), "alpha\n") << c.what;
    }
}

struct Finished {
    std::string output;
    // Stays -1 when the pipe or the fork fails or a signal ends the program, so it cannot pass for
    // a real exit code.
    int exitCode;
};

// A Windows program run with standard input from /dev/null and standard
// output into a pipe, in a session of its own: Wine makes it no console.
Finished run_without_terminal(const std::vector<std::string>& words, const std::string& folder) {
    Finished finished{"", -1};
    std::vector<std::string> argv{PLED_WINE_RUN};
    argv.insert(argv.end(), words.begin(), words.end());
    // execv wants writable char pointers and a null at the end. They point into the strings of
    // argv, which must not change from here on.
    std::vector<char*> pointers;
    for (std::string& word : argv) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return finished;
    const pid_t pid = fork();
    if (pid == 0) {
        const int input = open("/dev/null", O_RDONLY);
        // 126 tells a failed set-up from 127, a failed execv. _exit keeps the child from flushing
        // output buffers copied from the test process or running its exit handlers.
        if (input < 0 || dup2(input, 0) < 0 || dup2(out[1], 1) < 0 || chdir(folder.c_str()) != 0) _exit(126);
        close(out[0]);
        // The new session has no controlling terminal, so the one the tests were started from
        // cannot be reached through it.
        setsid();
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // While the parent held this end open, read would never return 0 and the loop below would not
    // end.
    close(out[1]);
    char buffer[4096];
    // The output is drained before waitpid: a program that filled the pipe would otherwise block
    // while the parent waited for it. An interrupted read is tried again.
    for (ssize_t count; (count = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (count > 0) finished.output.append(buffer, static_cast<size_t>(count));
        if (count < 0 && errno != EINTR) break;
    }
    close(out[0]);
    int status = 0;
    // The check on pid matters after a failed fork: waitpid with -1 would wait for any child.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
    return finished;
}

const char kNoWindow[] = "[001] Unable to open window for editor!";

TEST(Win32Startup, ARedirectedConsoleOrAMissingFolderGivesItsReportAndExitCode) {
    SKIP_WITHOUT_PLED32_EXE();
    // cmd parses this path itself, so it needs the Windows form; the cases without cmd hand the
    // Linux path to the runner.
    const std::string exe = windows_path(pled32_exe());
    const struct {
        const char* what;
        std::vector<std::string> words;  // the Windows program and its arguments
        std::string report;              // on the screen, or in out.txt with "> out.txt"
        int exitCode;
        bool intoFile;
    } cases[] = {
        {"standard input from NUL", {"cmd", "/c", exe + " a.txt < NUL"}, kNoWindow, 8, false},
        {"standard output into a file", {"cmd", "/c", exe + " a.txt > out.txt"}, kNoWindow, 8, true},
        {"-P and a folder that is not there", {pled32_exe(), "-P", "nowhere", "a.txt"},
         "Parm -d : Directory Path Not Found", 1, false},
        {"-P as the last argument", {pled32_exe(), "a.txt", "-P"}, "While Processing : 'Start_Up_Procedure'", 1,
         false},
    };
    for (const auto& c : cases) {
        PtySession session;
        session.write_file("a.txt", "alpha\n");
        ASSERT_TRUE(start_windows_program(session, c.words)) << c.what;
        ASSERT_TRUE(session.wait_for_exit(15000)) << c.what << "\n" << session.screen_text();
        // cmd /c ends with the exit code of the command it ran, so the editor's 8 comes through
        // it.
        EXPECT_EQ(session.exit_code(), c.exitCode) << c.what << "\n" << session.screen_text();
        const std::string shown = c.intoFile ? read_file(session.folder() + "/out.txt") : session.screen_text();
        EXPECT_TRUE(contains(shown, c.report)) << c.what << "\n" << shown;
        EXPECT_EQ(read_file(session.folder() + "/a.txt"), "alpha\n") << c.what;
    }
    // A console window wider or taller than a panel can be.
    for (const auto& [columns, rows] : {std::pair{8200, 25}, std::pair{80, 1100}}) {
        PtySession session;
        RunOptions large;
        large.columns = columns;
        large.rows = rows;
        ASSERT_TRUE(start_exe(session, {"a.txt"}, large));
        ASSERT_TRUE(session.wait_for_exit(15000)) << columns << "x" << rows;
        EXPECT_EQ(session.exit_code(), 8) << columns << "x" << rows;
        // The report must name the size it met, for example "8200 columns and 25 rows".
        const std::string size = std::to_string(columns) + " columns and " + std::to_string(rows) + " rows";
        for (const std::string& report : {std::string("[003] Unable to open window for editor!"), size}) {
            EXPECT_TRUE(contains(session.screen_text(), report)) << report;
        }
    }
    // With no terminal at all there is no console either.
    PtySession session;
    // The session is never started; it only lends its folder.
    const Finished finished = run_without_terminal({pled32_exe(), "a.txt"}, session.folder());
    EXPECT_EQ(finished.exitCode, 8) << finished.output;
    EXPECT_TRUE(contains(finished.output, kNoWindow)) << finished.output;
    EXPECT_TRUE(contains(finished.output, "without redirection")) << finished.output;
}

}  // namespace
}  // namespace pled::e2e::win32
