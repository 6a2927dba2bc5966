/*
 * Moves the cursor according to where it stands: on the command row, in the prefix area or over
 * the text. The command row has a position and scroll offset of its own in `editor`, while the
 * other two work on the current item's line, column, view offset and screen position. A move first
 * runs the checks that can refuse it, then takes the old highlight away with `unshow_cursor`,
 * changes the fields and ends in `finish_move` or `set_command_cursor`. When the view scrolls,
 * `REDRAW_ALL` is set and the full redraw replaces the single cursor update.
 */
#include "input/cursor.h"

#include <cstring>

#include "core/helpers.h"
#include "core/state.h"
#include "input/place.h"
#include "input/typing.h"
#include "linecmds/prefix.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/characters.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr int kLastPrefixColumn = PREFIX_WIDTH - 1;
constexpr int kTabWidth = 8;
// Columns a view scrolled to the cursor keeps between it and the edge.
constexpr int kMargin = 4;
// Forward tabs by multiples of 8 stop here: the next stop would pass the line.
constexpr int kLastTabFrom = MAX_LINE - 7;

int text_length(const char* text) { return static_cast<int>(std::strlen(text)); }

// A column inside a character of the text goes to the character's first
// column, or with `forward` past its last.
int settle_column(const char* text, int column, bool forward) {
    const int length = text_length(text);
    const int start = unit_start(text, length, column);
    if (start == column || !forward) return start;
    return start + unit_length(text, length, start);
}

// The cursor over the text never rests inside a character: it goes to the
// character's first column, and the view follows.
void settle_text_cursor(RingItem& item) {
    // In the prefix area `cursorColumn` is left alone, so a column inside a character can stand
    // there until the cursor is over the text again.
    if (!cursor_over_text(item) || !item.cursorLine) return;
    const int column = settle_column(shown_text(item, item.cursorLine), item.cursorColumn, false);
    if (column == item.cursorColumn) return;
    item.cursorColumn = column;
    keep_column_in_view(VIEW_APPLY);
}

// After a move the new cursor line is highlighted and the cursor placed,
// unless the whole panel is redrawn anyway.
void finish_move() {
    settle_text_cursor(*editor.currentItem);
    if (!(editor.displayFlags & REDRAW_ALL)) show_cursor();
}

// The column limit of 8099 was passed: beep, and the panel is redrawn.
bool column_in_view() {
    const int result = keep_column_in_view(VIEW_APPLY);
    if (result & VIEW_COLUMN_LIMIT) {
        warning_beep();
        editor.displayFlags |= REDRAW_ALL;
        return false;
    }
    return true;
}

// Gives -1 for a missing line or one without text, so callers can pass the neighbours of the first
// and last line unchecked.
int first_nonblank_of(const TextLine* line) {
    if (!line || !line->text) return -1;
    return first_nonblank(line->text);
}

// ---- the command row ----------------------------------------------------------

int command_row_move(uint16_t key, uint32_t modifiers) {
    const int position = editor.commandCursor;
    const char* command = editor.commandLine;
    switch (key) {
        case VK_LEFT:
            if (position == 0) break;
            unshow_cursor();
            return set_command_cursor(previous_unit(command, text_length(command), position),
                                      COMMAND_PLACE | COMMAND_MARGIN);
        case VK_RIGHT:
            if (position > MAX_LINE - 1) break;
            unshow_cursor();
            return set_command_cursor(position + unit_length(command, text_length(command), position),
                                      COMMAND_PLACE | COMMAND_MARGIN);
        case VK_HOME:
            unshow_cursor();
            // The position 0 is only a placeholder: `COMMAND_FIRST_NONBLANK` makes
            // `set_command_cursor` work out the position itself.
            return set_command_cursor(0, COMMAND_PLACE | COMMAND_FIRST_NONBLANK);
        case VK_END:
            unshow_cursor();
            return set_command_cursor(trimmed_length(editor.commandLine), COMMAND_PLACE | COMMAND_MARGIN);
        case VK_TAB: {
            // From position 5 Tab goes to 8, and from 8 to 16. Backwards, 9 goes to 8 and 8 goes
            // to 0, because the 1 is taken off before the division.
            int target = (position / kTabWidth + 1) * kTabWidth;
            if (shift_held(modifiers)) target = position == 0 ? 0 : (position - 1) / kTabWidth * kTabWidth;
            // A target past `MAX_LINE` is passed on unsettled, so that `set_command_cursor` sees
            // it out of range, limits it, beeps and returns 1.
            if (target <= MAX_LINE) target = settle_column(command, target, !shift_held(modifiers));
            unshow_cursor();
            return set_command_cursor(target, COMMAND_PLACE | COMMAND_MARGIN | COMMAND_BEEP);
        }
        default:
            break;
    }
    warning_beep();
    return 1;
}

