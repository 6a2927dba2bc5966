// pled16 in a pseudo-terminal: the PC's video memory drawn in the terminal,
// the terminal's keys typed on the PC's keyboard, the PC's refusals told.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;
using test::contains;
using test::read_file;

RunOptions pled16(std::vector<std::pair<std::string, std::string>> environment = {}) {
    RunOptions options;
    options.program = PLED16_PATH;
    options.environment = std::move(environment);
    return options;
}

TEST(DosProgram, EditsSavesAndEndsInATerminal) {
    PtySession session;
    session.write_file("Notes.txt", "alpha\nbeta\n");
    ASSERT_TRUE(session.start({"Notes.txt"}, pled16()));
    ASSERT_TRUE(session.wait_for_text("EDIT:  NOTES.TXT"));
    EXPECT_TRUE(session.alternate_screen());
    session.settle(50);
    // The text in its colours, the prefix area beside it, the cursor on the
    // command row in its overtype shape.
    EXPECT_EQ(session.row_text(3).substr(0, 12), "------ alpha");
    EXPECT_EQ(session.cell(0, 0).foreground, YELLOW);
    EXPECT_EQ(session.cursor_row(), 1);
    EXPECT_EQ(session.cursor_column(), 7);
    EXPECT_EQ(session.cursor_shape(), SHAPE_UNDERLINE);
    session.send(INSERT);
    ASSERT_TRUE(session.wait_until([&] { return session.cursor_shape() == SHAPE_BLOCK; }));
    session.send(INSERT + DOWN + DOWN + TAB + "X" + F2);
    ASSERT_TRUE(session.wait_for_text("FILE SAVED"));
    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(read_file(session.folder() + "/Notes.txt"), "Xlpha\nbeta\n");
}

// DSC: the commands run on the terminal's own screen, the word of %1% a
// parameter of the shell's, whatever signs its DOS name holds.
TEST(DosProgram, DscRunsOnTheTerminalsScreenAndWaitsForEnter) {
    PtySession session;
    session.write_file("$(id)", "x\n");
    ASSERT_TRUE(session.start({"$(id)"}, pled16()));
    ASSERT_TRUE(session.wait_for_text("EDIT:  $(ID)"));
    session.send("DSC echo word:%1%" + ENTER);
    ASSERT_TRUE(session.wait_for_text("Press ENTER to continue....."));
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_TRUE(contains(session.screen_text(), "Shell Command Executed....."));
    EXPECT_TRUE(contains(session.screen_text(), "word:$(ID)"));
    session.send(ENTER);
    ASSERT_TRUE(session.wait_for_text("APPLICATION LAUNCHED"));
    EXPECT_TRUE(session.alternate_screen());
}

TEST(DosProgram, AVgaShowsFiftyRowsInATallTerminal) {
    PtySession session;
    session.write_file("a.txt", "alpha\n");
    RunOptions options = pled16();
    options.rows = 60;
    ASSERT_TRUE(session.start({"a.txt"}, options));
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(49), ":TLines"); }));
    EXPECT_FALSE(contains(session.row_text(50), ":TLines"));
}

TEST(DosProgram, AFortyColumnModeIsRefused) {
    PtySession session;
    ASSERT_TRUE(session.start({"a.txt"}, pled16({{"PLED16_PC", "cga,mode=1"}})));
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 1);
    EXPECT_TRUE(contains(session.screen_text(), "Sorry! 40 wide display or graphics not supported."));
}

TEST(DosProgram, AStartUpFailureIsToldOnTheTerminalsOwnScreen) {
    PtySession session;
    ASSERT_TRUE(session.start({"-P", "nosuch"}, pled16()));
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 1);
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_TRUE(contains(session.screen_text(), "Parm -d : Directory Path Not Found"));
}

}  // namespace
}  // namespace pled::e2e
