// Marking with Alt+M, copying, cutting, deleting, blanking and the six paste
// modes, driven by the keys a user presses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/helpers.h"
#include "files/ring.h"
#include "input/input_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;

constexpr uint32_t ALT = MOD_LEFT_ALT;
constexpr uint32_t CTRL = MOD_LEFT_CTRL;

std::string clipboard(const EditorDriver& ed) { return ed.state().clipboard ? ed.state().clipboard : "<none>"; }

// The cursor over text column `column` of the nth line.
void go_to(EditorDriver& ed, int line, int column) {
    // Shift+Home goes to the command row, which gives the walk a known start. The Right presses
    // then count from text column 0, so columns here are zero-based while lines begin at 1.
    ed.press(VK_HOME, MOD_SHIFT);
    cursor_to_line(ed, line);
    press_times(ed, column, VK_RIGHT);
}

// The first call sets one corner and the second completes the area; MOD_SHIFT on the second makes
// it a rectangle instead of a stream. Both corners belong to the area.
void mark_at(EditorDriver& ed, int line, int column, uint32_t modifiers = 0) {
    go_to(ed, line, column);
    ed.press('M', ALT | modifiers);
}

// The editor's state owns the clipboard as a malloc block, so the old one is released with free
// and the new one is allocated to match. The extra byte carries the terminating zero.
void put_in_clipboard(EditorDriver& ed, const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(ed.state().clipboard);
    ed.state().clipboard = copy;
}

const char kSix[] = "line one\nline two\nline three\nline four\nline five\nline six\n";

TEST(Marking, StreamsRectanglesAndEitherDirection) {
    const struct {
        int fromLine, fromColumn, toLine, toColumn;
        uint32_t secondModifiers;
        const char* copied;
    } cases[] = {
        {3, 5, 6, 2, 0, "three\nline four\nline five\nlin"},
        {6, 2, 3, 5, 0, "three\nline four\nline five\nlin"},
        {3, 5, 6, 2, MOD_SHIFT, "ne t\nne f\nne f\nne s"},
        {6, 2, 3, 5, MOD_SHIFT, "ne t\nne f\nne f\nne s"},
        {2, 6, 2, 1, 0, "ine tw"},  // one line is always a rectangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied);
        EditorDriver ed{{"-E", fixture(kSix)}};
        mark_at(ed, c.fromLine, c.fromColumn);
        mark_at(ed, c.toLine, c.toColumn, c.secondModifiers);
        EXPECT_EQ(ed.state().markedItem, ed.item());
        ed.press('C', ALT);
        EXPECT_EQ(clipboard(ed), c.copied);
        EXPECT_EQ(ed.state().markedItem, nullptr);
        EXPECT_EQ(ed.console().systemClipboard, c.copied);
        EXPECT_EQ(ed.beeps(), 0);
    }
}

TEST(Marking, ARectanglePadsShortLinesAndAStreamGivesEmptyLinesABlank) {
    // Columns 3 and 4 lie beyond the end of ab and of the empty line, so both give two blanks and
    // the copied block keeps its width.
    EditorDriver ed{{"-E", fixture("abcdef\nab\n\nabcdef\n")}};
    mark_at(ed, 1, 3);
    mark_at(ed, 4, 4, MOD_SHIFT);
    ed.press('C', CTRL);
    EXPECT_EQ(clipboard(ed), "de\n  \n  \nde");

    mark_at(ed, 1, 3);
    mark_at(ed, 4, 1);
    ed.press('C', CTRL);
    EXPECT_EQ(clipboard(ed), "def\nab\n \nab");
}

