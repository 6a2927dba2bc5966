#include "platform/posix/draw.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/console.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/terminfo.h"

namespace pled {
namespace {

constexpr int ATTRIBUTE_COUNT = 257;          // the 256 PC attributes and TERMINAL_COLOURS
constexpr uint16_t UNKNOWN_ATTRIBUTE = 0xFFFF;  // a cell whose look the terminal may not have

// The 24-bit colours of the sixteen colour values, as the editor's colour
// table gives them when the console is opened (console_set_palette).
uint32_t palette[16] = {};

// PC order is blue, green, cyan, red, ...; the terminal's is red, green, yellow, blue, ...
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_colour(int pc) { return kPcToAnsi[pc & 7] | (pc & 8); }

// How a cell shows: the code-page glyph of its byte, a character of the
// text (drawn in one cell, or in this and the next), the second half of a
// wide character, or the filler of a further byte of a character.
enum CellShape : uint8_t { SHAPE_GLYPH, SHAPE_CHARACTER, SHAPE_WIDE, SHAPE_WIDE_TAIL, SHAPE_FILLER };

struct Cell {
    uint32_t bytes;       // SHAPE_GLYPH: the byte; a character: its UTF-8 bytes, first in the lowest
    uint16_t attribute;
    uint8_t shape;
    uint8_t length;       // the UTF-8 bytes of a character
    bool operator==(const Cell&) const = default;
};

constexpr Cell glyph_cell(uint8_t byte, uint16_t attribute) { return Cell{byte, attribute, SHAPE_GLYPH, 1}; }

// The filler of a further byte: a middle dot, dim where the terminal can.
constexpr char kFiller[] = "\xC2\xB7";
// Set in the pen for a filler cell: the dim look over the cell's attribute.
constexpr uint16_t FILLER_PEN = 0x200;

constexpr int SHAPE_UNKNOWN = -1;

struct DrawState {
    int columns = 0;
    int rows = 0;
    ColourDepth depth = DEPTH_NONE;
    std::vector<Cell> wanted;   // what the editor wrote
    std::vector<Cell> shown;    // what the terminal shows

    // the sequences of this terminal
    std::string moveTo;
    bool ansiMove = false;      // moveTo is "ESC [ row ; column H", counted from 1
    std::string clear;
    std::string hideCursor;
    std::string showCursor;
    std::string shapes[2];      // normal, insert; empty when the terminal has one shape
    bool shapeCommand = false;
    std::string attributes[ATTRIBUTE_COUNT];
    std::string dim;
    bool clearKeepsColour = false;  // the terminal clears in the current background
    bool lastCellScrolls = false;   // writing the bottom-right cell would scroll

    // the terminal as the last update left it
    int atColumn = -1;
    int atRow = -1;
    uint16_t attribute = UNKNOWN_ATTRIBUTE;
    bool cursorVisible = true;
    int shape = SHAPE_UNKNOWN;

