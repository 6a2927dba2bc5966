// Files saved by pled32.exe keep the line ends they were read with, a new
// file gets CR LF, and the text of standard input is edited with the keys
// from the console.
#include <gtest/gtest.h>

#include <string>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;

TEST(Win32Files, ASavedFileKeepsItsLineEndsAndANewOneGetsCrLf) {
    SKIP_WITHOUT_PLED32_EXE();
    PtySession session;
    session.write_file("lf.txt", "one\ntwo\n");
    session.write_file("crlf.txt", "one\r\ntwo\r\n");
    ASSERT_TRUE(start_exe(session, {"lf.txt", "crlf.txt"}) && wait_for_panel(session)) << session.screen_text();
    // Each of the two: a letter typed over its first line, F2, F3.
    for (int file = 0; file < 2; ++file) {
        keys(session, DOWN + DOWN + TAB + "X");
        session.send(F2);
        ASSERT_TRUE(wait_for_row(session, 0, "FILE SAVED")) << session.screen_text();
        session.send(F3);
        if (file == 0) {
            ASSERT_TRUE(wait_for_row(session, 3, "------ one")) << session.screen_text();
        }
    }
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_EQ(read_file(session.folder() + "/lf.txt"), "Xne\ntwo\n");
    EXPECT_EQ(read_file(session.folder() + "/crlf.txt"), "Xne\r\ntwo\r\n");

    PtySession fresh;
    ASSERT_TRUE(start_exe(fresh, {"new.txt"}) && wait_for_panel(fresh)) << fresh.screen_text();
    EXPECT_TRUE(contains(fresh.row_text(0), "FILE NOT FOUND")) << fresh.row_text(0);
    keys(fresh, "new text");
    // F3 closes the file, then the list it was named in.
    keys(fresh, F2 + F3);
    fresh.send(F3);
    ASSERT_TRUE(fresh.wait_for_exit(10000)) << fresh.screen_text();
    EXPECT_EQ(fresh.exit_code(), 0);
    EXPECT_EQ(read_file(fresh.folder() + "/new.txt"), "new text\r\n");
}

// Wine's console reads its keys from the Unix standard input of the program
// it was made for; cmd.exe, started on the terminal, pipes the text to
// pled32.exe the Windows way, which then takes its keys from CONIN$.
TEST(Win32Files, StandardInputIsEditedWithTheKeysOfTheConsole) {
    SKIP_WITHOUT_PLED32_EXE();
    const std::string text = "from a pipe\r\nsecond\nthird\n";
    Twins twins;
    twins.write_file("in.txt", text);
    RunOptions options;
    options.pipedInput = true;
    options.input = text;
    ASSERT_TRUE(start_windows_program(twins.windows,
                                      {"cmd", "/c", "type in.txt | " + windows_path(pled32_exe()) + " -"}));
    ASSERT_TRUE(twins.linux.start({"-"}, options));
    ASSERT_TRUE(wait_for_panel(twins.windows) && wait_for_panel(twins.linux)) << twins.both();
    EXPECT_TRUE(contains(twins.windows.row_text(0), "(standard input)")) << twins.windows.row_text(0);
    EXPECT_TRUE(twins.same_after("")) << twins.both();
    EXPECT_TRUE(twins.same_after(DOWN + DOWN + TAB + "X")) << twins.both();
    EXPECT_TRUE(twins.same_after(SHIFT_HOME + "SAVE" + ENTER)) << twins.both();  // it has no name
    EXPECT_TRUE(twins.same_after(SHIFT_HOME + "SAVE out.txt" + ENTER)) << twins.both();
    EXPECT_TRUE(contains(twins.windows.row_text(0), "FILE SAVED")) << twins.windows.row_text(0);
    EXPECT_EQ(twins.windows_file("out.txt"), twins.linux_file("out.txt"));
    // Mixed line ends: every line ends with LF, as the INFO line said.
    EXPECT_EQ(twins.windows_file("out.txt"), "Xrom a pipe\nsecond\nthird\n");
    twins.windows.send(SHIFT_HOME + "CANCEL" + ENTER);
    ASSERT_TRUE(twins.windows.wait_for_exit(10000)) << twins.windows.screen_text();
    EXPECT_EQ(twins.windows.exit_code(), 0);
}

}  // namespace
}  // namespace pled::e2e::win32
