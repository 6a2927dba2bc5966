// File lists: the rows listing makes, the patterns, opening and deleting
// through the rows' line commands, and the bad input each must survive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "linecmds/line_keys.h"
#include "platform/files.h"
#include "support/driver.h"
#ifdef _WIN32
#include "support/win32/attributes.h"
#endif

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The paths of the rows of the current list, in order.
std::vector<std::string> paths(const EditorDriver& ed) {
    // Columns 0 to 29 of a row have fixed widths, 4 of attributes, 8 of size and 18 of time, so
    // the path begins at column 30. The "File Not Found" text fills the same 30 columns. A row too
    // short to hold a path comes back marked, so that the comparison fails and shows its text
    // instead of substr throwing or giving an empty name.
    std::vector<std::string> out;
    for (int n = 1; n <= ed.line_count(); ++n) {
        const std::string row = ed.text_of_line(n);
        out.push_back(row.size() > 30 ? row.substr(30) : "<short row: " + row + ">");
    }
    return out;
}

std::string in_folder(const std::string& name) { return (fs::path(test_folder()) / name).string(); }

void make_folder(const std::string& name) { fs::create_directories(in_folder(name)); }

// A hidden file and a system file by the system's own rules: on POSIX a
// name that begins with '.', and a symbolic link that leads to itself; on
// Windows their attributes.
void make_hidden_and_system(const std::string& hidden, const std::string& system) {
    fixture("x", hidden);
#ifdef _WIN32
    fixture("x", system);
    ASSERT_TRUE(make_hidden(in_folder(hidden)));
    ASSERT_TRUE(make_system_file(in_folder(system)));
#else
    fs::create_symlink(system, in_folder(system));
#endif
}

// A list of the test folder with -F, whatever it holds.
struct ListOf {
    // The lambda runs at once, before ed is built, and puts -F in front of the names. The
    // parameter is the constructor's own copy, so the list passed in, such as Case::names, stays
    // as it was and its first entry still names the case in a failure message.
    explicit ListOf(std::vector<std::string> names) : ed([&] {
          names.insert(names.begin(), "-F");
          return names;
      }()) {}
    EditorDriver ed;
};

TEST(Listing, RowsHoldTypeAttributesSizeTimeAndPath) {
    fixture("", "empty");
    fixture("12345", "five");
    make_folder("sub");
    fs::resize_file(in_folder("five"), 99999999);
    fixture("", "huge");
    fs::resize_file(in_folder("huge"), 100000000);
    ListOf list{{"."}};
    EditorDriver& ed = list.ed;
    ASSERT_NE(ed.item()->listSpec, nullptr);
    // Files first, then folders (the default SORTDIR), each by path.
    EXPECT_EQ(paths(ed), spelled_each({"empty", "five", "huge", "../", "sub/"}));
    const std::string empty = ed.text_of_line(1);
    EXPECT_EQ(empty.substr(0, 12), "----       0");
    EXPECT_EQ(ed.text_of_line(2).substr(0, 12), "----99999999");
    EXPECT_EQ(ed.text_of_line(3).substr(4, 8), "9999999+");
    EXPECT_EQ(ed.text_of_line(5).substr(0, 4), "d---");
    EXPECT_TRUE(std::regex_match(empty.substr(12, 18), std::regex(" \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d ")));
    EXPECT_EQ(ed.screen_row(0).substr(0, 7), "FLIST: ");
    EXPECT_THAT(ed.screen_row(0), HasSubstr(test_folder()));
    EXPECT_EQ(ed.screen_row(2).substr(7, 30), "===== Top Of File-List =======");
    // A file the user may not write.
    inject_file_fault(FAULT_WRITE_CHECK, FAULT_EVERY_CALL);
    run(ed, "FLIST empty");
    EXPECT_EQ(ed.text_of_line(1).substr(0, 12), "-r--       0");
}

