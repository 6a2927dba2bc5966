#include "screen/console_ops.h"

#include <cstdio>

#include "core/helpers.h"
#include "profile/colours.h"
#include "screen/panel.h"

namespace pled {
namespace {

// The panel needs a title row, a command row, one text row and a status row,
// and at least one column of text beside the prefix area. A console reported
// smaller than that is drawn as if it had this size; the console clips.
constexpr int kMinimumColumns = PREFIX_WIDTH + 1;
constexpr int kMinimumRows = 4;

constexpr int kInsertCursorSize = 50;
constexpr int kLargeNormalCursorSize = 25;
constexpr int kSmallNormalCursorSize = 15;
constexpr int kLargeCursorFromLastRow = 40;

// What the user is told when the console cannot be opened, and the exit
// code, the same on every system; the system's own detail line follows.
const char kNoWindow[] = "Unable to open window for editor!\n";
const char kTypeUndetermined[] = "\nThe display type/mode cannot be determined!\n";
const char kTypeUnsupported[] = "\nSorry. This display type not supported!\n";
// The DOS program is refused a 40-column or graphics mode in its own words.
const char kModeUnsupported[] = "Sorry! 40 wide display or graphics not supported.\n";

struct ConsoleFailureReport {
    ConsoleFailure failure;
    int number;          // shown as [nnn] before the text; 0: none
    const char* texts[2];
    int exitCode;
};
constexpr ConsoleFailureReport kConsoleFailures[] = {
    {CONSOLE_NO_TERMINAL, 1, {kNoWindow, ""}, 8},
    {CONSOLE_TYPE_UNKNOWN, 0, {kTypeUndetermined, kTypeUnsupported}, 1},
    {CONSOLE_TYPE_UNSUPPORTED, 0, {DOS_PROGRAM ? kModeUnsupported : kTypeUnsupported, ""}, 1},
    {CONSOLE_MODE_REFUSED, 2, {kNoWindow, ""}, 8},
    {CONSOLE_SETUP_FAILED, 3, {kNoWindow, ""}, 8},
    {CONSOLE_CURSOR_UNKNOWN, 4, {kNoWindow, ""}, 8},
};

int report_console_failure(ConsoleFailure failure) {
    for (const ConsoleFailureReport& report : kConsoleFailures) {
        if (report.failure != failure) continue;
        if (report.number) std::printf("[%03d] ", report.number);
        for (const char* text : report.texts) std::fputs(text, stdout);
        const char* detail = console_failure_detail();
        if (detail && *detail) std::printf("%s\n", detail);
        std::fflush(stdout);
        return report.exitCode;
    }
    return 8;
}

void take_geometry(int columns, int rows) {
    if (columns < kMinimumColumns) columns = kMinimumColumns;
    if (rows < kMinimumRows) rows = kMinimumRows;
    editor.screenWidth = columns;
    editor.textWidth = columns - PREFIX_WIDTH;
    editor.lastRow = rows - 1;
    editor.normalCursorSize =
        editor.lastRow >= kLargeCursorFromLastRow ? kLargeNormalCursorSize : kSmallNormalCursorSize;
    editor.insertCursorSize = kInsertCursorSize;
}

}  // namespace

int open_console() {
    ConsoleInfo info{};
    const ConsoleFailure failure = console_open(info);
    if (failure == CONSOLE_OUT_OF_MEMORY) return CONSOLE_OUT_OF_MEMORY;
    if (failure != CONSOLE_OPENED) return report_console_failure(failure);
    take_geometry(info.columns, info.rows);
    // A console that shows colours by their RGB values takes them from the
    // colour table.
    uint32_t rgb[COLOUR_COUNT];
    for (int value = 0; value < COLOUR_COUNT; ++value) rgb[value] = colour_rgb(value);
    console_set_palette(rgb);
    editor.startAttribute = info.startAttribute;
    editor.monochrome = info.monochrome;
    editor.consoleCharset = info.charset;
    editor.charsetUtf8 = info.charset == CHARSET_UTF8;
    return 0;
}

uint8_t cell_attribute(ColourElement foreground, ColourElement background) {
    return static_cast<uint8_t>(((editor.colourValues[background] & 0x0F) << 4) |
                                (editor.colourValues[foreground] & 0x0F));
}

void write_cells(int column, int row, const char* chars, int length, ColourElement foreground,
                 ColourElement background) {
    if (row < 0 || row > editor.lastRow || length <= 0) return;
    // Cells left of the screen are dropped, and a row never wraps into the next.
    if (column < 0) {
        chars -= column;
        length += column;
        column = 0;
    }
    if (column + length > editor.screenWidth) length = editor.screenWidth - column;
    if (length <= 0) return;
    console_write(column, row, chars, length, cell_attribute(foreground, background));
}

void write_shaped_cells(int column, int row, const char* chars, const uint8_t* shapes, int length,
                        ColourElement foreground, ColourElement background) {
    if (row < 0 || row > editor.lastRow || length <= 0) return;
    if (column < 0) {
        chars -= column;
        shapes -= column;
        length += column;
        column = 0;
    }
    if (column + length > editor.screenWidth) length = editor.screenWidth - column;
    if (length <= 0) return;
    console_write_shaped(column, row, chars, shapes, length, cell_attribute(foreground, background));
}

void place_cursor(int column, int row, bool insertMode) {
    console_place_cursor(column, row, insertMode ? editor.insertCursorSize : editor.normalCursorSize);
}

void clear_screen() { console_clear(editor.startAttribute); }

void restore_console() {
    clear_screen();
    place_cursor(0, 0, false);
    console_flush();
    console_close();
}

void warning_sound() { console_beep(); }

void warning_beep() {
    if (!(editor.optionFlags & BEEP_OFF)) warning_sound();
}
void show_now() { console_flush(); }

InputEvent read_event() {
    // The panel drawn for the last event is shown before the editor waits.
    console_flush();
    return console_read_event();
}

char key_character(uint16_t virtualKey) { return console_key_character(virtualKey); }

MessageId resize_console(int columns, int rows) {
    if (columns < kMinimumColumns) columns = kMinimumColumns;
    char* buffer = nullptr;
    if (allocate_zeroed(&buffer, static_cast<size_t>(columns) + 4)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        editor.displayFlags |= REDRAW_ALL;
        return MSG_RAN_OUT_OF_MEMORY;
    }
    release(editor.rowBuffer);
    editor.rowBuffer = buffer;
    take_geometry(columns, rows);
    editor.displayFlags |= REDRAW_ALL;
    // The cursor stays where it was in the text; the view moves to show it.
    if (editor.currentItem) {
        keep_column_in_view(VIEW_APPLY);
        keep_line_in_view();
    }
    keep_command_cursor_in_view();
    return MSG_NONE;
}

}  // namespace pled
