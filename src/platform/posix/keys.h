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

// How long a lone ESC waits for the rest of a sequence before it is the Esc
// key. ESC with O, or with the letter that begins a string, waits as
// briefly: Alt with that letter sends exactly these two bytes, while a
// terminal's keys and strings are seldom cut right after them.
inline constexpr int ESCAPE_WAIT_MS = 25;
// How long a sequence already begun waits for its final byte, and how long a
// string the editor did not ask for may take to its end: over a network the
// rest of a paste mark often comes tens of milliseconds after its start.
inline constexpr int SEQUENCE_WAIT_MS = 1000;
// A string (OSC, DCS, APC, PM, SOS) longer than this is over at this point:
// what comes after it is decoded as keys again.
inline constexpr size_t CONTROL_STRING_LIMIT = 16384;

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
    DECODED_STRING_OPEN,        // a string the editor did not ask for, running on past the end of the bytes
};

struct KeyDecoding {
    size_t consumed;    // bytes taken from the front of the buffer; 0 while incomplete
    DecodedKind kind;
    InputEvent event;   // DECODED_KEY
    int value;          // DECODED_KEYBOARD_FLAGS: the flags in effect; DECODED_STRING_OPEN: its bytes so far
    int wait;           // DECODED_INCOMPLETE: how long to wait for the rest (ms)
    bool escapeWait;    // DECODED_INCOMPLETE: the wait is the lone ESC's (ESCAPE_WAIT_MS unless set)
    // A key press that types more than one byte (a UTF-8 character the
    // terminal reported as a code point): the bytes after event.character.
    uint8_t moreText[15];
    uint8_t moreLength;
};

// The start and end marks of a bracketed paste.
inline constexpr char PASTE_BEGIN_MARK[] = "\x1b[200~";
inline constexpr char PASTE_END_MARK[] = "\x1b[201~";

// Decodes the first key at the front of `bytes`. While `complete` is false, a
// sequence cut off by the end of the buffer is reported as incomplete, with
// how long the reader is to wait for the rest, and a string that runs past
// the end as open, its rest to be dropped as it comes. With `complete` true
// the buffer is all there is: a lone ESC is the Esc key and a sequence or
// string cut short is dropped.
KeyDecoding decode_key(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode = {});

// How far the rest of a string runs in `bytes`, `taken` of its bytes
// already dropped: up to and with its end (BEL or ESC \), or up to a byte
// that cannot be in it (another ESC begins the next sequence, a control byte
// is a key), or to its limit. `ended` false: it goes on after `consumed`
// (an ESC at the very end is left, as it may begin the ESC \).
struct StringScan {
    size_t consumed;
    bool ended;
};
StringScan scan_control_string(const uint8_t* bytes, size_t length, size_t taken);

// The character a key gives without Shift on the US layout; 0 if none.
char us_key_character(uint16_t virtualKey);

}  // namespace pled
