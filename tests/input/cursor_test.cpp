// Cursor movement on the command row, in the prefix area and over the text,
// tab stops, and the checks that keep the cursor on a line.
#include <gtest/gtest.h>

#include <string>

#include "core/helpers.h"
#include "input/cursor.h"
#include "input/input_keys.h"
#include "text/lines.h"

namespace pled::test {
namespace {

// Line n holds the text "Ln", so a test can read any screen row from column 7 and know which line
// the view shows there. A count of 3 gives L1, L2 and L3; 0 gives an empty file.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\n";
    return text;
}

// The prefix area fills screen columns 0 to 6 and the text starts at column 7. Four Rights put the
// cursor at column 11; the first Home stops at 7 and the second at 0, both on row 3.
TEST(CursorHome, GoesToTextColumnZeroThenToThePrefixArea) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 4, VK_RIGHT);
    ed.press(VK_HOME);
    EXPECT_EQ(ed.cursor_column(), 7);
    ed.press(VK_HOME);
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(ed.cursor_row(), 3);
}

TEST(CursorHome, ShiftAndCtrlGoToTheCommandRowCtrlAlsoScrollsBack) {
    for (uint32_t modifiers : {uint32_t{MOD_SHIFT}, uint32_t{MOD_LEFT_CTRL}}) {
        SCOPED_TRACE(modifiers);
        EditorDriver ed{{"-E", fixture(std::string(200, 'a') + "\n")}};
        // The two leading blanks matter: the cursor must land on the D at offset 2. As the command
        // is also scrolled by 2, the screen column is 2 - 2 + 7 = 7.
        ed.type("  DOWN");
        cursor_to_line(ed, 1);
        ed.press(VK_END);
        // Without a scrolled view the checks on the column offset below would prove nothing.
        ASSERT_GT(ed.item()->columnOffset, 0);
        ed.press(VK_HOME, modifiers);
        EXPECT_EQ(ed.cursor_row(), 1);
        // The first non-blank of the command, which is shown from there.
        EXPECT_EQ(ed.state().commandCursor, 2);
        EXPECT_EQ(ed.state().commandOffset, 2);
        EXPECT_EQ(ed.cursor_column(), 7);
        const bool ctrl = modifiers & MOD_CTRL;
        // Comparing with ctrl tests both directions: Ctrl must bring the view and the text cursor
        // back to column 0, while Shift must leave both where they were.
        EXPECT_EQ(ed.item()->columnOffset == 0, ctrl);
        EXPECT_EQ(ed.item()->cursorColumn == 0, ctrl);
    }
}

TEST(CursorDown, OnTheLastRowScrollsByOneAnExcludedGroupCountingAsOne) {
    EditorDriver ed{{"-E", fixture(numbered_lines(40))}};
    // Lines 2 to 4 form an excluded group: one row.
    TextLine* line = ed.item()->topLine->next->next;
    for (int i = 0; i < 3; ++i, line = line->next) set_line_flags(line, LINE_EXCLUDED, 0);
    // The flags were set directly on the lines and not through a key, so the screen has to be
    // marked for redrawing here.
    ed.state().displayFlags |= REDRAW_ALL;
    // The number counts shown rows below the top line, not file lines. Row 2 + 21 = 23 shows L23,
    // because the excluded group puts three lines on one row.
    cursor_to_line(ed, 21);
    ASSERT_EQ(ed.cursor_row(), 23);  // the last text row of 25 rows
    EXPECT_EQ(ed.screen_row(23).substr(7, 3), "L23");
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.cursor_row(), 23);
    EXPECT_EQ(ed.screen_row(23).substr(7, 3), "L24");
    EXPECT_EQ(ed.screen_row(2).substr(7, 3), "L1 ");
    // This step moves L1 off the screen and the group to row 2. The next one must drop the whole
    // group at once, so that row 2 goes from the group straight to L5.
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.screen_row(2).substr(0, 7), "-XCLD- ");
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.screen_row(2).substr(7, 3), "L5 ");
    EXPECT_EQ(ed.screen_row(23).substr(7, 3), "L26");
}

TEST(CursorDown, CtrlScrollsTheViewUnderTheCursor) {
    EditorDriver ed{{"-E", fixture(numbered_lines(40))}};
    cursor_to_line(ed, 3);
    ed.press(VK_DOWN, MOD_LEFT_CTRL);
    // L3 was on row 5 with the top line on row 2. The cursor keeps its row while the text moves up
    // by one, so it now stands on L4.
    EXPECT_EQ(ed.cursor_row(), 5);
    EXPECT_EQ(ed.screen_row(2).substr(7, 2), "L1");
    EXPECT_EQ(ed.screen_row(5).substr(7, 2), "L4");
    ed.press(VK_UP, MOD_LEFT_CTRL);
    EXPECT_EQ(ed.screen_row(2).substr(7, 8), "===== To");
    EXPECT_EQ(ed.screen_row(ed.cursor_row()).substr(7, 2), "L3");
}

