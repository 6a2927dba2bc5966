// What the DOS program does otherwise than pled32: its limits, its names,
// its file-list rows and their sorting, and the commands it lacks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "dos/dos_driver.h"
#include "platform/files.h"
#include "text/lines.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// The rows of the current file list that name entries, in order.
std::vector<std::string> rows_of(const DosDriver& ed) {
    // Lines are counted from 1 and the last one is included, so an empty list gives an empty
    // vector.
    std::vector<std::string> rows;
    for (int n = 1; n <= ed.line_count(); ++n) rows.push_back(ed.line(n));
    return rows;
}

// The path follows 29 columns: four of attributes, seven of size, a blank, ten of date and seven
// of time with its blanks. A row too short for a path still gives an empty entry, which keeps the
// positions in step with the rows.
std::vector<std::string> paths_of(const DosDriver& ed) {
    std::vector<std::string> paths;
    for (const std::string& row : rows_of(ed)) paths.push_back(row.size() > 29 ? row.substr(29) : "");
    return paths;
}

// Gives a file of the folder a fixed access and modification time, so that dates in a list can be
// compared with literals. The time is local, and the -1 leaves it to mktime whether summer time
// applies on that day.
void stamp(const DosFolder& folder, const std::string& name, int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, (fs::path(folder.path()) / name).c_str(), times, 0);
}

// ---- limits ----

TEST(DosBuild, ALongerLineThanNineHundredNinetyNineIsCutWhereItIsRead) {
    // The 1200 characters become two lines, 999 and the 201 left over, so nothing is lost. The
    // title then starts with BRWS:, although the file was opened by its plain name.
    DosFolder folder;
    folder.write("long.txt", std::string(1200, 'a') + "\n");
    DosDriver ed(folder, {"long.txt"});
    EXPECT_EQ(ed.line(1), std::string(999, 'a'));
    EXPECT_EQ(ed.line(2), std::string(201, 'a'));
    EXPECT_EQ(ed.message(), MSG_WRAPPED_LONG_LINES);
    EXPECT_EQ(ed.row(0).substr(0, 5), "BRWS:");
}

TEST(DosBuild, TheCommandRowHoldsNineHundredNinetyNineCharacters) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    folder.write("PLED-Dir", "FKEY5=SCROLL 9 " + std::string(100, 'y') + "\n");
    // A function key's text goes before what is left of the command row.
    for (const size_t more : {700u, 900u}) {
        SCOPED_TRACE(more);
        DosDriver ed(folder, {"a.txt"});
        const std::string row = "SCROLL 2!SCROLL 6!" + std::string(more, 'x');
        // The copy below brings no terminating null; the zeros written here end the row.
        std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
        std::memcpy(editor.commandLine, row.data(), row.size());
        ed.key(0x3F00);  // F5
        // Once SCROLL 2! has run, 9 characters of SCROLL 6! and the x's are left, and the key's
        // text adds 9 + 100. With 700 x's that makes 818 and fits; with 900 it makes 1018 and is
        // refused.
        const bool overflows = 9 + more + 109 >= 1000;
        EXPECT_EQ(ed.message() == MSG_COMMAND_BUFFER_OVERFLOW, overflows);
        // On overflow the amount stays at the 2 of the command that had already run. Otherwise the
        // key's SCROLL 9 has taken effect, ahead of the SCROLL 6 still in the row.
        EXPECT_EQ(editor.scrollAmount, overflows ? 2 : 9);
    }
}

TEST(DosBuild, SortColumnsAndProfileLinesEndAtTheDosLineLength) {
    DosFolder folder;
    folder.write("a.txt", "b\na\n");
    // A profile line longer than a line is read in pieces of 999.
    folder.write("PLED-Dir", "FKEY5=" + std::string(1100, 'x') + "\n");
    DosDriver ed(folder, {"a.txt"});
    ASSERT_NE(editor.functionKeys[4], nullptr);
    // The six characters of FKEY5= count towards the 999 of the first piece, so 993 x's remain as
    // the key's text. What follows in the next piece is not joined to it. Index 4 is F5, as the
    // keys are stored from 0.
    EXPECT_EQ(std::strlen(editor.functionKeys[4]), 999u - 6);
    // Column 1000 is the last one accepted, one more than the longest line has; 1001 is refused
    // before anything is sorted.
    ed.command("SORT 1 1001");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    ed.command("SORT 1 1000");
    // Sorted; the title may tell where the first write of the recovery file
    // went instead (the PC's reference folder takes none).
    EXPECT_TRUE(ed.message() == MSG_NONE || ed.message() == MSG_RECOVERY_BESIDE_FILE) << ed.message();
    EXPECT_EQ(ed.line(1), "a");
}

