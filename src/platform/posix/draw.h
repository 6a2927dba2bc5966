#pragma once
// The cells of the terminal screen. What the editor writes is kept in a grid;
// an update sends the terminal only the cells that changed since the last one,
// then puts the cursor where the editor placed it.

#include <cstdint>
#include <string>

namespace pled {

enum ColourDepth : uint8_t {
    DEPTH_NONE,     // no colours: bold and reverse video only
    DEPTH_8,        // eight colours; the bright half shows as bold
    DEPTH_16,       // the sixteen colours of the terminal's palette
    DEPTH_DIRECT,   // 24-bit colours: the exact values of the PC palette
};

// How the terminal shows colours. `noColour` and `colourTerm` are the values
// of NO_COLOR and COLORTERM (null when unset); `colours` is the terminfo count
// (-1 when the terminal cannot set colours), `direct` its RGB capability.
ColourDepth choose_colour_depth(const char* noColour, const char* colourTerm, int colours, bool direct);

// The attribute of a cell in the terminal's own colours (a blank screen as the
// user had it), outside the 256 PC attributes.
inline constexpr uint16_t TERMINAL_COLOURS = 0x100;

// Prepares the grids and the sequences of the loaded terminfo description.
// The first update clears the terminal. False when memory ran out.
bool draw_open(int columns, int rows, ColourDepth depth);
void draw_close();

// A new size: the grids follow it and the next update redraws every cell.
bool draw_resize(int columns, int rows);

void draw_cells(int column, int row, const char* chars, int length, uint16_t attribute);
// Cells that show their bytes as `shapes` says (console_write_shaped).
void draw_shaped(int column, int row, const char* chars, const uint8_t* shapes, int length, uint16_t attribute);
void draw_clear(uint16_t attribute);
void draw_place_cursor(int column, int row, bool insertShape);

// Appends to `out` the bytes that bring the terminal up to date.
void draw_update(std::string& out);

// Takes nothing on the terminal as known: the next update clears it and
// sends every cell again.
void draw_forget_screen();

// The 24-bit colours of the sixteen colour values, for direct colour.
void draw_set_palette(const uint32_t rgb[16]);

// Whether the cursor shape was set with the terminal's own shape command, so
// that the end must ask for the terminal's default shape again.
bool draw_uses_shape_command();

}  // namespace pled
