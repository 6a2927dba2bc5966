// The table of BIOS key words: the key events the key map turns into the
// actions of the DOS program's keys.
#include "platform/dos/keys.h"

namespace pled {
namespace {

// A character the BIOS delivers is typed as it is: Shift and Caps Lock are
// already in it, so no key of the layout is named.
constexpr uint16_t kTypedKey = VK_OEM_102;

InputEvent event(uint16_t virtualKey, uint8_t character, uint32_t modifiers) {
    InputEvent e{};
    e.kind = EVENT_KEY;
    e.keyDown = true;
    e.virtualKey = virtualKey;
    e.character = character;
    // The BIOS tells the cursor keys of the keypad from the grey ones by the
    // scan code already: none of them is a digit of a character code.
    e.modifiers = modifiers | MOD_ENHANCED;
    return e;
}

// A key that does nothing but take the message away.
InputEvent no_action() { return event(0, 0, 0); }

uint32_t modifiers_of(uint8_t shift) {
    uint32_t modifiers = 0;
    if (shift & (BIOS_RIGHT_SHIFT | BIOS_LEFT_SHIFT)) modifiers |= MOD_SHIFT;
    if (shift & BIOS_CTRL) modifiers |= MOD_LEFT_CTRL;
    if (shift & BIOS_ALT) modifiers |= MOD_LEFT_ALT;
    if (shift & BIOS_NUM_LOCK) modifiers |= MOD_NUM_LOCK;
    return modifiers;
}

constexpr uint16_t letter(char upper) { return static_cast<uint16_t>(upper); }

// The extended keys: scan code, key and how the shift byte goes with it.
enum Passing : uint8_t {
    PASS_SHIFT_BYTE,     // the action takes the shift byte (Alt left out)
    PASS_WITH_ALT,       // the action takes the shift byte, Alt included
    PASS_NOTHING,        // the action takes no state
    PASS_SHIFT,          // as a function key with Shift
    PASS_CTRL,           // as a function key with Ctrl
    PASS_ALT,            // an Alt chord of the key map
    PASS_ALT_SHIFT_BYTE, // an Alt chord that takes the shift byte
};
struct ExtendedKey {
    uint8_t scan;
    uint16_t key;
    Passing passing;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x48, VK_UP, PASS_WITH_ALT},      {0x8D, VK_UP, PASS_WITH_ALT},      {0x98, VK_UP, PASS_WITH_ALT},
    {0x50, VK_DOWN, PASS_WITH_ALT},    {0xA0, VK_DOWN, PASS_WITH_ALT},    {0x91, VK_DOWN, PASS_WITH_ALT},
    {0x4B, VK_LEFT, PASS_SHIFT_BYTE},  {0x73, VK_LEFT, PASS_SHIFT_BYTE},
    {0x4D, VK_RIGHT, PASS_SHIFT_BYTE}, {0x74, VK_RIGHT, PASS_SHIFT_BYTE},
    {0x47, VK_HOME, PASS_SHIFT_BYTE},  {0x77, VK_HOME, PASS_SHIFT_BYTE},
    {0x4F, VK_END, PASS_SHIFT_BYTE},   {0x75, VK_END, PASS_SHIFT_BYTE},
    {0x49, VK_PRIOR, PASS_SHIFT_BYTE}, {0x84, VK_PRIOR, PASS_SHIFT_BYTE},
    {0x51, VK_NEXT, PASS_SHIFT_BYTE},  {0x76, VK_NEXT, PASS_SHIFT_BYTE},
    {0x52, VK_INSERT, PASS_NOTHING},   {0x53, VK_DELETE, PASS_NOTHING},
    {0x0F, VK_TAB, PASS_SHIFT_BYTE},
    {0x85, VK_F11, PASS_NOTHING},      {0x86, VK_F12, PASS_NOTHING},
    {0x87, VK_F11, PASS_SHIFT},        {0x88, VK_F12, PASS_SHIFT},
    {0x89, VK_F11, PASS_CTRL},         {0x8A, VK_F12, PASS_CTRL},
    {0x32, letter('M'), PASS_ALT_SHIFT_BYTE}, {0x16, letter('U'), PASS_ALT},
    {0x2E, letter('C'), PASS_ALT},     {0x21, letter('F'), PASS_ALT},     {0x2F, letter('V'), PASS_ALT},
    {0x20, letter('D'), PASS_ALT},     {0x30, letter('B'), PASS_ALT},
    {0x19, letter('P'), PASS_ALT_SHIFT_BYTE}, {0x18, letter('O'), PASS_ALT_SHIFT_BYTE},
    {0x17, letter('I'), PASS_ALT_SHIFT_BYTE},
};

InputEvent extended_key(uint8_t scan, uint8_t shift) {
    const uint32_t modifiers = modifiers_of(shift);
    const uint32_t withoutAlt = modifiers & ~static_cast<uint32_t>(MOD_ALT);
    if (scan >= 0x3B && scan <= 0x44) return event(static_cast<uint16_t>(VK_F1 + scan - 0x3B), 0, 0);
    if (scan >= 0x54 && scan <= 0x5D) return event(static_cast<uint16_t>(VK_F1 + scan - 0x54), 0, MOD_SHIFT);
    if (scan >= 0x5E && scan <= 0x67) return event(static_cast<uint16_t>(VK_F1 + scan - 0x5E), 0, MOD_LEFT_CTRL);
    // Ctrl with the keypad's plus goes to the next line.
    if (scan == 0x90) return event(VK_ADD, 0, MOD_LEFT_CTRL);
    // Alt+3 of the top row shows the line number when Shift is held.
    if (scan == 0x7A) {
        if (!(modifiers & MOD_SHIFT)) return no_action();
        return event(static_cast<uint16_t>(VK_0 + 3), 0, MOD_LEFT_ALT | MOD_SHIFT);
    }
    for (const ExtendedKey& row : kExtendedKeys) {
        if (row.scan != scan) continue;
        switch (row.passing) {
            case PASS_SHIFT_BYTE: return event(row.key, 0, withoutAlt);
            case PASS_WITH_ALT: return event(row.key, 0, modifiers);
            case PASS_NOTHING: return event(row.key, 0, 0);
            case PASS_SHIFT: return event(row.key, 0, MOD_SHIFT);
            case PASS_CTRL: return event(row.key, 0, MOD_LEFT_CTRL);
            case PASS_ALT: return event(row.key, 0, MOD_LEFT_ALT);
            case PASS_ALT_SHIFT_BYTE: return event(row.key, 0, MOD_LEFT_ALT | (modifiers & MOD_SHIFT));
        }
    }
    // Alt with F1 to F12 among them.
    return no_action();
}

}  // namespace

