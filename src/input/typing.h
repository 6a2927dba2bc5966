#pragma once
// Typing at the cursor into the command row, the prefix area and the text, in
// insert or overtype mode, with the word wrap of RCWRAP; deleting, erasing,
// Esc and the Insert key. Every operation returns 0, or 1 when it was refused
// or failed (with a beep or a message).

#include <cstdint>

namespace pled {

int type_character(char character);
// Backspace; with Ctrl it deletes the cursor line in EDIT mode.
int backspace_key(uint32_t modifiers);
int delete_key();
int escape_key();
int toggle_insert();
int erase_to_end();
int erase_to_cursor();
int erase_and_next_line();

// A pasted text at the cursor. Within one line it is typed, as keys type it:
// no control byte goes in, and a tab types blanks up to the next tab stop.
// Over the text, a paste that holds line breaks (CR, LF, CR LF) splits the
// cursor line at the cursor and puts the pasted lines between its two parts,
// in insert and overtype mode alike. It never acts as Enter: on the command
// row and in the prefix area only its first line is typed.
int type_pasted_text(const char* text, int length);

enum InsertResult : int { INSERT_DONE = 0, INSERT_FULL = 1, INSERT_BEYOND_LIMIT = 2 };
// Puts a character into a text buffer at `position` (insert or overtype, as
// the mode and the place of the cursor say). INSERT_FULL has beeped,
// INSERT_BEYOND_LIMIT has not.
int insert_char(char* buffer, int limit, int position, char character);
// Removes the character at `position`; the rest of the text moves left.
void delete_char(char* buffer, int limit, int position);

}  // namespace pled
