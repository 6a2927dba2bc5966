#pragma once
// The character console the editor draws on and reads keys from. Each platform
// folder implements these functions; the program picks one at link time (the
// tests link the recording console of tests/support/ instead).

#include <cstddef>
#include <cstdint>

namespace pled {

// Modifier state of a key event (the PC console's control-key bits).
enum KeyModifiers : uint32_t {
    MOD_RIGHT_ALT = 0x0001,
    MOD_LEFT_ALT = 0x0002,
    MOD_RIGHT_CTRL = 0x0004,
    MOD_LEFT_CTRL = 0x0008,
    MOD_SHIFT = 0x0010,
    MOD_NUM_LOCK = 0x0020,
    MOD_SCROLL_LOCK = 0x0040,
    MOD_CAPS_LOCK = 0x0080,
    MOD_ENHANCED = 0x0100,
    MOD_ALT = MOD_RIGHT_ALT | MOD_LEFT_ALT,
    MOD_CTRL = MOD_RIGHT_CTRL | MOD_LEFT_CTRL,
};

// Whether a key's modifier state holds either Alt key, either Ctrl key, Shift.
constexpr bool alt_held(uint32_t modifiers) { return modifiers & MOD_ALT; }
constexpr bool ctrl_held(uint32_t modifiers) { return modifiers & MOD_CTRL; }
constexpr bool shift_held(uint32_t modifiers) { return modifiers & MOD_SHIFT; }

// PC virtual key codes the key map uses.
enum VirtualKey : uint16_t {
    VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13,
    VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_0 = 48, VK_9 = 57, VK_A = 65, VK_Z = 90,
    VK_NUMPAD0 = 96, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6,
    VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_MULTIPLY = 106, VK_ADD = 107,
    VK_SEPARATOR = 108, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111,
    VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
    VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192,
    VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222, VK_OEM_102 = 226,
};

enum EventKind : uint8_t {
    EVENT_NONE = 0,    // nothing to report (for example an interrupted read)
    EVENT_KEY,
    EVENT_RESIZE,      // the console has a new size (columns, rows)
    EVENT_PASTE,       // bracketed paste: text and length
    EVENT_OTHER,       // mouse, focus and the like: ignored
};

struct InputEvent {
    EventKind kind;
    bool keyDown;
    uint16_t virtualKey;
    uint8_t character;      // the character the key produced, 0 if none
    uint32_t modifiers;     // KeyModifiers
    int columns, rows;      // EVENT_RESIZE
    const char* text;       // EVENT_PASTE: valid until the next read_console_event
    int length;
};

// How a console can show the bytes of a text.
enum ConsoleCharset : uint8_t {
    CHARSET_CODE_PAGE_ONLY = 0,  // each byte as its PC code-page glyph, and only so
    CHARSET_CODE_PAGE,           // the code page by default; it can show UTF-8 characters too
    CHARSET_UTF8,                // its character set (a terminal's: the locale's) is UTF-8
};

// What the console reports when it is opened.
struct ConsoleInfo {
    int columns;
    int rows;
    uint8_t startAttribute;   // the colours the console had at start
    bool monochrome;          // the console shows no colours
    uint8_t charset;          // ConsoleCharset
};

// Why the console could not be opened. Nothing is printed by the platform:
// the editor tells the user, in the same words on every system.
enum ConsoleFailure : int {
    CONSOLE_OUT_OF_MEMORY = -1,
    CONSOLE_OPENED = 0,
    CONSOLE_NO_TERMINAL,       // standard input or output is no console
    CONSOLE_TYPE_UNKNOWN,      // what kind of display it is cannot be found out
    CONSOLE_TYPE_UNSUPPORTED,  // it is known, but cannot show a panel
    CONSOLE_MODE_REFUSED,      // it does not take the raw mode
    CONSOLE_SETUP_FAILED,      // its size, or what the editor needs beside it
    CONSOLE_CURSOR_UNKNOWN,    // its cursor tells nothing of itself
};
// Opens the console. On failure the console is as it was.
ConsoleFailure console_open(ConsoleInfo& info);
// A line of the system's own that says more about the last failure of
// console_open and what to try (for a display type: what the system was
// told it is); "" when there is none.
const char* console_failure_detail();

// Writes `length` single-byte characters at (column, row) going right, in one
// attribute (background in the high four bits, foreground in the low four).
void console_write(int column, int row, const char* chars, int length, uint8_t attribute);

// How each cell of a shaped run shows its byte: as its glyph, as a dim
// filler (a further byte of a character), or, in the first cell of a
// character of the text, as that character: its UTF-8 bytes are the cell's
// byte and the ones after it in the run's text, also past the run's end.
inline constexpr uint8_t CELL_GLYPH = 0;
inline constexpr uint8_t CELL_FILLER = 1;
// The first cell of a character of `length` bytes (2 to 4) drawn `width`
// cells wide (1, or 2: this cell and the next, whose shape is CELL_FILLER).
constexpr uint8_t character_shape(int length, int width) { return static_cast<uint8_t>(length << 2 | width); }
constexpr int shape_length(uint8_t shape) { return shape >> 2; }
constexpr int shape_width(uint8_t shape) { return shape & 3; }

// Writes as console_write does, each cell shown as shapes[i] says, so that
// every byte keeps its cell. A wide character that finds only one cell of
// the run or the screen shows as filler. A console that shows the code page
// only shows every byte as its glyph.
void console_write_shaped(int column, int row, const char* chars, const uint8_t* shapes, int length,
                          uint8_t attribute);

// Shows the cursor at (column, row); sizePercent chooses its shape.
void console_place_cursor(int column, int row, int sizePercent);

// Fills every cell with a blank in the attribute.
void console_clear(uint8_t attribute);

// Shows what has been written (terminals buffer their output).
void console_flush();

// The 24-bit colours of the sixteen colour values, used where the console
// shows exact colours.
void console_set_palette(const uint32_t rgb[16]);

// Gives the terminal to another program for a while (its own modes, the
// main screen), and takes it back; after the resume every cell is drawn
// again at the next flush.
void console_suspend();
void console_resume();

// While the terminal is given back: writes the prompt and waits until a line
// end has been read (or the input has ended).
void console_wait_for_enter(const char* prompt);

// Hands a copied text to the terminal's own clipboard where the terminal
// takes one (OSC 52). Nothing is ever read back from it.
void console_set_clipboard(const char* text, size_t length);

// Gives the terminal back in the state it had before console_open.
void console_close();

void console_beep();

// Waits for the next input event.
InputEvent console_read_event();

// The unshifted character of a key, as if Caps Lock were off; 0 if none.
char console_key_character(uint16_t virtualKey);

}  // namespace pled
