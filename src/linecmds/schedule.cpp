#include "linecmds/schedule.h"

#include "core/state.h"
#include "linecmds/prefix.h"
#include "text/lines.h"

namespace pled {

// The line-command table and its scheduler are not part of the editor yet:
// entries typed into the prefix areas stay pending as they are.
MessageId run_line_commands() { return MSG_NONE; }

bool any_line_commands() {
    const RingItem* item = editor.currentItem;
    if (!item) return false;
    for (const LineCommand* record = item->lineCommands; record; record = record->next) {
        if (record->prefixText[0] != '.') return true;
    }
    return false;
}

MessageId enter_line_command(const char* word, const char* operand) {
    RingItem* item = editor.currentItem;
    if (item->cursorRow <= 1) {
        editor.messageId = MSG_CURSOR_NOT_IN_TEXT_AREA;
        return editor.messageId;
    }
    if (MessageId failed = create_line_command(item->cursorLine)) return failed;
    // The typed positions of the prefix area take the word after its ':' and
    // then the operand, as if they had been typed there.
    LineCommand* record = item->cursorLine->lineCommand;
    const char* sources[] = {word[0] == ':' ? word + 1 : word, operand};
    int position = 0;
    for (const char* source : sources) {
        for (const char* p = source; *p && position < 6; ++p) record->prefixText[position++] = *p;
    }
    while (position < 6) record->prefixText[position++] = ' ';
    if (scan_prefix()) item->cursorX = 0;
    return editor.messageId;
}

}  // namespace pled
