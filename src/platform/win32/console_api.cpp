// The Windows console calls of pled32. This file includes <windows.h> and
// nothing of the editor but the plain interface of console_api.h.
#include <windows.h>

#include <cstring>

#include "platform/win32/console_api.h"

namespace pled::wincon {
namespace {

// Window and mouse events only: no line input, no echo, and Ctrl+C is a key.
constexpr DWORD kRawInputMode = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT;

struct Console {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;  // the user's screen buffer
    HANDLE panel = INVALID_HANDLE_VALUE;   // the editor's own
    DWORD savedInputMode = 0;
    bool open = false;
    bool givenBack = false;
};

Console console;

// Whether the panel is drawn on a buffer of the editor's own, not the user's.
bool own_buffer() { return console.panel != INVALID_HANDLE_VALUE && console.panel != console.output; }

COORD cell(int column, int row) {
    COORD at;
    at.X = static_cast<SHORT>(column);
    at.Y = static_cast<SHORT>(row);
    return at;
}

SMALL_RECT top_left_window(int columns, int rows) {
    SMALL_RECT window;
    window.Left = 0;
    window.Top = 0;
    window.Right = static_cast<SHORT>(columns - 1);
    window.Bottom = static_cast<SHORT>(rows - 1);
    return window;
}

bool is_console(HANDLE handle, DWORD* mode) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, mode);
}

// Ctrl+C is a key while the panel is up; Ctrl+Break, and Ctrl+C while the
// console is given to another program, must not end the editor and lose its
// files. The console's closing and the end of the session end it as usual.
BOOL WINAPI on_console_control(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

OpenStep open(ScreenFacts& facts, unsigned long& error) {
    error = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    // A redirected handle is valid but no console.
    if (!is_console(input, &inputMode) || !is_console(output, &outputMode)) {
        error = GetLastError();
        return OPEN_NO_CONSOLE;
    }
    if (!SetConsoleMode(input, kRawInputMode)) {
        error = GetLastError();
        return OPEN_MODE_REFUSED;
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    OpenStep failed = OPEN_DONE;
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        failed = OPEN_NO_BUFFER_INFO;
    } else if (!GetConsoleCursorInfo(output, &cursor)) {
        failed = OPEN_NO_CURSOR_INFO;
    }
    if (failed != OPEN_DONE) {
        error = GetLastError();
        SetConsoleMode(input, inputMode);
        return failed;
    }
    // File names typed on the console reach the file system unchanged.
    SetFileApisToOEM();
    facts.bufferColumns = info.dwSize.X;
    facts.bufferRows = info.dwSize.Y;
    facts.windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
    facts.windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
    facts.attribute = info.wAttributes;
    console.input = input;
    console.output = output;
    console.savedInputMode = inputMode;
    console.open = true;
    console.givenBack = false;
    SetConsoleCtrlHandler(on_console_control, TRUE);
    return OPEN_DONE;
}

namespace {

// A console that cannot show a second buffer, and whose buffer is no
// larger than its window, is drawn on directly.
bool draw_on_users_buffer(int columns, int rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console.output, &info) || info.dwSize.X != columns || info.dwSize.Y != rows) {
        return false;
    }
    console.panel = console.output;
    return true;
}

}  // namespace

bool show_panel_buffer(int columns, int rows, uint16_t attribute, unsigned long& error) {
    HANDLE panel = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (panel == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return draw_on_users_buffer(columns, rows);
    }
    // The window is made no larger than the buffer first: a buffer cannot be
    // smaller than its window.
    SMALL_RECT window = top_left_window(columns, rows);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(panel, &info) &&
        (info.srWindow.Right - info.srWindow.Left + 1 > columns || info.srWindow.Bottom - info.srWindow.Top + 1 > rows)) {
        SetConsoleWindowInfo(panel, TRUE, &window);
    }
    if (!SetConsoleScreenBufferSize(panel, cell(columns, rows)) || !SetConsoleActiveScreenBuffer(panel)) {
        error = GetLastError();
        CloseHandle(panel);
        SetConsoleActiveScreenBuffer(console.output);
        return draw_on_users_buffer(columns, rows);
    }
    SetConsoleWindowInfo(panel, TRUE, &window);
    SetConsoleTextAttribute(panel, attribute);
    console.panel = panel;
    return true;
}

bool panel_window_size(int& columns, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console.panel, &info)) return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (own_buffer() && (info.dwSize.X > columns || info.dwSize.Y > rows)) {
        SMALL_RECT window = top_left_window(columns, rows);
        SetConsoleWindowInfo(console.panel, TRUE, &window);
        SetConsoleScreenBufferSize(console.panel, cell(columns, rows));
    }
    return true;
}

