// HELP, and VER with its aliases: the help files, the banner and the licence.
#include <cstring>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

const char kDonationReminder[] = "** Hi, Please consider a Donation. It would be appreciated. Thanks.";
const char kRule[] = "-------------------------------------------------------------------";
// sizeof counts the terminating null, hence the minus 1. The reminder text is 67 characters long
// too, so rule and reminder have the same width.
static_assert(sizeof kRule - 1 == 67);

// Lines 2 to 31 of the banner block; the reminder goes before them.
const char* const kVersionBlock[] = {
    kRule,
    DOS_PROGRAM ? "PLED - full-screen text editor for DOS-16, version " PLED_VERSION
                : "PLED - full-screen text editor, version " PLED_VERSION,
    "",
    "Copyright (c) 2025 the PLED developers",
    "",
    "MIT License",
    "",
    "Permission is hereby granted, free of charge, to any person",
    "obtaining a copy of this software and associated documentation",
    "files (the \"Software\"), to deal in the Software without",
    "restriction, including without limitation the rights to use, copy,",
    "modify, merge, publish, distribute, sublicense, and/or sell copies",
    "of the Software, and to permit persons to whom the Software is",
    "furnished to do so, subject to the following conditions:",
    "",
    "The above copyright notice and this permission notice shall be",
    "included in all copies or substantial portions of the Software.",
    "",
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,",
    "EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF",
    "MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND",
    "NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS",
    "BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN",
    "ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN",
    "CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE",
    "SOFTWARE.",
    "",
    "The same text is in LICENSE.txt, which HELP L shows; HELP shows",
    "the help file and HELP O the overview.",
    kRule,
};
// Adjacent string literals join into one, so a comma lost between two entries would drop a line
// silently; the count stops the build instead.
static_assert(sizeof kVersionBlock / sizeof kVersionBlock[0] == 30);

// Bit 0 of donateFlags set means no reminder; the other bits play no part here.
bool reminder_wanted() { return !(editor.donateFlags & 0x01); }

}  // namespace

// The reminder is shown as an INFO line at the top of the current item when
// its text rows are drawn next.
MessageId set_donation_info() {
    if (!reminder_wanted()) return MSG_NONE;
    // A failure is both stored in editor.messageId and returned, so a caller such as cmd_help may
    // ignore the result. On success editor.messageId is left as it was.
    if (set_pending_info(editor.currentItem, kDonationReminder)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    return MSG_NONE;
}

void cmd_help(char* operand) {
    // Only the first character counts, in either case: "l" and "License" both pick L, and an empty
    // operand picks H.
    const char letter = operand[0] ? upper_case(operand[0]) : 'H';
    const HelpFileEntry* entry = editor.helpFiles;
    while (entry && entry->letter != letter) entry = entry->next;
    if (!entry) {
        editor.messageId = MSG_HELP_FILE_NOT_FOUND;
        return;
    }
    // The commands take writable text, so they get a copy and the path in the help list stays
    // whole for the next HELP.
    char* path = nullptr;
    if (copy_text(entry->path, &path)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    cmd_browse(path);
    // After an error the help item may not be there to carry the reminder, so the ring is left
    // alone.
    if (reminder_wanted() && !message_beeps(editor.messageId)) {
        // The help item is found by its name, given the reminder, and the
        // item that was current comes back; the end of Enter shows the help.
        char* name = path;
        char* rest = nullptr;
        next_token(&name, &rest, 0);
        const size_t length = std::strlen(name);
        char* find = nullptr;
        // Two bytes for "F " and one for the terminator, which the zero fill supplies: a name of 8
        // characters takes 11 bytes.
        if (allocate_zeroed(&find, length + 3)) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        } else {
            std::memcpy(find, "F ", 2);
            std::memcpy(find + 2, name, length);
            cmd_ring(find);
            // set_donation_info works on the current item, so it may run only once the ring has
            // turned to the help.
            if (editor.messageId == MSG_NONE) {
                set_donation_info();
                char back[] = "R";
                cmd_ring(back);
            }
            release(find);
        }
    }
    // Released last, because name points into this text.
    release(path);
}

void cmd_version(char*) {
    RingItem* item = editor.currentItem;
    const bool reminder = reminder_wanted();
    TextLine* first = nullptr;
    if (reminder) {
        // Any failed insert ends the command, so MSG_READ_INFO_MESSAGES is set only when the whole
        // block is in.
        if (insert_info_line(kDonationReminder)) return;
        first = item->firstShown;
    }
    for (const char* text : kVersionBlock) {
        if (insert_info_line(text)) return;
        if (!first) first = item->firstShown;
    }
    // The view goes back to the block's first line: the reminder when it is wanted, otherwise the
    // upper rule.
    item->firstShown = first;
    editor.messageId = MSG_READ_INFO_MESSAGES;
    editor.displayFlags |= REDRAW_ALL;
}

}  // namespace pled