TEST(Listing, PatternsMatchTheLastPartOfTheName) {
    for (const char* name : {"a.c", "ab.c", "b.c", "a.h", "abc"}) fixture("x", name);
    make_folder("d");
    fixture("x", "d/in.c");
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> rows;
    } cases[] = {
        {{"*.c"}, {"a.c", "ab.c", "b.c"}},
        {{"a?.c"}, {"ab.c"}},
        {{"*.c", "a*"}, {"a.c", "a.h", "ab.c", "abc", "b.c"}},  // each entry once
        {{"d/*.c"}, {"d/in.c"}},
        {{"d/"}, {"d/in.c", "d/../"}},
        {{"d/.."}, {"d/../a.c", "d/../a.h", "d/../ab.c", "d/../abc", "d/../b.c", "d/../../", "d/../d/"}},
        {{"*.none"}, {"*.none"}},
        {{"nosuch/*"}, {"nosuch/*"}},
    };
    for (const Case& c : cases) {
        ListOf list{c.names};
        EXPECT_EQ(paths(list.ed), spelled_each(c.rows)) << c.names[0];
    }
    ListOf missing{{"*.none"}};
    EXPECT_EQ(missing.ed.text_of_line(1), "------- File Not Found ---->  *.none");
}

TEST(Listing, HiddenAndSystemEntriesFollowIncfilesUnlessNamed) {
    make_hidden_and_system(".hidden", "loop");
    fixture("x", "plain");
    {
        // `*` lists `..` as any folder, never `.`.
        ListOf list{{"*"}};
        EXPECT_EQ(paths(list.ed), spelled_each({"plain", "../"}));
    }
    {
        ListOf list{{".hidden", "loop"}};
        // Asked for by name, they are listed all the same.
        EXPECT_EQ(paths(list.ed), (std::vector<std::string>{".hidden", "loop"}));
        EXPECT_EQ(list.ed.text_of_line(1).substr(0, 4), "--h-");
        EXPECT_EQ(list.ed.text_of_line(2)[0], '-');
        EXPECT_EQ(list.ed.text_of_line(2)[3], 's');
        // With INCFILES for both, the pattern lists them too.
        list.ed.state().optionFlags |= INCFILES_HIDDEN | INCFILES_SYSTEM;
        run(list.ed, "FLIST *");
        EXPECT_EQ(paths(list.ed), spelled_each({".hidden", "loop", "plain", "../"}));
    }
    {
        // REFRESH lists the folder again; its digit sets INCFILES for that once.
        ListOf list{{"*"}};
        fixture("x", "later");
        run(list.ed, "REFRESH 1");
        EXPECT_EQ(paths(list.ed), spelled_each({".hidden", "later", "plain", "../"}));
        EXPECT_FALSE(list.ed.state().optionFlags & INCFILES_HIDDEN) << "only for that listing";
        run(list.ed, "REFR");
        EXPECT_EQ(paths(list.ed), spelled_each({"later", "plain", "../"}));
    }
}

TEST(Listing, AFolderThatCannotBeReadOnGivesReadError) {
    fixture("x", "a");
    fixture("x", "b");
    EditorDriver ed{{"-F", "a"}};
    // The read after the folder's four entries (".", "..", a and b, in the
    // system's order) fails instead of telling the end.
    inject_file_fault(FAULT_DIRECTORY_READ, 5);
    run(ed, "FLIST *");
    EXPECT_EQ(ed.message(), MSG_READ_FROM_FILE_ERROR);
    ASSERT_NE(ed.item()->listSpec, nullptr) << "the list stays with what it found";
    std::vector<std::string> found = paths(ed);
    std::sort(found.begin(), found.end());  // as the folder gave them: unsorted
    EXPECT_EQ(found, spelled_each({"../", "a", "b"}));
}

TEST(Listing, AFolderThatCannotBeOpenedGivesReadError) {
    make_folder("locked");
    inject_file_fault(FAULT_DIRECTORY_OPEN, 1);
    EditorDriver ed{{"-F", "locked/"}};
    EXPECT_EQ(ed.message(), MSG_READ_FROM_FILE_ERROR);
    EXPECT_NE(ed.item()->listSpec, nullptr) << "the list stays with what it found";
}

