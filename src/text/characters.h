#pragma once
// Which bytes of a text show as one character, and how many cells wide.
//
// A text column is one byte, always. Where the text is shown as UTF-8
// (editor.charsetUtf8), a well-formed sequence of a character that takes one
// or two cells of a terminal is shown as that character in its first cells,
// its further bytes as filler, and the cursor steps over it whole. Every
// other byte (ASCII, an invalid or cut sequence, a lone continuation byte, a
// control, a zero-width or combining character) is one unit of its own,
// shown as its one-byte glyph.

#include <cstdint>

namespace pled {

struct ShownCharacter {
    int length;  // bytes of the unit: 1, or 2 to 4 for a character shown as such
    int width;   // cells its character is drawn in: 1 or 2 (1 for a single byte)
};

// The length of the well-formed UTF-8 sequence that begins at text[0]: 2 to
// 4, or 1 where none begins there (ASCII, a byte that begins no sequence, a
// cut sequence, an overlong form, a surrogate, a code point above U+10FFFF).
// Reads no further than a zero byte and at most 4 bytes.
int sequence_length(const char* text);

// The unit that begins at text[0], by the byte rules alone (whatever the
// display mode). Reads no further than a zero byte and at most 4 bytes.
ShownCharacter shown_character(const char* text);

// The cells a character takes on a terminal: 0 for a combining or other
// zero-width character and for controls, 2 for a wide one, else 1.
int character_width(char32_t code);

// In the display mode in force, for a text of `length` bytes: the bytes of
// the unit that begins at text[column] (1 past the end of the text, and
// where every byte is its own unit); the first column of the unit that holds
// text[column] (the column itself unless it lies inside a character); and
// the first column of the unit before `column` (0 stays 0).
int unit_length(const char* text, int length, int column);
int unit_start(const char* text, int length, int column);
int previous_unit(const char* text, int length, int column);

// The same rule by the bytes alone: the first column of the character that
// holds text[column] of a text of `length` bytes.
int character_start(const char* text, int length, int column);

// Whether a byte can begin a sequence of further bytes, and how many bytes
// such a sequence has (0: it begins none).
int sequence_length_of_lead(uint8_t byte);
inline bool is_continuation_byte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace pled
