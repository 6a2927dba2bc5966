#include "text/lines.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/helpers.h"
#include "text/journal.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {

const char kTopLineText[] = "===== Top Line ============";
const char kBottomLineText[] = "===== Bottom Line =========";
const char kTopListText[] = "===== Top Of File-List =======";
const char kBottomListText[] = "===== Bottom Of File-List ====";

namespace {

constexpr uint32_t kCountedLine = LINE_TEXT | LINE_FLIST_ENTRY;
constexpr uint32_t kMarkerLine = LINE_TOP | LINE_BOTTOM;

// Compared by address, not by content: a file line with the same characters as a marker is still
// an ordinary store text and must be freed.
bool is_constant_text(const char* text) {
    return text == kTopLineText || text == kBottomLineText || text == kTopListText ||
           text == kBottomListText;
}

// Line texts belong to the item's store; the marker texts are constants.
void free_line_text(RingItem* item, char* text) {
    if (!text || is_constant_text(text) || text == item->editBuffer) return;
    store_free_text(item->store, text);
}

// Puts a text into the edit buffer: at most a line buffer of characters, and
// zero bytes after it up to the end of the line buffer, so that typing past the
// end of the text finds where the text ends.
void fill_edit_buffer(char* buffer, const char* text) {
    const size_t length = strnlen(text, LINE_BUFFER);
    std::memmove(buffer, text, length);
    std::memset(buffer + length, 0, EDIT_BUFFER_SIZE - length);
}

// The tab text sharing its address with the edit buffer is what marks the TABS line as the one
// under edit; begin_line_edit sets this up and commit_line_edit ends it.
bool tabs_under_edit(const RingItem* item) {
    return item->editLine && item->tabsText == item->editBuffer;
}

void unlink_record(RingItem* item, LineCommand* record) {
    // Walking the links instead of the records lets the head be removed like any other; a record
    // that is not in the list changes nothing.
    LineCommand** link = &item->lineCommands;
    while (*link && *link != record) link = &(*link)->next;
    if (*link) *link = record->next;
}

}  // namespace

// Recognised by its address: a history slot pointing here owns no store text, so begin_line_edit
// frees nothing when it reuses the slot.
const char kNoHistoryText[4] = "";

MessageId insert_line_after(TextLine* line, const char* text, uint32_t flags) {
    return insert_line_after(line, text, std::strlen(text), flags);
}

MessageId insert_line_after(TextLine* line, const char* text, size_t length, uint32_t flags) {
    RingItem* item = editor.currentItem;
    // Nothing may follow the bottom marker.
    if (!item || !line || !line->next) return editor.messageId = MSG_COMMAND_FAILED;
    if ((flags & kCountedLine) && item->lineCount == INT_MAX) return editor.messageId = MSG_TOO_MANY_LINES;
    char* copy = store_copy_text(item->store, text, length);
    // A copy of a line's text is saved as that line would be.
    const bool recordCopied =
        copy && (text == item->editBuffer || !copy_read_tabs(item->store, text, item->store, copy));
    TextLine* fresh = recordCopied ? store_new_line(item->store) : nullptr;
    if (!fresh) {
        if (copy) store_free_text(item->store, copy);
        return editor.messageId = recordCopied ? store_failure(item->store) : MSG_RAN_OUT_OF_MEMORY;
    }
    // A special line is no line of the text: the journal does not see it.
    if (flags < LINE_SPECIAL_FROM) journal_prepare();
    fresh->next = line->next;
    line->next->prev = fresh;
    line->next = fresh;
    fresh->prev = line;
    fresh->text = copy;
    fresh->flags = flags;
    if (flags & kCountedLine) ++item->lineCount;
    journal_linked(fresh, fresh);
    return editor.messageId = MSG_NONE;
}

MessageId insert_lines_after(TextLine* line, const LineSpan* spans, size_t count, uint32_t flags) {
    RingItem* item = editor.currentItem;
    if (!item || !line || !line->next) return editor.messageId = MSG_COMMAND_FAILED;
    if (count == 0) return editor.messageId = MSG_NONE;
    if ((flags & kCountedLine) && count > static_cast<size_t>(INT_MAX - item->lineCount)) {
        return editor.messageId = MSG_TOO_MANY_LINES;
    }
    size_t textBytes = 0;
    for (size_t i = 0; i < count; ++i) textBytes += store_text_size(spans[i].length + 1);
    char* text = store_new_texts(item->store, textBytes);
    TextLine* fresh = text ? store_new_lines(item->store, count) : nullptr;
    if (!fresh) return editor.messageId = text ? store_failure(item->store) : MSG_RAN_OUT_OF_MEMORY;
    if (flags < LINE_SPECIAL_FROM) journal_prepare();
    TextLine* const first = fresh;
    TextLine* previous = line;
    TextLine* following = line->next;
    for (size_t i = 0; i < count; ++i, ++fresh) {
        std::memcpy(text, spans[i].text, spans[i].length);
        text[spans[i].length] = '\0';
        fresh->text = text;
        text += store_text_size(spans[i].length + 1);
        fresh->flags = flags;
        fresh->prev = previous;
        previous->next = fresh;
        previous = fresh;
    }
    previous->next = following;
    following->prev = previous;
    if (flags & kCountedLine) item->lineCount += static_cast<int>(count);
    journal_linked(first, previous);
    return editor.messageId = MSG_NONE;
}

