#pragma once
// The insertion of empty lines by the I line command, which Enter in the text
// area also uses.

#include "core/state.h"

namespace pled {

// Inserts `count` empty text lines behind `line`, behind the whole excluded
// run it starts. *first receives the first new line and *indent the column the
// cursor takes on it: the first non-blank column of the line inserted behind,
// or of the line that followed it when that one is blank, else 0.
// Returns 0 or 1 (ran out of memory; the lines inserted so far stay).
MessageId insert_empty_lines(TextLine* line, int count, TextLine** first, int* indent);

// Puts the cursor over the text of `line` at `column` and brings both into view.
void place_cursor_on_line(TextLine* line, int column);

// Moves the cursor to where an I command left it, if it left a place in the
// item shown, and forgets that place.
void take_insert_cursor();
// Forgets the place an I command left: the cursor stays where it is.
void drop_insert_cursor();

}  // namespace pled
