// Marking, copying and pasting with the keys a terminal sends, and the copy
// that goes to the terminal's own clipboard.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;

using test::contains;

// The terminal type decides whether a copy is also sent to the terminal. Keys are sent only after
// the bottom row has been drawn and the output has settled.
bool open(PtySession& session, const std::string& term) {
    session.write_file("a.txt", "alpha\nbeta\n");
    RunOptions options;
    options.term = term;
    if (!session.start({"a.txt"}, options)) return false;
    const bool drawn = session.wait_until([&] { return contains(session.row_text(24), ":TLines"); });
    session.settle(30);
    return drawn;
}

TEST(Clipboard, AltMarksCtrlCCopiesCtrlVPastesAndTheTerminalGetsACopy) {
    PtySession session;
    ASSERT_TRUE(open(session, "xterm-256color")) << session.screen_text();
    // Two steps down and TAB reach the start of alpha. Both marked ends belong to the block, so
    // moving right twice marks the three letters alp, which are YWxw in base64.
    session.send(DOWN + DOWN + TAB + ESC + "m" + RIGHT + RIGHT + ESC + "m");
    session.settle(40);
    session.send("\x03");  // Ctrl+C
    ASSERT_TRUE(session.wait_until([&] { return contains(session.output(), "\x1b]52;c;YWxw\a"); }))
        << session.screen_text();
    session.send(DOWN + "\x16");  // Ctrl+V on the second line, over "ta"
    EXPECT_TRUE(session.wait_for_text("------ bealp")) << session.screen_text();
}

TEST(Clipboard, ATerminalThatTakesNoClipboardGetsNoSequence) {
    PtySession session;
    ASSERT_TRUE(open(session, "vt220")) << session.screen_text();
    // Both marks are on the same column, so the block is the single letter a. Pasting it over the
    // b of beta gives aeta, which shows that the editor's own copy works without the terminal's
    // clipboard.
    session.send(DOWN + DOWN + TAB + ESC + "m" + ESC + "c");
    session.send(DOWN + ESC + "p");
    ASSERT_TRUE(session.wait_for_text("------ aeta")) << session.screen_text();
    // Checked after the paste is on the screen, when the copy has already been carried out.
    EXPECT_FALSE(contains(session.output(), "\x1b]52"));
}

}  // namespace
}  // namespace pled::e2e
