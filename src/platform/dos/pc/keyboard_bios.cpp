// The keyboard BIOS (INT 16h): the buffer of key words, reading and testing
// it, the shift state, and storing a key word. The functions 05h and 10h to
// 12h are those of an enhanced keyboard BIOS; an older one does nothing for
// them.
#include "platform/dos/pc/state.h"

namespace pled::pc {
namespace {

bool buffer_empty() { return state().keyHead == state().keyTail; }

bool put_key(uint16_t word, uint8_t shift) {
    State& s = state();
    const int next = (s.keyTail + 1) % KEY_BUFFER_SLOTS;
    if (next == s.keyHead) return false;
    s.keys[s.keyTail] = KeyEntry{word, shift};
    s.keyTail = next;
    return true;
}

// A key word only an enhanced keyboard gives, which the old read service
// drops: the scan codes past Ctrl+PgUp, and the Alt chords of keys that
// gave nothing with Alt before.
bool enhanced_only(uint16_t word) {
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    const uint8_t character = static_cast<uint8_t>(word);
    if (scan > 0x84 && scan != 0xE0) return true;
    if (character != 0) return false;
    switch (scan) {
        case 0x01: case 0x0E: case 0x1A: case 0x1B: case 0x1C: case 0x27: case 0x28: case 0x29:
        case 0x2B: case 0x33: case 0x34: case 0x35: case 0x37: case 0x4A: case 0x4C: case 0x4E:
            return true;
        default: return false;
    }
}

// The old read service gives the grey keys as the keypad's, and the
// keypad's Enter and slash as the main keys'.
uint16_t as_old_key(uint16_t word) {
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    const uint8_t character = static_cast<uint8_t>(word);
    if (scan == 0xE0) return static_cast<uint16_t>(((character == '/' ? 0x35 : 0x1C) << 8) | character);
    if (character == 0xE0 && scan != 0) return static_cast<uint16_t>(scan << 8);
    return word;
}

void read_key(Registers& r, bool enhanced) {
    for (;;) {
        KeyEntry key{};
        if (!take_key(&key, true)) {
            r.ax = 0;
            return;
        }
        if (enhanced) {
            r.ax = key.word;
            return;
        }
        if (!enhanced_only(key.word)) {
            r.ax = as_old_key(key.word);
            return;
        }
    }
}

void check_key(Registers& r, bool enhanced) {
    State& s = state();
    if (s.machine.host.poll_keys) s.machine.host.poll_keys();
    while (!buffer_empty()) {
        const uint16_t word = s.keys[s.keyHead].word;
        if (enhanced || !enhanced_only(word)) {
            r.zero = false;
            r.ax = enhanced ? word : as_old_key(word);
            return;
        }
        s.keyHead = (s.keyHead + 1) % KEY_BUFFER_SLOTS;
    }
    r.zero = true;
}

}  // namespace

bool take_key(KeyEntry* key, bool showScreen) {
    State& s = state();
    if (buffer_empty()) {
        if (showScreen && s.machine.host.show_screen) s.machine.host.show_screen();
        while (buffer_empty()) {
            if (!s.machine.host.wait_for_key || !s.machine.host.wait_for_key()) return false;
        }
    }
    *key = s.keys[s.keyHead];
    s.keyHead = (s.keyHead + 1) % KEY_BUFFER_SLOTS;
    s.shiftFlags = key->shift;
    return true;
}

void keyboard_bios(Registers& r) {
    State& s = state();
    const bool enhancedBios = s.machine.enhancedKeyboard;
    switch (r.ah()) {
        case 0x00: read_key(r, false); break;
        case 0x01: check_key(r, false); break;
        case 0x02: r.set_al(s.shiftFlags); break;
        case 0x05:
            if (enhancedBios) r.set_al(put_key(r.cx, s.shiftFlags) ? 0 : 1);
            break;
        case 0x10:
            if (enhancedBios) read_key(r, true);
            break;
        case 0x11:
            if (enhancedBios) check_key(r, true);
            break;
        case 0x12:
            if (enhancedBios) {
                r.set_al(s.shiftFlags);
                r.set_ah(0);
            }
            break;
        default: break;
    }
}

bool type_key(uint16_t word, uint8_t shift) { return put_key(word, shift); }

void press_ctrl_break() {
    State& s = state();
    s.keyHead = s.keyTail = 0;
    put_key(0x0000, s.shiftFlags);
    s.breakPending = true;
}

int keys_waiting() {
    const State& s = state();
    return (s.keyTail - s.keyHead + KEY_BUFFER_SLOTS) % KEY_BUFFER_SLOTS;
}

}  // namespace pled::pc
