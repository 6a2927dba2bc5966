// The keyboard of the PC: where each key lies (its scan code) and the key
// word its BIOS makes of it with Shift, Ctrl and Alt.
#include "platform/dos/pc/host_keys.h"

#include "platform/posix/glyphs.h"
#include "platform/posix/keys.h"

namespace pled::pc {
namespace {

// Turns one terminal key event into a BIOS key word, a Ctrl-Break, or nothing. bios_key_of packs
// the modifiers into the shift byte, settles the special keys first, then searches the cursor,
// keypad and character tables in that order, and the first row that matches decides. Text that
// arrives as bytes goes through typed_byte, which builds a character up over several events. Its
// half-built state lives in the caller's Utf8Typing, so successive events must be given the same
// object.
struct Place {
    uint16_t key;
    uint8_t scan;
};
// The keys that type characters, by their place on the US keyboard.
constexpr Place kCharacterKeys[] = {
    {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16}, {'I', 0x17},
    {'O', 0x18}, {'P', 0x19}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22}, {'H', 0x23},
    {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
    {'N', 0x31}, {'M', 0x32}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
    {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28}, {VK_OEM_3, 0x29},
    {VK_OEM_5, 0x2B}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35}, {VK_OEM_102, 0x56},
    {VK_SPACE, 0x39},
};

struct CursorKey {
    uint16_t key;
    uint8_t scan;
    uint8_t withCtrl;      // 0: none
    bool ctrlEnhanced;     // the Ctrl chord only an enhanced BIOS gives
    uint8_t withAlt;       // grey key of an enhanced keyboard with Alt
};
// The lookup uses withCtrl without testing it for 0, so a new row needs a real code there. withAlt
// may be 0, as for VK_CLEAR, which then has no Alt chord.
constexpr CursorKey kCursorKeys[] = {
    {VK_HOME, 0x47, 0x77, false, 0x97},  {VK_UP, 0x48, 0x8D, true, 0x98},    {VK_PRIOR, 0x49, 0x84, false, 0x99},
    {VK_LEFT, 0x4B, 0x73, false, 0x9B},  {VK_CLEAR, 0x4C, 0x8F, true, 0x00}, {VK_RIGHT, 0x4D, 0x74, false, 0x9D},
    {VK_END, 0x4F, 0x75, false, 0x9F},   {VK_DOWN, 0x50, 0x91, true, 0xA0},  {VK_NEXT, 0x51, 0x76, false, 0xA1},
    {VK_INSERT, 0x52, 0x92, true, 0xA2}, {VK_DELETE, 0x53, 0x93, true, 0xA3},
};

// A 0 in withCtrl or withAlt means the chord gives no key; other values count only on an enhanced
// keyboard.
struct KeypadKey {
    uint16_t key;
    uint8_t scan;
    char character;
    uint8_t withCtrl;
    uint8_t withAlt;
};
// The digits share their scan codes with the cursor keys: 7 and Home are both 0x47, and only the
// character byte tells 0x4737 from 0x4700.
constexpr KeypadKey kKeypadKeys[] = {
    {VK_NUMPAD7, 0x47, '7', 0, 0}, {VK_NUMPAD8, 0x48, '8', 0, 0}, {VK_NUMPAD9, 0x49, '9', 0, 0},
    {VK_NUMPAD4, 0x4B, '4', 0, 0}, {VK_NUMPAD5, 0x4C, '5', 0, 0}, {VK_NUMPAD6, 0x4D, '6', 0, 0},
    {VK_NUMPAD1, 0x4F, '1', 0, 0}, {VK_NUMPAD2, 0x50, '2', 0, 0}, {VK_NUMPAD3, 0x51, '3', 0, 0},
    {VK_NUMPAD0, 0x52, '0', 0, 0}, {VK_DECIMAL, 0x53, '.', 0, 0}, {VK_MULTIPLY, 0x37, '*', 0x96, 0x37},
    {VK_SUBTRACT, 0x4A, '-', 0x8E, 0x4A}, {VK_ADD, 0x4E, '+', 0x90, 0x4E},
};

// The scan code is the high byte: scan 0x1E with 'a' (0x61) gives 0x1E61.
constexpr uint16_t word_of(uint8_t scan, uint8_t character) { return static_cast<uint16_t>((scan << 8) | character); }

BiosKey key(uint16_t word, uint8_t shift) { return BiosKey{true, false, word, shift}; }
constexpr BiosKey kNone{false, false, 0, 0};

// The bits follow the BIOS shift flags. Shift is reported as the left key (0x02), so Shift with
// Caps Lock on gives 0x42.
uint8_t shift_byte(uint32_t modifiers) {
    uint8_t shift = 0;
    if (modifiers & MOD_SHIFT) shift |= 0x02;
    if (modifiers & MOD_CTRL) shift |= 0x04;
    if (modifiers & MOD_ALT) shift |= 0x08;
    if (modifiers & MOD_NUM_LOCK) shift |= 0x20;
    if (modifiers & MOD_CAPS_LOCK) shift |= 0x40;
    return shift;
}

// The code page 437 byte of a character typed as UTF-8, 0 when it has none.
uint8_t code_page_byte(char32_t code) {
    // The search starts at 0x80 because typed_byte passes ASCII through itself; this also leaves 0
    // free to mean "none".
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (cell_glyph(static_cast<uint8_t>(byte)) == code) return static_cast<uint8_t>(byte);
    }
    return 0;
}

