// The real program killed (SIGKILL) at a few hundred moments spread over a
// save of a file of several megabytes. Saved by a rename, the file holds
// exactly its old or its new text every time, and what a killed save leaves
// behind is only its new file, which the next save deletes. Saved in place
// (the file has a second name), the next start of the program on it finishes
// a write that was cut off: then both names hold the old or the new text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/save_kills.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;
using namespace kills;

constexpr int kKills = 240;
// The kills run side by side; each is a program of its own.
constexpr int kWorkers = 4;
// Kills go from the moment F2 is sent to a little after the save has ended.
constexpr double kSpan = 1.2;

using test::read_file;

// A name a later save of a.txt deletes when nothing holds it: the new file
// of a save, a regular file.
bool left_by_a_save(const std::string& folder, const std::string& name) {
    const std::string prefix = ".a.txt.pled-";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() != prefix.size() + 8) return false;
    struct stat info {};
    return lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Just under the default size limit, so that the file is read whole.
std::string several_megabytes() { return lines_ending_in_blanks(4000u * 1000); }

bool loaded(PtySession& session) {
    return session.wait_until([&] { return session.row_text(24).find(":TLines") != std::string::npos; }, 20000);
}

// pled32 on a.txt with an X typed over the first character, F2 not yet sent.
// With a second name, b.txt, the file is saved in place.
bool ready_to_save(PtySession& session, const std::string& text, bool secondName = false) {
    session.write_file("a.txt", text);
    if (secondName && link((session.folder() + "/a.txt").c_str(), (session.folder() + "/b.txt").c_str()) != 0) {
        return false;
    }
    if (!session.start({"a.txt"}) || !loaded(session)) return false;
    session.send(DOWN + DOWN + TAB + "X");
    return session.wait_until([&] { return session.row_text(3).find("------ X") == 0; });
}

// Sends F2, waits `delay` and kills the program. In place, the program is
// started on the file again before it is looked at.
KillRun kill_saving(const std::string& original, const std::string& changed, Clock::duration delay,
                    bool inPlace = false) {
    PtySession session;
    if (!ready_to_save(session, original, inPlace)) {
        return {BROKEN, "the program did not come up: " + session.screen_text()};
    }
    const auto killAt = Clock::now() + delay;
    session.send(F2);
    std::this_thread::sleep_until(killAt);
    session.send_signal(SIGKILL);
    if (!session.wait_for_exit() || session.exit_signal() != SIGKILL) return {BROKEN, "not ended by the kill"};
    if (inPlace) {
        PtySession next;
        if (!next.start({"-P", session.folder(), "a.txt"}) || !loaded(next)) {
            return {BROKEN, "the next start did not come up: " + next.screen_text()};
        }
    }

    const std::string onDisk = read_file(session.folder() + "/a.txt");
    if (onDisk != original && onDisk != changed) {
        return {BROKEN, "a file of " + std::to_string(onDisk.size()) + " bytes, neither the old nor the new text"};
    }
    if (inPlace && read_file(session.folder() + "/b.txt") != onDisk) return {BROKEN, "b.txt holds another text"};
    bool leftOver = false;
    for (const std::string& name : entries(session.folder())) {
        if (name == "a.txt" || (inPlace && name == "b.txt")) continue;
        // The reference folder keeps the recovery file of the change: a kill is no clean end.
        if (name == "PLED-Ref") continue;
        if (!left_by_a_save(session.folder(), name)) return {BROKEN, "left behind: " + name};
        leftOver = true;
    }
    if (onDisk == changed) return {KILLED_AFTER, ""};
    return {leftOver ? KILLED_DURING : KILLED_BEFORE, ""};
}

// A whole save, from F2 until the panel says it is done.
Clock::duration time_a_save(const std::string& original, bool inPlace = false) {
    PtySession session;
    if (!ready_to_save(session, original, inPlace)) return Clock::duration::zero();
    const auto start = Clock::now();
    session.send(F2);
    if (!session.wait_for_text("FILE SAVED", 20000)) return Clock::duration::zero();
    return Clock::now() - start;
}

TEST(SaveKilled, AtAnyMomentLeavesTheOldOrTheNewTextAndNothingTheNextSaveKeeps) {
    const std::string original = several_megabytes();
    const std::string changed = saved_text(original);

    const Clock::duration save = middle_save(kWorkers, [&] { return time_a_save(original); });
    ASSERT_GT(save, Clock::duration::zero()) << "a save without a kill did not end";
    const std::vector<KillRun> runs = spread_kills(
        kKills, kWorkers, kSpan, save, [&](Clock::duration delay) { return kill_saving(original, changed, delay); });

    const std::array<int, 4> counts = outcomes(runs);
    std::printf("a save of %zu bytes took %lld ms; of %d kills, %d came before the new file, %d while it was "
                "written, %d after the rename\n",
                original.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(save).count()), kKills,
                counts[KILLED_BEFORE], counts[KILLED_DURING], counts[KILLED_AFTER]);
    // The kills were spread over the save, not all before or after it.
    EXPECT_GT(counts[KILLED_DURING], 0);
    EXPECT_GT(counts[KILLED_AFTER], 0);

    // The next save deletes what a killed save left.
    PtySession next;
    next.write_file(".a.txt.pled-0123abcd", original.substr(0, 1000));
    next.write_file(".a.txt.pled-ZYXWVUTS", changed);
    ASSERT_TRUE(ready_to_save(next, original)) << next.screen_text();
    next.send(F2);
    ASSERT_TRUE(next.wait_for_text("FILE SAVED")) << next.screen_text();
    EXPECT_EQ(read_file(next.folder() + "/a.txt"), changed);
    EXPECT_EQ(entries(next.folder()), std::set<std::string>{"a.txt"});
}

TEST(SaveKilled, InPlaceAtAnyMomentGivesTheOldOrTheNewTextOnBothNamesAfterTheNextStart) {
    constexpr int kInPlaceKills = 100;
    const std::string original = several_megabytes();
    const std::string changed = saved_text(original);
    const Clock::duration save = middle_save(kWorkers, [&] { return time_a_save(original, true); });
    ASSERT_GT(save, Clock::duration::zero()) << "a save without a kill did not end";
    const std::vector<KillRun> runs = spread_kills(kInPlaceKills, kWorkers, kSpan, save, [&](Clock::duration delay) {
        return kill_saving(original, changed, delay, true);
    });
    const std::array<int, 4> counts = outcomes(runs);
    std::printf("a save in place took %lld ms; of %d kills, %d left the old text, %d the new\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(save).count()),
                kInPlaceKills, counts[KILLED_BEFORE] + counts[KILLED_DURING], counts[KILLED_AFTER]);
    EXPECT_GT(counts[KILLED_AFTER], 0);
    EXPECT_GT(counts[KILLED_BEFORE] + counts[KILLED_DURING], 0);
}

}  // namespace
}  // namespace pled::e2e
