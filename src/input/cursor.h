#pragma once
// Cursor movement: on the command row, in the prefix area and over the text,
// the tab stops, and the scrolling of the command text under its cursor.
// Every operation returns 0, or 1 when it was refused or failed (with a beep
// or a message).

#include <cstdint>

#include "core/state.h"
#include "platform/console.h"

namespace pled {

// Besides the console's modifier bits (Shift, Ctrl, Alt), a move can ask for
// the next-line behaviour of keypad +. Alt+Up and Alt+Down pass MOD_ALT.
inline constexpr uint32_t MOVE_NEXT_LINE = 0x10000;

int cursor_up(uint32_t modifiers);
int cursor_down(uint32_t modifiers);
int cursor_left(uint32_t modifiers);
int cursor_right(uint32_t modifiers);
int cursor_home(uint32_t modifiers);
int cursor_end(uint32_t modifiers);
// Down with the next-line behaviour: over text the cursor goes to the
// indentation of the new line.
int cursor_next_line(uint32_t modifiers);
// Tab; with Shift backwards.
int tab_key(uint32_t modifiers);

// The checks that run before the cursor leaves a line or the prefix area, and
// before anything that works on more than the cursor line: the line under edit
// is ended and the prefix entry validated. False when either fails (its
// message stands).
bool may_leave_line();

// CRSR2TXT: the cursor back over the text of its line, at its column.
int cursor_to_text();
// CRSR2CMD: the cursor to the command row, as Shift+Home.
int cursor_to_command();

enum CommandCursorOptions : int {
    COMMAND_PLACE = 1,           // put the cursor there
    COMMAND_MARGIN = 2,          // keep 4 columns of margin inside the shown command text
    COMMAND_BEEP = 4,            // beep when the position had to be limited
    COMMAND_FIRST_NONBLANK = 8,  // go to the first non-blank of the command text
    COMMAND_QUIET = 16,          // do not redraw the command row
};
// Moves the command cursor and scrolls the command text so that it is shown.
int set_command_cursor(int position, int options);

}  // namespace pled
