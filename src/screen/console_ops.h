#pragma once
// The console operations the editor draws and reads through. They keep the
// editor's rules (colour elements, cursor sizes, the attribute of the start)
// and hand the device work to the platform's console (platform/console.h).

#include "core/state.h"
#include "platform/console.h"

namespace pled {

// Opens the console and fills the console fields of the editor state
// (screenWidth, textWidth, lastRow, startAttribute, cursor sizes, monochrome).
// Returns 0, or the exit code after the failure report was printed, or
// CONSOLE_OUT_OF_MEMORY with nothing printed.
int open_console();

// Cells at (column, row) in the attribute of the two colour elements.
void write_cells(int column, int row, const char* chars, int length, ColourElement foreground,
                 ColourElement background);

// Cells as write_cells writes them, each shown as shapes[i] says (a
// character of the text, its filler, or a byte's glyph).
void write_shaped_cells(int column, int row, const char* chars, const uint8_t* shapes, int length,
                        ColourElement foreground, ColourElement background);

// The cell attribute of two colour elements: background high, foreground low.
uint8_t cell_attribute(ColourElement foreground, ColourElement background);

void place_cursor(int column, int row, bool insertMode);
void clear_screen();
// Blank screen in the attribute of the start, cursor at the top-left corner in
// the normal size, terminal given back.
void restore_console();
void warning_sound();
// The console's warning sound, unless BEEP_OFF is set.
void warning_beep();
// What has been drawn reaches the terminal now, not only when the editor
// next waits for a key: for a draw that goes before long work.
void show_now();
InputEvent read_event();
char key_character(uint16_t virtualKey);

// Takes a new console size (a terminal was resized): geometry and row buffer
// follow it. Returns 0 or 1 (ran out of memory; the old size stays).
MessageId resize_console(int columns, int rows);

}  // namespace pled
