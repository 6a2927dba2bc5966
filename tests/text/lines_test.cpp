/*
 * Tests the line list of an item: inserting, deleting and flagging lines, the prefix records
 * attached to them, and the editing of one line at a time in the item's edit buffer. While a line
 * is under edit its text is that buffer; beginning an edit on another line or calling
 * commit_line_edit gives it a text of its own again. Most tests look lines up by number in the
 * current item, so a number means another line after an insert or delete. Allocation failures are
 * armed right before a call and switched off with 0 after it, and the list must then be as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "support/driver.h"
#include "text/lines.h"
#include "text_checks.h"

namespace pled::test {
namespace {

using Lines = std::vector<std::string>;

// The nth line (1-based) flagged LINE_TEXT of the current item.
TextLine* text_line(int n) {
    // The number is counted down on text lines alone, since the flag is tested first; markers and
    // special lines are passed over. With fewer than n text lines the result is null.
    for (TextLine* line = editor.currentItem->topLine; line; line = line->next) {
        if ((line->flags & LINE_TEXT) && --n == 0) return line;
    }
    return nullptr;
}

TEST(LineList, InsertAfterTheMarkersPutsLinesFirstAndLast) {
    EditorDriver ed{{fixture("one\ntwo\n")}};
    RingItem* item = ed.item();
    // An old message is planted to show that a successful insert clears it.
    editor.messageId = MSG_STRING_NOT_FOUND;
    EXPECT_EQ(insert_line_after(item->topLine, "first", LINE_TEXT), MSG_NONE);
    EXPECT_EQ(editor.messageId, MSG_NONE);
    // The line before the bottom marker is the last one, so inserting after it appends.
    EXPECT_EQ(insert_line_after(item->bottomLine->prev, "last", LINE_TEXT), MSG_NONE);
    // The info line becomes the first node after the marker, yet neither text_lines nor lineCount
    // takes it in: four text lines stay four.
    EXPECT_EQ(insert_line_after(item->topLine, ">info", LINE_INFO), MSG_NONE);
    EXPECT_EQ(text_lines(item), (Lines{"first", "one", "two", "last"}));
    EXPECT_EQ(item->lineCount, 4);
    EXPECT_EQ(std::string(item->topLine->next->text), ">info");
    expect_sound_list(item);
}

TEST(LineList, InsertOutOfMemoryLinksNothing) {
    EditorDriver ed{{fixture("one\n")}};
    RingItem* item = ed.item();
    // An insert needs more than one allocation. Failing the second shows that what the first one
    // gave is not left linked in the list.
    for (int nth : {1, 2}) {
        inject_allocation_failure(nth);
        EXPECT_EQ(insert_line_after(item->topLine, "new", LINE_TEXT), MSG_RAN_OUT_OF_MEMORY);
        inject_allocation_failure(0);
        EXPECT_EQ(editor.messageId, MSG_RAN_OUT_OF_MEMORY);
        EXPECT_EQ(text_lines(item), Lines{"one"});
        expect_sound_list(item);
    }
}

TEST(LineList, InsertManyLinksAllInOrderOrNone) {
    EditorDriver ed{{fixture("one\ntwo\n")}};
    RingItem* item = ed.item();
    const char bytes[] = "alphabetagamma";
    // The spans cut one buffer that has no zeros between the texts, so only the lengths separate
    // them: bytes 0 to 4 are alpha, 5 to 8 beta, then an empty line, and 9 to 13 gamma.
    const LineSpan spans[] = {{bytes, 5}, {bytes + 5, 4}, {bytes + 9, 0}, {bytes + 9, 5}};
    // The second allocation fails when the work has already begun, and still not one of the four
    // lines may show up.
    inject_allocation_failure(2);
    EXPECT_EQ(insert_lines_after(text_line(1), spans, 4, LINE_TEXT), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_EQ(text_lines(item), (Lines{"one", "two"}));
    EXPECT_EQ(insert_lines_after(text_line(1), spans, 4, LINE_TEXT), MSG_NONE);
    EXPECT_EQ(text_lines(item), (Lines{"one", "alpha", "beta", "", "gamma", "two"}));
    EXPECT_EQ(item->lineCount, 6);
    expect_sound_list(item);
    // Each of them is a line like any other: it can be deleted on its own.
    EXPECT_EQ(delete_line(text_line(3)), 0);
    EXPECT_EQ(text_lines(item), (Lines{"one", "alpha", "", "gamma", "two"}));
}

TEST(LineList, DeleteMovesCursorAndFirstShownAndCountsTheChange) {
    EditorDriver ed{{fixture("one\ntwo\nthree\n")}};
    RingItem* item = ed.item();
    // Cleared first, so that the flag seen later can only come from the deletion.
    item->itemFlags &= ~ITEM_MODIFIED;
    // The cursor, the first shown line, the found line and a mark all depend on the line or its
    // item, so that one deletion shows what becomes of each.
    item->cursorLine = text_line(2);
    item->cursorX = 12;
    item->firstShown = text_line(2);
    item->foundLine = text_line(2);
    editor.markedItem = item;
    editor.markKind = MARK_RECTANGLE;

    EXPECT_EQ(delete_line(text_line(2)), 0);
    EXPECT_EQ(text_lines(item), (Lines{"one", "three"}));
    EXPECT_EQ(item->lineCount, 2);
    EXPECT_TRUE(item->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(item->cursorLine, text_line(2));
    EXPECT_EQ(item->cursorX, 0);
    EXPECT_EQ(item->firstShown, text_line(1));
    EXPECT_EQ(item->foundLine, nullptr);
    // Deleting a line in the marked item drops the mark altogether and sets its kind back to the
    // default.
    EXPECT_EQ(editor.markedItem, nullptr);
    EXPECT_EQ(editor.markKind, MARK_STREAM);

    // The last text line under the cursor leaves it on the bottom marker.
    EXPECT_EQ(delete_line(text_line(2)), 0);
    EXPECT_EQ(item->cursorLine, item->bottomLine);

    // Markers are refused; special lines do not count as changes.
    EXPECT_EQ(delete_line(item->topLine), 1);
    EXPECT_EQ(delete_line(item->bottomLine), 1);
    insert_line_after(item->topLine, "info", LINE_INFO);
    // Cleared again after the insert, so that only the deletion of the info line is judged.
    item->itemFlags &= ~ITEM_MODIFIED;
    EXPECT_EQ(delete_line(item->topLine->next), 0);
    EXPECT_FALSE(item->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(text_lines(item), Lines{"one"});
    expect_sound_list(item);
}

TEST(LineList, DeletingTheLineUnderEditKeepsTheEditBuffer) {
    EditorDriver ed{{fixture("one\ntwo\n")}};
    RingItem* item = ed.item();
    TextLine* line = text_line(1);
    ASSERT_EQ(begin_line_edit(line), MSG_NONE);
    // The text of the line is the item's edit buffer at this point, so deleting the line must not
    // give that memory back; the next edit uses it again.
    std::strcpy(item->editBuffer, "changed");
    // Even when the edit cannot be ended, the line goes and the buffer stays.
    inject_allocation_failure(1);
    EXPECT_EQ(delete_line(line), 0);
    inject_allocation_failure(0);
    EXPECT_EQ(item->editLine, nullptr);
    EXPECT_EQ(text_lines(item), Lines{"two"});
    ASSERT_EQ(begin_line_edit(text_line(1)), MSG_NONE);
    EXPECT_STREQ(item->editBuffer, "two");
}

TEST(LineCommands, RecordsStayInLineOrderAndLabelsDieWithTheirLine) {
    EditorDriver ed{{fixture("one\ntwo\nthree\n")}};
    RingItem* item = ed.item();
    for (int n : {3, 1, 2}) ASSERT_EQ(create_line_command(text_line(n)), MSG_NONE);
    std::vector<TextLine*> order;
    for (LineCommand* record = item->lineCommands; record; record = record->next) {
        EXPECT_EQ(line_command(record->line), record);
        // The prefix text is a field of fixed width filled with blanks, so it is compared by
        // length and not as a zero-terminated string.
        EXPECT_EQ(std::string(record->prefixText, 8), std::string(8, ' '));
        order.push_back(record->line);
    }
    EXPECT_EQ(order, (std::vector<TextLine*>{text_line(1), text_line(2), text_line(3)}));
    LineCommand* second = line_command(text_line(2));
    // A second call for the same line succeeds and keeps the record there is, so pointers to it
    // stay good.
    EXPECT_EQ(create_line_command(text_line(2)), MSG_NONE);
    EXPECT_EQ(line_command(text_line(2)), second);

    // A labelled line that is deleted takes its label along; the scheduler's
    // next record moves on past it.
    std::memcpy(second->labelText, ".lab   ", 7);
    editor.nextLineCommand = second;
    LineCommand* third = second->next;
    EXPECT_EQ(delete_line(text_line(2)), 0);
    EXPECT_EQ(editor.nextLineCommand, third);
    EXPECT_EQ(item->lineCommands->next, third);
    // Set back by hand, as this test moved the editor's pointer itself.
    editor.nextLineCommand = nullptr;

    // The new line takes number 1 and has no record yet, so creating one has to allocate and meets
    // the failure.
    ASSERT_EQ(insert_line_after(item->topLine, "new", LINE_TEXT), MSG_NONE);
    inject_allocation_failure(1);
    EXPECT_EQ(create_line_command(text_line(1)), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_EQ(editor.messageId, MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(line_command(text_line(1)), nullptr);
}

TEST(LineCommands, ReleaseKeepsALabelAndShowsItAgain) {
    EditorDriver ed{{fixture("one\ntwo\n")}};
    RingItem* item = ed.item();
    TextLine* line = text_line(1);
    ASSERT_EQ(create_line_command(line), MSG_NONE);
    LineCommand* record = line_command(line);
    std::memcpy(record->labelText, ".here  ", 7);
    // Fills in a pending command beside the label. Releasing must wipe the command, its kind and
    // its typed text, while the label comes back into the prefix as an entry of kind L.
    std::memcpy(record->prefixText, "cc     ", 7);
    record->command = 5;
    record->entryKind = 'C';
    release_line_command(record);
    EXPECT_EQ(line_command(line), record);
    EXPECT_EQ(std::string(record->prefixText, 7), ".here  ");
    EXPECT_EQ(record->entryKind, 'L');
    EXPECT_EQ(record->command, 0);

    // A blank first character means there is no label. The same call now removes the record, and
    // as it was the last one the item's list becomes null.
    record->labelText[0] = ' ';
    release_line_command(record);
    EXPECT_EQ(line_command(line), nullptr);
    EXPECT_EQ(item->lineCommands, nullptr);
    // Null is accepted and does nothing, so a caller need not test for a record first.
    release_line_command(nullptr);
}

TEST(LineEdit, HistoryKeepsTheLastFiftyTextsBeforeTheirEdit) {
    EditorDriver ed{{fixture("")}};
    RingItem* item = ed.item();
    for (int i = 50; i >= 0; --i) insert_line_after(item->topLine, ("t" + std::to_string(i)).c_str(), LINE_TEXT);
    insert_line_after(item->topLine, "", LINE_TEXT);
    // An empty line saves nothing.
    HistoryNode* slotBefore = item->lineHistory;
    ASSERT_EQ(begin_line_edit(text_line(1)), MSG_NONE);
    EXPECT_EQ(item->lineHistory, slotBefore);
    for (int n = 2; n <= 52; ++n) {
        // Beginning the next line ends the edit of the one before, so only the last edit needs a
        // commit of its own.
        ASSERT_EQ(begin_line_edit(text_line(n)), MSG_NONE);
        std::strcat(item->editBuffer, "x");
    }
    ASSERT_EQ(commit_line_edit(), MSG_NONE);
    std::vector<std::string> newestFirst;
    // The item points at the slot to be written next, so the newest text is in the slot before it.
    // Once the ring is full that next slot holds the oldest text, and the walk ends after reading
    // it.
    HistoryNode* slot = item->lineHistory;
    do {
        slot = slot->prev;
        newestFirst.emplace_back(slot->text);
    } while (slot != item->lineHistory);
    ASSERT_EQ(newestFirst.size(), 50u);
    // 51 texts went into 50 slots, so t0 was overwritten: the list runs from t50 at index 0 down
    // to t1 at index 49.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(newestFirst[static_cast<size_t>(i)], "t" + std::to_string(50 - i));
    EXPECT_EQ(text_lines(item)[1], "t0x");
    EXPECT_EQ(text_lines(item)[51], "t50x");
}

TEST(LineEdit, EditBufferIsZeroPastTheTextAndTrailingBlanksGo) {
    EditorDriver ed{{fixture("ab   \ncd\n", "f.txt")}};
    RingItem* item = ed.item();
    TextLine* line = text_line(1);
    EXPECT_EQ(std::string(line->text), "ab");  // cut at loading already
    // Loading cuts trailing blanks, so they are put back here to show that ending an edit cuts
    // them too.
    replace_line_text(line, "ab   ", 5);
    ASSERT_EQ(begin_line_edit(line), MSG_NONE);
    EXPECT_EQ(line->text, item->editBuffer);
    EXPECT_EQ(item->editLine, line);
    // The text takes bytes 0 to 4; everything from 5 on must be zero, so nothing of an earlier,
    // longer line remains behind it.
    for (int i = 5; i < LINE_BUFFER; ++i) ASSERT_EQ(item->editBuffer[i], '\0') << i;
    EXPECT_EQ(begin_line_edit(line), MSG_NONE);  // the same line: nothing more
    ASSERT_EQ(begin_line_edit(text_line(2)), MSG_NONE);
    EXPECT_EQ(std::string(line->text), "ab");
    EXPECT_EQ(commit_line_edit(), MSG_NONE);
    EXPECT_EQ(item->editLine, nullptr);
    // With no line under edit a commit has nothing to do and still reports success.
    EXPECT_EQ(commit_line_edit(), MSG_NONE);
}

TEST(LineEdit, CommitOutOfMemoryKeepsTheLineUnderEdit) {
    EditorDriver ed{{fixture("one\n")}};
    RingItem* item = ed.item();
    TextLine* line = text_line(1);
    ASSERT_EQ(begin_line_edit(line), MSG_NONE);
    std::strcpy(item->editBuffer, "edited");
    // Cleared so that the redraw can be seen to be asked for by the failed commit.
    editor.displayFlags &= ~REDRAW_ALL;
    inject_allocation_failure(1);
    EXPECT_EQ(commit_line_edit(), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_EQ(editor.messageId, MSG_RAN_OUT_OF_MEMORY);
    EXPECT_TRUE(editor.displayFlags & REDRAW_ALL);
    // After the failure the line is still under edit and still shows the buffer, so nothing typed
    // is lost and the second commit succeeds.
    EXPECT_EQ(item->editLine, line);
    EXPECT_EQ(line->text, item->editBuffer);
    EXPECT_EQ(commit_line_edit(), MSG_NONE);
    EXPECT_EQ(text_lines(item), Lines{"edited"});
}

TEST(LineEdit, EditingTheTabsLineAloneChangesNothingInTheFile) {
    EditorDriver ed{{fixture("one\n")}};
    RingItem* item = ed.item();
    // Run with the flag clear and then set, as the commit must bring back the state from before
    // the edit and not simply clear it.
    for (bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore);
        ASSERT_EQ(insert_line_after(item->topLine, "", LINE_TABS), MSG_NONE);
        TextLine* tabs = item->topLine->next;
        char* ownText = tabs->text;
        if (modifiedBefore) {
            item->itemFlags |= ITEM_MODIFIED;
        } else {
            item->itemFlags &= ~ITEM_MODIFIED;
        }
        ASSERT_EQ(begin_line_edit(tabs), MSG_NONE);
        // For a TABS line it is the item's tabs text that moves into the edit buffer; the line's
        // own text pointer stays as it was.
        EXPECT_EQ(item->tabsText, item->editBuffer);
        EXPECT_STREQ(item->editBuffer, "*");
        std::strcpy(item->editBuffer, "*   *   ");
        item->itemFlags |= ITEM_MODIFIED;  // as typing does
        ASSERT_EQ(commit_line_edit(), MSG_NONE);
        // The trailing blanks are cut here as well: eight characters become five.
        EXPECT_STREQ(item->tabsText, "*   *");
        EXPECT_EQ(tabs->text, ownText);
        EXPECT_EQ(static_cast<bool>(item->itemFlags & ITEM_MODIFIED), modifiedBefore);

        // A TABS line whose edit cannot be ended is not deleted.
        ASSERT_EQ(begin_line_edit(tabs), MSG_NONE);
        inject_allocation_failure(1);
        // Unlike a text line, which goes even when its edit cannot be ended, the TABS line is
        // refused with 1 and stays linked.
        EXPECT_EQ(delete_line(tabs), 1);
        inject_allocation_failure(0);
        EXPECT_EQ(item->topLine->next, tabs);
        EXPECT_EQ(delete_line(tabs), 0);
        EXPECT_STREQ(item->tabsText, "*   *");
        // The tabs outlive their line, so they are set back for the second round, which expects to
        // begin with a single star.
        std::strcpy(item->tabsText, "*");
        expect_sound_list(item);
    }
}

TEST(LineWalks, ExcludedGroupsAndPlainLines) {
    EditorDriver ed{{fixture("a\nb\nc\nd\ne\n")}};
    RingItem* item = ed.item();
    // Lines b, c and d form one excluded group with the cursor on c, in its middle.
    for (int n : {2, 3, 4}) set_line_flags(text_line(n), LINE_EXCLUDED, 0);
    item->cursorLine = text_line(3);
    editor.displayFlags &= ~CURSOR_LINE_SEEN;

    TextLine* walk = text_line(1);
    // On a line that is not excluded the walk neither moves nor counts, and the cursor flag stays
    // clear.
    EXPECT_EQ(skip_excluded_group(&walk, false), 0);
    EXPECT_EQ(walk, text_line(1));
    EXPECT_FALSE(editor.displayFlags & CURSOR_LINE_SEEN);
    walk = text_line(2);
    // The walk stops on the last line of the group, not on the one after it, and returns the 3
    // lines passed. As c is among them, the cursor line is noted as seen.
    EXPECT_EQ(skip_excluded_group(&walk, false), 3);
    EXPECT_EQ(walk, text_line(4));
    EXPECT_TRUE(editor.displayFlags & CURSOR_LINE_SEEN);
    // With true the same group is walked backwards, from d to b.
    EXPECT_EQ(skip_excluded_group(&walk, true), 3);
    EXPECT_EQ(walk, text_line(2));

    insert_line_after(text_line(5), "info", LINE_INFO);
    walk = item->topLine;
    EXPECT_EQ(first_plain_line(&walk), 0);
    EXPECT_EQ(walk, text_line(1));
    walk = text_line(5)->next;
    // From the info line there is no text line left before the end, so the result is 1 and the
    // walk rests on the bottom marker.
    EXPECT_EQ(first_plain_line(&walk), 1);
    EXPECT_EQ(walk, item->bottomLine);
}

TEST(LineFlags, ChangingTheKindKeepsTheCount) {
    EditorDriver ed{{fixture("a\nb\n")}};
    RingItem* item = ed.item();
    set_line_flags(text_line(1), LINE_EXCLUDED, 0);
    EXPECT_EQ(item->lineCount, 2);
    // The pointer is kept, because text_line no longer finds the line once it has lost LINE_TEXT.
    TextLine* line = text_line(2);
    // The second argument is the flags to set and the third those to clear. Excluding a line left
    // the count at 2, but turning text into info takes it down to 1.
    set_line_flags(line, LINE_INFO, LINE_TEXT);
    EXPECT_EQ(item->lineCount, 1);
    set_line_flags(line, LINE_TEXT, LINE_INFO);
    EXPECT_EQ(item->lineCount, 2);
    expect_sound_list(item);

    EXPECT_EQ(replace_line_text(line, "longer text", 11), MSG_NONE);
    EXPECT_STREQ(line->text, "longer text");
    inject_allocation_failure(1);
    // Even a shorter text needs an allocation, and when that fails the old text must stay whole.
    EXPECT_EQ(replace_line_text(line, "x", 1), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_STREQ(line->text, "longer text");
}

}  // namespace
}  // namespace pled::test