TEST(CursorDown, OnTheBottomLineBeeps) {
    EditorDriver ed{{"-E", fixture("a\n")}};
    cursor_to_line(ed, 2);
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(CursorUp, FromTheTopLineToTheCommandRowAtTheSameColumn) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("LOCATE 5");
    cursor_to_line(ed, 0);
    press_times(ed, 3, VK_RIGHT);
    ed.press(VK_UP);
    EXPECT_EQ(ed.cursor_row(), 1);
    // Three Rights from column 7 give column 10, and Up keeps it, which is offset 10 - 7 = 3 in
    // the unscrolled command.
    EXPECT_EQ(ed.cursor_column(), 10);
    EXPECT_EQ(ed.state().commandCursor, 3);
    ed.press(VK_UP);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(CursorUp, FromThePrefixAreaOfTheTopLineEntersTheCommandTextAtItsStart) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // From the start of an empty command row Down goes to column 0 of the prefix area. Right then
    // makes it column 1, so the 7 expected after Up can't be a column that was merely kept.
    ed.press(VK_DOWN);
    ed.press(VK_RIGHT);
    ed.press(VK_UP);
    EXPECT_EQ(ed.cursor_row(), 1);
    EXPECT_EQ(ed.cursor_column(), 7);
}

TEST(CursorDown, FromTheCommandRowKeepsTheScreenColumnOverText) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}};
    ed.type("xyz");
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.cursor_row(), 2);
    EXPECT_EQ(ed.cursor_column(), 10);
    EXPECT_EQ(ed.item()->cursorColumn, 3);
}

TEST(CursorRight, ScrollsAtTheRightEdgeAndBeepsPastTheLastColumn) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 73, VK_RIGHT);  // one past the 73 shown columns
    EXPECT_EQ(ed.item()->cursorColumn, 73);
    // The view shows text columns 0 to 72 on screen columns 7 to 79. Scrolling by 4 puts column 73
    // at 73 - 4 + 7 = 76, which leaves three columns free to its right.
    EXPECT_EQ(ed.item()->columnOffset, 4);
    EXPECT_EQ(ed.cursor_column(), 76);

    // Setting the position directly saves thousands of key presses, but the three fields must
    // agree: cursorX is cursorColumn less columnOffset, plus 7 for the prefix area.
    ed.item()->cursorColumn = MAX_LINE;
    ed.item()->columnOffset = LINE_BUFFER - 73;
    ed.item()->cursorX = MAX_LINE - ed.item()->columnOffset + 7;
    ed.press(VK_RIGHT);
    EXPECT_EQ(ed.item()->cursorColumn, MAX_LINE);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(CursorLeft, ScrollsBackAtTheFirstShownColumnThenEntersThePrefixArea) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    press_times(ed, 73, VK_RIGHT);
    ed.press(VK_HOME);
    ed.press(VK_RIGHT);
    ed.press(VK_RIGHT, MOD_LEFT_CTRL);  // the view moves with the cursor
    // The cursor is now on text column 2 with the view starting at 1, so one Left can still move
    // on the screen before the next has to scroll.
    EXPECT_EQ(ed.item()->columnOffset, 1);
    EXPECT_EQ(ed.cursor_column(), 8);
    ed.press(VK_LEFT);
    EXPECT_EQ(ed.cursor_column(), 7);
    EXPECT_EQ(ed.item()->columnOffset, 1);
    ed.press(VK_LEFT);  // at column 7 the text scrolls back
    EXPECT_EQ(ed.item()->columnOffset, 0);
    EXPECT_EQ(ed.cursor_column(), 7);
    ed.press(VK_LEFT);
    EXPECT_EQ(ed.cursor_column(), 6);
    // Six of these presses go from column 6 to 0; the seventh has nowhere to go and causes the
    // single beep.
    press_times(ed, 7, VK_LEFT);
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(CursorRight, FromThePrefixAreaEntersTheTextAtTheFirstShownColumn) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    press_times(ed, 7, VK_RIGHT);
    EXPECT_EQ(ed.cursor_column(), 7);
    EXPECT_EQ(ed.item()->cursorColumn, 0);
}