    // what the editor asked for
    bool cursorPlaced = false;
    int cursorColumn = 0;
    int cursorRow = 0;
    int cursorShape = 0;
    int clearDue = -1;          // an attribute to clear the whole screen in
};

DrawState* state = nullptr;

std::string rgb_sequence(int selector, uint32_t rgb) {
    return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

// A monochrome terminal shows the PC's monochrome attributes: a light
// background over a darker foreground is reverse video, a foreground of the
// bright half (the monochrome highlight) is bold.
std::string monochrome_sequence(int foreground, int background, const std::string& reset) {
    auto lightness = [](int colour) { return colour == 0 ? 0 : colour == 8 ? 1 : colour < 8 ? 2 : 3; };
    std::string sequence = reset;
    const bool reverse = lightness(background) > lightness(foreground);
    if (reverse) sequence += terminfo_string("rev");
    if (!reverse && (foreground & 8)) sequence += terminfo_string("bold");
    return sequence;
}

void build_attributes(DrawState& draw, ColourDepth depth) {
    std::string reset = terminfo_string("sgr0");
    if (reset.empty()) {
        reset = "\x1b[m";
        if (depth != DEPTH_DIRECT) depth = DEPTH_NONE;
    }
    const std::string setForeground = terminfo_string("setaf");
    const std::string setBackground = terminfo_string("setab");
    const std::string bold = terminfo_string("bold");
    draw.attributes[TERMINAL_COLOURS] = reset;
    for (int attribute = 0; attribute < 256; ++attribute) {
        const int foreground = attribute & 15;
        const int background = attribute >> 4;
        std::string& sequence = draw.attributes[attribute];
        switch (depth) {
            case DEPTH_NONE: sequence = monochrome_sequence(foreground, background, reset); break;
            case DEPTH_8:
                sequence = reset + ((foreground & 8) ? bold : std::string()) +
                           terminfo_format(setForeground, ansi_colour(foreground & 7)) +
                           terminfo_format(setBackground, ansi_colour(background & 7));
                break;
            case DEPTH_16:
                sequence = reset + terminfo_format(setForeground, ansi_colour(foreground)) +
                           terminfo_format(setBackground, ansi_colour(background));
                break;
            case DEPTH_DIRECT:
                sequence = reset + rgb_sequence(38, palette[foreground]) + rgb_sequence(48, palette[background]);
                break;
        }
    }
}

// Sizes of 50 percent and more (insert mode) show a block, smaller ones an
// underline; a terminal without the shape command may still offer a more
// visible cursor for insert mode.
void build_cursor(DrawState& draw) {
    draw.hideCursor = terminfo_string("civis");
    draw.showCursor = terminfo_string("cnorm");
    const std::string shape = terminfo_string("Ss");
    if (!shape.empty()) {
        draw.shapes[0] = terminfo_format(shape, 3);  // blinking underline
        draw.shapes[1] = terminfo_format(shape, 1);  // blinking block
        draw.shapeCommand = true;
        return;
    }
    const std::string visible = terminfo_string("cvvis");
    if (!visible.empty() && visible != draw.showCursor) {
        draw.shapes[0] = draw.showCursor;
        draw.shapes[1] = visible;
    }
}

void mark_all_unknown(DrawState& draw) {
    for (Cell& cell : draw.shown) cell = glyph_cell(' ', UNKNOWN_ATTRIBUTE);
}

// A write that took one half of a wide character leaves its other half to
// show as filler, so that no cell claims half a character.
void break_cut_wide_characters(Cell* row, int columns, int from, int to) {
    if (from > 0 && from < columns && row[from - 1].shape == SHAPE_WIDE && row[from].shape != SHAPE_WIDE_TAIL) {
        row[from - 1].shape = SHAPE_FILLER;
        row[from - 1].bytes = row[from - 1].length = 0;
    }
    if (to > 0 && to < columns && row[to].shape == SHAPE_WIDE_TAIL && row[to - 1].shape != SHAPE_WIDE) {
        row[to].shape = SHAPE_FILLER;
        row[to].bytes = row[to].length = 0;
    }
}

// Where a cell of a wide character changes, or one that was a half of one
// on the terminal, the terminal redraws both halves: the other half is
// written again too.
void widen_changes(DrawState& draw, int row) {
    Cell* wanted = &draw.wanted[static_cast<size_t>(row) * draw.columns];
    Cell* shown = &draw.shown[static_cast<size_t>(row) * draw.columns];
    for (int column = 0; column < draw.columns; ++column) {
        if (wanted[column] == shown[column]) continue;
        const bool tail = wanted[column].shape == SHAPE_WIDE_TAIL || shown[column].shape == SHAPE_WIDE_TAIL;
        const bool head = wanted[column].shape == SHAPE_WIDE || shown[column].shape == SHAPE_WIDE;
        if (tail && column > 0) shown[column - 1] = glyph_cell(' ', UNKNOWN_ATTRIBUTE);
        if (head && column + 1 < draw.columns) shown[column + 1] = glyph_cell(' ', UNKNOWN_ATTRIBUTE);
    }
}

void set_pen(DrawState& draw, std::string& out, uint16_t pen) {
    if (pen == draw.attribute) return;
    out += draw.attributes[pen & ~FILLER_PEN];
    if (pen & FILLER_PEN) out += draw.dim;
    draw.attribute = pen;
}

void clear_into(DrawState& draw, std::string& out, uint16_t attribute) {
    out += draw.attributes[attribute];
    out += draw.clear;
    draw.attribute = attribute;
    draw.atColumn = draw.atRow = 0;
    for (Cell& cell : draw.shown) cell = glyph_cell(' ', attribute);
}

void append_number(std::string& out, int value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) out += digits[--count];
}

void move_to(DrawState& draw, std::string& out, int column, int row) {
    if (draw.atColumn == column && draw.atRow == row) return;
    if (draw.ansiMove) {
        // The common form, written without the terminfo interpreter: text
        // of characters of several bytes moves the cursor after each.
        out += "\x1b[";
        append_number(out, row + 1);
        out += ';';
        append_number(out, column + 1);
        out += 'H';
    } else {
        out += terminfo_format(draw.moveTo, row, column);
    }
    draw.atColumn = column;
    draw.atRow = row;
}

}  // namespace

ColourDepth choose_colour_depth(const char* noColour, const char* colourTerm, int colours, bool direct) {
    if (noColour && *noColour) return DEPTH_NONE;
    if (colours < 8) return DEPTH_NONE;
    if (direct || colours >= (1 << 24)) return DEPTH_DIRECT;
    if (colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0)) {
        return DEPTH_DIRECT;
    }
    return colours >= 16 ? DEPTH_16 : DEPTH_8;
}

