#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "text/store.h"

namespace pled {
namespace {

struct Store {
    LineStore* store = nullptr;
    Store() { EXPECT_EQ(create_line_store(&store), MSG_NONE); }
    ~Store() { destroy_line_store(store); }
};

TEST(LineStore, GivenBackNodesAndTextsAreUsedAgain) {
    Store s;
    TextLine* line = store_new_line(s.store);
    ASSERT_NE(line, nullptr);
    line->text = reinterpret_cast<char*>(1);
    store_free_line(s.store, line);
    TextLine* again = store_new_line(s.store);
    EXPECT_EQ(again, line);
    EXPECT_EQ(again->text, nullptr);  // a new node is zeroed

    char* text = store_copy_text(s.store, "twenty bytes of text", 20);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "twenty bytes of text");
    store_free_text(s.store, text);
    EXPECT_EQ(store_new_text(s.store, 23), text);  // the same size class

    // A text shortened in place goes back in the class of what it holds now.
    char* longText = store_copy_text(s.store, std::string(60, 'x').c_str(), 60);
    longText[2] = '\0';
    store_free_text(s.store, longText);
    EXPECT_NE(store_new_text(s.store, 61), longText);
    EXPECT_EQ(store_new_text(s.store, 3), longText);
}

TEST(LineStore, TextsArePackedAndBlocksGrow) {
    Store s;
    const size_t empty = store_bytes(s.store);
    std::set<char*> seen;
    char* previous = nullptr;
    int packed = 0;
    for (int i = 0; i < 100000; ++i) {
        char* text = store_copy_text(s.store, "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmno", 59);
        ASSERT_NE(text, nullptr);
        if (text - previous == 60) ++packed;
        previous = text;
        if (i < 1000) {
            EXPECT_TRUE(seen.insert(text).second);
        }
    }
    // Only a new block breaks the run of texts at their exact size.
    EXPECT_GE(packed, 100000 - 20);
    const size_t held = store_bytes(s.store) - empty;
    EXPECT_GE(held, 100000u * 60);
    EXPECT_LE(held, 100000u * 60 * 2);

    // Texts longer than any line still work; they are not kept for use again.
    const std::string big(100000, 'b');
    char* bigText = store_copy_text(s.store, big.c_str(), big.size());
    ASSERT_NE(bigText, nullptr);
    EXPECT_EQ(std::strlen(bigText), big.size());
    store_free_text(s.store, bigText);
    EXPECT_NE(store_new_text(s.store, 100001), bigText);
}

TEST(LineStore, InjectedFailuresReachEveryAllocation) {
    Store s;
    inject_allocation_failure(1);
    EXPECT_EQ(store_new_line(s.store), nullptr);
    inject_allocation_failure(1);
    EXPECT_EQ(store_new_text(s.store, 10), nullptr);
    // The first text needs a block: the second count fails that block.
    Store fresh;
    inject_allocation_failure(2);
    EXPECT_EQ(store_new_text(fresh.store, 10), nullptr);
    inject_allocation_failure(0);
    EXPECT_NE(store_new_text(fresh.store, 10), nullptr);
    LineStore* none = nullptr;
    inject_allocation_failure(1);
    EXPECT_EQ(create_line_store(&none), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(none, nullptr);
    inject_allocation_failure(0);
}

// A read that moves to a new room any number of times keeps where each
// room's texts lie, so that they can be given back one by one.
TEST(LineStore, ReadsThroughManyRoomsKeepEveryRange) {
    for (int continues = 0; continues <= 40; ++continues) {
        SCOPED_TRACE(continues);
        Store s;
        std::vector<char*> texts;
        size_t room = 0;
        char* at = store_begin_read(s.store, 64, 64, &room);
        ASSERT_NE(at, nullptr);
        for (int i = 0;; ++i) {
            std::memcpy(at, "read in place", 14);
            texts.push_back(at);
            if (i == continues) break;
            at = store_continue_read(s.store, at + 14, 0, 64, 64, &room);
            ASSERT_NE(at, nullptr);
        }
        store_end_read(s.store, at + 14);
        // A text read in place owns exactly its bytes: given back, it serves
        // a request of its size and no larger one.
        for (char* text : texts) store_free_text(s.store, text);
        for (size_t i = 0; i < texts.size(); ++i) {
            char* taken = store_new_text(s.store, 16);
            EXPECT_EQ(std::find(texts.begin(), texts.end(), taken), texts.end());
        }
    }
}

size_t obtained = 0;
size_t givenBack = 0;

TEST(LineStore, BlocksGoBackToTheSourceTheyCameFrom) {
    set_block_source({[](size_t bytes) -> void* {
                          obtained += bytes;
                          return std::malloc(bytes);
                      },
                      [](void* block, size_t bytes) {
                          givenBack += bytes;
                          std::free(block);
                      }});
    LineStore* store = nullptr;
    ASSERT_EQ(create_line_store(&store), MSG_NONE);
    // Texts come from the source; nodes from the range of all nodes.
    for (int i = 0; i < 20000; ++i) ASSERT_NE(store_new_text(store, 16), nullptr);
    set_block_source(heap_block_source());
    for (int i = 0; i < 20000; ++i) ASSERT_NE(store_new_text(store, 16), nullptr);
    EXPECT_GT(obtained, size_t{20000 * 16});
    destroy_line_store(store);
    EXPECT_EQ(givenBack, obtained);
}

}  // namespace
}  // namespace pled