TEST(CursorEnd, GoesPastTheLastNonBlankAndBringsItIntoView) {
    EditorDriver ed{{"-E", fixture("abc   \n" + std::string(100, 'x') + "\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    EXPECT_EQ(ed.item()->cursorColumn, 3);
    ed.press(VK_DOWN);
    ed.press(VK_END);
    EXPECT_EQ(ed.item()->cursorColumn, 100);
    // 100 - 31 + 7 = 76, the same place near the right edge as when Right scrolls the view.
    EXPECT_EQ(ed.item()->columnOffset, 31);
    ed.press(VK_UP);
    ed.press(VK_END);  // left of the view: the view goes back
    EXPECT_EQ(ed.item()->columnOffset, 0);
    EXPECT_EQ(ed.cursor_column(), 10);
    ed.press(VK_HOME);
    ed.press(VK_END, MOD_LEFT_CTRL);  // Ctrl+End does nothing
    EXPECT_EQ(ed.cursor_column(), 7);
}

TEST(CommandCursor, CursorKeysScrollTheCommandTextWithAMargin) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type(std::string(100, 'c') + "  ");
    EXPECT_EQ(ed.state().commandCursor, 102);
    // The command scrolls as the text does: 102 - 33 + 7 = 76. End later stops at 100, before the
    // two typed blanks, and so needs an offset of only 31.
    EXPECT_EQ(ed.state().commandOffset, 33);
    ed.press(VK_HOME);
    EXPECT_EQ(ed.state().commandCursor, 0);
    EXPECT_EQ(ed.state().commandOffset, 0);
    ed.press(VK_END);
    EXPECT_EQ(ed.state().commandCursor, 100);
    EXPECT_EQ(ed.state().commandOffset, 31);
    EXPECT_EQ(ed.cursor_column(), 76);
    // The cursor goes from 100 to 34, which is 3 past the offset of 31. That is close enough to
    // scroll by one, while 35, one press earlier, was not.
    press_times(ed, 66, VK_LEFT);  // within 3 columns of the left edge
    EXPECT_EQ(ed.state().commandOffset, 30);
    ed.press(VK_HOME);
    ed.press(VK_LEFT);
    EXPECT_EQ(ed.beeps(), 1);
}

TEST(CommandCursor, TabGoesByEightsAndHomeFindsTheFirstNonBlank) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("   x");
    ed.press(VK_HOME);
    EXPECT_EQ(ed.state().commandCursor, 3);
    ed.press(VK_TAB);
    EXPECT_EQ(ed.state().commandCursor, 8);
    ed.press(VK_TAB);
    EXPECT_EQ(ed.state().commandCursor, 16);
    ed.press(VK_TAB, MOD_SHIFT);
    ed.press(VK_TAB, MOD_SHIFT);
    // The first two go back to 8 and 0. This third one stays at 0 without a beep, unlike Left at
    // the start of the command.
    ed.press(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(ed.state().commandCursor, 0);
    EXPECT_EQ(ed.beeps(), 0);
}

// Tab stops come from the item's TABS text; past it, every multiple of 8.
TEST(TabKey, StopsAtTheTabsTextAndThenAtMultiplesOfEight) {
    // Each star marks a stop at its own index: "*   *     *" has stops at 0, 4 and 10, and from 10
    // the next is 16. Blanks after the last star count as well: in "*   *  ", seven characters
    // long, the search from 4 runs to the end and stops at 7. Backwards from 16 the star at 10 is
    // found before the multiple 8.
    struct Case {
        const char* tabs;
        bool backwards;
        int from;
        int stop;
    } const cases[] = {
        {"*", false, 0, 8},          {"*", false, 8, 16},          {"*", false, 13, 16},
        {"*   *     *", false, 0, 4}, {"*   *     *", false, 4, 10}, {"*   *     *", false, 10, 16},
        {"*   *     *", false, 6, 10}, {"*   *  ", false, 4, 7},
        {"*", true, 16, 8},          {"*", true, 8, 0},            {"*", true, 5, 0},
        {"*   *     *", true, 16, 10}, {"*   *     *", true, 10, 4}, {"*   *     *", true, 7, 4},
        {"*   *     *", true, 4, 0},   {"*   *     *", true, 30, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tabs) + (c.backwards ? " back from " : " from ") + std::to_string(c.from));
        EditorDriver ed{{"-E", fixture("abc\n")}};
        RingItem* item = ed.item();
        // The item holds its own copy of the text, so the old one is released before the pointer
        // is replaced.
        release(item->tabsText);
        ASSERT_EQ(copy_text(c.tabs, &item->tabsText), 0);
        cursor_to_line(ed, 1);
        press_times(ed, c.from, VK_RIGHT);
        ed.press(VK_TAB, c.backwards ? uint32_t{MOD_SHIFT} : 0u);
        EXPECT_EQ(item->cursorColumn, c.stop);
        // Outside insert mode Tab must only move the cursor, even past the end of the text.
        EXPECT_EQ(ed.text_of_line(1), "abc");
    }
}

TEST(TabKey, StopsTypedOnTheTabsLineTakeEffectWithoutModifyingTheFile) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ASSERT_EQ(insert_line_after(ed.item()->topLine, "", LINE_TABS), 0);
    ed.state().displayFlags |= REDRAW_ALL;
    cursor_to_line(ed, 1);  // the TABS line, shown first
    press_times(ed, 5, VK_RIGHT);
    ed.type("*");
    ed.press(VK_END);
    EXPECT_EQ(ed.item()->cursorColumn, 6);
    // The line was inserted with empty text, yet a star shows at column 0 beside the one typed at
    // column 5.
    EXPECT_EQ(ed.screen_row(3).substr(0, 14), "-TABS- *    * ");
    // Leaving the line ends its edit; the Tab below then finds the new stop at 5 instead of going
    // on to 8.
    ed.press(VK_DOWN);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    ed.press(VK_HOME);
    ed.press(VK_TAB);
    EXPECT_EQ(ed.item()->cursorColumn, 5);
}

