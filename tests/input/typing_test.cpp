// Typing in insert and overtype mode, word wrap, deleting, erasing, Esc and
// the refusals of BROWSE mode and of lines that take no text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/helpers.h"
#include "input/input_keys.h"
#include "input/typing.h"
#include "text/lines.h"

namespace pled::test {
namespace {

// The text ends at column 5 and twenty Rights put the cursor on column 20. The key has to fill
// columns 5 to 19 with fifteen blanks before x lands on 20, which leaves the cursor on 21.
TEST(Typing, PastTheEndOfTheTextFillsWithBlanks) {
    EditorDriver ed{{"-E", fixture("abcde\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 20, VK_RIGHT);
    ed.type("x");
    EXPECT_EQ(ed.text_of_line(1), "abcde" + std::string(15, ' ') + "x");
    EXPECT_EQ(ed.item()->cursorColumn, 21);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Typing, InsertAndOvertypeAndTheInsertKey) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    // The editor starts in overtype mode, so X replaces the a instead of pushing it along.
    ed.type("X");
    EXPECT_EQ(ed.text_of_line(1), "Xbc");
    const int overtypeCursor = ed.cursor_size();
    ed.press(VK_INSERT);
    // Row 24 shows the mode from column 7 on. The six blanks expected there after the second
    // Insert show that the word is wiped, not just left behind.
    EXPECT_EQ(ed.screen_row(24).substr(7, 6), "INSERT");
    EXPECT_NE(ed.cursor_size(), overtypeCursor);
    ed.type("YZ");
    EXPECT_EQ(ed.text_of_line(1), "XYZbc");
    // Text starts at screen column 7, after the prefix area, so the row must show the inserted
    // letters before the line is left.
    EXPECT_EQ(ed.screen_row(3).substr(7, 5), "XYZbc");
    ed.press(VK_INSERT);
    EXPECT_EQ(ed.screen_row(24).substr(7, 6), "      ");
    EXPECT_EQ(ed.cursor_size(), overtypeCursor);
}

TEST(Typing, AFullLineInInsertModeGivesUpItsLastBlankOrRefuses) {
    for (char last : {' ', 'z'}) {
        SCOPED_TRACE(last);
        // A line of the longest length that ends in a blank keeps it only
        // until it is edited, so the blank stands under edit here.
        EditorDriver ed{{"-E", fixture(std::string(MAX_LINE - 1, 'a') + last + "\n")}};
        cursor_to_line(ed, 1);
        ed.press(VK_INSERT);
        ed.type("b");
        const std::string text = ed.text_of_line(1);
        if (last == ' ') {
            // The b pushes everything one column along and the blank drops off the end, so the
            // length stays at MAX_LINE: one b and MAX_LINE - 1 letters a.
            EXPECT_EQ(text, "b" + std::string(MAX_LINE - 1, 'a'));
            EXPECT_EQ(ed.message(), MSG_NONE);
        } else {
            // Here the same shift would lose the z, so the key is refused and no part of the line
            // moves.
            EXPECT_EQ(text, std::string(MAX_LINE - 1, 'a') + 'z');
            EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
            EXPECT_GE(ed.beeps(), 1);
        }
    }
}

TEST(Typing, ThePrefixAreaAlwaysOvertypesAndItsSeventhColumnBeeps) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.press(VK_INSERT);
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.type("dd");
    ed.press(VK_HOME);
    ed.press(VK_HOME);
    // In insert mode this would give cDD. The expected cD shows that the prefix area overtypes
    // even though Insert was pressed.
    ed.type("c");
    // Home checked the entry on its way (dd became DD).
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), "cD     ");
    // The c left the cursor on column 1, so the five digits fill columns 1 to 5, replacing the D.
    // The cursor then stands on column 6, the last of the seven, which takes no character: the 9
    // beeps and changes nothing.
    ed.type("12345");
    EXPECT_EQ(ed.cursor_column(), 6);
    ed.type("9");
    EXPECT_EQ(ed.beeps(), 1);
    // The field is read as exactly seven characters, padded with blanks, so the comparison also
    // covers the column that refused the 9.
    EXPECT_EQ(std::string(line_command(ed.item()->cursorLine)->prefixText, 7), "c12345 ");
    EXPECT_EQ(ed.text_of_line(1), "abc");
}

TEST(Typing, RefusedOverTextOutsideEditModeAndOnLinesWithoutText) {
    struct Case {
        const char* option;
        int line;
        MessageId message;
    } const cases[] = {
        {"-B", 1, MSG_NOT_OPTION_OF_BROWSE},
        {"-E", 0, MSG_NOT_VALID_ON_THIS_LINE},
        {"-E", 2, MSG_NOT_VALID_ON_THIS_LINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EditorDriver ed{{c.option, fixture("abc\n")}};
        // The file has one line, so 0 is the top line, 1 the text and 2 the bottom line. BROWSE
        // mode is tried over real text, where the mode alone can be the reason for the refusal.
        cursor_to_line(ed, c.line);
        ed.type("x");
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_EQ(ed.beeps(), 1);
        EXPECT_EQ(ed.text_of_line(1), "abc");
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    }
}

TEST(Typing, InAFileListTheTextRefusesAndThePrefixAreaTakesCharacters) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    char* names = nullptr;
    ASSERT_EQ(copy_text("*", &names), 0);
    ed.item()->listSpec = names;  // what makes an item a file list
    cursor_to_line(ed, 1);
    ed.type("x");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_FLIST);
    // Two Homes bring the cursor from the text to the first prefix column, so the s must arrive at
    // index 0 of the entry.
    ed.press(VK_HOME);
    ed.press(VK_HOME);
    ed.type("s");
    EXPECT_EQ(line_command(ed.item()->cursorLine)->prefixText[0], 's');
}

