#pragma once
// Small helpers of the text tests: the lines of an item as strings, and a
// check of the list invariants every operation must keep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "text/load.h"

namespace pled::test {

inline std::vector<std::string> text_lines(const RingItem* item) {
    std::vector<std::string> lines;
    for (TextLine* line = item->topLine; line; line = line->next) {
        if (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) lines.emplace_back(line->text);
    }
    return lines;
}

// The list runs from the top marker to the bottom marker with matching links,
// and lineCount counts its text and file-list lines.
inline void expect_sound_list(const RingItem* item) {
    ASSERT_NE(item->topLine, nullptr);
    EXPECT_EQ(item->topLine->prev, nullptr);
    EXPECT_TRUE(item->topLine->flags & LINE_TOP);
    int counted = 0;
    const TextLine* line = item->topLine;
    for (; line->next; line = line->next) {
        ASSERT_EQ(line->next->prev, line);
        if (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) ++counted;
    }
    EXPECT_EQ(line, item->bottomLine);
    EXPECT_TRUE(line->flags & LINE_BOTTOM);
    EXPECT_EQ(counted, item->lineCount);
}

// Loads read files in blocks of the given size for as long as it lives.
struct ReadSize {
    explicit ReadSize(size_t bytes) { set_load_read_size(bytes); }
    ~ReadSize() { set_load_read_size(0); }
    ReadSize(const ReadSize&) = delete;
    ReadSize& operator=(const ReadSize&) = delete;
};

// Loads read files that may be read in parts in parts of the given size.
struct PartSize {
    explicit PartSize(size_t bytes) { set_load_part_size(bytes); }
    ~PartSize() { set_load_part_size(0); }
    PartSize(const PartSize&) = delete;
    PartSize& operator=(const PartSize&) = delete;
};

}  // namespace pled::test