TEST(TabKey, NoForwardMoveNearTheEndOfTheLine) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    RingItem* item = ed.item();
    item->cursorColumn = MAX_LINE - 5;
    item->columnOffset = item->cursorColumn - 10;
    // Ten columns into the view plus 7 for the prefix area, in step with the two fields set above.
    item->cursorX = 17;
    ed.press(VK_TAB);
    EXPECT_EQ(item->cursorColumn, MAX_LINE - 5);
}

TEST(TabKey, BackwardsFromColumnZeroAndBetweenPrefixAndText) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(ed.cursor_column(), 0);
    ed.press(VK_RIGHT);
    ed.press(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(ed.cursor_column(), 0);
    ed.press(VK_TAB);
    EXPECT_EQ(ed.cursor_column(), 7);
}

TEST(TabKey, InInsertModeFillsWithBlanksAndTakesOnlyBlanksBack) {
    EditorDriver ed{{"-E", fixture("ab\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_INSERT);
    ed.press(VK_TAB);
    EXPECT_EQ(ed.item()->cursorColumn, 8);
    ed.type("y");
    // Tab put eight blanks before "ab" and y followed them. Left then places the cursor on y, so
    // that Shift+Tab has just those blanks before it to take back.
    EXPECT_EQ(ed.text_of_line(1), "        yab");
    ed.press(VK_LEFT);
    ed.press(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(ed.text_of_line(1), "yab");
    EXPECT_EQ(ed.item()->cursorColumn, 0);
    ed.press(VK_RIGHT);
    ed.press(VK_RIGHT);
    ed.press(VK_TAB, MOD_SHIFT);  // y and a are no blanks
    EXPECT_EQ(ed.text_of_line(1), "yab");
    EXPECT_EQ(ed.item()->cursorColumn, 2);
    EXPECT_EQ(ed.beeps(), 1);
    // With Ctrl, Tab only moves.
    ed.press(VK_TAB, MOD_LEFT_CTRL);
    EXPECT_EQ(ed.item()->cursorColumn, 8);
    EXPECT_EQ(ed.text_of_line(1), "yab");
}

TEST(CursorCommands, ToTextReturnsToTheLineAndColumnToCommandGoesHome) {
    EditorDriver ed{{"-E", fixture(numbered_lines(60))}};
    cursor_to_line(ed, 3);
    press_times(ed, 2, VK_RIGHT);
    ed.press(VK_NEXT, MOD_LEFT_CTRL);  // the last page: the cursor goes to the command row
    ASSERT_EQ(ed.cursor_row(), 1);
    // A message left standing lets the test see that cursor_to_text clears it.
    ed.state().messageId = MSG_STRING_NOT_FOUND;
    cursor_to_text();
    ed.press(VK_SHIFT, MOD_SHIFT);  // lets the driver redraw
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.screen_row(ed.cursor_row()).substr(7, 2), "L3");
    // The line and column come back but the view is laid out anew: L3 was on row 5 before the page
    // change and is on row 4 now.
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_column(), 9);

    cursor_to_command();
    EXPECT_EQ(ed.cursor_row(), 1);
    EXPECT_EQ(ed.cursor_column(), 7);
}

TEST(CursorChecks, AFailedEndOfTheEditKeepsTheCursorOnItsLine) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    cursor_to_line(ed, 1);
    ed.type("x");
    // The typed x is still in the edit, and Down has to store it before leaving the line. The next
    // allocation fails, so the move must be given up or the change would be lost.
    inject_allocation_failure(1);
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(ed.cursor_row(), 3);
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->editLine);
    // The failure was used up by the first try, so the same key now stores "xbc" and moves on.
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.text_of_line(1), "xbc");
}

TEST(CursorRows, MovingHighlightsOnlyTheNewCursorLine) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    cursor_to_line(ed, 1);
    // The arguments are column, then row. The value is taken before the move, so the test depends
    // on no particular colour, only on the highlight passing from row 3 to row 4.
    const uint8_t highlighted = ed.attribute(7, 3);
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.attribute(7, 4), highlighted);
    EXPECT_NE(ed.attribute(7, 3), highlighted);
}

}  // namespace
}  // namespace pled::test
