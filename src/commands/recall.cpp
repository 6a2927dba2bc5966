#include <cstring>

#include "commands/handlers.h"
#include "core/state.h"
#include "input/cursor.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

// The command line shows the slot the recall position is on; the write slot
// shows as an empty command line.
void show_recalled() {
    if (!may_leave_line()) return;
    std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    if (editor.recallRead != editor.recallWrite) {
        const char* text = editor.recallRead->text;
        size_t length = 0;
        while (length < static_cast<size_t>(MAX_LINE) && text[length]) ++length;
        std::memcpy(editor.commandLine, text, length);
    }
    editor.commandOffset = 0;
    editor.commandCursor = 0;
    RingItem* item = editor.currentItem;
    if (item->cursorRow > 1) unshow_cursor();  // the line left is no longer the cursor's
    item->cursorRow = 1;
    item->cursorX = PREFIX_WIDTH;
    draw_command_row(true);
}

}  // namespace

// Going back stops at the oldest entry that holds a text, and never passes
// round to the write slot.
void cmd_recall_backward(char*) {
    HistoryNode* older = editor.recallRead->prev;
    if (older != editor.recallWrite && older->text[0] != '\0') editor.recallRead = older;
    show_recalled();
}

void cmd_recall_forward(char*) {
    if (editor.recallRead != editor.recallWrite) editor.recallRead = editor.recallRead->next;
    show_recalled();
}

}  // namespace pled