InputEvent event_of_key_word(uint16_t word, uint8_t shift) {
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    const uint8_t character = static_cast<uint8_t>(word);
    const uint32_t modifiers = modifiers_of(shift);
    const uint32_t withoutAlt = modifiers & ~static_cast<uint32_t>(MOD_ALT);
    switch (word) {
        case 0x0F09: return event(VK_TAB, 9, withoutAlt);
        case 0x011B: return event(VK_ESCAPE, 27, 0);
        case 0x0E08:
        case 0x0E7F: return event(VK_BACK, 8, withoutAlt);
        case 0x1205: return event(letter('E'), character, MOD_LEFT_CTRL);
        case 0x1C0D:
        case 0xE00D: return event(VK_RETURN, 13, 0);
        case 0x2C1A: return event(letter('Z'), character, MOD_LEFT_CTRL);
        case 0x4E2B: {
            // The keypad's plus goes to the next line when Shift and Num Lock
            // agree; otherwise it types its plus.
            const bool shifted = shift & (BIOS_RIGHT_SHIFT | BIOS_LEFT_SHIFT);
            const bool numLock = shift & BIOS_NUM_LOCK;
            if (shifted == numLock) return event(VK_ADD, '+', modifiers & MOD_SHIFT);
            return event(VK_ADD, '+', MOD_NUM_LOCK);
        }
        default: break;
    }
    if (character != 0 && character != 0xE0) {
        if (shift & BIOS_CTRL) {
            // Ctrl with X, C and V cuts, copies and pastes as Alt with F, C and P.
            if (scan == 0x2D) return event(letter('F'), 0, MOD_LEFT_ALT);
            if (scan == 0x2E) return event(letter('C'), 0, MOD_LEFT_ALT);
            if (scan == 0x2F) return event(letter('P'), 0, MOD_LEFT_ALT | (modifiers & MOD_SHIFT));
            return no_action();
        }
        if (character == 0x1A) return no_action();
        return event(kTypedKey, character, modifiers & MOD_SHIFT);
    }
    return extended_key(scan, shift);
}

}  // namespace pled