// Down from the command row enters the first text row.
int command_row_down(uint32_t modifiers) {
    RingItem& item = *editor.currentItem;
    unshow_cursor();
    // From the first column of the command text, or with Alt or the next-line behaviour, the
    // cursor enters the prefix area; from elsewhere it keeps its screen column.
    const bool toPrefix = item.cursorX == TEXT_COLUMN || (modifiers & (MOD_ALT | MOVE_NEXT_LINE));
    item.cursorLine = item.firstShown;
    item.cursorRow = FIRST_TEXT_ROW;
    if (toPrefix) {
        item.cursorX = 0;
    } else {
        // Turns a screen column into a text column: 5 columns right of `TEXT_COLUMN` in a view
        // scrolled by 20 is text column 25. `cursorX` itself needs no change.
        item.cursorColumn = item.cursorX + item.columnOffset - TEXT_COLUMN;
    }
    finish_move();
    return 0;
}

// ---- tab stops ------------------------------------------------------------------

// Every non-blank of the TABS text marks a stop; beyond it, stops fall on
// every multiple of 8.
int next_tab_stop(const char* tabs, int column) {
    const int length = static_cast<int>(std::strlen(tabs));
    if (length > column + 1) {
        for (int stop = column + 1; stop < length; ++stop) {
            if (tabs[stop] != ' ') return stop;
        }
        // Only blanks follow in the TABS text, so its end counts as one more stop before the
        // multiples of 8 take over.
        return length;
    }
    // Returning the column unchanged means no stop is left, and the caller then neither types
    // blanks nor moves.
    if (column >= kLastTabFrom) return column;
    return (column / kTabWidth + 1) * kTabWidth;
}

// The mirror of `next_tab_stop`, with column 0 as the last stop whether the TABS text marks it or
// not.
int previous_tab_stop(const char* tabs, int column) {
    const int length = static_cast<int>(std::strlen(tabs));
    if (column < length) {
        for (int stop = column - 1; stop > 0; --stop) {
            if (tabs[stop] != ' ') return stop;
        }
        return 0;
    }
    const int stop = (column - 1) / kTabWidth * kTabWidth;
    // Past the TABS text a multiple of 8 must not jump over its last column: with a length of 19,
    // column 20 would go to 16, but stops at 18.
    return stop < length - 1 ? length - 1 : stop;
}

// True when every character from `from` up to the cursor column is a blank
// (the columns past the end of the text count as blanks).
bool blanks_up_to_cursor(const char* text, int from, int to) {
    const int length = static_cast<int>(std::strlen(text));
    for (int column = from; column < to && column < length; ++column) {
        if (text[column] != ' ') return false;
    }
    return true;
}

