/*
 * Tests how items are saved and closed, through SAVE, END, QUIT, CANCEL, CAN, EXIT and the keys F2
 * and F3. A test opens files from the test folder in an EditorDriver and brings the item into some
 * state by typing, by setting its flags or by changing the disk behind its back. It then runs the
 * command and compares the message, the flags and the bytes on disk. Order matters in the save
 * tests: a fault, a permission or a foreign change is put in place after the item is loaded, so
 * that it meets the save and not the opening.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Changes the first line by typing at its end, as a user would.
void change_first_line(EditorDriver& ed) {
    // Two steps down lead from where the cursor stands after opening to the first line, so call
    // this before anything else moves the cursor. With "abc" loaded the line becomes "abc!".
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_END);
    ed.type("!");
}

std::string path_in_test_folder(const std::string& name) { return (fs::path(test_folder()) / name).string(); }

// Moves the file's modification time a second on, its bytes untouched.
void touch(const std::string& name) {
    const fs::path path = path_in_test_folder(name);
    // Adds to the file's own time instead of taking the clock's, which in a fast test might equal
    // the old one.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
}

TEST(Save, WritesTheItemAndClearsTheChange) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    change_first_line(ed);
    ASSERT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    // F2 does the work of SAVE, and F3 below that of END.
    ed.press(VK_F2);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc!\n");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_THAT(ed.screen_row(0), EndsWith(" FILE SAVED"));
    // Saved, END closes without a warning.
    ed.press(VK_F3);
    EXPECT_FALSE(ed.running());
}

TEST(Save, UnderAnotherNameTheItemKeepsItsOwnName) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    change_first_line(ed);
    run(ed, "SAVE 'copy of.txt'");
    EXPECT_EQ(ed.read_file("copy of.txt"), "abc!\n");
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
    EXPECT_STREQ(ed.item()->fileName, "fixture.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    // END goes through although fixture.txt still holds "abc": a save under another name also
    // counts as saving the change.
    run(ed, "END");
    EXPECT_FALSE(ed.running());
}

TEST(Save, BlockedItemSavesOnlyUnderAnotherName) {
    EditorDriver ed{{"-E", fixture(std::string("a\0b\n", 4))}};
    ASSERT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    // Without edit mode SAVE would be refused as not an option of browse, and the block would not
    // be reached.
    ed.item()->itemFlags |= ITEM_EDIT;
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_SAVE_IS_BLOCKED);
    EXPECT_THAT(ed.screen_row(0), EndsWith("SAVE IS BLOCKED: DATA CORRUPT!"));
    EXPECT_THAT(ed.screen_row(2), StartsWith(">INFO> *>*>*> If-You-Must-Save, Use-Other-Schemes-To-Save-Content."));
    EXPECT_EQ(ed.read_file("fixture.txt"), std::string("a\0b\n", 4));
    run(ed, "SAVE other.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.read_file("other.txt"), "a.b\n");
}

// Whatever name leads to it, the file of an item that was not loaded as it
// is on disk keeps its bytes.
TEST(Save, ABlockedItemRefusesEveryNameOfItsOwnFile) {
    // Grows by 46 bytes a turn and stops at 13044 lines, 600024 bytes, which is over the limit of
    // 500000 set by the case below.
    std::string big;
    while (big.size() < 600000) big += "a line of the big file to pass the size limit\n";
    struct Case {
        const char* name;
        std::string content;
        const char* setting;
        bool failRead;
        MessageId loaded;
    };
    // Four ways for an item to hold something else than its file: a byte replaced, a long line
    // cut, the end missing, a read that failed. Each must lead to the same block.
    const Case cases[] = {
        {"a zero byte", std::string("a\0b\n", 4), "", false, MSG_UNPRINTABLE_DATA},
        {"a line cut", std::string(10000, 'x') + "\n", "", false, MSG_WRAPPED_LONG_LINES},
        {"the size limit", big, "SETPROF FILSIZLMT=500000", false, MSG_FILE_TRUNCATED},
        {"a read error", "text\n", "", true, MSG_READ_FROM_FILE_ERROR},
    };
    // Comparing names as text would not catch these. The path forms come down to wo.txt once
    // resolved, but hard.txt is a full name of its own, and only the identity of the file behind
    // it gives it away.
    std::vector<std::string> ownNames = {
        "wo.txt", "./wo.txt", "sub/../wo.txt", "'" + path_in_test_folder("wo.txt") + "'", "hard.txt",
    };
#ifndef _WIN32
    // Symbolic links are POSIX's: on Windows making one takes a right of its own.
    ownNames.push_back("sub/link.txt");
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", fixture("start\n", "start.txt")}};
        fixture(c.content, "wo.txt");
        fs::create_directory(path_in_test_folder("sub"));
        fs::create_hard_link(path_in_test_folder("wo.txt"), path_in_test_folder("hard.txt"));
#ifndef _WIN32
        // The target of a relative link counts from the link's own folder, so "../wo.txt" leads
        // from sub back to the test folder.
        fs::create_symlink("../wo.txt", path_in_test_folder("sub/link.txt"));
#endif
        if (c.setting[0]) run(ed, c.setting);
        // The driver has already loaded start.txt, so the fault meets the load of wo.txt. It is
        // cleared right after, or the saves below could fail for the wrong reason.
        if (c.failRead) inject_file_fault(FAULT_READ, 1);
        run(ed, "EDIT wo.txt");
        clear_file_faults();
        ASSERT_EQ(ed.message(), c.loaded);
        ASSERT_STREQ(ed.item()->fileName, "wo.txt");
        // EDIT without a name turns the current item to edit mode, which SAVE needs before the
        // block can be what refuses it.
        run(ed, "EDIT");
        ASSERT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
        for (const std::string& name : ownNames) {
            run(ed, "SAVE " + name);
            EXPECT_EQ(ed.message(), MSG_SAVE_IS_BLOCKED) << name;
            EXPECT_EQ(ed.read_file("wo.txt"), c.content) << name;
        }
        run(ed, "SAVE other.txt");
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_TRUE(ed.file_exists("other.txt"));
        // Gone from the disk, the file's name is still its own.
        fs::remove(path_in_test_folder("wo.txt"));
        // With the file gone there is no identity left to compare, so the refusal has to come from
        // the resolved name.
        run(ed, "SAVE sub/../wo.txt");
        EXPECT_EQ(ed.message(), MSG_SAVE_IS_BLOCKED);
        EXPECT_FALSE(ed.file_exists("wo.txt"));
        // The hard link still leads to the old bytes after wo.txt is removed, so they can be
        // checked here.
        EXPECT_EQ(ed.read_file("hard.txt"), c.content);
        // Making a link throws if its name is taken, so both links have to go before the next
        // case.
        fs::remove_all(path_in_test_folder("sub"));
        fs::remove(path_in_test_folder("hard.txt"));
    }
}

// What another program may do to the file while it is open: the first SAVE
// asks, the second at the next Enter writes.
TEST(Save, AFileChangedOnDiskIsWrittenOverOnlyWhenSaveIsRepeated) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture anything and name their files
        // themselves.
        void (*change)();
        const char* written;  // the file that gets the text
    };
    std::vector<Case> cases = {
        {"written again", [] { fixture("abc and more\n"); }, "fixture.txt"},
        {"replaced by a file of the same text",
         [] {
             // Written beside the file and then renamed over it: text and length stay the same,
             // but another file now stands under the name.
             fixture("abc\n", "new.tmp");
             fs::rename(path_in_test_folder("new.tmp"), path_in_test_folder("fixture.txt"));
         },
         "fixture.txt"},
        {"touched", [] { touch("fixture.txt"); }, "fixture.txt"},
        {"deleted", [] { fs::remove(path_in_test_folder("fixture.txt")); }, "fixture.txt"},
    };
#ifndef _WIN32
    cases.push_back({"replaced by a symbolic link",
                     [] {
                         // The save follows the link, so the text is expected in elsewhere.txt,
                         // and that is the file this case watches.
                         fixture("elsewhere\n", "elsewhere.txt");
                         fs::remove(path_in_test_folder("fixture.txt"));
                         fs::create_symlink("elsewhere.txt", path_in_test_folder("fixture.txt"));
                     },
                     "elsewhere.txt"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", fixture("abc\n")}};
        change_first_line(ed);
        c.change();
        // Taken after the change, so it is the other program's text that has to outlast a SAVE
        // that only asks.
        const std::string before = ed.read_file(c.written);
        run(ed, "SAVE");
        EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
        EXPECT_THAT(ed.screen_row(0), EndsWith(" FILE MODIFIED/CONFIRM ACTION"));
        EXPECT_EQ(ed.read_file(c.written), before);
        // Another command in between, and SAVE asks again.
        run(ed, "RCWRAP");
        run(ed, "SAVE");
        EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
        EXPECT_EQ(ed.read_file(c.written), before);
        ASSERT_STREQ(ed.state().commandLine, "SAVE");
        // SAVE is still in the command line, and Enter with nothing in between is the repeat that
        // writes.
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_EQ(ed.read_file(c.written), "abc!\n");
        // The item now holds the file as it is: the next save asks nothing.
        ed.type("?");
        ed.press(VK_F2);
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_EQ(ed.read_file(c.written), "abc!?\n");
    }
    // A new file that another program made meanwhile is not written over
    // unasked either; a save under another name asks nothing.
    EditorDriver ed{{"-E", "new.txt"}};
    ed.type("mine");
    // The item was opened while new.txt did not exist, so a file of that name is now a change on
    // disk too.
    fixture("theirs\n", "new.txt");
    run(ed, "SAVE copy.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    EXPECT_EQ(ed.read_file("new.txt"), "theirs\n");
    // NAME takes the file of the new name as it is now.
    run(ed, "NAME copy.txt");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
}

// Root may write any file, but one without a single write bit is read-only
// for every user.
TEST(Save, AFileWithoutAnyWriteBitIsNeverSavedOver) {
    // Read for all, read for the owner, read and execute for the owner: none of the three has a
    // bit of 0222, the write bits.
    for (const fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0500)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EditorDriver ed{{"-E", fixture("abc\n")}};
        fixture("other\n", "ro.txt");
        // The bits go only after opening, so the item is already in edit mode and the refusal
        // comes from the save.
        fs::permissions(path_in_test_folder("fixture.txt"), mode);
        fs::permissions(path_in_test_folder("ro.txt"), mode);
        change_first_line(ed);
        run(ed, "SAVE");
        EXPECT_THAT(ed.screen_row(0), EndsWith(" UNABLE TO SAVE CONTENTS TO FILE"));
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
        run(ed, "SAVE ro.txt");
        EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
        EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
        EXPECT_EQ(ed.read_file("ro.txt"), "other\n");
        // The file list says so in its attributes.
        run(ed, "FLIST ro.txt");
        ASSERT_TRUE(ed.item()->listSpec);
        EXPECT_EQ(ed.text_of_line(1).substr(0, 4), "-r--");
        // Closes the file list, which makes the changed item current again for the last save.
        run(ed, "CANCEL");
        // With a write bit it is saved.
        fs::permissions(path_in_test_folder("fixture.txt"), fs::perms(0644));
        // Saved without a question, so a change of permissions alone does not count as a file
        // changed on disk.
        run(ed, "SAVE");
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_EQ(ed.read_file("fixture.txt"), "abc!\n");
    }
}

TEST(Save, FailuresGiveTheirMessageAndLoseNothing) {
    struct Case {
        const char* name;
        const char* command;
        MessageId message;
        void (*prepare)();
    };
    const Case cases[] = {
        {"missing folder", "SAVE no/such/folder.txt", MSG_UNABLE_TO_SAVE, [] {}},
        {"directory", "SAVE sub", MSG_UNABLE_TO_SAVE, [] { fs::create_directory(path_in_test_folder("sub")); }},
        {"full disk", "SAVE", MSG_WRITE_TO_FILE_ERROR, [] { inject_file_fault(FAULT_WRITE, 1); }},
        {"unset variable", "SAVE %PLED_TEST_UNSET%/x", MSG_FILE_NAME_PROBLEM, [] {}},
        {"wildcard", "SAVE *.txt", MSG_INVALID_FILENAME, [] {}},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("abc\n")}};
        change_first_line(ed);
        // Runs after the item is loaded and changed, so that an injected write fault is left for
        // the SAVE.
        c.prepare();
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.name;
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED) << c.name;
        EXPECT_EQ(ed.text_of_line(1), "abc!") << c.name;
        EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n") << c.name;
        // Only fixture.txt may be there. A half-written or temporary file left by the failed save
        // would make it two; the folder sub is not a regular file and adds nothing.
        int files = 0;
        for (const auto& entry : fs::directory_iterator(test_folder())) files += entry.is_regular_file();
        EXPECT_EQ(files, 1) << c.name << ": no new file is left behind";
        clear_file_faults();
        // Most cases make no such folder; remove_all then does nothing and reports no error.
        fs::remove_all(path_in_test_folder("sub"));
    }
}

TEST(Save, NotAnOptionOfBrowseMode) {
    EditorDriver ed{{"-B", fixture("abc\n")}};
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
}

TEST(End, RefusesChangedEditItemsAndBlockedItems) {
    struct Case {
        const char* command;
        std::vector<std::string> args;
        uint8_t flags;
        MessageId message;  // MSG_NONE: the item is closed
    };
    // The flags are set by hand to cover the pairs: a change holds END back in edit mode but not
    // in browse, and CANCEL passes over both the change and the exit block.
    const Case cases[] = {
        {"END", {"-E"}, ITEM_MODIFIED, MSG_EDIT_DATA_MODIFIED},
        {"QUIT", {"-E"}, ITEM_MODIFIED, MSG_EDIT_DATA_MODIFIED},
        {"END", {"-E"}, ITEM_EXIT_BLOCKED, MSG_BLOCK_EXIT_REFUSED},
        {"END", {"-B"}, ITEM_MODIFIED, MSG_NONE},
        {"QUIT", {"-E"}, 0, MSG_NONE},
        {"CANCEL", {"-E"}, ITEM_MODIFIED | ITEM_EXIT_BLOCKED, MSG_NONE},
        {"CAN", {"-E"}, ITEM_MODIFIED, MSG_NONE},
        {"EXIT", {"-E"}, ITEM_MODIFIED, MSG_NONE},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(fixture("abc\n"));
        args.push_back(fixture("def\n", "second.txt"));
        EditorDriver ed{args};
        ed.item()->itemFlags |= c.flags;
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.command;
        // Relies on MSG_NONE being zero: with a message the first item has stayed, without one the
        // second has become current.
        EXPECT_STREQ(ed.item()->fileName, c.message ? "fixture.txt" : "second.txt") << c.command;
        EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n") << c.command;
    }
}

TEST(End, BlockedMessageBeepsAndShowsItsText) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.item()->itemFlags |= ITEM_EXIT_BLOCKED;
    // Counted beforehand, as opening the item may have beeped already.
    const int beeps = ed.beeps();
    ed.press(VK_F3);
    EXPECT_THAT(ed.screen_row(0), EndsWith(" BLOCK EXIT SET"));
    EXPECT_EQ(ed.beeps(), beeps + 1);
    EXPECT_TRUE(ed.running());
}

TEST(End, AllClosesRightwardsUntilAnItemRefuses) {
    // -A opens every file and keeps their list behind them.
    EditorDriver ed{{"-E", "-A", fixture("1\n", "a.txt"), fixture("2\n", "b.txt"), fixture("3\n", "c.txt"),
                     fixture("4\n", "d.txt")}};
    ASSERT_STREQ(ed.item()->fileName, "a.txt");
    ed.item()->next->next->itemFlags |= ITEM_MODIFIED;  // c.txt
    // Closes a.txt and b.txt, then stops at c.txt. What was closed before the refusal stays
    // closed.
    run(ed, "END ALL");
    EXPECT_EQ(ed.message(), MSG_EDIT_DATA_MODIFIED);
    EXPECT_STREQ(ed.item()->fileName, "c.txt");
    EXPECT_EQ(ed.item()->next->next->next, ed.item());  // c, d and the list are left
    run(ed, "CANCEL");
    // CANCEL has dropped c.txt with its change, so nothing refuses any more; with the last item
    // closed the program ends.
    run(ed, "end all");
    EXPECT_FALSE(ed.running());
    EXPECT_EQ(ed.exit_code(), 0);
}

TEST(End, CancelAllEndsTheProgramWithChangesUnsaved) {
    EditorDriver ed{{"-E", fixture("abc\n"), fixture("def\n", "second.txt")}};
    change_first_line(ed);
    // The item that is not on the screen is both changed and blocked, and even so EXIT all must
    // not stop at it.
    ed.item()->next->itemFlags |= ITEM_MODIFIED | ITEM_EXIT_BLOCKED;
    run(ed, "EXIT all");
    EXPECT_FALSE(ed.running());
    EXPECT_EQ(ed.exit_code(), 0);
    EXPECT_TRUE(ed.console().wasClosed);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
}

TEST(End, ClosingSwitchesToTheNextItemWithItsOwnMessage) {
    EditorDriver ed{{"-E", fixture("abc\n"), "new.txt"}};
    // The second item was opened on a name without a file; its message waits.
    ASSERT_EQ(ed.item()->next->savedMessageId, MSG_FILE_NOT_FOUND);
    // The exclamation mark separates two commands on one line; SCROLL is reached only if END
    // leaves no error message.
    run(ed, "END!SCROLL 3");
    EXPECT_STREQ(ed.item()->fileName, "new.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    // The message of the item that became current is an error: the rest stops.
    EXPECT_EQ(ed.state().scrollAmount, 0);
    // The part that did not run goes back to the command line, so the user can still send it.
    EXPECT_STREQ(ed.state().commandLine, "SCROLL 3");
}

}  // namespace
}  // namespace pled::test
