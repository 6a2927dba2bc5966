/*
 * Runs primary commands that move the view, reset line states, convert tabs or report on the
 * cursor, and checks the item, the message and the screen afterwards. A test builds a driver over
 * a fixture, then often sets flags, labels or the cursor directly in the item before run() carries
 * out the command. Helpers such as line_at() take no driver, so one has to be built before they
 * are called. They count lines by position, so an inserted INFO or COLS line shifts the numbers of
 * the lines after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "linecmds/line_keys.h"
#include "screen/panel.h"
#include "search/search_support.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

TEST(Locate, NumbersPutTheLineAtTheTopOfTheView) {
    EditorDriver ed{{"-E", fixture(numbered_lines(40))}};
    run(ed, "L 25");
    EXPECT_EQ(ed.item()->firstShown, line_at(25));
    EXPECT_EQ(ed.item()->cursorLine, line_at(25));
    EXPECT_THAT(ed.screen_row(2), StartsWith("------ line 25 "));
    run(ed, "LOCATE 1");
    EXPECT_EQ(ed.item()->firstShown, line_at(1));
    run(ed, "L 99999");
    EXPECT_EQ(ed.item()->firstShown, ed.item()->bottomLine);
    run(ed, "L");
    EXPECT_EQ(ed.item()->firstShown, line_at(1));
}

TEST(Locate, ShowsAnExcludedLineByItselfExceptLocateZero) {
    EditorDriver ed{{"-E", fixture(numbered_lines(30))}};
    for (int n = 1; n <= 30; ++n) set_line_flags(line_at(n), LINE_EXCLUDED, 0);
    run(ed, "L 25");
    EXPECT_FALSE(excluded(ed, 25));
    EXPECT_TRUE(excluded(ed, 24));
    EXPECT_TRUE(excluded(ed, 26));
    run(ed, "L 0");
    EXPECT_EQ(ed.item()->cursorLine, line_at(1));
    EXPECT_TRUE(excluded(ed, 1));
}

TEST(Locate, LabelsByTheirBeginning) {
    EditorDriver ed{{"-E", fixture(numbered_lines(10))}};
    label_line(ed, 4, ".ABC");
    label_line(ed, 7, ".AB");
    set_line_flags(line_at(4), LINE_EXCLUDED, 0);
    run(ed, "L .ab");
    EXPECT_EQ(ed.item()->firstShown, line_at(4)) << ".AB finds .ABC, the first in line order";
    EXPECT_FALSE(excluded(ed, 4));
    run(ed, "L .XYZ");
    EXPECT_EQ(ed.message(), MSG_LINE_LABEL_NOT_FOUND);
    EXPECT_STREQ(ed.state().commandLine, "L .XYZ");
}

TEST(Locate, CursorGoesToTheIndentationNearTheLine) {
    EditorDriver ed{{"-E", fixture("  one\n    two\n\n      four\n")}};
    run(ed, "L 3");
    EXPECT_EQ(ed.item()->cursorColumn, 4) << "a blank line takes the indentation above it";
    run(ed, "L 4");
    EXPECT_EQ(ed.item()->cursorColumn, 6);
    EXPECT_EQ(ed.item()->cursorRow, 2);
    EXPECT_EQ(ed.item()->cursorX, PREFIX_WIDTH + 6);
}

TEST(Reset, EachLetterClearsItsPart) {
    // The flags say what must be gone, or shown again, afterwards. Plain RESET does everything
    // except remove the labels, L removes only those, and an unknown letter such as Q changes
    // nothing.
    struct Case {
        const char* command;
        bool commandsGone;
        bool labelsGone;
        bool shown;
        bool infoGone;
    };
    const Case cases[] = {
        {"RESET", true, false, true, true},  {"RES L", false, true, false, false},
        {"RESET ALL", true, true, true, true}, {"RESET X", false, false, true, false},
        {"RESET e", false, false, true, false}, {"RESET C", true, false, false, false},
        {"RESET S", false, false, false, true}, {"RESET Q", false, false, false, false},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("1\n2\n3\n4\n")}};
        label_line(ed, 1, ".A");
        ASSERT_EQ(create_line_command(line_at(3)), MSG_NONE);
        std::memcpy(line_command(line_at(3))->prefixText, "C     ", 6);
        set_line_flags(line_at(2), LINE_EXCLUDED, 0);
        ed.state().heldMessageId = MSG_MOVE_COPY_PENDING;
        // Inserted last, because it becomes the first line and moves the others down by one.
        ASSERT_EQ(insert_info_line("an info line"), MSG_NONE);
        run(ed, c.command);
        // Whether the INFO line is still there decides where the others are: the line with the C
        // command is at position 4 with it and at 3 without it.
        const bool hasInfo = ed.item()->topLine->next->flags & LINE_INFO;
        EXPECT_EQ(line_command(line_at(hasInfo ? 4 : 3)) == nullptr, c.commandsGone) << c.command;
        const LineCommand* label = line_command(line_at(hasInfo ? 2 : 1));
        EXPECT_EQ(label == nullptr, c.labelsGone) << c.command;
        EXPECT_EQ(!excluded(ed, hasInfo ? 3 : 2), c.shown) << c.command;
        EXPECT_EQ(!hasInfo, c.infoGone) << c.command;
        if (c.commandsGone) {
            EXPECT_EQ(ed.state().heldMessageId, MSG_NONE) << c.command;
        }
    }
}

TEST(Reset, ComesBeforeTheLineCommandsTypedWithIt) {
    EditorDriver ed{{"-E", fixture("1\n2\n3\n")}};
    type_in_prefix(ed, 4, "d");
    run(ed, "RESET");
    EXPECT_EQ(ed.line_count(), 3) << "the D was dropped, not carried out";
    EXPECT_EQ(line_command(line_at(2)), nullptr);
    type_in_prefix(ed, 4, "d");
    run(ed, "L 1");
    EXPECT_EQ(ed.text_of_line(2), "3") << "any other command lets the D run first";
}

TEST(Tab, OutInAndLead) {
    struct Case {
        const char* text;
        const char* command;
        const char* expected;
        bool modified;
    };
    // Tab stops are eight columns apart. OUT fills "a" with seven blanks up to column 8; IN turns
    // sixteen blanks into two tabs, and even the single blank after "abcdefg" into one, because it
    // ends at a stop. LEAD converts only the blanks before the first character. OUT does not mark
    // the item as modified.
    const Case cases[] = {
        {"a\tb\n", "TAB OUT", "a       b", false},
        {"                x\n", "TAB IN", "\t\tx", true},
        {"        x        y\n", "TAB LEAD", "\tx        y", true},
        {"abcdefg xyz\n", "TAB in", "abcdefg\txyz", true},
        {"ab      cd\n", "TAB IN", "ab\tcd", true},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.text)}};
        // Loading expands tabs already; put the text back as the file held it.
        ASSERT_EQ(replace_line_text(line_at(1), c.text, std::strlen(c.text) - 1), MSG_NONE);
        // Cleared so that the flag checked below comes from the command and not from the
        // preparation.
        ed.item()->itemFlags &= ~ITEM_MODIFIED;
        run(ed, c.command);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.command;
        EXPECT_EQ(ed.text_of_line(1), c.expected) << c.command << " on " << c.text;
        EXPECT_EQ(bool(ed.item()->itemFlags & ITEM_MODIFIED), c.modified) << c.command;
    }
    EditorDriver ed{{"-E", fixture("x\n")}};
    run(ed, "TAB SIDEWAYS");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
}

TEST(Tab, OutCarriesALongLineOver) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    // The loop stops at 6002 characters: "a", a tab and 1200 times "word" with its tab. Expanded,
    // that makes 8 + 1200 * 8 = 9608 columns, which no longer fit on one line. The break falls
    // before a word.
    std::string text = "a\t";
    while (text.size() < 6000) text += "word\t";
    ASSERT_EQ(replace_line_text(line_at(1), text.c_str(), text.size()), MSG_NONE);
    run(ed, "TAB OUT");
    EXPECT_EQ(ed.message(), MSG_WRAPPED_LONG_LINES);
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_LE(ed.text_of_line(1).size(), size_t(MAX_LINE));
    EXPECT_THAT(ed.text_of_line(2), StartsWith("word"));
}

TEST(Crsr, LettersMoveAndErase) {
    EditorDriver ed{{"-E", fixture("abcdefgh\nxyz\n")}};
    // With the cursor in column 4, < blanks columns 0 to 4, the cursor column included. Then >
    // from column 2 cuts the line there and leaves two blanks.
    put_cursor(ed, 1, 4);
    run(ed, "CRSR <");
    EXPECT_EQ(ed.text_of_line(1), "     fgh");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    put_cursor(ed, 1, 2);
    run(ed, "CRSR >");
    EXPECT_EQ(ed.text_of_line(1), "  ");
    put_cursor(ed, 1, 2);
    run(ed, "CRSR D");
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    run(ed, "crsr u");
    EXPECT_EQ(ed.item()->cursorLine, line_at(1));
    run(ed, "CRSR Q");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    run(ed, "CRSR");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
}

TEST(Linenum, CountsTextLinesUpToTheCursorLine) {
    EditorDriver ed{{"-E", fixture(numbered_lines(5))}};
    set_line_flags(line_at(2), LINE_EXCLUDED, 0);
    put_cursor(ed, 4, 0);
    run(ed, "LINENUM");
    EXPECT_EQ(ed.state().messageValue, 4) << "excluded lines count";
    EXPECT_THAT(ed.screen_row(0), EndsWith("      4 :CURSOR LINE NUMBER"));
    put_cursor(ed, 0, 0);
    run(ed, "LINENUM");
    EXPECT_EQ(ed.state().messageValue, 0);
    // From the command line: the first shown line, the cursor into its prefix area.
    run(ed, "L 3");
    cursor_to_command_line(ed);
    run(ed, "LINENUM");
    EXPECT_EQ(ed.state().messageValue, 3);
    EXPECT_EQ(ed.item()->cursorX, 0);
}

// LOCATE and LINENUM find their way from whichever end of the item is
// nearer: lines that are not counted (an INFO line, a COLS line) and
// excluded lines on either side must not shift a number.
TEST(Linenum, NumbersAgreeWithLocateFromEitherEnd) {
    EditorDriver ed{{"-E", fixture(numbered_lines(9))}};
    ASSERT_EQ(insert_line_after(line_at(2), "note", LINE_INFO), MSG_NONE);
    ASSERT_EQ(insert_line_after(line_at(8), "", LINE_COLS), MSG_NONE);
    set_line_flags(line_at(4), LINE_EXCLUDED, 0);
    set_line_flags(line_at(10), LINE_EXCLUDED, 0);
    ASSERT_EQ(ed.line_count(), 9);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        run(ed, "L " + std::to_string(n));
        EXPECT_EQ(std::string(ed.item()->cursorLine->text), "line " + std::to_string(n));
        run(ed, "LINENUM");
        EXPECT_EQ(ed.state().messageValue, n);
    }
    run(ed, "L 10");
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->bottomLine);
    // A line that is not counted has the number of the counted line before it.
    for (const auto& [at, number] : {std::pair{3, 2}, std::pair{9, 7}}) {
        put_cursor(ed, at, 0);
        run(ed, "LINENUM");
        EXPECT_EQ(ed.state().messageValue, number);
    }
}

TEST(Hexval, CodeAtTheCursorWhereverItIs) {
    EditorDriver ed{{"-E", fixture("Ab\n")}};
    struct Case {
        int column;  // -1: the prefix area, column 2
        int value;
    };
    const Case cases[] = {{0, 65}, {1, 'b'}, {40, 32}, {-1, '-'}};
    for (const Case& c : cases) {
        put_cursor(ed, 1, c.column < 0 ? 0 : c.column);
        // put_cursor() has placed the cursor in the text; this moves it into the dashes of the
        // prefix, hence the expected '-'.
        if (c.column < 0) ed.item()->cursorX = 2;
        run(ed, "HEXVAL");
        EXPECT_EQ(ed.message(), MSG_HEX_ASCII);
        EXPECT_EQ(ed.state().messageValue, c.value) << c.column;
    }
    put_cursor(ed, 1, 0);
    run(ed, "HEXVAL");
    EXPECT_THAT(ed.screen_row(0), EndsWith("41 :Hex,  65 :ASCII"));
    // On the command line: the character under the command cursor, and past
    // the end of the command (a code 0) a blank.
    cursor_to_command_line(ed);
    // The command line still holds HEXVAL while it runs, so index 1 is its E.
    ed.state().commandCursor = 1;
    run(ed, "HEXVAL");
    EXPECT_EQ(ed.state().messageValue, 'E');
    ed.state().commandCursor = 20;
    run(ed, "HEXVAL");
    EXPECT_EQ(ed.state().messageValue, 32);
}

TEST(Block, BlocksEndUntilAnOperandBeginningWithO) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    run(ed, "BLOCK");
    EXPECT_EQ(ed.message(), MSG_BLOCK_EXIT_SET);
    run(ed, "END");
    EXPECT_EQ(ed.message(), MSG_BLOCK_EXIT_REFUSED);
    // ON lifts the block just as OFF does: any operand that begins with O takes it away.
    run(ed, "BLOCK ON");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EXIT_BLOCKED);
    run(ed, "BLOCK");
    run(ed, "BLOCK OFF");
    run(ed, "END");
    EXPECT_FALSE(ed.running());
}

TEST(Beep, OffSilencesAndNonsenseChangesNothing) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    run(ed, "BEEP OFF");
    // An operand that is not known must leave the sound off, which the refused BOGUS then shows by
    // not beeping.
    run(ed, "BEEP X");
    const int beeps = ed.beeps();
    run(ed, "BOGUS");
    EXPECT_EQ(ed.beeps(), beeps);
    run(ed, "BEEP ON");
    run(ed, "BOGUS");
    EXPECT_EQ(ed.beeps(), beeps + 1);
    run(ed, "BEEP OFF");
    run(ed, "BEEP");
    EXPECT_FALSE(ed.state().optionFlags & BEEP_OFF);
}

TEST(Msg, KeepsTheNoteInTheRecallRing) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    run(ed, "MSG call Bob");
    EXPECT_EQ(ed.message(), MSG_MESSAGE_IN_RECALL);
    // recallWrite is the place for the next entry, so prev is the newest one.
    EXPECT_STREQ(ed.state().recallWrite->prev->text, "MSG call Bob");
    EXPECT_STREQ(ed.state().recallWrite->prev->prev->text, "MSG call Bob") << "Enter recorded it too";
    run(ed, "MSG");
    EXPECT_EQ(ed.message(), MSG_MESSAGE_IN_RECALL);
}

}  // namespace
}  // namespace pled::test