int text_tab(RingItem& item, uint32_t modifiers) {
    const bool backwards = shift_held(modifiers);
    const int column = item.cursorColumn;
    if (backwards && column == 0) {
        // The edit must be ended before the cursor goes to the prefix area; if that fails, the
        // cursor stays at column 0.
        if (commit_line_edit() != MSG_NONE) return 1;
        item.cursorX = 0;
        finish_move();
        return 0;
    }
    // Without a TABS text the length is 0, so the stops are the multiples of 8 alone.
    const char* tabs = item.tabsText ? item.tabsText : "";
    const int stop = backwards ? previous_tab_stop(tabs, column) : next_tab_stop(tabs, column);

    // Ctrl+Tab moves the cursor without changing the text even in insert mode.
    if ((editor.displayFlags & INSERT_MODE) && item_in_edit_mode(item) && !ctrl_held(modifiers)) {
        // In insert mode Tab types blanks up to the stop, and back-tab takes
        // them away again, but only blanks.
        TextLine* line = item.cursorLine;
        if (backwards) {
            if (!blanks_up_to_cursor(shown_text(item, line), stop, column)) {
                warning_beep();
                return 1;
            }
            // Comparing the line as well ends the loop should a key take the cursor to another
            // line, where `stop` means nothing. A failure returns at once and leaves the changes
            // made so far.
            while (item.cursorLine == line && item.cursorColumn > stop) {
                if (backspace_key(0)) return 1;
            }
        } else {
            while (item.cursorLine == line && item.cursorColumn < stop) {
                if (type_character(' ')) return 1;
            }
        }
    } else {
        unshow_cursor();
        // A stop inside a character: Tab goes past it, back-tab to its start.
        item.cursorColumn = settle_column(shown_text(item, item.cursorLine), stop, !backwards);
    }
    const bool inLimit = column_in_view();
    finish_move();
    return inLimit ? 0 : 1;
}

}  // namespace

// Called before any cursor field changes, so a refusal leaves the cursor as it was. The prefix is
// scanned only when the edit could be ended.
bool may_leave_line() {
    if (commit_line_edit() != MSG_NONE) return false;
    return scan_prefix() == 0;
}

// ---- the command cursor -----------------------------------------------------------

int set_command_cursor(int position, int options) {
    const int width = editor.textWidth;
    // The furthest scroll still fills the row with command text up to the end of the buffer; a row
    // wider than the buffer never scrolls.
    const int highestOffset = LINE_BUFFER - width > 0 ? LINE_BUFFER - width : 0;
    const int oldCursor = editor.commandCursor;
    const int oldOffset = editor.commandOffset;
    int offset = oldOffset;
    int result = 0;

    if (options & COMMAND_FIRST_NONBLANK) {
        const int first = first_nonblank(editor.commandLine);
        position = first < 0 ? 0 : first;
        // Scrolls the first non-blank to the left edge, leading blanks out of sight. The limits
        // below can still reduce this offset near the end of the buffer.
        offset = position;
    } else {
        // Limiting comes before settling, so that `settle_column` gets a column within the line.
        // The result is 1 even when `COMMAND_BEEP` is not set.
        if (position < 0 || position > MAX_LINE) {
            position = position < 0 ? 0 : MAX_LINE;
            if (options & COMMAND_BEEP) warning_beep();
            result = 1;
        }
        // The command cursor never rests inside a character either.
        position = settle_column(editor.commandLine, position, false);
        // With a width of 80 and offset 0, position 78 is beyond 76, so the offset becomes 2 and
        // the cursor stands at 76. Going back to position 5 leaves only 3 columns, so the offset
        // drops to 1.
        if (options & COMMAND_MARGIN) {
            if (position - offset < kMargin) {
                offset = position - kMargin < 0 ? 0 : position - kMargin;
            } else if (position - offset > width - kMargin) {
                offset = position + kMargin >= LINE_BUFFER ? highestOffset
                                                                 : position - width + kMargin;
            }
        }
    }
    // These limits hold for callers without `COMMAND_MARGIN` too: the view scrolls only if the
    // position lies outside it. With a width of 80 and offset 0, position 80 gives offset 4.
    if (offset > position) offset = position;
    if (position >= offset + width) offset = position - width + kMargin;
    if (offset > highestOffset) offset = highestOffset;
    // On a very narrow screen the margin cannot be kept; the cursor stays shown.
    if (offset > position) offset = position;
    if (offset < 0) offset = 0;
    editor.commandCursor = position;
    editor.commandOffset = offset;

    if ((position != oldCursor || offset != oldOffset) && !(options & COMMAND_QUIET)) {
        draw_command_row(false);
    }
    RingItem* item = editor.currentItem;
    // The cursor is placed only if it is already on the command row, so a caller coming from the
    // text must set `cursorRow` to `COMMAND_ROW` first, as `cursor_up` and `cursor_home` do.
    if ((options & COMMAND_PLACE) && item && cursor_on_command_row(*item)) {
        item->cursorX = position - offset + TEXT_COLUMN;
        show_cursor();
    }
    return result;
}