// A row is written as characters, then one attribute over the same cells.
void write_row(int column, int row, const char* chars, int length, uint8_t attribute) {
    if (console.panel == INVALID_HANDLE_VALUE || length <= 0) return;
    DWORD written = 0;
    WriteConsoleOutputCharacterA(console.panel, chars, static_cast<DWORD>(length), cell(column, row), &written);
    FillConsoleOutputAttribute(console.panel, attribute, static_cast<DWORD>(length), cell(column, row), &written);
}

void fill_rows(int rows, int columns, uint8_t attribute) {
    if (console.panel == INVALID_HANDLE_VALUE) return;
    for (int row = 0; row < rows; ++row) {
        DWORD written = 0;
        FillConsoleOutputCharacterA(console.panel, ' ', static_cast<DWORD>(columns), cell(0, row), &written);
        FillConsoleOutputAttribute(console.panel, attribute, static_cast<DWORD>(columns), cell(0, row), &written);
    }
}

void set_cursor(int column, int row, int sizePercent) {
    if (console.panel == INVALID_HANDLE_VALUE) return;
    CONSOLE_CURSOR_INFO cursor;
    cursor.dwSize = static_cast<DWORD>(sizePercent < 1 ? 1 : sizePercent > 100 ? 100 : sizePercent);
    cursor.bVisible = TRUE;
    SetConsoleCursorInfo(console.panel, &cursor);
    SetConsoleCursorPosition(console.panel, cell(column, row));
}

bool wait_for_record(int milliseconds) {
    const DWORD waited =
        WaitForSingleObject(console.input, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
    return waited != WAIT_TIMEOUT;
}

int64_t steady_milliseconds() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0) {
        return static_cast<int64_t>(GetTickCount());
    }
    return static_cast<int64_t>(count.QuadPart / frequency.QuadPart * 1000 +
                                count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

Record read_record() {
    Record record{};
    INPUT_RECORD input;
    DWORD count = 0;
    for (;;) {
        if (!ReadConsoleInputA(console.input, &input, 1, &count)) return record;
        if (count == 1) break;
    }
    switch (input.EventType) {
        case KEY_EVENT: {
            const KEY_EVENT_RECORD& key = input.Event.KeyEvent;
            record.kind = RECORD_KEY;
            record.key.keyDown = key.bKeyDown != FALSE;
            record.key.repeatCount = key.wRepeatCount;
            record.key.virtualKey = key.wVirtualKeyCode;
            record.key.scanCode = key.wVirtualScanCode;
            record.key.character = static_cast<uint8_t>(key.uChar.AsciiChar);
            record.key.controlKeyState = key.dwControlKeyState;
            break;
        }
        case WINDOW_BUFFER_SIZE_EVENT:
            record.kind = RECORD_BUFFER_SIZE;
            record.columns = input.Event.WindowBufferSizeEvent.dwSize.X;
            record.rows = input.Event.WindowBufferSizeEvent.dwSize.Y;
            break;
        default:
            record.kind = RECORD_OTHER;
            break;
    }
    return record;
}

uint32_t map_virtual_key(uint16_t virtualKey) { return MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR); }

void beep() { MessageBeep(MB_ICONWARNING); }

void give_back() {
    if (!console.open || console.givenBack) return;
    if (own_buffer()) SetConsoleActiveScreenBuffer(console.output);
    SetConsoleMode(console.input, console.savedInputMode);
    console.givenBack = true;
}

bool take_back() {
    if (!console.open || !console.givenBack) return true;
    // The mode to give back next time is the one the console has now.
    DWORD mode = 0;
    if (GetConsoleMode(console.input, &mode)) console.savedInputMode = mode;
    if (!SetConsoleMode(console.input, kRawInputMode)) return false;
    if (own_buffer()) SetConsoleActiveScreenBuffer(console.panel);
    console.givenBack = false;
    return true;
}

void wait_for_enter(const char* prompt) {
    if (prompt) {
        DWORD written = 0;
        WriteConsoleA(console.output, prompt, static_cast<DWORD>(std::strlen(prompt)), &written, nullptr);
    }
    for (;;) {
        INPUT_RECORD input;
        DWORD count = 0;
        if (!ReadConsoleInputA(console.input, &input, 1, &count)) return;
        if (count == 1 && input.EventType == KEY_EVENT && input.Event.KeyEvent.bKeyDown &&
            (input.Event.KeyEvent.wVirtualKeyCode == VK_RETURN || input.Event.KeyEvent.uChar.AsciiChar == '\r')) {
            return;
        }
    }
}

void close() {
    if (!console.open) return;
    if (own_buffer()) {
        SetConsoleActiveScreenBuffer(console.output);
        CloseHandle(console.panel);
    }
    SetConsoleMode(console.input, console.savedInputMode);
    SetConsoleCtrlHandler(on_console_control, FALSE);
    console = Console{};
}

}  // namespace pled::wincon
