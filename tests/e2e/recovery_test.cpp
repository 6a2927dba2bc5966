// The real program ended from outside while the user types: killed
// (SIGKILL, after the pause of a second that writes the recovery file),
// hung up, terminated or crashed (the last write). Started again on the
// file, it offers the kept changes, and RECOVER brings them back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"
#include "e2e/steady_typing.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;
namespace fs = std::filesystem;

constexpr char kText[] = "first line\nsecond line\nthird line\n";

// The text rows of the screen, for the messages.
bool shows(const PtySession& session, const std::string& text) {
    return session.screen_text().find(text) != std::string::npos;
}

// The program comes back in `next` on the same file, with the user's
// reference folder as the session that ended left it, offers the kept
// changes, and RECOVER brings them back.
bool started_again_and_recovered(const PtySession& session, PtySession& next) {
    fs::copy(session.folder() + "/PLED-Ref", next.folder() + "/PLED-Ref", fs::copy_options::recursive);
    if (!next.start({"-P", session.folder(), "a.txt"})) return false;
    EXPECT_TRUE(next.wait_for_text("Changes-Kept-On-")) << next.screen_text();
    next.send(SHIFT_HOME + "RECOVER" + ENTER);
    return next.wait_for_text("CHANGES RECOVERED");
}

TEST(Recovery, WhatWasTypedBeforeTheEndComesBack) {
    const struct {
        int signal;    // 0: the terminal closed
        bool pauses;   // a pause of more than a second before the end
        int endedBy;
    } cases[] = {
        {SIGKILL, true, SIGKILL},
        {SIGHUP, false, SIGHUP},
        {SIGTERM, false, SIGTERM},
        {SIGSEGV, false, SIGSEGV},
        {0, false, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        PtySession session;
        session.write_file("a.txt", kText);
        ASSERT_TRUE(session.start({"a.txt"}));
        ASSERT_TRUE(session.wait_for_text("Top Line")) << session.screen_text();
        // A line deleted with Enter, then typing on the first line.
        session.send(DOWN + DOWN + DOWN + HOME + HOME + "d" + ENTER);
        ASSERT_TRUE(session.wait_until([&] { return !shows(session, "second line"); })) << session.screen_text();
        session.send(SHIFT_HOME + DOWN + DOWN + TAB + "TYPED ");
        ASSERT_TRUE(session.wait_for_text("TYPED line")) << session.screen_text();
        if (c.pauses) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // What is typed in the last moment may be lost.
            session.send("more");
            session.settle(50);
        }
        if (c.signal) {
            session.send_signal(c.signal);
        } else {
            session.hang_up();
        }
        ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();
        EXPECT_EQ(session.exit_signal(), c.endedBy);
        EXPECT_EQ(test::read_file(session.folder() + "/a.txt"), kText);

        PtySession next;
        ASSERT_TRUE(started_again_and_recovered(session, next)) << next.screen_text();
        EXPECT_TRUE(shows(next, "TYPED line")) << next.screen_text();
        EXPECT_FALSE(shows(next, "second line")) << next.screen_text();
        EXPECT_TRUE(shows(next, "third line")) << next.screen_text();
        // Saved, the file has the changes and the kept ones go.
        next.send(F2);
        ASSERT_TRUE(next.wait_for_text("FILE SAVED")) << next.screen_text();
        const std::string saved = test::read_file(session.folder() + "/a.txt");
        EXPECT_EQ(saved.substr(0, 16), "TYPED line\nthird") << saved;
        EXPECT_FALSE(fs::exists(next.folder() + "/PLED-Ref/PLED-Rcv"));
        next.send(F3);
        EXPECT_TRUE(next.wait_for_exit()) << next.screen_text();
    }
}

// Typing that goes on without a pause is written as it goes, within about a
// second of each change: a kill loses only what was typed last.
TEST(Recovery, TypingThatGoesOnIsKeptAsItGoes) {
    PtySession session;
    session.write_file("a.txt", kText);
    ASSERT_TRUE(session.start({"a.txt"}));
    ASSERT_TRUE(session.wait_for_text("Top Line")) << session.screen_text();
    session.send(SHIFT_HOME + DOWN + DOWN + TAB);
    session.settle(50);
    const std::string kept = type_steadily(session);
    ASSERT_GE(kept.size(), 5u) << session.screen_text();
    session.send_signal(SIGKILL);
    ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();

    PtySession next;
    ASSERT_TRUE(started_again_and_recovered(session, next)) << next.screen_text();
    EXPECT_TRUE(shows(next, "------ " + kept)) << next.screen_text();
    next.send(SHIFT_HOME + "CANCEL" + ENTER);
    EXPECT_TRUE(next.wait_for_exit()) << next.screen_text();
}

}  // namespace
}  // namespace pled::e2e
