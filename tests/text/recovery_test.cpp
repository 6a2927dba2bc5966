// The recovery file: the changes since the last save kept while the user
// works, offered when the file is opened again after a session that died,
// replayed by RECOVER, and every way the file can be wrong or missing.
// A session dies here by its recovery file being kept aside before the
// driver ends it cleanly (which removes it) and put back afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "commands/random_editing.h"
#include "files/sort.h"
#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "platform/files.h"
#include "platform/session.h"
#include "support/driver.h"
#include "support/file_text.h"
#include "text/journal.h"
#include "text/recovery_files.h"
#include "text/lines.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytes_of(const std::string& path) { return read_file(path); }

void enter(EditorDriver& ed, int line, const char* entry) {
    type_in_prefix(ed, row_of(line), entry);
    ed.press(VK_RETURN);
}

// The changes of a session: a line deleted, a CHANGE ALL, and typing still
// in progress on a line; the user pauses. Returns the recovery file's bytes
// as the session left them.
std::string changes_kept_for(const std::string& name) {
    EditorDriver ed{{"-E", name}};
    enter(ed, 2, "d");
    run(ed, "C o 0 ALL");
    ed.press(VK_HOME, MOD_SHIFT);
    cursor_to_line(ed, 1);
    ed.type("NEW");
    ed.pause();
    EXPECT_TRUE(fs::exists(recovery_name(name)));
    return bytes_of(recovery_name(name));
}

std::string session_that_dies(const std::string& file, const std::string& name = "fixture.txt") {
    return changes_kept_for(fixture(file, name));
}

// The rows of the text, where INFO lines show.
std::string info_row(const EditorDriver& ed) {
    std::string rows;
    for (int row = 2; row < 24; ++row) rows += ed.screen_row(row) + "\n";
    return rows;
}

TEST(Recovery, TheChangesOfASessionThatDiedAreBroughtBack) {
    const std::string kept = session_that_dies("one\ntwo\nthree\nfour\n");
    // The clean end removed it, and the folders it made.
    EXPECT_FALSE(fs::exists(in_test_folder("PLED-Ref")));
    write_bytes(recovery_name(), kept);

    EditorDriver ed{{"-E", "fixture.txt"}};
    EXPECT_EQ(texts(ed), "one|two|three|four|");
    EXPECT_THAT(info_row(ed), HasSubstr("Changes-Kept-On-"));
    EXPECT_THAT(info_row(ed), HasSubstr("RECOVER-Brings-Them-Back"));
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
    EXPECT_EQ(texts(ed), "NEW|three|f0ur|");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    // The old file went; this session's keeps the recovered changes.
    EXPECT_EQ(names_in(recovery_folder()).size(), 1u);
    EXPECT_NE(bytes_of(recovery_name()), kept);
    // One step: UNDO gives the file as loaded.
    run(ed, "UNDO");
    EXPECT_EQ(texts(ed), "one|two|three|four|");
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_NO_CHANGES_KEPT);
    EXPECT_EQ(ed.read_file("fixture.txt"), "one\ntwo\nthree\nfour\n");
}

TEST(Recovery, DiscardDeletesTheKeptChanges) {
    const std::string kept = session_that_dies("one\ntwo\n");
    write_bytes(recovery_name(), kept);
    EditorDriver ed{{"-E", "fixture.txt"}};
    run(ed, "RECOVER DISCARD");
    EXPECT_EQ(ed.message(), MSG_KEPT_CHANGES_DISCARDED);
    EXPECT_FALSE(fs::exists(recovery_name()));
    EXPECT_EQ(texts(ed), "one|two|");
    run(ed, "RECOVER NOW");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
}

// A key that changes (Enter, a function key, a paste) may start long work:
// what waits to be written goes first, the typing in progress with it,
// without a pause.
TEST(Recovery, AKeyThatChangesWritesWhatWaitsFirst) {
    std::string kept;
    {
        EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
        enter(ed, 2, "d");
        ed.press(VK_HOME, MOD_SHIFT);
        cursor_to_line(ed, 1);
        ed.type("NEW");
        ed.press(VK_RETURN);
        kept = bytes_of(recovery_name());
    }
    write_bytes(recovery_name(), kept);
    EditorDriver ed{{"-E", "fixture.txt"}};
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
    EXPECT_EQ(texts(ed), "NEW|three|");
}

