// The text rows: each kind of line, runs of excluded lines, the cursor line,
// the marked area and the found string.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/panel.h"
#include "screen_support.h"
#include "text/lines.h"

namespace pled::test {
namespace {

// Line n reads "line n", counted from 1 like the argument of line_at, where 0 is the top marker,
// so the text on a screen row tells which line it shows.
std::string numbered_lines(int count, const char* text = "line ") {
    std::string content;
    for (int i = 1; i <= count; ++i) content += text + std::to_string(i) + "\n";
    return content;
}

// All lines are alike, so rows can differ only in their attributes; the highlight tests rely on
// that.
std::string repeated_lines(int count, const char* text) {
    std::string content;
    for (int i = 0; i < count; ++i) content += std::string(text) + "\n";
    return content;
}

// The runs of a text row: prefix, then the text area in `text` with one
// highlighted span of screen columns [from, to) (none when from == to).
std::vector<CellRun> text_row(uint8_t prefix, uint8_t text, int from = 0, int to = 0) {
    // The prefix takes screen columns 0 to 6 and the text area starts at 7, so text column c lies
    // on screen column 7 + c - columnOffset.
    std::vector<CellRun> runs{{0, 7, prefix}};
    // An empty span must give just two runs, because attribute_runs never reports an empty one.
    // The clipped-away case of the rectangle test passes 0, 0 and lands here.
    if (from >= to) {
        runs.push_back({7, 80, text});
        return runs;
    }
    // The runs beside the span are added only when they have cells. A span of 7 to 80 gives the
    // prefix and one highlighted run; an extra {7, 7} would make the comparison fail.
    if (from > 7) runs.push_back({7, from, text});
    runs.push_back({from, to, kHighlight});
    if (to < 80) runs.push_back({to, 80, text});
    return runs;
}

// The two lines stand on rows 3 and 4 between the markers on rows 2 and 5. The markers have the
// trim colour in the text area but the ordinary prefix colour.
TEST(TextRows, MarkersLinesAndBlankRowsBelow) {
    EditorDriver ed{{fixture("abc\ndef\n")}};
    view_from_top();
    redraw_all();
    EXPECT_EQ(ed.screen_row(2), padded("------ ===== Top Line ============"));
    EXPECT_EQ(ed.screen_row(3), padded("------ abc"));
    EXPECT_EQ(ed.screen_row(4), padded("------ def"));
    EXPECT_EQ(ed.screen_row(5), padded("------ ===== Bottom Line ========="));
    EXPECT_EQ(attribute_runs(ed, 2), text_row(kPrefix, kTrim));
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kPrefix, kText));
    EXPECT_EQ(attribute_runs(ed, 5), text_row(kPrefix, kTrim));
    // Text rows end at row 23, since row 24 shows the column number. A blank row is one run of
    // kBlank over all 80 columns, so its prefix area has no colour of its own either.
    for (int row = 6; row < 24; ++row) {
        EXPECT_EQ(ed.screen_row(row), padded("")) << row;
        EXPECT_EQ(attribute_runs(ed, row), (std::vector<CellRun>{{0, 80, kBlank}})) << row;
    }
}

