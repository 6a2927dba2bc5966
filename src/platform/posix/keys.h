#pragma once
// Turning the bytes a terminal sends into the key events of the PC console:
// virtual key codes, the character produced and the modifier state that the
// key map expects. The decoder is a pure function of a byte buffer; reading
// the terminal and waiting for the rest of a sequence are the caller's.

#include <cstddef>
#include <cstdint>

#include "platform/console.h"

namespace pled {

// The key code of a character that has no key of its own on the PC keyboard
// (each byte of a UTF-8 character, typed into the text as it came).
inline constexpr uint16_t VK_PACKET = 0xE7;
inline constexpr uint16_t VK_F13 = 124;
inline constexpr uint16_t VK_F24 = 135;

// How long a lone ESC waits for the rest of a sequence before it is the Esc key.
inline constexpr int ESCAPE_WAIT_MS = 25;

// The keyboard protocol flags the editor asks a terminal for: keys told
// apart from their control characters, press, repeat and release events,
// every key as a sequence, the shifted key, and the text a key types.
inline constexpr int KEYBOARD_DISAMBIGUATE = 1;
inline constexpr int KEYBOARD_EVENT_TYPES = 2;
inline constexpr int KEYBOARD_ALTERNATE_KEYS = 4;
inline constexpr int KEYBOARD_ALL_KEYS = 8;
inline constexpr int KEYBOARD_TEXT = 16;
inline constexpr int KEYBOARD_FLAGS_WANTED = 31;

// What the terminal was asked for, which changes how its sequences read.
struct KeyboardMode {
    int keyboardFlags = 0;  // the keyboard protocol flags in effect (0: the protocol is off)
};

enum DecodedKind : uint8_t {
    DECODED_INCOMPLETE,         // the start of a sequence cut off by the end of the bytes
    DECODED_KEY,                // a key event
    DECODED_DROPPED,            // unknown, malformed or unused: the bytes are dropped whole
    DECODED_PASTE_BEGIN,        // the start mark of a bracketed paste
    DECODED_KEYBOARD_FLAGS,     // the terminal's answer to the keyboard protocol query
    DECODED_DEVICE_ATTRIBUTES,  // the terminal's answer to the device attributes query
};

struct KeyDecoding {
    size_t consumed;    // bytes taken from the front of the buffer; 0 while incomplete
    DecodedKind kind;
    InputEvent event;   // DECODED_KEY
    int value;          // DECODED_KEYBOARD_FLAGS: the flags in effect
    // A key press that types more than one byte (a UTF-8 character the
    // terminal reported as a code point): the bytes after event.character.
    uint8_t moreText[15];
    uint8_t moreLength;
};

// The start and end marks of a bracketed paste.
inline constexpr char PASTE_BEGIN_MARK[] = "\x1b[200~";
inline constexpr char PASTE_END_MARK[] = "\x1b[201~";

// Decodes the first key at the front of `bytes`. While `complete` is false, a
// sequence cut off by the end of the buffer is reported as incomplete, so
// that the reader can wait a moment for the rest. With `complete` true the
// buffer is all there is: a lone ESC is the Esc key and a sequence cut short
// is dropped.
KeyDecoding decode_key(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode = {});

// The character a key gives without Shift on the US layout; 0 if none.
char us_key_character(uint16_t virtualKey);

}  // namespace pled