// SAVE, QUIT and CANCEL end the changes' keeping: the file goes.
TEST(Recovery, ACleanEndRemovesTheFile) {
    // QUIT, of a text UNDO gave back as it was read; RELOAD, confirmed.
    const std::vector<std::vector<std::string>> ends{{"SAVE"}, {"CANCEL"}, {"UNDO", "QUIT"}, {"RELOAD", "RELOAD"}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.back());
        EditorDriver ed{{"-E", fixture("a\nb\n")}};
        enter(ed, 1, "d");
        ed.pause();
        ASSERT_TRUE(fs::exists(recovery_name()));
        for (const std::string& command : end) run(ed, command);
        EXPECT_FALSE(fs::exists(recovery_name()));
        EXPECT_FALSE(fs::exists(in_test_folder("PLED-Ref")));
        if (ed.running()) {
            // A change after the save begins a new file, of the text as saved.
            enter(ed, 1, "d");
            ed.pause();
            EXPECT_TRUE(fs::exists(recovery_name()));
        }
    }
}

// The file on disk changed since the changes were kept: replaying them on
// another text would be wrong.
TEST(Recovery, IsRefusedWhenTheFileChangedOnDisk) {
    const std::string kept = session_that_dies("one\ntwo\nthree\n");
    write_bytes(recovery_name(), kept);
    fixture("one\ntwo\nthree\nand more\n");
    EditorDriver ed{{"-E", "fixture.txt"}};
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_THAT(info_row(ed), HasSubstr("File-Changed-Since-The-Changes-Were-Kept"));
    EXPECT_EQ(texts(ed), "one|two|three|and more|");
    EXPECT_TRUE(fs::exists(recovery_name()));
}

TEST(Recovery, IsRefusedOnAnItemChangedSinceItWasOpened) {
    const std::string kept = session_that_dies("one\ntwo\nthree\n");
    write_bytes(recovery_name(), kept);
    EditorDriver ed{{"-E", "fixture.txt"}};
    enter(ed, 1, "d");
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_THAT(info_row(ed), HasSubstr("RECOVER-Works-On-The-File-As-Loaded"));
    EXPECT_EQ(texts(ed), "two|three|");
}

// A file cut short or written over gives back its whole records before the
// damage; one whose records do not fit the text gives back nothing.
TEST(Recovery, ADamagedFileGivesBackWhatIsWholeOrNothing) {
    const std::string file = "one\ntwo\nthree\nfour\n";
    const std::string kept = session_that_dies(file);
    const struct {
        const char* name;
        std::string bytes;
        std::string text;   // after RECOVER
        const char* info;   // on the INFO line
    } cases[] = {
        {"cut in the last record", kept.substr(0, kept.size() - 3), "0ne|three|f0ur|", "Cut-Short"},
        {"the last record written over", kept.substr(0, kept.size() - 6) + "xxxxxx", "0ne|three|f0ur|", "Cut-Short"},
        {"cut in the first record", kept.substr(0, kept.find("txt") + 3 + 16 + 2), "one|two|three|four|", "Cut-Short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(recovery_name(), c.bytes);
        EditorDriver ed{{"-E", "fixture.txt"}};
        run(ed, "RECOVER");
        EXPECT_EQ(texts(ed), c.text);
        EXPECT_THAT(info_row(ed), HasSubstr(c.info));
        run(ed, "CANCEL");
    }
}

// Random editing, with UNDO and REDO among it, kept and replayed: the text
// RECOVER brings back is the text the session had.
TEST(Recovery, RandomEditingComesBackExactly) {
    std::mt19937 random(20270102);
    std::string file;
    for (int i = 1; i <= 24; ++i) file += "line " + std::to_string(i) + " of words\n";
    fixture(file);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::string made;
        std::string kept;
        {
            EditorDriver ed{{"-E", "fixture.txt"}};
            for (int action = 0; action < 30; ++action) {
                if (random() % 5 == 0) {
                    run(ed, random() % 3 ? "UNDO 2" : "REDO");
                    set_command_line(ed, "");
                } else {
                    random_action(ed, random, action);
                }
                if (action == 15) ed.pause();
            }
            made = texts(ed);
            ed.pause();
            if (!fs::exists(recovery_name())) continue;  // nothing was changed
            kept = bytes_of(recovery_name());
        }
        write_bytes(recovery_name(), kept);
        EditorDriver ed{{"-E", "fixture.txt"}};
        run(ed, "RECOVER");
        EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
        EXPECT_EQ(texts(ed), made);
        run(ed, "CANCEL");
    }
}

