// The key records and screen buffers the Windows console reports, built with
// the values real Windows sends, and what the editor makes of them.
#include "platform/win32/console_records.h"

#include <gtest/gtest.h>

#include "platform/key_events.h"

namespace pled {
namespace {

using test::Ev;

// The console's control-key bits.
constexpr uint32_t RALT = 0x0001;
constexpr uint32_t LALT = 0x0002;
constexpr uint32_t LCTRL = 0x0008;
constexpr uint32_t SHIFT = 0x0010;
constexpr uint32_t NUM = 0x0020;
constexpr uint32_t CAPS = 0x0080;
constexpr uint32_t ENH = 0x0100;
constexpr uint32_t IME = 0x10000;  // an input method's bit above the known ones

// Builds a record with a repeat count of 1, pressed unless down is false. The arguments follow the
// order virtual key, scan code, character, control-key bits.
wincon::KeyRecord key(uint16_t vk, uint16_t scan, uint8_t character, uint32_t state, bool down = true) {
    return wincon::KeyRecord{down, 1, vk, scan, character, state};
}

struct RecordCase {
    const char* what;
    wincon::KeyRecord record;
    // The expected key, character and modifier bits; a fourth value of false marks a release.
    Ev event;
};

TEST(Win32KeyRecords, GiveTheEditorsKeyEvents) {
    // AltGr arrives as right Alt together with left Ctrl. When a printable character comes with
    // it, as '@' does with Q, those bits are dropped so that the key types instead of acting as a
    // chord; Num Lock stays but Caps Lock goes. With a control code or no character the bits stay,
    // and right Alt alone is plain Alt. A record with key 0 but a character gets the key code
    // 0xE7, so the character is not lost.
    const RecordCase cases[] = {
        {"letter", key('A', 0x1E, 'a', NUM), {'A', 'a', NUM}},
        {"Ctrl+C is a key, its character the control code", key('C', 0x2E, 0x03, LCTRL | NUM), {'C', 0x03, LCTRL | NUM}},
        {"Alt+M", key('M', 0x32, 'm', LALT), {'M', 'm', LALT}},
        {"right Alt alone (no AltGr layout) is Alt", key('M', 0x32, 'm', RALT), {'M', 'm', RALT}},
        {"Alt+Shift+3", key('3', 0x04, '#', LALT | SHIFT), {'3', '#', LALT | SHIFT}},
        {"Shift+F3", key(VK_F3, 0x3D, 0, SHIFT), {VK_F3, 0, SHIFT}},
        {"Ctrl+F5", key(VK_F5, 0x3F, 0, LCTRL), {VK_F5, 0, LCTRL}},
        {"grey Up carries the enhanced-key bit", key(VK_UP, 0x48, 0, ENH | NUM), {VK_UP, 0, ENH | NUM}},
        {"keypad 8 with Num Lock off is Up without it", key(VK_UP, 0x48, 0, 0), {VK_UP, 0, 0}},
        {"Alt+keypad 6 (Num Lock off)", key(VK_RIGHT, 0x4D, 0, LALT), {VK_RIGHT, 0, LALT}},
        {"keypad + with Num Lock", key(VK_ADD, 0x4E, '+', NUM), {VK_ADD, '+', NUM}},
        {"Esc gives its character", key(VK_ESCAPE, 0x01, 0x1B, 0), {VK_ESCAPE, 0x1B, 0}},
        {"Enter", key(VK_RETURN, 0x1C, '\r', 0), {VK_RETURN, '\r', 0}},
        {"Caps Lock stays on a plain key", key(VK_OEM_1, 0x27, ';', CAPS), {VK_OEM_1, ';', CAPS}},
        {"AltGr+Q types @ (German layout)", key('Q', 0x10, '@', RALT | LCTRL), {'Q', '@', 0}},
        {"AltGr+M types the micro sign (code page 850)", key('M', 0x32, 0xE6, RALT | LCTRL | NUM), {'M', 0xE6, NUM}},
        {"AltGr with Caps Lock: the layout's character", key('2', 0x03, 0xFD, RALT | LCTRL | CAPS), {'2', 0xFD, 0}},
        {"Ctrl+Alt typing a control code stays a chord", key('C', 0x2E, 0x03, LALT | LCTRL), {'C', 0x03, LALT | LCTRL}},
        {"AltGr on a key with no third level stays a chord", key('M', 0x32, 0, RALT | LCTRL), {'M', 0, RALT | LCTRL}},
        {"the dead key gives no character", key(VK_OEM_5, 0x29, 0, 0), {VK_OEM_5, 0, 0}},
        {"its letter then gives the accented one", key('A', 0x1E, 0x83, 0), {'A', 0x83, 0}},
        {"the left Ctrl Windows sends before AltGr", key(VK_CONTROL, 0x1D, 0, LCTRL), {VK_CONTROL, 0, LCTRL}},
        {"Alt released after a code Windows composed", key(VK_MENU, 0x38, 'A', NUM, false),
         Ev{VK_MENU, 'A', NUM, false}},
        {"key up", key('A', 0x1E, 'a', 0, false), Ev{'A', 'a', 0, false}},
        {"an input method's bits are dropped", key('A', 0x1E, 'a', IME | SHIFT), {'A', 'a', SHIFT}},
        {"a character no key types is typed as it came", key(0, 0, 0x82, 0), {0xE7, 0x82, 0}},
    };
    for (const RecordCase& c : cases) {
        // The kind is checked apart from the values, since a record can also give EVENT_OTHER.
        const InputEvent event = key_event_from_record(c.record);
        EXPECT_EQ(event.kind, EVENT_KEY) << c.what;
        EXPECT_EQ(test::ev_of(event), c.event) << c.what;
    }
}

TEST(Win32KeyRecords, ARecordWithNeitherKeyNorCharacterIsNoKey) {
    // Key 0 alone does not decide this: the same record with a character is a key event in the
    // table above. Without one, neither a press nor a release gives the editor anything to act on.
    EXPECT_EQ(key_event_from_record(key(0, 0, 0, 0)).kind, EVENT_OTHER);
    EXPECT_EQ(key_event_from_record(key(0, 0, 0, 0, false)).kind, EVENT_OTHER);
}

TEST(Win32KeyRecords, TheLayoutsMappingGivesTheUnshiftedCharacter) {
    const struct {
        uint32_t mapped;
        char character;
    } cases[] = {
        {'A', 'a'},           // a letter key is named by its capital
        {'1', '1'},
        {';', ';'},           // VK_OEM_1 on a US layout
        {0x8000005Eu, '^'},   // a dead key, marked in the top bit
        {0, 0},               // no character
        {0xE9, 0},            // the system's code page, not the console's
    };
    // Capitals become small letters, and the dead-key mark in the top bit is removed, so
    // 0x8000005E leaves 0x5E, which is '^'. A value above ASCII such as 0xE9 gives 0, because the
    // same byte may be another character in the console's code page.
    for (const auto& c : cases) EXPECT_EQ(key_character_from_mapping(c.mapped), c.character) << c.mapped;
}

TEST(Win32ScreenBuffer, ThePanelIsTheWindowWithinTheLimits) {
    // The facts list the buffer's columns and rows, then the window's, then the attribute. A
    // buffer of 9001 rows behind a window of 30 gives a panel of 30 rows; only a window reported
    // as 0 by 0 falls back to the buffer. The limits are inclusive: PANEL_MAX_COLUMNS fits and one
    // more is refused, not cut down. This differs from a window that grows while the console is
    // open, which gets the largest panel.
    const struct {
        wincon::ScreenFacts facts;
        bool fits;
        int columns, rows;
    } cases[] = {
        {{80, 25, 80, 25, 0x07}, true, 80, 25},
        {{120, 9001, 120, 30, 0x07}, true, 120, 30},   // today's scroll-back
        {{80, 50, 0, 0, 0x07}, true, 80, 50},          // no window reported: the buffer
        {{PANEL_MAX_COLUMNS, 40, PANEL_MAX_COLUMNS, 40, 0x07}, true, PANEL_MAX_COLUMNS, 40},
        {{PANEL_MAX_COLUMNS + 1, 40, PANEL_MAX_COLUMNS + 1, 40, 0x07}, false, 0, 0},
        {{80, PANEL_MAX_ROWS + 1, 80, PANEL_MAX_ROWS + 1, 0x07}, false, 0, 0},
        {{0, 0, 0, 0, 0x07}, false, 0, 0},
    };
    for (const auto& c : cases) {
        PanelSize size{0, 0};
        EXPECT_EQ(panel_size_for_screen(c.facts, size), c.fits) << c.facts.windowColumns << "x" << c.facts.windowRows;
        // The size has a meaning only when the function reports a fit, so the zeros in the refused
        // rows of the table are never compared.
        if (c.fits) {
            EXPECT_EQ(size.columns, c.columns);
            EXPECT_EQ(size.rows, c.rows);
        }
    }
}

}  // namespace
}  // namespace pled