TEST(Flist, NamingAFolderShowsItsListAndFlistOnAListReplacesIt) {
    make_folder("sub");
    fixture("x", "sub/one");
    fixture("x", "top");
    EditorDriver ed{{"top"}};
    run(ed, "EDIT sub");
    ASSERT_NE(ed.item()->listSpec, nullptr);
    EXPECT_EQ(std::string(ed.item()->listSpec), spelled("'sub/'"));
    EXPECT_EQ(paths(ed), spelled_each({"sub/one", "sub/../"}));
    // Only the file and the one list: the list of the single row went.
    EXPECT_EQ(ed.item()->next->next, ed.item());
    ed.item()->itemFlags |= ITEM_EXIT_BLOCKED;
    fixture("x", "sub/two");
    run(ed, "FLIST");
    EXPECT_EQ(paths(ed), spelled_each({"sub/one", "sub/two", "sub/../"}));
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EXIT_BLOCKED);
    EXPECT_EQ(ed.item()->next->next, ed.item()) << "the old list is gone";
    run(ed, "FLIST *");
    EXPECT_EQ(paths(ed), spelled_each({"top", "../", "sub/"}));
    EXPECT_EQ(ed.item()->next->next, ed.item());
    // On a file, FLIST alone lists the folder as a new item.
    run(ed, "RINGR");
    run(ed, "FLIST");
    EXPECT_EQ(paths(ed), spelled_each({"top", "../", "sub/"}));
    run(ed, "E");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_FLIST);
}

TEST(Flist, BadNamesGiveTheirMessages) {
    EditorDriver ed{{"-F", "."}};
    struct Case {
        const char* command;
        MessageId message;
    } cases[] = {
        {"EDIT ''", MSG_INVALID_FILENAME},
        {"EDIT %NO_SUCH_VARIABLE_HERE%", MSG_FILE_NAME_PROBLEM},
        {"FLIST \"\"", MSG_INVALID_FILENAME},
    };
    for (const Case& c : cases) {
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.command;
    }
}

TEST(Flist, NamesWithBlanksAndQuotesOpenTheirFiles) {
    fixture("blank\n", "a b.txt");
    fixture("quote\n", "it's");
    EditorDriver ed{{"-F", "."}};
    // Without the quotes the name would end at its blank. Inside double quotes the apostrophe of
    // the second name is an ordinary character.
    run(ed, "EDIT \"a b.txt\"");
    EXPECT_STREQ(ed.item()->fileName, "a b.txt");
    EXPECT_EQ(ed.text_of_line(1), "blank");
    run(ed, "EDIT \"it's\"");
    EXPECT_STREQ(ed.item()->fileName, "it's");
    EXPECT_EQ(ed.text_of_line(1), "quote");
}

TEST(FlistRows, EAndVOpenTheRowAndAFoundItemIsShownAgain) {
    fixture("one\n", "one.txt");
    fixture("two\n", "two.txt");
    fixture("three\n", "three.txt");
    EditorDriver ed{{"-F", "*.txt"}};
    // Kept to compare by address later: coming back must show this very item, not a new list with
    // the same rows.
    RingItem* list = ed.item();
    type_in_prefix(ed, 4, "E");  // three.txt
    ed.press(VK_RETURN);
    EXPECT_STREQ(ed.item()->fileName, "three.txt");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_EQ(ed.item()->next, list) << "the list stands right of what it opened";
    // RINGR goes one step along next, and next of the opened file is the list, so this returns to
    // it.
    run(ed, "RINGR");
    type_in_prefix(ed, 3, "V");  // one.txt
    ed.press(VK_RETURN);
    EXPECT_STREQ(ed.item()->fileName, "one.txt");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
    run(ed, "RINGR");
    ASSERT_EQ(ed.item(), list);
    type_in_prefix(ed, 4, "E");
    ed.press(VK_RETURN);
    EXPECT_STREQ(ed.item()->fileName, "three.txt");
    EXPECT_EQ(ed.message(), MSG_ITEM_ALREADY_IN_RING);
}

TEST(FlistRows, VvOpensEveryRowAndRecallsTheFirstTwo) {
    for (const char* name : {"a", "b", "c", "d", "e"}) fixture("x\n", name);
    EditorDriver ed{{"-F", "?"}};
    type_in_prefix(ed, 3, "VV");
    type_in_prefix(ed, 7, "VV");
    ed.press(VK_RETURN);
    EXPECT_STREQ(ed.item()->fileName, "a");
    int items = 0;
    // The ring has no end mark, so the walk stops when the next step would be the start again.
    // Counting comes before that test, so a single item would give 1; here it is five files and
    // the list, 6.
    for (RingItem* walk = ed.item();; walk = walk->next) {
        ++items;
        if (walk->next == ed.item()) break;
    }
    EXPECT_EQ(items, 6);
    // The recall holds, newest first, the second and the first row.
    HistoryNode* newest = ed.state().recallWrite->prev;
    // The newest entry is b and not e: opening c, d and e added nothing to the recall.
    EXPECT_STREQ(newest->text, "BROWSE 'b'");
    EXPECT_STREQ(newest->prev->text, "BROWSE 'a'");
}

