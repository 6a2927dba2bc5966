#include "files/ring.h"

#include "screen/panel.h"

namespace pled {

void switch_to_item(RingItem* item, bool clearMessages) {
    RingItem* left = editor.currentItem;
    if (left) {
        left->savedMessageId = editor.messageId;
        left->savedHeldMessageId = editor.heldMessageId;
        left->savedMessageValue = editor.messageValue;
    }
    editor.currentItem = item;
    if (clearMessages) {
        editor.messageId = MSG_NONE;
        editor.heldMessageId = MSG_NONE;
        editor.messageValue = 0;
    } else {
        editor.messageId = item->savedMessageId;
        editor.heldMessageId = item->savedHeldMessageId;
        editor.messageValue = item->savedMessageValue;
    }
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

}  // namespace pled
