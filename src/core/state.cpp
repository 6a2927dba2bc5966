/*
 * Holds the editor's single state and clears its pointers to lines, prefix records and items about
 * to go away. The forget functions read the links of what is leaving, so they must run before it
 * is unlinked or freed.
 */
#include "core/state.h"

namespace pled {

// The one editor state of the process.
EditorState editor;

namespace {

void drop_marking() {
    // The corners keep their old lines; they count only while markedItem is set, which is why
    // forget_line tests the item first.
    editor.markedItem = nullptr;
    editor.markKind = MARK_STREAM;
}

}  // namespace

void drop_marking_in_current_item() {
    if (editor.currentItem && editor.markedItem == editor.currentItem) drop_marking();
}

void forget_line(RingItem* item, TextLine* line) {
    ++editor.forgetCount;
    if (item->firstShown == line) item->firstShown = line->prev;
    if (item->cursorLine == line) {
        item->cursorLine = line->next;
        item->cursorX = 0;
    }
    if (item->editLine == line) item->editLine = nullptr;
    if (item->foundLine == line) item->foundLine = nullptr;
    if (editor.insertCursorPlace.line == line) editor.insertCursorPlace = {};
    if (editor.markedItem == item &&
        (editor.markCorners[0].line == line || editor.markCorners[1].line == line)) {
        drop_marking();
    }
}

void forget_line_command(const LineCommand* record) {
    if (editor.nextLineCommand == record) editor.nextLineCommand = record->next;
}

void forget_item(RingItem* item) {
    ++editor.forgetCount;
    if (editor.markedItem == item) drop_marking();
    if (editor.insertCursorPlace.item == item) editor.insertCursorPlace = {};
    for (const LineCommand* record = item->lineCommands; record; record = record->next) {
        // Null rather than the next record, as in forget_line_command, because the item's whole
        // list goes with it.
        if (editor.nextLineCommand == record) editor.nextLineCommand = nullptr;
    }
    if (editor.firstOpened == item) editor.firstOpened = nullptr;
    if (editor.lastOrigin == item) editor.lastOrigin = nullptr;
    if (editor.moveItem == item) editor.moveItem = nullptr;
    if (editor.moveTarget == item) editor.moveTarget = nullptr;
}

}  // namespace pled