TEST(TextRows, SpecialLinesAndPrefixEntries) {
    EditorDriver ed{{fixture("plain text\n")}};
    view_from_top();
    TextLine* after = ed.item()->topLine;
    ASSERT_EQ(insert_line_after(after, "an info line", LINE_INFO), MSG_NONE);
    ASSERT_EQ(insert_line_after(after = after->next, "not shown", LINE_TABS), MSG_NONE);
    ASSERT_EQ(insert_line_after(after = after->next, "", LINE_COLS), MSG_NONE);
    ASSERT_EQ(insert_line_after(after = after->next, "a file-list row", LINE_FLIST_ENTRY), MSG_NONE);
    TextLine* withCommand = line_at(5);
    ASSERT_EQ(std::string(withCommand->text), "plain text");
    ASSERT_EQ(create_line_command(withCommand), MSG_NONE);
    // The line command has to exist before its text is written. Exactly six characters are copied,
    // without a terminator; the seventh prefix column on the screen is a blank.
    std::memcpy(line_command(withCommand)->prefixText, "D3    ", 6);

    redraw_all();
    // Entry i belongs to screen row 2 + i. The TABS row shows the item's tabsText and not the
    // line's own "not shown", and the COLS row shows a ruler of 73 columns although its line is
    // empty.
    struct Row {
        std::string text;
        std::vector<CellRun> runs;
    } rows[] = {
        {"------ ===== Top Line ============", text_row(kPrefix, kTrim)},
        {">INFO> an info line", text_row(kBright, kTrim)},
        {"-TABS- " + std::string(ed.item()->tabsText), text_row(kBright, kTrim)},
        {"-COLS- ----+----1----+----2----+----3----+----4----+----5----+----6----+----7---",
         text_row(kBright, kTrim)},
        {"------ a file-list row", text_row(kPrefix, kFileList)},
        {"D3     plain text", text_row(kBright, kText)},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ed.screen_row(2 + i), padded(rows[i].text)) << i;
        EXPECT_EQ(attribute_runs(ed, 2 + i), rows[i].runs) << i;
    }

    // Scrolled three columns: the ruler counts from column 4, the markers
    // stay where they are.
    ed.item()->columnOffset = 3;
    // With an offset of 3, "an info line" loses "an " and "plain text" becomes "in text", while
    // the prefixes do not scroll.
    redraw_all();
    EXPECT_EQ(ed.screen_row(2), padded("------ ===== Top Line ============"));
    EXPECT_EQ(ed.screen_row(3), padded(">INFO> info line"));
    // 27 characters are 7 of prefix and 20 of ruler: the ruler begins with its columns 4 and 5,
    // "-+".
    EXPECT_EQ(ed.screen_row(5).substr(0, 27), "-COLS- -+----1----+----2---");
    EXPECT_EQ(ed.screen_row(7), padded("D3     in text"));
    EXPECT_EQ(ed.screen_row(8), padded("------ ===== Bottom Line ========="));
}

TEST(TextRows, RunOfExcludedLinesIsOneRowWithItsCount) {
    EditorDriver ed{{fixture(numbered_lines(14))}};
    view_from_top();
    for (int n = 2; n <= 13; ++n) set_line_flags(line_at(n), LINE_EXCLUDED, 0);
    // The cursor stands inside the run: drawing moves it to the run's first line.
    ed.item()->cursorLine = line_at(7);
    // Row 2 is wrong for the cursor line on purpose. It only has to be a text row, since row 1
    // would mean the command row; drawing then corrects it to 4.
    ed.item()->cursorRow = 2;
    ed.item()->cursorX = 0;
    redraw_all();

    std::string area;
    // The filler has a dash in every third of the 73 columns, beginning with the first.
    for (int i = 0; i < 73; ++i) area += i % 3 == 0 ? '-' : ' ';
    // The count text is 26 characters, the number right-aligned in the first 8, and covers the
    // last 26 columns of the filler, from text column 47 on.
    area.replace(73 - 26, 26, "      12 Line(s) Excluded ");
    EXPECT_EQ(ed.screen_row(3), padded("------ line 1"));
    EXPECT_EQ(ed.screen_row(4), "-XCLD- " + area);
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kBright, kTrim));
    EXPECT_EQ(ed.screen_row(5), padded("------ line 14"));
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    EXPECT_EQ(ed.item()->cursorRow, 4);

    // A prefix entry on the run's first line is shown in place of the marker.
    ASSERT_EQ(create_line_command(line_at(2)), MSG_NONE);
    std::memcpy(line_command(line_at(2))->prefixText, "S3    ", 6);
    redraw_all();
    EXPECT_EQ(ed.screen_row(4).substr(0, 7), "S3     ");
}

TEST(TextRows, CursorLineIsBrightUntilTheCursorLeavesIt) {
    EditorDriver ed{{fixture("abc\ndef\n")}};
    view_from_top();
    RingItem* item = ed.item();
    item->cursorLine = line_at(1);
    item->cursorRow = 2;  // drawing puts it on the row of its line
    // Screen column 8 is the prefix width 7 plus cursor column 1, at offset 0.
    item->cursorX = 8;
    item->cursorColumn = 1;
    redraw_all();
    EXPECT_EQ(item->cursorRow, 3);
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kPrefix, kBright));
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kText));
    EXPECT_EQ(ed.cursor_column(), 8);
    EXPECT_EQ(ed.cursor_row(), 3);
    // The size is 15 here and 50 further down, once INSERT_MODE is set in displayFlags.
    EXPECT_EQ(ed.cursor_size(), 15);
    // The bottom row shows the column counted from 1 in four places, so cursorColumn 1 reads "
    // 2".
    EXPECT_EQ(ed.screen_row(24).substr(17, 4), "   2");

    unshow_cursor();
    item->cursorLine = line_at(2);
    item->cursorRow = 4;
    item->cursorColumn = 2;
    item->cursorX = 9;
    ed.state().displayFlags |= INSERT_MODE;
    show_cursor();
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kPrefix, kText));
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kBright));
    EXPECT_EQ(ed.cursor_column(), 9);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_size(), 50);
    EXPECT_EQ(ed.screen_row(24).substr(17, 4), "   3");

    // On the command row no line is bright.
    item->cursorRow = 1;
    redraw_all();
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kText));
}

