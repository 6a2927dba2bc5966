// File lists, DEL and the directory profiles on Windows, through the
// editor: the attribute columns and the INCFILES filter from the system's
// attributes, the time column in local time, drive letters, %VAR% and both
// separators in names, DEL and DDEL of read-only files, HIDEPROF on a
// saved PLED-Dir, and the reference folder under USERPROFILE or on the
// system drive.
#include <string>
#include <vector>

#include "core/messages.h"
#include "files/listing.h"
#include "support/environment.h"
#include "text/lines.h"
#include "win32_system/editor_session.h"
#include "win32_system/system_fixture.h"

namespace pled::test {
namespace {

using Win32FileList = SystemTest;

// Columns 0-3 and the path of the row listing `name`, or "" when none does.
std::string row_of(const EditorSession& ed, const std::string& name) {
    for (const std::string& row : ed.rows()) {
        if (row.size() > ROW_PATH_COLUMN && row.substr(ROW_PATH_COLUMN) == name) return row.substr(0, 4);
    }
    return "";
}

TEST_F(Win32FileList, AttributesShowInTheirColumnsAndIncfilesChoosesTheHiddenAndSystemEntries) {
    write("plain.txt", "x");
    write("hidden.txt", "x");
    write("system.txt", "x");
    write("ro-hidden.txt", "x");
    make_folder("hidden-folder");
    set_attributes("hidden.txt", kHidden);
    set_attributes("system.txt", kSystem);
    set_attributes("ro-hidden.txt", kReadOnly | kHidden);
    set_attributes("hidden-folder", kHidden);
    const struct {
        int incfiles;
        const char *plain, *hidden, *system, *readOnlyHidden, *folder;
    } cases[] = {
        {0, "----", "", "", "", ""},
        {1, "----", "--h-", "", "-rh-", "d-h-"},
        {2, "----", "", "---s", "", ""},
        {3, "----", "--h-", "---s", "-rh-", "d-h-"},
    };
    EditorSession ed({"-F", "*"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.incfiles);
        EXPECT_EQ(ed.command("SETPROF INCFILES=" + std::to_string(c.incfiles)), MSG_PROFILE_UPDATED);
        ed.command("FLIST *");
        EXPECT_EQ(row_of(ed, "plain.txt"), c.plain);
        EXPECT_EQ(row_of(ed, "hidden.txt"), c.hidden);
        EXPECT_EQ(row_of(ed, "system.txt"), c.system);
        EXPECT_EQ(row_of(ed, "ro-hidden.txt"), c.readOnlyHidden);
        EXPECT_EQ(row_of(ed, "hidden-folder\\"), c.folder);
    }
    // An entry named exactly is listed whatever INCFILES says.
    ed.command("SETPROF INCFILES=0");
    ed.command("FLIST hidden.txt system.txt");
    EXPECT_EQ(row_of(ed, "hidden.txt"), "--h-");
    EXPECT_EQ(row_of(ed, "system.txt"), "---s");
}

TEST_F(Win32FileList, TheTimeColumnIsTheLastWriteInLocalTime) {
    write("dated.txt", "x");
    set_write_time("dated.txt", 2021, 3, 4, 5, 6, 7);
    // The tests run nine hours east of UTC (TZ=Asia/Tokyo).
    ASSERT_EQ(time_zone_bias(), -540);
    for (const char* listed : {"*.txt", "dated.txt"}) {
        SCOPED_TRACE(listed);
        EditorSession ed({"-F", listed});
        ASSERT_EQ(ed.rows().size(), 1u);
        EXPECT_EQ(ed.rows()[0].substr(0, 30), "----       1 2021-03-04 14:06 ");
    }
}

TEST_F(Win32FileList, ADriveLetterAloneListsTheWorkingFolderOfTheDriveAndNamesOpenThroughIt) {
    write("a.txt", "on the drive\r\n");
    const std::string drive = folder().substr(0, 2);
    EditorSession ed({"-F", drive});
    EXPECT_EQ(row_of(ed, drive + "a.txt"), "----");
    EXPECT_EQ(ed.command("EDIT " + drive + "a.txt"), MSG_NONE);
    EXPECT_EQ(ed.line(1), "on the drive");
}

TEST_F(Win32FileList, NamesTakeVariablesUnlessQuotedAndBothSeparators) {
    make_folder("sub");
    make_folder("sub\\inner");
    write("sub\\inner\\x.txt", "x");
    ScopedEnvironment variable("PLED_W32_SUB", "sub");
    EditorSession ed({"-F", "sub/inner\\*.txt"});
    EXPECT_EQ(row_of(ed, "sub\\inner\\x.txt"), "----");
    ed.command("FLIST %PLED_W32_SUB%/inner/*.txt");
    EXPECT_EQ(row_of(ed, "sub\\inner\\x.txt"), "----");
    ed.command("FLIST '%PLED_W32_SUB%\\inner\\*.txt'");
    ASSERT_EQ(ed.rows().size(), 1u);
    EXPECT_EQ(ed.rows()[0].rfind("------- File Not Found ---->", 0), 0u);
    EXPECT_EQ(ed.command("FLIST %PLED_W32_NOT_SET%\\*"), MSG_FILE_NAME_PROBLEM);
}

TEST_F(Win32FileList, DelRefusesAReadOnlyFileAndDdelStopsThere) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(name, "x");
    set_attributes("b.txt", kReadOnly);
    EditorSession ed({"-F", "*.txt"});
    ASSERT_EQ(ed.rows().size(), 3u);
    EXPECT_EQ(ed.line_command(2, "DEL"), MSG_COMMAND_FAILED);
    EXPECT_TRUE(exists("b.txt"));
    EXPECT_EQ(ed.rows().size(), 3u);

