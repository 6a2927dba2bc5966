#include "linecmds/schedule.h"

#include "linecmds/insert.h"
#include "linecmds/prefix.h"
#include "linecmds/table.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

// Looks at the typed text, not the row number: an entry starting with a dot does not count as
// pending work.
bool is_pure_label(const LineCommand& record) { return record.prefixText[0] == '.'; }

// A handler's result: the scheduler marks the item, asks for a redraw, keeps
// a notice as the held message, and stops at an error with the cursor in the
// prefix area of the line the handler left it on.
bool take_result(RingItem* item, int result) {
    if (result == LC_NOTHING) return true;
    editor.displayFlags |= REDRAW_ALL;
    if (result == LC_TEXT_CHANGED) {
        item->itemFlags |= ITEM_MODIFIED;
        return true;
    }
    if (result == LC_DISPLAY_CHANGED) return true;
    const MessageId id = static_cast<MessageId>(result);
    if (!message_beeps(id)) {
        editor.heldMessageId = id;
        editor.messageId = MSG_NONE;
        return true;
    }
    editor.messageId = id;
    item->cursorX = 0;
    item->cursorRow = 2;
    // The cursor goes to the failing entry, not to where an I left it.
    drop_insert_cursor();
    keep_line_in_view();
    return false;
}

int carry_out(RingItem* item, LineCommand* record, bool* blockPending) {
    const int row = record->command;
    const LineCommandEntry& entry = lineCommandTable[row];
    TextLine* line = record->line;
    if (MessageId refusal = check_mode(row)) {
        // No handler runs after a refusal, so the cursor line is set here for take_result to bring
        // into view.
        item->cursorLine = line;
        return refusal;
    }
    switch (row_shape(row)) {
        case SHAPE_COUNTED: {
            *blockPending = false;
            TextLine* last = nullptr;
            if (MessageId conflict = extend_by_count(line, record->count, &last)) return conflict;
            return entry.handler(line, last, record->count);
        }
        case SHAPE_BLOCK: {
            // The closing partner of a block whose copy or move waits for its
            // destination.
            if (*blockPending) {
                *blockPending = false;
                return LC_NOTHING;
            }
            TextLine* partner = nullptr;
            if (MessageId incomplete = find_block_end(line, &partner)) return incomplete;
            const int result = entry.handler(line, partner, record->count);
            if (result == MSG_MOVE_COPY_PENDING) *blockPending = true;
            return result;
        }
        default:
            *blockPending = false;
            return entry.handler(line, line, record->count);
    }
}

}  // namespace

bool holds_command(const TextLine* line) { return line_command(line) && !is_pure_label(*line_command(line)); }

MessageId extend_by_count(TextLine* line, int count, TextLine** last) {
    RingItem* item = editor.currentItem;
    // The first line counts itself: a count of 5 gives 4 steps, while 0 and 1 give none.
    int steps = count > 1 ? count - 1 : 0;
    skip_excluded_group(&line, false);
    while (steps > 0) {
        TextLine* next = line->next;
        // Tested before the marker, so a B on the bottom marker is a conflict for a D5 that
        // reaches it, not a shorter range.
        if (holds_command(next)) {
            item->cursorLine = next;
            item->cursorX = 0;
            return MSG_LINE_COMMAND_CONFLICT;
        }
        if (next->flags & LINE_BOTTOM) break;
        skip_excluded_group(&next, false);
        line = next;
        --steps;
    }
    *last = line;
    return MSG_NONE;
}

MessageId find_block_end(TextLine* line, TextLine** partner) {
    const int row = line_command(line)->command;
    for (TextLine* walk = line->next; walk; walk = walk->next) {
        if (walk->flags & LINE_BOTTOM) return MSG_BLOCK_INCOMPLETE;
        if (!holds_command(walk)) continue;
        if (line_command(walk)->command != row) return MSG_BLOCK_INCOMPLETE;
        *partner = walk;
        return MSG_NONE;
    }
    return MSG_BLOCK_INCOMPLETE;
}

// Leaves *line untouched when the answer is DEST_NONE, so test the kind before using the line.
DestinationKind find_destination(TextLine** line) {
    for (const LineCommand* record = editor.currentItem->lineCommands; record; record = record->next) {
        const uint32_t flags = lineCommandTable[record->command].flags;
        DestinationKind kind = DEST_NONE;
        if (flags & LC_AFTER) {
            kind = DEST_AFTER;
        } else if (flags & LC_BEFORE) {
            kind = DEST_BEFORE;
        } else if (flags & LC_OVERLAY) {
            kind = DEST_OVERLAY;
        } else if (flags & LC_OVERLAY_BLOCK) {
            kind = DEST_OVERLAY_BLOCK;
        }
        if (kind != DEST_NONE) {
            *line = record->line;
            return kind;
        }
    }
    return DEST_NONE;
}

MessageId run_line_commands() {
    RingItem* item = editor.currentItem;
    if (!item) return MSG_NONE;
    editor.heldMessageId = MSG_NONE;
    if (any_line_commands()) {
        drop_marking_in_current_item();
        bool blockPending = false;
        LineCommand* record = item->lineCommands;
        while (record) {
            editor.heldMessageId = MSG_NONE;
            // Handlers release records, also further down; releasing moves
            // this pointer on, so the visit goes on where the list now goes on.
            editor.nextLineCommand = record->next;
            const int result = carry_out(item, record, &blockPending);
            const bool goOn = take_result(item, result);
            // The handler may have released record, so its own next pointer must not be read here.
            record = editor.nextLineCommand;
            if (!goOn) break;
        }
        editor.nextLineCommand = nullptr;
        const MessageId message = editor.messageId;
        // The loop clears the held notice at every record, so a pending copy followed by a
        // finished delete would end without one. If commands remain, the pending notice is put
        // back, unless another notice is held or messageId lies in 11 to 36.
        if (any_line_commands() && editor.heldMessageId == MSG_NONE && !(message >= 11 && message <= 36)) {
            editor.heldMessageId = MSG_MOVE_COPY_PENDING;
        }
    }
    if (item->cursorX < PREFIX_WIDTH) item->cursorX = 0;
    item->itemFlags &= ~ITEM_PREFIX_TOUCHED;
    return editor.messageId;
}

bool any_line_commands() {
    const RingItem* item = editor.currentItem;
    if (!item) return false;
    for (const LineCommand* record = item->lineCommands; record; record = record->next) {
        if (!is_pure_label(*record)) return true;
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
    LineCommand* record = line_command(item->cursorLine);
    const char* sources[] = {word[0] == ':' ? word + 1 : word, operand};
    int position = 0;
    for (const char* source : sources) {
        for (const char* p = source; *p && position < 6; ++p) record->prefixText[position++] = *p;
    }
    while (position < 6) record->prefixText[position++] = ' ';
    // A new entry: its count is read from what was entered.
    record->checkedText[0] = '\0';
    if (scan_prefix()) item->cursorX = 0;
    return editor.messageId;
}

}  // namespace pled
