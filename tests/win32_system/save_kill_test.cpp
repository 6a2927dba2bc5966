// A save killed between any two of its file calls: the test program starts
// itself again as a child that saves with a kill armed at its nth file call
// (the kill of the file layer, TerminateProcess), for every n until the
// save ends by itself. After each kill the target holds exactly its old or
// its new text, with its attributes; the next opening finds nothing to
// finish, and what is left over is at most the save's new file, which the
// next save of the target deletes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/win32/files_save.h"
#include "win32_system/system_fixture.h"

namespace pled::test {
namespace {

constexpr char kOrderVariable[] = "PLED_W32_SAVE_CHILD";
constexpr int kKilledCode = 137;  // what kill_this_process ends the process with

enum Way : int { EXISTING, HIDDEN, NEW_FILE };
struct WayCase {
    const char* name;
    Way way;
};
constexpr WayCase kWays[] = {{"an existing file", EXISTING}, {"a hidden file", HIDDEN}, {"a new file", NEW_FILE}};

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
unsigned long save_in_child(const std::string& target, long nth) {
    return run_this_program(kOrderVariable, std::to_string(nth) + "|" + target);
}

void report_nothing(InterruptedWrite, const char*, void* context) { ++*static_cast<int*>(context); }

using Win32SaveKilled = SystemTest;

TEST_F(Win32SaveKilled, AtEveryFileCallTheTargetIsOldOrNewAndTheNextSaveLeavesNothing) {
    const std::string before = old_text();
    const std::string after = new_text();
    const std::string target = path("target.txt");
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.name);
        int kills = 0;
        bool saved = false;
        for (long nth = 1; !saved && nth < 200; ++nth) {
            SCOPED_TRACE("killed at file call " + std::to_string(nth));
            if (c.way != NEW_FILE) write("target.txt", before);
            if (c.way == HIDDEN) set_attributes("target.txt", kHidden | kArchive);
            const unsigned long code = save_in_child(target, nth);
            ASSERT_TRUE(code == 0 || code == kKilledCode) << "exit code " << code;
            saved = code == 0;
            if (!saved) ++kills;

            const std::string text = read("target.txt");
            if (c.way == NEW_FILE && !exists("target.txt")) {
                EXPECT_FALSE(saved);
            } else {
                EXPECT_TRUE(text == before || text == after) << text.size() << " bytes";
                if (saved) EXPECT_EQ(text, after);
                if (c.way == HIDDEN) EXPECT_TRUE(attributes("target.txt") & kHidden);
            }
            EXPECT_LE(left_overs().size(), saved ? 0u : 1u);

            // No write is cut off on this system: the next opening finishes
            // nothing and changes nothing.
            int reports = 0;
            replacement_finish_interrupted(target.c_str(), true, report_nothing, &reports);
            replacement_finish_interrupted_in(folder().c_str(), "*", report_nothing, &reports);
            EXPECT_EQ(reports, 0);
            EXPECT_EQ(read("target.txt"), text);

            // The next save of the target takes what the killed one left.
            ASSERT_TRUE(save_new_text(target.c_str()));
            EXPECT_EQ(read("target.txt"), after);
            EXPECT_TRUE(left_overs().empty());
            if (c.way == HIDDEN) EXPECT_TRUE(attributes("target.txt") & kHidden);
            set_attributes("target.txt", kNormal);
            ASSERT_EQ(file_delete(target.c_str()), 0);
        }
        EXPECT_TRUE(saved);
        EXPECT_GE(kills, 5);
        std::printf("%s: killed at %d file calls\n", c.name, kills);
    }
}

// A save deletes only what saves of its own target left, and nothing that a
// running save (of another copy of the editor) still holds.
TEST_F(Win32SaveKilled, ASaveLeavesTheNewFilesOfOtherTargetsAndOfRunningSaves) {
    write("other.txt", "other\r\n");
    // A save of other.txt killed at its first write, after it made its new file.
    ASSERT_EQ(save_in_child(path("other.txt"), 5), static_cast<unsigned long>(kKilledCode));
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

// The child's part: "N|TARGET" in the variable; the exit code is 0 when
// the save ended by itself, 2 when it failed.
int save_as_child_if_asked() {
    const char* order = std::getenv(kOrderVariable);
    if (!order) return -1;
    char* rest = nullptr;
    const long nth = std::strtol(order, &rest, 10);
    if (*rest != '|') return 3;
    inject_file_kill(nth);
    return save_new_text(rest + 1) ? 0 : 2;
}

}  // namespace pled::test
