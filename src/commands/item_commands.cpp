#include <cstring>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "files/names.h"
#include "profile/profile_edit.h"
#include "text/file_stamp.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/save.h"

namespace pled {
namespace {

const char kSaveBlockedInfo[] = "*>*>*> If-You-Must-Save, Use-Other-Schemes-To-Save-Content.";
const char kNoFileNameInfo[] = "*>*>*> Text-Has-No-File-Name: Use-SAVE-With-A-Name, Or-NAME-First.";

// Keywords such as ALL are the first word of the operand, upper-cased.
bool first_word_is(char* operand, const char* keyword) {
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    return std::strcmp(word, keyword) == 0;
}

// The item's own file, when another program changed it since the item read
// or wrote it (a profile: when another copy of the editor wrote it), is
// overwritten only when SAVE is given again at the next Enter.
bool own_file_may_be_written(RingItem* item, bool profileSave) {
    const bool changed = file_changed_on_disk(item) || (profileSave && profile_changed_on_disk(item));
    if (changed && !(item->itemFlags & ITEM_CONFIRM_PENDING)) {
        item->itemFlags |= ITEM_CONFIRM_PENDING;
        editor.messageId = MSG_CONFIRM_ACTION;
        return false;
    }
    return true;
}

// The unnamed item saved under a name takes that name, as NAME would give
// it: the file now holds the text, so nothing is left to protect.
// False when memory ran out: the item stays unnamed.
bool take_saved_name(RingItem* item, const char* name) {
    char* copy = nullptr;
    if (copy_text(name, &copy)) return false;
    release(item->fileName);
    item->fileName = copy;
    item->itemFlags &= ~ITEM_SAVE_BLOCKED;
    note_file_on_disk(item);
    return true;
}

}  // namespace

bool refused_without_name(RingItem* item) {
    if (!item_is_unnamed(item) || item->listSpec) return false;
    editor.messageId = set_pending_info(item, kNoFileNameInfo) ? MSG_RAN_OUT_OF_MEMORY : MSG_FILE_NAME_PROBLEM;
    return true;
}

// An item loaded truncated, with bytes replaced or not at all may not
// overwrite its own file, by whatever name it is reached; it may be written
// under another name.
void cmd_save(char* operand) {
    RingItem* item = editor.currentItem;
    const char* target = item->fileName;
    if (operand[0] == '\0' && refused_without_name(item)) return;
    const bool unnamed = item_is_unnamed(item);
    if (operand[0] != '\0') {
        char* cursor = operand;
        if (MessageId failed = normalise_file_name(editor.scratchBuffer, &cursor, true)) {
            editor.messageId = failed;
            return;
        }
        target = editor.scratchBuffer;
    }
    const bool ownFile = target == item->fileName || names_item_file(item, target);
    if (ownFile && (item->itemFlags & ITEM_SAVE_BLOCKED)) {
        editor.messageId = set_pending_info(item, kSaveBlockedInfo) ? MSG_RAN_OUT_OF_MEMORY : MSG_SAVE_IS_BLOCKED;
        return;
    }
    const bool profileSave = operand[0] == '\0' && item->profileKind != PROFILE_NONE;
    if (ownFile && !own_file_may_be_written(item, profileSave)) return;
    if (profileSave && item->profileKind == PROFILE_GLOBAL) make_profile_folder(item);
    const MessageId failed = write_file(target, item->topLine, item->bottomLine);
    // What the file is now is this save's doing, also when it failed half way.
    if (ownFile) note_file_on_disk(item);
    if (failed) {
        editor.messageId = failed;
        return;
    }
    item->itemFlags &= ~ITEM_MODIFIED;
    if (unnamed && !take_saved_name(item, target)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    // The file holds the text: the changes kept for its recovery go, and
    // UNDO knows the text as saved.
    if (ownFile || unnamed) journal_saved(item);
    if (profileSave) {
        apply_saved_profile(item);
        return;
    }
    editor.messageId = MSG_FILE_SAVED;
}

// END and QUIT never write the file: a changed EDIT item must be saved first
// or left with CANCEL. With ALL they go on rightwards until one refuses.
void cmd_end(char* operand) {
    const bool all = first_word_is(operand, "ALL");
    while (RingItem* item = editor.currentItem) {
        if ((item->itemFlags & ITEM_MODIFIED) && (item->itemFlags & ITEM_EDIT)) {
            editor.messageId = MSG_EDIT_DATA_MODIFIED;
            break;
        }
        if (item->itemFlags & ITEM_EXIT_BLOCKED) {
            editor.messageId = MSG_BLOCK_EXIT_REFUSED;
            break;
        }
        close_item(CLOSE_PLAIN);
        if (!all || editor.endRequested) break;
    }
    editor.firstOpened = nullptr;
}

// EXIT, CAN and CANCEL drop the changes without asking; with ALL the program
// ends at once and nothing is looked at.
void cmd_cancel(char* operand) {
    if (first_word_is(operand, "ALL")) {
        editor.endRequested = true;
        return;
    }
    drop_marking_in_current_item();
    close_item(CLOSE_PLAIN);
    editor.firstOpened = nullptr;
}

}  // namespace pled
