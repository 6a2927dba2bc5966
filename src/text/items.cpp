#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>

#include "core/helpers.h"
#include "platform/threads.h"
#include "text/file_stamp.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/replace.h"
#include "text/store.h"

namespace pled {

namespace {

// The slots of a line history are one block: the slot with the lowest address
// is its start.
void free_history(HistoryNode* ring) {
    if (!ring) return;
    HistoryNode* first = ring;
    for (HistoryNode* node = ring->next; node && node != ring; node = node->next) {
        if (std::less<HistoryNode*>{}(node, first)) first = node;
    }
    release(first);
}

MessageId build_history(RingItem* item) {
    HistoryNode* slots = nullptr;
    if (allocate_zeroed(&slots, sizeof(HistoryNode) * HISTORY_SLOTS)) return MSG_RAN_OUT_OF_MEMORY;
    for (int i = 0; i < HISTORY_SLOTS; ++i) {
        slots[i].next = &slots[(i + 1) % HISTORY_SLOTS];
        slots[i].prev = &slots[(i + HISTORY_SLOTS - 1) % HISTORY_SLOTS];
        slots[i].text = const_cast<char*>(kNoHistoryText);
    }
    item->lineHistory = slots;
    return MSG_NONE;
}

// A store this large is given back behind the editor: the system takes a
// while to take back the pages of hundreds of megabytes.
constexpr size_t kStoreFreedBehind = size_t{16} << 20;

// Whether the program ends with its last item, and the items it left to the
// end of the process, which holds them (a leak check sees them held) until then.
bool endsWithLastItem = false;
RingItem* leftToTheEnd = nullptr;

void give_back_store(LineStore* store) {
    if (!store) return;
    if (store_bytes(store) < kStoreFreedBehind) {
        destroy_line_store(store);
        return;
    }
    run_in_background([](void* context) { destroy_line_store(static_cast<LineStore*>(context)); }, store);
}

// Everything an item owns except its names and the record itself. The line
// texts, the line nodes and the texts kept in the history live in the store.
void free_item_parts(RingItem* item) {
    give_back_store(item->store);
    if (item->tabsText != item->editBuffer) release(item->tabsText);
    release(item->editBuffer);
    release(item->pendingInfo);
    release(item->listSpec);
    free_history(item->lineHistory);
    item->store = nullptr;
    item->tabsText = item->editBuffer = item->pendingInfo = item->listSpec = nullptr;
    item->lineHistory = nullptr;
    item->topLine = item->bottomLine = item->firstShown = item->cursorLine = nullptr;
    item->editLine = nullptr;
    item->foundLine = nullptr;
}

TextLine* new_marker(RingItem* item, const char* text, uint32_t flags) {
    TextLine* marker = store_new_line(item->store);
    if (!marker) return nullptr;
    marker->text = const_cast<char*>(text);
    marker->flags = flags;
    return marker;
}

MessageId make_item(const char* fileName, RingItem** out) {
    *out = nullptr;
    RingItem* item = nullptr;
    if (allocate_zeroed(&item)) return MSG_RAN_OUT_OF_MEMORY;
    const char* tabset = editor.tabsetText ? editor.tabsetText : "";
    bool made = !copy_text(fileName, &item->fileName) &&
                !allocate_zeroed(&item->editBuffer, EDIT_BUFFER_SIZE) &&
                !copy_text(tabset, &item->tabsText) && !create_line_store(&item->store);
    if (made) {
        item->topLine = new_marker(item, kTopLineText, LINE_TOP);
        item->bottomLine = item->topLine ? new_marker(item, kBottomLineText, LINE_BOTTOM) : nullptr;
        made = item->bottomLine && !build_history(item);
    }
    if (!made) {
        free_item_parts(item);
        release(item->fileName);
        release(item);
        return MSG_RAN_OUT_OF_MEMORY;
    }
    item->topLine->next = item->bottomLine;
    item->bottomLine->prev = item->topLine;
    item->firstShown = item->cursorLine = item->topLine;
    item->cursorRow = 1;
    item->cursorX = PREFIX_WIDTH;
    *out = item;
    return MSG_NONE;
}

void link_before_current(RingItem* item) {
    if (RingItem* current = editor.currentItem) {
        item->next = current;
        item->prev = current->prev;
        current->prev->next = item;
        current->prev = item;
    } else {
        item->next = item->prev = item;
    }
    editor.currentItem = item;
}

// Removes every line between the markers and the records of the markers; the
// item keeps its markers.
void empty_item(RingItem* item) {
    TextLine* line = item->topLine->next;
    while (line && line != item->bottomLine) {
        TextLine* next = line->next;
        delete_line(line);
        line = next;
    }
    for (TextLine* marker : {item->topLine, item->bottomLine}) {
        if (LineCommand* record = line_command(marker)) {
            std::memset(record->labelText, ' ', sizeof record->labelText);
            release_line_command(record);
        }
    }
}

// A closed item takes all its prefix-area records with it.
void free_records(RingItem* item) {
    LineCommand* record = item->lineCommands;
    while (record) {
        LineCommand* next = record->next;
        release(record);
        record = next;
    }
    item->lineCommands = nullptr;
}

// A file whose lines are ended in more than one way is saved with one line
// end after every line; an INFO line at the top says which.
MessageId mixed_ends_info(RingItem* item) {
    static constexpr const char* kNames[] = {"LF", "LF", "CR-LF", "CR", "LF-CR"};
    const uint8_t kind = item->lineEnds < std::size(kNames) ? item->lineEnds : uint8_t{LINE_END_LF};
    char text[96];
    std::snprintf(text, sizeof text, "*>*>*> Mixed-Line-Ends-In-File: SAVE-Ends-Every-Line-With-%s.", kNames[kind]);
    return set_pending_info(item, text);
}

// What a load leaves in the new current item: its mode, or the save block
// when the lines are not the file's (or the text's) as they stand.
MessageId take_load_result(RingItem* item, MessageId result, const LoadDetails& details, bool editMode) {
    item->lineEnds = details.lineEnds;
    editor.messageId = result;
    if ((result >= MSG_RAN_OUT_OF_MEMORY && result <= MSG_READ_FROM_FILE_ERROR) || result == MSG_TOO_MANY_LINES) {
        // What the item holds is not the file: it must not be saved over it.
        close_item(CLOSE_EMPTY);
        item->itemFlags |= ITEM_SAVE_BLOCKED;
        return MSG_NONE;
    }
    if (details.mixedEnds && mixed_ends_info(item)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    // The lines are not the file's as they stand: bytes were replaced, lines
    // cut or carried over, or the file was not read to its end.
    if (result == MSG_FILE_TRUNCATED || result == MSG_UNPRINTABLE_DATA || result == MSG_WRAPPED_LONG_LINES) {
        item->itemFlags = static_cast<uint8_t>((item->itemFlags & ~ITEM_EDIT) | ITEM_SAVE_BLOCKED);
        return result;
    }
    item->itemFlags &= ~(ITEM_EDIT | ITEM_WRAP);
    if (editMode) item->itemFlags |= ITEM_EDIT;
    if (editor.optionFlags & RCWRAP_DEFAULT) item->itemFlags |= ITEM_WRAP;
    if (result == MSG_FILE_NOT_FOUND) {
        // A new file: one empty line, the cursor on its first text column.
        if (insert_line_after(item->topLine, "", 0, LINE_TEXT)) return editor.messageId;
        item->cursorLine = item->topLine->next;
        item->cursorRow = 2;
        editor.messageId = MSG_FILE_NOT_FOUND;
    }
    return editor.messageId;
}

}  // namespace

MessageId open_item(const char* fileName, bool editMode, bool emptyOnly, ShowLoading showLoading) {
    RingItem* item = nullptr;
    if (make_item(fileName, &item)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    link_before_current(item);

    // The message is on the screen while the file is read.
    editor.messageId = MSG_LOADING;
    if (showLoading) showLoading();
    if (emptyOnly) return MSG_NONE;

    // A save in place that was cut off is finished before the file is read;
    // what the file is then is taken before the read, so that a change made
    // while it reads is seen.
    finish_interrupted_save(item->fileName);
    note_file_on_disk(item);
    LoadDetails details{};
    const MessageId result = read_file_into_lines(item->fileName, item->topLine, &details);
    MessageId loaded = take_load_result(item, result, details, editMode);
    // A file that changed while it was read (one still being written) is
    // told of at once; SAVE over it then has to be confirmed.
    if (tell_if_file_changed(item)) loaded = editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    // The changes made from here on are kept; without the memory for that
    // the item is edited all the same.
    journal_open(item);
    return loaded;
}

MessageId open_text_item(const char* bytes, size_t size, bool editMode, ShowLoading showLoading) {
    RingItem* item = nullptr;
    if (make_item("", &item)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    link_before_current(item);
    editor.messageId = MSG_LOADING;
    if (showLoading) showLoading();
    LoadDetails details{};
    const MessageId result = read_bytes_into_lines(bytes, size, item->topLine, &details);
    const MessageId loaded = take_load_result(item, result, details, editMode);
    journal_open(item);
    return loaded;
}

int close_item(int options, ShowLoading showLoading) {
    RingItem* item = editor.currentItem;
    if (!item) return 0;
    drop_marking_in_current_item();
    if (options == CLOSE_EMPTY) {
        empty_item(item);
        item->itemFlags &= ~ITEM_EDIT;
        return 0;
    }

    // The program ends with this close: nothing of the item is given back
    // but its recovery file.
    const bool ending =
        endsWithLastItem && options == CLOSE_PLAIN && (editor.endRequested || item->next == item);
    if (ending) {
        journal_close_at_end(item);
    } else {
        journal_close(item);
    }
    forget_item(item);
    if (!ending) {
        free_records(item);
        free_item_parts(item);
    }
    bool reloadFailed = false;
    if (options == CLOSE_RELOAD) {
        editor.heldMessageId = MSG_NONE;
        open_item(item->fileName, item->itemFlags & ITEM_EDIT, false, showLoading);
        RingItem* fresh = editor.currentItem;
        if (fresh == item) {
            // Not even an empty item could be made; the old one goes anyway.
            reloadFailed = true;
        } else {
            save_messages_in(fresh);
            fresh->itemFlags = static_cast<uint8_t>((fresh->itemFlags & ~ITEM_EXIT_BLOCKED) |
                                                    (item->itemFlags & ITEM_EXIT_BLOCKED));
            fresh->profileKind = item->profileKind;
        }
    }

    RingItem* after = item->next != item ? item->next : nullptr;
    item->prev->next = item->next;
    item->next->prev = item->prev;
    if (ending) {
        item->next = leftToTheEnd;
        item->prev = nullptr;
        leftToTheEnd = item;
    } else {
        release(item->fileName);
        release(item->nickname);
        release(item);
    }

    editor.currentItem = after;
    if (!after) {
        // The last item is gone: the program ends.
        editor.endRequested = true;
        return 0;
    }
    if (ending) return 0;
    load_messages_from(after);
    if (reloadFailed || tell_if_file_changed(after)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    return 0;
}

void end_program_with_last_item(bool ends) { endsWithLastItem = ends; }

}  // namespace pled
