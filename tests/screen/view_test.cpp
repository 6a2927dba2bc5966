// Keeping the cursor in view, and INFO lines put at the top of the view.
#include <gtest/gtest.h>

#include "core/helpers.h"
#include "screen/panel.h"
#include "screen_support.h"
#include "text/lines.h"

namespace pled::test {
namespace {

TEST(KeepColumnInView, OffsetAndCursorFollowTheRules) {
    // 80 columns: the text area is 73 wide, the offset at most 8100 - 73.
    struct Case {
        int cursorColumn, columnOffset, mode;
        int expectColumn, expectOffset, expectResult;
    } cases[] = {
        {20, 10, 0, 20, 10, 0},
        {100, 0, 0, 100, 31, VIEW_OFFSET_MOVED},  // the cursor on the fourth column from the right
        {83, 10, 0, 83, 14, VIEW_OFFSET_MOVED},
        {82, 10, 0, 82, 10, 0},
        {5, 10, 0, 5, 5, VIEW_OFFSET_MOVED},
        {8100, 0, 0, 8099, 8027, VIEW_COLUMN_LIMIT | VIEW_OFFSET_MOVED},
        {10, 9000, 0, 10, 10, VIEW_OFFSET_LIMITED | VIEW_OFFSET_MOVED},
        {5, 10, VIEW_MOVE_CURSOR, 10, 10, VIEW_CURSOR_MOVED},
        {100, 0, VIEW_MOVE_CURSOR, 72, 0, VIEW_CURSOR_MOVED},
        {8099, 9000, VIEW_MOVE_CURSOR, 8099, 8027, VIEW_OFFSET_LIMITED},
    };
    EditorDriver ed{{fixture("abc\n")}};
    RingItem* item = ed.item();
    for (const Case& c : cases) {
        item->cursorColumn = c.cursorColumn;
        item->columnOffset = c.columnOffset;
        EXPECT_EQ(keep_column_in_view(c.mode), c.expectResult) << c.cursorColumn << "/" << c.columnOffset;
        EXPECT_EQ(item->cursorColumn, c.expectColumn) << c.cursorColumn << "/" << c.columnOffset;
        EXPECT_EQ(item->columnOffset, c.expectOffset) << c.cursorColumn << "/" << c.columnOffset;
    }
}

TEST(KeepColumnInView, ApplyingSetsRedrawAndTheScreenColumnOverText) {
    EditorDriver ed{{fixture("abc\n")}};
    RingItem* item = ed.item();
    struct Case {
        int cursorRow, cursorX, cursorColumn, columnOffset;
        bool redraw;
        int expectX;
    } cases[] = {
        {3, 20, 100, 0, true, 7 + 100 - 31},
        {3, 20, 20, 10, false, 17},
        {3, 4, 100, 0, true, 4},   // in the prefix area the cursor stays there
        {1, 20, 100, 0, true, 20}, // on the command row too
    };
    for (const Case& c : cases) {
        ed.state().displayFlags &= ~REDRAW_ALL;
        item->cursorRow = c.cursorRow;
        item->cursorX = c.cursorX;
        item->cursorColumn = c.cursorColumn;
        item->columnOffset = c.columnOffset;
        keep_column_in_view(VIEW_APPLY);
        EXPECT_EQ((ed.state().displayFlags & REDRAW_ALL) != 0, c.redraw) << c.cursorColumn;
        EXPECT_EQ(item->cursorX, c.expectX) << c.cursorColumn;
    }
    item->cursorRow = 1;
    ed.state().displayFlags &= ~REDRAW_ALL;
}

TEST(KeepLineInView, ViewMovesOnlyWhenTheCursorLineIsNotShown) {
    // 25 rows: text rows 2 to 23, so the view from the top marker shows lines 1 to 21.
    struct Case {
        int firstShown, cursorLine;
        int expectResult, expectFirstShown;
    } cases[] = {
        {0, 21, 0, 0},
        {0, 22, 1, 20},
        {50, 1, 1, 0},   // one line above: only the marker is there
        {50, 0, 1, 0},   // the marker itself
        {50, 71, 0, 50},
        {50, 72, 1, 70},
        {50, 49, 1, 47},
    };
    EditorDriver ed{{fixture(numbered_lines(100))}};
    RingItem* item = ed.item();
    for (const Case& c : cases) {
        ed.state().displayFlags &= ~REDRAW_ALL;
        item->firstShown = line_at(c.firstShown);
        item->cursorLine = line_at(c.cursorLine);
        EXPECT_EQ(keep_line_in_view(), c.expectResult) << c.firstShown << "/" << c.cursorLine;
        EXPECT_EQ(item->firstShown, line_at(c.expectFirstShown)) << c.firstShown << "/" << c.cursorLine;
        EXPECT_EQ((ed.state().displayFlags & REDRAW_ALL) != 0, c.expectResult == 1);
    }
    view_from_top();
}

TEST(KeepLineInView, RunOfExcludedLinesCountsAsOneRow) {
    EditorDriver ed{{fixture(numbered_lines(100))}};
    RingItem* item = ed.item();
    for (int n = 2; n <= 30; ++n) set_line_flags(line_at(n), LINE_EXCLUDED, 0);
    // marker, line 1, the run, then lines 31 on: line 49 is on the last text row.
    item->firstShown = item->topLine;
    item->cursorLine = line_at(49);
    EXPECT_EQ(keep_line_in_view(), 0);
    item->cursorLine = line_at(12);  // inside the run
    EXPECT_EQ(keep_line_in_view(), 0);

    // From below: two rows above line 31 are the run and line 1.
    item->firstShown = line_at(60);
    item->cursorLine = line_at(31);
    EXPECT_EQ(keep_line_in_view(), 1);
    EXPECT_EQ(item->firstShown, line_at(1));
    item->cursorRow = 2;
    item->cursorX = 0;
    redraw_all();
    EXPECT_EQ(item->cursorRow, 4);
    view_from_top();
}

TEST(InfoLines, PendingInfoGoesToTheTopOfTheViewAndKeepsTheMessage) {
    EditorDriver ed{{fixture(numbered_lines(5))}};
    view_from_top();
    RingItem* item = ed.item();
    item->firstShown = line_at(2);
    ASSERT_EQ(copy_text("first info", &item->pendingInfo), MSG_NONE);
    ed.state().messageId = MSG_READ_INFO_MESSAGES;
    redraw_all();
    EXPECT_EQ(item->pendingInfo, nullptr);
    EXPECT_EQ(ed.state().messageId, MSG_READ_INFO_MESSAGES);
    EXPECT_EQ(ed.line_count(), 5);
    // The info line follows the line that was shown first, which leaves the view.
    EXPECT_EQ(ed.screen_row(2), padded(">INFO> first info"));
    EXPECT_EQ(ed.screen_row(3), padded("------ line 3"));
    EXPECT_EQ(line_at(3)->flags, static_cast<uint32_t>(LINE_INFO));

    // At the bottom marker the line goes in front of it.
    item->firstShown = item->bottomLine;
    ASSERT_EQ(insert_info_line("last info"), MSG_NONE);
    EXPECT_EQ(item->firstShown->next, item->bottomLine);
    redraw_all();
    EXPECT_EQ(ed.screen_row(2), padded(">INFO> last info"));
    EXPECT_EQ(ed.screen_row(3), padded("------ ===== Bottom Line ========="));
}

TEST(InfoLines, RunShownFirstStaysWhole) {
    EditorDriver ed{{fixture(numbered_lines(6))}};
    view_from_top();
    RingItem* item = ed.item();
    for (int n = 2; n <= 4; ++n) set_line_flags(line_at(n), LINE_EXCLUDED, 0);
    item->firstShown = line_at(3);  // inside the run
    ASSERT_EQ(insert_info_line("info"), MSG_NONE);
    EXPECT_EQ(item->firstShown, line_at(5));
    EXPECT_EQ(std::string(line_at(5)->text), "info");
    EXPECT_EQ(std::string(line_at(6)->text), "line 5");
    redraw_all();
    EXPECT_EQ(ed.screen_row(2), padded(">INFO> info"));
}

}  // namespace
}  // namespace pled::test
