#pragma once
// How a byte of the text looks in its terminal cell: one byte, one cell.

#include <cstdint>

namespace pled {

// The Unicode character of a byte in the PC code page 437: printable ASCII is
// itself, control bytes and the upper half are the PC's symbols and letters.
char32_t cell_glyph(uint8_t byte);

// The UTF-8 form of cell_glyph: up to 3 bytes and a terminator.
struct GlyphBytes {
    char bytes[4];
    int length;
};
const GlyphBytes& cell_glyph_utf8(uint8_t byte);

}  // namespace pled
