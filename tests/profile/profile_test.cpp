// Profiles: the keyword lines, the order of the three files, the reference
// folder, the function keys, and the bad input a profile may hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "profile/function_keys.h"
#include "profile/help_files.h"
#include "profile/profile.h"
#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// The user's global profile, in the test's HOME.
void global_profile(const std::string& content) {
    // The folder has to be there before the file is written into it. create_directories accepts a
    // folder that already exists, so a test may call this again and again to put a new profile in
    // place of the last.
    fs::create_directories(fs::path(test_folder()) / "PLED-Ref");
    fixture(content, "PLED-Ref/PLED-Gbl");
}

// Slots count from zero in three groups of twelve: plain keys, then Shift, then Ctrl. FKEY5 is
// slot 4, SFKEY1 slot 12 and CFKEY12 slot 35. A key with no command has a null pointer, which must
// not reach the std::string constructor.
std::string key(int slot) {
    const char* text = editor.functionKeys[slot];
    return text ? text : "<empty>";
}

std::string flag(bool on) { return on ? "on" : "off"; }

// Rules are written out in list order, so a comparison checks their order as well as their
// content: the rule from a later line stands before that from an earlier one. A null list gives an
// empty string.
std::string rules(const LaunchRule* rule) {
    std::string out;
    for (; rule; rule = rule->next) out += std::string(1, rule->method) + " " + rule->key + " " + rule->command + ";";
    return out;
}

std::string help_entry(char letter) {
    const HelpFileEntry* entry = find_help_file(letter);
    return entry ? entry->path : "<none>";
}

// The help file of the reference folder installed with the editor: under
// the system's own folder where the system has one, else the source's.
std::string installed_help_file() {
    // PLED_REF_DIR must be a string literal, since it is joined to the file name by the compiler.
    // If join_path fails, the text returned matches no real path, so the test case fails instead
    // of using the contents of the buffer.
    if (!system_folder()) return PLED_REF_DIR "/PLED-Help.txt";
    char path[LINE_BUFFER];
    if (join_path(system_folder(), "PLED-Ref/PLED-Help.txt", path, sizeof path) != 0) return "<too long>";
    return spelled(path);
}

using Probe = std::string (*)();

// The probes from here on take no argument and read the global editor, which lets a row of the
// table hold one as a plain function pointer. They are called while the driver that read the
// profile is still alive.
std::string delimiter() { return std::string(1, editor.delimiter); }
std::string edit_mode() { return flag(editor.displayFlags & OPEN_IN_EDIT); }
// Two flags hold three answers. SORTDIR_Y is looked at first, so it decides the result whatever
// SORTDIR_DEFAULT says; "mixed" means that neither is set.
std::string sort_order() {
    if (editor.displayFlags & SORTDIR_Y) return "first";
    return editor.displayFlags & SORTDIR_DEFAULT ? "last" : "mixed";
}
std::string f5() { return key(4); }
std::string f3() { return key(2); }
// A key number out of range could land in any slot, so the whole table is searched. Reporting the
// slot number shows where a wrongly accepted line went.
std::string any_key_x() {
    for (int slot = 0; slot < FUNCTION_KEY_COUNT; ++slot) {
        if (key(slot) == "X") return "slot " + std::to_string(slot);
    }
    return "none";
}
std::string ctrl_f12() { return key(35); }
std::string shift_f1() { return key(12); }
std::string scroll() { return std::to_string(editor.scrollAmount); }
std::string wrap() { return flag(editor.optionFlags & RCWRAP_DEFAULT); }
// The two low bits of the number are separate switches, hidden files before the slash and system
// files after it: INCFILES=1 gives on/off, 2 gives off/on and 3 gives on/on.
std::string include() {
    return flag(editor.optionFlags & INCFILES_HIDDEN) + "/" + flag(editor.optionFlags & INCFILES_SYSTEM);
}
// A colour is read back as its number. YELLOW gives 14, while an unknown name such as PINK leaves
// the default of 10.
std::string text_colour() { return std::to_string(editor.colourValues[TEXTFG]); }
std::string passcode() { return editor.passcode; }
std::string tabset() { return editor.tabsetText; }
// The flag is stored the other way round: BEEP_OFF set means no beep, hence the negation.
std::string beep() { return flag(!(editor.optionFlags & BEEP_OFF)); }
std::string tf_space() { return flag(editor.startFlags & TFSPACE); }
// One flag could not tell HIDEPROF=0 from a profile that has no such line, so each answer has a
// flag of its own and neither is set when the line is missing.
std::string hide() {
    if (editor.startFlags & HIDEPROF_ONE) return "hide";
    return editor.startFlags & HIDEPROF_OTHER ? "unhide" : "not given";
}
std::string dpaste() { return flag(editor.optionFlags & DPASTE); }
// The lifted limit is a flag beside the number, not a special number, and is asked first. That is
// why FILSIZLMT=1M after FILSIZLMT=X still gives "none".
std::string size_limit() {
    return editor.optionFlags & NO_SIZE_LIMIT ? "none" : std::to_string(editor.fileSizeLimit);
}
std::string donate() { return std::to_string(editor.donateFlags); }
// H is the letter a HELPFILE line gets when it names none, as with HELPFILE=/x/help.txt.
std::string help_h() { return help_entry('H'); }
std::string help_q() { return help_entry('Q'); }
// A rule does not come back as it was typed. The method shrinks to its first letter, the key turns
// to capitals, and %1% is added where the command has none: "DSC .c cc" becomes "D .C cc %1%;". A
// second line for the same key replaces the first.
std::string rules_begin() { return rules(editor.launchRulesBegin); }
std::string rules_end() { return rules(editor.launchRulesEnd); }

