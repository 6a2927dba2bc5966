// The clipboard: one text shared by all ring items, filled from the marked
// area and pasted at the cursor. Pasted characters are typed, so insert and
// overtype, word wrap and the line length limit apply to them as to keys.
#include <cstdlib>
#include <cstring>

#include "clipboard/clipboard.h"
#include "clipboard/shared.h"
#include "core/helpers.h"
#include "input/cursor.h"
#include "input/typing.h"
#include "platform/console.h"
#include "screen/panel.h"
#include "text/characters.h"
#include "text/lines.h"

namespace pled {
namespace {

// The buffer starts with room for one full line; four bytes beyond the
// capacity always remain for the terminator and a line feed.
constexpr size_t kFirstCapacity = LINE_BUFFER;
constexpr size_t kSpareBytes = 4;

struct Filling {
    char* text;
    size_t length;
    size_t capacity;
};

// Room for `more` characters. The buffer doubles, so that a clipboard of
// many megabytes is filled in linear time.
bool make_room(Filling& filling, size_t more) {
    if (filling.length + more < filling.capacity) return true;
    size_t capacity = filling.capacity * 2;
    if (capacity < filling.length + more + 1) capacity = filling.length + more + 1;
    if (allocation_should_fail()) return false;
    char* grown = static_cast<char*>(std::realloc(filling.text, capacity + kSpareBytes));
    if (!grown) return false;
    filling.text = grown;
    filling.capacity = capacity;
    return true;
}

bool append(Filling& filling, const char* text, size_t length) {
    if (!make_room(filling, length)) return false;
    std::memcpy(filling.text + filling.length, text, length);
    filling.length += length;
    return true;
}

bool append_blanks(Filling& filling, size_t count) {
    if (!make_room(filling, count)) return false;
    std::memset(filling.text + filling.length, ' ', count);
    filling.length += count;
    return true;
}

// The columns from..to (both included) of a text, padded with blanks where
// the text is shorter.
bool append_columns(Filling& filling, const char* text, int from, int to) {
    const int length = static_cast<int>(strnlen(text, LINE_BUFFER));
    int end = to + 1 < length ? to + 1 : length;
    if (from < end) {
        widen_to_characters(text, length, &from, &end);
        if (end > to + 1) to = end - 1;
    }
    if (from < end && !append(filling, text + from, static_cast<size_t>(end - from))) return false;
    const int shown = from < end ? end - from : 0;
    return append_blanks(filling, static_cast<size_t>(to - from + 1 - shown));
}

// A stream takes each line from its start to its end column, stopping at the
// end of its text; an empty line gives one blank.
bool append_stream_part(Filling& filling, const char* text, int from, int to) {
    const int length = static_cast<int>(strnlen(text, LINE_BUFFER));
    if (length == 0) return append_blanks(filling, 1);
    int end = to + 1 < length ? to + 1 : length;
    if (from >= end) return true;
    widen_to_characters(text, length, &from, &end);
    return append(filling, text + from, static_cast<size_t>(end - from));
}

// The lines a copy takes: text lines, file-list rows and INFO lines.
bool copied_line(const TextLine* line) { return !(line->flags & ~(LINE_TEXT | LINE_FLIST_ENTRY | LINE_INFO)); }

bool fill_from_lines(Filling& filling) {
    const MarkCorner& first = editor.markCorners[editor.markFirst & 1];
    const MarkCorner& last = editor.markCorners[editor.markLast & 1];
    if (editor.markKind == MARK_COMMAND_LINE) {
        return append_columns(filling, editor.commandLine, editor.markLeft, editor.markRight);
    }
    const bool rectangle = editor.markKind == MARK_RECTANGLE || first.line == last.line;
    bool any = false;
    for (const TextLine* line = first.line; line; line = line->next) {
        if (copied_line(line)) {
            if (any && !append(filling, "\n", 1)) return false;
            any = true;
            bool done;
            if (rectangle) {
                done = append_columns(filling, line->text, editor.markLeft, editor.markRight);
            } else {
                const int from = line == first.line ? first.column : 0;
                const int to = line == last.line ? last.column : LINE_BUFFER;
                done = append_stream_part(filling, line->text, from, to);
            }
            if (!done) return false;
        }
        if (line == last.line) break;
    }
    return true;
}

// ---- pasting ---------------------------------------------------------------------------

bool on_command_row(const RingItem& item) { return item.cursorRow < 2; }

// The cursor goes to `line`, one row further down the screen (the view
// follows when it would leave the text rows).
void cursor_to_next_line(RingItem& item, TextLine* line, int column) {
    item.cursorLine = line;
    item.cursorColumn = column;
    if (item.cursorRow < editor.lastRow - 1) {
        item.cursorRow += 1;
    } else {
        TextLine* first = item.firstShown;
        skip_excluded_group(&first, false);
        if (first->next) item.firstShown = first->next;
    }
    keep_column_in_view(VIEW_APPLY);
}

// Where the paste goes on after a line feed: a new line below the cursor
// line (typed pastes), or the next text line, a new one at the end when
// there is none. Excluded lines are passed over: what is hidden is not
// pasted into.
MessageId next_paste_line(RingItem& item, int kind, int column) {
    TextLine* line = item.cursorLine;
    if (kind == PASTE_TYPED) {
        if (MessageId failed = insert_line_after(line, "", LINE_TEXT)) return failed;
        cursor_to_next_line(item, line->next, column);
        return MSG_NONE;
    }
    TextLine* next = line->next;
    while (next->next && next->flags != LINE_TEXT) next = next->next;
    if (next->flags & LINE_BOTTOM) {
        if (MessageId failed = insert_line_after(next->prev, "", LINE_TEXT)) return failed;
        next = next->prev;
    }
    cursor_to_next_line(item, next, column);
    return MSG_NONE;
}

// True when the cursor stands on a non-blank character of the text it is in.
bool on_nonblank(const RingItem& item) {
    const char* text = on_command_row(item) ? editor.commandLine : item.cursorLine->text;
    const int column = on_command_row(item) ? editor.commandCursor : item.cursorColumn;
    const int length = static_cast<int>(strnlen(text, LINE_BUFFER));
    return column < length && text[column] != ' ';
}

}  // namespace

MessageId fill_clipboard() {
    if (MessageId problem = marking_problem()) {
        show_now(problem);
        return problem;
    }
    release(editor.clipboard);
    editor.clipboard = nullptr;
    editor.clipboardCapacity = 0;

    Filling filling{nullptr, 0, 0};
    filling.text = static_cast<char*>(allocation_should_fail() ? nullptr : std::malloc(kFirstCapacity + kSpareBytes));
    filling.capacity = kFirstCapacity;
    if (!filling.text || !fill_from_lines(filling)) {
        std::free(filling.text);
        show_now(MSG_RAN_OUT_OF_MEMORY);
        return MSG_RAN_OUT_OF_MEMORY;
    }
    filling.text[filling.length] = '\0';
    editor.clipboard = filling.text;
    editor.clipboardCapacity = static_cast<int>(filling.capacity);
    // The terminal's own clipboard gets a copy where it takes one.
    console_set_clipboard(filling.text, filling.length);
    return MSG_NONE;
}

int paste_clipboard(int mode) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (editor.markedItem == current) return refuse(MSG_CAN_NOT_PASTE_MARKED_FILE);
    if (!editor.clipboard || !editor.clipboard[0]) return refuse(MSG_CUT_BUFFER_EMPTY);
    const bool commandRow = on_command_row(item);
    if (item.cursorX < PREFIX_WIDTH) return refuse(MSG_INVALID_MARKING_AREA);
    if (!commandRow) {
        if (item.listSpec) return refuse(MSG_NOT_OPTION_OF_FLIST);
        if (!item_in_edit_mode(item)) return refuse(MSG_NOT_OPTION_OF_BROWSE);
        if (item.cursorLine->flags != LINE_TEXT) return refuse(MSG_INVALID_MARKING_AREA);
        item.itemFlags |= ITEM_MODIFIED;
    }
    if (commit_line_edit()) return refuse(MSG_RAN_OUT_OF_MEMORY);

