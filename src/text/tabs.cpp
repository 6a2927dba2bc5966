#include "text/tabs.h"

#include <cstring>

#include "text/lines.h"
#include "text/load.h"
#include "text/store.h"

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

size_t without_trailing_blanks(const char* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

// True when the text was read with a tab among the blanks before its first
// other character.
bool leading_tab(const char* read) {
    for (; blank_or_tab(*read); ++read) {
        if (*read == '\t') return true;
    }
    return false;
}

// True when `text` is what loading made of `read`: its expansion without
// trailing blanks.
bool reads_as(const char* read, const char* text) {
    char expanded[WORK_BUFFER_SIZE];
    const Expansion expansion = expand_tabs(read, expanded);
    if (expansion.rest) return false;
    const size_t length = without_trailing_blanks(expanded, expansion.length);
    return std::strncmp(expanded, text, length) == 0 && text[length] == '\0';
}

// True when saving the expanded text by kReadWithLeadingTabs writes what
// was read.
bool given_back_by_leading_tabs(const char* read, const char* text, size_t length) {
    const LeadingTabs leading = leading_tabs(text, length);
    for (size_t i = 0; i < leading.tabs; ++i) {
        if (read[i] != '\t') return false;
    }
    const size_t rest = length - leading.restAt;
    return std::strncmp(read + leading.tabs, text + leading.restAt, rest) == 0 && read[leading.tabs + rest] == '\0';
}

}  // namespace

LeadingTabs leading_tabs(const char* text, size_t length) {
    size_t blanks = 0;
    while (blanks < length && text[blanks] == ' ') ++blanks;
    return LeadingTabs{blanks / TAB_STOP, blanks / TAB_STOP * TAB_STOP};
}

MessageId expand_read_tabs() {
    RingItem* item = editor.currentItem;
    if (!item) return MSG_NONE;
    drop_marking_in_current_item();
    if (MessageId result = commit_line_edit()) return result;

    char expanded[WORK_BUFFER_SIZE];
    bool carried = false;
    MessageId result = MSG_NONE;
    for (TextLine* line = item->topLine; line; line = line->next) {
        if (!(line->flags & LINE_TEXT) || !std::strchr(line->text, '\t')) continue;
        const Expansion expansion = expand_tabs(line->text, expanded);
        const size_t length = without_trailing_blanks(expanded, expansion.length);
        if (expansion.rest) {
            // The rest is expanded in its turn, as the next line of the walk.
            // A line cut in two cannot be given back as it was read.
            result = insert_line_after(line, expansion.rest, std::strlen(expansion.rest), line->flags);
            if (!result) result = replace_line_text(line, expanded, length);
            if (result) break;
            carried = true;
            continue;
        }
        // The text read stays as the record of the expanded one, unless the
        // mark of its indentation gives it back.
        char* read = line->text;
        const bool byMark = given_back_by_leading_tabs(read, expanded, length);
        char* copy = store_copy_text(item->store, expanded, length);
        if (!copy || store_set_record(item->store, copy, byMark ? kReadWithLeadingTabs : read)) {
            if (copy) store_free_text(item->store, copy);
            result = MSG_RAN_OUT_OF_MEMORY;
            break;
        }
        give_line_text(line, copy);
        if (byMark) store_free_text(item->store, read);
    }
    editor.displayFlags |= REDRAW_ALL;
    if (!result && carried) result = MSG_WRAPPED_LONG_LINES;
    if (result) editor.messageId = result;
    return result;
}

void pass_read_tabs(LineStore* store, char* record, char* text) {
    if (!record) return;
    if (record != kReadWithLeadingTabs && reads_as(record, text)) {
        store_set_record(store, text, record);
        return;
    }
    const bool leading = record == kReadWithLeadingTabs || leading_tab(record);
    if (record != kReadWithLeadingTabs) store_free_text(store, record);
    // The slot the old text gave up takes it: this cannot run out of memory.
    if (leading) store_set_record(store, text, kReadWithLeadingTabs);
}

char* record_after_change(const char* record) {
    if (!record) return nullptr;
    return record == kReadWithLeadingTabs || leading_tab(record) ? kReadWithLeadingTabs : nullptr;
}

MessageId copy_read_tabs(const LineStore* from, const char* text, LineStore* to, char* copy) {
    const char* record = store_has_records(from) ? store_record(from, text) : nullptr;
    if (!record) return MSG_NONE;
    char* own = record == kReadWithLeadingTabs ? kReadWithLeadingTabs : store_copy_text(to, record, std::strlen(record));
    if (!own) return MSG_RAN_OUT_OF_MEMORY;
    if (store_set_record(to, copy, own)) {
        if (own != kReadWithLeadingTabs) store_free_text(to, own);
        return MSG_RAN_OUT_OF_MEMORY;
    }
    return MSG_NONE;
}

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
