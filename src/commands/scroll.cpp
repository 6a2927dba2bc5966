#include <algorithm>
#include <cctype>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "input/cursor.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

// Far more than any walk or column range; keeps the arithmetic in range.
constexpr long kLargestAmount = 1000000000L;

// The leading decimal number of a text, with its sign when `withSign` is set;
// 0 when there are no digits.
long leading_number(const char* text, bool withSign) {
    long sign = 1;
    if (withSign && (*text == '-' || *text == '+')) {
        if (*text == '-') sign = -1;
        ++text;
    }
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = std::min(value * 10 + (*text - '0'), kLargestAmount);
    }
    return sign * value;
}

// A page keeps one line of the old view: one line less than the text rows.
long page_height() { return std::max(1, editor.lastRow - 3); }
long page_width() { return std::max(1, editor.textWidth - 1); }

struct Amount {
    bool max;     // to the top, the last page or column 1
    bool cursor;  // the cursor's line or column becomes the edge of the view
    long count;
};

// How far a scroll goes, judged by the operand's first character; a number
// of 0 takes the scroll amount, and 0 there means scrolling by the cursor.
Amount read_amount(const char* operand, long page, bool maxIsPage) {
    const char first = upper_case(operand[0]);
    Amount amount{false, false, 0};
    switch (first) {
        case 'M':
            if (!maxIsPage) {
                amount.max = true;
                return amount;
            }
            amount.count = page;
            break;
        case 'P': amount.count = page; break;
        case 'H': amount.count = page / 2; break;
        case 'C': break;
        default: amount.count = leading_number(operand, true); break;
    }
    if (amount.count == 0) {
        amount.count = editor.scrollAmount;
        if (first == 'C' || first == '0' || editor.scrollAmount == 0) {
            amount.cursor = true;
            amount.count = page;
        }
    }
    return amount;
}

// The line under edit is ended and the prefix entry checked before the view
// moves; if either fails nothing moves.
bool ready_to_scroll() {
    editor.displayFlags |= REDRAW_ALL;
    return may_leave_line();
}

// Walks `steps` lines from `from`; an excluded run counts as one line and the
// walk stops at the markers. At least the last line stays in view.
TextLine* walk_lines(TextLine* from, long steps, bool down) {
    TextLine* line = from;
    for (long i = 0; i < steps; ++i) {
        if (down) {
            if (line->flags & LINE_BOTTOM) break;
            skip_excluded_group(&line, false);
            line = line->next;
        } else {
            if (line->flags & LINE_TOP) break;
            line = line->prev;
            skip_excluded_group(&line, true);
        }
    }
    if ((line->flags & LINE_BOTTOM) && line->prev) line = line->prev;
    return line;
}

void scroll_vertical(bool down, const char* operand) {
    if (!ready_to_scroll()) return;
    RingItem* item = editor.currentItem;
    const long page = page_height();
    const Amount amount = read_amount(operand, page, false);
    if (amount.max) {
        item->cursorRow = 1;
        item->cursorX = PREFIX_WIDTH;
        // The last page shows the bottom marker on the last text row.
        item->firstShown = down ? walk_lines(item->bottomLine, page, false) : item->topLine;
        return;
    }
    long count = amount.count;
    if (count < 0) {
        // A negative amount scrolls the other way.
        down = !down;
        count = -count;
    }
    TextLine* from = item->firstShown;
    if (amount.cursor && item->cursorRow >= 2) {
        if (down && item->cursorRow > 2) {
            TextLine* line = item->cursorLine;
            item->firstShown = (line->flags & LINE_BOTTOM) && line->prev ? line->prev : line;
            return;
        }
        if (!down && item->cursorRow != editor.lastRow - 1) from = item->cursorLine;
    }
    item->firstShown = walk_lines(from, count, down);
}

void scroll_horizontal(bool right, const char* operand) {
    if (!ready_to_scroll()) return;
    RingItem* item = editor.currentItem;
    const char first = upper_case(operand[0]);
    if (!right && first == 'M') {
        item->columnOffset = 0;
        // The cursor goes to the first text column, which is shown now.
        if (item->cursorRow > 1) {
            item->cursorColumn = 0;
            item->cursorX = PREFIX_WIDTH;
        }
        return;
    }
    const Amount amount = read_amount(operand, page_width(), true);
    long count = amount.count;
    if (count < 0) {
        right = !right;
        count = -count;
    }
    const bool overText = item->cursorRow > 1 && item->cursorX >= PREFIX_WIDTH;
    if (amount.cursor && overText) {
        if (right && item->cursorX > PREFIX_WIDTH) count = item->cursorColumn - item->columnOffset;
        if (!right && item->cursorX < editor.screenWidth - 1) count = editor.screenWidth - item->cursorX - 1;
    }
    count = std::min(count, static_cast<long>(LINE_BUFFER));
    if (right) {
        item->columnOffset += static_cast<int>(count);
        if (keep_column_in_view(VIEW_MOVE_CURSOR | VIEW_APPLY) & VIEW_OFFSET_LIMITED) warning_beep();
    } else {
        item->columnOffset = count > item->columnOffset ? 0 : item->columnOffset - static_cast<int>(count);
        keep_column_in_view(VIEW_MOVE_CURSOR | VIEW_APPLY);
    }
}

}  // namespace

void cmd_up(char* operand) { scroll_vertical(false, operand); }
void cmd_down(char* operand) { scroll_vertical(true, operand); }
void cmd_left(char* operand) { scroll_horizontal(false, operand); }
void cmd_right(char* operand) { scroll_horizontal(true, operand); }

// Only a number sets the amount; anything else, PAGE included, gives 0 and
// with it scrolling by the cursor.
void cmd_scroll(char* operand) { editor.scrollAmount = static_cast<int>(leading_number(operand, false)); }

}  // namespace pled