TEST(Marking, ExcludedLinesAreNotCopiedButACutDeletesThem) {
    {
        EditorDriver ed{{"-E", fixture("one\ntwo\nthree\nfour\n")}};
        mark_at(ed, 1, 1);
        mark_at(ed, 4, 1);
        TextLine* two = ed.item()->topLine->next->next;
        set_line_flags(two, LINE_EXCLUDED, 0);
        set_line_flags(two->next, LINE_EXCLUDED, 0);
        ed.press('C', ALT);
        EXPECT_EQ(clipboard(ed), "ne\nfo");
    }
    {
        EditorDriver cut{{"-E", fixture("one\ntwo\nthree\nfour\n")}};
        mark_at(cut, 1, 1);
        mark_at(cut, 4, 1);
        TextLine* two = cut.item()->topLine->next->next;
        set_line_flags(two, LINE_EXCLUDED, 0);
        set_line_flags(two->next, LINE_EXCLUDED, 0);
        cut.press('X', CTRL);
        // The head of the first line and the tail of the last stay as two lines.
        EXPECT_EQ(texts(cut), "o|ur|");
        EXPECT_EQ(clipboard(cut), "ne\nfo");
    }
}

TEST(Marking, PlacesThatCannotBeMarked) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    TextLine* cols = nullptr;
    insert_line_after(ed.item()->topLine->next, "", LINE_COLS);
    cols = ed.item()->topLine->next->next;
    ed.state().displayFlags |= REDRAW_ALL;
    go_to(ed, 2, 0);  // the COLS line
    ASSERT_EQ(ed.item()->cursorLine, cols);
    ed.press('M', ALT);
    EXPECT_EQ(ed.message(), MSG_INVALID_MARKING_AREA);
    EXPECT_EQ(ed.state().markedItem, nullptr);

    // The prefix area of an unscrolled view.
    go_to(ed, 1, 0);
    ed.press(VK_HOME);
    ed.press('M', ALT);
    EXPECT_EQ(ed.message(), MSG_INVALID_MARKING_AREA);

    // On the top marker the corner goes to the first line, with a warning.
    ed.press(VK_HOME, MOD_SHIFT);
    ed.press(VK_DOWN);
    ed.press(VK_TAB);
    ed.press('M', ALT);
    EXPECT_EQ(ed.message(), MSG_INVALID_MARKING_AREA);
    EXPECT_EQ(ed.state().markedItem, ed.item());
    EXPECT_EQ(ed.state().markCorners[0].line, ed.item()->topLine->next);

    // Text marked: the command row cannot be marked too.
    ed.press(VK_HOME, MOD_SHIFT);
    ed.press('M', ALT);
    EXPECT_EQ(ed.message(), MSG_INVALID_MARKING_AREA);
}

// There is one mark for the whole editor, not one per item: while the first file holds it,
// marking, copying and deleting in the other are refused. One corner is enough to copy, so Alt+C
// picks up the single character i, which then overtypes the s of second.
TEST(Marking, AnotherItemHoldsTheMarkedArea) {
    EditorDriver ed{{"-E", fixture("first\n", "a.txt"), fixture("second\n", "b.txt")}};
    RingItem* marked = ed.item();
    mark_at(ed, 1, 1);
    RingItem* other = marked->next != marked ? marked->next : marked->prev;
    switch_to_item(other, true);
    ed.state().displayFlags |= REDRAW_ALL;
    mark_at(ed, 1, 2);
    EXPECT_EQ(ed.message(), MSG_ANOTHER_FILE_IS_MARKED);
    ed.press('C', ALT);
    EXPECT_EQ(ed.message(), MSG_ANOTHER_FILE_IS_MARKED);
    ed.press('D', ALT);
    EXPECT_EQ(ed.message(), MSG_ANOTHER_FILE_IS_MARKED);
    EXPECT_EQ(ed.text_of_line(1), "second");
    // Pasting into an item that holds no mark is allowed, from any item.
    switch_to_item(marked, true);
    ed.press('C', ALT);
    switch_to_item(other, true);
    ed.state().displayFlags |= REDRAW_ALL;
    go_to(ed, 1, 0);
    ed.press('P', ALT);
    EXPECT_EQ(ed.text_of_line(1), "iecond");
}

