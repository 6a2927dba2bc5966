// DSC in a real terminal: the terminal is given to the command, which may
// read it, and taken again with the whole panel once Enter was pressed.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;

using test::contains;
using test::read_file;

// Each test gets its own session and folder, so the files f and g never carry over. The waits
// return false on a timeout and leave it to the test to assert them.
class Programs : public testing::Test {
protected:
    bool open() {
        session.write_file("a.txt", "alpha\nbeta\n");
        if (!session.start({"a.txt"})) return false;
        const bool drawn = session.wait_until([&] { return contains(session.row_text(24), ":TLines"); });
        // The marker may show before the last output has come; 30 ms of silence lets it arrive
        // before keys are sent.
        session.settle(30);
        return drawn;
    }
    // The command's turn: the main screen in the terminal's own modes.
    bool given_back() {
        return session.wait_until([&] {
            // The line is expected while the command still runs: the first test answers the
            // command's read only after this wait.
            return !session.alternate_screen() && contains(session.screen_text(), "Shell Command Executed.....");
        });
    }
    bool taken_again() {
        return session.wait_until([&] {
            // Row 3 must show the text again, so a redrawn title alone does not pass.
            return session.alternate_screen() && contains(session.row_text(0), "APPLICATION LAUNCHED") &&
                   contains(session.row_text(3), "alpha");
        });
    }
    PtySession session;
};

TEST_F(Programs, DscGivesTheTerminalToACommandThatReadsIt) {
    ASSERT_TRUE(open()) << session.screen_text();
    session.send("dsc read answer; echo \"got:$answer\" > f" + ENTER);
    ASSERT_TRUE(given_back()) << session.screen_text();
    EXPECT_NE(session.current_modes().c_lflag & ICANON, 0u);
    // The carriage return must become a newline in the terminal's own modes, or the shell's read
    // would not end.
    session.send("hello\r");
    ASSERT_TRUE(session.wait_for_text("Press ENTER to continue.....")) << session.screen_text();
    EXPECT_EQ(read_file(session.folder() + "/f"), "got:hello\n");
    session.send(ENTER);
    ASSERT_TRUE(taken_again()) << session.screen_text();
    // Without line mode and echo, keys reach the editor singly and unprinted.
    EXPECT_EQ(session.current_modes().c_lflag & (ICANON | ECHO), 0u);
    // The keys work as before.
    session.send(DOWN + DOWN + TAB + "Z");
    EXPECT_TRUE(session.wait_for_text("Zlpha")) << session.screen_text();
}

TEST_F(Programs, CtrlZAndCtrlCWhileTheCommandRunsLoseNothing) {
    ASSERT_TRUE(open()) << session.screen_text();
    // The sleep leaves time for Ctrl-Z to arrive while the command runs.
    session.send("dsc sleep 0.3; echo ok > g" + ENTER);
    ASSERT_TRUE(given_back()) << session.screen_text();
    session.send("\x1a");  // Ctrl-Z
    ASSERT_TRUE(session.wait_for_text("Press ENTER to continue.....", 8000)) << session.screen_text();
    session.send("\x03");  // Ctrl-C at the prompt does not end the editor
    // Output is pumped here, so an editor that Ctrl-C ended would be noticed by the check below.
    session.settle(50);
    EXPECT_FALSE(session.exited());
    session.send(ENTER);
    // The title is not checked, so any report on the command passes.
    ASSERT_TRUE(session.wait_until([&] { return session.alternate_screen() && contains(session.row_text(3), "alpha"); }))
        << session.screen_text();
    EXPECT_FALSE(session.exited());
}

TEST_F(Programs, AFailingCommandIsReportedAfterTheTerminalIsBack) {
    ASSERT_TRUE(open()) << session.screen_text();
    session.send("dsc exit 4" + ENTER);
    ASSERT_TRUE(session.wait_for_text("Press ENTER to continue.....")) << session.screen_text();
    session.send(ENTER);
    // The report is looked for on the panel, after Enter.
    EXPECT_TRUE(session.wait_until([&] {
        return session.alternate_screen() && contains(session.row_text(0), "COMMAND FAILED!??");
    })) << session.screen_text();
}

}  // namespace
}  // namespace pled::e2e