// Of 25 commands the newest 19 stay, so the first six are gone and SCROLL 7 is the oldest left.
// Thirty recalls are more than the ring holds, and the set drops the repeats made by going round
// it.
TEST(DosBuild, TheRecallRingHoldsNineteenCommands) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    for (int n = 1; n <= 25; ++n) ed.command("SCROLL " + std::to_string(n));
    std::set<std::string> recalled;
    for (int i = 0; i < 30; ++i) {
        ed.key(0x3B00);  // F1: RECALLBKWD
        recalled.insert(editor.commandLine);
    }
    EXPECT_EQ(recalled.size(), 19u);
    EXPECT_TRUE(recalled.count("SCROLL 7"));
    EXPECT_FALSE(recalled.count("SCROLL 6"));
}

// ---- names ----

TEST(DosBuild, NamesAreTakenInCapitalsAndAFileKeepsItsHostName) {
    DosFolder folder;
    folder.write("notes.txt", "one\ntwo\n");
    // The folder has no a.txt; the driver is merely given a name to start with, and the file under
    // test is opened by command.
    DosDriver ed(folder, {"a.txt"});
    ed.command("E notes.txt");
    EXPECT_STREQ(editor.currentItem->fileName, "NOTES.TXT");
    EXPECT_EQ(ed.line(2), "two");
    ed.to_first_line();
    ed.type("X");
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    // The file keeps its line ends, and its name on the host.
    EXPECT_EQ(folder.read("notes.txt"), "Xne\ntwo\n");
    // The item is called NOTES.TXT, but saving must go to the existing notes.txt. On a host that
    // tells case apart, a save under the item's name would leave a second file here.
    EXPECT_FALSE(folder.exists("NOTES.TXT"));
}

// The percent signs are kept and nothing is looked up between them; the name is put in capitals
// like any other, and the saved file carries it literally.
TEST(DosBuild, AVariableReferenceInANameIsPartOfTheName) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("E %path%x");
    EXPECT_STREQ(editor.currentItem->fileName, "%PATH%X");
    ed.type("new");
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    // A new file's lines end as DOS ends them.
    EXPECT_EQ(folder.read("%PATH%X"), "new\r\n");
}

// CON, NUL and the other devices are in every folder of DOS: none is read
// as a file, which could wait for ever.
TEST(DosBuild, ADeviceIsNoFile) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    fs::create_directory(fs::path(folder.path()) / "sub");
    DosDriver ed(folder, {"a.txt"});
    // A device is recognised bare, in small letters with an extension, and behind a folder name.
    // Each opens as an item without lines while the editor goes on running.
    for (const char* device : {"CON", "nul.txt", "sub\\prn"}) {
        SCOPED_TRACE(device);
        ed.command(std::string("E ") + device);
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.line_count(), 0);
        std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    }
}

TEST(DosBuild, ANameLongerThanSevenHundredFifteenIsRefused) {
    DosFolder folder;
    DosDriver ed(folder, {"a.txt"});
    ed.command("E " + std::string(716, 'A'));
    EXPECT_EQ(ed.message(), MSG_INVALID_FILENAME);
    ed.key(word::ESC);
    std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    // At the limit itself just this one refusal is ruled out; no such file exists, so another
    // message may well appear.
    ed.command("E " + std::string(715, 'A'));
    EXPECT_NE(ed.message(), MSG_INVALID_FILENAME);
}

// ---- file lists ----

TEST(DosBuild, AFileListRowIsTheDosRow) {
    DosFolder folder;
    folder.write("big.dat", "");
    // Resizing gives the file its length without writing twelve million bytes.
    fs::resize_file(fs::path(folder.path()) / "big.dat", 12345678);
    folder.write("full.dat", "");
    fs::resize_file(fs::path(folder.path()) / "full.dat", 9999999);
    folder.write("old.txt", "x");
    stamp(folder, "old.txt", 1998, 3, 5, 7, 4);
    fs::create_directory(fs::path(folder.path()) / "sub");
    DosDriver ed(folder, {"a.txt"});
    ed.command("FLIST *");
    const std::vector<std::string> rows = rows_of(ed);
    // Finds a row by its exact path, since the order of the list is not what is tested. A folder
    // has to be asked for with its trailing backslash.
    auto row_of = [&](const std::string& path) {
        for (const std::string& row : rows) {
            if (row.size() > 29 && row.substr(29) == path) return row;
        }
        return std::string("<none>");
    };
    // Eight digits do not fit the seven columns of the size, so the field shows 999999+. The next
    // file has the largest size that is still written out, 9999999.
    EXPECT_EQ(row_of("BIG.DAT").substr(0, 12), "----999999+ ");
    EXPECT_EQ(row_of("FULL.DAT").substr(4, 7), "9999999");
    const std::string old = row_of("OLD.TXT");
    EXPECT_EQ(old.substr(0, 12), "----      1 ");
    EXPECT_EQ(old.substr(12, 10), "1998-03-05");
    EXPECT_EQ(old.substr(22, 7), " 07:04 ");
    EXPECT_EQ(row_of("SUB\\").substr(0, 4), "d---");
}

