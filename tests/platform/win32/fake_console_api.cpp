/*
 * Carries out the console calls on one plain Console value, so that the layer above can be driven
 * and watched without Windows. Tests set what opening reports, the window size and the waiting
 * records; the functions hand these out and note the panel, cells, cursor and beeps they were
 * asked for. The cells have no rows until show_panel_buffer has run, so drawing has to come after
 * it.
 */
#include "fake_console_api.h"

namespace pled::wincon {
namespace fake {
namespace {
Console state;
}
// Assigns into the same object, so a reference taken earlier from console() stays valid and sees
// the fresh values.
Console& reset() { return state = Console{}; }
Console& console() { return state; }
}  // namespace fake

using fake::state;

OpenStep open(ScreenFacts& facts, unsigned long& error) {
    error = state.openResult == OPEN_DONE ? 0 : 6;
    // A failed open leaves facts untouched and opened false.
    if (state.openResult != OPEN_DONE) return state.openResult;
    facts = state.facts;
    state.opened = true;
    return OPEN_DONE;
}

bool show_panel_buffer(int columns, int rows, uint16_t, unsigned long& error) {
    if (!state.panelBufferWorks) {
        error = 5;
        return false;
    }
    state.panelShown = true;
    state.panelColumns = columns;
    state.panelRows = rows;
    // Dots and zero attributes differ from the blanks fill_rows writes, so cells that were never
    // cleared can be told apart.
    state.cells.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
    state.attributes.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '\0'));
    return true;
}

bool panel_window_size(int& columns, int& rows) {
    columns = state.windowColumns;
    rows = state.windowRows;
    return true;
}

void write_row(int column, int row, const char* chars, int length, uint8_t attribute) {
    for (int i = 0; i < length; ++i) {
        // A write past the buffer is a fault of the layer above.
        state.cells.at(static_cast<size_t>(row)).at(static_cast<size_t>(column + i)) = chars[i];
        state.attributes.at(static_cast<size_t>(row)).at(static_cast<size_t>(column + i)) = static_cast<char>(attribute);
    }
}

void fill_rows(int rows, int columns, uint8_t attribute) {
    for (int row = 0; row < rows; ++row) {
        state.cells.at(static_cast<size_t>(row)) = std::string(static_cast<size_t>(columns), ' ');
        state.attributes.at(static_cast<size_t>(row)) = std::string(static_cast<size_t>(columns), static_cast<char>(attribute));
    }
}

void set_cursor(int column, int row, int sizePercent) {
    state.cursorColumn = column;
    state.cursorRow = row;
    state.cursorSize = sizePercent;
}

// The records are all there at once: nothing is waited for, and no time passes.
bool wait_for_record(int) { return true; }
int64_t steady_milliseconds() { return 0; }

Record read_record() {
    // An empty queue gives a default record at once instead of blocking.
    if (state.records.empty()) return Record{};
    const Record record = state.records.front();
    state.records.pop_front();
    return record;
}

uint32_t map_virtual_key(uint16_t virtualKey) { return virtualKey; }

void beep() { ++state.beeps; }

void give_back() { state.givenBack = true; }

bool take_back() {
    state.givenBack = false;
    return true;
}

void wait_for_enter(const char*) {}

// Cells, beeps and unread records are kept, so a test can still look at them after closing.
void close() {
    state.opened = false;
    state.panelShown = false;
    state.givenBack = false;
}

}  // namespace pled::wincon
