/*
 * Opens, empties, reloads and closes items and checks the ring that links them. The driver starts
 * an editor on fixture files; the tests then call open_item and close_item directly or run
 * commands, and look at the global editor state and the item's own lines, flags and saved
 * messages. Closing shows a neighbour and brings back that item's saved message, so the tests
 * plant such values first. An injected allocation failure is armed just before the call under test
 * and switched off with 0 right after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include "core/helpers.h"
#include "platform/threads.h"
#include "screen/panel.h"
#include "support/driver.h"
#include "support/file_text.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/store.h"
#include "text_checks.h"

namespace pled::test {
namespace {

using Lines = std::vector<std::string>;

// Walks the next links from the current item until it is back there, checking on the way that each
// neighbour's prev link points back. The ring must therefore be closed for the walk to end.
// Without a current item the size is 0.
int ring_size() {
    int size = 0;
    RingItem* item = editor.currentItem;
    if (!item) return 0;
    do {
        EXPECT_EQ(item->next->prev, item);
        ++size;
        item = item->next;
    } while (item != editor.currentItem);
    return size;
}

TEST(RingItems, NewItemsEnterLeftAndClosingShowsTheRightNeighbour) {
    EditorDriver ed{{fixture("a\n", "a.txt")}};
    RingItem* a = ed.item();
    // These values are planted in the item about to be left, so that closing b can be seen to
    // bring them back into the editor's own message.
    a->savedMessageId = MSG_CHARS_FOUND;
    a->savedMessageValue = 7;
    ASSERT_EQ(open_item(fixture("b\n", "b.txt").c_str(), true, false), MSG_NONE);
    RingItem* b = ed.item();
    EXPECT_NE(b, a);
    // In a ring of two, both links of b lead to a.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(ring_size(), 2);
    EXPECT_EQ(text_lines(b), Lines{"b"});
    EXPECT_STREQ(b->fileName, "b.txt");
    EXPECT_STREQ(b->tabsText, "*");

    EXPECT_EQ(close_item(CLOSE_PLAIN), 0);
    EXPECT_EQ(ed.item(), a);
    EXPECT_EQ(editor.messageId, MSG_CHARS_FOUND);
    EXPECT_EQ(editor.messageValue, 7);
    EXPECT_EQ(ring_size(), 1);
}

TEST(RingItems, EmptyOnlyMakesMarkersAndShowsTheLoadingMessage) {
    EditorDriver ed{{fixture("a\n", "a.txt")}};
    // draw_title goes in as the last argument, and row 0 then holds the loading text though the
    // test presses no key.
    ASSERT_EQ(open_item("no such file", false, true, draw_title), MSG_NONE);
    RingItem* item = ed.item();
    EXPECT_EQ(item->topLine->next, item->bottomLine);
    EXPECT_EQ(item->lineCount, 0);
    EXPECT_EQ(item->cursorLine, item->topLine);
    EXPECT_EQ(item->firstShown, item->topLine);
    EXPECT_EQ(item->cursorRow, 1);
    EXPECT_EQ(item->cursorX, PREFIX_WIDTH);
    EXPECT_EQ(editor.messageId, MSG_LOADING);
    EXPECT_NE(ed.screen_row(0).find("<<-- LOADING <<<"), std::string::npos) << ed.screen_row(0);
}

TEST(RingItems, EmptyRemovesEveryLineAndRecordButKeepsTheItem) {
    EditorDriver ed{{fixture("a\nb\nc\n", "a.txt")}};
    RingItem* item = ed.item();
    ASSERT_TRUE(item->itemFlags & ITEM_EDIT);
    // Both markers and a text line get a labelled record. The markers outlive the emptying, so
    // their records have to be removed by themselves, and a label must not keep a record alive as
    // it does in release_line_command.
    ASSERT_EQ(create_line_command(item->topLine), MSG_NONE);
    std::memcpy(line_command(item->topLine)->labelText, ".top   ", 7);
    ASSERT_EQ(create_line_command(item->topLine->next), MSG_NONE);
    std::memcpy(line_command(item->topLine->next)->labelText, ".one   ", 7);
    ASSERT_EQ(create_line_command(item->bottomLine), MSG_NONE);
    // An info line is not part of lineCount, so a count of 0 alone would not show that it went;
    // the link between the markers does.
    insert_line_after(item->topLine, "info", LINE_INFO);

    EXPECT_EQ(close_item(CLOSE_EMPTY), 0);
    EXPECT_EQ(ed.item(), item);
    EXPECT_EQ(item->topLine->next, item->bottomLine);
    EXPECT_EQ(item->lineCount, 0);
    EXPECT_EQ(item->lineCommands, nullptr);
    EXPECT_EQ(line_command(item->topLine), nullptr);
    EXPECT_EQ(line_command(item->bottomLine), nullptr);
    EXPECT_FALSE(item->itemFlags & ITEM_EDIT);
    expect_sound_list(item);
}

TEST(RingItems, ReloadReadsTheFileAgainWhereTheItemWas) {
    EditorDriver ed{{fixture("a\n", "a.txt"), fixture("b\n", "b.txt")}};
    RingItem* a = ed.item();
    RingItem* b = a->next;
    ASSERT_STREQ(b->fileName, "b.txt");
    b->savedMessageId = MSG_FILE_SAVED;
    // The unsaved line and the flags tell apart what a reload drops and what it carries over: the
    // text and ITEM_MODIFIED go, while ITEM_EXIT_BLOCKED and the profile kind pass to the new
    // item.
    insert_line_after(a->topLine, "added", LINE_TEXT);
    a->itemFlags |= ITEM_EXIT_BLOCKED | ITEM_MODIFIED;
    a->profileKind = PROFILE_DIRECTORY;
    editor.heldMessageId = MSG_MOVE_COPY_PENDING;
    // The tab after x fills up to column 8, so the reloaded line is x, seven blanks and y, and the
    // new item keeps MSG_TABS_EXPANDED as its saved message.
    fixture("x\ty\n", "a.txt");

    EXPECT_EQ(close_item(CLOSE_RELOAD), 0);
    EXPECT_EQ(ed.item(), b);
    EXPECT_EQ(editor.messageId, MSG_FILE_SAVED);
    // The reloaded item enters to the left of b, which is now shown, so it is found through b and
    // not through the old pointer a.
    RingItem* fresh = b->prev;
    EXPECT_NE(fresh, b);
    EXPECT_EQ(ring_size(), 2);
    EXPECT_EQ(text_lines(fresh), Lines{"x       y"});
    EXPECT_EQ(fresh->savedMessageId, MSG_TABS_EXPANDED);
    EXPECT_EQ(fresh->savedHeldMessageId, MSG_NONE);
    EXPECT_TRUE(fresh->itemFlags & ITEM_EXIT_BLOCKED);
    EXPECT_TRUE(fresh->itemFlags & ITEM_EDIT);
    EXPECT_FALSE(fresh->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(fresh->profileKind, PROFILE_DIRECTORY);
    EXPECT_STREQ(fresh->fileName, "a.txt");
}

TEST(RingItems, ReloadOutOfMemoryAnywhereLeavesASoundRing) {
    EditorDriver ed{{fixture("a\n", "a.txt"), fixture("b\n", "b.txt")}};
    bool reloaded = false;
    // Fails the first allocation of a reload, then the second, and so on, until a reload gets
    // through without a failure. The bound of 40 ends the loop if that never happens, and the last
    // check then reports it.
    for (int nth = 1; nth < 40 && !reloaded; ++nth) {
        SCOPED_TRACE(nth);
        RingItem* b = ed.item()->next;
        inject_allocation_failure(nth);
        close_item(CLOSE_RELOAD);
        inject_allocation_failure(0);
        EXPECT_EQ(ed.item(), b);
        if (ring_size() == 1) {
            // Not even an empty item could be made: the failure is shown.
            EXPECT_EQ(editor.messageId, MSG_RAN_OUT_OF_MEMORY);
            // Puts a.txt back beside b, so that the next round again starts with two items.
            ASSERT_EQ(open_item("a.txt", true, false), MSG_NONE);
        } else {
            RingItem* fresh = b->prev;
            expect_sound_list(fresh);
            reloaded = fresh->savedMessageId == MSG_NONE;
            if (reloaded) {
                EXPECT_EQ(text_lines(fresh), Lines{"a"});
            } else {
                EXPECT_EQ(fresh->savedMessageId, MSG_RAN_OUT_OF_MEMORY);
                EXPECT_EQ(fresh->lineCount, 0);
            }
            // Closing left b on show. The next round must reload a.txt again and find b as its
            // neighbour, so the new item is made current.
            editor.currentItem = fresh;
        }
    }
    EXPECT_TRUE(reloaded);
}

TEST(RingItems, ClosingTheLastItemEndsTheEditor) {
    EditorDriver ed{{fixture("a\n", "a.txt")}};
    RingItem* item = ed.item();
    // Plants the item in the editor's pointers to items and lines, which must all be cleared on
    // closing so that none outlives it.
    editor.firstOpened = editor.lastOrigin = editor.moveItem = editor.moveTarget = item;
    editor.markedItem = item;
    editor.insertCursorPlace = {item, item->topLine, 0};
    EXPECT_EQ(close_item(CLOSE_PLAIN), 0);
    EXPECT_EQ(editor.currentItem, nullptr);
    EXPECT_TRUE(editor.endRequested);
    EXPECT_EQ(editor.firstOpened, nullptr);
    EXPECT_EQ(editor.lastOrigin, nullptr);
    EXPECT_EQ(editor.moveItem, nullptr);
    EXPECT_EQ(editor.moveTarget, nullptr);
    EXPECT_EQ(editor.markedItem, nullptr);
    EXPECT_EQ(editor.insertCursorPlace.line, nullptr);
}

// A large item closed while others stay is given back behind the editor:
// the ring goes on at once, and the same file opens again whole meanwhile.
TEST(RingItems, ALargeClosedItemIsGivenBackBehindTheEditor) {
    constexpr int kLines = 600000;
    const std::string big = fixture(numbered_lines(kLines), "big.txt");
    EditorDriver ed{{fixture("a\n", "a.txt")}};
    editor.optionFlags |= NO_SIZE_LIMIT;
    ASSERT_EQ(open_item(big.c_str(), true, false), MSG_NONE);
    // Makes sure the item is really large: its store must hold at least 16 << 20 = 16777216 bytes.
    ASSERT_GE(store_bytes(ed.item()->store), size_t{16} << 20);
    run(ed, "QUIT");
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ring_size(), 1);
    EXPECT_EQ(ed.text_of_line(1), "a");
    ASSERT_EQ(open_item(big.c_str(), true, false), MSG_NONE);
    EXPECT_EQ(ed.item()->lineCount, kLines);
    EXPECT_EQ(ed.text_of_line(kLines), "line " + std::to_string(kLines));
    // Lets the background work finish while the driver still lives.
    wait_for_background();
}

// When the program ends with its last item, the items' memory is left to the
// end of the process, but their recovery files go as on any close.
TEST(RingItems, TheEndOfTheProgramLeavesTheMemoryButNotTheRecoveryFiles) {
    const struct {
        const char* command;
        int items;
    } cases[] = {{"CANCEL", 1}, {"CANCEL ALL", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Set before the driver starts and taken back after its block, so that the driver's own
        // end falls under it and later tests do not.
        end_program_with_last_item(true);
        {
            EditorDriver ed{{"-E", fixture("one\ntwo\n", "a.txt")}};
            run(ed, "C o 0 ALL");
            // The second item comes before it and is changed too.
            if (c.items == 2) {
                ASSERT_EQ(open_item(fixture("three\n", "b.txt").c_str(), true, false), MSG_NONE);
                run(ed, "C e E ALL");
            }
            // The recovery file must be seen to exist before the command; otherwise its absence
            // afterwards would prove nothing.
            ed.pause();
            EXPECT_TRUE(std::filesystem::exists(test_folder() + "/PLED-Ref"));
            run(ed, c.command);
            EXPECT_FALSE(ed.running());
        }
        end_program_with_last_item(false);
        EXPECT_FALSE(std::filesystem::exists(test_folder() + "/PLED-Ref"));
        // CANCEL drops the changes, so the files still hold their first texts.
        EXPECT_EQ(read_file(test_folder() + "/a.txt"), "one\ntwo\n");
        if (c.items == 2) {
            EXPECT_EQ(read_file(test_folder() + "/b.txt"), "three\n");
        }
    }
}

}  // namespace
}  // namespace pled::test