TEST(Profile, EachLineGivesItsSetting) {
    struct Case {
        std::string profile;
        Probe probe;
        std::string expected;
    };
    // The keyword "FKEY5=" takes 6 characters, so 8093 more fill a piece of 8099 exactly. The BBBB
    // added in the table falls into the next piece, where it is no keyword, and the key keeps just
    // the A's.
    const std::string longWord(8093, 'A');
    // Keywords differ in what a bad value does. SORTDIR=Q goes back to the default even after
    // SORTDIR=Y, while SETBEEP=maybe leaves an earlier OFF standing. An empty value also differs:
    // it turns RCWRAP on but EDITMODE off. For FILSIZLMT, K and M stand for 1,000 and 1,000,000;
    // 500M is still taken, but 500000001 and 100K are out of range and give the default of
    // 5000000. SCROLL is held at 1000000000 instead of being refused.
    const Case cases[] = {
        {"editmode=t", edit_mode, "on"},
        {"EDITMODE=N", edit_mode, "off"},
        {"EDITMODE=", edit_mode, "off"},
        {"EDITMODE=N\nEDITMODE = Y", edit_mode, "off"},  // a blank before '=' is no keyword
        {"", sort_order, "last"},
        {"SORTDIR=m", sort_order, "mixed"},
        {"SORTDIR=T", sort_order, "first"},
        {"SORTDIR=Y\nSORTDIR=Q", sort_order, "last"},
        {"DELIM=;", delimiter, ";"},
        {"DELIM=&", delimiter, "!"},
        {"DELIM=", delimiter, "!"},
        {"  \tDELIM=$  \r\n", delimiter, "$"},
        {"# DELIM=;", delimiter, "!"},
        {"FKEY05=FIND abc", f5, "FIND abc"},
        {"fkey000000000000000000005=x", f5, "x"},
        {"FKEY5=  FIND x  \r\n", f5, "FIND x"},
        {"FKEY0=X\nFKEY13=X\nFKEY99999999999999999999=X\nFKEY=X\nFKEYA=X\nSFKEY13=X", any_key_x, "none"},
        {"CFKEY12=   QUIT   ", ctrl_f12, "QUIT"},
        {"FKEY3=", f3, "<empty>"},
        {"SFKEY1=\tTOP", shift_f1, "TOP"},
        {"FKEY5=" + longWord + "BBBB", f5, longWord},   // the piece ends after 8099 characters
        {"SCROLL=25", scroll, "25"},
        {"SCROLL=abc", scroll, "0"},
        {"SCROLL=99999999999999999999", scroll, "1000000000"},
        {"RCWRAP=", wrap, "on"},
        {"RCWRAP=t", wrap, "on"},
        {"RCWRAP=N", wrap, "off"},
        {"INCFILES=3", include, "on/on"},
        {"INCFILES=2", include, "off/on"},
        {"INCFILES=1", include, "on/off"},
        {"INCFILES=3\nINCFILES=0", include, "off/off"},
        {"OPTION=textfg:yellow", text_colour, "14"},
        {"OPTION=TEXTFG:PINK", text_colour, "10"},
        {"GPCODE=abcdefgh", passcode, "abcde"},
        {"TABSET=   X   ", tabset, "   X"},
        {"TABSET=", tabset, "*"},
        {"TABSET=    ", tabset, "*"},
        {"SETBEEP=OFF", beep, "off"},
        {"SETBEEP=off\nSETBEEP=on", beep, "on"},
        {"SETBEEP=OFF\nSETBEEP=maybe\nSETBEEP=O\nSETBEEP=", beep, "off"},
        {"TFSPACE=1", tf_space, "on"},
        {"TFSPACE=1\nTFSPACE=2", tf_space, "off"},
        {"", hide, "not given"},
        {"HIDEPROF=1", hide, "hide"},
        {"HIDEPROF=1\nHIDEPROF=0", hide, "unhide"},
        {"DPASTE=y", dpaste, "on"},
        {"DPASTE=y\nDPASTE=n", dpaste, "off"},
        {"", size_limit, "5000000"},
        {"FILSIZLMT=750K", size_limit, "750000"},
        {"FILSIZLMT=2m", size_limit, "2000000"},
        {"FILSIZLMT=500000", size_limit, "500000"},
        {"FILSIZLMT=500M", size_limit, "500000000"},
        {"FILSIZLMT=100K", size_limit, "5000000"},
        {"FILSIZLMT=4300M", size_limit, "5000000"},
        {"FILSIZLMT=500000001", size_limit, "5000000"},
        {"FILSIZLMT=99999999999999999999999", size_limit, "5000000"},
        {"FILSIZLMT=1000000000000000K", size_limit, "5000000"},
        {"FILSIZLMT=abc", size_limit, "5000000"},
        {"FILSIZLMT=x", size_limit, "none"},
        {"FILSIZLMT=X\nFILSIZLMT=1M", size_limit, "none"},
        {"DONATE=d", donate, "1"},
        {"DONATE=no", donate, "0"},
        {"HELPFILE=/x/help.txt", help_h, "/x/help.txt"},
        {"HELPFILE=q \"/a b/q.txt\" more", help_q, "\"/a b/q.txt\""},
        {"HELPFILE='q' /q1\nHELPFILE=Q /q2", help_q, "/q2"},
        {"HELPFILE=", help_h, "\"" + installed_help_file() + "\""},  // the reference folder's stays
        {"SAAE=D .TXT notepad", rules_end, "D .TXT notepad %1%;"},
        {"SAAE=D .TXT notepad\nSAAE=R .txt viewer", rules_end, "R .TXT viewer %1%;"},
        {"SAAE=DSC .c cc\nSAAE=rap .h Less %1% -N", rules_end, "R .H Less %1% -N;D .C cc %1%;"},
        {"SAAB=X abc cmd\nSAAB=D abc\nSAAB=D\nSAAB=", rules_begin, ""},
        {"SAAB=R http:// firefox", rules_begin, "R HTTP:// firefox %1%;"},
    };
    // The profile is read while the driver is being built, so it must be written first. A new
    // driver for each row keeps one row's settings out of the next. The failure text is cut to 60
    // characters because one row holds a line of more than 8000.
    for (const Case& c : cases) {
        global_profile(c.profile);
        EditorDriver ed{{"f.txt"}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(c.probe(), c.expected) << c.profile.substr(0, 60);
    }
}

TEST(Profile, APhysicalLineIsReadInPiecesOf8099Characters) {
    // The piece after 8099 characters is a line of its own.
    for (auto [filler, expected] : {std::pair{8099, '$'}, std::pair{8098, '!'}, std::pair{100000, '!'}}) {
        // With 8099 x's the first piece ends right before DELIM, which then begins a piece and
        // counts. With 8098 the D still belongs to the first piece and the next begins with
        // "ELIM=$". With 100000, twelve pieces take 97188 and DELIM stands 2812 characters into
        // the thirteenth. SCROLL follows a real line end and is read in all three cases.
        global_profile(std::string(static_cast<size_t>(filler), 'x') + "DELIM=$\nSCROLL=3\n");
        EditorDriver ed{{"f.txt"}};
        EXPECT_EQ(ed.state().delimiter, expected) << filler;
        EXPECT_EQ(ed.state().scrollAmount, 3) << filler;
    }
}

TEST(Profile, TheDirectoryProfilesWinInTheirOrderAndTheOptionsWinOverAll) {
    fs::create_directories(fs::path(test_folder()) / "work");
    // Each setting shows how far it gets through the three files. DELIM and FKEY6 stand only here
    // and survive, FKEY5 is replaced by the parent folder's profile, and SCROLL goes from 5 to 6
    // to 7 as the parent's and then the folder's own are read.
    global_profile("DELIM=#\nFKEY5=GLOBAL\nFKEY6=GLOBAL\nSCROLL=5\nEDITMODE=N\nRCWRAP=N\n");
    fixture("FKEY5=PARENT\nSCROLL=6\n", "PLED-Dir");
    fixture("SCROLL=7\nTABSET=  *\n", "work/PLED-Dir");
    fixture("text\n", "work/f.txt");
    {
        EditorDriver ed{{"-P", "work", "f.txt"}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.state().delimiter, '#');
        EXPECT_EQ(key(4), "PARENT");
        EXPECT_EQ(key(5), "GLOBAL");
        EXPECT_EQ(ed.state().scrollAmount, 7);
        EXPECT_STREQ(ed.item()->tabsText, "  *");
        EXPECT_EQ(ed.screen_row(0).substr(0, 6), "BRWS: ");
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_WRAP);
    }
    {
        // Both mode options are given, and the later one counts: -B -E opens for editing here, -E
        // -B below opens for browsing although the profile then says EDITMODE=Y. -W likewise wins
        // over RCWRAP=N.
        EditorDriver ed{{"-P", "work", "-B", "-E", "-W", "f.txt"}};
        EXPECT_EQ(ed.screen_row(0).substr(0, 6), "EDIT: ");
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    }
    global_profile("EDITMODE=Y\n");
    EditorDriver ed{{"-P", "work", "-E", "-B", "f.txt"}};
    EXPECT_EQ(ed.screen_row(0).substr(0, 6), "BRWS: ");
}

