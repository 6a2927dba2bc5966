// UNDO, REDO and RECOVER: the steps of the item's journal taken back and
// brought again, and the changes a session that died had kept.
#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "linecmds/insert.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/recovery.h"

namespace pled {
namespace {

// A count of steps: none is one. False for anything but digits.
bool read_count(char* operand, int* count) {
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    if (word[0] == '\0') {
        *count = 1;
        return true;
    }
    if (rest && rest[0]) return false;
    long value = 0;
    for (const char* p = word; *p; ++p) {
        if (!is_digit(*p)) return false;
        if (value < 1000000000L) value = value * 10 + (*p - '0');
    }
    if (value == 0) return false;
    *count = static_cast<int>(value);
    return true;
}

// The cursor goes to where the change was: over the text of its line at its
// column, or, on an excluded line, to the prefix area of its group.
void show_place(const JournalPlace& place) {
    RingItem* item = editor.currentItem;
    TextLine* line = place.line;
    if (!line) return;
    if (line->flags & LINE_EXCLUDED) {
        skip_excluded_group(&line, true);
    } else if (line->flags & (LINE_TEXT | LINE_TABS)) {
        place_cursor_on_line(line, place.column < MAX_LINE ? place.column : MAX_LINE);
        return;
    }
    item->cursorLine = line;
    if (item->cursorRow < 2) item->cursorRow = 2;
    item->cursorX = 0;
    keep_line_in_view();
    editor.displayFlags |= REDRAW_ALL;
}

void undo_or_redo(char* operand, bool undo) {
    int count = 0;
    if (!read_count(operand, &count)) {
        editor.messageId = MSG_INVALID_PARAMETERS;
        return;
    }
    JournalPlace place{};
    const int made = undo ? journal_undo(count, &place) : journal_redo(count, &place);
    if (editor.messageId == MSG_RAN_OUT_OF_MEMORY) return;
    if (made == 0) {
        editor.messageId = undo ? MSG_NOTHING_TO_UNDO : MSG_NOTHING_TO_REDO;
        warning_beep();
        return;
    }
    show_place(place);
    editor.messageId = undo ? MSG_CHANGES_UNDONE : MSG_CHANGES_REDONE;
}

}  // namespace

void cmd_undo(char* operand) { undo_or_redo(operand, true); }

void cmd_redo(char* operand) { undo_or_redo(operand, false); }

void cmd_recover(char* operand) {
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    if (word[0] == '\0') {
        recover_changes();
    } else if (std::string_view(word) == "DISCARD" && !(rest && rest[0])) {
        discard_recovered_changes();
    } else {
        editor.messageId = MSG_INVALID_PARAMETERS;
    }
}

}  // namespace pled
