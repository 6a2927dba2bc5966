// The console of the DOS program: the text screen written straight into
// video memory, the cursor and the screen's clearing by the video BIOS, the
// keys from the keyboard BIOS, the chirp of the PC speaker, and the
// Ctrl-Break and critical-error interrupts taken over, so that neither can
// end or interrupt the editor.
#include "platform/console.h"

#include <cstring>

#include "platform/dos/keys.h"
#include "platform/dos/pc.h"

namespace pled {
namespace {

using pc::Registers;

struct DosConsole {
    uint16_t videoSegment = 0xB800;
    int screenWidth = 80;  // the editor's text width is 7 less, as on every console
    int lastRow = 24;
    uint16_t normalCursorShape = 0x0507;
    uint16_t insertCursorShape = 0x0307;
    uint8_t keyReadService = 0x00;
    uint8_t shiftStateService = 0x02;
    bool monochrome = false;
};
DosConsole dosConsole;
pc::InterruptHandler previousCriticalHandler = nullptr;

// The cursor of insert mode is the larger one; the editor asks for it with
// the larger size.
constexpr int kInsertSizeFrom = 50;
// The tones of the chirp: timer divisors of about 1.17, 1.36 and 1.62 kHz.
constexpr uint16_t kChirpDivisors[] = {1024, 880, 736};
constexpr int kChirpSteps = 40;

constexpr uint16_t PORT_TIMER0 = 0x40;
constexpr uint16_t PORT_TIMER2 = 0x42;
constexpr uint16_t PORT_TIMER_CONTROL = 0x43;
constexpr uint16_t PORT_SPEAKER = 0x61;

uint8_t current_mode(int* columns) {
    Registers r;
    r.set_ah(0x0F);
    pc::interrupt(0x10, r);
    if (columns) *columns = r.ah();
    return r.al();
}

// Ctrl-Break and Ctrl-C end nothing.
void ignore_break(Registers&) {}

// A disk error is answered with ignore: DOS gives the call back to the
// editor, which tells the failure in its own words. Any other critical
// error is the previous handler's.
void answer_critical_error(Registers& r) {
    if (!(r.ah() & 0x80)) {
        r.set_al(0);
        return;
    }
    if (previousCriticalHandler) previousCriticalHandler(r);
}

void set_vector(uint8_t number, pc::InterruptHandler handler) {
    Registers r;
    r.set_ah(0x25);
    r.set_al(number);
    r.vector = handler;
    pc::interrupt(0x21, r);
}

pc::InterruptHandler vector(uint8_t number) {
    Registers r;
    r.set_ah(0x35);
    r.set_al(number);
    pc::interrupt(0x21, r);
    return r.vector;
}

// An enhanced keyboard BIOS takes a key word into its buffer and gives it
// back with its own read service; the keys typed ahead go with the test.
bool enhanced_keyboard() {
    Registers store;
    store.set_ah(0x05);
    store.cx = 0xFFFF;
    pc::interrupt(0x16, store);
    for (int read = 0; read < 16; ++read) {
        // Only a key that is there is read, so that the test never waits.
        Registers check;
        check.set_ah(0x11);
        check.zero = true;
        pc::interrupt(0x16, check);
        if (check.zero) return false;
        Registers key;
        key.set_ah(0x10);
        pc::interrupt(0x16, key);
        if (key.ax == 0xFFFF) return true;
    }
    return false;
}

// The top five bits of timer channel 0's count, latched and read low byte first.
uint8_t timer_top_bits() {
    pc::port_out(PORT_TIMER_CONTROL, 0x00);
    pc::port_in(PORT_TIMER0);
    return static_cast<uint8_t>(pc::port_in(PORT_TIMER0) >> 3);
}

void write_console_text(const char* text) {
    Registers r;
    r.set_ah(0x40);
    r.bx = 1;
    r.cx = static_cast<uint16_t>(std::strlen(text));
    r.dsdx = const_cast<char*>(text);
    pc::interrupt(0x21, r);
}

}  // namespace

ConsoleFailure console_open(ConsoleInfo& info) {
    DosConsole c;
    // A graphics mode, or a text mode the editor does not know, becomes the
    // 80 x 25 colour text mode; a 40-column mode is refused as it is.
    const uint8_t found = current_mode(nullptr);
    if (found > 3 && found != 7) {
        Registers r;
        r.ax = 0x0003;
        pc::interrupt(0x10, r);
    }
    int columns = 0;
    const uint8_t mode = current_mode(&columns);
    if (mode == 2) {
        c.monochrome = true;
    } else if (mode == 7) {
        c.videoSegment = 0xB000;
        c.normalCursorShape = 0x0A0C;
        c.insertCursorShape = 0x060C;
        c.monochrome = true;
    } else if (mode != 3) {
        return CONSOLE_TYPE_UNSUPPORTED;
    }
    c.screenWidth = columns;
    c.lastRow = 24;

    // An EGA or VGA BIOS tells the rows and the character height; another
    // leaves CL as it was.
    Registers font;
    font.ax = 0x1130;
    font.set_bh(0);
    font.set_cl(0xFF);
    pc::interrupt(0x10, font);
    if (font.cl() != 0xFF) {
        c.lastRow = font.dl();
        if (c.videoSegment == 0xB000) {
            const uint8_t height = font.cl();
            c.normalCursorShape = static_cast<uint16_t>(((height - 2) << 8) | height);
            c.insertCursorShape = static_cast<uint16_t>(((height / 2 - 1) << 8) | height);
        }
    }
    if (enhanced_keyboard()) {
        c.keyReadService = 0x10;
        c.shiftStateService = 0x12;
    }
    set_vector(0x23, ignore_break);
    previousCriticalHandler = vector(0x24);
    set_vector(0x24, answer_critical_error);

    dosConsole = c;
    info.columns = c.screenWidth;
    info.rows = c.lastRow + 1;
    info.startAttribute = 0x07;
    info.monochrome = c.monochrome;
    info.charset = CHARSET_CODE_PAGE_ONLY;  // the PC shows its code page alone
    return CONSOLE_OPENED;
}

const char* console_failure_detail() { return ""; }

// Straight into video memory: the character, then its attribute.
void console_write(int column, int row, const char* chars, int length, uint8_t attribute) {
    const DosConsole& c = dosConsole;
    if (row < 0 || row > c.lastRow || column < 0 || column >= c.screenWidth) return;
    if (column + length > c.screenWidth) length = c.screenWidth - column;
    uint8_t* cell = pc::far_pointer(c.videoSegment, static_cast<uint16_t>((row * c.screenWidth + column) * 2));
    for (int i = 0; i < length; ++i) {
        cell[2 * i] = static_cast<uint8_t>(chars[i]);
        cell[2 * i + 1] = attribute;
    }
}

// The PC's text mode has its code page and nothing else: every byte shows
// as its glyph.
void console_write_shaped(int column, int row, const char* chars, const uint8_t*, int length, uint8_t attribute) {
    console_write(column, row, chars, length, attribute);
}

void console_place_cursor(int column, int row, int sizePercent) {
    Registers shape;
    shape.set_ah(0x01);
    shape.cx = sizePercent >= kInsertSizeFrom ? dosConsole.insertCursorShape : dosConsole.normalCursorShape;
    pc::interrupt(0x10, shape);
    Registers place;
    place.set_ah(0x02);
    place.set_bh(0);
    place.set_dh(static_cast<uint8_t>(row));
    place.set_dl(static_cast<uint8_t>(column));
    pc::interrupt(0x10, place);
}

// The window from row 0, column 0 to row 80, column 80: the BIOS holds it
// to the screen.
void console_clear(uint8_t attribute) {
    Registers r;
    r.ax = 0x0700;
    r.set_bh(attribute);
    r.cx = 0x0000;
    r.dx = 0x5050;
    pc::interrupt(0x10, r);
}

void console_flush() {}
void console_set_palette(const uint32_t[16]) {}
void console_suspend() {}
void console_resume() {}
void console_set_clipboard(const char*, size_t) {}
// The handlers stay until the program ends; DOS puts the vectors back then.
void console_close() {}

void console_wait_for_enter(const char* prompt) {
    write_console_text(prompt);
    for (;;) {
        Registers r;
        r.set_ah(0x08);
        pc::interrupt(0x21, r);
        if (r.al() == 0x0D) break;
    }
    write_console_text("\r\n");
}

// A short rising chirp: three tones of 40 steps each, a step being a change
// of the top five bits of timer channel 0.
void console_beep() {
    pc::port_out(PORT_SPEAKER, static_cast<uint8_t>(pc::port_in(PORT_SPEAKER) | 0x03));
    for (uint16_t divisor : kChirpDivisors) {
        pc::port_out(PORT_TIMER_CONTROL, 0xB6);
        pc::port_out(PORT_TIMER2, static_cast<uint8_t>(divisor));
        pc::port_out(PORT_TIMER2, static_cast<uint8_t>(divisor >> 8));
        for (int step = 0; step < kChirpSteps; ++step) {
            const uint8_t top = timer_top_bits();
            while (timer_top_bits() == top) {
            }
        }
    }
    pc::port_out(PORT_SPEAKER, static_cast<uint8_t>(pc::port_in(PORT_SPEAKER) & ~0x03));
}

InputEvent console_read_event() {
    Registers key;
    key.set_ah(dosConsole.keyReadService);
    pc::interrupt(0x16, key);
    Registers shift;
    shift.set_ah(dosConsole.shiftStateService);
    pc::interrupt(0x16, shift);
    return event_of_key_word(key.ax, shift.al());
}

// The BIOS gives the character with Shift and Caps Lock already applied.
char console_key_character(uint16_t) { return 0; }

}  // namespace pled
