// The platform console of the test program: cells in memory, events from a queue.
#include "support/recording_console.h"

#include <algorithm>

namespace pled::test {

// Assigning over the object keeps its address, so references taken earlier, such as the driver's,
// stay valid.
void RecordingConsole::reset() { *this = RecordingConsole{}; }

std::string RecordingConsole::row_text(int row) const {
    std::string text;
    if (row < 0 || row >= rows || cells.empty()) return text;
    // Cells lie row after row: at 80 columns, column 5 of row 2 is cell 165. The result keeps its
    // trailing blanks.
    for (int column = 0; column < columns; ++column) text += cells[row * columns + column].character;
    return text;
}

std::string RecordingConsole::row_shapes(int row) const {
    std::string shapes;
    if (row < 0 || row >= rows || cells.empty()) return shapes;
    for (int column = 0; column < columns; ++column) {
        const uint8_t shape = cells[row * columns + column].shape;
        // A cell starts as a plain byte or as filler, and the two tests below replace that for the
        // first cell of a longer character. A wide one in column 79 of 80 fails the edge test and
        // stays filler.
        char letter = shape == CELL_GLYPH ? SHAPE_BYTE : SHAPE_FILLER;
        if (shape_length(shape) >= 2 && shape_width(shape) == 1) letter = SHAPE_CHARACTER;
        // A wide character at the right edge finds one cell only: filler.
        if (shape_length(shape) >= 2 && shape_width(shape) == 2 && column + 1 < columns) letter = SHAPE_WIDE;
        shapes += letter;
    }
    return shapes;
}

uint8_t RecordingConsole::attribute_at(int column, int row) const {
    if (row < 0 || row >= rows || column < 0 || column >= columns || cells.empty()) return 0;
    return cells[row * columns + column].attribute;
}

char RecordingConsole::character_at(int column, int row) const {
    if (row < 0 || row >= rows || column < 0 || column >= columns || cells.empty()) return 0;
    return cells[row * columns + column].character;
}

// The one console that both the driver and the platform functions below work on, which is how a
// test's settings reach the editor and its output comes back.
RecordingConsole& recording_console() {
    static RecordingConsole console;
    return console;
}

}  // namespace pled::test

