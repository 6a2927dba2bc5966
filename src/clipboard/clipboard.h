#pragma once
// The marked area and the clipboard: marking a stream or a rectangle of text
// (or a piece of the command line) with the keyboard, copying it into the
// editor's own clipboard, cutting, deleting or blanking it, and pasting the
// clipboard at the cursor in one of six paste modes.

#include <cstdint>

#include "core/state.h"

namespace pled {

// The paste modes: the kind in 0x30, bit 0x01 set while Shift is held.
enum PasteMode : int {
    PASTE_TYPED = 0x10,       // typed as the insert mode says; a line feed opens a line below
    PASTE_ONTO_BLANKS = 0x20, // overtype onto blanks only; a line feed goes to the next text line
    PASTE_INSERTED = 0x30,    // inserted; a line feed goes to the next text line
    PASTE_SHIFTED = 0x01,     // lines after the first begin at the start column
};

// Each of these shows its message at once; they return 0, or 1 when refused.
int mark_at_cursor(uint32_t modifiers);
int unmark();
int copy_marked();
// Into the clipboard, then out of the text: deleted (cut) or blanked.
int cut_marked();
int copy_and_blank_marked();
// Out of the text only; the clipboard stays as it is.
int delete_marked();
int blank_marked();
int paste_clipboard(int mode);

// Sets a corner of the marked area: the anchor when nothing is marked, else
// the moving corner. Shift (or both corners on one line) makes a rectangle.
MessageId set_mark_corner(TextLine* line, int column, uint32_t modifiers);
// Replaces the clipboard with the text of the marked area.
MessageId fill_clipboard();

}  // namespace pled
