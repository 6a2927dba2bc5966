#pragma once
// The key words of the keyboard BIOS as the editor's key events: each word
// (scan code in the high byte, character in the low) with the shift byte
// read right after it becomes the event whose action the key map carries
// out for it. A key the table gives no action still clears the message.

#include <cstdint>

#include "platform/console.h"

namespace pled {

// Bits of the BIOS shift byte.
enum BiosShift : uint8_t {
    BIOS_RIGHT_SHIFT = 0x01,
    BIOS_LEFT_SHIFT = 0x02,
    BIOS_CTRL = 0x04,
    BIOS_ALT = 0x08,
    BIOS_NUM_LOCK = 0x20,
    BIOS_CAPS_LOCK = 0x40,
};

InputEvent event_of_key_word(uint16_t word, uint8_t shift);

}  // namespace pled