TEST(DosBuild, PatternsAreMatchedAsTypedAfterTheDosSearch) {
    DosFolder folder;
    for (const char* name : {"abcdef.txt", "abc", "x.c", "y.C", "z.h"}) folder.write(name, "x");
    fs::create_directory(fs::path(folder.path()) / "sub");
    DosDriver ed(folder, {"a.txt"});
    struct PatternCase {
        const char* pattern;
        std::set<std::string> paths;
    };
    // Names are compared in capitals, so *.c and *.C find the same files. A lone * also takes
    // names without a dot and the folder, whereas *.* asks for a dot and so leaves out ABC and
    // SUB\.
    const PatternCase kCases[] = {
        {"*.c", {"X.C", "Y.C"}},
        {"*.C", {"X.C", "Y.C"}},
        {"abc*", {"ABC", "ABCDEF.TXT"}},
        {"*", {"ABC", "ABCDEF.TXT", "X.C", "Y.C", "Z.H", "SUB\\"}},
        {"*.*", {"ABCDEF.TXT", "X.C", "Y.C", "Z.H"}},
    };
    for (const PatternCase& c : kCases) {
        SCOPED_TRACE(c.pattern);
        ed.command(std::string("FLIST ") + c.pattern);
        const std::vector<std::string> paths = paths_of(ed);
        // Compared as sets: the order in which the host returns the names does not matter.
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), c.paths);
        ed.key(word::F3);
    }
}

TEST(DosBuild, TheNotFoundRowHasTheNameFromColumnTwentyNine) {
    DosFolder folder;
    DosDriver ed(folder, {"a.txt"});
    ed.command("FLIST nosuch.txt");
    ASSERT_EQ(ed.line_count(), 1);
    // The text before the name is 29 characters long, so the name stands in the column where other
    // rows have their path.
    EXPECT_EQ(ed.line(1), "------- File Not Found ----> NOSUCH.TXT");
}

TEST(DosBuild, AListedNameLongerThanOneHundredTwentyNineIsNotListed) {
    DosFolder folder;
    DosDriver ed(folder, {"a.txt"});
    // A name of 129 characters still gets its row, even though no such file exists. One character
    // more and the name must not appear in the first line, whatever that line shows instead.
    ed.command("FLIST " + std::string(129, 'A'));
    EXPECT_EQ(ed.line_count(), 1);
    ed.key(word::F3);
    ed.command("FLIST " + std::string(130, 'A'));
    EXPECT_EQ(ed.line(1).find(std::string(130, 'A')), std::string::npos);
}

TEST(DosBuild, AFileListSortsByTheDosColumns) {
    DosFolder folder;
    // Sizes 5, 1 and 3 and the years 2005, 1998 and 2001 rank the files alike, but differently
    // from their names: by name AZ comes first, by size or date it comes last.
    folder.write("az", "12345");
    folder.write("ba", "1");
    folder.write("ca", "123");
    stamp(folder, "az", 2005, 1, 1, 0, 0);
    stamp(folder, "ba", 1998, 1, 1, 0, 0);
    stamp(folder, "ca", 2001, 1, 1, 0, 0);
    DosDriver ed(folder, {"a.txt"});
    ed.command("FLIST a* b* c*");
    ed.command("SORT FILE");
    EXPECT_EQ(paths_of(ed), (std::vector<std::string>{"AZ", "BA", "CA"}));
    ed.command("SORT SIZE");
    EXPECT_EQ(paths_of(ed), (std::vector<std::string>{"BA", "CA", "AZ"}));
    ed.command("SORT DATE");
    EXPECT_EQ(paths_of(ed), (std::vector<std::string>{"BA", "CA", "AZ"}));
    ed.command("SORT DATE D");
    EXPECT_EQ(paths_of(ed), (std::vector<std::string>{"AZ", "CA", "BA"}));
}