int delete_line(TextLine* line) {
    RingItem* item = editor.currentItem;
    if (!item || !line || (line->flags & kMarkerLine)) return 1;
    commit_line_edit();
    // The TABS line holds the item's tab text in the edit buffer while it is
    // under edit; dropping that edit would leave the tab text without a home.
    if (item->editLine == line && tabs_under_edit(item)) return 1;

    if (line->flags < LINE_SPECIAL_FROM) journal_prepare();
    // The journal keeps a text line with its text, for UNDO.
    const bool kept = journal_takes_deleted(line);
    if (line->flags & kCountedLine) {
        --item->lineCount;
        item->itemFlags |= ITEM_MODIFIED;
    }
    // A line whose edit could not be committed holds the edit buffer.
    if (!kept && item->editLine != line) free_line_text(item, line->text);
    forget_line(item, line);
    drop_marking_in_current_item();
    line->prev->next = line->next;
    line->next->prev = line->prev;
    if (LineCommand* record = line_command(line)) {
        // A label dies with its line.
        std::memset(record->labelText, ' ', sizeof record->labelText);
        release_line_command(record);
    }
    if (!kept) store_free_line(item->store, line);
    return 0;
}

bool count_read_lines(RingItem* item, size_t count) {
    if (count > static_cast<size_t>(INT_MAX - item->lineCount)) return false;
    item->lineCount += static_cast<int>(count);
    return true;
}