// The area runs from column 0 to column 4 of the command and again includes both ends. The last
// Alt+M sets one corner and no more, to show that Enter clears an unfinished mark too.
TEST(Marking, CommandLineMarksCopyAndEnterDropsThem) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("hello world");
    ed.press(VK_HOME);
    ed.press('M', ALT);
    press_times(ed, 4, VK_RIGHT);
    ed.press('M', ALT);
    EXPECT_EQ(ed.state().markKind, MARK_COMMAND_LINE);
    // Deleting and blanking do not work on the command line.
    ed.press('D', ALT);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    ed.press('C', ALT);
    EXPECT_EQ(clipboard(ed), "hello");
    ed.press('M', ALT);
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.state().markedItem, nullptr);
}

// A cut has to get its clipboard copy before it touches the text. When that allocation fails
// nothing is lost: both lines and the mark stay as they were.
TEST(Marking, NoMemoryForTheClipboardKeepsTheTextAndTheMark) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    mark_at(ed, 1, 1);
    mark_at(ed, 2, 1);
    inject_allocation_failure(1);
    ed.press('X', CTRL);
    EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(ed.state().clipboard, nullptr);
    EXPECT_EQ(texts(ed), "abc|def|");
    EXPECT_EQ(ed.state().markedItem, ed.item());
}

TEST(RemoveMarked, DeletingAndBlankingStreamsAndRectangles) {
    const struct {
        char key;
        uint32_t secondModifiers;
        const char* after;
        const char* clip;
    } cases[] = {
        {'D', 0, "line o|ne four|line five|", "<none>"},
        {'B', 0, "line o|||  ne four|line five|", "<none>"},
        {'D', MOD_SHIFT, "line|lino|linree|line four|line five|", "<none>"},
        {'B', MOD_SHIFT, "lin    e|lin    o|lin    ree|line four|line five|", "<none>"},
        {'F', 0, "line o|ne four|line five|", "ne\nline two\nline three\nli"},
        {'V', MOD_SHIFT, "lin    e|lin    o|lin    ree|line four|line five|", "e on\ne tw\ne th"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        EditorDriver ed{{"-E", fixture("line one\nline two\nline three\nline four\nline five\n")}};
        mark_at(ed, 1, 6);
        // A stream to (4,1), or the rectangle of columns 3 to 6 on lines 1 to 3.
        if (c.secondModifiers) {
            mark_at(ed, 3, 3, MOD_SHIFT);
        } else {
            mark_at(ed, 4, 1);
        }
        ed.press(c.key, ALT);
        EXPECT_EQ(texts(ed), c.after);
        EXPECT_EQ(clipboard(ed), c.clip);
        EXPECT_EQ(ed.state().markedItem, nullptr);
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
        // The cursor stands where the area began.
        EXPECT_EQ(ed.item()->cursorLine, ed.item()->topLine->next);
        // The rectangle was started at column 6, but it begins at its left edge, column 3.
        EXPECT_EQ(ed.item()->cursorColumn, c.secondModifiers ? 3 : 6);
    }
}

// The refused D leaves the mark standing, which is why the copy after it still finds an area.
TEST(RemoveMarked, RefusedInBrowseMode) {
    EditorDriver ed{{"-B", fixture("abc\ndef\n")}};
    mark_at(ed, 1, 0);
    mark_at(ed, 2, 1);
    ed.press('D', ALT);
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    EXPECT_EQ(texts(ed), "abc|def|");
    ed.press('C', ALT);  // copying is allowed
    EXPECT_EQ(clipboard(ed), "abc\nde");
    ed.press('P', ALT);
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
}

// The cut of columns 1 and 2 takes bc, and pasting at column 4 puts it behind adef. A mark in the
// file then blocks the paste until Alt+U drops it, and the last paste overtypes the ad at column
// 0.
TEST(Paste, CutThenPasteInTheSameFileButNotIntoAMarkedOne) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}};
    ed.press('V', CTRL);
    EXPECT_EQ(ed.message(), MSG_CUT_BUFFER_EMPTY);
    mark_at(ed, 1, 1);
    mark_at(ed, 1, 2);
    ed.press('X', CTRL);
    EXPECT_EQ(ed.text_of_line(1), "adef");
    go_to(ed, 1, 4);
    ed.press('V', CTRL);
    EXPECT_EQ(ed.text_of_line(1), "adefbc");
    mark_at(ed, 1, 0);
    ed.press('V', CTRL);
    EXPECT_EQ(ed.message(), MSG_CAN_NOT_PASTE_MARKED_FILE);
    ed.press('U', ALT);
    ed.press('V', CTRL);
    EXPECT_EQ(ed.text_of_line(1), "bcefbc");  // overtyped
}

