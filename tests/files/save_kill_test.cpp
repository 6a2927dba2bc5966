// A save killed (SIGKILL) between any two of its file calls, and at moments
// spread over its time, on every way a save can go: by a rename, in place
// over a file with two names, in place when the new file could not be given
// the target's owner, and in place with the copy in the reference folder when
// the target's folder takes no new file; the new text longer and shorter
// than the old. After the next open of the file it holds exactly its old or
// its new text, on every name it has, and no record of an unfinished write
// is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/files.h"
#include "support/driver.h"
#include "text/lines.h"
#include "text/save.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

enum SaveWay { BY_RENAME, TWO_NAMES, OWNER_NOT_KEPT, FOLDER_TAKES_NO_FILE };

struct Way {
    const char* name;
    SaveWay way;
    bool longer;   // the new text is longer than the old
};

constexpr Way kWays[] = {
    {"by a rename", BY_RENAME, true},
    {"by a rename, shorter", BY_RENAME, false},
    {"two names", TWO_NAMES, true},
    {"two names, shorter", TWO_NAMES, false},
    {"owner not kept", OWNER_NOT_KEPT, true},
    {"owner not kept, shorter", OWNER_NOT_KEPT, false},
    {"folder takes no new file", FOLDER_TAKES_NO_FILE, true},
    {"folder takes no new file, shorter", FOLDER_TAKES_NO_FILE, false},
};

// Over two output blocks, so that the writes and reads of a save go round
// their loops.
constexpr int kLines = 40000;

std::string text_of(const std::string& name) {
    std::ifstream in(fs::path(test_folder()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string old_text() {
    std::string text;
    char line[64];
    for (int number = 0; number < kLines; ++number) {
        std::snprintf(line, sizeof line, "%06d the old line of the file\n", number);
        text += line;
    }
    return text;
}

// Every line changes, so that no part of the new text is the old one.
std::string new_line(int number, bool longer) {
    char line[64];
    std::snprintf(line, sizeof line, longer ? "%06d A NEW AND LONGER LINE OF THE FILE" : "%06d new", number);
    return line;
}

std::string new_text(bool longer) {
    std::string text;
    for (int number = 0; number < kLines; ++number) text += new_line(number, longer) + "\n";
    return text;
}

// The files a save in place leaves while its write is unfinished.
bool record_left() {
    for (const fs::path& folder : {fs::path(test_folder()), fs::path(test_folder()) / "PLED-Ref"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind(".pled-resume-", 0) == 0) return true;
        }
    }
    return false;
}

enum Ending { ENDED_SAVED, ENDED_KILLED, ENDED_OTHER };
using Clock = std::chrono::steady_clock;

// Loads the old text, changes every line and saves it in a child process,
// which kills itself at its nth file call (0: never) or is killed after
// `delay`; `took` gets how long the child ran.
Ending save_in_child(const Way& way, long nth, std::chrono::microseconds delay, Clock::duration* took = nullptr) {
    fixture(old_text());
    fs::create_directories(fs::path(test_folder()) / "PLED-Ref");
    if (way.way == TWO_NAMES) {
        fs::create_hard_link(fs::path(test_folder()) / "fixture.txt", fs::path(test_folder()) / "other.txt");
    }
    EditorDriver ed{{"-E", "fixture.txt"}};
    TextLine* line = ed.item()->topLine->next;
    for (int number = 0; number < kLines; ++number, line = line->next) {
        const std::string text = new_line(number, way.longer);
        replace_line_text(line, text.c_str(), text.size());
    }
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (way.way == OWNER_NOT_KEPT) inject_file_fault(FAULT_ATTRIBUTES, 1);
        if (way.way == FOLDER_TAKES_NO_FILE) inject_file_fault(FAULT_CREATE, 1);
        inject_file_kill(nth);
        const MessageId result = write_file("fixture.txt", ed.item()->topLine, ed.item()->bottomLine);
        _exit(result == MSG_NONE ? 0 : 1);
    }
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return ENDED_OTHER;
    if (took) *took = Clock::now() - start;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ENDED_KILLED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ENDED_SAVED : ENDED_OTHER;
}

// After the next open, the old or the new text on every name, and nothing
// unfinished. Returns what is wrong, or "".
std::string check_after_next_open(const Way& way, const std::string& before, const std::string& after) {
    {
        EditorDriver again{{"-E", "fixture.txt"}};
    }
    const std::string text = text_of("fixture.txt");
    if (text != before && text != after) {
        return "neither the old nor the new text, " + std::to_string(text.size()) + " bytes";
    }
    if (way.way == TWO_NAMES && text_of("other.txt") != text) return "the other name holds another text";
    if (record_left()) return "a record of an unfinished write is left";
    return "";
}

void clean_folder() {
    for (const auto& entry : fs::directory_iterator(test_folder())) fs::remove_all(entry.path());
}

TEST(SaveKilled, AtEveryFileCallOfEveryWayTheNextOpenGivesTheOldOrTheNewText) {
    const std::string before = old_text();
    int moments = 0;
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const std::string after = new_text(way.longer);
        bool saved = false;
        for (long nth = 1; !saved && nth < 400; ++nth) {
            const Ending ending = save_in_child(way, nth, std::chrono::microseconds(0));
            ASSERT_NE(ending, ENDED_OTHER) << "call " << nth;
            saved = ending == ENDED_SAVED;
            if (!saved) ++moments;
            const std::string problem = check_after_next_open(way, before, after);
            EXPECT_EQ(problem, "") << "killed at call " << nth;
            if (saved) {
                EXPECT_EQ(text_of("fixture.txt"), after);
            }
            clean_folder();
        }
        EXPECT_TRUE(saved);
    }
    std::printf("killed at %d file calls\n", moments);
}

TEST(SaveKilled, AtMomentsSpreadOverASaveInPlaceTheNextOpenGivesTheOldOrTheNewText) {
    const std::string before = old_text();
    constexpr int kKillsPerWay = 20;
    for (const Way& way : kWays) {
        if (way.way == BY_RENAME) continue;
        SCOPED_TRACE(way.name);
        const std::string after = new_text(way.longer);
        Clock::duration took{};
        ASSERT_EQ(save_in_child(way, 0, std::chrono::microseconds(0), &took), ENDED_SAVED);
        const auto save = std::chrono::duration_cast<std::chrono::microseconds>(took);
        clean_folder();
        // From the start of the save to a little after its end.
        for (int i = 1; i <= kKillsPerWay; ++i) {
            save_in_child(way, 0, save * i * 11 / (10 * kKillsPerWay));
            EXPECT_EQ(check_after_next_open(way, before, after), "") << "kill " << i;
            clean_folder();
        }
    }
}

}  // namespace
}  // namespace pled::test
