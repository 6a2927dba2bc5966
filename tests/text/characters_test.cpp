// The byte rules of shown characters: which bytes form one, how many cells
// it takes, and where the character holding a column begins.
#include <gtest/gtest.h>

#include <string>

#include "text/characters.h"

namespace pled::test {
namespace {

// The two functions part ways on a well-formed sequence with no width of its own. For C2 85,
// sequence_length gives 2, but shown_character gives length 1 and width 1, so the text shows its
// bytes one by one. Ill-formed bytes give 1 from both.
TEST(Characters, WellFormedSequencesAreCharactersAndEverythingElseSingleBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        int sequence;  // sequence_length
        int length;    // shown_character
        int width;
    };
    // The texts are handed over without a length, so a sequence cut by the end of the text must
    // stop at the terminating zero: E6 97 followed by zero counts as a single byte, not as the
    // start of three.
    const Case cases[] = {
        {"ASCII", "A", 1, 1, 1},
        {"Latin e acute", "\xC3\xA9", 2, 2, 1},
        {"Greek alpha", "\xCE\xB1", 2, 2, 1},
        {"euro sign", "\xE2\x82\xAC", 3, 3, 1},
        {"CJK", "\xE6\x97\xA5", 3, 3, 2},
        {"Hangul syllable", "\xEA\xB0\x80", 3, 3, 2},
        {"full-width A", "\xEF\xBC\xA1", 3, 3, 2},
        {"emoji", "\xF0\x9F\x98\x80", 4, 4, 2},
        {"highest code point", "\xF4\x8F\xBF\xBF", 4, 4, 1},
        {"lead without its continuation", "\xC3" "A", 1, 1, 1},
        {"cut by the end of the text", "\xE6\x97", 1, 1, 1},
        {"cut after three of four", "\xF0\x9F\x98", 1, 1, 1},
        {"lone continuation byte", "\xA9", 1, 1, 1},
        {"overlong slash (2)", "\xC0\xAF", 1, 1, 1},
        {"overlong C1 lead", "\xC1\xBF", 1, 1, 1},
        {"overlong slash (3)", "\xE0\x80\xAF", 1, 1, 1},
        {"overlong slash (4)", "\xF0\x80\x80\xAF", 1, 1, 1},
        {"surrogate half", "\xED\xA0\x80", 1, 1, 1},
        {"last surrogate half", "\xED\xBF\xBF", 1, 1, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 1, 1, 1},
        {"F5 lead", "\xF5\x80\x80\x80", 1, 1, 1},
        {"FF byte", "\xFF", 1, 1, 1},
        {"C1 control", "\xC2\x85", 2, 1, 1},
        {"combining acute", "\xCC\x81", 2, 1, 1},
        {"zero-width joiner", "\xE2\x80\x8D", 3, 1, 1},
        {"variation selector", "\xEF\xB8\x8F", 3, 1, 1},
        {"byte order mark", "\xEF\xBB\xBF", 3, 1, 1},
        {"combining kana mark inside the wide range", "\xE3\x82\x99", 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sequence_length(c.bytes.c_str()), c.sequence);
        const ShownCharacter shown = shown_character(c.bytes.c_str());
        EXPECT_EQ(shown.length, c.length);
        EXPECT_EQ(shown.width, c.width);
    }
}

TEST(Characters, WidthsOfCodePoints) {
    struct Case {
        char32_t code;
        int width;
    };
    // Several codes stand on both sides of a range's edge, such as 0x36F and 0x370 or 0xD7A3 and
    // 0xD7A4, so that a bound wrong by one shows up.
    const Case cases[] = {
        {0x41, 1},    {0x1F, 0},    {0x7F, 0},     {0x9F, 0},     {0xE9, 1},     {0x300, 0},
        {0x36F, 0},   {0x370, 1},   {0x1100, 2},   {0x1160, 0},   {0x3000, 2},   {0x4E00, 2},
        {0x9FFF, 2},  {0xAC00, 2},  {0xD7A3, 2},   {0xD7A4, 1},   {0xFF01, 2},   {0xFF61, 1},
        {0x200B, 0},  {0x1F600, 2}, {0x1F1E6, 1},  {0x20000, 2},  {0xE0100, 0},  {0x10FFFF, 1},
    };
    for (const Case& c : cases) {
        // The cast is needed because C++20 deletes the output of char32_t to a narrow stream; as
        // unsigned, the code is traced as a decimal number.
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        EXPECT_EQ(character_width(c.code), c.width);
    }
}

TEST(Characters, TheStartOfTheCharacterThatHoldsAColumn) {
    // a, e acute, CJK, emoji, lone continuation byte, a lead cut by a blank.
    const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xA9\xC3 b";
    const int length = static_cast<int>(text.size());
    // One entry for each byte: the CJK character fills columns 3 to 5 and the emoji 6 to 9. Byte
    // 10 is a continuation byte, but the emoji already has its four, so it begins at itself.
    const int expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 12, 13};
    ASSERT_EQ(length, static_cast<int>(std::size(expected)));
    for (int column = 0; column < length; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(character_start(text.c_str(), length, column), expected[column]);
    }
    // Past the end of the text every column is its own.
    EXPECT_EQ(character_start(text.c_str(), length, length + 3), length + 3);
    // Three continuation bytes after a two-byte character: only the first belongs to it.
    const std::string run = "\xC3\xA9\xA9\xA9";
    // Going back to the nearest lead byte is not enough. Columns 2 and 3 also have C3 before them,
    // yet that sequence ends after column 1, so they must answer with themselves.
    EXPECT_EQ(character_start(run.c_str(), 4, 1), 0);
    EXPECT_EQ(character_start(run.c_str(), 4, 2), 2);
    EXPECT_EQ(character_start(run.c_str(), 4, 3), 3);
}

}  // namespace
}  // namespace pled::test
