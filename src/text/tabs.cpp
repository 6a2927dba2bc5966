#include <cstring>

#include "text/lines.h"
#include "text/load.h"

namespace pled {

namespace {

bool blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// One line expanded: `length` characters of `expanded`, and where the rest of
// the line begins when the expansion had to stop at the longest line.
struct Expansion {
    size_t length;
    const char* rest;  // null when the whole line fits
};

// Expands the tabs of `text` into `out` (room for a line buffer). When the
// expanded text would pass the longest line, it is cut at the last blank or
// tab before that point, and the text after that blank or tab is the rest.
Expansion expand_tabs(const char* text, char* out) {
    size_t length = 0;
    const char* lastBlank = nullptr;
    size_t lengthAtBlank = 0;
    for (const char* at = text; *at; ++at) {
        const size_t grown = *at == '\t' ? (length / TAB_STOP + 1) * TAB_STOP : length + 1;
        if (blank_or_tab(*at)) {
            lastBlank = at;
            lengthAtBlank = length;
        }
        if (grown > static_cast<size_t>(MAX_LINE)) {
            if (lastBlank) return {lengthAtBlank, lastBlank + 1};
            // A line without any blank is cut where it is full.
            return {length, at};
        }
        if (*at == '\t') {
            std::memset(out + length, ' ', grown - length);
        } else {
            out[length] = *at;
        }
        length = grown;
    }
    return {length, nullptr};
}

}  // namespace

MessageId tab_out() {
    RingItem* item = editor.currentItem;
    if (!item) return MSG_NONE;
    drop_marking_in_current_item();
    if (MessageId result = commit_line_edit()) return result;
    const int cursorRow = item->cursorRow;
    const int cursorX = item->cursorX;

    char expanded[WORK_BUFFER_SIZE];
    bool carried = false;
    MessageId result = MSG_NONE;
    for (TextLine* line = item->topLine; line; line = line->next) {
        if (!(line->flags & LINE_TEXT)) continue;
        const Expansion expansion = expand_tabs(line->text, expanded);
        if (expansion.rest) {
            // The rest is converted in its turn, as the next line of the walk.
            result = insert_line_after(line, expansion.rest, std::strlen(expansion.rest), line->flags);
            if (result) break;
            carried = true;
        }
        const size_t oldLength = strnlen(line->text, LINE_BUFFER);
        if ((result = begin_line_edit(line))) break;
        std::memcpy(item->editBuffer, expanded, expansion.length);
        if (expansion.length < oldLength) {
            std::memset(item->editBuffer + expansion.length, 0, oldLength - expansion.length);
        }
        if ((result = commit_line_edit())) break;
    }
    item->cursorRow = cursorRow;
    item->cursorX = cursorX;
    editor.displayFlags |= REDRAW_ALL;
    if (!result && carried) result = MSG_WRAPPED_LONG_LINES;
    if (result) editor.messageId = result;
    return result;
}

}  // namespace pled