TEST(Profile, WithoutAProfileTheKeysHaveTheirDefaults) {
    EditorDriver ed{{"f.txt"}};
    const std::vector<std::string> expected = {
        "RECALLBKWD", "SAVE", "END", ":TS", "RFIND", "RCHANGE", "LEFT", "RIGHT", "RINGL", "RINGR", "CRSR2TXT",
        "CRSR2CMD", "RECALLFWD"};
    for (int slot = 0; slot < FUNCTION_KEY_COUNT; ++slot) {
        // The list covers the twelve plain keys and Shift+F1, so slots from 13 up must not index
        // it. Beyond it just three keys have a default: slots 24, 25 and 34, which are Ctrl+F1,
        // Ctrl+F2 and Ctrl+F11.
        std::string want = slot < 13 ? expected[static_cast<size_t>(slot)] : "<empty>";
        if (slot == 24) want = "SG_PROF";
        if (slot == 25) want = "SD_PROF";
        if (slot == 34) want = "REFRESH";
        EXPECT_EQ(key(slot), want) << slot;
    }
}

TEST(Profile, BoundKeysRunTheirNewCommands) {
    // By default F3 is END, which would close the only item and so end the editor. The profile
    // takes that command from F3 and gives it to Ctrl+F2, in place of SD_PROF; the test then shows
    // the one doing nothing and the other ending the run.
    global_profile("FKEY3=\nFKEY7=NOSUCHCOMMAND\nCFKEY2=END\n");
    fixture("a\n", "f.txt");
    {
        EditorDriver ed{{"f.txt"}};
        ed.press(VK_F3);
        ASSERT_TRUE(ed.running()) << "F3 has no command left";
        ed.press(VK_F7);
        EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
        EXPECT_NE(ed.screen_row(0).find("INVALID PRIMARY COMMAND"), std::string::npos);
    }
    EditorDriver ed{{"f.txt"}};
    ed.press(VK_F2, MOD_CTRL);
    EXPECT_FALSE(ed.running());
}