TEST(TextRows, CursorFallsBackToTheCommandRowWhenItsLineIsNotShown) {
    EditorDriver ed{{fixture(numbered_lines(40))}};
    view_from_top();
    RingItem* item = ed.item();
    std::strcpy(ed.state().commandLine, "some command text");
    // Offset and cursor start at values other than zero so that the reset shows. With the offset
    // back at 0 the command text is drawn from its first character.
    ed.state().commandOffset = 3;
    ed.state().commandCursor = 6;
    item->cursorLine = line_at(30);  // the view shows the marker and lines 1 to 21
    item->cursorRow = 5;
    item->cursorX = 7;
    redraw_all();
    EXPECT_EQ(item->cursorRow, 1);
    EXPECT_EQ(item->cursorX, 7);
    EXPECT_EQ(ed.state().commandOffset, 0);
    EXPECT_EQ(ed.state().commandCursor, 0);
    EXPECT_EQ(ed.cursor_column(), 7);
    EXPECT_EQ(ed.cursor_row(), 1);
    EXPECT_EQ(ed.screen_row(1), padded("Cmd==> some command text"));
    // Column 10 lies in the text area. No row may be kBright, as the cursor line is out of view.
    for (int row = 2; row < 24; ++row) EXPECT_EQ(ed.attribute(10, row), row == 2 ? kTrim : kText) << row;
}

// Marks of the tests below, on lines of "0123456789".
void set_mark(int kind, int line0, int column0, int line1, int column1) {
    // The mark lives in the global editor state and belongs to the current item, so an
    // EditorDriver must exist and the lines must already be in their final order.
    editor.markedItem = editor.currentItem;
    editor.markKind = kind;
    editor.markCorners[0] = {line_at(line0), column0};
    editor.markCorners[1] = {line_at(line1), column1};
    // The line decides the order, the column only within one line. Corners (2, 6) and (2, 3) are
    // therefore out of order, which makes corner 1 the first.
    const bool inOrder = line0 < line1 || (line0 == line1 && column0 <= column1);
    editor.markFirst = inOrder ? 0 : 1;
    editor.markLast = inOrder ? 1 : 0;
    // Left and right do not depend on the order of the corners: (1, 5) to (3, 2) has corner 0
    // first, yet left is 2 and right is 5.
    editor.markLeft = column0 < column1 ? column0 : column1;
    editor.markRight = column0 < column1 ? column1 : column0;
}

TEST(Highlights, StreamOverThreeLinesFromEveryViewPosition) {
    EditorDriver ed{{fixture(repeated_lines(40, "0123456789"))}};
    struct Case {
        int firstShown;       // line shown on row 2
        int first, last;      // corner lines (first corner column 5, last column 2)
        bool reversed;        // corner 0 is the last one
        std::vector<int> hl;  // per row from 2: 0 none, 1 from the first column, 2 whole, 3 to the last column
    } cases[] = {
        {0, 1, 3, false, {0, 1, 2, 3, 0}},
        {0, 1, 3, true, {0, 1, 2, 3, 0}},
        {2, 1, 3, false, {2, 3, 0}},     // the area begins above the view
        {3, 1, 3, false, {3, 0}},
        {4, 1, 3, false, {0, 0}},        // the whole area lies above
        {30, 1, 3, false, {0, 0}},
        {35, 1, 3, false, {0, 0}},       // found from the view before
        {2, 1, 3, false, {2, 3, 0}},
        {31, 30, 32, false, {2, 3, 0}},  // far down the file
        {0, 30, 32, false, {0, 0, 0}},   // the whole area lies below
        {20, 10, 30, true, {2, 2, 2}},   // the view lies inside the area
        {25, 10, 30, true, {2, 2, 2}},
        {29, 10, 30, true, {2, 3, 0}},
        {5, 10, 30, true, {0, 0, 0, 0, 0, 1, 2}},
    };
    // The cases share one editor, so each redraw begins with what the case before left behind.
    // Their order is part of the test.
    for (const Case& c : cases) {
        // This also puts the cursor on the command row, so no row is bright and one base colour
        // serves all lines.
        view_from_top();
        ed.item()->firstShown = line_at(c.firstShown);
        if (c.reversed) {
            set_mark(MARK_STREAM, c.last, 2, c.first, 5);
        } else {
            set_mark(MARK_STREAM, c.first, 5, c.last, 2);
        }
        redraw_all();
        for (size_t i = 0; i < c.hl.size(); ++i) {
            const int row = 2 + static_cast<int>(i);
            const uint8_t base = c.firstShown == 0 && row == 2 ? kTrim : kText;
            const std::vector<CellRun> expected[] = {
                text_row(kPrefix, base), text_row(kPrefix, base, 12, 80), text_row(kPrefix, base, 7, 80),
                text_row(kPrefix, base, 7, 10)};
            EXPECT_EQ(attribute_runs(ed, row), expected[c.hl[i]])
                << "view from " << c.firstShown << ", mark " << c.first << "-" << c.last << ", row " << row;
        }
    }
}