// The byte 0x82 is 130 unsigned and would follow b, which is 98. The expected order is the one it
// has as a signed value, -126, ahead of the letters.
TEST(DosBuild, CaselessSortPutsTheUpperHalfBeforeAscii) {
    DosFolder folder;
    folder.write("a.txt", "b\n\x82\na\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("SORT CI");
    EXPECT_EQ(ed.line(1), "\x82");
    EXPECT_EQ(ed.line(2), "a");
    EXPECT_EQ(ed.line(3), "b");
}

// ---- commands the DOS program lacks ----

TEST(DosBuild, RapAndSaaAreNotThere) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("RAP notepad %1%");
    EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    ed.key(word::ESC);
    std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    // Two rows below the command row the cursor is in the prefix area, so SAA is taken as a line
    // command and refused as such, not typed into the text.
    ed.key(word::DOWN);
    ed.key(word::DOWN);
    ed.type("SAA");
    ed.key(word::ENTER);
    EXPECT_EQ(ed.message(), MSG_INVALID_LINE_COMMAND);
}

TEST(DosBuild, LaunchRulesAreReadAndKeptNothingOf) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    folder.write("PLED-Dir", "SAAB=D .TXT type %1%\nSAAE=R TXT notepad\n");
    DosDriver ed(folder, {"a.txt"});
    // Both ends of the rule list stay null: the profile lines raise no error, but nothing is
    // stored for them. SETPROF behaves the same way and still reports the profile as updated.
    EXPECT_EQ(editor.launchRulesBegin, nullptr);
    EXPECT_EQ(editor.launchRulesEnd, nullptr);
    ed.command("SETPROF \"SAAB=D .C type %1%\"");
    EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED);
    EXPECT_EQ(editor.launchRulesBegin, nullptr);
}

// ---- saving ----

TEST(DosBuild, DosDecidesWhatCanBeSavedOver) {
    DosFolder folder;
    folder.write("locked.txt", "one\n");
    chmod((fs::path(folder.path()) / "locked.txt").c_str(), 0444);
    {
        DosDriver ed(folder, {"locked.txt"});
        // Reading a write-protected file works; it is the save that is refused, even with nothing
        // changed.
        ASSERT_EQ(ed.line(1).empty(), false);
        ed.key(word::F2);
        EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
    }
    EXPECT_EQ(folder.read("locked.txt"), "one\n");
    // So is a hidden file: DOS's open for writing refuses it (pled32 writes it).
    folder.write(".hidden", "two\n");
    {
        // HIDDEN~1 is the short name under which DOS sees .hidden, whose leading dot makes it a
        // hidden file. The typed X must not reach the disk.
        DosDriver ed(folder, {"HIDDEN~1"});
        ed.to_first_line();
        ed.type("X");
        ed.key(word::F2);
        EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
        EXPECT_TRUE(pled::file_status("HIDDEN~1").hidden);
    }
    EXPECT_EQ(folder.read(".hidden"), "two\n");
}

// HIDEPROF= is read and has no effect in the DOS program: a saved
// directory profile keeps its attributes, and the settings still apply.
TEST(DosBuild, HideprofLeavesASavedDirectoryProfileAsItIs) {
    DosFolder folder;
    folder.write("work.txt", "x\n");
    {
        DosDriver ed(folder, {"work.txt"});
        ed.command("SD_PROF");
        EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
        // The profile does not exist yet, so its text is put straight into the line after the top
        // line; 10 is the length of HIDEPROF=1.
        replace_line_text(editor.currentItem->topLine->next, "HIDEPROF=1", 10);
        // The first save creates the profile and the second writes over it. The file must be
        // visible after both, also once the setting has been read.
        for (int save = 0; save < 2; ++save) {
            ed.command("SAVE");
            EXPECT_EQ(ed.message(), MSG_PROFILE_UPDATED) << save;
            EXPECT_FALSE(pled::file_status("PLED-DIR").hidden) << save;
        }
        // The setting did arrive in the flags, so the visible file above is not due to the line
        // having been ignored.
        EXPECT_NE(editor.startFlags & HIDEPROF_ONE, 0);
    }
    EXPECT_EQ(folder.read("PLED-DIR"), "HIDEPROF=1\r\n");
}