TEST(Profile, OptionLinesColourThePanel) {
    global_profile("OPTION=TEXTFG:YELLOW\nOPTION=TEXTBG BLUE\n");
    fixture("abc\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    // F12 has its default command here, CRSR2CMD.
    ed.press(VK_F12);  // away from the text, so that the line shows in the text colours
    EXPECT_EQ(ed.screen_row(3).substr(7, 3), "abc");
    // The attribute holds the background in its high four bits and the foreground in the low four:
    // blue is 1 and yellow 14, together 0x1E. Column 8 is the "b", as the text begins at column 7.
    EXPECT_EQ(ed.attribute(8, 3), 0x1E);
}

TEST(Profile, ALiftedSizeLimitReadsTheWholeFile) {
    // The size lies between the limit of 600,000 set here and the default of 5,000,000, so a file
    // cut short proves that the profile's limit was used.
    const std::string big = numbered_lines(80000);  // about 830,000 bytes
    fixture(big, "big.txt");
    fixture("FILSIZLMT=600K\n", "PLED-Dir");
    {
        EditorDriver ed{{"big.txt"}};
        EXPECT_EQ(ed.message(), MSG_FILE_TRUNCATED);
        EXPECT_LT(ed.line_count(), 80000);
    }
    fixture("FILSIZLMT=600K\nFILSIZLMT=X\n", "PLED-Dir");
    EditorDriver ed{{"big.txt"}};
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.line_count(), 80000);
}