bool draw_open(int columns, int rows, ColourDepth depth) {
    draw_close();
    try {
        std::unique_ptr<DrawState> draw(new DrawState);
        draw->moveTo = terminfo_string("cup");
        draw->ansiMove = draw->moveTo == "\x1b[%i%p1%d;%p2%dH";
        draw->clear = terminfo_string("clear");
        draw->dim = terminfo_string("dim");
        draw->depth = depth;
        build_attributes(*draw, depth);
        build_cursor(*draw);
        draw->clearKeepsColour = terminfo_flag("bce");
        // With automatic margins the last cell of the screen scrolls it,
        // unless the terminal waits for the next character (xenl) or the
        // margins are switched off while the editor runs.
        draw->lastCellScrolls = terminfo_flag("am") && !terminfo_flag("xenl") && terminfo_string("rmam").empty();
        state = draw.release();
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!draw_resize(columns, rows)) {
        draw_close();
        return false;
    }
    return true;
}

void draw_close() {
    delete state;
    state = nullptr;
}

bool draw_resize(int columns, int rows) {
    if (!state || columns <= 0 || rows <= 0) return false;
    try {
        std::vector<Cell> wanted(static_cast<size_t>(columns) * rows, glyph_cell(' ', TERMINAL_COLOURS));
        for (int row = 0; row < rows && row < state->rows; ++row) {
            for (int column = 0; column < columns && column < state->columns; ++column) {
                wanted[static_cast<size_t>(row) * columns + column] =
                    state->wanted[static_cast<size_t>(row) * state->columns + column];
            }
            const int kept = columns < state->columns ? columns : state->columns;
            break_cut_wide_characters(&wanted[static_cast<size_t>(row) * columns], columns, 0, kept);
        }
        std::vector<Cell> shown(wanted.size());
        state->wanted.swap(wanted);
        state->shown.swap(shown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    state->columns = columns;
    state->rows = rows;
    // What a resized terminal keeps on its screen differs between terminals:
    // clear it and send every cell again.
    draw_forget_screen();
    if (state->cursorColumn >= columns) state->cursorColumn = columns - 1;
    if (state->cursorRow >= rows) state->cursorRow = rows - 1;
    return true;
}

void draw_cells(int column, int row, const char* chars, int length, uint16_t attribute) {
    if (!state || row < 0 || row >= state->rows || !chars) return;
    Cell* cells = &state->wanted[static_cast<size_t>(row) * state->columns];
    int from = -1;
    int to = 0;
    for (int i = 0; i < length; ++i) {
        const int x = column + i;
        if (x < 0) continue;
        if (x >= state->columns) break;  // never wraps to the next row
        if (from < 0) from = x;
        cells[x] = glyph_cell(static_cast<uint8_t>(chars[i]), attribute);
        to = x + 1;
    }
    if (from >= 0) break_cut_wide_characters(cells, state->columns, from, to);
}

void draw_shaped(int column, int row, const char* chars, const uint8_t* shapes, int length, uint16_t attribute) {
    if (!state || row < 0 || row >= state->rows || !chars || !shapes) return;
    Cell* cells = &state->wanted[static_cast<size_t>(row) * state->columns];
    const Cell filler{0, attribute, SHAPE_FILLER, 0};
    int from = -1;
    int to = 0;
    for (int i = 0; i < length; ++i) {
        const int x = column + i;
        if (x < 0) continue;
        if (x >= state->columns) break;  // never wraps to the next row
        if (from < 0) from = x;
        to = x + 1;
        const uint8_t shape = shapes[i];
        if (shape == CELL_GLYPH) {
            cells[x] = glyph_cell(static_cast<uint8_t>(chars[i]), attribute);
            continue;
        }
        const int bytes = shape_length(shape);
        const int width = shape_width(shape);
        // A wide character needs both of its cells.
        if (bytes < 2 || bytes > 4 || (width == 2 && (i + 1 >= length || x + 1 >= state->columns))) {
            cells[x] = filler;
            continue;
        }
        uint32_t packed = 0;
        for (int k = bytes - 1; k >= 0; --k) packed = (packed << 8) | static_cast<uint8_t>(chars[i + k]);
        cells[x] = Cell{packed, attribute, width == 2 ? SHAPE_WIDE : SHAPE_CHARACTER, static_cast<uint8_t>(bytes)};
        if (width == 2) {
            cells[x + 1] = Cell{packed, attribute, SHAPE_WIDE_TAIL, 0};
            ++i;
            to = x + 2;
        }
    }
    if (from >= 0) break_cut_wide_characters(cells, state->columns, from, to);
}

void draw_clear(uint16_t attribute) {
    if (!state) return;
    for (Cell& cell : state->wanted) cell = glyph_cell(' ', attribute);
    // A terminal that clears in the current background does it in one
    // command; otherwise only the terminal's own colours can be cleared so.
    if (attribute == TERMINAL_COLOURS || state->clearKeepsColour) state->clearDue = attribute;
}

void draw_place_cursor(int column, int row, bool insertShape) {
    if (!state) return;
    state->cursorPlaced = true;
    state->cursorColumn = column < 0 ? 0 : column >= state->columns ? state->columns - 1 : column;
    state->cursorRow = row < 0 ? 0 : row >= state->rows ? state->rows - 1 : row;
    state->cursorShape = insertShape ? 1 : 0;
}

void draw_update(std::string& out) {
    if (!state) return;
    DrawState& draw = *state;
    const size_t start = out.size();
    if (draw.clearDue >= 0) {
        const uint16_t attribute = static_cast<uint16_t>(draw.clearDue);
        draw.clearDue = -1;
        bool alreadyBlank = true;
        for (const Cell& cell : draw.shown) {
            if (!(cell == glyph_cell(' ', attribute))) {
                alreadyBlank = false;
                break;
            }
        }
        if (!alreadyBlank) clear_into(draw, out, attribute);
    }
    bool hidden = false;
    for (int row = 0; row < draw.rows; ++row) {
        widen_changes(draw, row);
        for (int column = 0; column < draw.columns; ++column) {
            const size_t index = static_cast<size_t>(row) * draw.columns + column;
            const Cell wanted = draw.wanted[index];
            if (wanted == draw.shown[index]) continue;
            // The second half of a wide character is drawn with its first.
            if (wanted.shape == SHAPE_WIDE_TAIL) continue;
            const int cells = wanted.shape == SHAPE_WIDE ? 2 : 1;
            if (draw.lastCellScrolls && row == draw.rows - 1 && column + cells >= draw.columns) continue;
            if (!hidden && draw.cursorVisible) {
                out += draw.hideCursor;
                draw.cursorVisible = draw.hideCursor.empty();
            }
            hidden = true;
            move_to(draw, out, column, row);
            const bool dim = wanted.shape == SHAPE_FILLER && !draw.dim.empty();
            set_pen(draw, out, dim ? static_cast<uint16_t>(wanted.attribute | FILLER_PEN) : wanted.attribute);
            if (wanted.shape == SHAPE_GLYPH) {
                const GlyphBytes& glyph = cell_glyph_utf8(static_cast<uint8_t>(wanted.bytes));
                out.append(glyph.bytes, static_cast<size_t>(glyph.length));
            } else if (wanted.shape == SHAPE_FILLER) {
                out += kFiller;
            } else {
                for (int i = 0; i < wanted.length; ++i) out += static_cast<char>((wanted.bytes >> (8 * i)) & 0xFF);
            }
            draw.shown[index] = wanted;
            if (cells == 2) draw.shown[index + 1] = draw.wanted[index + 1];
            draw.atColumn += cells;
            // At the right edge the terminal's cursor position is its own
            // affair; after a character of the text it is taken as unknown
            // too, so that a terminal that draws it wider or narrower than
            // the editor thinks shifts no other cell.
            if (draw.atColumn >= draw.columns || wanted.shape == SHAPE_CHARACTER || cells == 2) {
                draw.atColumn = draw.atRow = -1;
            }
        }
    }
    // Between updates the terminal's pen is its own colours: what a terminal
    // fills in by itself (a resize, a scroll) then looks as the user had it.
    set_pen(draw, out, TERMINAL_COLOURS);
    if (!draw.cursorPlaced) return;
    if (out.size() != start || draw.atColumn != draw.cursorColumn || draw.atRow != draw.cursorRow) {
        move_to(draw, out, draw.cursorColumn, draw.cursorRow);
    }
    if (!draw.cursorVisible) {
        out += draw.showCursor;
        draw.cursorVisible = true;
        draw.shape = SHAPE_UNKNOWN;  // showing the cursor may have reset its shape
    }
    if (draw.shape != draw.cursorShape && !draw.shapes[draw.cursorShape].empty()) {
        out += draw.shapes[draw.cursorShape];
        draw.shape = draw.cursorShape;
    }
}

void draw_forget_screen() {
    if (!state) return;
    mark_all_unknown(*state);
    state->clearDue = TERMINAL_COLOURS;
    state->atColumn = state->atRow = -1;
    state->attribute = UNKNOWN_ATTRIBUTE;
    state->cursorVisible = true;
    state->shape = SHAPE_UNKNOWN;
}

void draw_set_palette(const uint32_t rgb[16]) {
    for (int i = 0; i < 16; ++i) palette[i] = rgb[i] & 0xFFFFFF;
    if (!state || state->depth != DEPTH_DIRECT) return;
    try {
        build_attributes(*state, DEPTH_DIRECT);
    } catch (const std::bad_alloc&) {
        // The attributes keep the colours they had.
    }
    draw_forget_screen();
}

bool draw_uses_shape_command() { return state && state->shapeCommand; }

}  // namespace pled
