#include "commands/enter.h"

#include <cctype>
#include <cstring>

#include "commands/table.h"
#include "core/helpers.h"
#include "core/state.h"
#include "files/ring.h"
#include "input/cursor.h"
#include "linecmds/insert.h"
#include "linecmds/prefix.h"
#include "linecmds/schedule.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

const char kBusyText[] = "--------<< BUSY >>--------";

// A refusal stops the sequence and leaves the failing command on the line.
bool is_refusal(MessageId id) { return id >= 11 && id <= 36; }

// A word typed alone before a paging key that becomes the key's operand.
bool is_scroll_amount(const char* word) {
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return true;
    return word[1] == '\0' && std::strchr("MPCH", word[0]) != nullptr;
}

// The command line from `from` on becomes the whole command line: its leading
// blanks go and the freed tail is zero-filled.
void keep_from(const char* from) {
    while (*from == ' ') ++from;
    const size_t length = std::strlen(from);
    std::memmove(editor.commandLine, from, length);
    std::memset(editor.commandLine + length, 0, WORK_BUFFER_SIZE - length);
}

// The text queued by a function key, a paging key or LEX goes in front of
// what remains of the command line.
void insert_queued_command() {
    const char* queued = editor.commandQueueRest;
    if (!queued) return;
    editor.commandQueueRest = nullptr;
    editor.messageId = MSG_NONE;
    const size_t queuedLength = std::strlen(queued);
    const size_t lineLength = std::strlen(editor.commandLine);
    if (queuedLength + lineLength >= static_cast<size_t>(LINE_BUFFER)) {
        editor.messageId = MSG_COMMAND_BUFFER_OVERFLOW;
        return;
    }
    if (queuedLength == 0) return;
    char* line = editor.commandLine;
    const size_t shift = lineLength ? queuedLength + 1 : queuedLength;
    std::memmove(line + shift, line, lineLength + 1);
    std::memcpy(line, queued, queuedLength);
    if (lineLength) line[queuedLength] = ' ';
}

// Pending line commands are not carried out before leaving or resetting.
bool runs_before_line_commands(int row, const char* operand) {
    if (row < 0) return false;
    const uint32_t flags = primaryCommandTable[row].flags;
    if (flags & PC_BEFORE_LINE_COMMANDS) return true;
    return (flags & PC_BARE_BEFORE_LINE_COMMANDS) && operand[0] == '\0';
}

bool program_ending() { return !editor.currentItem || editor.endRequested; }

// Enter pressed over the text of an EDIT item with nothing to carry out opens
// an empty line below the cursor line, as an I command would.
void open_line_below_cursor() {
    RingItem* item = editor.currentItem;
    if (item->cursorLine->flags & LINE_BOTTOM) {
        editor.messageId = MSG_NOT_VALID_ON_THIS_LINE;
        return;
    }
    TextLine* line = nullptr;
    int indent = 0;
    if (insert_empty_lines(item->cursorLine, 1, &line, &indent)) return;
    item->itemFlags |= ITEM_MODIFIED;
    if (item->cursorRow + 1 == editor.lastRow) cursor_down(0);
    place_cursor_on_line(line, indent);
}

// Carries out the commands of the command line one by one, until one stops
// the sequence or the line is used up. A command that stops it without being
// consumed stays on the command line as it was typed, with all after it.
void run_command_sequence(bool* entered) {
    char work[WORK_BUFFER_SIZE];
    // Errors and refusals stop the sequence; notices let it go on.
    while (!message_beeps(editor.messageId)) {
        RingItem* item = editor.currentItem;
        editor.messageId = MSG_NONE;
        // The command is split in a copy, so that the command line keeps a
        // command that is not consumed exactly as it was typed.
        std::memcpy(work, editor.commandLine, WORK_BUFFER_SIZE);
        work[WORK_BUFFER_SIZE - 1] = '\0';
        char *word, *operand, *rest;
        split_command(work, &word, &operand, &rest);
        const size_t restOffset = static_cast<size_t>(rest - work);

        const bool lineEntry = word[0] == ':';
        int row = -1;
        if (lineEntry) {
            enter_line_command(word, operand);
        } else if (word[0]) {
            row = find_primary_command(word);
        }
        if (word[0]) {
            *entered = true;
        } else if (any_line_commands() && (item->itemFlags & ITEM_PREFIX_TOUCHED)) {
            *entered = true;
        }

        if (editor.messageId == MSG_NONE && (item->itemFlags & ITEM_PREFIX_TOUCHED) &&
            !runs_before_line_commands(row, operand)) {
            run_line_commands();
            if (editor.messageId != MSG_NONE || program_ending()) return;
        }

        if (row >= 0 && (primaryCommandTable[row].flags & PC_NEEDS_OPERAND) && operand[0] == '\0') row = -1;

        if (row < 0 && !lineEntry && word[0]) {
            editor.messageId = MSG_INVALID_PRIMARY_COMMAND;
            // A scroll amount waits for a paging key to take it as operand.
            if (operand[0] != '\0' || !is_scroll_amount(word)) return;
        } else if (row >= 0) {
            editor.messageId = check_command_mode(row, operand);
            if (editor.messageId != MSG_NONE) {
                item->cursorRow = 1;
                item->cursorX = PREFIX_WIDTH;
                return;
            }
            char* copy = nullptr;
            if (copy_text(operand, &copy)) {
                editor.messageId = MSG_RAN_OUT_OF_MEMORY;
                return;
            }
            primaryCommandTable[row].handler(copy);
            release(copy);
            if (editor.displayFlags & FKEY_COMMAND) {
                if (primaryCommandTable[row].flags & PC_SEARCH) editor.commandQueueRest = nullptr;
                editor.displayFlags &= ~FKEY_COMMAND;
            }
            if (program_ending()) return;
            if (is_refusal(editor.messageId)) return;
        }

        // The command is done (or is a scroll amount waiting for its key).
        editor.currentItem->itemFlags &= ~ITEM_CONFIRM_PENDING;
        take_insert_cursor();
        const bool consumed = lineEntry ? editor.messageId != MSG_CURSOR_NOT_IN_TEXT_AREA
                                        : !is_refusal(editor.messageId);
        if (consumed) keep_from(editor.commandLine + restOffset);
        insert_queued_command();
        if (editor.commandLine[0] == '\0') return;
    }
}

}  // namespace

