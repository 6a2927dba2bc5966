// pled32.exe killed (SIGKILL on its process, which under Wine is the
// Windows process itself) at moments spread over the save of a file of
// several megabytes: the file holds exactly its old or its new text every
// time, and what a killed save leaves is only its new file, ~PLxxxxx.TMP.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/save_kills.h"
#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;
using namespace kills;

constexpr int kKills = 36;
constexpr int kWorkers = 3;
// Kills go from the moment F2 is sent to a little after the save has ended.
constexpr double kSpan = 1.3;

bool new_file_of_a_save(const std::string& name) {
    if (name.size() != 12 || name.compare(0, 3, "~PL") != 0 || name.compare(8, 4, ".TMP") != 0) return false;
    return std::all_of(name.begin() + 3, name.begin() + 8,
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// pled32.exe on a.txt with an X typed over the first character.
bool ready_to_save(PtySession& session, const std::string& text) {
    session.write_file("a.txt", text);
    if (!start_exe(session, {"a.txt"}) || !wait_for_panel(session, 30000)) return false;
    session.send(DOWN + DOWN + TAB + "X");
    return session.wait_until([&] { return session.row_text(3).find("------ X") == 0; }, 10000);
}

KillRun kill_saving(const std::string& original, const std::string& changed, Clock::duration delay) {
    PtySession session;
    if (!ready_to_save(session, original)) return {BROKEN, "the program did not come up: " + session.screen_text()};
    const auto killAt = Clock::now() + delay;
    session.send(F2);
    std::this_thread::sleep_until(killAt);
    session.send_signal(SIGKILL);
    if (!session.wait_for_exit(10000) || session.exit_signal() != SIGKILL) return {BROKEN, "not ended by the kill"};
    // Wine's server lets go of the process's files when it sees it gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string onDisk = read_file(session.folder() + "/a.txt");
    if (onDisk != original && onDisk != changed) {
        return {BROKEN, "a file of " + std::to_string(onDisk.size()) + " bytes, neither the old nor the new text"};
    }
    bool leftOver = false;
    for (const std::string& name : entries(session.folder())) {
        if (name == "a.txt") continue;
        if (!new_file_of_a_save(name)) return {BROKEN, "left behind: " + name};
        leftOver = true;
    }
    if (onDisk == changed) return {KILLED_AFTER, ""};
    return {leftOver ? KILLED_DURING : KILLED_BEFORE, ""};
}

Clock::duration time_a_save(const std::string& original) {
    PtySession session;
    if (!ready_to_save(session, original)) return Clock::duration::zero();
    const auto start = Clock::now();
    session.send(F2);
    if (!session.wait_for_text("FILE SAVED", 30000)) return Clock::duration::zero();
    return Clock::now() - start;
}

TEST(Win32SaveKilled, AtAnyMomentLeavesTheOldOrTheNewText) {
    SKIP_WITHOUT_PLED32_EXE();
    const std::string original = lines_ending_in_blanks(3000u * 1000);
    const std::string changed = saved_text(original);
    const Clock::duration save = middle_save(kWorkers, [&] { return time_a_save(original); });
    ASSERT_GT(save, Clock::duration::zero()) << "a save without a kill did not end";
    const std::vector<KillRun> runs = spread_kills(
        kKills, kWorkers, kSpan, save, [&](Clock::duration delay) { return kill_saving(original, changed, delay); });
    const std::array<int, 4> counts = outcomes(runs);
    std::printf("a save of %zu bytes took %lld ms; of %d kills, %d came before the new file, %d while it was "
                "written, %d after the replace\n",
                original.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(save).count()), kKills,
                counts[KILLED_BEFORE], counts[KILLED_DURING], counts[KILLED_AFTER]);
    EXPECT_GT(counts[KILLED_DURING] + counts[KILLED_BEFORE], 0);
    EXPECT_GT(counts[KILLED_AFTER], 0);
}

}  // namespace
}  // namespace pled::e2e::win32