// Gives a key only when a character is whole. For 0xC3 0xA9 the first byte leaves code 3 with 1
// missing, the second makes 0xE9, and that becomes byte 0x82 with scan code 0.
BiosKey typed_byte(uint8_t byte, Utf8Typing& typing, uint8_t shift) {
    if (byte < 0x80) return key(byte, shift);
    if ((byte & 0xC0) == 0x80) {
        // A continuation byte with no lead byte before it is dropped.
        if (typing.missing == 0) return kNone;
        typing.code = (typing.code << 6) | (byte & 0x3F);
        if (--typing.missing > 0) return kNone;
        const uint8_t converted = code_page_byte(typing.code);
        // Typed as a character entered by its code: no key has it.
        return converted ? key(converted, shift) : kNone;
    }
    // A lead byte starts afresh, discarding any unfinished character. Continuation bytes have
    // already returned above, so the 0 case is only a fallback.
    typing.missing = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    typing.code = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    return kNone;
}

// The caller must pass a key from VK_F1 to VK_F12, since the codes are computed from its distance
// to the first key.
BiosKey function_key(uint16_t virtualKey, uint32_t modifiers, uint8_t shift, bool enhanced) {
    const bool alt = modifiers & MOD_ALT;
    const bool ctrl = modifiers & MOD_CTRL;
    const bool shifted = modifiers & MOD_SHIFT;
    if (virtualKey <= VK_F10) {
        const int n = virtualKey - VK_F1;
        // Alt wins over Ctrl, and Ctrl over Shift. Ctrl-F3 is 0x5E + 2 = 0x60, so the word is
        // 0x6000.
        const int base = alt ? 0x68 : ctrl ? 0x5E : shifted ? 0x54 : 0x3B;
        return key(word_of(static_cast<uint8_t>(base + n), 0), shift);
    }
    if (!enhanced) return kNone;
    const int n = virtualKey - VK_F11;
    const int base = alt ? 0x8B : ctrl ? 0x89 : shifted ? 0x87 : 0x85;
    return key(word_of(static_cast<uint8_t>(base + n), 0), shift);
}

