// Texts that loading left where the file was read are freed and reused like
// any other: deleting, replacing and editing loaded lines never grows the
// item's memory without need, and never touches a freed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/driver.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/store.h"

namespace pled::test {
namespace {

std::string numbered_lines(int count, const char* lineEnd) {
    std::string content;
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "line %05d with a few words on it%s", i, lineEnd);
        content += line;
    }
    return content;
}

// The journal keeps deleted lines and replaced texts for UNDO; it is off
// here, so that the store's own reuse shows.
TEST(LoadedTexts, AreReusedAfterDeletesAndSurviveEdits) {
    set_journal_enabled(false);
    for (const char* lineEnd : {"\n", "\r\n"}) {
        EditorDriver ed{{fixture(numbered_lines(4000, lineEnd))}};
        ASSERT_EQ(ed.line_count(), 4000);
        RingItem* item = ed.item();
        const size_t loaded = store_bytes(item->store);

        // Half the lines go, and as many lines of the same length come back.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(delete_line(item->topLine->next), 0);
        char text[64];
        for (int i = 0; i < 2000; ++i) {
            std::snprintf(text, sizeof text, "new  %05d with a few words on it", i);
            ASSERT_EQ(insert_line_after(item->topLine, text, LINE_TEXT), MSG_NONE);
        }
        EXPECT_EQ(ed.line_count(), 4000);
        EXPECT_LE(store_bytes(item->store), loaded) << "the freed texts were not used again";
        EXPECT_EQ(ed.text_of_line(1), "new  01999 with a few words on it");
        EXPECT_EQ(ed.text_of_line(2001), "line 02000 with a few words on it");

        // Edits of loaded lines put their texts into the line history and
        // push the oldest out again.
        TextLine* line = item->topLine;
        for (int i = 0; i < 2001; ++i) line = line->next;
        for (int i = 0; i < 120; ++i, line = line->next) {
            ASSERT_EQ(begin_line_edit(line), MSG_NONE);
            item->editBuffer[0] = 'L';
            ASSERT_EQ(commit_line_edit(), MSG_NONE);
        }
        EXPECT_EQ(ed.text_of_line(2001), "Line 02000 with a few words on it");
        EXPECT_EQ(ed.text_of_line(2121), "line 02120 with a few words on it");
        EXPECT_STREQ(item->lineHistory->prev->text, "line 02119 with a few words on it");
    }
}

// A freed loaded text owns its length and terminator to the byte, so a request
// one size step larger may take it only when it is long enough; a text of the
// usual kind owns no more than its step.
TEST(LoadedTexts, AreTakenByLargerRequestsOnlyWhenLongEnough) {
    set_journal_enabled(false);
    const struct {
        size_t length;   // of the loaded line
        size_t tooLong;  // a request the freed text must not serve
        size_t fits;     // a larger-step request it serves
    } cases[] = {
        {33, 35, 34},  // steps of 32 and 36
        {8, 10, 9},    // the smallest step
        {7, 9, 8},     // a text of the smallest size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EditorDriver ed{{fixture(std::string(c.length, 'x') + "\nlast\n")}};
        RingItem* item = ed.item();
        char* loaded = item->topLine->next->text;
        ASSERT_EQ(delete_line(item->topLine->next), 0);
        EXPECT_NE(store_new_text(item->store, c.tooLong), loaded);
        char* again = store_new_text(item->store, c.fits);
        EXPECT_EQ(again, loaded);
        if (again != loaded) continue;

        // Given back again, it is judged by what it holds now.
        std::memset(again, 'y', c.fits - 1);
        again[c.fits - 1] = '\0';
        EXPECT_EQ(std::string(item->topLine->next->text), "last");
        store_free_text(item->store, again);
        EXPECT_NE(store_new_text(item->store, c.tooLong), again);
        EXPECT_EQ(store_new_text(item->store, c.fits), again);
    }

    EditorDriver ed{{fixture("last\n")}};
    LineStore* store = ed.item()->store;
    char* copied = store_copy_text(store, std::string(31, 'c').c_str(), 31);
    store_free_text(store, copied);
    EXPECT_NE(store_new_text(store, 33), copied);
    EXPECT_EQ(store_new_text(store, 32), copied);
}

}  // namespace
}  // namespace pled::test
