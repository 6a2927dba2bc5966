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

// Whether a byte can begin a sequence of further bytes, and how many bytes
// such a sequence has (0: it begins none). C0 and C1 could only begin
// overlong forms, F5 to FF only code points above U+10FFFF.
constexpr int sequence_length_of_lead(uint8_t byte) {
    return byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3 : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
}
constexpr bool is_continuation_byte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The cells a character takes on a terminal: 0 for a combining or other
// zero-width character and for controls, 2 for a wide one, else 1.
int character_width(char32_t code);

// The length of the well-formed UTF-8 sequence that begins at text[0] (2 to
// 4; 0 where none begins there: ASCII, a byte that begins no sequence, a cut
// sequence, an overlong form, a surrogate, a code point above U+10FFFF) and
// the code point it encodes. Reads no further than a zero byte and at most
// 4 bytes.
inline int decode_sequence(const char* text, char32_t* decoded) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const int length = sequence_length_of_lead(bytes[0]);
    if (length == 0) return 0;
    char32_t code = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // A zero byte ends the text and is no continuation byte: the walk stops there.
        if (!is_continuation_byte(bytes[i])) return 0;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    // The shortest form only, no surrogate halves, nothing above U+10FFFF.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    *decoded = code;
    return length;
}

// The same, 1 where no sequence begins.
inline int sequence_length(const char* text) {
    char32_t code = 0;
    const int length = decode_sequence(text, &code);
    return length ? length : 1;
}

// The unit that begins at text[0], by the byte rules alone (whatever the
// display mode): a well-formed sequence of a character one or two cells
// wide, else the single byte.
ShownCharacter shown_character(const char* text);

// The shape of each of the first `length` bytes of `text` as the console
// shows it (platform/console.h: a byte's glyph, the first cell of a
// character, its filler), by the byte rules alone; the first `lead` bytes
// continue a character that begins before them. A character cut by
// `length` is known by the bytes after it, up to a zero byte. Returns
// whether any cell shows other than its byte's glyph.
bool shape_cells(const char* text, int length, int lead, uint8_t* shapes);

// In the display mode in force, for a text of `length` bytes: the bytes of
// the unit that begins at text[column] (1 past the end of the text, and
// where every byte is its own unit); the first column of the unit that holds
// text[column] (the column itself unless it lies inside a character); and
// the first column of the unit before `column` (0 stays 0).
int unit_length(const char* text, int length, int column);
int unit_start(const char* text, int length, int column);
int previous_unit(const char* text, int length, int column);

// The columns [*from, *to) of a text of `length` bytes widened, in the
// display mode in force, to the whole characters they touch: what a marked
// area shows highlighted, and so what it takes.
void widen_to_characters(const char* text, int length, int* from, int* to);

// The same rule by the bytes alone: the first column of the character that
// holds text[column] of a text of `length` bytes.
int character_start(const char* text, int length, int column);

}  // namespace pled