void split_command(char* text, char** word, char** operand, char** rest) {
    const char delimiter = editor.delimiter;
    char* p = text;
    while (*p == ' ') ++p;
    *word = p;
    while (*p && *p != ' ' && *p != delimiter) ++p;
    if (*p != ' ') {
        // The word ends at the delimiter or at the end: no operand.
        *operand = p;
        *rest = *p ? p + 1 : p;
        *p = '\0';
        return;
    }
    *p++ = '\0';
    while (*p == ' ') ++p;
    *operand = p;
    // A delimiter inside quotes belongs to the operand.
    char quote = 0;
    while (*p && (quote || *p != delimiter)) {
        if (quote) {
            if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        }
        ++p;
    }
    char* end = p;
    if (*p) *p++ = '\0';
    *rest = p;
    while (end > *operand && end[-1] == ' ') *--end = '\0';
}

int process_enter() {
    RingItem* item = editor.currentItem;
    if (!item) return 0;
    item->foundLine = nullptr;
    if (editor.markKind == MARK_COMMAND_LINE) {
        editor.markedItem = nullptr;
        editor.markKind = MARK_STREAM;
    }
    editor.firstOpened = nullptr;
    editor.messageId = MSG_NONE;
    editor.displayFlags |= REDRAW_ALL;
    show_message(kBusyText, MSG_NONE);

    if (!may_leave_line()) {
        editor.commandQueueRest = nullptr;
        editor.displayFlags &= ~FKEY_COMMAND;
        return 0;
    }
    keep_from(editor.commandLine);
    record_command("", editor.commandLine);
    if (editor.searchWrapPending > 0) --editor.searchWrapPending;

    bool entered = false;
    run_command_sequence(&entered);
    // A sequence stopped by an error or a refusal, or ended by closing items,
    // leaves the cursor where that put it.
    drop_insert_cursor();

    editor.displayFlags &= ~FKEY_COMMAND;
    editor.commandQueueRest = nullptr;
    editor.commandOffset = 0;
    editor.commandCursor = 0;
    if (program_ending()) return 0;

    item = editor.currentItem;
    const MessageId message = editor.messageId;
    if (message != MSG_CONFIRM_PASSCODE && message != MSG_CONFIRM_ACTION) {
        item->itemFlags &= ~ITEM_CONFIRM_PENDING;
    }
    if (item->cursorRow == 1) item->cursorX = PREFIX_WIDTH;

    if (!entered && message == MSG_NONE && item_in_edit_mode(*item) && item->cursorRow > 1 && item->cursorX >= PREFIX_WIDTH) {
        open_line_below_cursor();
    }
    if (editor.firstOpened && (editor.messageId == MSG_NONE || editor.messageId >= MSG_FILE_NOT_FOUND)) {
        turn_ring_to_first_opened();
    }
    editor.firstOpened = nullptr;
    return 0;
}

int run_function_key(int slot) {
    if (slot < 0 || slot >= FUNCTION_KEY_COUNT) return 0;
    const char* text = editor.functionKeys[slot];
    if (!text || !text[0]) return 0;
    if (queue_command_text(text)) return 0;

    // The first word of the key's text decides how it runs; it is upper-cased
    // in the queue, the rest of the text stays whole.
    char work[WORK_BUFFER_SIZE];
    char* queued = editor.commandQueue;
    char* wordStart = queued;
    while (*wordStart == ' ') ++wordStart;
    size_t wordLength = 0;
    while (wordStart[wordLength] && wordStart[wordLength] != ' ' && wordStart[wordLength] != editor.delimiter) {
        ++wordLength;
    }
    int row = -1;
    if (wordLength < sizeof work) {
        std::memcpy(work, wordStart, wordLength);
        work[wordLength] = '\0';
        row = find_primary_command(work);
        std::memcpy(wordStart, work, wordLength);
    }

    if (row >= 0 && (primaryCommandTable[row].flags & PC_DIRECT_KEY)) {
        editor.commandQueueRest = nullptr;
        char* operand = nullptr;
        if (copy_text("", &operand)) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            return 0;
        }
        primaryCommandTable[row].handler(operand);
        release(operand);
        return 0;
    }
    if (row >= 0 && (primaryCommandTable[row].flags & PC_KEY_YIELDS)) editor.displayFlags |= FKEY_COMMAND;
    return process_enter();
}

int run_paging_key(const char* commandText) {
    // Only read: the queue is never written through this pointer.
    editor.commandQueueRest = const_cast<char*>(commandText);
    return process_enter();
}

}  // namespace pled
