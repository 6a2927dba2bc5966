/*
 * Tests the commands that rename, reread or add to an open item: NAME, RELOAD, COPY and RCWRAP. A
 * test writes its files with fixture(), opens them through an EditorDriver, sends command lines
 * with run() and checks the message, flags and text that result. A line command typed before a
 * COPY is its destination, so it has to be pending when the COPY runs. Refused commands are also
 * checked for what they must leave alone, such as the text, the name or the pending line command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "linecmds/line_keys.h"
#include "search/search_support.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;

// An A or B typed into the prefix area of line n, as a user does.
void pending_command(EditorDriver& ed, int n, const char* name) { type_in_prefix(ed, 2 + n, name); }

TEST(Name, GivesTheItemANewNameAndLiftsTheSaveBlock) {
    // The length 4 is needed: built from the literal alone, the string would end at the zero byte,
    // and nothing would set the save block.
    EditorDriver ed{{"-E", fixture(std::string("a\0b\n", 4))}};
    ASSERT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    // Browse mode refuses SAVE for a reason of its own, so the edit flag has to be on for the
    // refusal to come from the block and bring its INFO line.
    ed.item()->itemFlags |= ITEM_EDIT;
    run(ed, "SAVE");
    ASSERT_TRUE(ed.item()->topLine->next->flags & LINE_INFO);
    run(ed, "NAME fresh.txt");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_STREQ(ed.item()->fileName, "fresh.txt");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_FALSE(ed.item()->topLine->next->flags & LINE_INFO) << "the INFO line went";
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    // The zero byte goes out as a dot, so the saved text differs from what was read.
    EXPECT_EQ(ed.read_file("fresh.txt"), "a.b\n");
}

TEST(Name, RefusesBadNamesAndKeepsTheOldOne) {
    fs::create_directory(fs::path(test_folder()) / "folder");
    struct Case {
        const char* command;
        MessageId message;
    };
    const Case cases[] = {
        {"NAME", MSG_INVALID_PRIMARY_COMMAND},      {"NAME folder", MSG_INVALID_FILENAME},
        {"NAME *.txt", MSG_INVALID_FILENAME},       {"NAME ''", MSG_INVALID_FILENAME},
        {"NAME %PLED_TEST_UNSET%/x", MSG_FILE_NAME_PROBLEM},
    };
    for (const Case& c : cases) {
        // Each case gets a new driver, so the name and flags checked are not those left by the
        // case before.
        EditorDriver ed{{"-E", fixture("abc\n")}};
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.command;
        EXPECT_STREQ(ed.item()->fileName, "fixture.txt") << c.command;
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED) << c.command;
    }
}

TEST(Reload, AModifiedItemAsksForConfirmationFirst) {
    EditorDriver ed{{"-E", fixture("old\n")}};
    run(ed, "C old new");
    // Set by hand to tell two flags apart: the reload drops ITEM_MODIFIED but carries
    // ITEM_EXIT_BLOCKED over.
    ed.item()->itemFlags |= ITEM_EXIT_BLOCKED;
    run(ed, "RELOAD");
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    EXPECT_STREQ(ed.state().commandLine, "RELOAD");
    EXPECT_EQ(ed.text_of_line(1), "new");
    // RELOAD is still in the command line, so a bare Enter sends it again, and that repeat is the
    // confirmation.
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(1), "old");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EXIT_BLOCKED) << "the block survives";
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
    // Items are linked in a ring, so a lone item is its own next.
    EXPECT_EQ(ed.item()->next, ed.item()) << "the old item is gone";
}

TEST(Reload, AnotherCommandInBetweenCancelsTheConfirmation) {
    EditorDriver ed{{"-E", fixture("old\n"), fixture("other\n", "z.txt")}};
    run(ed, "C old new");
    run(ed, "RELOAD");
    run(ed, "F new");
    run(ed, "RELOAD");
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    EXPECT_EQ(ed.text_of_line(1), "new");
    // REFR straight after RELOAD counts as the repeat: the confirmation holds for the command,
    // whichever of its names is typed.
    run(ed, "REFR");
    EXPECT_EQ(ed.text_of_line(1), "old");
    EXPECT_STREQ(ed.item()->fileName, "fixture.txt") << "the reloaded item is current";
    EXPECT_STREQ(ed.item()->next->fileName, "z.txt");
}

TEST(Reload, AsisKeepsTheTabsThisOnce) {
    EditorDriver ed{{"-E", fixture("a\tb\n")}};
    // The tab fills up to column 8: one letter and seven blanks stand before the b.
    EXPECT_EQ(ed.text_of_line(1), "a       b");
    run(ed, "REFRESH ASIS");
    EXPECT_EQ(ed.text_of_line(1), "a\tb");
    run(ed, "RELOAD");
    EXPECT_EQ(ed.text_of_line(1), "a       b");
}

TEST(Copy, IntoAnEmptyItemNeedsNoDestination) {
    EditorDriver ed{{"-E", "new.txt"}};
    fixture("one\ntwo\n", "source.txt");
    run(ed, "COPY source.txt");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.text_of_line(1), "one");
    EXPECT_EQ(ed.text_of_line(2), "two");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Copy, GoesAfterAnAOrBeforeAB) {
    struct Case {
        int line;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {1, "A", "1|s|2|3"},
        {0, "A", "s|1|2|3"},
        {2, "B", "1|s|2|3"},
        {4, "B", "1|2|3|s"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("1\n2\n3\n")}};
        fixture("s\n", "source.txt");
        // The label must not get in the way: the copy still has to find its one destination.
        label_line(ed, 3, ".L");
        pending_command(ed, c.line, c.name);
        run(ed, "COPY source.txt");
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name << c.line;
        std::string lines;
        for (int n = 1; n <= ed.line_count(); ++n) lines += (n > 1 ? "|" : "") + ed.text_of_line(n);
        EXPECT_EQ(lines, c.expected) << c.name << c.line;
        EXPECT_EQ(line_command(line_at(c.line)), nullptr) << "the destination is used up";
    }
}

TEST(Copy, RefusalsLeaveTheItemAsItWas) {
    fixture("s\n", "source.txt");
    fs::create_directory(fs::path(test_folder()) / "folder");
    struct Case {
        const char* command;
        int commands;  // 0 none, 1 an A, 2 an A and a D, 3 a D
        MessageId message;
    };
    const Case cases[] = {
        {"COPY", 1, MSG_INVALID_PARAMETERS},
        {"COPY source.txt", 0, MSG_PRIMARY_COMMAND_PENDING},
        {"COPY source.txt", 2, MSG_LINE_COMMAND_CONFLICT},
        {"COPY source.txt", 3, MSG_LINE_COMMAND_CONFLICT},
        {"COPY missing.txt", 1, MSG_FILE_NOT_FOUND_24},
        {"COPY folder", 1, MSG_READ_FROM_FILE_ERROR},
        {"COPY *.txt", 1, MSG_INVALID_FILENAME},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("1\n2\n")}};
        if (c.commands == 1 || c.commands == 2) pending_command(ed, 1, "A");
        // A block still open stays pending through the line-command step.
        if (c.commands >= 2) pending_command(ed, 2, "CC");
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.command << " " << c.commands;
        EXPECT_EQ(ed.line_count(), 2) << c.command;
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED) << c.command;
        if (c.commands == 1) {
            EXPECT_NE(line_command(line_at(1)), nullptr) << "the A stays pending";
        }
    }
}

TEST(Copy, AReadErrorBeforeAnyLineChangesNothing) {
    fixture("secret\n", "source.txt");
    EditorDriver ed{{"-E", fixture("1\n")}};
    pending_command(ed, 1, "A");
    // Set only after the driver has loaded its own file, so the fault meets the read of
    // source.txt.
    inject_file_fault(FAULT_READ, 1);
    run(ed, "COPY source.txt");
    clear_file_faults();
    EXPECT_EQ(ed.message(), MSG_READ_FROM_FILE_ERROR);
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_NE(line_command(line_at(1)), nullptr) << "the A stays for another try";
}

TEST(Copy, ABadFileTurnsTheItemToBrowse) {
    EditorDriver ed{{"-E", fixture("1\n")}};
    fixture(std::string("x\0y\n", 4), "binary.txt");
    pending_command(ed, 1, "A");
    // Unlike the refusals above, this changes the item: as when such a file is opened, saving is
    // blocked.
    run(ed, "COPY binary.txt");
    EXPECT_EQ(ed.message(), MSG_UNPRINTABLE_DATA);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
}

TEST(Rcwrap, OnAloneOrWithYOffOtherwise) {
    EditorDriver ed{{"-E", fixture("1\n"), fixture("2\n", "b.txt")}};
    run(ed, "RCWRAP N");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_WRAP);
    run(ed, "RCWRAP");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    run(ed, "RCWRAP no");
    run(ed, "RCWRAP y");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    // Read before the command, so the other item is compared with its own earlier state and not
    // with an assumed default.
    const bool otherBefore = ed.item()->next->itemFlags & ITEM_WRAP;
    run(ed, "RCWRAP off");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_WRAP);
    EXPECT_EQ(bool(ed.item()->next->itemFlags & ITEM_WRAP), otherBefore) << "only the current item";
}

}  // namespace
}  // namespace pled::test
