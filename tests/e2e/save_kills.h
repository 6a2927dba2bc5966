#pragma once
// The program killed at moments spread over the save of a large file: the
// file's texts before and after the save, the timing of a save, the kills
// run side by side, and what each kill left. Header-only, for the
// pseudo-terminal tests of every program.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pled::e2e::kills {

using Clock = std::chrono::steady_clock;

// The names in a folder, without . and ..
inline std::set<std::string> entries(const std::string& folder) {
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

// At least `bytes` of lines that all end in blanks, which saving cuts: no
// part of the new text is the old one, and a file written only in part is
// neither.
inline std::string lines_ending_in_blanks(size_t bytes) {
    std::string text;
    char line[64];
    for (int number = 0; text.size() < bytes; ++number) {
        std::snprintf(line, sizeof line, "%08d the quick brown fox jumps over  \r\n", number);
        text += line;
    }
    return text;
}

// The text a save writes after an X was typed over the first character.
inline std::string saved_text(const std::string& original) {
    std::string text;
    for (size_t at = 0; at < original.size();) {
        const size_t end = original.find("  \r\n", at);
        text.append(original, at, end - at).append("\r\n");
        at = end + 4;
    }
    text[0] = 'X';
    return text;
}

enum Outcome { KILLED_BEFORE, KILLED_DURING, KILLED_AFTER, BROKEN };

struct KillRun {
    Outcome outcome;
    std::string problem;
};

// The middle of `workers` saves timed side by side, as the kills run.
inline Clock::duration middle_save(int workers, const std::function<Clock::duration()>& time_a_save) {
    std::vector<Clock::duration> saves(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back([&, w] { saves[w] = time_a_save(); });
    for (std::thread& thread : threads) thread.join();
    std::sort(saves.begin(), saves.end());
    return saves[saves.size() / 2];
}

// `kills` kills, `workers` side by side, the i-th `span` * i / kills of a
// save after F2.
inline std::vector<KillRun> spread_kills(int kills, int workers, double span, Clock::duration save,
                                         const std::function<KillRun(Clock::duration)>& kill_saving) {
    std::vector<KillRun> runs(static_cast<size_t>(kills));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = w; i < kills; i += workers) {
                runs[i] = kill_saving(std::chrono::duration_cast<Clock::duration>(save * (span * i / kills)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return runs;
}

// How many kills had each outcome; each broken one fails the test.
inline std::array<int, 4> outcomes(const std::vector<KillRun>& runs) {
    std::array<int, 4> counts{};
    for (size_t i = 0; i < runs.size(); ++i) {
        ++counts[runs[i].outcome];
        EXPECT_NE(runs[i].outcome, BROKEN) << "kill " << i << ": " << runs[i].problem;
    }
    return counts;
}

}  // namespace pled::e2e::kills
