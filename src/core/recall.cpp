/*
 * Keeps carried-out commands in a ring of slots, where each new entry replaces the text of the
 * slot at the write position.
 */
#include "core/recall.h"

#include <cstring>

#include "core/helpers.h"
#include "core/state.h"

namespace pled {

MessageId record_command(const char* prefix, const char* text) {
    MessageId result = MSG_NONE;
    if (text[0] != '\0') {
        const size_t prefixLength = std::strlen(prefix);
        const size_t length = std::strlen(text);
        char* entry = nullptr;
        if (allocate_zeroed(&entry, prefixLength + length + 2)) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            result = MSG_RAN_OUT_OF_MEMORY;
        } else {
            std::memcpy(entry, prefix, prefixLength);
            std::memcpy(entry + prefixLength, text, length);
            HistoryNode* slot = editor.recallWrite;
            // The old text is freed only after the new entry exists, so a failed allocation leaves
            // the slot and the write position unchanged.
            release(slot->text);
            slot->text = entry;
            editor.recallWrite = slot->next;
        }
    }
    editor.recallRead = editor.recallWrite;
    return result;
}

}  // namespace pled