TEST(Paste, TheSixModes) {
    const struct {
        // The high digit chooses the key: 1 is P, 2 is O and 3 is I. An odd mode adds Shift, which
        // starts each further line at the column where the paste began instead of column 0.
        int mode;  // 0x10 .. 0x31
        bool insertMode;
        const char* file;
        int line, column;
        const char* clip;
        const char* after;
        // After 0x31 the cursor is back where the paste began; the other modes leave it behind the
        // last character placed or passed over.
        int cursorLine, cursorColumn;
    } cases[] = {
        {0x10, true, "xyz\n", 1, 1, "ab\ncd  ", "xabyz|cd|", 2, 2},
        {0x10, false, "xyz\n", 1, 1, "ab\ncd", "xab|cd|", 2, 2},
        {0x11, true, "xyz\n", 1, 1, "ab\ncd  ", "xabyz| cd  |", 2, 5},
        {0x20, true, "a  b\n", 1, 0, "1234", "a23b|", 1, 4},
        {0x20, false, "abc\n\nlast\n", 1, 0, "12345\nxy", "abc45|xy|last|", 2, 2},
        {0x21, false, "abc\nde\n", 1, 1, "1\n2", "abc|de|", 2, 2},
        {0x21, false, "abc\nd\n", 1, 1, "1\n2", "abc|d2|", 2, 2},
        {0x30, false, "abc\ndef\n", 1, 1, "12\n3", "a12bc|3def|", 2, 1},
        {0x31, false, "abc\ndef\n", 1, 1, "12\n3", "a12bc|d3ef|", 1, 1},
        {0x30, false, "abc\n", 1, 0, "1\n2\n3", "1abc|2|3|", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        EditorDriver ed{{"-E", fixture(c.file)}};
        if (c.insertMode) ed.press(VK_INSERT);
        put_in_clipboard(ed, c.clip);
        go_to(ed, c.line, c.column);
        const char key = (c.mode & 0x30) == 0x10 ? 'P' : (c.mode & 0x30) == 0x20 ? 'O' : 'I';
        ed.press(key, ALT | ((c.mode & 1) ? uint32_t{MOD_SHIFT} : 0u));
        EXPECT_EQ(texts(ed), c.after);
        EXPECT_EQ(ed.item()->cursorLine, [&] {
            TextLine* line = ed.item()->topLine;
            for (int i = 0; i < c.cursorLine; ++i) line = line->next;
            return line;
        }());
        EXPECT_EQ(ed.item()->cursorColumn, c.cursorColumn);
        // The insert mode of the user comes back.
        EXPECT_EQ(static_cast<bool>(ed.state().displayFlags & INSERT_MODE), c.insertMode);
        EXPECT_EQ(ed.beeps(), 0);
    }
}

TEST(Paste, WordWrapAppliesToTypedPastesOnly) {
    {
        EditorDriver ed{{"-E", "-W", fixture("\n")}};
        put_in_clipboard(ed, std::string(70, 'a') + " bbbbbbbbbbbbb");
        go_to(ed, 1, 0);
        ed.press('P', ALT);
        EXPECT_EQ(texts(ed), std::string(70, 'a') + "|bbbbbbbbbbbbb|");
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_WRAP);
    }
    {
        EditorDriver off{{"-E", "-W", fixture("\n")}};
        put_in_clipboard(off, std::string(70, 'a') + " bbbbbbbbbbbbb");
        go_to(off, 1, 0);
        off.press('I', ALT);
        EXPECT_EQ(texts(off), std::string(70, 'a') + " bbbbbbbbbbbbb|");
        EXPECT_TRUE(off.item()->itemFlags & ITEM_WRAP);
    }
}

