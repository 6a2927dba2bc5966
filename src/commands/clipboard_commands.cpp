// The primary commands of the clipboard.
#include <cstring>

#include "clipboard/clipboard.h"
#include "commands/handlers.h"
#include "core/state.h"

namespace pled {

// SELECT: the whole text of the item goes into the clipboard, as a stream
// marked from the first character to the last and copied.
void cmd_select(char*) {
    RingItem* item = editor.currentItem;
    unmark();
    TextLine* first = item->topLine->next;
    TextLine* last = item->bottomLine->prev;
    if (last == item->topLine) last = first;
    const int length = static_cast<int>(strnlen(last->text, LINE_BUFFER));
    if (set_mark_corner(first, 0, 0) || set_mark_corner(last, length > 0 ? length - 1 : 0, 0)) return;
    copy_marked();
}

}  // namespace pled
