// Marking an area with the keyboard, and taking the marked area out of the
// text: deleted or blanked, with or without a copy in the clipboard first.
#include <cstring>

#include "clipboard/clipboard.h"
#include "clipboard/shared.h"
#include "linecmds/insert.h"
#include "platform/console.h"
#include "screen/panel.h"
#include "text/characters.h"
#include "text/lines.h"

namespace pled {
namespace {

// Lines a corner of the marked area may stand on.
constexpr uint32_t kMarkableLine = LINE_TEXT | LINE_FLIST_ENTRY | LINE_INFO;

bool in_command_line(const TextLine* line) { return line == editor.commandLineLine; }

// The count stops at LINE_BUFFER, so a text that fills its buffer without a terminator is not read
// past the end.
int text_length(const TextLine* line) { return static_cast<int>(strnlen(line->text, LINE_BUFFER)); }

// True when `later` comes after `earlier` in the line list. The walk goes both
// ways from `earlier` at once, so it costs the distance between the two.
bool comes_after(const TextLine* earlier, const TextLine* later) {
    // Both walkers start on `earlier` itself, so a line compared with itself counts as coming
    // after.
    const TextLine* down = earlier;
    const TextLine* up = earlier;
    while (down || up) {
        if (down) {
            if (down == later) return true;
            down = down->next;
        }
        if (up) {
            if (up == later) return false;
            up = up->prev;
        }
    }
    // Reached only when both ends of the list have been passed without meeting `later`.
    return false;
}

// Shows a warning once: a 50 already on the title row is not shown again.
void warn_invalid_area() {
    if (editor.messageId == MSG_INVALID_MARKING_AREA) return;
    show_now(MSG_INVALID_MARKING_AREA);
}

// Sets a corner at column commandOffset + x - PREFIX_WIDTH of the command line. A marking that
// stands in the text cannot be carried on here, because both corners must be of one kind.
int mark_in_command_line(RingItem& item, uint32_t modifiers) {
    if (editor.markedItem && editor.markKind != MARK_COMMAND_LINE) return refuse(MSG_INVALID_MARKING_AREA);
    const int lastColumn = editor.screenWidth - 1;
    const int length = static_cast<int>(std::strlen(editor.commandLine));
    int x = item.cursorX;
    if (x >= lastColumn && editor.commandOffset + x - PREFIX_WIDTH < length) {
        editor.commandOffset += 1;
        // The offset goes up by one as x steps back from the edge, so the corner stays on the same
        // character: offset 0 with x 79 and offset 1 with x 78 give the same column.
        x = lastColumn - 1;
    } else if (x < PREFIX_WIDTH) {
        if (editor.commandOffset > 0) editor.commandOffset -= 1;
        x = PREFIX_WIDTH;
    }
    item.cursorX = x;
    const int column = editor.commandOffset + x - PREFIX_WIDTH;
    editor.commandCursor = column;
    if (set_mark_corner(editor.commandLineLine, column, modifiers)) return 1;
    return 0;
}

// A copy of the marking taken out of the editor state. Lines and their columns are in text order,
// so firstColumn may be greater than lastColumn, while left and right are sorted. All columns are
// inclusive.
struct MarkedArea {
    TextLine* first;
    TextLine* last;
    int firstColumn;
    int lastColumn;
    int left;
    int right;
    int kind;
};

MarkedArea marked_area() {
    // The corners are stored in the order they were set; markFirst and markLast say which of them
    // comes first in the text. The mask keeps the index at 0 or 1.
    const MarkCorner& first = editor.markCorners[editor.markFirst & 1];
    const MarkCorner& last = editor.markCorners[editor.markLast & 1];
    return {first.line, last.line, first.column, last.column, editor.markLeft, editor.markRight, editor.markKind};
}

// Deleting or blanking the marked area of the current item.
int remove_marked(bool deleting) {
    RingItem* item = editor.currentItem;
    // Passing this check also proves that item is not null, since it equals a marked item that is
    // set.
    if (MessageId problem = marking_problem()) return refuse(problem);
    if (editor.markKind == MARK_COMMAND_LINE) return refuse(MSG_NOT_VALID_ON_THIS_LINE);
    if (item->listSpec) return refuse(MSG_NOT_OPTION_OF_FLIST);
    if (!item_in_edit_mode(*item)) return refuse(MSG_NOT_OPTION_OF_BROWSE);

    // Deleting a line drops the marking: the area is known from here on.
    const MarkedArea area = marked_area();
    // An area within one line is handled by its sorted left and right columns, like a rectangle.
    const bool stream = area.kind == MARK_STREAM && area.first != area.last;
    // The last line's text enters the line history, so the change can be
    // taken back from there.
    if (!(area.last->flags & ~(LINE_TEXT | LINE_EXCLUDED))) {
        if (begin_line_edit(area.last) || commit_line_edit()) return refuse(MSG_RAN_OUT_OF_MEMORY);
    } else if (commit_line_edit()) {
        return refuse(MSG_RAN_OUT_OF_MEMORY);
    }

    MessageId failed = MSG_NONE;
    for (TextLine* line = area.first; line && !failed;) {
        // Fetched before the line can be deleted, since its links cannot be read afterwards.
        TextLine* next = line->next;
        const bool isFirst = line == area.first;
        const bool isLast = line == area.last;
        if (!(line->flags & ~(LINE_TEXT | LINE_EXCLUDED))) {
            // Only whole lines between the two ends are deleted. The first and last line lose just
            // their marked part and stay two separate lines.
            if (stream && deleting && !isFirst && !isLast) {
                delete_line(line);
            } else {
                int from = stream ? (isFirst ? area.firstColumn : 0) : area.left;
                // `to` is one past the last marked column. A stream from column 5 of its first
                // line to column 3 of its last takes 5 up to the end there, and 0 up to 4 here.
                int to = stream ? (isLast ? area.lastColumn + 1 : LINE_BUFFER) : area.right + 1;
                const int length = text_length(line);
                // Lines shorter than a rectangle's left edge end up with from >= to and are left
                // as they are.
                if (to > length) to = length;
                widen_to_characters(line->text, length, &from, &to);
                if (from < to) {
                    if (begin_line_edit(line)) {
                        failed = MSG_RAN_OUT_OF_MEMORY;
                        break;
                    }
                    char* text = item->editBuffer;
                    if (deleting) {
                        // The count includes the terminator: in "abcdef" with from 2 and to 4,
                        // three bytes move and "abef" remains.
                        std::memmove(text + from, text + to, static_cast<size_t>(length - to + 1));
                    } else {
                        // Blanking keeps the length, so text to the right of the area stays in its
                        // columns.
                        std::memset(text + from, ' ', static_cast<size_t>(to - from));
                    }
                    failed = commit_line_edit();
                }
            }
        }
        if (isLast) break;
        line = next;
    }

    // Runs after a failure too: lines already changed stay changed, and the marking is dropped
    // either way.
    editor.markedItem = nullptr;
    editor.markKind = MARK_STREAM;
    item->itemFlags |= ITEM_MODIFIED;
    // The loop never deletes the first line, so the cursor can be put on it.
    place_cursor_on_line(area.first, stream ? area.firstColumn : area.left);
    editor.displayFlags |= REDRAW_ALL;
    if (failed) return refuse(failed);
    return 0;
}

}  // namespace

MessageId marking_problem() {
    if (!editor.markedItem) return MSG_NO_TEXT_IS_MARKED;
    if (editor.markedItem != editor.currentItem) return MSG_ANOTHER_FILE_IS_MARKED;
    return MSG_NONE;
}

int refuse(MessageId id) {
    show_now(id);
    return 1;
}

void show_now(MessageId id) {
    editor.messageId = id;
    draw_title();
}

MessageId set_mark_corner(TextLine* line, int column, uint32_t modifiers) {
    RingItem* item = editor.currentItem;
    const bool commandLine = in_command_line(line);
    if (!editor.markedItem) {
        editor.markedItem = item;
        // Corner 0 is the anchor and is written only here; later calls move corner 1. The first
        // call sets both to the same place, which marks a single character.
        editor.markCorners[0] = {line, column};
        editor.markKind = commandLine ? MARK_COMMAND_LINE : MARK_STREAM;
    } else if (editor.markedItem != item) {
        show_now(MSG_ANOTHER_FILE_IS_MARKED);
        return MSG_ANOTHER_FILE_IS_MARKED;
    }
    editor.messageId = MSG_NONE;
    draw_title();
    item->foundLine = nullptr;
    editor.markCorners[1] = {line, column};

    const MarkCorner& anchor = editor.markCorners[0];
    bool anchorFirst;
    if (commandLine || anchor.line == line) {
        anchorFirst = anchor.column <= column;
    } else {
        anchorFirst = comes_after(anchor.line, line);
    }
    // With the anchor at column 10 and the other corner at column 4 of the same line, markFirst is
    // 1, markLast 0, markLeft 4 and markRight 10.
    editor.markFirst = anchorFirst ? 0 : 1;
    editor.markLast = anchorFirst ? 1 : 0;
    editor.markLeft = anchor.column < column ? anchor.column : column;
    editor.markRight = anchor.column < column ? column : anchor.column;
    if (!commandLine) {
        // Decided again at each call, so a rectangle over several lines turns back into a stream
        // when the next corner is set without Shift.
        const bool rectangle = shift_held(modifiers) || anchor.line == line;
        editor.markKind = rectangle ? MARK_RECTANGLE : MARK_STREAM;
    }
    editor.displayFlags |= REDRAW_ALL;
    return MSG_NONE;
}

int mark_at_cursor(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (item.cursorRow < 2) return mark_in_command_line(item, modifiers);
    if (editor.markedItem && editor.markKind == MARK_COMMAND_LINE) return refuse(MSG_INVALID_MARKING_AREA);

    TextLine* line = item.cursorLine;
    const int lastColumn = editor.screenWidth - 1;
    int x = item.cursorX;
    if (x >= lastColumn) {
        // The view moves on by a column when the text goes on past the edge.
        if (text_length(line) <= item.columnOffset + x - PREFIX_WIDTH + 1) return refuse(MSG_INVALID_MARKING_AREA);
        item.columnOffset += 1;
        x = lastColumn - 1;
        item.cursorX = x;
    } else if (x < PREFIX_WIDTH) {
        // At column offset 0 there is nothing further left to bring into view, so the key is
        // refused.
        if (item.columnOffset == 0) return refuse(MSG_INVALID_MARKING_AREA);
        item.columnOffset -= 1;
        x = PREFIX_WIDTH;
    }
    int column = item.columnOffset + x - PREFIX_WIDTH;

    // On a marker the corner goes to the nearest end of the text.
    bool onMarker = false;
    if (line->flags & LINE_TOP) {
        line = line->next;
        column = 0;
        onMarker = true;
    } else if (line->flags & LINE_BOTTOM) {
        line = line->prev;
        const int length = text_length(line);
        // Columns are inclusive, so the corner goes on the last character; an empty line takes
        // column 0.
        column = length > 0 ? length - 1 : 0;
        onMarker = true;
    }
    // Tested after stepping off a marker, so it judges the line the corner will really stand on.
    if (line->flags & ~kMarkableLine) return refuse(MSG_INVALID_MARKING_AREA);
    if (set_mark_corner(line, column, modifiers)) return 1;
    // Has to follow set_mark_corner, which clears the message. The corner is set all the same, and
    // the key counts as accepted.
    if (onMarker) warn_invalid_area();
    return 0;
}

int unmark() {
    // The corners keep their old values; markedItem being null is what makes them count for
    // nothing.
    editor.markedItem = nullptr;
    editor.markKind = MARK_STREAM;
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

int copy_marked() {
    if (fill_clipboard()) return 1;
    // Read before the marking is reset below, because the kind decides whether the cursor moves.
    const MarkedArea area = marked_area();
    editor.markedItem = nullptr;
    if (area.kind == MARK_RECTANGLE && area.first != area.last) place_cursor_on_line(area.first, area.firstColumn);
    editor.markKind = MARK_STREAM;
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

int cut_marked() {
    // The copy comes first, so text is removed only once it is in the clipboard. The marking must
    // still stand afterwards, as remove_marked checks it again.
    if (fill_clipboard()) return 1;
    return remove_marked(true);
}

int copy_and_blank_marked() {
    if (fill_clipboard()) return 1;
    return remove_marked(false);
}

int delete_marked() { return remove_marked(true); }

int blank_marked() { return remove_marked(false); }

}  // namespace pled
