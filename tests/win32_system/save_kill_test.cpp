// A save killed between any two of its file calls: the test program starts
// itself again as a child that saves with a kill armed at its nth file call
// (the kill of the file layer, TerminateProcess), for every n until the
// save ends by itself; beside the target, and in place when the target's
// folder takes no new file. After each kill and the next opening (which
// finishes a write in place that was cut off) the target holds exactly its
// old or its new text, with its attributes, no record is left, and what is
// left over is at most the save's new files, which the next save of the
// target deletes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/win32/files_save.h"
#include "win32_system/system_fixture.h"

namespace pled::test {
namespace {

constexpr char kOrderVariable[] = "PLED_W32_SAVE_CHILD";
constexpr int kKilledCode = 137;  // what kill_this_process ends the process with

enum Way : int { EXISTING, HIDDEN, NEW_FILE, IN_PLACE, IN_PLACE_SHORTER };
struct WayCase {
    const char* name;
    Way way;
};
constexpr WayCase kWays[] = {{"an existing file", EXISTING},
                             {"a hidden file", HIDDEN},
                             {"a new file", NEW_FILE},
                             {"in place, its folder taking no new file", IN_PLACE},
                             {"in place, the new text shorter", IN_PLACE_SHORTER}};

// Over two of the save's blocks of 1 MiB, so that its writes go round.
constexpr int kLines = 60000;

std::string text_of(const char* form) {
    std::string text;
    char line[64];
    for (int number = 0; number < kLines; ++number) {
        std::snprintf(line, sizeof line, form, number);
        text += line;
    }
    return text;
}
std::string old_text() { return text_of("%06d the old line of the file\r\n"); }
std::string longer_old_text() { return text_of("%06d the old line of the file, longer than the new one\r\n"); }
std::string new_text() { return text_of("%06d A NEW AND LONGER LINE OF THE FILE\r\n"); }

// The whole new text through a replacement, a line at a time as a save
// writes it. True when it is in the target's place.
bool save_new_text(const char* target) {
    FileReplacement* replacement = replacement_begin(target);
    if (!replacement) return false;
    const std::string text = new_text();
    for (size_t at = 0; at < text.size(); at += 41) {
        if (replacement_write(replacement, text.data() + at, std::min<size_t>(41, text.size() - at)) != 0) {
            replacement_abandon(replacement);
            return false;
        }
    }
    return replacement_commit(replacement, nullptr) == REPLACEMENT_DONE;
}

// Runs this program again as a child that saves `target` with the kill armed
// at its nth file call; returns its exit code.
unsigned long save_in_child(const std::string& way, const std::string& target, long nth) {
    return run_this_program(kOrderVariable, way + "|" + std::to_string(nth) + "|" + target);
}

struct Reports {
    int finished = 0;
    int changed = 0;
};
void count_report(InterruptedWrite found, const char*, void* context) {
    Reports& reports = *static_cast<Reports*>(context);
    ++(found == INTERRUPTED_FINISHED ? reports.finished : reports.changed);
}

using Win32SaveKilled = SystemTest;

TEST_F(Win32SaveKilled, AtEveryFileCallTheTargetIsOldOrNewAndTheNextSaveLeavesNothing) {
    const std::string after = new_text();
    const std::string target = path("target.txt");
    make_folder("PLED-Ref");
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.name);
        const bool inPlace = c.way == IN_PLACE || c.way == IN_PLACE_SHORTER;
        const std::string before = c.way == IN_PLACE_SHORTER ? longer_old_text() : old_text();
        int kills = 0;
        int finishes = 0;  // kills after which the opening finished a write in place
        bool saved = false;
        for (long nth = 1; !saved && nth < 200; ++nth) {
            SCOPED_TRACE("killed at file call " + std::to_string(nth));
            if (c.way != NEW_FILE) write("target.txt", before);
            if (c.way == HIDDEN) set_attributes("target.txt", kHidden | kArchive);
            const unsigned long code = save_in_child(inPlace ? "in place" : "beside", target, nth);
            ASSERT_TRUE(code == 0 || code == kKilledCode) << "exit code " << code;
            saved = code == 0;
            if (!saved) ++kills;

            // The next opening finishes a write in place that was cut off,
            // and finds nothing else to do.
            Reports reports;
            replacement_finish_interrupted(target.c_str(), true, count_report, &reports);
            EXPECT_EQ(reports.changed, 0);
            if (!inPlace) {
                EXPECT_EQ(reports.finished, 0);
            }
            finishes += reports.finished;
            const std::string text = read("target.txt");
            if (c.way == NEW_FILE && !exists("target.txt")) {
                EXPECT_FALSE(saved);
            } else {
                EXPECT_TRUE(text == before || text == after) << text.size() << " bytes";
                if (saved) {
                    EXPECT_EQ(text, after);
                }
                if (c.way == HIDDEN) {
                    EXPECT_TRUE(attributes("target.txt") & kHidden);
                }
            }
            EXPECT_LE(left_overs().size(), saved ? 0u : 1u);
            for (const std::string& name : names("PLED-Ref")) {
                EXPECT_EQ(name.rfind("pled-resume-", 0), std::string::npos) << "a record is left";
            }
            replacement_finish_interrupted_in(folder().c_str(), "*", count_report, &reports);
            EXPECT_EQ(reports.changed, 0);
            EXPECT_EQ(read("target.txt"), text);

            // The next save of the target takes what the killed one left.
            ASSERT_TRUE(save_new_text(target.c_str()));
            EXPECT_EQ(read("target.txt"), after);
            EXPECT_TRUE(left_overs().empty());
            EXPECT_TRUE(names("PLED-Ref").empty());
            if (c.way == HIDDEN) {
                EXPECT_TRUE(attributes("target.txt") & kHidden);
            }
            set_attributes("target.txt", kNormal);
            ASSERT_EQ(file_delete(target.c_str()), 0);
        }
        EXPECT_TRUE(saved);
        EXPECT_GE(kills, 5);
        if (inPlace) {
            EXPECT_GT(finishes, 0);
        }
        std::printf("%s: killed at %d file calls, %d writes finished\n", c.name, kills, finishes);
    }
}