// A file whose stamp reads the same while its text is not the one the
// changes were made to (changed in place, its time put back): the changes
// do not fit it, and nothing of them stays.
TEST(Recovery, ChangesThatDoNotFitTheTextAreTakenBackWhole) {
    fixture("one\ntwo\nthree\nfour\n");
    // A time of whole seconds, which every system puts back exactly.
    const auto when = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(in_test_folder("fixture.txt")));
    fs::last_write_time(in_test_folder("fixture.txt"), when);
    const std::string kept = changes_kept_for("fixture.txt");
    {
        std::fstream file(in_test_folder("fixture.txt"), std::ios::in | std::ios::out | std::ios::binary);
        file.write("ONE", 3);
    }
    fs::last_write_time(in_test_folder("fixture.txt"), when);
    write_bytes(recovery_name(), kept);
    EditorDriver ed{{"-E", "fixture.txt"}};
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_THAT(info_row(ed), HasSubstr("Recovery-File-Does-Not-Fit-The-File"));
    EXPECT_EQ(texts(ed), "ONE|two|three|four|");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

// Whatever bytes a recovery file holds, RECOVER brings back whole records
// or nothing, and never touches the file.
TEST(Recovery, AnyDamageIsSurvived) {
    const std::string file = "one\ntwo\nthree\nfour\n";
    const std::string kept = session_that_dies(file);
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = kept;
        const size_t at = random() % bytes.size();
        switch (round % 3) {
        case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 + random() % 255)); break;
        case 1: bytes.resize(at); break;
        default: bytes.insert(at, 1, static_cast<char>(random())); break;
        }
        write_bytes(recovery_name(), bytes);
        EditorDriver ed{{"-E", "fixture.txt"}};
        run(ed, "RECOVER");
        // The text after each record of the session, in turn.
        const std::set<std::string> whole{"one|two|three|four|", "one|three|four|", "0ne|three|four|",
                                          "0ne|three|f0ur|", "NEW|three|f0ur|"};
        EXPECT_TRUE(whole.count(texts(ed))) << round << ": " << texts(ed);
        EXPECT_EQ(ed.read_file("fixture.txt"), file);
        run(ed, "CANCEL");
        fs::remove(recovery_name());
    }
}

TEST(Recovery, AFileOfAnotherFileOrWithoutAHeaderIsLeftAlone) {
    const std::string ofOther = session_that_dies("one\ntwo\n", "other.txt");
    fixture("one\ntwo\n");
    for (const std::string& bytes : {ofOther, std::string("nonsense")}) {
        write_bytes(recovery_name(), bytes);
        EditorDriver ed{{"-E", "fixture.txt"}};
        EXPECT_THAT(info_row(ed), HasSubstr("Recovery-File-Of-Another-File-Or-Damaged"));
        run(ed, "RECOVER");
        EXPECT_EQ(ed.message(), MSG_NO_CHANGES_KEPT);
        EXPECT_EQ(texts(ed), "one|two|");
        EXPECT_EQ(bytes_of(recovery_name()), bytes);
        // This session's changes go to a file of their own.
        enter(ed, 1, "d");
        ed.pause();
        EXPECT_TRUE(fs::exists(recovery_name("fixture.txt", "-2")));
        run(ed, "CANCEL");
        EXPECT_FALSE(fs::exists(recovery_name("fixture.txt", "-2")));
    }
}

