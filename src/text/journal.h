#pragma once
// The journal of an item's changes. Every change the line operations of
// text/lines.h make to the lines of a text item is kept, in steps, so that
// UNDO and REDO can take it back and bring it again, and is written to the
// item's recovery file (text/recovery.h), so that a session that dies loses
// at most the last second of its work.
//
// A step is what one event of the input loop changed: one Enter (with its
// line commands and primary commands), one key that changes text outside
// Enter (a paste, Ctrl+Backspace, a chord on the marked area), or a run of
// typing on one line, which lasts while the line stays under edit. A step
// that changed no text (X, a FIND that showed lines) is no step: UNDO takes
// back changes of the text, with the flags those changes set.
//
// The journal holds on to the lines a step removed, so that every line
// pointer the steps hold stays valid: undoing a step links the same lines
// again, and everything else that held a line the undo takes away lets go
// of it through forget_line, as for a deleted line. Only text lines are
// journaled; INFO, TABS and COLS lines come and go outside the steps, and no
// record points at one.

#include <cstddef>
#include <cstdint>

#include "core/state.h"

namespace pled {

// ---- the input loop -------------------------------------------------------------

// What the key about to be carried out does to the steps.
enum JournalEvent : uint8_t {
    JOURNAL_TYPING,   // types or deletes on the cursor line: a run of typing there goes on
    JOURNAL_MOVING,   // changes no text of itself (cursor keys, Insert, Esc): nothing ends
    JOURNAL_CHANGING, // Enter, a function key, a paste, a chord: a step of its own; the
                      // recovery files are written up to now first, since it may be long
};
void journal_event(JournalEvent kind);

// ---- items ------------------------------------------------------------------------

// Begins the journal of an item just loaded (a file list gets none). Returns
// 0 or 1 (out of memory: the item's changes are then not kept).
MessageId journal_open(RingItem* item);
// The item is closed (QUIT, CANCEL, END, RELOAD): its journal goes, and with
// it the recovery file, since the user chose what became of the changes.
void journal_close(RingItem* item);
// The same when the program ends with the item: the recovery file goes, but
// the journal's memory stays with the item for the end of the process to take
// back whole.
void journal_close_at_end(RingItem* item);
// The item was saved to its own file: its recovery file goes, and the next
// change begins a new one from the text as saved. The steps stay for UNDO.
void journal_saved(RingItem* item);

// ---- what the line operations tell (text/lines.cpp) -----------------------------------

// The current item's list of lines is about to change (a line linked,
// unlinked or moved): an epoch just begun numbers its lines first.
void journal_prepare();
// The lines first to last, just linked, are new lines of the item.
void journal_linked(TextLine* first, TextLine* last);
// `line`, a text line, is about to leave the list for good. True when the
// journal keeps it (with its text) for UNDO: the caller then frees neither.
bool journal_takes_deleted(TextLine* line);
// The text of `line` was `old` (still readable), with `oldRecord` as the
// record of what it was read with (text/tabs.h), and is now line->text, of
// `newLength` bytes.
void journal_replaced(TextLine* line, const char* old, size_t oldLength, size_t newLength, const char* oldRecord);
// The same for a text handed round (SORT): `old` keeps its own record.
void journal_text_handed(TextLine* line, const char* old);
// Texts are about to be handed round (hand_texts_round): true when the
// journal has the memory to keep the round, false when memory ran out (and
// nothing changed).
bool journal_round_ready();
// The texts of the lines were handed round. The journal takes the round's
// arrays: it keeps them or frees them.
struct TextRound;
void journal_handed_round(const TextRound& round);
// True when changes of the current item are being journaled, so that SORT
// keeps the order it hands the texts round in.
bool journal_active();
// The line was put under edit; `old` is its text before, valid until the
// edit ends.
void journal_edit_begun(TextLine* line, const char* old);
// The edit of `line` ended with line->text; `record` is the record of what
// the line was read with, which its text before the edit had.
void journal_edit_ended(TextLine* line, const char* record);
// The flags of `line` were `before` and are now line->flags.
void journal_flags_changed(TextLine* line, uint32_t before);
// The lines first to last were moved; `oldAnchor`, the nearest text line
// (or the top marker) before them, is where they stood.
void journal_moved(TextLine* first, TextLine* last, TextLine* oldAnchor);

// ---- many texts replaced at once (CHANGE ALL) -----------------------------------------

// The records of a change of many lines' texts are made on several threads
// ahead of the change, each part in memory of its own sized beforehand, and
// join the journal in line order as the lines take their new texts. The
// replaced middles are copied once, into the records UNDO reads.
struct ReplacePlan {
    bool log;     // the journal keeps the steps of the current item
    bool stream;  // its recovery file is written
};
struct ReplaceSizes {
    size_t log;
    size_t stream;
};
// Main thread: which records a change of the current item makes now.
ReplacePlan journal_replace_plan();
// Main thread, before the records are made: the recovery file's lines get
// their numbers (stream is cleared when the file cannot be written).
void journal_replace_ready(ReplacePlan* plan);
// Any thread: adds what the records of `line`'s text `old` becoming `now`
// take at most (a line's number is measured at its largest).
void journal_measure_replace(const ReplacePlan& plan, const TextLine* line, const char* old, size_t oldLength,
                             const char* now, size_t newLength, ReplaceSizes* sizes);
struct ReplaceBatch;
// Main thread: memory for records of `sizes` (those the plan wants); null
// when memory ran out.
ReplaceBatch* journal_new_batch(const ReplacePlan& plan, const ReplaceSizes& sizes);
// Any thread, one at a time for a batch: the records of one replacement, in
// the memory measured for it.
void journal_batch_replace(ReplaceBatch* batch, const ReplacePlan& plan, const TextLine* line, const char* old,
                           size_t oldLength, const char* now, size_t newLength);
// Main thread, in line order, once the batch's lines have their new texts:
// the records join the current item's step of this event and its recovery
// file's bytes, which the input loop writes in the background. The batch goes.
void journal_take_batch(ReplaceBatch* batch);
void journal_drop_batch(ReplaceBatch* batch);

// ---- UNDO and REDO ----------------------------------------------------------------

// Where a step undone or redone took place, for the cursor: the line (null:
// nowhere in this item) and the column.
struct JournalPlace {
    TextLine* line;
    int column;
};
// Undoes up to `count` steps of the current item (a step of a global move
// also in the other item). Returns the number undone; *place is where the
// last of them took place. The line under edit is ended first.
int journal_undo(int count, JournalPlace* place);
int journal_redo(int count, JournalPlace* place);
// True when the current item has a step to undo or to redo.
bool journal_can_undo();
bool journal_can_redo();

// Test-only: the journal of every item switched off (false) or on again,
// for measuring what it costs.
void set_journal_enabled(bool enabled);
// Bytes the journal of the item holds for UNDO and REDO (for measurements).
size_t journal_bytes(const RingItem* item);

}  // namespace pled
