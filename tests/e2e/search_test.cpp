// A change by a regular expression typed on the command row of the terminal,
// and the file saved as it then reads.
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

TEST(SearchTerminal, ChangeByAnExpressionThenSave) {
    PtySession session;
    session.write_file("a.txt", "width=640 height=480\nnone here\n");
    ASSERT_TRUE(session.start({"a.txt"}));
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(24), ":TLines"); })) << session.screen_text();
    session.settle(30);
    // Group 1 is the word before the equals sign and group 2 the digits after it, so width=640
    // becomes 640:width and height=480 becomes 480:height: two changes, both in the first line.
    session.send(SHIFT_HOME + "C R'(\\w+)=(\\d+)' '\\2:\\1' ALL" + ENTER);
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(0), "2 :CHAR(S) CHANGED"); }))
        << session.screen_text();
    // The bytes 3A 68 are :h, which the text holds only in 480:height, so exactly one match shows
    // that the text itself was changed.
    session.send(SHIFT_HOME + "F X'3A68' ALL" + ENTER);
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(0), "1 :CHAR(S) FOUND"); }))
        << session.screen_text();
    session.send(F2);
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(0), "FILE SAVED"); }))
        << session.screen_text();
    // The second line has no match and must be written back as it was.
    EXPECT_EQ(read_file(session.folder() + "/a.txt"), "640:width 480:height\nnone here\n");
    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
}

}  // namespace
}  // namespace pled::e2e
