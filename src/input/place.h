#pragma once
// Where the cursor stands and what the current item allows there: the small
// questions every cursor and typing operation asks, and the steps of cursor
// movement that typing shares. Used inside the input folder.

#include <cstdint>

#include "core/limits.h"
#include "core/state.h"

namespace pled {

inline constexpr int COMMAND_ROW = 1;
inline constexpr int FIRST_TEXT_ROW = 2;
// Screen column of the first text column, just right of the prefix area.
inline constexpr int TEXT_COLUMN = PREFIX_WIDTH;

inline bool cursor_on_command_row(const RingItem& item) { return item.cursorRow < FIRST_TEXT_ROW; }

inline bool cursor_in_prefix(const RingItem& item) {
    return item.cursorRow >= FIRST_TEXT_ROW && item.cursorX < TEXT_COLUMN;
}

inline bool cursor_over_text(const RingItem& item) {
    return item.cursorRow >= FIRST_TEXT_ROW && item.cursorX >= TEXT_COLUMN;
}

// The text a line shows: what the TABS line shows is the item's tabsText,
// also while it is not under edit.
inline const char* shown_text(const RingItem& item, const TextLine* line) {
    if ((line->flags & LINE_TABS) && line != item.editLine && item.tabsText) return item.tabsText;
    return line->text ? line->text : "";
}

// Only text lines and the TABS line take typed text.
inline bool line_takes_text(const TextLine& line) { return !(line.flags & ~(LINE_TEXT | LINE_TABS)); }

// The column an indented move goes to on `line`: its first non-blank, else
// that of the line before it, else that of the line after it, else 0.
int indentation_column(const TextLine* line);

// The cursor goes down one line once the checks that run when it leaves a
// line were made (or were not needed): the rules of Down without them.
void step_down(uint32_t modifiers);

}  // namespace pled
