/*
 * Puts lines into an empty item, runs tab_out over them and compares the text lines that come
 * back. One test fixes where a tab ends and that blanks at the end of a line go; the other drives
 * a line past MAX_LINE and checks the split, the flags, the cursor, the open line edit and the
 * mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/driver.h"
#include "text/lines.h"
#include "text/load.h"
#include "text_checks.h"

namespace pled::test {
namespace {

using Lines = std::vector<std::string>;

// A tab fills up to the next multiple of eight: after 7 characters it becomes one blank, after 8 a
// full eight.
TEST(TabOut, ExpandsToStopsEveryEightColumns) {
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"\tx", "        x"},
        {"ab\tc", "ab      c"},
        {"1234567\tx", "1234567 x"},
        {"12345678\tx", "12345678        x"},
        {"a\t\tb", "a               b"},
        {"a \t", "a"},
        {"\t", ""},
        {"plain  ", "plain"},
    };
    EditorDriver ed{{fixture("")}};
    RingItem* item = ed.item();
    for (const auto& c : cases) insert_line_after(item->bottomLine->prev, c.text, LINE_TEXT);
    // An info line keeps its tab. text_lines skips it, so it is checked by itself below.
    insert_line_after(item->topLine, "\tinfo", LINE_INFO);
    editor.messageId = MSG_NONE;
    EXPECT_EQ(tab_out(), MSG_NONE);
    EXPECT_EQ(editor.messageId, MSG_NONE);
    Lines expected;
    for (const auto& c : cases) expected.emplace_back(c.expanded);
    EXPECT_EQ(text_lines(item), expected);
    EXPECT_STREQ(item->topLine->next->text, "\tinfo");
}

TEST(TabOut, CarriesLongLinesOverWithTheirFlagsAndKeepsTheCursor) {
    EditorDriver ed{{fixture("")}};
    RingItem* item = ed.item();
    // 3000 tabs would make 24000 columns: the line is carried over twice.
    std::string tabs = "a";
    for (int i = 0; i < 3000; ++i) tabs += "\tb";
    insert_line_after(item->topLine, tabs.c_str(), LINE_TEXT | LINE_EXCLUDED);
    insert_line_after(item->bottomLine->prev, "last", LINE_TEXT);
    item->cursorLine = item->bottomLine->prev;
    item->cursorRow = 5;
    item->cursorX = 20;
    editor.markedItem = item;
    ASSERT_EQ(begin_line_edit(item->cursorLine), MSG_NONE);

    EXPECT_EQ(tab_out(), MSG_WRAPPED_LONG_LINES);
    EXPECT_EQ(editor.messageId, MSG_WRAPPED_LONG_LINES);
    EXPECT_EQ(item->editLine, nullptr);
    EXPECT_EQ(editor.markedItem, nullptr);
    EXPECT_EQ(item->cursorRow, 5);
    EXPECT_EQ(item->cursorX, 20);
    const Lines lines = text_lines(item);
    ASSERT_EQ(lines.size(), 4u);
    size_t total = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), static_cast<size_t>(MAX_LINE));
        EXPECT_EQ(lines[i].back(), 'b');
        // A line of n words has 8 * (n - 1) + 1 characters, so this gives n back: 17 characters
        // are 3 words.
        total += lines[i].size() / 8 + 1;
    }
    EXPECT_EQ(total, 3001u);  // every word "a" or "b" is kept once
    EXPECT_EQ(lines.back(), "last");
    // Stops before "last", which was inserted without LINE_EXCLUDED.
    for (TextLine* line = item->topLine->next; line != item->bottomLine->prev; line = line->next) {
        EXPECT_EQ(line->flags, LINE_TEXT | LINE_EXCLUDED);
    }
    EXPECT_EQ(item->lineCount, 4);
    expect_sound_list(item);
}

}  // namespace
}  // namespace pled::test
