/*
 * Stores the command texts of the function keys as blocks that their slots own, null where a key
 * has none. Resetting empties the slots before copying in the defaults, while setting one text
 * trims it and then swaps it in for the old one.
 */
#include "profile/function_keys.h"

#include <cstring>

#include "core/helpers.h"
#include "core/state.h"

namespace pled {
namespace {

struct DefaultKey {
    int slot;  // 0-11 F1-F12, 12-23 with Shift, 24-35 with Ctrl
    const char* text;
};

constexpr int kShift = 12;
constexpr int kCtrl = 24;

constexpr DefaultKey kDefaultKeys[] = {
    {0, "RECALLBKWD"}, {1, "SAVE"},       {2, "END"},          {3, ":TS"},
    {4, "RFIND"},      {5, "RCHANGE"},    {6, "LEFT"},         {7, "RIGHT"},
    {8, "RINGL"},      {9, "RINGR"},      {10, "CRSR2TXT"},    {11, "CRSR2CMD"},
    {kShift + 0, "RECALLFWD"},
    {kCtrl + 0, "SG_PROF"}, {kCtrl + 1, "SD_PROF"}, {kCtrl + 10, "REFRESH"},
};

}  // namespace

MessageId set_default_function_keys() {
    for (char*& text : editor.functionKeys) {
        release(text);
        // Nulled at once, since a copy below can fail and leave later slots unfilled; they must
        // not keep a released pointer.
        text = nullptr;
    }
    for (const DefaultKey& key : kDefaultKeys) {
        if (copy_text(key.text, &editor.functionKeys[key.slot])) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            return MSG_RAN_OUT_OF_MEMORY;
        }
    }
    return MSG_NONE;
}

MessageId set_key_text(char** slot, const char* value, bool keepBlanks) {
    if (!keepBlanks) {
        while (*value == ' ' || *value == '\t') ++value;
    }
    size_t length = std::strlen(value);
    while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\n')) --length;
    char* text = nullptr;
    if (length > 0) {
        if (copy_text(value, length, &text)) return MSG_RAN_OUT_OF_MEMORY;
    } else if (keepBlanks) {
        if (copy_text("*", &text)) return MSG_RAN_OUT_OF_MEMORY;
    }
    // Released only after the copy succeeded, so a failure keeps the old text, and value may even
    // point into it.
    release(*slot);
    *slot = text;
    return MSG_NONE;
}

}  // namespace pled
