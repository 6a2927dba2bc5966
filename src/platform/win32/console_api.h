#pragma once
// The Windows console calls of pled32, behind an interface of plain values.
// It stands between the console of the editor (console.cpp, which includes
// platform/console.h) and the file that includes <windows.h> (console_api.cpp):
// <windows.h> defines VK_BACK, VK_RETURN and the other key names as macros,
// which would rewrite the VirtualKey names of platform/console.h. Neither of
// the two files sees the other's header, so no name has to be undefined.

#include <cstdint>

namespace pled::wincon {

// The key fields of one input record, as the console delivers them.
struct KeyRecord {
    bool keyDown;
    uint16_t repeatCount;
    uint16_t virtualKey;
    uint16_t scanCode;
    uint8_t character;         // the character in the console's input code page; 0 if none
    uint32_t controlKeyState;  // the console's control-key bits
};

enum RecordKind : uint8_t {
    RECORD_NONE,         // nothing could be read: the console is gone
    RECORD_KEY,
    RECORD_BUFFER_SIZE,  // the screen buffer has a new size
    RECORD_OTHER,        // mouse, focus, menu
};

struct Record {
    RecordKind kind;
    KeyRecord key;     // RECORD_KEY
    int columns, rows; // RECORD_BUFFER_SIZE
};

enum OpenStep : uint8_t {
    OPEN_DONE,
    OPEN_NO_CONSOLE,      // a standard handle is missing or is no console (redirected)
    OPEN_MODE_REFUSED,    // the input does not take the raw mode
    OPEN_NO_BUFFER_INFO,  // the screen buffer tells nothing of itself
    OPEN_NO_CURSOR_INFO,  // nor of its cursor
    OPEN_NO_PANEL_BUFFER, // the editor's own screen buffer cannot be made or shown
};

// What the user's screen buffer showed when the editor started.
struct ScreenFacts {
    int bufferColumns, bufferRows;  // the whole buffer
    int windowColumns, windowRows;  // the part of it in the window
    uint16_t attribute;             // the colours of new text
};

// Takes the standard handles, sets the raw input mode and the OEM code page
// for file names, and reads the user's screen buffer. On failure the console
// is as it was and `error` holds the system's error number.
OpenStep open(ScreenFacts& facts, unsigned long& error);

// Makes the editor's own screen buffer, of this size, and shows it; the
// user's buffer and what it holds stay as they are behind it. A console
// that shows no second buffer is drawn on directly when its buffer is the
// size of the panel.
bool show_panel_buffer(int columns, int rows, uint16_t attribute, unsigned long& error);

// The size of the window on the editor's buffer; the buffer is made to fit
// it when it is larger (the panel has no scroll-back).
bool panel_window_size(int& columns, int& rows);

void write_row(int column, int row, const char* chars, int length, uint8_t attribute);
void fill_rows(int rows, int columns, uint8_t attribute);
void set_cursor(int column, int row, int sizePercent);

// Waits up to `milliseconds` (-1: as long as it takes) for an input record;
// true when one is there to read, or when the console cannot be waited on.
bool wait_for_record(int milliseconds);
// Milliseconds of a steady clock.
int64_t steady_milliseconds();

// Waits for one input record and reads it.
Record read_record();

// The character the key's virtual key code gives with no modifier, as the
// keyboard layout maps it.
uint32_t map_virtual_key(uint16_t virtualKey);

void beep();

// Shows the user's buffer and gives the input its own mode again; the other
// way round for take_back.
void give_back();
bool take_back();

// While the console is given back: writes the prompt and reads input until
// Enter is pressed or the input ends.
void wait_for_enter(const char* prompt);

// Gives the console back as it was before open, the editor's buffer closed.
void close();

}  // namespace pled::wincon
