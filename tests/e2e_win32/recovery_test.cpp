// pled32.exe killed (SIGKILL on its process, which under Wine is the Windows
// process itself) after a pause in the typing, or while the typing goes on:
// the recovery file was written within a second of each change, and the
// program started again on the file offers the changes, and RECOVER brings
// them back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/steady_typing.h"
#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;
namespace fs = std::filesystem;

constexpr char kText[] = "first line\r\nsecond line\r\nthird line\r\n";

// Calls visit(entry) for the recovery files of the session's files in the
// reference folder, which under Wine is in the user's folder of the prefix
// (Wine names it whatever the environment says). False without a prefix.
template <class Visit>
bool each_recovery_file(const PtySession& session, Visit visit) {
    const char* prefix = std::getenv("PLED_WINEPREFIX");
    if (!prefix || !*prefix) return false;
    const std::string mark = "%" + fs::path(session.folder()).filename().string() + "%";
    std::error_code ignored;
    for (const auto& user : fs::directory_iterator(fs::path(prefix) / "drive_c" / "users", ignored)) {
        for (const auto& entry : fs::directory_iterator(user.path() / "PLED-Ref" / "PLED-Rcv", ignored)) {
            if (contains(entry.path().filename().string(), mark)) visit(entry);
        }
    }
    return true;
}

int recovery_files_of(const PtySession& session) {
    int count = 0;
    return each_recovery_file(session, [&](const fs::directory_entry&) { ++count; }) ? count : -1;
}

// What those files hold, one after another.
std::string recovery_bytes_of(const PtySession& session) {
    std::string bytes;
    each_recovery_file(session, [&](const fs::directory_entry& entry) { bytes += read_file(entry.path().string()); });
    return bytes;
}

// pled32.exe on a.txt, the cursor on the text of its first line.
bool on_the_first_line(PtySession& session) {
    session.write_file("a.txt", kText);
    if (!start_exe(session, {"a.txt"}) || !wait_for_panel(session)) return false;
    keys(session, SHIFT_HOME + DOWN + DOWN + TAB);
    return true;
}

// Kills the program, which leaves a.txt as it was, and starts it again in
// `next` on a.txt of the same folder, which offers the kept changes; true
// when RECOVER brought them back.
bool killed_and_recovered(PtySession& session, PtySession& next) {
    session.send_signal(SIGKILL);
    EXPECT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_signal(), SIGKILL);
    // Wine's server lets go of the process's files when it sees it gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(session.folder() + "/a.txt"), kText);
    if (!start_exe(next, {"-P", windows_path(session.folder()), "a.txt"}) || !wait_for_panel(next)) return false;
    EXPECT_TRUE(next.wait_for_text("Changes-Kept-On-")) << next.screen_text();
    keys(next, SHIFT_HOME + "RECOVER" + ENTER);
    return next.wait_for_text("CHANGES RECOVERED");
}

TEST(Win32Recovery, WhatWasTypedBeforeAKillComesBack) {
    SKIP_WITHOUT_PLED32_EXE();
    PtySession session;
    ASSERT_TRUE(on_the_first_line(session)) << session.screen_text();
    // A line deleted with Enter, then typing on the first line, and a pause.
    keys(session, DOWN + HOME + HOME + "d" + ENTER);
    ASSERT_TRUE(session.wait_until([&] { return !contains(session.screen_text(), "second line"); }))
        << session.screen_text();
    keys(session, SHIFT_HOME + DOWN + DOWN + TAB + "TYPED ");
    ASSERT_TRUE(session.wait_for_text("TYPED line")) << session.screen_text();
    // Written while the user pauses, with no key after the typing: about a
    // second, which a loaded machine may stretch for Wine's program.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The kill comes once the file holds the typing and has not changed for a
    // while: its records are whole.
    std::string before;
    EXPECT_TRUE(session.wait_until([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string now = recovery_bytes_of(session);
        const bool whole = contains(now, "TYPED ") && now == before;
        before = now;
        return whole;
    }, 15000));
    EXPECT_EQ(recovery_files_of(session), 1);

    PtySession next;
    ASSERT_TRUE(killed_and_recovered(session, next)) << next.screen_text();
    // The message row may be drawn before the rows below it have arrived.
    EXPECT_TRUE(next.wait_for_text("TYPED line")) << next.screen_text();
    EXPECT_TRUE(next.wait_until([&] { return !contains(next.screen_text(), "second line"); }))
        << next.screen_text();
    // Saved, the file has the changes and the kept ones go.
    next.send(F2);
    ASSERT_TRUE(next.wait_for_text("FILE SAVED")) << next.screen_text();
    EXPECT_EQ(read_file(session.folder() + "/a.txt"), "TYPED line\r\nthird line\r\n");
    EXPECT_EQ(recovery_files_of(session), 0);
    next.send(F3);
    EXPECT_TRUE(next.wait_for_exit(10000)) << next.screen_text();
}

TEST(Win32Recovery, TypingThatGoesOnIsKeptAsItGoes) {
    SKIP_WITHOUT_PLED32_EXE();
    PtySession session;
    ASSERT_TRUE(on_the_first_line(session)) << session.screen_text();
    const std::string kept = type_steadily(session);
    ASSERT_GE(kept.size(), 5u) << session.screen_text();
    PtySession next;
    ASSERT_TRUE(killed_and_recovered(session, next)) << next.screen_text();
    EXPECT_TRUE(next.wait_for_text("------ " + kept)) << next.screen_text();
    keys(next, SHIFT_HOME + "CANCEL" + ENTER);
    EXPECT_TRUE(next.wait_for_exit(10000)) << next.screen_text();
    EXPECT_EQ(recovery_files_of(session), 0);
}

}  // namespace
}  // namespace pled::e2e::win32
