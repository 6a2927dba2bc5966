// A save of pled16 killed between any two of its file calls, over a file
// and as a new file, the new text longer and shorter than the old: after
// the next open (or listing) the file holds exactly its old or its new
// text, and nothing the save made is left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_driver.h"
#include "platform/files.h"
#include "text/lines.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// Over two of the save's blocks, so that its writes go round their loop.
constexpr int kLines = 3000;
constexpr char kName[] = "NOTES.TXT";

std::string line_of(int number, bool fresh, bool longer) {
    char line[64];
    std::snprintf(line, sizeof line, !fresh ? "%05d the old line" : longer ? "%05d A NEW AND LONGER LINE OF IT" : "%05d new",
                  number);
    return line;
}

std::string text_of(bool fresh, bool longer) {
    std::string text;
    for (int number = 0; number < kLines; ++number) text += line_of(number, fresh, longer) + "\r\n";
    return text;
}

std::vector<std::string> entries(const DosFolder& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

enum Ending { ENDED_SAVED, ENDED_KILLED, ENDED_OTHER };

// Loads the file (or a new one), gives it the new text and saves it with F2
// in a child process, which kills itself at its nth file call.
Ending save_in_child(const DosFolder& folder, bool existing, bool longer, long nth) {
    if (existing) folder.write(kName, text_of(false, false));
    DosDriver ed(folder, {kName});
    TextLine* line = editor.currentItem->topLine;
    for (int number = 0; number < kLines; ++number) {
        const std::string text = line_of(number, true, longer);
        // A new file opens with one empty line.
        if (existing || (number == 0 && line->next != editor.currentItem->bottomLine)) {
            do line = line->next;
            while (!(line->flags & LINE_TEXT));
            replace_line_text(line, text.c_str(), text.size());
        } else {
            insert_line_after(line, text.c_str(), text.size(), LINE_TEXT);
            line = line->next;
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        inject_file_kill(nth);
        ed.key(word::F2);
        _exit(ed.message() == MSG_WRITE_TO_FILE_ERROR || ed.message() == MSG_UNABLE_TO_SAVE ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return ENDED_OTHER;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ENDED_KILLED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ENDED_SAVED : ENDED_OTHER;
}

void clean(const DosFolder& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
}

TEST(DosSaveKilled, AtEveryFileCallTheNextOpenOrListingGivesTheOldOrTheNewTextAndLeavesNothing) {
    const struct {
        const char* name;
        bool existing, longer, byListing;
    } cases[] = {
        {"over a file, longer", true, true, false},
        {"over a file, shorter", true, false, false},
        {"over a file, then listed", true, true, true},
        {"a new file", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DosFolder folder;
        const std::string before = c.existing ? text_of(false, false) : "";
        const std::string after = text_of(true, c.longer);
        bool saved = false;
        int kills = 0, finished = 0;
        for (long nth = 1; !saved && nth < 200; ++nth) {
            const Ending ending = save_in_child(folder, c.existing, c.longer, nth);
            ASSERT_NE(ending, ENDED_OTHER) << "call " << nth;
            saved = ending == ENDED_SAVED;
            kills += !saved;
            const bool missing = !folder.exists(kName);
            if (c.byListing) {
                DosDriver lister(folder);
                lister.command("FLIST *.TXT");
                const std::string text = folder.exists(kName) ? folder.read(kName) : "";
                EXPECT_TRUE(text == before || text == after) << "killed at call " << nth << ", listed";
            }
            std::string info;
            {
                DosDriver again(folder, {kName});
                for (TextLine* line = editor.currentItem->topLine; line; line = line->next) {
                    if (line->flags & LINE_INFO) info += line->text;
                }
            }
            const std::string text = folder.exists(kName) ? folder.read(kName) : "";
            EXPECT_TRUE(text == before || text == after) << "killed at call " << nth << ", " << text.size() << " bytes";
            EXPECT_EQ(entries(folder), (text.empty() ? std::vector<std::string>{} : std::vector<std::string>{kName}))
                << "killed at call " << nth;
            if (missing && text == after) {
                ++finished;
                if (!c.byListing) {
                    EXPECT_NE(info.find("Interrupted-Save-Of-This-File-Was-Finished"), std::string::npos) << nth;
                }
            }
            if (saved) {
                EXPECT_TRUE(text == after);
            }
            clean(folder);
        }
        EXPECT_TRUE(saved);
        // The kills that left the text in the new file alone were finished.
        EXPECT_GT(finished, 0);
        std::printf("%s: killed at %d file calls, %d saves finished\n", c.name, kills, finished);
    }
}

// A file made again after a save was cut off while the file was renamed
// aside is not written over: the saved text is kept and named at each
// opening, until the file is saved again.
TEST(DosSaveKilled, AFileMadeAgainAfterTheCutIsKeptAndTheSavedTextNamed) {
    DosFolder folder;
    long nth = 1;
    for (; nth < 200; ++nth) {
        ASSERT_EQ(save_in_child(folder, true, true, nth), ENDED_KILLED);
        if (!folder.exists(kName)) break;
        clean(folder);
    }
    ASSERT_FALSE(folder.exists(kName));
    folder.write(kName, "made again\r\n");
    std::string kept;
    for (int open = 0; open < 2; ++open) {
        DosDriver again(folder, {kName});
        std::string info;
        for (TextLine* line = editor.currentItem->topLine; line; line = line->next) {
            if (line->flags & LINE_INFO) info += line->text;
        }
        const std::string lead = "File-Changed-After-An-Interrupted-Save, Its-Text-Is-Kept-In: C:\\";
        const size_t at = info.find(lead);
        ASSERT_NE(at, std::string::npos) << open;
        kept = info.substr(at + lead.size());
        EXPECT_EQ(again.line(1), "made again");
    }
    EXPECT_TRUE(folder.read(kept) == text_of(true, true)) << kept;
    {
        DosDriver ed(folder, {kName});
        ed.key(word::F2);
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    }
    EXPECT_EQ(entries(folder), std::vector<std::string>{kName});
    EXPECT_EQ(folder.read(kName), "made again\r\n");
}

}  // namespace
}  // namespace pled::test