TEST(Highlights, RectangleAndOneLineMarksAreClippedToTheView) {
    EditorDriver ed{{fixture(repeated_lines(5, "0123456789"))}};
    // Columns 2 to 5 are marked inclusively, which gives 9 to 13 unscrolled. At offset 3 the left
    // edge would be 6 and is clipped to 7, the end is 10. At offset 6 the end falls to 7 and
    // nothing remains.
    struct Case {
        int kind;
        int line0, column0, line1, column1;
        int columnOffset;
        int from, to;  // highlighted screen columns on each marked row
        int firstRow, lastRow;
    } cases[] = {
        {MARK_RECTANGLE, 1, 5, 3, 2, 0, 9, 13, 3, 5},
        {MARK_RECTANGLE, 3, 2, 1, 5, 0, 9, 13, 3, 5},
        {MARK_RECTANGLE, 1, 5, 3, 2, 3, 7, 10, 3, 5},
        {MARK_RECTANGLE, 1, 5, 3, 2, 6, 0, 0, 3, 5},  // scrolled past the area
        {MARK_STREAM, 2, 6, 2, 3, 0, 10, 14, 4, 4},   // both corners on one line
    };
    for (const Case& c : cases) {
        view_from_top();
        ed.item()->columnOffset = c.columnOffset;
        set_mark(c.kind, c.line0, c.column0, c.line1, c.column1);
        redraw_all();
        for (int row = 3; row <= 6; ++row) {
            const bool marked = row >= c.firstRow && row <= c.lastRow;
            EXPECT_EQ(attribute_runs(ed, row), marked ? text_row(kPrefix, kText, c.from, c.to)
                                                      : text_row(kPrefix, kText))
                << "offset " << c.columnOffset << " row " << row;
        }
    }
}

TEST(Highlights, FoundStringAndItsClipping) {
    EditorDriver ed{{fixture(repeated_lines(3, "0123456789"))}};
    view_from_top();
    RingItem* item = ed.item();
    item->foundLine = line_at(2);
    // The end is column plus length: 7 + 3 to 7 + 3 + 4.
    item->foundColumn = 3;
    item->foundLength = 4;
    redraw_all();
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kText, 10, 14));
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kPrefix, kText));

    // The string covers text columns 3 to 6. At offset 5 only columns 5 and 6 are left, on screen
    // columns 7 and 8.
    item->columnOffset = 5;
    redraw_all();
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kText, 7, 9));

    // Inside a marked area, on the cursor line: one highlight over both.
    item->columnOffset = 0;
    item->cursorLine = line_at(2);
    item->cursorRow = 4;
    item->cursorX = 7;
    // The mark gives 12 to 16 and the found string 10 to 14, together 10 to 16. The bright cursor
    // line shows only outside that span.
    set_mark(MARK_RECTANGLE, 1, 5, 3, 8);
    redraw_all();
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kBright, 10, 16));
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kPrefix, kText, 12, 16));
}

TEST(Highlights, TabsLineIsNeverHighlighted) {
    EditorDriver ed{{fixture("0123456789\n")}};
    view_from_top();
    ASSERT_EQ(insert_line_after(ed.item()->topLine, "", LINE_TABS), MSG_NONE);
    set_mark(MARK_RECTANGLE, 1, 0, 2, 5);
    ed.item()->foundLine = line_at(1);
    ed.item()->foundColumn = 0;
    ed.item()->foundLength = 3;
    redraw_all();
    EXPECT_EQ(attribute_runs(ed, 3), text_row(kBright, kTrim));
    EXPECT_EQ(attribute_runs(ed, 4), text_row(kPrefix, kText, 7, 13));
}

}  // namespace
}  // namespace pled::test
