#include "text/journal.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/helpers.h"
#include "core/limits.h"
#include "platform/session.h"
#include "text/journal_parts.h"
#include "text/lines.h"
#include "text/recovery.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {

namespace {

// The records of the steps in memory. Each ends with its own length, so
// that a step is walked backwards as well as forwards.
enum RecordKind : uint8_t {
    RECORD_LINK = 1,     // first, last, anchor: the lines were linked behind the anchor
    RECORD_UNLINK = 2,   // line, anchor: the line left the list (the journal keeps it)
    RECORD_MOVE = 3,     // first, last, from, to: the lines went from behind `from` to behind `to`
    RECORD_REPLACE = 4,  // line, the read record of the other text, prefix, suffix, old and new
                         // middle: the text changed
    RECORD_FLAGS = 5,    // line, before, after: the flags changed
    RECORD_PERMUTE = 6,  // block: the texts of lines were handed round (SORT)
};

constexpr uint32_t kChunkBytes = JOURNAL_BLOCK;
constexpr size_t kPermuteRecord = 1 + sizeof(void*);
constexpr uint32_t kCountedLine = LINE_TEXT | LINE_FLIST_ENTRY;

bool enabled = true;
// An undo or a redo at work: what it does is no new change.
bool applying = false;
uint32_t eventSerial = 1;
JournalEvent eventKind = JOURNAL_CHANGING;
Journal* journals = nullptr;

Journal* active_journal() {
    if (!enabled || applying) return nullptr;
    RingItem* item = editor.currentItem;
    return item ? item->journal : nullptr;
}

// ---- the byte log ------------------------------------------------------------------

LogPlace end_of_log(const Journal* journal) {
    return journal->last ? LogPlace{journal->last, journal->last->used} : LogPlace{nullptr, 0};
}

// Room for `size` bytes at the end of the log; null when memory ran out.
uint8_t* log_room(Journal* journal, size_t size) {
    LogChunk* last = journal->last;
    if (last && last->size - last->used >= size) return last->bytes() + last->used;
    const size_t bytes = size > kChunkBytes ? size : kChunkBytes;
    void* memory = allocation_should_fail() ? nullptr : std::malloc(sizeof(LogChunk) + bytes);
    if (!memory) return nullptr;
    LogChunk* chunk = new (memory) LogChunk{last, nullptr, 0, static_cast<uint32_t>(bytes), 0};
    if (last) {
        last->next = chunk;
    } else {
        journal->first = chunk;
    }
    journal->last = chunk;
    return chunk->bytes();
}

// Cuts the log back to `place` (null chunk: empty).
void truncate_log(Journal* journal, LogPlace place) {
    LogChunk* keep = place.chunk;
    LogChunk* drop = keep ? keep->next : journal->first;
    if (keep) {
        keep->next = nullptr;
        keep->used = place.offset;
    } else {
        journal->first = nullptr;
    }
    journal->last = keep;
    free_chunks(drop);
}

struct Writer {
    uint8_t* at;
    void byte(uint8_t value) { *at++ = value; }
    void pointer(const void* value) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    }
    void number(size_t value) {
        while (value >= 0x80) {
            *at++ = static_cast<uint8_t>(value | 0x80);
            value >>= 7;
        }
        *at++ = static_cast<uint8_t>(value);
    }
    void bytes(const void* from, size_t size) {
        if (size) std::memcpy(at, from, size);
        at += size;
    }
};

