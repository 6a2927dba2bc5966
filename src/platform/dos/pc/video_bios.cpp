// The video BIOS (INT 10h): modes, the cursor's shape and place, scrolling a
// window, and the font information of an EGA or VGA.
#include <algorithm>

#include "platform/dos/pc/state.h"

namespace pled::pc {
namespace {

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

int columns_of(uint8_t mode) {
    switch (mode) {
        case 0: case 1: case 4: case 5: case 0x0D: case 0x13: return 40;
        default: return 80;
    }
}

// Mode 7 is granted to the MDA alone; video_bios ignores a request for a mode refused here,
// leaving the screen and the current mode as they were.
bool adapter_has_mode(Adapter adapter, uint8_t mode) {
    switch (adapter) {
        case ADAPTER_MDA: return mode == 7;
        case ADAPTER_CGA: return mode <= 6;
        case ADAPTER_EGA: return mode <= 6 || (mode >= 0x0D && mode <= 0x10);
        case ADAPTER_VGA: return mode <= 6 || (mode >= 0x0D && mode <= 0x13);
    }
    return false;
}

int char_height_of(Adapter adapter) {
    switch (adapter) {
        case ADAPTER_CGA: return 8;
        case ADAPTER_MDA:
        case ADAPTER_EGA: return 14;
        case ADAPTER_VGA: return 16;
    }
    return 16;
}

// A cell is two bytes, the character and then its attribute: row 1, column 2 of an 80-column
// screen is at offset 164. Nothing is checked here, so the caller keeps row and column on the
// screen.
uint8_t* cell(int row, int column) {
    const State& s = state();
    return far_pointer(s.mode == 7 ? MONOCHROME_SEGMENT : COLOUR_SEGMENT,
                       static_cast<uint16_t>((row * s.columns + column) * 2));
}

// Scrolls the window up (or down) by `lines`; 0 clears it. The corners are
// held to the screen.
void scroll(Registers& r, bool down) {
    const State& s = state();
    if (!is_text_mode(s.mode)) return;
    // The registers are unsigned, so only the upper bound needs holding: a DH of 255 becomes row
    // 24 on a 25-row screen.
    const int top = std::min<int>(r.ch(), s.rows - 1);
    const int left = std::min<int>(r.cl(), s.columns - 1);
    const int bottom = std::min<int>(r.dh(), s.rows - 1);
    const int right = std::min<int>(r.dl(), s.columns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    int lines = r.al();
    // From here lines is 1 to height; at height no row has a source inside the window, so all of
    // it is blanked.
    if (lines == 0 || lines > height) lines = height;
    const uint8_t attribute = r.bh();
    // Rows are taken in the order that reads each source before it is overwritten: from the top
    // when scrolling up, from the bottom when scrolling down. With rows 0 to 4 going up by 2, rows
    // 0 to 2 take 2 to 4, and rows 3 and 4 are blanked.
    for (int step = 0; step < height; ++step) {
        const int row = down ? bottom - step : top + step;
        const int from = down ? row - lines : row + lines;
        for (int column = left; column <= right; ++column) {
            uint8_t* to = cell(row, column);
            // Tested against the window, not the screen, so that text outside it is never drawn
            // in.
            if (from >= top && from <= bottom) {
                const uint8_t* source = cell(from, column);
                to[0] = source[0];
                to[1] = source[1];
            } else {
                to[0] = ' ';
                to[1] = attribute;
            }
        }
    }
}

}  // namespace

// Takes the mode as given: the check against the adapter is made in video_bios.
void set_video_mode(uint8_t mode) {
    State& s = state();
    s.mode = mode;
    s.columns = columns_of(mode);
    s.rows = mode == 0x11 || mode == 0x12 ? 30 : 25;
    s.charHeight = char_height_of(s.machine.adapter);
    s.cursorShape = mode == 7 ? 0x0B0C : 0x0607;
    s.cursorRow = 0;
    s.cursorColumn = 0;
    if (is_text_mode(mode)) {
        uint8_t* screen = far_pointer(mode == 7 ? MONOCHROME_SEGMENT : COLOUR_SEGMENT, 0);
        // Clears more than the visible page, which is 4000 bytes at 80 by 25.
        const int size = mode == 7 ? 0x1000 : 0x4000;
        for (int i = 0; i < size; i += 2) {
            screen[i] = ' ';
            screen[i + 1] = 0x07;
        }
    }
}

void video_bios(Registers& r) {
    State& s = state();
    switch (r.ah()) {
        case 0x00: {
            // The top bit is dropped: 0x83 sets mode 3 and clears the screen just as 3 does.
            const uint8_t mode = r.al() & 0x7F;
            if (!s.machine.modeFixed && adapter_has_mode(s.machine.adapter, mode)) set_video_mode(mode);
            break;
        }
        case 0x01:
            s.cursorShape = r.cx;
            break;
        case 0x02:
            // Only page 0 is kept; a move on another page changes nothing.
            if (r.bh() == 0) {
                s.cursorRow = r.dh();
                s.cursorColumn = r.dl();
                if (s.machine.host.show_screen) s.machine.host.show_screen();
            }
            break;
        case 0x03:
            r.cx = s.cursorShape;
            r.set_dh(s.cursorRow);
            r.set_dl(s.cursorColumn);
            break;
        case 0x06: scroll(r, false); break;
        case 0x07: scroll(r, true); break;
        case 0x0F:
            r.set_al(s.mode);
            r.set_ah(static_cast<uint8_t>(s.columns));
            r.set_bh(0);
            break;
        case 0x11:
            // Only an EGA or VGA BIOS knows the font service; another leaves
            // the registers as they were.
            if (r.al() == 0x30 && s.machine.adapter >= ADAPTER_EGA) {
                // DL gets the number of the last row, not the count: 24 for 25 rows.
                r.cx = static_cast<uint16_t>(s.charHeight);
                r.set_dl(static_cast<uint8_t>(s.rows - 1));
            }
            break;
        default: break;
    }
}

}  // namespace pled::pc
