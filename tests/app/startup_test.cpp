/*
 * Starts the editor with different argument lists and checks what it opened, showed or refused.
 * The start runs inside the EditorDriver constructor, so fixtures, a stdout capture or an injected
 * allocation failure have to be in place before a driver is built. A start that succeeds leaves
 * running() true and a ring of items; one that fails leaves an exit code and a report on stdout.
 * The ring's order and size show which names were opened and whether the list of names is still
 * there, as an item whose listSpec is not null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// Follows next from the item shown until it comes round to that item again. The condition stands
// at the end of the loop because the start is also the end mark: a ring of one item still gives
// one name.
std::vector<std::string> ring_names(const EditorDriver& ed) {
    std::vector<std::string> names;
    RingItem* item = ed.item();
    if (!item) return names;
    do {
        names.emplace_back(item->fileName);
        item = item->next;
    } while (item != ed.item());
    return names;
}

std::string fatal_report(const char* text, const char* context) {
    return std::string("\n\n") + text + "\nWhile Processing : '" + context + "'\nProgram Terminated!\n\n";
}

// The files are written in the order b, a and expected as a, b, so the order is that of the
// listing. substr(30) skips the columns before the name.
TEST(StartUp, WithoutNamesTheCurrentFolderIsListed) {
    fixture("t\n", "b.txt");
    fixture("t\n", "a.txt");
    EditorDriver ed;
    ASSERT_TRUE(ed.running());
    ASSERT_NE(ed.item()->listSpec, nullptr);
    EXPECT_EQ(ed.screen_row(0).substr(0, 7), "FLIST: ");
    EXPECT_EQ(ed.screen_row(2).substr(0, 37), "------ ===== Top Of File-List =======");
    EXPECT_EQ(ed.text_of_line(1).substr(30), "a.txt");
    EXPECT_EQ(ed.text_of_line(2).substr(30), "b.txt");
    EXPECT_EQ(ed.text_of_line(3).substr(30), spelled("../"));
    EXPECT_EQ(ed.item()->next, ed.item()) << "the list alone";
    // F3 carries END by default; leaving the only item ends the program.
    ed.press(VK_F3);
    EXPECT_EQ(ed.exit_code(), 0);
    EXPECT_TRUE(ed.console().wasClosed);
    EXPECT_EQ(ed.screen_row(0), std::string(80, ' '));
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(ed.cursor_row(), 0);
}

TEST(StartUp, DirectoryOptionFailuresAreFatal) {
    // Two ways to have no folder: the one named does not exist, or -p is the last argument and
    // nothing follows it. Both give the same report.
    for (std::vector<std::string> args : {std::vector<std::string>{"-P", "no-such-folder", "x"},
                                          std::vector<std::string>{"a.txt", "-p"}}) {
        testing::internal::CaptureStdout();
        EditorDriver ed{args};
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  fatal_report("Parm -d : Directory Path Not Found", "Start_Up_Procedure"));
        EXPECT_EQ(ed.exit_code(), 1);
        EXPECT_TRUE(ed.console().wasClosed);
    }
}

TEST(StartUp, QuotedDirectoryWithBlankIsEnteredBeforeTheNameIsOpened) {
    fs::create_directory(fs::path(test_folder()) / "my dir");
    fixture("inside\n", "my dir/a.txt");
    // The quotes are part of the argument and are taken off. a.txt exists only in that folder, so
    // reading "inside" shows that the folder was entered before the name was opened.
    EditorDriver ed{{"-P", "\"my dir\"", "a.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.text_of_line(1), "inside");
    EXPECT_EQ(fs::current_path(), fs::path(test_folder()) / "my dir");
}

TEST(StartUp, DirectoryMayBeginWithADash) {
    fs::create_directory(fs::path(test_folder()) / "-d");
    fixture("x\n", "-d/f");
    // The argument after -P is the folder whatever it looks like, so -d is not read as an option
    // here.
    EditorDriver ed{{"-P", "-d", "f"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.text_of_line(1), "x");
}

TEST(StartUp, LaterOfBrowseAndEditWins) {
    fixture("t\n", "f.txt");
    struct Case {
        std::vector<std::string> args;
        bool edit;
    } cases[] = {
        {{"-B", "-E", "f.txt"}, true},
        {{"-E", "-B", "f.txt"}, false},
        {{"-b", "f.txt"}, false},
        {{"f.txt"}, true},
    };
    for (Case& c : cases) {
        EditorDriver ed{c.args};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ((ed.item()->itemFlags & ITEM_EDIT) != 0, c.edit) << c.args[0];
        EXPECT_EQ(ed.screen_row(0).substr(0, 7), c.edit ? "EDIT:  " : "BRWS:  ");
    }
}

// An option has to match as a whole: -PX and -EDIT begin like options and are still names. After a
// plus there must be digits and nothing else, so +3x and +-1 are names while +3 and +0 are
// options.
TEST(StartUp, WhatCountsAsAnOptionAndWhatAsAName) {
    // Each of these arguments is a name: it is opened (as a new file). A
    // lone `-` is standard input, `./-` and `./+3` name such files.
    for (const char* name : {"-X", "-PX", "-EDIT", "./-", "-QB", "./+3", "+", "+abc", "+3x", "+-1"}) {
        EditorDriver ed{{name}};
        ASSERT_TRUE(ed.running()) << name;
        EXPECT_EQ(std::string(ed.item()->fileName), spelled(name));
        EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND) << name;
    }
    // Options: no name is given, so the folder is listed.
    for (const char* option : {"-a", "-W", "-F", "-fb", "-FX", "+3", "+0"}) {
        EditorDriver ed{{option}};
        ASSERT_TRUE(ed.running()) << option;
        EXPECT_NE(ed.item()->listSpec, nullptr) << option;
    }
}

// +N puts the cursor of the name after it on line N as LOCATE N does; past
// the end it goes to the last line, +0 is the first.
TEST(StartUp, PlusNumberOpensTheNextNameAtThatLine) {
    fixture(numbered_lines(40), "f.txt");
    fixture(numbered_lines(3), "g.txt");
    fixture("plain\n", "+3");
    // In "+7 -B f.txt" the option between them does not use the number up. In "f.txt +7" no name
    // follows, so the number has no effect. In "f.txt +5 g.txt" it passes over f.txt and is cut to
    // the three lines of g.txt. +99999999999999 is more than 32 bits hold and must still count as
    // past the end.
    struct Case {
        std::vector<std::string> args;
        const char* line;      // the cursor line of the item shown (null: the top, as without +N)
        const char* otherLine; // and of the next item in the ring, if any
    } cases[] = {
        {{"+1", "f.txt"}, "line 1", nullptr},
        {{"+25", "f.txt"}, "line 25", nullptr},
        {{"+99999999999999", "f.txt"}, "line 40", nullptr},
        {{"+0", "f.txt"}, "line 1", nullptr},
        {{"f.txt", "+7"}, nullptr, nullptr},
        {{"+7", "-B", "f.txt"}, "line 7", nullptr},
        {{"+30", "f.txt", "+2", "g.txt"}, "line 30", "line 2"},
        {{"f.txt", "+5", "g.txt"}, nullptr, "line 3"},
        {{"+2", "./+3"}, "plain", nullptr},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        EditorDriver ed{c.args};
        ASSERT_TRUE(ed.running());
        ASSERT_EQ(ed.item()->listSpec, nullptr);
        if (!c.line) {
            EXPECT_EQ(ed.item()->cursorLine, ed.item()->topLine);
            continue;
        }
        EXPECT_STREQ(ed.item()->cursorLine->text, c.line);
        if (c.otherLine) {
            EXPECT_STREQ(ed.item()->next->cursorLine->text, c.otherLine);
        }
        // The line stands at the top of the view with the cursor in its text.
        EXPECT_EQ(ed.item()->firstShown, ed.item()->cursorLine);
        EXPECT_EQ(ed.cursor_row(), 2);
        EXPECT_EQ(ed.cursor_column(), PREFIX_WIDTH);
        if (ed.item()->itemFlags & ITEM_EDIT) {
            // Typing goes into that line (over its first character).
            ed.type("!");
            EXPECT_EQ(std::string(ed.item()->cursorLine->text), "!" + std::string(c.line + 1));
        }
    }
}

TEST(StartUp, FbBlocksExitOfTheCurrentItemAndWOptionWraps) {
    fixture("t\n", "f.txt");
    {
        EditorDriver ed{{"-fb", "f.txt"}};
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_EXIT_BLOCKED);
    }
    {
        EditorDriver ed{{"-W", "f.txt"}};
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    }
    {
        EditorDriver ed{{"f.txt"}};
        EXPECT_FALSE(ed.item()->itemFlags & (ITEM_EXIT_BLOCKED | ITEM_WRAP));
    }
}

TEST(StartUp, BlankArgumentsAreIgnoredAndNamesTrimmed) {
    fixture("t\n", "f.txt");
    EditorDriver ed{{"   ", "  f.txt  "}};
    ASSERT_TRUE(ed.running());
    EXPECT_STREQ(ed.item()->fileName, "f.txt");
    EXPECT_EQ(ed.item()->next, ed.item()) << "only one item";
}

TEST(StartUp, QuotedNameWithBlanksIsOneName) {
    fixture("q\n", "a b.txt");
    EditorDriver ed{{"\"a b.txt\""}};
    ASSERT_TRUE(ed.running());
    EXPECT_STREQ(ed.item()->fileName, "a b.txt");
    EXPECT_EQ(ed.text_of_line(1), "q");
}

TEST(StartUp, QuotedArgumentsGiveTheNamesTheNameListGives) {
    // An argument is split again at blanks, with either kind of quote holding a name together. An
    // empty pair of quotes gives no name, an unclosed quote runs to the end, and a quote inside a
    // word, as in it's, is an ordinary character.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;  // the new files, in the order of the list
    };
    const Case cases[] = {
        {{"\"a b\" extra"}, {"a b", "extra"}},
        {{"'x y'  \"\"  z"}, {"x y", "z"}},
        {{"\"\"", "f.txt"}, {"f.txt"}},
        {{"''"}, {}},
        {{"\"unclosed name"}, {"unclosed name"}},
        {{"in\"side"}, {"in\"side"}},
        {{"it's"}, {"it's"}},
    };
    for (const Case& c : cases) {
        EditorDriver ed{c.args};
        ASSERT_TRUE(ed.running()) << c.args[0];
        // New files: the list of their names stays in the ring behind them.
        std::vector<std::string> names = c.files;
        // The list item has the folder as its fileName. For '' there are no files, so the list is
        // the only item.
        names.push_back(test_folder());
        EXPECT_EQ(ring_names(ed), names) << c.args[0];
    }
}

TEST(StartUp, OutOfMemoryAnywhereLeavesAConsistentStart) {
    fixture("1\n", "one");
    fixture("2\n", "two");
    // Each round fails a later allocation, so the failure moves through the start step by step. A
    // start that gives up is accepted; one that goes on must have both files in the ring or show
    // the message.
    for (long nth = 1; nth < 400; ++nth) {
        inject_allocation_failure(nth);
        testing::internal::CaptureStdout();
        EditorDriver ed{{"one", "two"}};
        // The text is not compared, but the capture has to end here: Google Test allows one stdout
        // capture at a time, and the next round begins another.
        testing::internal::GetCapturedStdout();
        inject_allocation_failure(0);
        if (!ed.running()) continue;
        // Whatever could not be opened, the item shown says why.
        if (ring_names(ed).size() != 2) {
            EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY) << nth;
        }
        ed.press(VK_RETURN);
    }
}

TEST(StartUp, OneOrTwoNamesOpenTheirFilesAndMoreStayAList) {
    fixture("1\n", "one");
    fixture("2\n", "two");
    {
        EditorDriver ed{{"two", "one"}};
        ASSERT_TRUE(ed.running());
        // The list is in path order, so is the ring; the list itself went.
        EXPECT_EQ(ring_names(ed), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(ed.message(), MSG_NONE);
    }
    {
        // Three names are too many to open at once, so the list is shown, with a line for the
        // missing file as well.
        EditorDriver ed{{"one", "two", "missing"}};
        ASSERT_TRUE(ed.running());
        ASSERT_NE(ed.item()->listSpec, nullptr);
        EXPECT_EQ(ed.line_count(), 3);
        EXPECT_EQ(ed.text_of_line(1), "------- File Not Found ---->  missing");
        EXPECT_EQ(ed.text_of_line(2).substr(30), "one");
    }
}

TEST(StartUp, TheFileOpenedFirstIsShownWithItsMessageAndItsListBehindIt) {
    fixture("a\tb\n", "tabs.txt");
    for (const char* name : {"new.txt", "tabs.txt"}) {
        EditorDriver ed{{name}};
        ASSERT_TRUE(ed.running());
        EXPECT_STREQ(ed.item()->fileName, name);
        EXPECT_EQ(ed.message(), std::string(name) == "new.txt" ? MSG_FILE_NOT_FOUND : MSG_TABS_EXPANDED);
        ASSERT_NE(ed.item()->next->listSpec, nullptr) << name;
        // Two steps lead back to the file, so the ring holds the file and its list and nothing
        // else.
        EXPECT_EQ(ed.item()->next->next, ed.item());
    }
    // -F keeps the list; -FB blocks the exit of the item shown.
    EditorDriver ed{{"-FB", "tabs.txt"}};
    ASSERT_NE(ed.item()->listSpec, nullptr);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EXIT_BLOCKED);
}

// Each reason the console gives is told in the editor's words, with the
// console's own detail line after them, and ends with its exit code.
TEST(StartUp, ConsoleFailureIsToldAndEndsWithItsExitCode) {
    const struct {
        ConsoleFailure failure;
        const char* told;
        int exitCode;
    } cases[] = {
        {CONSOLE_NO_TERMINAL, "[001] Unable to open window for editor!\n", 8},
        {CONSOLE_TYPE_UNKNOWN,
         "\nThe display type/mode cannot be determined!\n\nSorry. This display type not supported!\n", 1},
        {CONSOLE_TYPE_UNSUPPORTED, "\nSorry. This display type not supported!\n", 1},
        {CONSOLE_MODE_REFUSED, "[002] Unable to open window for editor!\n", 8},
        {CONSOLE_SETUP_FAILED, "[003] Unable to open window for editor!\n", 8},
        {CONSOLE_CURSOR_UNKNOWN, "[004] Unable to open window for editor!\n", 8},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EditorDriver ed{{"x"}, ConsoleSetup{.openResult = c.failure}};
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(c.told) + "the recording console was told to fail\n");
        EXPECT_EQ(ed.exit_code(), c.exitCode) << c.told;
    }
    // Running out of memory takes another way out: the fatal report, without the console's detail
    // line.
    testing::internal::CaptureStdout();
    EditorDriver ed{{"x"}, ConsoleSetup{.openResult = CONSOLE_OUT_OF_MEMORY}};
    EXPECT_EQ(testing::internal::GetCapturedStdout(), fatal_report("RAN OUT OF MEMORY", "OpenConsole"));
    EXPECT_EQ(ed.exit_code(), 1);
}

TEST(StartUp, OutOfMemoryWhilePreparingIsFatal) {
    // The expected report places the third allocation under InitEditor. The number depends on the
    // allocations made before it, so a change to the start may need another number here.
    inject_allocation_failure(3);
    testing::internal::CaptureStdout();
    EditorDriver ed{{"x"}};
    EXPECT_EQ(testing::internal::GetCapturedStdout(), fatal_report("RAN OUT OF MEMORY", "InitEditor"));
    EXPECT_EQ(ed.exit_code(), 1);
}

TEST(StartUp, PanelOfTheFirstItemIsDrawn) {
    fixture("hello\n", "a.txt");
    EditorDriver ed{{"a.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.screen_row(0).substr(0, 14), "EDIT:  a.txt -");
    EXPECT_EQ(ed.screen_row(1).substr(0, 7), "Cmd==> ");
    // The full width is compared: seven columns of prefix, five of text and 68 blanks make 80.
    EXPECT_EQ(ed.screen_row(3), "------ hello" + std::string(68, ' '));
}

TEST(StartUp, KeysDoNotEndTheLoopAndAKeyClearsTheMessage) {
    EditorDriver ed{{"new.txt"}};
    ASSERT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    ed.press(VK_SHIFT, MOD_SHIFT);
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND) << "a modifier alone keeps the message";
    ed.press(VK_F12);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_TRUE(ed.running());
}

}  // namespace
}  // namespace pled::test