// ---- indentation --------------------------------------------------------------------

int indentation_column(const TextLine* line) {
    if (!line) return 0;
    // The casts give the three pointers one type, without which the braced list would not compile.
    for (const TextLine* candidate : {line, static_cast<const TextLine*>(line->prev),
                                      static_cast<const TextLine*>(line->next)}) {
        const int column = first_nonblank_of(candidate);
        if (column >= 0) return column;
    }
    return 0;
}

// ---- up and down ----------------------------------------------------------------------

int cursor_up(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) {
        warning_beep();
        return 1;
    }
    if (!may_leave_line()) return 1;
    // Taken before the move, while `cursorX` still tells which area the cursor came from.
    const bool overText = !cursor_in_prefix(item);
    unshow_cursor();
    if (item.cursorLine == item.topLine) {
        // Above the top line lies the command row, entered at the same screen column.
        const int x = item.cursorX < TEXT_COLUMN ? TEXT_COLUMN : item.cursorX;
        item.cursorRow = COMMAND_ROW;
        // The reverse of the placing in `set_command_cursor`: 10 columns into the row with offset
        // 30 is position 40. `COMMAND_MARGIN` is left out, since its scrolling could shift the
        // cursor off that screen column.
        set_command_cursor(x + editor.commandOffset - TEXT_COLUMN, COMMAND_PLACE);
        return 0;
    }
    TextLine* line = item.cursorLine->prev;
    // An excluded group is passed as a whole, because it takes up a single row.
    skip_excluded_group(&line, true);
    item.cursorLine = line;
    if (!overText) {
        item.cursorX = 0;
    } else if (modifiers & MOD_ALT) {
        item.cursorColumn = indentation_column(line);
        keep_column_in_view(VIEW_APPLY);
    }
    // Ctrl over the text scrolls even from the middle of the panel, so `cursorRow` stays and the
    // text moves under it. Once the top line is shown there is nothing to scroll, and the cursor
    // goes up a row instead.
    const bool scroll = item.cursorRow <= FIRST_TEXT_ROW || (ctrl_held(modifiers) && overText);
    if (scroll && item.firstShown != item.topLine) {
        TextLine* first = item.firstShown->prev;
        skip_excluded_group(&first, true);
        item.firstShown = first;
        editor.displayFlags |= REDRAW_ALL;
    } else if (item.cursorRow > FIRST_TEXT_ROW) {
        item.cursorRow -= 1;
    }
    finish_move();
    return 0;
}

// Needs a current item and a cursor below the command row, both of which `cursor_down` has
// checked.
void step_down(uint32_t modifiers) {
    RingItem& item = *editor.currentItem;
    const bool overText = !cursor_in_prefix(item);
    const bool nextLine = modifiers & (MOD_ALT | MOVE_NEXT_LINE);
    const bool ctrl = ctrl_held(modifiers);
    TextLine* line = item.cursorLine;
    skip_excluded_group(&line, false);
    // An excluded group can reach to the last line; then nothing moves, and `finish_move` in the
    // caller shows the cursor again where it was.
    if (!line->next) return;
    line = line->next;
    item.cursorLine = line;
    if (nextLine) {
        // Only a cursor over the text, without Ctrl, goes to the indentation. From the prefix
        // area, or with Ctrl, the next-line behaviour leads to the first prefix column.
        if (overText && !ctrl) {
            item.cursorColumn = indentation_column(line);
            keep_column_in_view(VIEW_APPLY);
        } else {
            item.cursorX = 0;
        }
    } else if (!overText) {
        item.cursorX = 0;
    }
    // Ctrl scrolls from any row only for a plain move down over the text; with the next-line
    // behaviour it has already chosen the prefix area instead.
    const bool scroll = item.cursorRow >= editor.lastRow - 1 || (ctrl && !nextLine && overText);
    if (scroll) {
        // The view moves down by one row: an excluded group counts as one.
        TextLine* first = item.firstShown;
        skip_excluded_group(&first, false);
        if (first->next) item.firstShown = first->next;
        editor.displayFlags |= REDRAW_ALL;
    } else {
        item.cursorRow += 1;
    }
}

