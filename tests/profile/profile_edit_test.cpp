// Editing the profiles inside the editor: SG_PROF, SD_PROF, SETPROF, and a
// save of a profile item putting every setting into force at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/ring.h"
#include "platform/files.h"
#include "search/search_support.h"
#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string home_path(const std::string& name) { return spelled(test_folder() + "/" + name); }

std::string key(int slot) {
    const char* text = editor.functionKeys[slot];
    return text ? text : "<empty>";
}

// Types a line into the text of the current (new, empty) profile item and
// saves it with F2.
void write_and_save(EditorDriver& ed, const std::string& line) {
    ed.type(line);
    ed.press(VK_F2);
}

TEST(ProfileEdit, SdProfOpensTheFoldersProfileThenTheParentsAndBack) {
    fs::create_directories(fs::path(test_folder()) / "work");
    fixture("SCROLL=4\n", "PLED-Dir");  // the parent's, read at start-up
    fixture("a\n", "work/f.txt");
    EditorDriver ed{{"-P", "work", "f.txt"}};
    run(ed, "SD_PROF");
    EXPECT_STREQ(ed.item()->fileName, "PLED-Dir");
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    EXPECT_EQ(ed.item()->profileKind, PROFILE_DIRECTORY);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
    RingItem* own = ed.item();

    run(ed, "SD_PROF");
    EXPECT_EQ(std::string(ed.item()->fileName), spelled("../PLED-Dir"));
    EXPECT_EQ(ed.text_of_line(1), "SCROLL=4");
    EXPECT_EQ(ed.item()->profileKind, PROFILE_DIRECTORY);

    ed.press(VK_F2, MOD_CTRL);  // the default Ctrl+F2: back to the folder's own, no third item
    EXPECT_EQ(ed.item(), own);
    int items = 0;
    for (RingItem* walk = ed.item()->next; walk != ed.item(); walk = walk->next) ++items;
    EXPECT_EQ(items, 2);
}

TEST(ProfileEdit, SavingADirectoryProfileAppliesItAtOnce) {
    fixture("a\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    run(ed, "SD_PROF");
    write_and_save(ed, "DELIM=;");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_THAT(ed.screen_row(0), HasSubstr("EDITOR PROFILE UPDATED"));
    EXPECT_EQ(ed.read_file("PLED-Dir"), std::string("DELIM=;") + new_file_line_end());
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(ed.state().delimiter, ';');

    // The new delimiter works on the next command line.
    run(ed, "CANCEL;SCROLL 12");
    EXPECT_STREQ(ed.item()->fileName, "f.txt");
    EXPECT_EQ(ed.state().scrollAmount, 12);
}

TEST(ProfileEdit, SgProfBeginsANewGlobalProfileInTheUsersFolder) {
    fixture("a\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    ed.press(VK_F1, MOD_CTRL);  // SG_PROF
    EXPECT_EQ(std::string(ed.item()->fileName), home_path("PLED-Ref/PLED-Gbl"));
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    EXPECT_EQ(ed.item()->profileKind, PROFILE_GLOBAL);

    // The folder is made when the profile is first saved; the key bound in it
    // and the colour work at once.
    write_and_save(ed, "FKEY7=CANCEL");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    const std::string end = new_file_line_end();
    EXPECT_EQ(ed.read_file("PLED-Ref/PLED-Gbl"), "FKEY7=CANCEL" + end);
    ed.press(VK_RETURN);  // a new line below
    write_and_save(ed, "OPTION=TEXTFG:YELLOW");
    EXPECT_EQ(ed.read_file("PLED-Ref/PLED-Gbl"), "FKEY7=CANCEL" + end + "OPTION=TEXTFG:YELLOW" + end);
    EXPECT_EQ(int{ed.state().colourValues[TEXTFG]}, 14);
    EXPECT_EQ(key(6), "CANCEL");

    // Asked for again from another item, the open profile is brought back, not
    // opened twice.
    switch_to_item(ed.item()->next, false);
    ASSERT_STREQ(ed.item()->fileName, "f.txt");
    ed.press(VK_F1, MOD_CTRL);
    EXPECT_EQ(std::string(ed.item()->fileName), home_path("PLED-Ref/PLED-Gbl"));
    ed.press(VK_F7);
    EXPECT_STREQ(ed.item()->fileName, "f.txt");
    EXPECT_EQ(ed.item()->next, ed.item()) << "one item left";
}

TEST(ProfileEdit, TheCommandLineOptionsStillWinAfterASave) {
    fixture("a\n", "f.txt");
    EditorDriver ed{{"-B", "-W", "f.txt"}};
    ed.press(VK_F1, MOD_CTRL);
    ed.type("EDITMODE=Y");
    ed.press(VK_RETURN);
    write_and_save(ed, "RCWRAP=N");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_FALSE(ed.state().displayFlags & OPEN_IN_EDIT);
    EXPECT_TRUE(ed.state().optionFlags & RCWRAP_DEFAULT);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_WRAP) << "a profile is not wrapped while typing";
}

TEST(ProfileEdit, SetprofAppliesOneLineOrReloadsAll) {
    struct Case {
        const char* command;
        std::string f1;
    };
    const Case cases[] = {
        {"SETPROF FKEY1=FIND", "FIND"},
        {"SETPROF FKEY1=FIND X", "FIND"},          // the line ends at the blank
        {"SETPROF \"FKEY1=FIND X\"", "FIND X"},    // unless it is quoted
        {"SETPROF fkey1=", "<empty>"},
    };
    fixture("a\n", "f.txt");
    for (const Case& c : cases) {
        EditorDriver ed{{"f.txt"}};
        run(ed, c.command);
        EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED) << c.command;
        EXPECT_EQ(key(0), c.f1) << c.command;
    }

    EditorDriver ed{{"f.txt"}};
    run(ed, "SETPROF TABSET=x");
    EXPECT_STREQ(ed.item()->tabsText, "x") << "the current item takes the tabs text";
    // Without a line every profile is read again, from the defaults up.
    fixture("RCWRAP=Y\nTABSET=  *\n", "PLED-Dir");
    run(ed, "SETPROF");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_STREQ(ed.item()->tabsText, "  *");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    EXPECT_EQ(key(0), "RECALLBKWD");
}