MessageId create_line_command(TextLine* line) {
    RingItem* item = editor.currentItem;
    if (line_command(line)) return editor.messageId = MSG_NONE;
    LineCommand* record = nullptr;
    if (allocate_zeroed(&record)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    std::memset(record->prefixText, ' ', sizeof record->prefixText);
    record->line = line;
    if (set_line_command(line, record)) {
        release(record);
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    // The list stays in line order: the record follows the one of the nearest
    // line above that has one.
    LineCommand* before = nullptr;
    for (TextLine* above = line->prev; above; above = above->prev) {
        if (line_command(above)) {
            before = line_command(above);
            break;
        }
    }
    if (before) {
        record->next = before->next;
        before->next = record;
    } else {
        record->next = item->lineCommands;
        item->lineCommands = record;
    }
    return editor.messageId = MSG_NONE;
}

void release_line_command(LineCommand* record) {
    if (!record) return;
    if (record->labelText[0] == '.') {
        // A line label outlives the command typed over it.
        std::memcpy(record->prefixText, record->labelText, sizeof record->labelText);
        record->entryKind = 'L';
        record->command = 0;
        return;
    }
    forget_line_command(record);
    if (RingItem* item = editor.currentItem) unlink_record(item, record);
    if (record->line) set_line_command(record->line, nullptr);
    release(record);
}

MessageId begin_line_edit(TextLine* line) {
    RingItem* item = editor.currentItem;
    if (item->editLine) {
        if (item->editLine == line) return MSG_NONE;
        if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    }
    item->editLine = line;
    if (line->flags & LINE_TABS) {
        fill_edit_buffer(item->editBuffer, item->tabsText ? item->tabsText : "");
        release(item->tabsText);
        item->tabsText = item->editBuffer;
        item->tabsLineText = line->text;
        line->text = item->editBuffer;
        if (item->itemFlags & ITEM_MODIFIED) {
            item->itemFlags |= ITEM_MODIFIED_BEFORE_TABS;
        } else {
            item->itemFlags &= ~ITEM_MODIFIED_BEFORE_TABS;
        }
        return MSG_NONE;
    }
    char* old = line->text;
    // The text before the edit stays readable until the edit ends: in the
    // line history, or as the empty text.
    journal_edit_begun(line, old[0] && !is_constant_text(old) ? old : "");
    fill_edit_buffer(item->editBuffer, old);
    // What the line was read with waits in the edit for the text it ends with.
    if (char* record = store_take_record(item->store, old)) store_set_record(item->store, item->editBuffer, record);
    if (old[0] && !is_constant_text(old)) {
        // The text before the edit goes into the line history, in place of the
        // oldest entry.
        HistoryNode* slot = item->lineHistory;
        if (slot->text != kNoHistoryText) store_free_text(item->store, slot->text);
        slot->text = old;
        item->lineHistory = slot->next;
    } else {
        free_line_text(item, old);
    }
    line->text = item->editBuffer;
    return MSG_NONE;
}

MessageId commit_line_edit() {
    RingItem* item = editor.currentItem;
    if (!item || !item->editLine) return MSG_NONE;
    char* buffer = item->editBuffer;
    size_t length = strnlen(buffer, EDIT_BUFFER_SIZE - 1);
    while (length > 0 && buffer[length - 1] == ' ') buffer[--length] = '\0';

    TextLine* line = item->editLine;
    if (tabs_under_edit(item)) {
        char* copy = nullptr;
        if (copy_text(buffer, length, &copy)) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            editor.displayFlags |= REDRAW_ALL;
            return MSG_RAN_OUT_OF_MEMORY;
        }
        item->tabsText = copy;
        line->text = item->tabsLineText;
        item->tabsLineText = nullptr;
        // Editing the TABS line alone never makes a file modified.
        if (!(item->itemFlags & ITEM_MODIFIED_BEFORE_TABS)) item->itemFlags &= ~ITEM_MODIFIED;
        editor.displayFlags |= REDRAW_ALL;
    } else {
        char* copy = store_copy_text(item->store, buffer, length);
        if (!copy) {
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            editor.displayFlags |= REDRAW_ALL;
            return MSG_RAN_OUT_OF_MEMORY;
        }
        char* record = store_take_record(item->store, buffer);
        line->text = copy;
        item->editLine = nullptr;
        // The journal keeps what the text before the edit was read with.
        journal_edit_ended(line, record);
        pass_read_tabs(item->store, record, copy);
        return MSG_NONE;
    }
    item->editLine = nullptr;
    return MSG_NONE;
}

// Counts the excluded lines from *line onward in one direction and leaves *line on the last of
// them, not behind it. Entering a group of three from above gives 3 and its third line; a line
// that is not excluded gives 0 and stays.
int skip_excluded_group(TextLine** line, bool towardsTop) {
    TextLine* walk = *line;
    if (!walk || !(walk->flags & LINE_EXCLUDED)) return 0;
    const TextLine* cursor = editor.currentItem ? editor.currentItem->cursorLine : nullptr;
    int count = 0;
    TextLine* last = walk;
    while (walk && (walk->flags & LINE_EXCLUDED)) {
        if (walk == cursor) editor.displayFlags |= CURSOR_LINE_SEEN;
        ++count;
        last = walk;
        walk = towardsTop ? walk->prev : walk->next;
    }
    *line = last;
    return count;
}

int first_plain_line(TextLine** line) {
    // The flags are compared as a number: one bit worth LINE_SPECIAL_FROM or more is enough,
    // whatever lower bits are set. On result 1 *line rests on the bottom marker.
    while ((*line)->flags >= LINE_SPECIAL_FROM) {
        if ((*line)->flags & LINE_BOTTOM) return 1;
        *line = (*line)->next;
    }
    return 0;
}

MessageId replace_line_text(TextLine* line, const char* text, size_t length) {
    RingItem* item = editor.currentItem;
    if (item->editLine == line && commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    char* copy = store_copy_text(item->store, text, length);
    if (!copy) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    char* old = line->text;
    char* record = store_take_record(item->store, old);
    line->text = copy;
    journal_replaced(line, old, std::strlen(old), length, record);
    pass_read_tabs(item->store, record, copy);
    free_line_text(item, old);
    return MSG_NONE;
}

char* new_made_text(size_t length) { return store_new_text(editor.currentItem->store, length + 1); }

void drop_made_text(char* text, size_t length) {
    // The store tells a text's room by the text it holds.
    std::memset(text, 'x', length);
    text[length] = '\0';
    store_free_text(editor.currentItem->store, text);
}

bool texts_can_be_made() { return !store_has_records(editor.currentItem->store); }

void put_made_text(TextLine* line, char* text) {
    RingItem* item = editor.currentItem;
    char* old = line->text;
    line->text = text;
    free_line_text(item, old);
}

void give_round_texts(const TextRound& round, char* const* texts) {
    // The texts are read in no order of memory: each is asked for a few
    // lines before it is given.
    constexpr size_t kAhead = 16;
    const uint32_t* from = round.from;
    const size_t count = round.count;
    size_t k = 0;
    each_line_of_round(round, [&](TextLine* line) {
        if (k + kAhead < count) __builtin_prefetch(&texts[from[k + kAhead]]);
        line->text = texts[from[k++]];
    });
}

MessageId hand_texts_round(TextRound round, std::unique_ptr<char*[]> texts) {
    if (!journal_round_ready()) {
        std::free(round.takesPart);
        std::free(round.from);
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    give_round_texts(round, texts.get());
    texts.reset();
    journal_handed_round(round);
    return MSG_NONE;
}

void give_line_text(TextLine* line, char* text) {
    // The text given up is another line's now, and unchanged.
    const char* old = line->text;
    line->text = text;
    journal_text_handed(line, old);
}

MessageId set_pending_info(RingItem* item, const char* text) {
    char* info = nullptr;
    if (copy_text(text, &info)) return MSG_RAN_OUT_OF_MEMORY;
    release(item->pendingInfo);
    item->pendingInfo = info;
    return MSG_NONE;
}

void set_line_flags(TextLine* line, uint32_t set, uint32_t clear) {
    RingItem* item = editor.currentItem;
    const uint32_t before = line->flags;
    const uint32_t after = (before & ~clear) | set;
    if (before == after) return;
    // A special line made a text line is a new line of the text.
    if (before >= LINE_SPECIAL_FROM && after < LINE_SPECIAL_FROM) journal_prepare();
    line->flags = after;
    const bool countedBefore = before & kCountedLine;
    const bool countedAfter = after & kCountedLine;
    if (item && countedBefore != countedAfter) item->lineCount += countedAfter ? 1 : -1;
    journal_flags_changed(line, before);
}

// `first` must be `last` or stand above it, as the walk ends only there.
void delete_range(TextLine* first, TextLine* last) {
    RingItem* item = editor.currentItem;
    TextLine* after = last->next;
    for (TextLine* line = first;;) {
        TextLine* next = line->next;
        const bool isLast = line == last;
        // Starting an edit moves a non-empty text into the line history, and delete_line then
        // frees just the copy. Of five deleted text lines, the fifth can be brought back from
        // there.
        if (isLast && (line->flags & (LINE_TEXT | LINE_EXCLUDED))) begin_line_edit(line);
        delete_line(line);
        if (isLast) break;
        line = next;
    }
    // Otherwise the cursor could rest on the bottom marker; it goes to the last line left, or the
    // top marker when none is.
    if (after == item->bottomLine) item->cursorLine = after->prev;
}

void move_lines_after(TextLine* first, TextLine* last, TextLine* after) {
    RingItem* item = editor.currentItem;
    journal_prepare();
    // Where the lines stood, as the nearest text line before them: taken
    // before they move, since they may move in front of it.
    TextLine* oldAnchor = first->prev;
    while (oldAnchor->prev && oldAnchor->flags >= LINE_SPECIAL_FROM) oldAnchor = oldAnchor->prev;
    drop_marking_in_current_item();
    // The prefix entries of the moved lines stand together in the list; they
    // are taken out and put back where the lines now stand.
    LineCommand* firstRecord = nullptr;
    LineCommand* lastRecord = nullptr;
    bool shownInside = false;
    for (TextLine* line = first;; line = line->next) {
        if (line == item->firstShown) shownInside = true;
        if (line_command(line)) {
            if (!firstRecord) firstRecord = line_command(line);
            lastRecord = line_command(line);
        }
        if (line == last) break;
    }
    if (shownInside) item->firstShown = first->prev;

    if (firstRecord) {
        // The scheduler passes over the moved records, as if released.
        for (LineCommand* record = firstRecord;; record = record->next) {
            forget_line_command(record);
            if (record == lastRecord) break;
        }
        LineCommand** link = &item->lineCommands;
        while (*link != firstRecord) link = &(*link)->next;
        *link = lastRecord->next;
    }

    first->prev->next = last->next;
    last->next->prev = first->prev;
    first->prev = after;
    last->next = after->next;
    after->next->prev = last;
    after->next = first;

    if (firstRecord) {
        LineCommand* before = nullptr;
        for (TextLine* above = first->prev; above; above = above->prev) {
            if (line_command(above)) {
                before = line_command(above);
                break;
            }
        }
        LineCommand** link = before ? &before->next : &item->lineCommands;
        lastRecord->next = *link;
        *link = firstRecord;
    }
    journal_moved(first, last, oldAnchor);
}

}  // namespace pled