TEST(DosBuild, AFullDiskLeavesTheFileAsItWas) {
    DosFolder folder;
    folder.write("a.txt", "one\ntwo\n");
    pc::Machine machine;
    // The limit is set before the driver starts, because the machine is handed to its constructor.
    machine.diskFree = 5;
    DosDriver ed(folder, {"a.txt"}, machine);
    ed.to_first_line();
    ed.type("X");
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_WRITE_TO_FILE_ERROR);
    EXPECT_EQ(folder.read("a.txt"), "one\ntwo\n");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test: the failed save must leave no file beginning with ~PL behind.
        EXPECT_EQ(entry.path().filename().string().rfind("~PL", 0), std::string::npos) << entry.path();
    }
}

// ---- folders, reference files, banner ----

TEST(DosBuild, PwdAndTheStartFolderAreDosFolders) {
    DosFolder folder;
    fs::create_directory(fs::path(folder.path()) / "sub");
    DosFolder other;
    fs::create_directory(fs::path(other.path()) / "deep");
    {
        DosDriver ed(folder, {"-P", "sub", "a.txt"});
        ed.command("PWD");
        // The test folder is the root of drive C:, so its subfolder is shown as C:\SUB.
        EXPECT_NE(ed.row(2).find("=PWD=> C:\\SUB"), std::string::npos) << ed.row(2);
    }
    {
        // A folder on another drive becomes that drive's; the current drive stays.
        mount_at_next_start('D', other.path());
        DosDriver ed(folder, {"-P", "D:\\DEEP", "a.txt"});
        ASSERT_TRUE(ed.running());
        ed.command("PWD");
        // The blank after the backslash matters: without it, a folder below the root would match
        // too.
        EXPECT_NE(ed.row(2).find("=PWD=> C:\\ "), std::string::npos) << ed.row(2);
        // A drive letter without a path means the current folder of that drive, which -P set to
        // DEEP. The file therefore lands in deep, under its name in capitals because it is new.
        ed.command("E D:x.txt");
        ed.key(word::F2);
        EXPECT_TRUE(fs::exists(fs::path(other.path()) / "deep" / "X.TXT"));
    }
    {
        // The message is printed while the driver starts, so the capture has to begin before it is
        // constructed.
        testing::internal::CaptureStdout();
        DosDriver ed(folder, {"-P", "nosuch", "a.txt"});
        EXPECT_EQ(ed.exit_code(), 1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Parm -d : Directory Path Not Found"), std::string::npos);
    }
}

TEST(DosBuild, HelpFindsItsFileByTheShortNameAndTheBannerNamesDos16) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("HELP");
    ASSERT_NE(editor.currentItem->fileName, nullptr);
    EXPECT_NE(std::string(editor.currentItem->fileName).find("PLED-H~1.TXT"), std::string::npos)
        << editor.currentItem->fileName;
    // A long text shows that the help file was really found and read; a name without a file would
    // open with no lines to speak of.
    EXPECT_GT(ed.line_count(), 100);
    ed.key(word::F3);
    ed.command("VER");
    bool named = false;
    // The text may stand anywhere on the screen, so the rows are searched through the last one,
    // which is inclusive.
    for (int row = 0; row <= editor.lastRow; ++row) named = named || ed.row(row).find("DOS-16") != std::string::npos;
    EXPECT_TRUE(named);
}

// ---- DSC ----

TEST(DosBuild, DscRunsThroughTheCommandProcessorWithTheWordApart) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.type("DSC -C type %1%");
    // This Enter waits in the machine's keyboard and starts the command; the next one answers the
    // prompt that follows. With a single Enter the run would still be waiting at that prompt.
    pc::type_key(word::ENTER, 0);
    ed.key(word::ENTER);  // the wait for Enter after the commands
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    const std::vector<RunCommand>& run = ed.commands_run();
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[0].text, "cls");
    EXPECT_EQ(run[1].text, "echo Shell Command Executed.....");
    // The typed command comes last, after the screen is cleared and the notice is echoed. Its text
    // keeps %1% as typed, and the file name travels beside it as the word for that mark rather
    // than being pasted in.
    EXPECT_EQ(run[2].text, "type %1%");
    EXPECT_EQ(run[2].mark, "%1%");
    EXPECT_EQ(run[2].word, "A.TXT");
    EXPECT_NE(ed.console_output().find("Press ENTER to continue....."), std::string::npos);
    // A result other than zero from the command processor turns the closing message into a
    // failure.
    ed.set_command_result(1);
    ed.type("DSC dir");
    pc::type_key(word::ENTER, 0);
    ed.key(word::ENTER);
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
}

}  // namespace
}  // namespace pled::test
