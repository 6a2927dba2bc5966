// pled32.exe killed (SIGKILL on its process, which under Wine is the
// Windows process itself) at moments spread over the save of a file of
// several megabytes: the file holds exactly its old or its new text every
// time, and what a killed save leaves is only its new file, ~PLxxxxx.TMP.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 36;
constexpr int kWorkers = 3;
// Kills go from the moment F2 is sent to a little after the save has ended.
constexpr double kSpan = 1.3;

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

bool new_file_of_a_save(const std::string& name) {
    if (name.size() != 12 || name.compare(0, 3, "~PL") != 0 || name.compare(8, 4, ".TMP") != 0) return false;
    return std::all_of(name.begin() + 3, name.begin() + 8,
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Every line ends in blanks, which saving cuts: no part of the new text is
// the old one.
std::string several_megabytes() {
    std::string text;
    char line[64];
    for (int number = 0; text.size() < 3000u * 1000; ++number) {
        std::snprintf(line, sizeof line, "%08d the quick brown fox jumps over  \r\n", number);
        text += line;
    }
    return text;
}

std::string saved_text(const std::string& original) {
    std::string text;
    for (size_t at = 0; at < original.size();) {
        const size_t end = original.find("  \r\n", at);
        text.append(original, at, end - at).append("\r\n");
        at = end + 4;
    }
    text[0] = 'X';
    return text;
}

// pled32.exe on a.txt with an X typed over the first character.
bool ready_to_save(PtySession& session, const std::string& text) {
    session.write_file("a.txt", text);
    if (!start_exe(session, {"a.txt"}) || !wait_for_panel(session, 30000)) return false;
    session.send(DOWN + DOWN + TAB + "X");
    return session.wait_until([&] { return session.row_text(3).find("------ X") == 0; }, 10000);
}

enum Outcome { KILLED_BEFORE, KILLED_DURING, KILLED_AFTER, BROKEN };

struct KillRun {
    Outcome outcome;
    std::string problem;
};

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
    const std::string original = several_megabytes();
    const std::string changed = saved_text(original);
    std::vector<Clock::duration> saves(kWorkers);
    {
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) workers.emplace_back([&, w] { saves[w] = time_a_save(original); });
        for (std::thread& worker : workers) worker.join();
    }
    std::sort(saves.begin(), saves.end());
    const Clock::duration save = saves[kWorkers / 2];
    ASSERT_GT(save, Clock::duration::zero()) << "a save without a kill did not end";

    std::vector<KillRun> runs(kKills);
    {
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                for (int i = w; i < kKills; i += kWorkers) {
                    const auto delay = std::chrono::duration_cast<Clock::duration>(save * (kSpan * i / kKills));
                    runs[i] = kill_saving(original, changed, delay);
                }
            });
        }
        for (std::thread& worker : workers) worker.join();
    }
    int counts[4] = {};
    for (int i = 0; i < kKills; ++i) {
        ++counts[runs[i].outcome];
        EXPECT_NE(runs[i].outcome, BROKEN) << "kill " << i << ": " << runs[i].problem;
    }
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