int cursor_down(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) return command_row_down(modifiers);
    if (!may_leave_line()) return 1;
    if (item.cursorLine == item.bottomLine) {
        warning_beep();
        return 1;
    }
    unshow_cursor();
    step_down(modifiers);
    finish_move();
    return 0;
}

// The flag lies above the console's modifier bits, so it can be added to whatever is held; on the
// command row it leads to the prefix area.
int cursor_next_line(uint32_t modifiers) { return cursor_down(modifiers | MOVE_NEXT_LINE); }

// ---- left and right -------------------------------------------------------------------

int cursor_right(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) return command_row_move(VK_RIGHT, modifiers);
    if (cursor_in_prefix(item)) {
        if (item.cursorX == kLastPrefixColumn) {
            if (scan_prefix() != 0) return 1;
            unshow_cursor();
            // Entering at the first column in view, and not at column 0, keeps a scrolled text
            // where it is.
            item.cursorColumn = item.columnOffset;
            item.cursorX = TEXT_COLUMN;
        } else {
            unshow_cursor();
            item.cursorX += 1;
        }
        finish_move();
        return 0;
    }
    unshow_cursor();
    const char* text = shown_text(item, item.cursorLine);
    const int step = unit_length(text, text_length(text), item.cursorColumn);
    item.cursorColumn += step;
    if (ctrl_held(modifiers)) {
        // The view shifts by the same step as the cursor, so the cursor keeps its screen column.
        item.columnOffset += step;
        editor.displayFlags |= REDRAW_ALL;
    }
    const bool inLimit = column_in_view();
    finish_move();
    return inLimit ? 0 : 1;
}

int cursor_left(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) return command_row_move(VK_LEFT, modifiers);
    if (cursor_in_prefix(item)) {
        if (item.cursorX == 0) {
            warning_beep();
            return 1;
        }
        unshow_cursor();
        item.cursorX -= 1;
        finish_move();
        return 0;
    }
    const char* text = shown_text(item, item.cursorLine);
    const int previous = previous_unit(text, text_length(text), item.cursorColumn);
    if (item.columnOffset > 0 && (item.cursorX == TEXT_COLUMN || ctrl_held(modifiers))) {
        // The text scrolls right under the cursor, which keeps its screen
        // column, by the character the cursor steps back over.
        const int step = item.cursorColumn > 0 ? item.cursorColumn - previous : 1;
        item.cursorColumn = previous;
        if (item.columnOffset >= step) {
            item.columnOffset -= step;
        } else {
            // The view cannot shift by the whole step, for example with offset 1 and a step of 2,
            // so the screen column can't be kept and is worked out anew from offset 0.
            item.columnOffset = 0;
            item.cursorX = item.cursorColumn + TEXT_COLUMN;
        }
        editor.displayFlags |= REDRAW_ALL;
        return 0;
    }
    // Reached only with offset 0, as a scrolled view was dealt with above, so the cursor is at the
    // very start of the text.
    if (item.cursorX == TEXT_COLUMN) {
        // Leaving the text for the prefix area ends the edit of the line.
        if (commit_line_edit() != MSG_NONE) return 1;
        unshow_cursor();
        item.cursorX -= 1;
        finish_move();
        return 0;
    }
    unshow_cursor();
    item.cursorColumn = previous;
    keep_column_in_view(VIEW_APPLY);
    finish_move();
    return 0;
}