TEST(FlistRows, AFileThatVanishedOpensAsANewFile) {
    fixture("x\n", "gone.txt");
    EditorDriver ed{{"-F", "gone.txt"}};
    fs::remove(in_folder("gone.txt"));
    type_in_prefix(ed, 3, "E");
    ed.press(VK_RETURN);
    EXPECT_STREQ(ed.item()->fileName, "gone.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
}

TEST(FlistRows, DelDeletesOnlyTheFileItsRowNames) {
    fixture("x", "a");
    fixture("x", "b");
    fixture("x", "c");
    make_folder("keep");
    EditorDriver ed{{"-F", "."}};
    ASSERT_EQ(paths(ed), spelled_each({"a", "b", "c", "../", "keep/"}));
    type_in_prefix(ed, 3, "DEL");
    ed.press(VK_RETURN);
    EXPECT_FALSE(ed.file_exists("a"));
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_THAT(ed.screen_row(0), HasSubstr("FILE(S) DELETED"));
    EXPECT_EQ(paths(ed), spelled_each({"b", "c", "../", "keep/"}));

    // DDEL over a folder row: the files before it go, it stops there.
    type_in_prefix(ed, 4, "DDEL");  // c
    type_in_prefix(ed, 6, "DDEL");  // keep/
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    EXPECT_FALSE(ed.file_exists("c"));
    EXPECT_TRUE(ed.file_exists("b"));
    EXPECT_TRUE(fs::is_directory(in_folder("keep")));
    EXPECT_TRUE(fs::exists(fs::path(test_folder()).parent_path()));
}

TEST(FlistRows, RowsThatNameNoFileDeleteNothing) {
    fixture("x", "a");
    make_folder("dir");
    EditorDriver ed{{"-F", "."}};
    ASSERT_EQ(paths(ed), spelled_each({"a", "../", "dir/"}));
    // DEL on .. and on a folder: refused.
    for (int row : {4, 5}) {
        type_in_prefix(ed, row, "DEL");
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE) << row;
        type_in_prefix(ed, row, "   ");
        ed.press(VK_RETURN);
    }
    // A row made into nonsense (as a changed list could hold) opens and
    // deletes nothing; one turned into a folder's name is no file to delete.
    TextLine* row = ed.item()->topLine->next;
    std::strcpy(row->text, "nonsense");
    type_in_prefix(ed, 3, "DEL");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    type_in_prefix(ed, 3, "E");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    EXPECT_TRUE(ed.file_exists("a"));
    EXPECT_TRUE(fs::is_directory(in_folder("dir")));
}

TEST(FlistRows, DelOnAFolderNamedAsAFileRowFails) {
    make_folder("dir");
    fixture("x", "a");
    EditorDriver ed{{"-F", "a"}};
    // The row says file, but what it names is a folder now.
    fs::remove(in_folder("a"));
    make_folder("a");
    type_in_prefix(ed, 3, "DEL");
    ed.press(VK_RETURN);
    // The row still looks like a file's, so it passes the check that refuses folder rows; the
    // deletion itself fails, hence another message than for dir/ above.
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_TRUE(fs::is_directory(in_folder("a")));
}

TEST(Flist, PwdAndLfnShowInfoLines) {
    fixture("x\n", "f.txt");
    EditorDriver ed{{"f.txt"}};
    run(ed, "PWD");
    EXPECT_EQ(ed.screen_row(2).substr(7, 7 + test_folder().size()), "=PWD=> " + test_folder());
    run(ed, "LFN");
    // Two blanks after the name show that it ends there: 7 columns of label, 5 of name and 2
    // blanks make 14.
    EXPECT_EQ(ed.screen_row(2).substr(7, 14), "==FN=> f.txt  ");
}

}  // namespace
}  // namespace pled::test
