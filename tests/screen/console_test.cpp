// The console operations: geometry, cursor sizes, cells and their colours,
// the end of the program and a change of size.
#include <gtest/gtest.h>

#include "screen/console_ops.h"
#include "screen/panel.h"
#include "screen_support.h"

namespace pled::test {
namespace {

// Starts the editor on a console of a chosen size, makes a drawing call, a resize or key presses,
// and compares the state and the recorded cells, attributes and cursor with worked-out values. A
// driver has to exist before line_at, view_from_top or a drawing call is used, since these work on
// the state of the running editor. The numbers come from one layout: title on row 0, command on
// row 1, text from row 2, status below it, and a prefix of seven columns before the text.
TEST(Console, GeometryAndCursorSizesFollowTheConsole) {
    struct Case {
        int columns, rows;
        // The text width is the columns less the seven of the prefix (132 - 7 = 125), and the last
        // row counts from 0 (41 rows give 40). The normal cursor is 15 at 40 rows and 25 at 41, so
        // the last two cases stand on either side of that step.
        int textWidth, lastRow, normalCursor;
    } cases[] = {
        {80, 25, 73, 24, 15},
        {80, 50, 73, 49, 25},
        {132, 41, 125, 40, 25},
        {100, 40, 93, 39, 15},
    };
    fixture("abc\n");
    for (const Case& c : cases) {
        EditorDriver ed{{"fixture.txt"}, ConsoleSetup{c.columns, c.rows}};
        EXPECT_EQ(ed.state().screenWidth, c.columns);
        EXPECT_EQ(ed.state().textWidth, c.textWidth);
        EXPECT_EQ(ed.state().lastRow, c.lastRow);
        EXPECT_EQ(ed.state().normalCursorSize, c.normalCursor);
        EXPECT_EQ(ed.state().insertCursorSize, 50);
        place_cursor(3, 4, false);
        EXPECT_EQ(ed.cursor_size(), c.normalCursor);
        place_cursor(3, 4, true);
        EXPECT_EQ(ed.cursor_size(), 50);
    }
}

TEST(Console, CellsTakeTheColoursOfTheirElementsAndNeverWrap) {
    EditorDriver ed{{fixture("abc\n")}};
    ed.state().colourValues[TRIMFG] = 14;
    ed.state().colourValues[TRIMBG] = 1;
    EXPECT_EQ(cell_attribute(TRIMFG, TRIMBG), 1 * 16 + 14);
    // Only columns 77 to 79 are left on the row, so three of the six characters fit. The rest must
    // be dropped and not run on into row 11.
    write_cells(77, 10, "abcdef", 6, TRIMFG, TRIMBG);
    EXPECT_EQ(ed.screen_row(10).substr(77), "abc");
    EXPECT_EQ(ed.attribute(79, 10), 0x1E);
    EXPECT_EQ(ed.screen_row(11)[0], ' ');
    // A start left of the screen cuts from the front: w and x would fall on columns -2 and -1, so
    // y lands on column 0.
    write_cells(-2, 12, "wxyz", 4, TRIMFG, TRIMBG);
    EXPECT_EQ(ed.screen_row(12).substr(0, 3), "yz ");
    write_cells(0, 25, "off", 3, TRIMFG, TRIMBG);  // below the last row: nothing
}

TEST(Console, EndLeavesABlankScreenInTheColoursOfTheStart) {
    {
        // The inner scope ends the driver, and the program with it, before the recording is read.
        // The check of row 2 shows that there was text to blank.
        EditorDriver ed{{fixture("abc\n")}, ConsoleSetup{80, 50, false, 0x1F}};
        ASSERT_TRUE(ed.running());
        EXPECT_NE(ed.screen_row(2), padded(""));
    }
    const RecordingConsole& console = recording_console();
    EXPECT_TRUE(console.wasClosed);
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(console.row_text(row), padded("")) << row;
        EXPECT_EQ(console.attribute_at(0, row), 0x1F) << row;
        EXPECT_EQ(console.attribute_at(79, row), 0x1F) << row;
    }
    EXPECT_EQ(console.cursorColumn, 0);
    EXPECT_EQ(console.cursorRow, 0);
    EXPECT_EQ(console.cursorSize, 25);
}

TEST(Console, ResizeRedrawsAtTheNewSizeWithTheCursorInView) {
    std::string content;
    for (int i = 1; i <= 60; ++i) content += std::string(90, 'a' + i % 26) + "\n";
    EditorDriver ed{{fixture(content)}, ConsoleSetup{120, 50}};
    RingItem* item = ed.item();
    view_from_top();
    item->cursorLine = line_at(40);
    item->cursorRow = 42;
    item->cursorColumn = 70;
    item->cursorX = 77;
    redraw_all();
    ASSERT_EQ(item->cursorRow, 42);

    ed.resize(40, 25);
    EXPECT_EQ(ed.state().screenWidth, 40);
    EXPECT_EQ(ed.state().textWidth, 33);
    EXPECT_EQ(ed.state().lastRow, 24);
    EXPECT_EQ(ed.state().normalCursorSize, 15);
    // The line comes to the third text row, the column to the fourth from the right.
    EXPECT_EQ(item->firstShown, line_at(38));
    EXPECT_EQ(item->cursorRow, 4);
    // Column 70 does not fit into 33 columns, so the offset becomes 41 and the cursor goes to
    // screen column 36.
    EXPECT_EQ(item->columnOffset, 70 - 33 + 4);
    EXPECT_EQ(item->cursorX, 70 - 41 + 7);
    EXPECT_EQ(ed.cursor_column(), 36);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.screen_row(0), "EDIT:  fixture.txt ---------------------");
    EXPECT_EQ(ed.screen_row(24).substr(17, 11), "  71:CsrCol");
    EXPECT_EQ(ed.screen_row(4), "------ " + std::string(33, 'a' + 40 % 26));

