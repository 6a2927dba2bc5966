/*
 * Checks the glyph lookup over all 256 byte values: each glyph must be one column wide, and its
 * UTF-8 form must decode to the same code point as its char32_t form. A second test pins chosen
 * bytes to exact symbols and rules out control characters.
 */
#include "platform/posix/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

namespace pled {
namespace {

// Takes one to three bytes; other lengths give 0xFFFFFFFF, which is no code point, so the
// comparison fails. E2 98 BA gives 0x2000 | 0x600 | 0x3A = 0x263A.
char32_t decode_utf8(const GlyphBytes& glyph) {
    const auto byte = [&](int i) { return static_cast<char32_t>(static_cast<unsigned char>(glyph.bytes[i])); };
    switch (glyph.length) {
        case 1: return byte(0);
        case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default: return 0xFFFFFFFF;
    }
}

TEST(CellGlyphs, EveryByteIsOneSingleWidthCharacter) {
    // wcwidth follows the LC_CTYPE locale, which is process-wide, so it is put back at the end.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t glyph = cell_glyph(static_cast<uint8_t>(byte));
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "byte " << byte;
        EXPECT_EQ(decode_utf8(cell_glyph_utf8(static_cast<uint8_t>(byte))), glyph) << "byte " << byte;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(CellGlyphs, PrintableAsciiIsItselfAndOtherBytesShowAsPcSymbols) {
    for (int byte = 0x20; byte < 0x7F; ++byte) EXPECT_EQ(cell_glyph(static_cast<uint8_t>(byte)), char32_t(byte));
    EXPECT_EQ(cell_glyph(0x01), U'\u263A');
    EXPECT_EQ(cell_glyph(0x09), U'\u25CB');
    EXPECT_EQ(cell_glyph(0x7F), U'\u2302');
    EXPECT_EQ(cell_glyph(0x80), U'\u00C7');
    EXPECT_EQ(cell_glyph(0xB3), U'\u2502');
    EXPECT_EQ(cell_glyph(0xDB), U'\u2588');
    EXPECT_EQ(cell_glyph(0xE1), U'\u00DF');
    // No control character ever reaches the terminal.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t glyph = cell_glyph(static_cast<uint8_t>(byte));
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << byte;
    }
}

}  // namespace
}  // namespace pled
