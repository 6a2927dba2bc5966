#pragma once
// The keys of the terminal as the keyboard and BIOS of a PC give them: the
// key events of the terminal's decoder become BIOS key words (the scan code
// of the key's place on the keyboard, and the character) and a shift byte.

#include <cstdint>

#include "platform/console.h"

namespace pled::pc {

struct BiosKey {
    bool valid;       // the keyboard gives a key word for it
    bool ctrlBreak;   // Ctrl-Break: no key word, the BIOS's own handling
    uint16_t word;
    uint8_t shift;
};

// A character typed as UTF-8 arrives a byte at a time; it is collected here
// until it is whole, and typed as its code page 437 character.
struct Utf8Typing {
    char32_t code = 0;
    int missing = 0;
};

// `enhanced`: an enhanced (101-key) keyboard, with F11, F12, the grey keys
// and the Alt and Ctrl chords its BIOS adds.
BiosKey bios_key_of(const InputEvent& event, bool enhanced, Utf8Typing& typing);

}  // namespace pled::pc