TEST(Typing, OnTheCommandRowClearsAPendingConfirmation) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // The flag is set by hand, so no command that asks for a confirmation has to run first. Typing
    // a new command withdraws the question.
    ed.item()->itemFlags |= ITEM_CONFIRM_PENDING;
    ed.type("ab");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_CONFIRM_PENDING);
    // From the start of ab, x goes in before the a and leaves the cursor on position 1. Back in
    // overtype mode, y replaces the a there: xab becomes xyb.
    ed.press(VK_HOME);
    ed.press(VK_INSERT);
    ed.type("x");
    EXPECT_EQ(ed.screen_row(1).substr(0, 11), "Cmd==> xab ");
    ed.press(VK_INSERT);
    ed.type("y");
    EXPECT_EQ(ed.screen_row(1).substr(0, 11), "Cmd==> xyb ");
}

// The 80-column screen has 73 text columns: the right edge is column 72.
TEST(WordWrap, ALetterAtTheEdgeCarriesItsWordToANewLine) {
    const std::string words = "  first" + std::string(57, ' ') + "word abc";  // abc at 69 to 71
    ASSERT_EQ(words.size(), 72u);
    EditorDriver ed{{"-E", "-W", fixture(words + "\nnext\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    // End puts the cursor on column 72, the right edge. The d belongs to abc, so the whole word
    // moves down. The new line takes over the indent of two blanks, and the blank left after
    // "word" goes as a trailing one.
    ed.type("d");
    EXPECT_EQ(ed.line_count(), 3);
    EXPECT_EQ(ed.text_of_line(1), "  first" + std::string(57, ' ') + "word");
    EXPECT_EQ(ed.text_of_line(2), "  abcd");
    EXPECT_EQ(ed.text_of_line(3), "next");
    EXPECT_EQ(ed.cursor_row(), 4);
    // Two blanks of indent and four letters put the cursor on column 6 of the new line, directly
    // after the d, so that the e typed next continues the same word.
    EXPECT_EQ(ed.item()->cursorColumn, 6);
    ed.type("e");
    EXPECT_EQ(ed.text_of_line(2), "  abcde");
}

TEST(WordWrap, TheLineBelowCanIndentFurther) {
    // 68 letters, a blank and abc make 72 columns, so the next letter falls on the right edge.
    // This line has no indent and the one below has eight blanks: the new line takes the larger,
    // and its cursor stands at 8 + 4 = 12.
    const std::string line = std::string(68, 'x') + " abc";
    EditorDriver ed{{"-E", "-W", fixture(line + "\n        below\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    ed.type("d");
    EXPECT_EQ(ed.text_of_line(2), "        abcd");
    EXPECT_EQ(ed.item()->cursorColumn, 12);
}

TEST(WordWrap, ABlankAtTheEdgeBreaksTheLineAtTheCursor) {
    const std::string line = std::string(72, 'x') + "tail end";
    EditorDriver ed{{"-E", "-W", fixture(line + "\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_INSERT);
    // The cursor stands on column 72, on the t of "tail". The blank typed there serves as the
    // break and goes into neither line, so the second begins with "tail" at column 0.
    press_times(ed, 72, VK_RIGHT);
    ed.type(" ");
    EXPECT_EQ(ed.text_of_line(1), std::string(72, 'x'));
    EXPECT_EQ(ed.text_of_line(2), "tail end");
    EXPECT_EQ(ed.item()->cursorColumn, 0);
    // The cursor had reached the right edge, yet the view must still begin at column 0 after the
    // break.
    EXPECT_EQ(ed.item()->columnOffset, 0);
}

TEST(WordWrap, OnlyBlanksBeforeTheWordMeansNoWrap) {
    // Three blanks and 69 letters fill columns 0 to 71. Moving the word down would leave an empty
    // line and gain nothing, so the z goes in at the edge and the line grows to 73 characters.
    const std::string line = "   " + std::string(69, 'y');
    EditorDriver ed{{"-E", "-W", fixture(line + "\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    ed.type("z");
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.text_of_line(1), line + "z");
}

TEST(WordWrap, WithoutRcwrapTheLastColumnStillCarriesTheWordOver) {
    // MAX_LINE - 4 letters, a blank and bcd make exactly MAX_LINE characters, so there is no room
    // for the e. Without -W the right edge of the screen does not wrap, but the limit of the line
    // does.
    const std::string line = std::string(MAX_LINE - 4, 'a') + " bcd";
    EditorDriver ed{{"-E", fixture(line + "\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    ed.type("e");
    EXPECT_EQ(ed.text_of_line(1), std::string(MAX_LINE - 4, 'a'));
    EXPECT_EQ(ed.text_of_line(2), "bcde");
    EXPECT_EQ(ed.item()->cursorColumn, 4);
}

TEST(WordWrap, OutOfMemoryLeavesTheLineAsItWas) {
    const std::string words = std::string(68, 'x') + " abc";
    EditorDriver ed{{"-E", "-W", fixture(words + "\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    // Armed directly before the key, so that opening the file and moving the cursor cannot use up
    // the failure. It has to strike while the wrap makes its new line.
    inject_allocation_failure(1);
    ed.type("d");
    EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(ed.line_count(), 1);
    ed.press(VK_HOME);
    EXPECT_EQ(ed.text_of_line(1), words);
}

TEST(Deleting, DeleteAndBackspaceOverTextCommandRowAndPrefix) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}};
    // Backspace takes the 5 and leaves "UP ". Delete at the start then takes the U, and the row
    // shows the P with blanks where the rest stood.
    ed.type("UP 5");
    ed.press(VK_BACK);
    ed.press(VK_HOME);
    ed.press(VK_DELETE);
    EXPECT_EQ(ed.screen_row(1).substr(0, 10), "Cmd==> P  ");
    ed.press(VK_BACK);  // at position 0
    EXPECT_EQ(ed.beeps(), 1);

    cursor_to_line(ed, 1);
    // Delete takes the character under the cursor, the b on column 1. Two more Rights reach column
    // 3, the e of acdef, and Backspace takes the d before it, so the cursor ends on column 2.
    ed.press(VK_RIGHT);
    ed.press(VK_DELETE);
    EXPECT_EQ(ed.text_of_line(1), "acdef");
    press_times(ed, 2, VK_RIGHT);
    ed.press(VK_BACK);
    EXPECT_EQ(ed.text_of_line(1), "acef");
    EXPECT_EQ(ed.item()->cursorColumn, 2);
    // The text became shorter, so the cell it gave up must be painted blank.
    EXPECT_EQ(ed.screen_row(3).substr(7, 5), "acef ");
}

TEST(Deleting, BackspaceAtTheFirstColumnDoesNotJoinLines) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    cursor_to_line(ed, 2);
    ed.press(VK_BACK);
    EXPECT_EQ(ed.beeps(), 1);
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_EQ(ed.text_of_line(2), "def");
}

TEST(Deleting, InBrowseModeBackspaceMovesLeftAndBeeps) {
    EditorDriver ed{{"-B", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 2, VK_RIGHT);
    ed.press(VK_BACK);
    // Backspace still moves, from column 2 to 1, which is screen column 7 + 1 = 8. The beep tells
    // that nothing was deleted.
    EXPECT_EQ(ed.item()->cursorColumn, 1);
    EXPECT_EQ(ed.cursor_column(), 8);
    EXPECT_EQ(ed.beeps(), 1);
    EXPECT_EQ(ed.text_of_line(1), "abc");
}

TEST(Deleting, DeletePastTheEndChangesNothing) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    // Column 5 lies beyond the three characters of the text. The item must not count as modified
    // when no character was taken.
    press_times(ed, 5, VK_RIGHT);
    ed.press(VK_DELETE);
    EXPECT_EQ(ed.text_of_line(1), "abc");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Deleting, CtrlBackspaceDeletesTheCursorLineWithItsExcludedGroup) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\nfour\n")}};
    set_line_flags(ed.item()->topLine->next->next, LINE_EXCLUDED, 0);
    set_line_flags(ed.item()->topLine->next->next->next, LINE_EXCLUDED, 0);
    // The flags were changed without a key, so the screen still shows both lines. It must be drawn
    // anew before the cursor moves by rows, as the two excluded lines now share one.
    ed.state().displayFlags |= REDRAW_ALL;
    cursor_to_line(ed, 2);  // the group of two and three
    ed.press(VK_BACK, MOD_LEFT_CTRL);
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_EQ(ed.text_of_line(2), "four");
    // Row 4 held the group and now holds "four", so the cursor keeps its row and goes to the
    // prefix area.
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);

    ed.press(VK_BACK, MOD_LEFT_CTRL);  // the last line: the cursor goes to the one before
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.cursor_row(), 3);
    ed.press(VK_DOWN);
    ed.press(VK_BACK, MOD_LEFT_CTRL);  // the bottom line stays
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(Deleting, CtrlBackspaceOutsideEditModeBeeps) {
    EditorDriver ed{{"-B", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_BACK, MOD_LEFT_CTRL);
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(Escape, OnATextRowRemovesThePendingCommandAndLabel) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.type("dd");
    LineCommand* record = line_command(ed.item()->cursorLine);
    ASSERT_NE(record, nullptr);
    // The label is seven characters padded with blanks, copied without a terminating zero. Writing
    // it directly gives the record a command and a label at once, and Esc has to remove both.
    std::memcpy(record->labelText, ".LAB   ", 7);
    ed.press(VK_TAB);
    ed.type("x");
    ed.press(VK_ESCAPE);
    // The record is looked up again, because Esc takes it off the line and the pointer from before
    // no longer counts.
    EXPECT_EQ(line_command(ed.item()->cursorLine), nullptr);
    EXPECT_EQ(ed.cursor_column(), 0);
    // Esc withdraws the prefix entry but not the typing: the x over the a stays, and the null
    // editLine shows that the line is no longer under edit.
    EXPECT_EQ(ed.screen_row(3).substr(0, 10), "------ xbc");
    EXPECT_EQ(ed.item()->editLine, nullptr);
}

TEST(Escape, OnTheCommandRowClearsTheCommand) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // Ninety characters do not fit in the 73 columns after "Cmd==> ", so the command row scrolls.
    // Esc must also bring the offset back to 0, or the next command would start out of view.
    ed.type(std::string(90, 'q'));
    ed.item()->itemFlags |= ITEM_CONFIRM_PENDING;
    ed.press(VK_ESCAPE);
    EXPECT_EQ(ed.screen_row(1), "Cmd==> " + std::string(73, ' '));
    EXPECT_EQ(ed.state().commandOffset, 0);
    EXPECT_EQ(ed.cursor_column(), 7);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_CONFIRM_PENDING);
}

TEST(Erasing, CtrlEErasesToTheEndAndCtrlZGoesOnToTheNextLine) {
    EditorDriver ed{{"-E", fixture("abcdef\nghijkl\n")}};
    ed.type("UP 12");
    // Two Lefts go from position 5 to 3, the 1 of 12, so Ctrl-E leaves "UP ".
    press_times(ed, 2, VK_LEFT);
    ed.press('E', MOD_LEFT_CTRL);
    EXPECT_EQ(ed.screen_row(1).substr(0, 11), "Cmd==> UP  ");

    cursor_to_line(ed, 1);
    press_times(ed, 4, VK_RIGHT);
    // At column 4 Ctrl-Z cuts the ef and goes down one row in the same column. Ctrl-E there cuts
    // the kl without any further cursor key. The right Ctrl key works as the left one does.
    ed.press('Z', MOD_LEFT_CTRL);
    EXPECT_EQ(ed.text_of_line(1), "abcd");
    EXPECT_EQ(ed.cursor_row(), 4);
    ed.press('E', MOD_RIGHT_CTRL);
    EXPECT_EQ(ed.text_of_line(2), "ghij");
    EXPECT_EQ(ed.screen_row(4).substr(7, 7), "ghij   ");
}

TEST(Erasing, CtrlZOutsideTheTextOrOutsideEditMode) {
    struct Case {
        const char* option;
        bool onCommandRow;
        MessageId message;
    } const cases[] = {
        {"-E", true, MSG_CURSOR_NOT_IN_TEXT_AREA},
        {"-B", false, MSG_NOT_OPTION_OF_BROWSE},
        {"-B", true, MSG_NOT_OPTION_OF_BROWSE},
    };
    // The mode is checked before the place: on the command row BROWSE mode gives its own message,
    // not the one about the text area.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EditorDriver ed{{c.option, fixture("abc\n")}};
        if (!c.onCommandRow) cursor_to_line(ed, 1);
        ed.press('Z', MOD_LEFT_CTRL);
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_EQ(ed.beeps(), 1);
        EXPECT_EQ(ed.text_of_line(1), "abc");
    }
}

TEST(Erasing, EraseToCursorBlanksUpToAndIncludingTheCursorColumn) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 2, VK_RIGHT);
    // The function is called directly and works on the cursor of the running editor. At column 2
    // it blanks columns 0 to 2 and leaves def where it was.
    erase_to_cursor();
    EXPECT_EQ(ed.text_of_line(1), "   def");
    // Now the cursor is beyond the end, so the whole text turns blank. Once Down has left the
    // line, its trailing blanks are gone and nothing remains.
    press_times(ed, 10, VK_RIGHT);
    erase_to_cursor();
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.text_of_line(1), "");

    ed.press(VK_HOME, MOD_SHIFT);
    erase_to_cursor();  // not over text
    EXPECT_EQ(ed.beeps(), 1);
}

// A paste types as keys do: no control byte goes into the text, and a tab
// becomes blanks up to the next tab stop from where it lands.
TEST(Paste, TypesNoControlByteAndATabGoesToTheNextStop) {
    // The pastes overtype abcdefghij. In the first, ESC is dropped but [1m is plain text, so five
    // characters stand before the tab, which fills columns 5 to 7, and z and w take 8 and 9. From
    // column 8 a tab runs to 16. From column 7 it is one blank over the h, then q replaces the i
    // and the j stays.
    const struct {
        const char* what;
        int column;
        std::string pasted;
        std::string line;
        int cursorColumn;
    } cases[] = {
        {"control bytes dropped, a tab from column 5", 0, "x\x1b[1my\tz\x07w\x7f", "x[1my   zw", 10},
        {"a tab on a stop goes a whole stop", 8, "\tq", "abcdefgh" + std::string(8, ' ') + "q", 17},
        {"a tab just before a stop", 7, "\t\x1a" "q", "abcdefg qj", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{"-E", fixture("abcdefghij\n")}};
        cursor_to_line(ed, 1);
        press_times(ed, c.column, VK_RIGHT);
        ed.send(paste_event(c.pasted));
        EXPECT_EQ(ed.text_of_line(1), c.line);
        EXPECT_EQ(ed.item()->cursorColumn, c.cursorColumn);
        EXPECT_EQ(ed.beeps(), 0);
    }

    // On the command row the stops count from its start; in the prefix area
    // a tab goes no further than its last column that takes a character.
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // The L takes position 0 and the tab runs from 1 to 8, seven blanks, so x stands on position
    // 8.
    ed.send(paste_event("L\t\x1b" "x"));
    EXPECT_EQ(ed.screen_row(1).substr(0, 17), "Cmd==> L       x ");
    ed.press(VK_ESCAPE);
    cursor_to_line(ed, 1);
    // Shift+Tab goes back from the text to the prefix area of the same line. A full tab from
    // column 1 would run to 8, inside the text, but it stops at column 6 without a beep.
    ed.press(VK_TAB, MOD_SHIFT);
    ASSERT_EQ(ed.cursor_column(), 0);
    ed.send(paste_event("d\t"));
    EXPECT_EQ(ed.cursor_column(), PREFIX_WIDTH - 1);
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), "d      ");
    EXPECT_EQ(ed.beeps(), 0);
}

}  // namespace
}  // namespace pled::test

namespace pled::test {
namespace {

// A paste of several lines splits the cursor line at the cursor: its head
// ends with the first pasted line, its tail follows the last, whatever the
// insert mode. Any line break of a file counts; tabs go to the next stop
// of the line they land in; trailing blanks go as a line is stored.
TEST(Paste, OfSeveralLinesSplitsTheCursorLine) {
    // At column 2 LINE splits into LI and NE, so A and B give LIA and BNE with the cursor after
    // the B. A paste that ends in a break leaves the tail on a line of its own, with the cursor at
    // column 0. CR LF and LF CR each count as one break. "\x07" and "A" are separate literals
    // because A is a hex digit and would join the escape.
    const struct {
        const char* what;
        int line;
        int column;
        std::string pasted;
        std::string texts;
        int cursorLine;
        int cursorColumn;
    } cases[] = {
        {"lines at the start of a line", 2, 0, "A\nB\n", "first|A|B|LINE|last|", 4, 0},
        {"in the middle, no break at the end", 2, 2, "A\nB", "first|LIA|BNE|last|", 3, 1},
        {"CR LF, CR and LF CR", 2, 4, "x\r\ny\rz\n\rw", "first|LINEx|y|z|w|last|", 5, 1},
        {"a lone line break", 2, 2, "\n", "first|LI|NE|last|", 3, 0},
        {"beyond the end of the line", 2, 6, "A\nB", "first|LINE  A|B|last|", 3, 1},
        {"tabs from where they land", 2, 1, "\tq\na\tb", "first|L       q|a       bINE|last|", 3, 9},
        {"control bytes and trailing blanks", 2, 0, "\x07" "A \x7f \r\nB\x1b", "first|A|BLINE|last|", 3, 1},
        {"at the last line", 3, 4, "1\n2\n3", "first|LINE|last1|2|3|", 5, 1},
    };
    for (const bool insert : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (insert ? ", insert mode" : ", overtype mode"));
            EditorDriver ed{{"-E", fixture("first\nLINE\nlast\n")}};
            if (insert) ed.press(VK_INSERT);
            cursor_to_line(ed, c.line);
            press_times(ed, c.column, VK_RIGHT);
            ed.send(paste_event(c.pasted));
            EXPECT_EQ(texts(ed), c.texts);
            EXPECT_EQ(std::string(ed.item()->cursorLine->text), ed.text_of_line(c.cursorLine));
            EXPECT_EQ(ed.cursor_row(), 2 + c.cursorLine);
            EXPECT_EQ(text_column(ed), c.cursorColumn);
            EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
            EXPECT_EQ(ed.message(), MSG_NONE);
            EXPECT_EQ(ed.beeps(), 0);
        }
    }
}

// Typing goes on where the paste ended, by the rules of typing.
TEST(Paste, OfSeveralLinesLeavesTheCursorAfterThePastedText) {
    EditorDriver ed{{"-E", fixture("head tail\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 5, VK_RIGHT);
    // The tail follows the pasted blank as "two tail", with the cursor on the t at column 4. In
    // overtype mode the ! replaces that t rather than pushing it along.
    ed.send(paste_event("one\ntwo "));
    ed.type("!");
    EXPECT_EQ(texts(ed), "head one|two !ail|");
}

// A paste whose last line leaves the view brings it onto the last text row.
TEST(Paste, OfManyLinesScrollsTheCursorLineToTheLastRow) {
    EditorDriver ed{{"-E", fixture("top\nend\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    std::string pasted;
    for (int i = 1; i <= 40; ++i) pasted += "\nline " + std::to_string(i);
    ed.send(paste_event(pasted));
    EXPECT_EQ(ed.line_count(), 42);
    EXPECT_EQ(ed.cursor_row(), 23);
    EXPECT_EQ(ed.screen_row(23), "------ line 40" + std::string(80 - 14, ' '));
    EXPECT_EQ(text_column(ed), 7);
}

// Where text cannot be split, or a line would grow too long, or memory runs
// out, the paste goes in not at all, with the message of typing there.
TEST(Paste, OfSeveralLinesIsRefusedWholeWhereItCannotGoIn) {
    // Two characters short of the limit: three more, the xyz after the head or the yzw before the
    // tail, make MAX_LINE + 1, one too many.
    const std::string longLine(MAX_LINE - 2, 'a');
    const struct {
        const char* what;
        const char* option;
        std::string file;
        int line;  // 0 the top marker; -1 a TABS line added on top
        bool atEnd;
        std::string pasted;
        bool failAllocation;
        MessageId message;
    } cases[] = {
        {"BROWSE mode", "-B", "abc\n", 1, false, "x\ny", false, MSG_NOT_OPTION_OF_BROWSE},
        {"the top marker", "-E", "abc\n", 0, false, "x\ny", false, MSG_NOT_VALID_ON_THIS_LINE},
        {"the bottom marker", "-E", "abc\n", 2, false, "x\ny", false, MSG_NOT_VALID_ON_THIS_LINE},
        {"the TABS line", "-E", "abc\n", -1, false, "x\ny", false, MSG_NOT_VALID_ON_THIS_LINE},
        {"a head grown too long", "-E", longLine + "\n", 1, true, "xyz\n", false, MSG_LINE_WOULD_BE_TOO_BIG},
        {"a pasted line too long", "-E", "abc\n", 1, false, "x\n" + std::string(MAX_LINE + 1, 'b') + "\ny", false,
         MSG_LINE_WOULD_BE_TOO_BIG},
        {"a tail grown too long", "-E", longLine + "\n", 1, false, "x\nyzw", false, MSG_LINE_WOULD_BE_TOO_BIG},
        {"memory out", "-E", "abc\n", 1, false, "x\ny", true, MSG_RAN_OUT_OF_MEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{c.option, fixture(c.file)}};
        if (c.line < 0) {
            ASSERT_EQ(insert_line_after(ed.item()->topLine, "", LINE_TABS), 0);
        }
        cursor_to_line(ed, c.line < 0 ? 1 : c.line);
        if (c.atEnd) ed.press(VK_END);
        // Taken after the TABS line is in and before the failure is armed, so the comparison
        // covers nothing but the paste.
        const std::string before = texts(ed);
        const int lines = ed.line_count();
        if (c.failAllocation) inject_allocation_failure(1);
        ed.send(paste_event(c.pasted));
        // Disarmed again, so that a failure the paste did not use up cannot strike the checks
        // below or the next case.
        inject_allocation_failure(0);
        // EXPECT_EQ would print both texts on a failure, and some of these lines are nearly
        // MAX_LINE long.
        EXPECT_TRUE(texts(ed) == before);
        EXPECT_EQ(ed.line_count(), lines);
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_EQ(ed.beeps(), 1);
    }
}

// The prefix area, as the command row, takes only the first line.
TEST(Paste, OfSeveralLinesInThePrefixAreaTypesTheFirstLine) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_TAB, MOD_SHIFT);
    ed.send(paste_event("d2\nmore\n"));
    // The break ends the entry: "more" appears neither in the prefix area nor in the text, and the
    // cursor waits behind the 2.
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), "d2     ");
    EXPECT_EQ(texts(ed), "abc|def|");
    EXPECT_EQ(ed.cursor_column(), 2);
}

}  // namespace
}  // namespace pled::test
