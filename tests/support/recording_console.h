#pragma once
// A console of cells for the tests: what the editor writes is kept cell by
// cell with its attribute; input events come from a queue.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace pled::test {

// How a cell shows its byte: as its one-byte glyph, as the first cell of a
// UTF-8 character one or two cells wide, or as the filler of a further byte.
enum CellShape : char { SHAPE_BYTE = '.', SHAPE_CHARACTER = 'C', SHAPE_WIDE = 'W', SHAPE_FILLER = '_' };

struct Cell {
    char character = ' ';
    uint8_t attribute = 0x07;
    uint8_t shape = CELL_GLYPH;  // as console_write_shaped was given it
};

struct RecordingConsole {
    // How the console presents itself when opened.
    int columns = 80;
    int rows = 25;
    uint8_t startAttribute = 0x07;
    bool monochrome = false;
    ConsoleFailure openResult = CONSOLE_OPENED;  // console_open fails for this reason
    uint8_t charset = CHARSET_CODE_PAGE;         // the ConsoleCharset it reports

    // What the editor did with it.
    bool isOpen = false;
    bool wasClosed = false;
    std::vector<Cell> cells;
    int cursorColumn = 0;
    int cursorRow = 0;
    int cursorSize = 0;
    int beeps = 0;
    long cellsWritten = 0;
    std::deque<InputEvent> events;
    std::string pasteText;         // keeps the text of the paste event being read
    // Every giving back and taking again of the terminal, in order:
    // "suspend", "wait:<prompt>", "resume".
    std::vector<std::string> handovers;
    bool suspended = false;
    std::string systemClipboard;   // the last text handed to the terminal's clipboard
    int clipboardWrites = 0;

    void reset();                  // back to an unopened 80x25 colour console
    std::string row_text(int row) const;
    std::string row_shapes(int row) const;   // the CellShape of each cell
    uint8_t attribute_at(int column, int row) const;
    char character_at(int column, int row) const;
};

// The console the editor sees in the test program.
RecordingConsole& recording_console();

}  // namespace pled::test
