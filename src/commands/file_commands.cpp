// NAME, RELOAD (REFRESH, REFR), COPY and RCWRAP: the item's file name, its
// text read again, another file read into it, and its word wrap.
#include <cstring>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "files/names.h"
#include "files/ring.h"
#include "linecmds/schedule.h"
#include "linecmds/table.h"
#include "platform/files.h"
#include "profile/profile_edit.h"
#include "text/file_stamp.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled {
namespace {

// The operand's file name, normalised without wildcards, into the scratch
// buffer. Returns 0 or the message.
MessageId take_file_name(char* operand) {
    char* cursor = operand;
    return normalise_file_name(editor.scratchBuffer, &cursor, true);
}

// An item holds nothing when its only line, if any, is an empty text line.
bool item_is_empty(const RingItem* item) {
    const TextLine* first = item->topLine->next;
    if (first == item->bottomLine) return true;
    return (first->flags & LINE_TEXT) && first->text[0] == '\0' && first->next == item->bottomLine;
}

// The line the copied file goes after, from the one pending A or B; null and
// the message when there is none or more than one command.
TextLine* copy_destination(LineCommand** record, MessageId* message) {
    RingItem* item = editor.currentItem;
    *record = nullptr;
    if (!any_line_commands()) {
        if (item_is_empty(item)) return item->topLine;
        *message = MSG_PRIMARY_COMMAND_PENDING;
        return nullptr;
    }
    LineCommand* pending = nullptr;
    for (LineCommand* entry = item->lineCommands; entry; entry = entry->next) {
        if (entry->prefixText[0] == '.') continue;  // a label alone
        if (pending) {
            *message = MSG_LINE_COMMAND_CONFLICT;
            return nullptr;
        }
        pending = entry;
    }
    TextLine* line = pending ? pending->line : nullptr;
    TextLine* after = nullptr;
    if (pending && pending->command == ROW_AFTER && !(line->flags & LINE_BOTTOM)) after = line;
    if (pending && pending->command == ROW_BEFORE && line->prev) after = line->prev;
    if (!after) {
        *message = MSG_LINE_COMMAND_CONFLICT;
        return nullptr;
    }
    *record = pending;
    return after;
}

}  // namespace

// A folder can never be saved into, so it is refused as a name at once rather
// than at the next SAVE.
void cmd_name(char* operand) {
    RingItem* item = editor.currentItem;
    if (operand[0] == '\0') {
        editor.messageId = MSG_INVALID_PRIMARY_COMMAND;
        return;
    }
    if (MessageId failed = take_file_name(operand)) {
        editor.messageId = failed;
        return;
    }
    if (file_status(editor.scratchBuffer).kind == KIND_DIRECTORY) {
        editor.messageId = MSG_INVALID_FILENAME;
        return;
    }
    char* name = nullptr;
    if (copy_text(editor.scratchBuffer, &name)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    release(item->fileName);
    item->fileName = name;
    // The file of the new name is taken as it is now: a save asks only when
    // it changes from here on.
    note_file_on_disk(item);
    if (item->itemFlags & ITEM_SAVE_BLOCKED) {
        // The INFO line of the refused save goes with the block: RESET S.
        char specialLines[] = "S";
        cmd_reset(specialLines);
        item->itemFlags &= ~ITEM_SAVE_BLOCKED;
    }
    item->itemFlags |= ITEM_MODIFIED;
}

// A modified item is read again only when the command is repeated at the
// next Enter.
void cmd_reload(char* operand) {
    RingItem* item = editor.currentItem;
    if (refused_without_name(item)) return;
    if (item->listSpec) {
        // A digit says, for this listing only, whether hidden (bit 0) and
        // system (bit 1) entries are listed.
        const uint8_t kept = editor.optionFlags & (INCFILES_HIDDEN | INCFILES_SYSTEM);
        if (operand[0] >= '0' && operand[0] <= '9') {
            const int digit = operand[0];
            editor.optionFlags = static_cast<uint8_t>((editor.optionFlags & ~(INCFILES_HIDDEN | INCFILES_SYSTEM)) |
                                                      ((digit & 1) ? INCFILES_HIDDEN : 0) |
                                                      ((digit & 2) ? INCFILES_SYSTEM : 0));
        }
        char none[1] = {'\0'};
        cmd_flist(none);
        editor.optionFlags = static_cast<uint8_t>((editor.optionFlags & ~(INCFILES_HIDDEN | INCFILES_SYSTEM)) | kept);
        return;
    }
    if ((item->itemFlags & ITEM_MODIFIED) && !(item->itemFlags & ITEM_CONFIRM_PENDING)) {
        item->itemFlags |= ITEM_CONFIRM_PENDING;
        editor.messageId = MSG_CONFIRM_ACTION;
        return;
    }
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    if (std::strcmp(word, "ASIS") == 0) editor.displayFlags |= KEEP_TABS_ONCE;
    // The new item comes in just left of the old one.
    RingItem* leftOfOld = item->prev;
    close_item(CLOSE_RELOAD);
    editor.displayFlags |= REDRAW_ALL;
    if (editor.endRequested || !editor.currentItem) return;
    RingItem* fresh = editor.currentItem->prev;
    if (fresh != leftOfOld || leftOfOld == item) {
        switch_to_item(fresh, false);
        // A reloaded profile item holds the file as it is now.
        if (fresh->profileKind != PROFILE_NONE) note_profile_on_disk(fresh);
    }
}

void cmd_copy(char* operand) {
    RingItem* item = editor.currentItem;
    if (operand[0] == '\0') {
        editor.messageId = MSG_INVALID_PARAMETERS;
        return;
    }
    if (MessageId failed = take_file_name(operand)) {
        editor.messageId = failed;
        return;
    }
    LineCommand* record = nullptr;
    MessageId refused = MSG_NONE;
    TextLine* after = copy_destination(&record, &refused);
    if (!after) {
        editor.messageId = refused;
        return;
    }
    editor.heldMessageId = MSG_NONE;
    const int linesBefore = item->lineCount;
    const MessageId result = read_file_into_lines(editor.scratchBuffer, after);
    editor.displayFlags |= REDRAW_ALL;
    if (result == MSG_FILE_NOT_FOUND) {
        editor.messageId = MSG_FILE_NOT_FOUND_24;
        return;
    }
    editor.messageId = result;
    if (result == MSG_FILE_TRUNCATED || result == MSG_UNPRINTABLE_DATA) {
        item->itemFlags = static_cast<uint8_t>((item->itemFlags & ~ITEM_EDIT) | ITEM_SAVE_BLOCKED);
        return;
    }
    // A read that failed before any line came in changes nothing: the
    // destination stays for another try.
    const bool failed = (result >= MSG_RAN_OUT_OF_MEMORY && result <= MSG_READ_FROM_FILE_ERROR) ||
                        result == MSG_TOO_MANY_LINES;
    if (failed && item->lineCount == linesBefore) {
        return;
    }
    item->itemFlags |= ITEM_MODIFIED;
    if (record) release_line_command(record);
}

void cmd_rcwrap(char* operand) {
    RingItem* item = editor.currentItem;
    if (operand[0] == '\0' || upper_case(operand[0]) == 'Y') {
        item->itemFlags |= ITEM_WRAP;
    } else {
        item->itemFlags &= ~ITEM_WRAP;
    }
}

}  // namespace pled