// ---- home and end ------------------------------------------------------------------------

int cursor_home(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) return command_row_move(VK_HOME, modifiers);
    if (!may_leave_line()) return 1;
    unshow_cursor();
    if (modifiers & (MOD_SHIFT | MOD_CTRL)) {
        if (ctrl_held(modifiers)) {
            // Ctrl+Home also returns the text to its first column; Shift+Home leaves column and
            // view alone, so `cursor_to_text` can come back to them.
            item.cursorColumn = item.columnOffset = 0;
            editor.displayFlags |= REDRAW_ALL;
        }
        item.cursorRow = COMMAND_ROW;
        set_command_cursor(0, COMMAND_PLACE | COMMAND_FIRST_NONBLANK);
        return 0;
    }
    // The first Home goes to column 0 of the text and a second one to the prefix area. The columns
    // decide this, so Home pressed in the prefix area of a scrolled text goes to the text.
    if (item.cursorColumn != 0 || item.columnOffset != 0) {
        if (item.columnOffset != 0) editor.displayFlags |= REDRAW_ALL;
        item.cursorColumn = item.columnOffset = 0;
        item.cursorX = TEXT_COLUMN;
    } else {
        item.cursorX = 0;
    }
    finish_move();
    return 0;
}

int cursor_end(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (ctrl_held(modifiers)) return 0;  // Ctrl+End does nothing anywhere
    if (cursor_on_command_row(item)) return command_row_move(VK_END, modifiers);
    if (cursor_in_prefix(item) && scan_prefix() != 0) return 1;
    TextLine* line = item.cursorLine;
    // The TABS line is put under edit so that the text it shows is measured.
    if ((line->flags & LINE_TABS) && begin_line_edit(line) != MSG_NONE) return 1;
    const int length = trimmed_length(shown_text(item, line));
    unshow_cursor();
    item.cursorColumn = length;
    // The end of the text lies at or left of the view's edge. With a width of 80, a length of 100
    // and offset 120, the offset becomes 24, which shows the end with its margin; a length of 40
    // gives 0.
    if (length <= item.columnOffset) {
        const int offset = length - editor.textWidth + kMargin;
        const int newOffset = offset < 0 ? 0 : offset;
        if (newOffset != item.columnOffset) editor.displayFlags |= REDRAW_ALL;
        item.columnOffset = newOffset;
    }
    item.cursorX = TEXT_COLUMN;
    const bool inLimit = column_in_view();
    finish_move();
    return inLimit ? 0 : 1;
}

// ---- tab ---------------------------------------------------------------------------------

int tab_key(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) return command_row_move(VK_TAB, modifiers);
    if (cursor_in_prefix(item)) {
        // Back-tab stays within the prefix area, so its entry needs no check yet; Tab leaves it
        // and is refused if the entry fails.
        if (shift_held(modifiers)) {
            unshow_cursor();
            item.cursorX = 0;
        } else {
            if (scan_prefix() != 0) return 1;
            unshow_cursor();
            item.cursorColumn = item.columnOffset;
            item.cursorX = TEXT_COLUMN;
        }
        finish_move();
        return 0;
    }
    return text_tab(item, modifiers);
}

// ---- CRSR2TXT and CRSR2CMD ------------------------------------------------------------------

int cursor_to_text() {
    // The line under the cursor does not change, so neither the edit nor the prefix entry is
    // checked here.
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    unshow_cursor();
    // Drawing puts the row right once the line is in view.
    item.cursorRow = FIRST_TEXT_ROW;
    item.cursorX = TEXT_COLUMN;
    keep_column_in_view(VIEW_APPLY);
    keep_line_in_view();
    editor.messageId = MSG_NONE;
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

// Being Shift+Home, it can be refused with 1 when the edit or the prefix entry fails. Already on
// the command row, it goes to the first non-blank of the command.
int cursor_to_command() { return cursor_home(MOD_SHIFT); }

}  // namespace pled