// A save deletes only what saves of its own target left, and nothing that a
// running save (of another copy of the editor) still holds.
TEST_F(Win32SaveKilled, ASaveLeavesTheNewFilesOfOtherTargetsAndOfRunningSaves) {
    write("other.txt", "other\r\n");
    // A save of other.txt killed at its first write, after it made its new file.
    ASSERT_EQ(save_in_child("beside", path("other.txt"), 5), static_cast<unsigned long>(kKilledCode));
    const std::vector<std::string> others = left_overs();
    ASSERT_EQ(others.size(), 1u);

    // A new file of the target that another save holds without sharing.
    unsigned mark[UNIQUE_PART_LENGTH] = {0, 0, 1, 2, 3};
    target_mark(path("target.txt").c_str(), mark);
    char name[kPathLimit];
    ASSERT_TRUE(unique_name(folder().c_str(), mark, name, sizeof name));
    write(name + folder().size(), "held\r\n");
    auto held = std::make_unique<FileLock>(name);
    ASSERT_TRUE(held->held());

    ASSERT_TRUE(save_new_text(path("target.txt").c_str()));
    EXPECT_EQ(left_overs().size(), 2u);
    held.reset();
    ASSERT_TRUE(save_new_text(path("target.txt").c_str()));
    EXPECT_EQ(left_overs(), others);
    EXPECT_EQ(read("other.txt"), "other\r\n");
}

}  // namespace

// The child's part: "WAY|N|TARGET" in the variable, WAY "beside" or "in
// place" (the target's folder takes no new file); the exit code is 0 when
// the save ended by itself, 2 when it failed.
int save_as_child_if_asked() {
    const char* order = std::getenv(kOrderVariable);
    if (!order) return -1;
    const char* bar = std::strchr(order, '|');
    if (!bar) return 3;
    if (std::strncmp(order, "in place|", 9) == 0) inject_file_fault(FAULT_CREATE, 1);
    char* rest = nullptr;
    const long nth = std::strtol(bar + 1, &rest, 10);
    if (*rest != '|') return 3;
    inject_file_kill(nth);
    return save_new_text(rest + 1) ? 0 : 2;
}

}  // namespace pled::test
