/*
 * Makes another item current by exchanging the editor-wide messages with those each item keeps,
 * and follows the circular next links to find an item or turn to it.
 */
#include "files/ring.h"

#include "core/helpers.h"
#include "screen/panel.h"
#include "text/file_stamp.h"

namespace pled {

void switch_to_item(RingItem* item, bool clearMessages) {
    if (editor.currentItem) save_messages_in(editor.currentItem);
    editor.currentItem = item;
    if (clearMessages) {
        editor.messageId = MSG_NONE;
        editor.heldMessageId = MSG_NONE;
        editor.messageValue = 0;
    } else {
        load_messages_from(item);
    }
    // Comes after the messages are cleared or loaded, since either would overwrite the
    // out-of-memory message set here.
    if (tell_if_file_changed(item)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    editor.displayFlags &= ~FKEY_COMMAND;
    keep_column_in_view(VIEW_APPLY);
    editor.displayFlags |= REDRAW_ALL;
}

bool item_in_ring(const RingItem* item) {
    const RingItem* start = editor.currentItem;
    if (!start || !item) return false;
    const RingItem* walk = start;
    do {
        if (walk == item) return true;
        walk = walk->next;
    } while (walk != start);
    return false;
}

void turn_ring_to_first_opened() {
    RingItem* target = editor.firstOpened;
    editor.firstOpened = nullptr;
    // A null target, or one not in the ring, would keep the loop below turning forever.
    if (!item_in_ring(target)) return;
    while (editor.currentItem != target) switch_to_item(editor.currentItem->next, false);
}

}  // namespace pled
