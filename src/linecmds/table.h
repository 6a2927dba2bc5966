#pragma once
// The line-command table: one row per command name, in a fixed order (the
// row number is what a LineCommand stores in `command`), each with its
// handler, its modes and its shape.

#include <cstdint>
#include <string_view>

#include "core/modes.h"
#include "core/state.h"

namespace pled {

enum LineCommandFlags : uint32_t {
    LC_SHAPE = 0x3,                 // the two low bits: how far a command reaches
    LC_AFTER = 0x100,               // destination after this line; may stand on the top marker
    LC_BEFORE = 0x200,              // destination before this line; the only kind on the bottom marker
    LC_INSERT = 0x400,              // may stand on the top marker
    LC_OVERLAY = 0x800,             // overlay destination of one line (or of `count` lines)
    LC_OVERLAY_BLOCK = 0x1000,      // overlay destination block, closed by a second OO
    LC_GLOBAL_TARGET = 0x2000,      // may stand on the top marker
    LC_SHOW_COUNT = 0x8000,         // the count is shown behind the name
};

enum LineCommandShape : uint32_t { SHAPE_SINGLE = 0, SHAPE_COUNTED = 2, SHAPE_BLOCK = 3 };

// What a handler did: the text changed, only the display, nothing; any other
// value is a MessageId (an error below 49, a notice from 49 on).
inline constexpr int LC_TEXT_CHANGED = -2;
inline constexpr int LC_DISPLAY_CHANGED = -1;
inline constexpr int LC_NOTHING = 0;

// Every handler is called with the first and last line of what it acts on
// (the same line for single rows) and the count of its record.
using LineHandler = int (*)(TextLine* first, TextLine* last, int count);

struct LineCommandEntry {
    LineHandler handler;
    uint32_t flags;
    std::string_view name;
};

extern const LineCommandEntry lineCommandTable[];

// Rows the scheduler and the prefix checks ask for by name.
enum LineCommandRow : int { ROW_LABEL = 0, ROW_AFTER = 4, ROW_BEFORE = 34, ROW_LEX = 52, ROW_SAA = 53 };

inline uint32_t row_shape(int row) {
    const uint32_t shape = lineCommandTable[row].flags & LC_SHAPE;
    return shape < SHAPE_COUNTED ? SHAPE_SINGLE : shape;
}

// The row of a command name (upper case), searched from row 1; -1 when no row
// has that name.
int find_line_command(std::string_view name);

// 0 when the row may run in the current item's mode, else the refusal.
MessageId check_mode(int row);

// True when the row may stand on the record's line: the markers, the INFO,
// TABS and COLS lines take only some rows.
bool valid_on_line(const LineCommand& record, int row);

}  // namespace pled