BiosKey character_key(const InputEvent& event, uint8_t scan, uint8_t shift, bool enhanced) {
    const uint16_t virtualKey = event.virtualKey;
    const bool alt = event.modifiers & MOD_ALT;
    const bool ctrl = event.modifiers & MOD_CTRL;
    const bool isLetter = virtualKey >= 'A' && virtualKey <= 'Z';
    const bool isDigit = virtualKey >= '0' && virtualKey <= '9';
    if (alt) {
        if (isLetter) return key(word_of(scan, 0), shift);
        // The 0 key lies after 9, so it takes the code after it: Alt-1 is 0x78, Alt-9 is 0x80,
        // Alt-0 is 0x81.
        if (isDigit) return key(word_of(static_cast<uint8_t>(virtualKey == '0' ? 0x81 : 0x78 + virtualKey - '1'), 0), shift);
        if (virtualKey == VK_OEM_MINUS) return key(word_of(0x82, 0), shift);
        if (virtualKey == VK_OEM_PLUS) return key(word_of(0x83, 0), shift);
        if (virtualKey == VK_SPACE) return key(word_of(0x39, ' '), shift);
        return enhanced ? key(word_of(scan, 0), shift) : kNone;
    }
    if (ctrl) {
        // Letters become control characters 1 to 26: Ctrl-C is scan 0x2E with 3, word 0x2E03.
        if (isLetter) return key(word_of(scan, static_cast<uint8_t>(virtualKey - 'A' + 1)), shift);
        switch (virtualKey) {
            // The character here is a real NUL, so the word 0x0300 is valid although its low byte
            // is 0.
            case '2': return key(word_of(0x03, 0), shift);
            case '6': return key(word_of(0x07, 0x1E), shift);
            case VK_OEM_MINUS: return key(word_of(0x0C, 0x1F), shift);
            case VK_OEM_4: return key(word_of(0x1A, 0x1B), shift);
            case VK_OEM_6: return key(word_of(0x1B, 0x1D), shift);
            case VK_OEM_5: return key(word_of(0x2B, 0x1C), shift);
            case VK_SPACE: return key(word_of(0x39, ' '), shift);
            default: return kNone;
        }
    }
    uint8_t character = event.character;
    if (character == 0 && isLetter) {
        // Shift and Caps Lock cancel each other: with both, A gives 'a'.
        const bool upper = ((event.modifiers & MOD_SHIFT) != 0) != ((event.modifiers & MOD_CAPS_LOCK) != 0);
        character = static_cast<uint8_t>(upper ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (character == 0) return kNone;
    return key(word_of(scan, character), shift);
}

}  // namespace

BiosKey bios_key_of(const InputEvent& event, bool enhanced, Utf8Typing& typing) {
    if (event.kind != EVENT_KEY || !event.keyDown) return kNone;
    const uint16_t virtualKey = event.virtualKey;
    const uint32_t modifiers = event.modifiers;
    const uint8_t shift = shift_byte(modifiers);
    const bool alt = modifiers & MOD_ALT;
    const bool ctrl = modifiers & MOD_CTRL;
    const bool shifted = modifiers & MOD_SHIFT;
    // On a keyboard that is not enhanced, grey keys are treated as their keypad twins.
    const bool grey = (modifiers & MOD_ENHANCED) && enhanced;
    // Tested before the tables, and returned with valid false, so callers must check ctrlBreak
    // separately.
    if (virtualKey == 3 || (virtualKey == VK_PAUSE && ctrl)) return BiosKey{false, true, 0, shift};
    if (virtualKey == VK_PACKET) return alt ? kNone : typed_byte(event.character, typing, shift);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return function_key(virtualKey, modifiers, shift, enhanced);
    switch (virtualKey) {
        case VK_ESCAPE:
            if (alt) return enhanced ? key(word_of(0x01, 0), shift) : kNone;
            return key(word_of(0x01, 0x1B), shift);
        case VK_BACK:
            if (alt) return enhanced ? key(word_of(0x0E, 0), shift) : kNone;
            return key(word_of(0x0E, ctrl ? 0x7F : 0x08), shift);
        case VK_TAB:
            if (alt) return kNone;
            if (ctrl) return enhanced ? key(word_of(0x94, 0), shift) : kNone;
            // Shift-Tab keeps the scan code but has no character: 0x0F00 against 0x0F09.
            return key(word_of(0x0F, shifted ? 0 : 0x09), shift);
        case VK_RETURN: {
            // The keypad's Enter has 0xE0 in place of a scan code, giving 0xE00D where the main
            // key gives 0x1C0D.
            const uint8_t scan = grey ? 0xE0 : 0x1C;
            if (alt) return enhanced ? key(word_of(grey ? 0xA6 : 0x1C, 0), shift) : kNone;
            return key(word_of(scan, ctrl ? 0x0A : 0x0D), shift);
        }
        case VK_DIVIDE:
            // Without an enhanced keyboard this is the same word as the main slash key, whatever
            // the modifiers.
            if (!enhanced) return key(word_of(0x35, '/'), shift);
            if (alt) return key(word_of(0xA4, 0), shift);
            if (ctrl) return key(word_of(0x95, 0), shift);
            return key(word_of(0xE0, '/'), shift);
        default: break;
    }
    for (const CursorKey& row : kCursorKeys) {
        if (row.key != virtualKey) continue;
        // The low byte marks a grey key: grey Home is 0x47E0, keypad Home 0x4700.
        const uint8_t character = grey ? 0xE0 : 0x00;
        // Only grey keys have Alt chords here; a keypad cursor key with Alt gives nothing.
        if (alt) return grey && row.withAlt ? key(word_of(row.withAlt, 0), shift) : kNone;
        if (ctrl) {
            if (row.ctrlEnhanced && !enhanced) return kNone;
            return key(word_of(row.withCtrl, character), shift);
        }
        // The keypad's centre key without Num Lock has a word only on an enhanced BIOS.
        if (row.key == VK_CLEAR && !enhanced) return kNone;
        return key(word_of(row.scan, character), shift);
    }
    for (const KeypadKey& row : kKeypadKeys) {
        if (row.key != virtualKey) continue;
        if (alt) return row.withAlt && enhanced ? key(word_of(row.withAlt, 0), shift) : kNone;
        if (ctrl) return row.withCtrl && enhanced ? key(word_of(row.withCtrl, 0), shift) : kNone;
        return key(word_of(row.scan, static_cast<uint8_t>(row.character)), shift);
    }
    for (const Place& place : kCharacterKeys) {
        if (place.key == virtualKey) return character_key(event, place.scan, shift, enhanced);
    }
    // A character no key of the layout gives is typed as if entered by its code.
    if (event.character && !alt && !ctrl) return typed_byte(event.character, typing, shift);
    // Reached by unknown keys without a character, and by those pressed with Ctrl or Alt.
    return kNone;
}

}  // namespace pled::pc