// The line has room for two more characters, so 1 and 2 go in and the 3 is refused. The paste
// stops there: the rest of the clipboard is not placed, and neither the long line nor next loses
// anything.
TEST(Paste, ALineThatWouldBeTooLongEndsThePasteAndKeepsTheText) {
    const std::string longLine(MAX_LINE - 2, 'x');
    EditorDriver ed{{"-E", fixture(longLine + "\nnext\n")}};
    ed.press(VK_INSERT);
    put_in_clipboard(ed, "12345\nmore");
    ed.item()->cursorLine = ed.item()->topLine->next;
    ed.item()->cursorColumn = 0;
    ed.item()->cursorRow = 2;
    ed.item()->cursorX = PREFIX_WIDTH;
    ed.press('P', ALT);
    EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
    EXPECT_EQ(ed.text_of_line(1), "12" + longLine);
    EXPECT_EQ(ed.text_of_line(2), "next");
    EXPECT_EQ(ed.line_count(), 2);
}

// The cursor of a new editor is on the command row, so no go_to is needed. The text is placed
// there without being run.
TEST(Paste, OnTheCommandRowStopsAtTheFirstLineFeed) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    put_in_clipboard(ed, "UP 1\nDOWN 2");
    ed.press('P', ALT);
    EXPECT_THAT(ed.screen_row(1), HasSubstr("UP 1"));
    EXPECT_EQ(std::string(ed.state().commandLine), "UP 1");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Paste, ManyLinesLeaveTheCursorLineOnTheScreen) {
    EditorDriver ed{{"-E", fixture("top\n")}};
    std::string lines = numbered_lines(100);
    lines.pop_back();
    put_in_clipboard(ed, lines);
    go_to(ed, 1, 3);
    ed.press('P', ALT);
    // The first pasted line joins top, so 100 pasted lines add 99 to the file.
    EXPECT_EQ(ed.line_count(), 100);
    EXPECT_EQ(ed.text_of_line(1), "topline 1");
    EXPECT_EQ(ed.text_of_line(100), "line 100");
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->bottomLine->prev);
    EXPECT_EQ(ed.cursor_row(), 23);  // the last text row
    EXPECT_THAT(ed.screen_row(23), HasSubstr("line 100"));
}


TEST(Select, CopiesTheWholeItemAndDropsAnyMarking) {
    EditorDriver ed{{"-E", fixture("first\n\n  last  x\n", "a.txt"), fixture("other\n", "b.txt")}};
    RingItem* withText = ed.item();
    // This mark has one corner and is still held when SELECT runs; the command takes the whole
    // item regardless.
    mark_at(ed, 1, 1);
    RingItem* other = withText->next != withText ? withText->next : withText->prev;
    switch_to_item(other, true);
    switch_to_item(withText, true);
    ed.state().displayFlags |= REDRAW_ALL;
    ed.press(VK_HOME, MOD_SHIFT);
    ed.type("select");
    ed.press(VK_RETURN);
    // As in a stream, the empty line goes out as one blank, and the last line carries no line
    // feed. The paste below turns that blank into an empty line again.
    EXPECT_EQ(clipboard(ed), "first\n \n  last  x");
    EXPECT_EQ(ed.state().markedItem, nullptr);
    // A paste inserts the item's text.
    switch_to_item(other, true);
    ed.state().displayFlags |= REDRAW_ALL;
    go_to(ed, 1, 0);
    ed.press('I', ALT);
    EXPECT_EQ(texts(ed), "firstother||  last  x|");
}

}  // namespace
}  // namespace pled::test