TEST(Profile, BinaryProfilesAndOddFilesGiveTheSettingsReadSoFar) {
    std::string binary = "DELIM=;\n";
    // 7919 is odd, so any 256 steps in a row give each byte value once, zero and line ends among
    // them. The bytes look random but are the same in every run.
    for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) % 256);
    // A zero byte ends the text of its line.
    const char tail[] = "\nSCROLL=4\nFKEY5=A\0B\nSCROLL=9\n";
    // The length is given because appending the bare array would stop at the zero byte after the
    // A. One is taken off to leave out the closing zero of the literal.
    binary.append(tail, sizeof tail - 1);
    global_profile(binary);
    fs::create_directory(fs::path(test_folder()) / "PLED-Dir");  // a folder is no profile
    EditorDriver ed{{"f.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.state().delimiter, ';');
    // A 9 and not a 4 shows that the zero byte cost only the rest of its own line: the line after
    // it was still read.
    EXPECT_EQ(ed.state().scrollAmount, 9);
    EXPECT_EQ(key(4), "A");
}

#ifndef _WIN32
// A named pipe is POSIX's kind of file.
TEST(Profile, AFifoIsSkippedWithoutWaiting) {
    global_profile("SCROLL=2\n");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((fs::path(test_folder()) / "PLED-Dir").c_str(), 0600), 0);
    EditorDriver ed{{"f.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.state().scrollAmount, 2);
}
#endif

TEST(Profile, AReferenceFolderOrProfileThatCannotBeReadLeavesTheDefaults) {
    fixture("DELIM=;\n", "PLED-Ref");  // a file where the folder should be
    {
        EditorDriver ed{{"f.txt"}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.state().delimiter, '!');
        // The path is set even though no profile could be read from it.
        EXPECT_EQ(std::string(ed.state().profilePath), spelled(test_folder() + "/PLED-Ref/PLED-Gbl"));
    }
    // The plain file must go first, since a folder of the same name cannot be made while it
    // exists.
    fs::remove(fs::path(test_folder()) / "PLED-Ref");
    global_profile("DELIM=;\n");
    {
        // The profile is there, but reading it fails: its first open.
        inject_file_fault(FAULT_OPEN_READ, 1);
        // The fault has to be set before this line, because building the driver already reads the
        // profile.
        EditorDriver ed{{"f.txt"}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.state().delimiter, '!');
    }
    fs::remove(fs::path(test_folder()) / "PLED-Ref/PLED-Gbl");
    fs::create_directory(fs::path(test_folder()) / "PLED-Ref/PLED-Gbl");  // a folder is no profile
    EditorDriver ed{{"f.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.state().delimiter, '!');
}

TEST(Profile, TheReferenceFolderGivesTheHelpFiles) {
    const std::string folder = spelled(test_folder() + "/PLED-Ref");
    global_profile("HELPFILE=Q /q.txt\n");
    fixture("help", "PLED-Ref/PLED-Help.txt");
    fixture("overview", "PLED-Ref/PLED-OVue.txt");
    fixture("licence", "PLED-Ref/LICENSE.txt");
    EditorDriver ed{{"f.txt"}};
    EXPECT_EQ(std::string(ed.state().profilePath), spelled(folder + "/PLED-Gbl"));
    std::string order;
    for (const HelpFileEntry* entry = ed.state().helpFiles; entry; entry = entry->next) {
        order += entry->letter;
        // Paths found in the reference folder are stored in quotes. The one for Q comes from the
        // profile line, where it was written without them, and is left out of the check.
        if (entry->letter != 'Q') {
            EXPECT_EQ(std::string(entry->path).front(), '"');
        }
    }
    // The profile's own entry comes first, followed by the licence, the help and the overview from
    // the folder.
    EXPECT_EQ(order, "QLHO");
    EXPECT_EQ(help_entry('H'), "\"" + spelled(folder + "/PLED-Help.txt") + "\"");

    // A reload registers them anew and keeps one entry a letter.
    ASSERT_EQ(load_profile(), MSG_NONE);
    order.clear();
    for (const HelpFileEntry* entry = ed.state().helpFiles; entry; entry = entry->next) order += entry->letter;
    EXPECT_EQ(order, "QLHO");
}

TEST(Profile, AReloadStartsAgainFromTheDefaults) {
    global_profile("DELIM=#\nFKEY2=QUIT\nSAAB=D x y\nOPTION=TEXTFG:RED\nFILSIZLMT=X\n");
    EditorDriver ed{{"f.txt"}};
    ASSERT_EQ(ed.state().delimiter, '#');
    // The new profile names none of the five settings of the old one, so whatever the old one left
    // behind would show in the checks below.
    global_profile("SCROLL=1\n");
    ASSERT_EQ(load_profile(), MSG_NONE);
    EXPECT_EQ(ed.state().delimiter, '!');
    EXPECT_EQ(key(1), "SAVE");
    EXPECT_EQ(rules_begin(), "");
    EXPECT_EQ(text_colour(), "10");
    EXPECT_EQ(size_limit(), "5000000");
}

TEST(Profile, RunningOutOfMemoryKeepsWhatWasRead) {
    EditorDriver ed{{"f.txt"}};
    // apply_profile_line takes text it may write to, so the line is an array and not a pointer to
    // a literal. The loop below makes std::string copies for the same reason, and has each one
    // built before the failure is set.
    char line[] = "FKEY5=FIND x";
    inject_allocation_failure(1);
    EXPECT_EQ(apply_profile_line(line), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(key(4), "RFIND");
    for (std::string text : {"TABSET=abc", "HELPFILE=Q x", "SAAB=D a b", "OPTION=TEXTFG:RED"}) {
        inject_allocation_failure(1);
        EXPECT_EQ(apply_profile_line(text.data()), MSG_RAN_OUT_OF_MEMORY) << text;
    }
    inject_allocation_failure(0);
    EXPECT_STREQ(ed.state().tabsetText, "*");
    EXPECT_EQ(help_q(), "<none>");
}

TEST(Profile, RunningOutOfMemoryWhileLoadingEndsTheStartUp) {
    global_profile("FKEY5=A\nTABSET=x\nHELPFILE=Q q\nSAAB=D a b\nSAAE=R c d\nOPTION=TEXTFG:RED\n");
    fixture("HELP", "PLED-Ref/PLED-Help.txt");
    fixture("FKEY6=B\n", "PLED-Dir");
    const std::string report = "\n\nRAN OUT OF MEMORY\nWhile Processing : 'ProfileFile'\nProgram Terminated!\n\n";
    int profileFailures = 0;
    // Each round makes one later allocation of the start-up fail. Many of these may lie outside
    // the profile reading and end in some other way; just the rounds whose output is exactly the
    // report are counted.
    for (long nth = 1; nth < 400; ++nth) {
        inject_allocation_failure(nth);
        // Capturing starts before the driver is built, since the report is written during
        // start-up. The failure is switched off before the checks, so that it cannot hit an
        // allocation of the test itself.
        testing::internal::CaptureStdout();
        EditorDriver ed{{"f.txt"}};
        const std::string output = testing::internal::GetCapturedStdout();
        inject_allocation_failure(0);
        if (output == report) {
            ++profileFailures;
            EXPECT_EQ(ed.exit_code(), 1);
        }
    }
    // Without a lower bound the test would pass even if no round had failed inside the profile
    // reading.
    EXPECT_GT(profileFailures, 10);
}

TEST(Profile, TheExampleProfileNamesEveryKeywordAndChangesNothing) {
    std::ifstream in(std::string(PLED_REF_DIR) + "/PLED-Gbl.example");
    // The braces matter: with round brackets this line could be read as the declaration of a
    // function. If the file cannot be opened the string is empty, and the keyword checks below
    // fail.
    const std::string example{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* keyword : {"EDITMODE=", "SORTDIR=", "DELIM=", "FKEY", "SFKEY", "CFKEY", "SCROLL=", "RCWRAP=",
                                "INCFILES=", "OPTION=", "GPCODE=", "HELPFILE=", "TABSET=", "SETBEEP=", "SAAB=",
                                "SAAE=", "TFSPACE=", "HIDEPROF=", "DPASTE=", "FILSIZLMT=", "DONATE=", "CHARSET="}) {
        // A setting line, or one kept as a comment where the default is no line.
        const bool named = example.find(std::string("\n") + keyword) != std::string::npos ||
                           example.find(std::string("\n*") + keyword) != std::string::npos;
        EXPECT_TRUE(named) << keyword;
    }
    // One long string stands for the whole set of values, so two runs can be compared at once. It
    // reads the global editor and must be called while a driver is alive.
    auto settings = [] {
        std::string all = delimiter() + edit_mode() + sort_order() + scroll() + wrap() + include() + passcode() +
                          tabset() + beep() + tf_space() + hide() + dpaste() + size_limit() + donate() +
                          help_h() + rules_begin() + rules_end();
        for (int slot = 0; slot < FUNCTION_KEY_COUNT; ++slot) all += key(slot) + ",";
        for (uint8_t value : editor.colourValues) all += std::to_string(value) + ",";
        return all;
    };
    for (bool monochrome : {false, true}) {
        std::string without;
        {
            // The defaults are taken first, with no global profile in place, and this driver is
            // gone before the example is written. Both kinds of console are tried because the
            // colours are part of the comparison.
            EditorDriver ed{{"f.txt"}, ConsoleSetup{.monochrome = monochrome}};
            without = settings();
        }
        global_profile(example);
        EditorDriver ed{{"f.txt"}, ConsoleSetup{.monochrome = monochrome}};
        EXPECT_EQ(settings(), without);
        // The second round again needs a start without a profile; left in place, the example would
        // be compared with itself.
        fs::remove(fs::path(test_folder()) / "PLED-Ref/PLED-Gbl");
    }
}

}  // namespace
}  // namespace pled::test
