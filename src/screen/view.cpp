// Keeping the cursor inside the view: the column, the line, and the cursor
// of the command row.
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

// The first text column may be shown at most this far right, so that the
// last column a line can hold is still the last column of the view.
int largest_offset() {
    const int largest = LINE_BUFFER - editor.textWidth;
    return largest > 0 ? largest : 0;
}

}  // namespace

int keep_column_in_view(int mode) {
    RingItem* item = editor.currentItem;
    if (!item) return 0;
    int result = 0;
    const int width = editor.textWidth;
    if (item->cursorColumn >= LINE_BUFFER) {
        item->cursorColumn = MAX_LINE;
        result |= VIEW_COLUMN_LIMIT;
    }
    if (item->cursorColumn < 0) item->cursorColumn = 0;
    if (item->columnOffset > largest_offset()) {
        item->columnOffset = largest_offset();
        result |= VIEW_OFFSET_LIMITED;
    }
    if (item->columnOffset < 0) {
        item->columnOffset = 0;
        result |= VIEW_OFFSET_LIMITED;
    }

    if (mode & VIEW_MOVE_CURSOR) {
        if (item->cursorColumn < item->columnOffset) {
            item->cursorColumn = item->columnOffset;
            result |= VIEW_CURSOR_MOVED;
        } else if (item->cursorColumn > item->columnOffset + width - 1) {
            item->cursorColumn = item->columnOffset + width - 1;
            result |= VIEW_CURSOR_MOVED;
        }
    } else if (item->cursorColumn >= item->columnOffset + width) {
        // The cursor comes to stand on the fourth column from the right.
        int offset = item->cursorColumn - width + 4;
        if (offset > largest_offset()) offset = largest_offset();
        if (offset > item->cursorColumn) offset = item->cursorColumn;  // a text area of under 4 columns
        item->columnOffset = offset;
        result |= VIEW_OFFSET_MOVED;
    } else if (item->cursorColumn < item->columnOffset) {
        item->columnOffset = item->cursorColumn;
        result |= VIEW_OFFSET_MOVED;
    }

    if (mode & VIEW_APPLY) {
        if (result & (VIEW_OFFSET_LIMITED | VIEW_OFFSET_MOVED)) editor.displayFlags |= REDRAW_ALL;
        if (item->cursorRow > 1 && item->cursorX > PREFIX_WIDTH - 1) {
            item->cursorX = item->cursorColumn - item->columnOffset + PREFIX_WIDTH;
        }
    }
    return result;
}

int keep_line_in_view() {
    RingItem* item = editor.currentItem;
    if (!item || !item->cursorLine) return 0;
    // The walks over excluded runs must not disturb a walk of the caller's
    // that watches for the cursor line.
    const uint8_t seen = editor.displayFlags & CURSOR_LINE_SEEN;
    int result = 1;
    TextLine* target = item->cursorLine;
    skip_excluded_group(&target, true);

    // Walk the rows as drawing does; a run of excluded lines is one row.
    TextLine* line = item->firstShown ? item->firstShown : item->topLine;
    skip_excluded_group(&line, true);
    for (int row = 2; row < editor.lastRow && line; ++row) {
        if (line == target) {
            result = 0;
            break;
        }
        skip_excluded_group(&line, false);
        line = line->next;
    }

    if (result) {
        // Two rows above the cursor line, fewer when the list begins sooner:
        // the cursor line comes to stand on the third text row, or on the
        // last one of a panel with fewer.
        const int textRows = editor.lastRow - 2;
        const int above = textRows > 2 ? 2 : textRows - 1;
        TextLine* first = target;
        for (int i = 0; i < above && first->prev; ++i) {
            first = first->prev;
            skip_excluded_group(&first, true);
        }
        item->firstShown = first;
        editor.displayFlags |= REDRAW_ALL;
    }
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~CURSOR_LINE_SEEN) | seen);
    return result;
}

int keep_line_in_view_from_below() {
    RingItem* item = editor.currentItem;
    if (!item || !item->cursorLine || !keep_line_in_view()) return 0;
    TextLine* first = item->cursorLine;
    skip_excluded_group(&first, true);
    for (int row = editor.lastRow - 1; row > 2 && first->prev; --row) {
        first = first->prev;
        skip_excluded_group(&first, true);
    }
    item->firstShown = first;
    item->cursorRow = 2;  // drawing puts it on the line's row
    return 1;
}

void keep_command_cursor_in_view() {
    const int width = editor.textWidth;
    int position = editor.commandCursor;
    if (position < 0) position = 0;
    if (position > MAX_LINE) position = MAX_LINE;
    editor.commandCursor = position;
    int offset = editor.commandOffset;
    if (offset > position) offset = position;
    if (position >= offset + width) offset = position - width + 4;
    if (offset > position) offset = position;  // a text area of under 4 columns
    const int largest = LINE_BUFFER - width > 0 ? LINE_BUFFER - width : 0;
    if (offset > largest) offset = largest;
    if (offset < 0) offset = 0;
    editor.commandOffset = offset;
}

}  // namespace pled