TEST(ProfileEdit, SetprofRefusesALineThatNamesNoKeyword) {
    fixture("a\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    for (const char* command : {"SETPROF nonsense", "SETPROF FKEY13=X", "SETPROF DELIM"}) {
        run(ed, command);
        EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS) << command;
        EXPECT_EQ(std::string(ed.state().commandLine), command) << "left to be put right";
    }
    EXPECT_EQ(key(0), "RECALLBKWD");
}

TEST(ProfileEdit, AProfileThatCannotBeWrittenIsNotReloaded) {
    // A file where the reference folder should be: no profile can be made in it.
    fixture("x", "PLED-Ref");
    fixture("a\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    run(ed, "SG_PROF");
    write_and_save(ed, "DELIM=;");
    EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(ed.state().delimiter, '!');
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(ed.read_file("PLED-Ref"), "x");
}

TEST(ProfileEdit, AReadOnlyProfileOrFolderIsNotReloaded) {
    fs::create_directories(fs::path(test_folder()) / "locked");
    fixture("a\n", "locked/f.txt");
    {
        // A new profile in a folder that cannot be written: no file can be
        // made in it.
        EditorDriver ed{{"-P", "locked", "f.txt"}};
        run(ed, "SD_PROF");
        inject_file_fault(FAULT_CREATE, FAULT_EVERY_CALL);
        write_and_save(ed, "DELIM=;");
        clear_file_faults();
        EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
        EXPECT_EQ(ed.state().delimiter, '!');
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
        EXPECT_FALSE(ed.file_exists("locked/PLED-Dir"));
    }
    // A profile that may not be written.
    fixture("SCROLL=3\n", "locked/PLED-Dir");
    EditorDriver ed{{"-P", "locked", "f.txt"}};
    run(ed, "SD_PROF");
    put_cursor(ed, 1, 0);
    ed.type("DELIM=;");
    inject_file_fault(FAULT_WRITE_CHECK, FAULT_EVERY_CALL);
    ed.press(VK_F2);
    EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(ed.state().delimiter, '!');
    EXPECT_EQ(ed.read_file("locked/PLED-Dir"), "SCROLL=3\n");
}

TEST(ProfileEdit, AProfileWrittenByAnotherCopyIsOverwrittenOnlyWhenSaveIsRepeated) {
    fixture("a\n", "f.txt");
    fixture("SCROLL=3\n", "PLED-Dir");
    EditorDriver ed{{"f.txt"}};
    run(ed, "SD_PROF");
    put_cursor(ed, 1, 0);
    ed.type("DELIM=# ");  // over SCROLL=3
    // Meanwhile another copy of the editor saves the same profile.
    fixture("SCROLL=5\n", "PLED-Dir");
    ed.press(VK_F2);
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    EXPECT_EQ(ed.read_file("PLED-Dir"), "SCROLL=5\n");
    EXPECT_EQ(ed.state().delimiter, '!');

    // SAVE stays on the command line; Enter carries it out.
    EXPECT_EQ(std::string(ed.state().commandLine), "SAVE");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_EQ(ed.read_file("PLED-Dir"), "DELIM=#\n");
    EXPECT_EQ(ed.state().delimiter, '#');

    // Its own save is no change by another: the next save goes through, and
    // so does one after a RELOAD has read the other copy's text.
    ed.press(VK_RETURN);
    write_and_save(ed, "TABSET=x");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_STREQ(ed.state().tabsetText, "x");
    fixture("SCROLL=6\n", "PLED-Dir");
    run(ed, "RELOAD");
    EXPECT_EQ(ed.item()->profileKind, PROFILE_DIRECTORY);
    EXPECT_EQ(ed.text_of_line(1), "SCROLL=6");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_EQ(ed.state().scrollAmount, 6);
}

TEST(ProfileEdit, SaveUnderAnotherNameIsAnOrdinarySave) {
    fixture("a\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    run(ed, "SD_PROF");
    ed.type("DELIM=;");
    run(ed, "SAVE copy.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.state().delimiter, '!');
    EXPECT_FALSE(ed.file_exists("PLED-Dir"));
}

}  // namespace
}  // namespace pled::test