    ed.line_command(1, "DDEL");
    EXPECT_EQ(ed.line_command(3, "DDEL"), MSG_COMMAND_FAILED);
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_TRUE(exists("b.txt"));
    EXPECT_TRUE(exists("c.txt"));
    EXPECT_EQ(ed.rows().size(), 2u);
    EXPECT_EQ(ed.item()->cursorLine->text + ROW_PATH_COLUMN, std::string("b.txt"));

    set_attributes("b.txt", kHidden);
    EXPECT_EQ(ed.line_command(1, "DEL"), MSG_FILES_DELETED);
    EXPECT_FALSE(exists("b.txt"));
}

TEST_F(Win32FileList, HideprofHidesASavedDirectoryProfileAndShowsItAgain) {
    make_folder("PLED-Ref");
    write("PLED-Ref\\PLED-Gbl", "HIDEPROF=1\r\n");
    write("work.txt", "x");
    EditorSession ed({"work.txt"});
    EXPECT_EQ(ed.command("SD_PROF"), MSG_FILE_NOT_FOUND);
    replace_line_text(ed.item()->topLine->next, "SORTDIR=Y", 9);
    EXPECT_EQ(ed.command("SAVE"), MSG_PROFILE_UPDATED);
    EXPECT_TRUE(attributes("PLED-Dir") & kHidden);
    // Saved again it stays hidden, and only INCFILES with hidden files lists it.
    EXPECT_EQ(ed.command("SAVE"), MSG_PROFILE_UPDATED);
    EXPECT_TRUE(attributes("PLED-Dir") & kHidden);
    ed.command("FLIST *");
    EXPECT_EQ(row_of(ed, "PLED-Dir"), "");
    ed.command("SETPROF INCFILES=1");
    ed.command("FLIST *");
    EXPECT_EQ(row_of(ed, "PLED-Dir"), "--h-");

    // The saved profile's own HIDEPROF= is in force once it is saved.
    EXPECT_EQ(ed.command("SD_PROF"), MSG_NONE);
    ed.command("C 'SORTDIR=Y' 'HIDEPROF=0' 1");
    EXPECT_EQ(ed.command("SAVE"), MSG_PROFILE_UPDATED);
    EXPECT_FALSE(attributes("PLED-Dir") & kHidden);

    // The global profile is never hidden by it.
    write("PLED-Ref\\PLED-Gbl", "HIDEPROF=1\r\n");
    ed.command("SG_PROF");
    EXPECT_EQ(ed.command("SAVE"), MSG_PROFILE_UPDATED);
    EXPECT_FALSE(attributes("PLED-Ref\\PLED-Gbl") & kHidden);
}

TEST_F(Win32FileList, TheReferenceFolderIsUnderUserprofileElseOnTheDriveOfComspec) {
    const std::string profileFolder = folder() + "PLED-Ref\\PLED-Gbl";
    {
        EditorSession ed({"-F", "*"});
        ed.command("SG_PROF");
        EXPECT_STREQ(ed.item()->fileName, profileFolder.c_str());
    }
    unset_environment("USERPROFILE");
    const std::string drive = folder().substr(0, 1);
    ScopedEnvironment processor("COMSPEC", drive + ":\\windows\\system32\\cmd.exe");
    EditorSession ed({"-F", "*"});
    ed.command("SG_PROF");
    EXPECT_STREQ(ed.item()->fileName, (drive + ":\\PLED-Ref\\PLED-Gbl").c_str());
}

}  // namespace
}  // namespace pled::test
