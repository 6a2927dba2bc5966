// Every way out of the real program: it ends at once, with the terminal given
// back, the recovery files of changed items gone, and no file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;
namespace fs = std::filesystem;

// Lines enough for a store that a close gives back behind the editor.
std::string many_lines() {
    std::string text;
    for (int i = 1; i <= 300000; ++i) text += "line " + std::to_string(i) + " of the larger file, its words\n";
    return text;
}

TEST(Leaving, EveryWayOutEndsWithTheTerminalBackAndTheRecoveryFilesGone) {
    const std::string big = many_lines();
    const struct {
        const char* name;
        bool changed;      // a change typed first, then a pause that writes the recovery file
        std::string keys;  // from the large file's panel; the program ends after them
    } cases[] = {
        // The large item goes first, behind the editor, then the small one ends the program.
        {"CANCEL of the changed large item, then of the small one", true, SHIFT_HOME + "CANCEL" + ENTER + SHIFT_HOME + "CANCEL" + ENTER},
        {"F3 twice", false, F3 + F3},
        {"QUIT, then END", false, SHIFT_HOME + "QUIT" + ENTER + SHIFT_HOME + "END" + ENTER},
        {"CANCEL ALL", true, SHIFT_HOME + "CANCEL ALL" + ENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session;
        session.write_file("b-small.txt", "first line\nsecond line\n");
        session.write_file("a-large.txt", big);
        session.write_file("PLED-Dir", "FILSIZLMT=X\n");
        ASSERT_TRUE(session.start({"a-large.txt", "b-small.txt"}));
        ASSERT_TRUE(session.wait_for_text("line 1 of the larger")) << session.screen_text();
        if (c.changed) {
            session.send("C line LINE ALL" + ENTER);
            ASSERT_TRUE(session.wait_for_text("LINE 1 of the larger")) << session.screen_text();
            session.settle(1500, 3000);
            ASSERT_TRUE(fs::exists(session.folder() + "/PLED-Ref")) << session.screen_text();
        }
        session.send(c.keys);
        ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();
        EXPECT_EQ(session.exit_code(), 0);
        EXPECT_FALSE(session.alternate_screen());
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_FALSE(fs::exists(session.folder() + "/PLED-Ref"));
        EXPECT_EQ(test::read_file(session.folder() + "/b-small.txt"), "first line\nsecond line\n");
        EXPECT_EQ(test::read_file(session.folder() + "/a-large.txt"), big);
    }
}

}  // namespace
}  // namespace pled::e2e