    ed.resize(100, 30);
    EXPECT_EQ(ed.state().lastRow, 29);
    EXPECT_EQ(ed.screen_row(0).size(), 100u);
    EXPECT_EQ(ed.screen_row(0).back(), '-');
    EXPECT_EQ(ed.screen_row(29).substr(21, 7), ":CsrCol");
}

TEST(Console, OnAFewTextRowsTheCursorStaysInTheText) {
    // 3 rows are drawn as 4 (the status row beyond the screen): one text row.
    const struct {
        int rows;
        int cursorRow;
    } cases[] = {{3, 2}, {4, 2}, {5, 3}, {6, 4}};
    // The cursor line takes the third text row if there is one (6 rows: row 4), else the last text
    // row (5 rows: row 3).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        EditorDriver ed{{fixture(numbered_lines(30))}};
        for (int i = 0; i < 10; ++i) ed.press(VK_DOWN);
        ed.press(VK_TAB);
        RingItem* item = ed.item();
        ASSERT_EQ(item->cursorLine, line_at(9));
        ASSERT_EQ(item->cursorRow, 11);

        ed.resize(80, c.rows);
        EXPECT_EQ(item->cursorLine, line_at(9));
        EXPECT_EQ(item->cursorRow, c.cursorRow);
        EXPECT_EQ(item->cursorX, 7);
        EXPECT_EQ(ed.cursor_row(), c.cursorRow);
        EXPECT_EQ(ed.screen_row(c.cursorRow), padded("------ line 9"));
        ed.press(VK_DOWN);
        EXPECT_EQ(item->cursorLine, line_at(10));
        EXPECT_EQ(ed.screen_row(item->cursorRow), padded("------ line 10"));
        ed.press(VK_UP);
        ed.press(VK_UP);
        EXPECT_EQ(item->cursorLine, line_at(8));
        EXPECT_EQ(ed.screen_row(item->cursorRow), padded("------ line 8"));

        // Grown again, the view keeps its first line and the cursor its line.
        const TextLine* first = item->firstShown;
        ed.resize(80, 25);
        EXPECT_EQ(item->firstShown, first);
        EXPECT_EQ(item->cursorLine, line_at(8));
        EXPECT_GE(item->cursorRow, 2);
        EXPECT_EQ(ed.cursor_row(), item->cursorRow);
        EXPECT_EQ(ed.screen_row(item->cursorRow), padded("------ line 8"));
        ed.type("x");
        EXPECT_EQ(ed.text_of_line(8), "xine 8");
    }
}

}  // namespace
}  // namespace pled::test