    const int kind = mode & 0x30;
    const bool shifted = mode & PASTE_SHIFTED;
    TextLine* startLine = item.cursorLine;
    const int startColumn = commandRow ? editor.commandCursor : item.cursorColumn;
    const char* text = editor.clipboard;
    size_t length = std::strlen(text);
    if (mode == PASTE_TYPED) {
        while (length > 0 && text[length - 1] == ' ') --length;
    }

    const uint8_t wrap = item.itemFlags & ITEM_WRAP;
    const uint8_t insert = editor.displayFlags & INSERT_MODE;
    if (kind != PASTE_TYPED) {
        item.itemFlags &= ~ITEM_WRAP;
        if (kind == PASTE_INSERTED) {
            editor.displayFlags |= INSERT_MODE;
        } else {
            editor.displayFlags &= ~INSERT_MODE;
        }
    }
    // The rows are drawn once, when the paste is done.
    editor.displayFlags |= REDRAW_ALL;

    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (commandRow) break;
            if (commit_line_edit()) break;
            if (next_paste_line(item, kind, shifted ? startColumn : 0)) {
                draw_title();
                break;
            }
            continue;
        }
        if (kind == PASTE_ONTO_BLANKS && on_nonblank(item)) {
            // Text already there stays; the character that meets it is dropped.
            if (cursor_right(0)) break;
            continue;
        }
        // A refused character ends the paste: its message stands.
        if (type_character(c)) break;
    }

    item.itemFlags = static_cast<uint8_t>((item.itemFlags & ~ITEM_WRAP) | wrap);
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~INSERT_MODE) | insert);
    if (!commandRow) {
        if (mode == (PASTE_INSERTED | PASTE_SHIFTED)) {
            commit_line_edit();
            item.cursorLine = startLine;
            item.cursorColumn = startColumn;
        }
        keep_column_in_view(VIEW_APPLY);
        keep_line_in_view_from_below();
    }
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

}  // namespace pled