struct Reader {
    const uint8_t* at;
    uint8_t byte() { return *at++; }
    TextLine* line() {
        TextLine* value = nullptr;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    PermuteBlock* permute() {
        PermuteBlock* value = nullptr;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    // A read record (text/tabs.h), kept in the log where it can be swapped.
    char* line_record() {
        char* value = nullptr;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    size_t number() {
        size_t value = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = *at++;
            value |= static_cast<size_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
    }
    const char* bytes(size_t size) {
        const char* from = reinterpret_cast<const char*>(at);
        at += size;
        return from;
    }
};

void drop_history(Journal* journal);

// The step of this event, opened for a record of it: the steps undone are
// dropped for good once a new change is made. False when memory ran out.
bool open_step(Journal* journal);

// Writes the record `fill` makes at `room`, its length after it; returns
// the whole length.
template <typename Fill>
size_t write_record(uint8_t* room, Fill fill) {
    Writer writer{room};
    fill(writer);
    const size_t length = static_cast<size_t>(writer.at - room) + 2;
    const uint16_t tail = static_cast<uint16_t>(length);
    std::memcpy(writer.at, &tail, 2);
    return length;
}

// Puts the flags records held for this event at the end of its step, now
// open; false when memory ran out.
bool append_held_flags(Journal* journal) {
    const size_t length = journal->heldFlags.size();
    uint8_t* room = log_room(journal, length);
    if (!room) return false;
    std::memcpy(room, journal->heldFlags.data(), length);
    journal->heldFlags.clear();
    journal->last->used += static_cast<uint32_t>(length);
    journal->steps[journal->done - 1].end = end_of_log(journal);
    return true;
}

// What could not be kept takes the history with it: what is kept must be whole.
bool lost(Journal* journal) {
    drop_history(journal);
    journal_notice(MSG_RAN_OUT_OF_MEMORY);
    return false;
}

// Appends a record of up to `most` bytes written by `fill`; false when it
// could not be kept.
template <typename Fill>
bool append(Journal* journal, size_t most, bool text, Fill fill) {
    uint8_t record[64];
    if (!text && !journal->stepOpen && journal->done < journal->steps.size() && most + 2 <= sizeof record) {
        // Flags alone do not drop what can be redone: they wait for a text
        // change of the same event (flags records are short).
        const size_t length = write_record(record, fill);
        try {
            journal->heldFlags.insert(journal->heldFlags.end(), record, record + length);
        } catch (const std::bad_alloc&) {
            return lost(journal);
        }
        return true;
    }
    if (!open_step(journal)) return lost(journal);
    if (!journal->heldFlags.empty() && !append_held_flags(journal)) return lost(journal);
    uint8_t* room = log_room(journal, most + 2);
    if (!room) return lost(journal);
    const size_t length = write_record(room, fill);
    journal->last->used += static_cast<uint32_t>(length);
    Step& step = journal->steps[journal->done - 1];
    step.end = end_of_log(journal);
    if (text) step.text = true;
    return true;
}

// ---- steps ---------------------------------------------------------------------------

// Every record of a step, from its first to its last, or backwards.
template <typename Visit>
void each_record(const Step& step, bool backwards, Visit visit) {
    if (!backwards) {
        LogChunk* chunk = step.begin.chunk;
        uint32_t offset = step.begin.offset;
        if (!chunk) return;
        for (;;) {
            if (chunk == step.end.chunk && offset >= step.end.offset) return;
            if (offset >= chunk->used) {
                chunk = chunk->next;
                offset = 0;
                if (!chunk) return;
                continue;
            }
            const uint8_t* start = chunk->bytes() + offset;
            Reader reader{start};
            const uint8_t kind = reader.byte();
            // The length is at the end: find it by reading the record.
            visit(kind, reader);
            uint16_t length = 0;
            std::memcpy(&length, reader.at, 2);
            offset += length;
        }
    }
    LogChunk* chunk = step.end.chunk;
    uint32_t offset = step.end.offset;
    if (!chunk) return;
    for (;;) {
        if (chunk == step.begin.chunk && offset <= step.begin.offset) return;
        if (offset == 0) {
            chunk = chunk->prev;
            if (!chunk) return;
            offset = chunk->used;
            continue;
        }
        uint16_t length = 0;
        std::memcpy(&length, chunk->bytes() + offset - 2, 2);
        offset -= length;
        Reader reader{chunk->bytes() + offset};
        const uint8_t kind = reader.byte();
        visit(kind, reader);
    }
}

// ---- the prefix entries of the lines out of the list ------------------------------------

// A line that leaves the list into the journal's keeping lets go of its
// prefix entry; a label is kept, to come back with the line. A command
// typed there and not yet carried out goes, as when its line is deleted: it
// was meant for the text as it stood, and coming back it would be carried
// out by the next Enter unasked. Memory that runs out loses the label only.
void keep_label(Journal* journal, TextLine* line) {
    LineCommand* record = line_command(line);
    if (!record) return;
    if (record->labelText[0] == '.') {
        try {
            std::memcpy(journal->labels[line].text, record->labelText, sizeof record->labelText);
        } catch (const std::bad_alloc&) {
        }
        std::memset(record->labelText, ' ', sizeof record->labelText);
    }
    release_line_command(record);
}

// The line is in the list again: its label comes back as the prefix area
// showed it, unless another line has taken the name meanwhile (the label
// the user set last stays).
void give_label_back(Journal* journal, TextLine* line) {
    const auto kept = journal->labels.find(line);
    if (kept == journal->labels.end()) return;
    const KeptLabel label = kept->second;
    journal->labels.erase(kept);
    for (const LineCommand* other = journal->item->lineCommands; other; other = other->next) {
        if (std::memcmp(other->labelText, label.text, sizeof label.text) == 0) return;
    }
    if (create_line_command(line) != MSG_NONE) return;
    LineCommand* record = line_command(line);
    std::memset(record->prefixText, ' ', sizeof record->prefixText);
    std::memcpy(record->prefixText, label.text, sizeof label.text);
    std::memcpy(record->labelText, label.text, sizeof label.text);
    record->entryKind = 'L';
    record->command = 0;
    record->count = 0;
}

void free_line(Journal* journal, TextLine* line) {
    RingItem* item = journal->item;
    if (!journal->labels.empty()) journal->labels.erase(line);
    char* text = line->text;
    const bool constant = text == kTopLineText || text == kBottomLineText || text == kTopListText ||
                          text == kBottomListText || text == item->editBuffer;
    if (text && !constant) store_free_text(item->store, text);
    store_free_line(item->store, line);
}

void free_permute(Journal* journal, PermuteBlock* block) {
    if (block->prev) {
        block->prev->next = block->next;
    } else {
        journal->permutes = block->next;
    }
    if (block->next) block->next->prev = block->prev;
    std::free(block->round.takesPart);
    std::free(block->round.from);
    std::free(block);
}

void free_every_permute(Journal* journal) {
    while (journal->permutes) free_permute(journal, journal->permutes);
}

// A read record the journal owns: a text of the store, or the mark.
void drop_record(RingItem* item, char* record) {
    if (record && record != kReadWithLeadingTabs) store_free_text(item->store, record);
}

// The journal's own copy of a text's read record (the mark needs none).
// Null when there is none or memory ran out (the text is then saved with
// its blanks, as any changed text is).
char* kept_record(RingItem* item, const char* record) {
    if (!record || record == kReadWithLeadingTabs) return const_cast<char*>(record);
    return store_copy_text(item->store, record, std::strlen(record));
}

// The steps undone can never be redone once a new change is made: the lines
// only they had made go back to the store.
void cut_redo(Journal* journal) {
    if (journal->done >= journal->steps.size()) return;
    RingItem* item = journal->item;
    for (size_t i = journal->done; i < journal->steps.size(); ++i) {
        each_record(journal->steps[i], false, [item, journal](uint8_t kind, Reader& reader) {
            if (kind == RECORD_LINK) {
                TextLine* first = reader.line();
                TextLine* last = reader.line();
                reader.line();
                for (TextLine* line = first;;) {
                    TextLine* next = line->next;
                    const bool end = line == last;
                    free_line(journal, line);
                    if (end) break;
                    line = next;
                }
            } else if (kind == RECORD_PERMUTE) {
                free_permute(journal, reader.permute());
            } else if (kind == RECORD_UNLINK || kind == RECORD_FLAGS) {
                reader.line();
                reader.line();
            } else if (kind == RECORD_MOVE) {
                for (int i = 0; i < 4; ++i) reader.line();
            } else if (kind == RECORD_REPLACE) {
                reader.line();
                drop_record(item, reader.line_record());
                reader.number();
                reader.number();
                const size_t oldLength = reader.number();
                const size_t newLength = reader.number();
                reader.bytes(oldLength + newLength);
            }
        });
    }
    truncate_log(journal, journal->steps[journal->done].begin);
    journal->steps.resize(journal->done);
    if (journal->savedAt > static_cast<long>(journal->done)) journal->savedAt = -1;
}

bool open_step(Journal* journal) {
    if (journal->stepOpen) return true;
    cut_redo(journal);
    // The step begins in a block of the log, so that it can be walked from there.
    if (!log_room(journal, 1)) return false;
    try {
        const LogPlace end = end_of_log(journal);
        journal->steps.push_back(Step{end, end, eventSerial, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    journal->done = journal->steps.size();
    journal->stepOpen = true;
    return true;
}

// A step that changed flags alone is no step: the display's business.
void close_step(Journal* journal) {
    journal->heldFlags.clear();
    if (!journal->stepOpen) return;
    journal->stepOpen = false;
    const Step& step = journal->steps[journal->done - 1];
    if (step.text) return;
    truncate_log(journal, step.begin);
    journal->steps.pop_back();
    journal->done = journal->steps.size();
}

// What memory could not hold cannot be undone: every step goes. The lines
// the steps kept stay in the item's store until it is closed.
void drop_history(Journal* journal) {
    free_every_permute(journal);
    free_chunks(journal->first);
    journal->first = journal->last = nullptr;
    journal->steps.clear();
    journal->done = 0;
    journal->stepOpen = false;
    journal->savedAt = -1;
    journal->labels.clear();
    journal->heldFlags.clear();
}

size_t number_bytes(size_t value) {
    size_t size = 1;
    for (; value >= 0x80; value >>= 7) ++size;
    return size;
}

// The bytes of a replace record without a read record, as append_replace
// writes it, its length at the end included.
size_t replace_record_bytes(const TextDelta& delta) {
    return 1 + 2 * sizeof(void*) + number_bytes(delta.prefix) + number_bytes(delta.suffix) +
           number_bytes(delta.oldLength) + number_bytes(delta.newLength) + delta.oldLength + delta.newLength + 2;
}

void write_replace(Writer& w, const TextLine* line, const char* record, const TextDelta& delta) {
    w.byte(RECORD_REPLACE);
    w.pointer(line);
    w.pointer(record);
    w.number(delta.prefix);
    w.number(delta.suffix);
    w.number(delta.oldLength);
    w.number(delta.newLength);
    w.bytes(delta.oldMiddle, delta.oldLength);
    w.bytes(delta.newMiddle, delta.newLength);
}

// `record` is the read record of the text before (owned by the record now).
bool append_replace(Journal* journal, TextLine* line, const TextDelta& delta, char* record) {
    const size_t most = 1 + 2 * sizeof(void*) + 4 * 10 + delta.oldLength + delta.newLength;
    const bool kept = append(journal, most, true, [&](Writer& w) { write_replace(w, line, record, delta); });
    if (!kept) drop_record(journal->item, record);
    return kept;
}

// The read record of the text the steps of the line under edit last saw:
// that of the text before the edit, or, after a split, what a changed text
// gets of it.
char* edit_old_record(Journal* journal, const char* record) {
    if (!record) return nullptr;
    if (journal->editWasSplit) return record_after_change(record);
    return kept_record(journal->item, record);
}

// The text of the line under edit as ending the edit now would leave it.
size_t edit_text_length(const RingItem* item) {
    size_t length = strnlen(item->editBuffer, EDIT_BUFFER_SIZE - 1);
    while (length > 0 && item->editBuffer[length - 1] == ' ') --length;
    return length;
}

// What was typed so far ends its step, and the edit goes on into the next:
// the line stays under edit, so the line history does not see the split.
void split_edit(Journal* journal) {
    RingItem* item = journal->item;
    if (!journal->editLine || item->editLine != journal->editLine) return;
    const size_t length = edit_text_length(item);
    const TextDelta delta = text_delta(journal->editOld, journal->editOldLength, item->editBuffer, length);
    if (!delta.oldLength && !delta.newLength) return;
    if (!append_replace(journal, journal->editLine, delta, edit_old_record(journal, store_record(item->store, item->editBuffer)))) return;
    try {
        journal->editSplit.assign(item->editBuffer, length);
    } catch (const std::bad_alloc&) {
        drop_history(journal);
        journal->editLine = nullptr;
        return;
    }
    journal->editOld = journal->editSplit.c_str();
    journal->editOldLength = length;
    journal->editWasSplit = true;
}

// ---- doing and undoing ---------------------------------------------------------------

void count_line(RingItem* item, const TextLine* line, int by) {
    if (line->flags & kCountedLine) item->lineCount += by;
}

// Takes the lines first to last out of the list; they stay linked among
// themselves. Whatever held them lets go, as for deleted lines.
void detach(Journal* journal, TextLine* first, TextLine* last) {
    RingItem* item = journal->item;
    drop_marking_in_current_item();
    TextLine* after = nullptr;
    for (TextLine* line = last;;) {
        TextLine* before = line->prev;
        forget_line(item, line);
        keep_label(journal, line);
        count_line(item, line, -1);
        line->prev->next = line->next;
        line->next->prev = line->prev;
        if (after) line->next = after;
        if (line == first) break;
        after = line;
        line = before;
    }
}

void attach(Journal* journal, TextLine* first, TextLine* last, TextLine* anchor) {
    RingItem* item = journal->item;
    TextLine* next = anchor->next;
    anchor->next = first;
    first->prev = anchor;
    last->next = next;
    next->prev = last;
    for (TextLine* line = first;; line = line->next) {
        set_line_command(line, nullptr);
        count_line(item, line, 1);
        if (line == last) break;
    }
    if (!journal->labels.empty()) {
        for (TextLine* line = first;; line = line->next) {
            give_label_back(journal, line);
            if (line == last) break;
        }
    }
    // The first line shown may have been among lines that went and came.
    if (!item->firstShown) item->firstShown = item->topLine;
}

// Gives the line the text of `length` bytes at `text`, the record of what
// it was read with passed on. False when memory ran out.
// The text gets the read record the step kept for it, and the step keeps
// the one of the text it takes the place of: each version of the line is
// saved as it would have been.
bool put_text(RingItem* item, TextLine* line, const char* text, size_t length, uint8_t* recordField) {
    char* copy = store_copy_text(item->store, text, length);
    if (!copy) return false;
    char* old = line->text;
    char* taken = store_take_record(item->store, old);
    if (old != item->editBuffer) store_free_text(item->store, old);
    line->text = copy;
    char* kept = nullptr;
    std::memcpy(&kept, recordField, sizeof kept);
    if (kept && store_set_record(item->store, copy, kept)) drop_record(item, kept);
    std::memcpy(recordField, &taken, sizeof taken);
    return true;
}

// The text a line had before (or after) a change: its text now with the
// other middle. A text shortened meanwhile by the trailing blanks SAVE cuts
// off has them again first.
bool swap_middle(Journal* journal, TextLine* line, uint8_t* recordField, size_t prefix, size_t suffix,
                 const char* from, size_t fromLength, const char* to, size_t toLength) {
    char built[2 * LINE_BUFFER + 4];
    const size_t expected = prefix + fromLength + suffix;
    const size_t length = prefix + toLength + suffix;
    if (expected > 2 * LINE_BUFFER || length > 2 * LINE_BUFFER) return false;
    const size_t have = strnlen(line->text, expected);
    std::memcpy(built, line->text, have);
    if (have < expected) std::memset(built + have, ' ', expected - have);
    std::memmove(built + prefix + toLength, built + prefix + fromLength, suffix);
    std::memcpy(built + prefix, to, toLength);
    if (!put_text(journal->item, line, built, length, recordField)) return false;
    recovery_replace(journal, line, TextDelta{prefix, suffix, from, fromLength, to, toLength});
    return true;
}

// Where the step took place: at its first change of a text (the column where
// it began), else at its first change of the lines, else of the flags.
struct Applied {
    JournalPlace text;
    JournalPlace lines;
    JournalPlace flags;
    bool failed;
    JournalPlace place() const { return text.line ? text : lines.line ? lines : flags; }
    // Lines first to last left the list: a place on one of them is where
    // they stood.
    void let_go(TextLine* first, TextLine* last, TextLine* where) {
        for (TextLine* line = first;; line = line->next) {
            for (JournalPlace* kept : {&text, &lines, &flags}) {
                if (kept->line == line) *kept = {where, 0};
            }
            if (line == last) break;
        }
    }
};

// Undoes (or redoes) one record; the recovery file is told what it did.
void apply_record(Journal* journal, uint8_t kind, Reader& reader, bool undo, Applied& applied) {
    RingItem* item = journal->item;
    // Undoing walks the step backwards: its first change is met last.
    auto note = [undo](JournalPlace& place, TextLine* line, int column) {
        if (undo || !place.line) place = {line, column};
    };
    switch (kind) {
    case RECORD_LINK: {
        TextLine* first = reader.line();
        TextLine* last = reader.line();
        TextLine* anchor = reader.line();
        if (undo) {
            recovery_prepare(journal);
            for (TextLine* line = first;; line = line->next) {
                if (is_file_line(line)) recovery_unlink(journal, line);
                if (line == last) break;
            }
            detach(journal, first, last);
            TextLine* where = anchor->next != item->bottomLine || anchor == item->topLine ? anchor->next : anchor;
            applied.let_go(first, last, where);
            note(applied.lines, where, 0);
        } else {
            recovery_prepare(journal);
            attach(journal, first, last, anchor);
            recovery_link(journal, first, last, anchor);
            note(applied.lines, first, 0);
        }
        break;
    }
    case RECORD_UNLINK: {
        TextLine* line = reader.line();
        TextLine* anchor = reader.line();
        recovery_prepare(journal);
        if (undo) {
            attach(journal, line, line, anchor);
            recovery_link(journal, line, line, anchor);
            note(applied.lines, line, 0);
        } else {
            recovery_unlink(journal, line);
            TextLine* next = line->next;
            detach(journal, line, line);
            applied.let_go(line, line, next);
            note(applied.lines, next, 0);
        }
        break;
    }
    case RECORD_MOVE: {
        TextLine* first = reader.line();
        TextLine* last = reader.line();
        TextLine* from = reader.line();
        TextLine* to = reader.line();
        TextLine* behind = undo ? from : to;
        recovery_prepare(journal);
        move_lines_after(first, last, behind);
        recovery_move(journal, first, last, behind);
        note(applied.lines, first, 0);
        break;
    }
    case RECORD_REPLACE: {
        TextLine* line = reader.line();
        uint8_t* recordField = const_cast<uint8_t*>(reader.at);
        reader.line_record();
        const size_t prefix = reader.number();
        const size_t suffix = reader.number();
        const size_t oldLength = reader.number();
        const size_t newLength = reader.number();
        const char* oldMiddle = reader.bytes(oldLength);
        const char* newMiddle = reader.bytes(newLength);
        const bool done =
            undo ? swap_middle(journal, line, recordField, prefix, suffix, newMiddle, newLength, oldMiddle, oldLength)
                 : swap_middle(journal, line, recordField, prefix, suffix, oldMiddle, oldLength, newMiddle, newLength);
        if (!done) applied.failed = true;
        note(applied.text, line, static_cast<int>(undo ? prefix : prefix + newLength));
        break;
    }
    case RECORD_PERMUTE: {
        const TextRound& round = reader.permute()->round;
        std::unique_ptr<char*[]> texts(allocation_should_fail() ? nullptr : new (std::nothrow) char*[round.count]);
        if (!texts) {
            applied.failed = true;
            break;
        }
        // Forwards the k-th line takes the text of the from[k]-th; backwards
        // it gives it back.
        size_t k = 0;
        if (undo) {
            const uint32_t* from = round.from;
            each_line_of_round(round, [&](TextLine* line) { texts[from[k++]] = line->text; });
            k = 0;
            each_line_of_round(round, [&](TextLine* line) { line->text = texts[k++]; });
        } else {
            each_line_of_round(round, [&](TextLine* line) { texts[k++] = line->text; });
            give_round_texts(round, texts.get());
        }
        texts.reset();
        recovery_prepare(journal);
        recovery_permute(journal, round, undo);
        note(applied.text, round.first, 0);
        break;
    }
    case RECORD_FLAGS: {
        TextLine* line = reader.line();
        uint32_t before = 0;
        uint32_t after = 0;
        std::memcpy(&before, reader.bytes(4), 4);
        std::memcpy(&after, reader.bytes(4), 4);
        const uint32_t now = line->flags;
        const uint32_t wanted = undo ? before : after;
        line->flags = wanted;
        if ((now & kCountedLine) != (wanted & kCountedLine)) item->lineCount += (wanted & kCountedLine) ? 1 : -1;
        note(applied.flags, line, 0);
        break;
    }
    default: break;
    }
}

// Undoes or redoes one step of the journal's item, which is current.
Applied apply_step(Journal* journal, const Step& step, bool undo) {
    Applied applied{};
    each_record(step, undo, [&](uint8_t kind, Reader& reader) {
        if (applied.failed) return;
        apply_record(journal, kind, reader, undo, applied);
    });
    return applied;
}

// Sets ITEM_MODIFIED by whether the text is the one last saved.
void note_modified(Journal* journal) {
    RingItem* item = journal->item;
    if (journal->savedAt == static_cast<long>(journal->done)) {
        item->itemFlags &= ~ITEM_MODIFIED;
    } else {
        item->itemFlags |= ITEM_MODIFIED;
    }
}

void close_every_step() {
    for (Journal* journal = journals; journal; journal = journal->nextJournal) close_step(journal);
}

int undo_or_redo(int count, JournalPlace* place, bool undo) {
    *place = {nullptr, 0};
    RingItem* item = editor.currentItem;
    Journal* journal = item ? item->journal : nullptr;
    if (!journal) return 0;
    if (commit_line_edit()) return 0;
    close_every_step();
    int made = 0;
    applying = true;
    while (made < count) {
        if (undo ? journal->done == 0 : journal->done >= journal->steps.size()) break;
        const uint32_t serial = journal->steps[undo ? journal->done - 1 : journal->done].serial;
        bool failed = false;
        // A global move changed two items in one step: both go back together.
        for (Journal* other = journals; other; other = other->nextJournal) {
            if (other == journal) continue;
            const size_t index = undo ? other->done - 1 : other->done;
            if (undo ? other->done == 0 : other->done >= other->steps.size()) continue;
            if (other->steps[index].serial != serial) continue;
            RingItem* kept = editor.currentItem;
            editor.currentItem = other->item;
            commit_line_edit();
            const Applied applied = apply_step(other, other->steps[index], undo);
            other->done = undo ? other->done - 1 : other->done + 1;
            note_modified(other);
            editor.currentItem = kept;
            if (applied.failed) failed = true;
        }
        const size_t index = undo ? journal->done - 1 : journal->done;
        const Applied applied = apply_step(journal, journal->steps[index], undo);
        journal->done = undo ? journal->done - 1 : journal->done + 1;
        if (applied.place().line) *place = applied.place();
        ++made;
        if (failed || applied.failed) {
            // A step half undone cannot be undone further: its history goes.
            drop_history(journal);
            editor.messageId = MSG_RAN_OUT_OF_MEMORY;
            break;
        }
    }
    applying = false;
    note_modified(journal);
    editor.displayFlags |= REDRAW_ALL;
    if (made) ask_for_idle_work(kRecoveryWriteWithin);
    return made;
}

}  // namespace

// ---- shared with the recovery file -------------------------------------------------------

// Compared eight bytes at a time where they agree, as most of two versions
// of a line do.
TextDelta text_delta(const char* oldText, size_t oldLength, const char* newText, size_t newLength) {
    const size_t shorter = oldLength < newLength ? oldLength : newLength;
    size_t prefix = 0;
    for (uint64_t a = 0, b = 0; prefix + 8 <= shorter; prefix += 8) {
        std::memcpy(&a, oldText + prefix, 8);
        std::memcpy(&b, newText + prefix, 8);
        if (a != b) break;
    }
    while (prefix < shorter && oldText[prefix] == newText[prefix]) ++prefix;
    size_t suffix = 0;
    const size_t room = shorter - prefix;
    for (uint64_t a = 0, b = 0; suffix + 8 <= room; suffix += 8) {
        std::memcpy(&a, oldText + oldLength - suffix - 8, 8);
        std::memcpy(&b, newText + newLength - suffix - 8, 8);
        if (a != b) break;
    }
    while (suffix < room && oldText[oldLength - 1 - suffix] == newText[newLength - 1 - suffix]) ++suffix;
    return TextDelta{prefix, suffix, oldText + prefix, oldLength - prefix - suffix, newText + prefix,
                     newLength - prefix - suffix};
}

TextLine* anchor_before(TextLine* line) {
    TextLine* anchor = line->prev;
    while (anchor->prev && !is_file_line(anchor)) anchor = anchor->prev;
    return anchor;
}

void free_chunks(LogChunk* chunk) {
    while (chunk) {
        LogChunk* next = chunk->next;
        chunk->~LogChunk();
        std::free(chunk);
        chunk = next;
    }
}

// ---- the input loop ------------------------------------------------------------------

void journal_event(JournalEvent kind) {
    RingItem* item = editor.currentItem;
    Journal* journal = item && enabled ? item->journal : nullptr;
    if (kind != JOURNAL_MOVING) {
        // A run of typing goes on while the keys type on the line under edit.
        const bool goesOn = kind == JOURNAL_TYPING && journal && journal->editLine &&
                            journal->editLine == item->cursorLine && item->cursorX >= PREFIX_WIDTH &&
                            item->cursorRow >= 2 && journal->editByTyping;
        if (!goesOn) {
            // What was typed ends its run in the step it belongs to.
            if (journal) split_edit(journal);
            close_every_step();
            if (journal) journal->editByTyping = kind == JOURNAL_TYPING;
        }
    }
    ++eventSerial;
    eventKind = kind;
    if (kind == JOURNAL_TYPING && journal && journal->recovery.wanted) ask_for_idle_work(kRecoveryWriteWithin);
    if (kind == JOURNAL_CHANGING) write_recovery_files();
}

// ---- items ---------------------------------------------------------------------------------

MessageId journal_open(RingItem* item) {
    if (item->listSpec || item->journal) return MSG_NONE;
    Journal* journal = nullptr;
    try {
        journal = new Journal{};
    } catch (const std::bad_alloc&) {
        return MSG_RAN_OUT_OF_MEMORY;
    }
    if (allocation_should_fail()) {
        delete journal;
        return MSG_RAN_OUT_OF_MEMORY;
    }
    journal->item = item;
    journal->savedAt = (item->itemFlags & ITEM_MODIFIED) ? -1 : 0;
    journal->recovery.file = journal->recovery.foundFile = NO_FILE;
    journal->nextJournal = journals;
    journals = journal;
    item->journal = journal;
    return recovery_open(item);
}

void journal_close_at_end(RingItem* item) {
    Journal* journal = item->journal;
    if (!journal) return;
    recovery_end_epoch(journal);
    recovery_release(journal);
    for (Journal** link = &journals; *link; link = &(*link)->nextJournal) {
        if (*link == journal) {
            *link = journal->nextJournal;
            break;
        }
    }
}

void journal_close(RingItem* item) {
    Journal* journal = item->journal;
    if (!journal) return;
    journal_close_at_end(item);
    free_every_permute(journal);
    std::free(journal->spareBlock);
    free_chunks(journal->first);
    item->journal = nullptr;
    delete journal;
}

void journal_saved(RingItem* item) {
    Journal* journal = item->journal;
    if (!journal) return;
    journal->savedAt = static_cast<long>(journal->done);
    recovery_end_epoch(journal);
    recovery_begin_epoch(journal);
}

// ---- what the line operations tell ------------------------------------------------------

void journal_prepare() {
    if (Journal* journal = active_journal()) recovery_number(journal);
}

void journal_linked(TextLine* first, TextLine* last) {
    Journal* journal = active_journal();
    if (!journal || !is_file_line(first)) return;
    TextLine* anchor = anchor_before(first);
    if (!append(journal, 1 + 3 * sizeof(void*), true, [&](Writer& w) {
            w.byte(RECORD_LINK);
            w.pointer(first);
            w.pointer(last);
            w.pointer(anchor);
        })) {
        return;
    }
    recovery_link(journal, first, last, anchor);
}

bool journal_takes_deleted(TextLine* line) {
    Journal* journal = active_journal();
    if (!journal || !is_file_line(line)) return false;
    RingItem* item = journal->item;
    if (journal->editLine == line) journal->editLine = nullptr;
    // A line whose edit could not be ended holds the edit buffer: nothing
    // to keep it with.
    if (line->text == item->editBuffer) {
        drop_history(journal);
        return false;
    }
    TextLine* anchor = anchor_before(line);
    recovery_unlink(journal, line);
    if (!append(journal, 1 + 2 * sizeof(void*), true, [&](Writer& w) {
            w.byte(RECORD_UNLINK);
            w.pointer(line);
            w.pointer(anchor);
        })) {
        return false;
    }
    keep_label(journal, line);
    return true;
}

void journal_replaced(TextLine* line, const char* old, size_t oldLength, size_t newLength, const char* oldRecord) {
    Journal* journal = active_journal();
    if (!journal || !is_file_line(line)) return;
    const TextDelta delta = text_delta(old, oldLength, line->text, newLength);
    if (delta.oldLength == 0 && delta.newLength == 0) return;
    if (append_replace(journal, line, delta, kept_record(journal->item, oldRecord))) {
        recovery_replace(journal, line, delta);
    }
}

void journal_text_handed(TextLine* line, const char* old) {
    Journal* journal = active_journal();
    if (!journal || !is_file_line(line)) return;
    const LineStore* store = journal->item->store;
    const char* record = store_has_records(store) ? store_record(store, old) : nullptr;
    journal_replaced(line, old, std::strlen(old), std::strlen(line->text), record);
}

bool journal_active() { return active_journal() != nullptr; }

// ---- many texts replaced at once ------------------------------------------------------

struct ReplaceBatch {
    LogChunk* log;     // records for the steps, filled to its size
    LogChunk* stream;  // records for the recovery file
};

ReplacePlan journal_replace_plan() {
    Journal* journal = active_journal();
    if (!journal) return {false, false};
    return {true, journal->recovery.wanted && !journal->recovery.failed};
}

void journal_replace_ready(ReplacePlan* plan) {
    Journal* journal = active_journal();
    if (!journal) {
        *plan = {false, false};
        return;
    }
    // An epoch just begun numbers its lines now, before the records that
    // name them are made.
    if (plan->stream) plan->stream = recovery_prepare(journal);
}

void journal_measure_replace(const ReplacePlan& plan, const TextLine* line, const char* old, size_t oldLength,
                             const char* now, size_t newLength, ReplaceSizes* sizes) {
    if (!plan.log || !is_file_line(line)) return;
    const TextDelta delta = text_delta(old, oldLength, now, newLength);
    if (delta.oldLength == 0 && delta.newLength == 0) return;
    sizes->log += replace_record_bytes(delta);
    if (plan.stream) sizes->stream += recovery_replace_bytes(UINT32_MAX, delta);
}

namespace {

LogChunk* new_chunk(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* memory = allocation_should_fail() ? nullptr : std::malloc(sizeof(LogChunk) + bytes);
    if (!memory) return nullptr;
    return new (memory) LogChunk{nullptr, nullptr, 0, static_cast<uint32_t>(bytes), 0};
}

}  // namespace

ReplaceBatch* journal_new_batch(const ReplacePlan& plan, const ReplaceSizes& sizes) {
    const size_t log = plan.log ? sizes.log : 0;
    const size_t stream = plan.log && plan.stream ? sizes.stream : 0;
    if (log > UINT32_MAX || stream > UINT32_MAX) return nullptr;
    void* memory = allocation_should_fail() ? nullptr : std::malloc(sizeof(ReplaceBatch));
    if (!memory) return nullptr;
    auto* batch = new (memory) ReplaceBatch{new_chunk(log), new_chunk(stream)};
    if ((log && !batch->log) || (stream && !batch->stream)) {
        journal_drop_batch(batch);
        return nullptr;
    }
    return batch;
}

void journal_batch_replace(ReplaceBatch* batch, const ReplacePlan& plan, const TextLine* line, const char* old,
                           size_t oldLength, const char* now, size_t newLength) {
    if (!plan.log || !is_file_line(line)) return;
    const TextDelta delta = text_delta(old, oldLength, now, newLength);
    if (delta.oldLength == 0 && delta.newLength == 0) return;
    LogChunk* log = batch->log;
    uint8_t* start = log->bytes() + log->used;
    Writer writer{start};
    write_replace(writer, line, nullptr, delta);
    const auto length = static_cast<uint16_t>(writer.at - start + 2);
    std::memcpy(writer.at, &length, 2);
    log->used += length;
    if (plan.stream) {
        LogChunk* stream = batch->stream;
        uint8_t* end = recovery_put_replace(stream->bytes() + stream->used, line, delta);
        stream->used = static_cast<uint32_t>(end - stream->bytes());
    }
}

void journal_take_batch(ReplaceBatch* batch) {
    Journal* journal = active_journal();
    LogChunk* log = batch->log;
    LogChunk* stream = batch->stream;
    batch->log = batch->stream = nullptr;
    journal_drop_batch(batch);
    if (!journal) {
        free_chunks(log);
        free_chunks(stream);
        return;
    }
    if (log && log->used) {
        if (!open_step(journal)) {
            free_chunks(log);
            drop_history(journal);
            journal_notice(MSG_RAN_OUT_OF_MEMORY);
        } else {
            log->prev = journal->last;
            journal->last->next = log;
            journal->last = log;
            Step& step = journal->steps[journal->done - 1];
            step.end = end_of_log(journal);
            step.text = true;
        }
    } else {
        free_chunks(log);
    }
    if (stream) recovery_take_chunk(journal, stream);
}

void journal_drop_batch(ReplaceBatch* batch) {
    if (!batch) return;
    free_chunks(batch->log);
    free_chunks(batch->stream);
    std::free(batch);
}

bool journal_round_ready() {
    Journal* journal = active_journal();
    if (!journal) return true;
    if (!journal->spareBlock) {
        journal->spareBlock = allocation_should_fail() ? nullptr : static_cast<PermuteBlock*>(std::malloc(sizeof(PermuteBlock)));
        if (!journal->spareBlock) return false;
    }
    // The step and the room for its record, so that keeping it cannot fail.
    return open_step(journal) && log_room(journal, kPermuteRecord + 2);
}

void journal_handed_round(const TextRound& round) {
    Journal* journal = active_journal();
    if (!journal || round.count == 0) {
        std::free(round.takesPart);
        std::free(round.from);
        return;
    }
    void* memory = journal->spareBlock;
    journal->spareBlock = nullptr;
    if (!memory && !allocation_should_fail()) memory = std::malloc(sizeof(PermuteBlock));
    if (!memory) {
        drop_history(journal);
        journal_notice(MSG_RAN_OUT_OF_MEMORY);
        recovery_permute(journal, round, false);
        std::free(round.takesPart);
        std::free(round.from);
        return;
    }
    // Told first: should the record not fit, the history goes, and with it
    // the round's arrays.
    recovery_permute(journal, round, false);
    PermuteBlock* block = new (memory) PermuteBlock{journal->permutes, nullptr, round};
    if (journal->permutes) journal->permutes->prev = block;
    journal->permutes = block;
    append(journal, kPermuteRecord, true, [&](Writer& w) {
        w.byte(RECORD_PERMUTE);
        w.pointer(block);
    });
}

void journal_edit_begun(TextLine* line, const char* old) {
    Journal* journal = active_journal();
    if (!journal) return;
    if (!is_file_line(line)) {
        journal->editLine = nullptr;
        return;
    }
    journal->editLine = line;
    journal->editFirst = journal->editOld = old;
    journal->editOldLength = std::strlen(old);
    journal->editWasSplit = false;
    journal->editByTyping = eventKind == JOURNAL_TYPING;
}

void journal_edit_ended(TextLine* line, const char* record) {
    Journal* journal = active_journal();
    if (!journal || journal->editLine != line) return;
    journal->editLine = nullptr;
    const size_t length = std::strlen(line->text);
    const TextDelta delta = text_delta(journal->editOld, journal->editOldLength, line->text, length);
    if (delta.oldLength || delta.newLength) append_replace(journal, line, delta, edit_old_record(journal, record));
    // The recovery file is told of the edit by its own rule: it may have
    // been given the text in progress already.
    recovery_edit_ended(journal, line);
    journal->editSplit.clear();
    journal->editWasSplit = false;
}

void journal_flags_changed(TextLine* line, uint32_t before) {
    Journal* journal = active_journal();
    if (!journal) return;
    const uint32_t after = line->flags;
    const bool wasFile = before < LINE_SPECIAL_FROM;
    const bool isFile = after < LINE_SPECIAL_FROM;
    if (!wasFile && isFile) {
        // A special line made a text line is a new line of the text.
        journal_linked(line, line);
        return;
    }
    if (!wasFile || !isFile) return;
    append(journal, 1 + sizeof(void*) + 8, false, [&](Writer& w) {
        w.byte(RECORD_FLAGS);
        w.pointer(line);
        w.bytes(&before, 4);
        w.bytes(&after, 4);
    });
}

void journal_moved(TextLine* first, TextLine* last, TextLine* oldAnchor) {
    Journal* journal = active_journal();
    if (!journal) return;
    // The text lines among them; special lines at their ends are left out.
    TextLine* from = first;
    while (from != last && !is_file_line(from)) from = from->next;
    if (!is_file_line(from)) return;
    TextLine* to = last;
    while (!is_file_line(to)) to = to->prev;
    TextLine* newAnchor = anchor_before(from);
    if (!append(journal, 1 + 4 * sizeof(void*), true, [&](Writer& w) {
            w.byte(RECORD_MOVE);
            w.pointer(from);
            w.pointer(to);
            w.pointer(oldAnchor);
            w.pointer(newAnchor);
        })) {
        return;
    }
    recovery_move(journal, from, to, newAnchor);
}

// ---- UNDO and REDO ------------------------------------------------------------------------

int journal_undo(int count, JournalPlace* place) { return undo_or_redo(count, place, true); }
int journal_redo(int count, JournalPlace* place) { return undo_or_redo(count, place, false); }

bool journal_can_undo() {
    const RingItem* item = editor.currentItem;
    return item && item->journal && item->journal->done > 0;
}

bool journal_can_redo() {
    const RingItem* item = editor.currentItem;
    return item && item->journal && item->journal->done < item->journal->steps.size();
}

void set_journal_enabled(bool on) { enabled = on; }

size_t journal_bytes(const RingItem* item) {
    const Journal* journal = item->journal;
    if (!journal) return 0;
    size_t bytes = journal->steps.capacity() * sizeof(Step);
    for (const LogChunk* chunk = journal->first; chunk; chunk = chunk->next) bytes += sizeof(LogChunk) + chunk->size;
    return bytes;
}

Journal* first_journal() { return journals; }




}  // namespace pled
