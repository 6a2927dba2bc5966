#include "input/keymap.h"

#include "core/state.h"
#include "screen/console.h"
#include "screen/panel.h"

namespace pled {
namespace {

bool is_modifier_key(uint16_t key) { return key >= VK_SHIFT && key <= VK_CAPITAL; }

}  // namespace

int handle_event() {
    InputEvent event = read_event();
    if (event.kind == EVENT_RESIZE) {
        resize_console(event.columns, event.rows);
        return 0;
    }
    if (event.kind != EVENT_KEY || !event.keyDown) return 0;
    if (is_modifier_key(event.virtualKey)) {
        if (event.virtualKey == VK_MENU) editor.altNumber = 0;
        return 0;
    }
    // Any key but a modifier alone takes the message away, and with it the
    // highlight of a found string.
    if (editor.messageId != MSG_NONE) {
        editor.messageId = MSG_NONE;
        draw_title();
        RingItem* item = editor.currentItem;
        if (item && item->foundLine) {
            item->foundLine = nullptr;
            draw_text_rows();
        }
    }
    return 0;
}

}  // namespace pled
