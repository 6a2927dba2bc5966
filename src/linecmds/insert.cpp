#include "linecmds/insert.h"

#include "core/helpers.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {

MessageId insert_empty_lines(TextLine* line, int count, TextLine** first, int* indent) {
    skip_excluded_group(&line, false);
    int column = first_nonblank(line->text);
    if (column < 0 && line->next) column = first_nonblank(line->next->text);
    *indent = column < 0 ? 0 : column;
    // Each new line goes directly behind the line, so the last one made is
    // the first of them.
    const TextLine* after = line->next;
    MessageId result = MSG_NONE;
    for (int i = 0; i < count && !result; ++i) result = insert_line_after(line, "", LINE_TEXT);
    *first = line->next != after ? static_cast<TextLine*>(line->next) : nullptr;
    return result;
}

void place_cursor_on_line(TextLine* line, int column) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    item->cursorColumn = column;
    if (item->cursorRow < 2) item->cursorRow = 2;  // drawing puts it on the line's row
    item->cursorX = PREFIX_WIDTH;
    keep_line_in_view();
    keep_column_in_view(VIEW_APPLY);
    editor.displayFlags |= REDRAW_ALL;
}

void take_insert_cursor() {
    const LinePlace place = editor.insertCursorPlace;
    drop_insert_cursor();
    // A command that showed another item leaves the cursor of the I behind
    // with its item: the cursor of the item shown stays on its own lines.
    if (place.line && place.item == editor.currentItem) place_cursor_on_line(place.line, place.column);
}

void drop_insert_cursor() { editor.insertCursorPlace = {}; }

}  // namespace pled
