#include "platform/win32/console_records.h"

namespace pled {
namespace {

// The console's control-key bits are the editor's modifier bits; the bits
// above the enhanced-key bit (the input method's) mean nothing here.
constexpr uint32_t kKnownModifiers = MOD_ALT | MOD_CTRL | MOD_SHIFT | MOD_NUM_LOCK | MOD_SCROLL_LOCK |
                                     MOD_CAPS_LOCK | MOD_ENHANCED;

// The key code the console gives a character that no key of the layout
// types (a paste, an input method): the character is typed as it came.
constexpr uint16_t kCharacterWithoutKey = 0xE7;

// The mapping marks a dead key (an accent waiting for its letter) in its top bit.
constexpr uint32_t kDeadKeyBit = 0x80000000u;

constexpr bool typed_character(uint8_t character) { return character >= 0x20 && character != 0x7F; }

}  // namespace

InputEvent key_event_from_record(const wincon::KeyRecord& record) {
    InputEvent event{};
    event.character = record.character;
    event.virtualKey = record.virtualKey;
    uint32_t modifiers = record.controlKeyState & kKnownModifiers;
    if (record.virtualKey == 0) {
        // Neither a key nor a character: an input method's record, no key.
        if (record.character == 0) {
            event.kind = EVENT_OTHER;
            return event;
        }
        event.virtualKey = kCharacterWithoutKey;
    }
    // AltGr reaches the console as right Alt with left Ctrl (and Ctrl+Alt
    // types the same characters on such a layout): a key that typed a
    // character with both held typed it from the layout's third level. It
    // is a character, not a chord, and Caps Lock has no say in it.
    if (alt_held(modifiers) && ctrl_held(modifiers) && typed_character(record.character)) {
        modifiers &= ~static_cast<uint32_t>(MOD_ALT | MOD_CTRL | MOD_CAPS_LOCK);
    }
    event.kind = EVENT_KEY;
    event.keyDown = record.keyDown;
    event.modifiers = modifiers;
    return event;
}

char key_character_from_mapping(uint32_t mapped) {
    const uint32_t value = mapped & ~kDeadKeyBit;
    // The mapping answers in the system's code page, the console shows its
    // own: only the characters the two share are taken.
    if (value == 0 || value >= 0x80) return 0;
    // The mapping names a letter key by its capital.
    if (value >= 'A' && value <= 'Z') return static_cast<char>(value - 'A' + 'a');
    return static_cast<char>(value);
}

bool panel_size_for_screen(const wincon::ScreenFacts& facts, PanelSize& size) {
    int columns = facts.windowColumns;
    int rows = facts.windowRows;
    // A console that reports no window shows its whole buffer.
    if (columns <= 0 || rows <= 0) {
        columns = facts.bufferColumns;
        rows = facts.bufferRows;
    }
    if (columns <= 0 || rows <= 0 || columns > PANEL_MAX_COLUMNS || rows > PANEL_MAX_ROWS) return false;
    size.columns = columns;
    size.rows = rows;
    return true;
}

}  // namespace pled
