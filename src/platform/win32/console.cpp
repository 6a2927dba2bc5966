// The console of pled32 on the Windows console: the editor draws on a screen
// buffer of its own, shown in place of the user's while the panel is up, and
// reads one input record at a time. The Windows calls are in console_api.cpp.
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/session.h"
#include "platform/win32/console_api.h"
#include "platform/win32/console_records.h"

namespace pled {
namespace {

char failureDetail[160] = "";

struct Panel {
    bool open = false;
    bool suspended = false;
    int columns = 0;
    int rows = 0;
    bool resizePending = false;  // a new size seen while the console was given back
    // A record read when the window was found to have a new size: the size
    // is told first, then the record.
    bool holding = false;
    wincon::Record held{};
    // The further presses of a key that the console told in one record.
    int repeats = 0;
    InputEvent repeated{};
};

Panel panel;

void note_error(const char* what, unsigned long error) {
    std::snprintf(failureDetail, sizeof failureDetail, "%s (Windows error %lu)", what, error);
}

InputEvent resize_event() {
    InputEvent event{};
    event.kind = EVENT_RESIZE;
    event.columns = panel.columns;
    event.rows = panel.rows;
    return event;
}

// Follows the window on the editor's buffer; true when the panel's size changed.
bool follow_size() {
    int columns = 0;
    int rows = 0;
    if (!wincon::panel_window_size(columns, rows)) return false;
    wincon::ScreenFacts facts{columns, rows, columns, rows, 0};
    PanelSize size{};
    if (!panel_size_for_screen(facts, size)) {
        // Larger than a panel can be: it is drawn in the largest one.
        size.columns = columns > PANEL_MAX_COLUMNS ? PANEL_MAX_COLUMNS : columns;
        size.rows = rows > PANEL_MAX_ROWS ? PANEL_MAX_ROWS : rows;
        if (size.columns <= 0 || size.rows <= 0) return false;
    }
    if (size.columns == panel.columns && size.rows == panel.rows) return false;
    panel.columns = size.columns;
    panel.rows = size.rows;
    return true;
}

}  // namespace

ConsoleFailure console_open(ConsoleInfo& info) {
    failureDetail[0] = '\0';
    if (panel.open) return CONSOLE_OPENED;
    wincon::ScreenFacts facts{};
    unsigned long error = 0;
    switch (wincon::open(facts, error)) {
        case wincon::OPEN_DONE:
            break;
        case wincon::OPEN_NO_CONSOLE:
            std::snprintf(failureDetail, sizeof failureDetail,
                          "Standard input and output must be the console: start pled32 without redirection");
            return CONSOLE_NO_TERMINAL;
        case wincon::OPEN_MODE_REFUSED:
            note_error("The console input refused the raw mode", error);
            return CONSOLE_MODE_REFUSED;
        case wincon::OPEN_NO_CURSOR_INFO:
            note_error("The console cursor cannot be read", error);
            return CONSOLE_CURSOR_UNKNOWN;
        default:
            note_error("The console screen buffer cannot be read", error);
            return CONSOLE_SETUP_FAILED;
    }
    PanelSize size{};
    if (!panel_size_for_screen(facts, size)) {
        wincon::close();
        std::snprintf(failureDetail, sizeof failureDetail,
                      "The console window of %d columns and %d rows is larger than the editor's %d by %d",
                      facts.windowColumns, facts.windowRows, PANEL_MAX_COLUMNS, PANEL_MAX_ROWS);
        return CONSOLE_SETUP_FAILED;
    }
    if (!wincon::show_panel_buffer(size.columns, size.rows, facts.attribute, error)) {
        wincon::close();
        note_error("The console cannot show a screen buffer for the editor", error);
        return CONSOLE_SETUP_FAILED;
    }
    panel = Panel{};
    panel.open = true;
    panel.columns = size.columns;
    panel.rows = size.rows;
    info.columns = size.columns;
    info.rows = size.rows;
    info.startAttribute = static_cast<uint8_t>(facts.attribute & 0xFF);
    // The Windows console always shows colours.
    info.monochrome = false;
    return CONSOLE_OPENED;
}

const char* console_failure_detail() { return failureDetail; }

void console_write(int column, int row, const char* chars, int length, uint8_t attribute) {
    if (!panel.open || row < 0 || row >= panel.rows || column < 0 || column >= panel.columns) return;
    if (column + length > panel.columns) length = panel.columns - column;
    wincon::write_row(column, row, chars, length, attribute);
}

// The Windows console keeps the code-page display: every byte shows as its glyph.
void console_write_shaped(int column, int row, const char* chars, const uint8_t*, int length, uint8_t attribute) {
    console_write(column, row, chars, length, attribute);
}

void console_place_cursor(int column, int row, int sizePercent) {
    if (panel.open) wincon::set_cursor(column, row, sizePercent);
}

void console_clear(uint8_t attribute) {
    if (panel.open) wincon::fill_rows(panel.rows, panel.columns, attribute);
}

// Every cell is written to the screen buffer as it is drawn.
void console_flush() {}

// The console shows its sixteen colours as the user set them up.
void console_set_palette(const uint32_t[16]) {}

void console_suspend() {
    if (!panel.open || panel.suspended) return;
    wincon::give_back();
    panel.suspended = true;
}

void console_resume() {
    if (!panel.suspended) return;
    if (!wincon::take_back()) return;
    panel.suspended = false;
    // The other program may have changed the window; the editor's buffer
    // still holds every cell it drew.
    if (follow_size()) panel.resizePending = true;
}

void console_wait_for_enter(const char* prompt) { wincon::wait_for_enter(prompt); }

// The editor's clipboard is its own on this console: nothing is handed on.
void console_set_clipboard(const char*, size_t) {}

void console_close() {
    if (!panel.open) return;
    wincon::close();
    panel = Panel{};
}

void console_beep() {
    if (panel.open) wincon::beep();
}

InputEvent console_read_event() {
    InputEvent event{};
    if (!panel.open || panel.suspended) return event;
    if (panel.resizePending) {
        panel.resizePending = false;
        return resize_event();
    }
    if (panel.repeats > 0) {
        --panel.repeats;
        return panel.repeated;
    }
    wincon::Record record{};
    if (panel.holding) {
        record = panel.held;
        panel.holding = false;
    } else {
        // The editor's work between keys runs when it is due, also while
        // keys keep coming.
        for (;;) {
            run_idle_work_if_due(wincon::steady_milliseconds());
            const int idle = idle_work_wait(wincon::steady_milliseconds());
            if (idle < 0 || wincon::wait_for_record(idle)) break;
        }
        record = wincon::read_record();
        // A window made smaller leaves the buffer as it was and sends no
        // record of its own: every record is a moment to look at it.
        if (record.kind != wincon::RECORD_NONE && record.kind != wincon::RECORD_BUFFER_SIZE && follow_size()) {
            panel.held = record;
            panel.holding = true;
            return resize_event();
        }
    }
    switch (record.kind) {
        case wincon::RECORD_KEY: {
            const InputEvent key = key_event_from_record(record.key);
            // A key held down faster than the editor reads may come as one
            // record with its count of presses: each is a press.
            if (key.kind == EVENT_KEY && key.keyDown && record.key.repeatCount > 1) {
                panel.repeated = key;
                panel.repeats = record.key.repeatCount - 1;
            }
            return key;
        }
        case wincon::RECORD_BUFFER_SIZE:
            // The record tells the buffer's size; the panel follows the window.
            if (follow_size()) return resize_event();
            event.kind = EVENT_OTHER;
            return event;
        case wincon::RECORD_OTHER:
            event.kind = EVENT_OTHER;
            return event;
        case wincon::RECORD_NONE:
            break;
    }
    // The console is gone: as at a hangup, it is given back and the program ends.
    console_close();
    std::_Exit(129);
}

char console_key_character(uint16_t virtualKey) {
    return key_character_from_mapping(wincon::map_virtual_key(virtualKey));
}

}  // namespace pled
