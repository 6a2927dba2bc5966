/*
 * Checks where the view stands after vertical and horizontal scrolling, by command and by key. The
 * tests load a fixture into a driven editor, scroll, and read back the item's own state (first
 * line shown, column offset) or the drawn screen. The expected numbers rest on the layout: the
 * command line on row 1, 22 text rows from 2 to 23, and 7 prefix columns before 73 text columns. A
 * page is one less than the view, 21 lines or 72 columns, so one line or column stays in sight.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;


// The text of the line shown on the first text row.
std::string first_shown(const EditorDriver& ed) { return std::string(ed.item()->firstShown->text); }

// Carries out a command typed on the command line, wherever the cursor is.
TEST(Scroll, VerticalAmountsFromTheOperandOrTheScrollAmount) {
    struct Case {
        int scrollAmount;
        const char* command;
        const char* firstShown;
    };
    // The view starts at the top marker, so the line number reached is the distance moved: a page
    // is 21, and half of it rounds down to 10. Letters after a valid operand are ignored (5X, PX),
    // a negative count turns the direction round, and 0 means a page even with an amount of 7 set.
    const Case cases[] = {
        {0, "DOWN P", "line 21"},    {0, "DOWN PAGE", "line 21"}, {0, "DOWN PX", "line 21"},
        {0, "DOWN H", "line 10"},    {0, "DOWN 5X", "line 5"},    {0, "DOWN", "line 21"},
        {0, "DOWN 0", "line 21"},    {7, "DOWN", "line 7"},       {7, "DOWN DATA", "line 7"},
        {7, "DOWN C", "line 21"},    {7, "DOWN 0", "line 21"},    {7, "DOWN 3", "line 3"},
        {0, "UP -4", "line 4"},      {0, "DOWN 99999999999", "line 200"},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that the view starts at the top marker again.
        EditorDriver ed{{"-E", fixture(numbered_lines(200))}};
        ed.state().scrollAmount = c.scrollAmount;
        run(ed, c.command);
        EXPECT_EQ(first_shown(ed), c.firstShown) << c.command << " with amount " << c.scrollAmount;
        EXPECT_EQ(ed.message(), MSG_NONE) << c.command;
    }
}

TEST(Scroll, MaxGoesToTheTopOrTheLastPageAndTheCursorToTheCommandRow) {
    EditorDriver ed{{"-E", fixture(numbered_lines(100))}};
    run(ed, "DOWN MAX");
    EXPECT_THAT(ed.screen_row(23), StartsWith("------ ===== Bottom Line"));
    EXPECT_THAT(ed.screen_row(22), HasSubstr("line 100"));
    EXPECT_EQ(ed.cursor_row(), 1);
    EXPECT_EQ(ed.cursor_column(), 7);
    run(ed, "UP M");
    EXPECT_THAT(ed.screen_row(2), StartsWith("------ ===== Top Line"));
    EXPECT_EQ(ed.cursor_row(), 1);
}

TEST(Scroll, DownStopsWithTheLastLineInView) {
    EditorDriver ed{{"-E", fixture(numbered_lines(50))}};
    run(ed, "DOWN 1000");
    EXPECT_THAT(ed.screen_row(2), HasSubstr("line 50"));
    EXPECT_THAT(ed.screen_row(3), StartsWith("------ ===== Bottom Line"));
    run(ed, "UP 1000");
    EXPECT_THAT(ed.screen_row(2), StartsWith("------ ===== Top Line"));
}

TEST(Scroll, CursorScrollingMakesTheCursorLineTheEdgeOfTheView) {
    EditorDriver ed{{"-E", fixture(numbered_lines(100))}};
    for (int i = 0; i < 9; ++i) ed.press(VK_DOWN);
    ASSERT_EQ(ed.item()->cursorRow, 10);
    ASSERT_EQ(std::string(ed.item()->cursorLine->text), "line 8");
    ed.press(VK_NEXT);
    EXPECT_EQ(first_shown(ed), "line 8");
    EXPECT_EQ(ed.cursor_row(), 2);
    // On the first text row the cursor line is at that edge already: a page.
    ed.press(VK_NEXT);
    EXPECT_EQ(first_shown(ed), "line 29");
    // Up with the cursor above the last text row puts its line there.
    for (int i = 0; i < 4; ++i) ed.press(VK_DOWN);
    ASSERT_EQ(std::string(ed.item()->cursorLine->text), "line 32");
    ed.press(VK_PRIOR);
    EXPECT_EQ(ed.cursor_row(), 23);
    EXPECT_THAT(ed.screen_row(23), HasSubstr("line 32"));
    // 21 rows above row 23: 32 - 21 = 11.
    EXPECT_EQ(first_shown(ed), "line 11");
}

TEST(Scroll, AnExcludedRunCountsAsOneLine) {
    EditorDriver ed{{"-E", fixture(numbered_lines(60))}};
    TextLine* line = ed.item()->topLine->next;  // line 1
    for (TextLine* hidden = line->next; std::string(hidden->text) != std::string("line 32"); hidden = hidden->next) {
        set_line_flags(hidden, LINE_EXCLUDED, 0);
    }
    run(ed, "DOWN 1");
    EXPECT_EQ(first_shown(ed), "line 1");
    run(ed, "DOWN 1");
    EXPECT_EQ(first_shown(ed), "line 2");
    EXPECT_THAT(ed.screen_row(2), HasSubstr("30 Line(s) Excluded"));
    run(ed, "DOWN 1");
    EXPECT_EQ(first_shown(ed), "line 32");
    run(ed, "UP 1");
    EXPECT_EQ(first_shown(ed), "line 2");
    run(ed, "UP 2");
    EXPECT_THAT(ed.screen_row(2), StartsWith("------ ===== Top Line"));
}

TEST(Scroll, HorizontalLimitsBeepOnlyOnTheRight) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    const int beeps = ed.beeps();
    run(ed, "RIGHT 9000");
    // The furthest offset still fills the 73 text columns from the line buffer.
    EXPECT_EQ(ed.item()->columnOffset, LINE_BUFFER - 73);
    EXPECT_EQ(ed.beeps(), beeps + 1);
    run(ed, "LEFT 9000");
    EXPECT_EQ(ed.item()->columnOffset, 0);
    EXPECT_EQ(ed.beeps(), beeps + 1);
    run(ed, "RIGHT 99999999999");
    EXPECT_EQ(ed.item()->columnOffset, LINE_BUFFER - 73);
    // RIGHT M is a page width; LEFT M goes back to column 1.
    run(ed, "LEFT M");
    run(ed, "RIGHT M");
    EXPECT_EQ(ed.item()->columnOffset, 72);
    run(ed, "RIGHT H");
    // Half a page is 36 columns: 72 + 36 = 108, and LEFT -8 then adds 8.
    EXPECT_EQ(ed.item()->columnOffset, 108);
    run(ed, "LEFT -8");
    EXPECT_EQ(ed.item()->columnOffset, 116);
    run(ed, "LEFT MAX");
    EXPECT_EQ(ed.item()->columnOffset, 0);
}

TEST(Scroll, HorizontalCursorScrolling) {
    EditorDriver ed{{"-E", fixture(std::string(300, 'a') + "\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    // The first 7 presses cross the prefix area, the other 13 reach text column 13.
    for (int i = 0; i < 7 + 13; ++i) ed.press(VK_RIGHT);
    ASSERT_EQ(ed.item()->cursorColumn, 13);
    // RIGHT (F8): the cursor's column becomes the first column shown.
    ed.press(VK_F8);
    EXPECT_EQ(ed.item()->columnOffset, 13);
    EXPECT_EQ(ed.cursor_column(), 7);
    EXPECT_EQ(ed.item()->cursorColumn, 13);
    // LEFT (F7): the cursor's column becomes the last column shown.
    for (int i = 0; i < 60; ++i) ed.press(VK_RIGHT);
    ASSERT_EQ(ed.cursor_column(), 67);
    ed.press(VK_F7);
    // The cursor is at text column 13 + 60 = 73; to show it last, the view starts at 73 - 72 = 1.
    EXPECT_EQ(ed.item()->columnOffset, 1);
    EXPECT_EQ(ed.cursor_column(), 79);
    EXPECT_EQ(ed.item()->cursorColumn, 73);
    // LEFT MAX takes the cursor to the first column with the view.
    run(ed, "LEFT M");
    EXPECT_EQ(ed.item()->columnOffset, 0);
    EXPECT_EQ(ed.item()->cursorColumn, 0);
}

TEST(Scroll, ScrollSetsTheAmountFromANumberOnly) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    run(ed, "SCROLL 12");
    EXPECT_EQ(ed.state().scrollAmount, 12);
    EXPECT_EQ(ed.screen_row(24).substr(50, 9), "  12:Scrl");
    run(ed, "SCROLL PAGE");
    // A word clears the amount to 0, which the bottom row shows as CRSR.
    EXPECT_EQ(ed.state().scrollAmount, 0);
    EXPECT_EQ(ed.screen_row(24).substr(50, 9), "CRSR:Scrl");
}

TEST(Scroll, TheLineUnderEditIsEndedFirst) {
    EditorDriver ed{{"-E", fixture(numbered_lines(60))}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    for (int i = 0; i < 7 + 6; ++i) ed.press(VK_RIGHT);
    ed.type("x  ");
    ASSERT_NE(ed.item()->editLine, nullptr);
    ed.press(VK_NEXT);
    EXPECT_EQ(ed.item()->editLine, nullptr);
    // Ending the edit puts the typed x into the line and drops the two blanks after it.
    EXPECT_EQ(ed.text_of_line(1), "line 1x");
}

}  // namespace
}  // namespace pled::test