namespace pled {

using test::recording_console;

ConsoleFailure console_open(ConsoleInfo& info) {
    auto& console = recording_console();
    // A refused open returns before `info`, the cells or isOpen are touched.
    if (console.openResult != CONSOLE_OPENED) return console.openResult;
    console.isOpen = true;
    console.cells.assign(static_cast<size_t>(console.columns * console.rows),
                         test::Cell{' ', console.startAttribute});
    info.columns = console.columns;
    info.rows = console.rows;
    info.startAttribute = console.startAttribute;
    info.monochrome = console.monochrome;
    info.charset = console.charset;
    return CONSOLE_OPENED;
}

const char* console_failure_detail() { return "the recording console was told to fail"; }

// Writes are clipped to the row: at column -2, five characters put the last three into columns 0
// to 2 and add 3 to cellsWritten. A row outside the panel is dropped whole and counts nothing.
void console_write(int column, int row, const char* chars, int length, uint8_t attribute) {
    auto& console = recording_console();
    if (row < 0 || row >= console.rows || console.cells.empty()) return;
    // The count is kept apart from the cells while they are written, so that
    // the stores to the cells do not wait for it (what the benchmarks time is
    // the editor, not this loop).
    long written = 0;
    for (int i = 0; i < length; ++i) {
        int x = column + i;
        if (x < 0) continue;
        if (x >= console.columns) break;  // never wraps to the next row
        // No shape is given, so the cell takes the default one and loses any shape an earlier
        // shaped write left there.
        console.cells[row * console.columns + x] = test::Cell{chars[i], attribute};
        ++written;
    }
    console.cellsWritten += written;
}

// `shapes` runs parallel to `chars` and needs `length` entries; clipping skips both together, so
// each byte keeps its own shape.
void console_write_shaped(int column, int row, const char* chars, const uint8_t* shapes, int length,
                          uint8_t attribute) {
    auto& console = recording_console();
    if (row < 0 || row >= console.rows || console.cells.empty()) return;
    long written = 0;
    for (int i = 0; i < length; ++i) {
        const int x = column + i;
        if (x < 0) continue;
        if (x >= console.columns) break;  // never wraps to the next row
        console.cells[row * console.columns + x] = test::Cell{chars[i], attribute, shapes[i]};
        ++written;
    }
    console.cellsWritten += written;
}

// The values are stored unchecked, so a test sees exactly what the editor asked for, even a
// position off the panel.
void console_place_cursor(int column, int row, int sizePercent) {
    auto& console = recording_console();
    console.cursorColumn = column;
    console.cursorRow = row;
    console.cursorSize = sizePercent;
}

// The panel keeps its size, and cellsWritten does not count these cells.
void console_clear(uint8_t attribute) {
    auto& console = recording_console();
    std::fill(console.cells.begin(), console.cells.end(), test::Cell{' ', attribute});
}

// Nothing to do: writes reach the cells at once.
void console_flush() {}

void console_set_palette(const uint32_t*) {}
// Suspend, resume and wait all append to the one handovers list, so a test can check their order
// as well as their number.
void console_suspend() {
    auto& console = recording_console();
    console.handovers.push_back("suspend");
    console.suspended = true;
}

void console_resume() {
    auto& console = recording_console();
    console.handovers.push_back("resume");
    console.suspended = false;
}

// Returns at once, so no test hangs on it. The prompt is recorded after "wait:", and a null prompt
// leaves just that.
void console_wait_for_enter(const char* prompt) {
    recording_console().handovers.push_back(std::string("wait:") + (prompt ? prompt : ""));
}

void console_set_clipboard(const char* text, size_t length) {
    auto& console = recording_console();
    // The length decides, not a closing null, so null bytes within the text are kept.
    console.systemClipboard.assign(text, length);
    ++console.clipboardWrites;
}

// The cells are left as they are, so the last panel can still be read after the editor has ended.
void console_close() {
    auto& console = recording_console();
    console.isOpen = false;
    console.wasClosed = true;
}

void console_beep() { ++recording_console().beeps; }

InputEvent console_read_event() {
    auto& console = recording_console();
    // An empty queue gives a zeroed event instead of blocking as a real console would; callers
    // that loop must check the queue themselves.
    if (console.events.empty()) return InputEvent{};
    InputEvent event = console.events.front();
    console.events.pop_front();
    // The new size takes effect as the editor receives the event, so the two agree. All cells are
    // blanked, old text included, so what shows afterwards was drawn after the resize.
    if (event.kind == EVENT_RESIZE) {
        console.columns = event.columns;
        console.rows = event.rows;
        console.cells.assign(static_cast<size_t>(console.columns * console.rows),
                             test::Cell{' ', console.startAttribute});
    }
    if (event.kind == EVENT_PASTE) {
        // The text is copied and the event pointed at the copy, which lasts until the next paste
        // or reset, whatever happens to the sender's buffer. An event with null text must have
        // length 0.
        console.pasteText.assign(event.text ? event.text : "", static_cast<size_t>(event.length));
        event.text = console.pasteText.c_str();
    }
    return event;
}

// Gives the character of the key without Shift, the reverse of the plain cases in char_key: VK_A +
// 2 gives 'c'. Two keys give a backslash, and 0 means the key has no character here.
char console_key_character(uint16_t virtualKey) {
    if (virtualKey >= VK_A && virtualKey <= VK_Z) return static_cast<char>('a' + (virtualKey - VK_A));
    if (virtualKey >= VK_0 && virtualKey <= VK_9) return static_cast<char>('0' + (virtualKey - VK_0));
    switch (virtualKey) {
        case VK_SPACE: return ' ';
        case VK_OEM_1: return ';';
        case VK_OEM_PLUS: return '=';
        case VK_OEM_COMMA: return ',';
        case VK_OEM_MINUS: return '-';
        case VK_OEM_PERIOD: return '.';
        case VK_OEM_2: return '/';
        case VK_OEM_3: return '`';
        case VK_OEM_4: return '[';
        case VK_OEM_5: return '\\';
        case VK_OEM_6: return ']';
        case VK_OEM_7: return '\'';
        case VK_OEM_102: return '\\';
        default: return 0;
    }
}

}  // namespace pled