// Two editors on one file: each holds its recovery file as long as it
// edits, so that the other leaves it alone. A second editor sees the first
// one's file held and keeps its own changes apart; the first one's file
// stays held while it edits.
TEST(Recovery, TwoEditorsKeepTheirChangesApart) {
    const std::string kept = session_that_dies("one\ntwo\n");
    write_bytes(recovery_name(), kept);
    {
        // Another copy of the editor holds the kept changes.
        HeldOpen result = HELD_MISSING;
        const FileHandle held = held_file_open(recovery_name().c_str(), &result);
        ASSERT_EQ(result, HELD_OPENED);
        EditorDriver ed{{"-E", "fixture.txt"}};
        EXPECT_THAT(info_row(ed), HasSubstr("Another-Editor-Is-Editing-This-File"));
        run(ed, "RECOVER");
        EXPECT_EQ(ed.message(), MSG_NO_CHANGES_KEPT);
        enter(ed, 1, "d");
        ed.pause();
        EXPECT_TRUE(fs::exists(recovery_name("fixture.txt", "-2")));
        EXPECT_EQ(bytes_of(recovery_name()), kept);
        // The second editor's own file is held as well.
        HeldOpen own = HELD_MISSING;
        const FileHandle other = held_file_open(recovery_name("fixture.txt", "-2").c_str(), &own);
        EXPECT_EQ(own, HELD_ELSEWHERE);
        if (other != NO_FILE) file_close(other);
        file_close(held);
    }
    EXPECT_EQ(bytes_of(recovery_name()), kept);
    EXPECT_FALSE(fs::exists(recovery_name("fixture.txt", "-2")));
    // The file an editor found and offers is held too, until RECOVER.
    EditorDriver ed{{"-E", "fixture.txt"}};
    EXPECT_THAT(info_row(ed), HasSubstr("Changes-Kept-On-"));
    HeldOpen result = HELD_MISSING;
    const FileHandle again = held_file_open(recovery_name().c_str(), &result);
    EXPECT_EQ(result, HELD_ELSEWHERE);
    if (again != NO_FILE) file_close(again);
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
    EXPECT_EQ(texts(ed), "NEW|");
}

// A full disk while the changes are written: the title row says so once,
// the file is left as far as it was written, and the editing goes on.
TEST(Recovery, ADiskThatFillsStopsTheKeepingNotTheEditing) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    enter(ed, 1, "d");
    ed.pause();
    const std::string written = bytes_of(recovery_name());
    inject_file_fault(FAULT_RECOVERY, FAULT_EVERY_CALL);
    enter(ed, 1, "d");
    ed.pause();
    clear_file_faults();
    EXPECT_EQ(ed.message(), MSG_RECOVERY_NOT_WRITTEN);
    EXPECT_EQ(bytes_of(recovery_name()), written);
    EXPECT_EQ(ed.read_file("fixture.txt"), "a\nb\nc\n");
    enter(ed, 1, "d");
    ed.pause();
    EXPECT_EQ(bytes_of(recovery_name()), written);
    EXPECT_EQ(texts(ed), "");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_FALSE(fs::exists(recovery_name()));
    // The next change keeps again, from the text as saved.
    run(ed, "UNDO");
    ed.pause();
    EXPECT_TRUE(fs::exists(recovery_name()));
}

// SORTs split into runs, of the shown lines and of a range, and their UNDO
// and REDO, with special lines among the text lines: RECOVER brings back the
// very order each left.
TEST(Recovery, SortsInRunsAndTheirUndoComeBackExactly) {
    std::mt19937 random(21);
    std::string file;
    for (int i = 0; i < 40; ++i) file += std::string(1, static_cast<char>('a' + random() % 5)) + " " + std::to_string(i) + "\n";
    fixture(file);
    force_sort_run_lines(3);
    for (const char* after : {"", "UNDO", "UNDO 2", "REDO"}) {
        SCOPED_TRACE(after);
        std::string made;
        std::string kept;
        {
            EditorDriver ed{{"-E", "fixture.txt"}};
            enter(ed, 2, "x5");
            enter(ed, 9, "cols");
            run(ed, "SORT 1 1 D NX");
            run(ed, "RESET");
            run(ed, "SORT 3 4");
            if (std::strcmp(after, "REDO") == 0) run(ed, "UNDO 2");
            if (*after) run(ed, after);
            made = texts(ed);
            ed.pause();
            kept = bytes_of(recovery_name());
        }
        write_bytes(recovery_name(), kept);
        EditorDriver ed{{"-E", "fixture.txt"}};
        run(ed, "RECOVER");
        EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
        EXPECT_EQ(texts(ed), made);
        run(ed, "CANCEL");
    }
    force_sort_run_lines(0);
}

}  // namespace
}  // namespace pled::test
