#include "platform/posix/draw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/posix/terminfo.h"

namespace pled {
namespace {

// The PC colours, as the editor hands them to the console when it opens it.
const uint32_t kPcColours[16] = {0x000000, 0x0000A8, 0x00A800, 0x00A8A8, 0xA80000, 0xA800A8, 0xA85000, 0xA8A8A8,
                                 0x505050, 0x5050FF, 0x50FF50, 0x50FFFF, 0xFF5050, 0xFF50FF, 0xFFFF50, 0xFFFFFF};

// The drawing of an xterm-256color terminal of 6 x 3 cells, first update done.
class DrawTest : public testing::Test {
protected:
    void open(ColourDepth depth) {
        ASSERT_EQ(terminfo_load("xterm-256color", STDOUT_FILENO), TERMINFO_LOADED);
        ASSERT_TRUE(draw_open(6, 3, depth));
        draw_set_palette(kPcColours);
        std::string first;
        draw_update(first);
        EXPECT_NE(first.find("\x1b[H\x1b[2J"), std::string::npos);  // starts from a cleared screen
    }
    std::string update() {
        std::string out;
        draw_update(out);
        return out;
    }
    void TearDown() override {
        draw_close();
        terminfo_unload();
    }
};

TEST_F(DrawTest, AttributesBecomeTheColoursOfEachDepth) {
    const struct {
        ColourDepth depth;
        uint8_t attribute;
        const char* sequence;
    } cases[] = {
        {DEPTH_16, 0x0E, "\x1b(B\x1b[m\x1b[93m\x1b[40m"},     // yellow on black
        {DEPTH_16, 0x1A, "\x1b(B\x1b[m\x1b[92m\x1b[44m"},     // light green on blue
        {DEPTH_16, 0x63, "\x1b(B\x1b[m\x1b[36m\x1b[43m"},     // cyan on brown
        {DEPTH_8, 0x0E, "\x1b(B\x1b[m\x1b[1m\x1b[33m\x1b[40m"},
        {DEPTH_8, 0xC1, "\x1b(B\x1b[m\x1b[34m\x1b[41m"},       // a bright background loses its brightness
        {DEPTH_DIRECT, 0x0E, "\x1b(B\x1b[m\x1b[38;2;255;255;80m\x1b[48;2;0;0;0m"},
        {DEPTH_DIRECT, 0x16, "\x1b(B\x1b[m\x1b[38;2;168;80;0m\x1b[48;2;0;0;168m"},
        {DEPTH_NONE, 0x70, "\x1b(B\x1b[m\x1b[7mx"},           // highlight: reverse video
        {DEPTH_NONE, 0x08, "\x1b(B\x1b[m\x1b[1mx"},           // monochrome highlight: bold
        {DEPTH_NONE, 0x07, "\x1b(B\x1b[mx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.depth) << " " << int(c.attribute));
        open(c.depth);
        draw_cells(1, 1, "x", 1, c.attribute);
        const std::string out = update();
        EXPECT_NE(out.find(std::string(c.sequence)), std::string::npos) << testing::PrintToString(out);
        TearDown();
    }
}

TEST_F(DrawTest, OnlyChangedCellsAreSentAndTheCursorShowsItsShape) {
    open(DEPTH_16);
    draw_cells(0, 0, "abc", 3, 0x0A);
    draw_place_cursor(2, 1, false);
    std::string out = update();
    EXPECT_NE(out.find("abc"), std::string::npos);
    EXPECT_NE(out.find("\x1b[2;3H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);  // overtype: underline

    draw_cells(0, 0, "abc", 3, 0x0A);
    EXPECT_EQ(update(), "");

    draw_cells(1, 0, "Z", 1, 0x0A);
    draw_place_cursor(2, 1, true);
    out = update();
    EXPECT_NE(out.find("\x1b[1;2H"), std::string::npos);
    EXPECT_NE(out.find('Z'), std::string::npos);
    EXPECT_EQ(out.find('a'), std::string::npos);
    EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);  // insert: block

    // A row never wraps into the next one, and writes off the screen are dropped.
    draw_cells(4, 2, "wxyz", 4, 0x0A);
    draw_cells(0, 3, "gone", 4, 0x0A);
    draw_cells(-2, 1, "..q", 3, 0x0A);
    out = update();
    EXPECT_NE(out.find("wx"), std::string::npos);
    EXPECT_EQ(out.find('y'), std::string::npos);
    EXPECT_EQ(out.find("gone"), std::string::npos);
    EXPECT_NE(out.find("\x1b[2;1H"), std::string::npos);
    EXPECT_EQ(out.find(".."), std::string::npos);
}

TEST_F(DrawTest, TheEditorsColourTableGivesTheDirectColours) {
    open(DEPTH_DIRECT);
    draw_cells(0, 0, "ab", 2, 0x1E);
    update();
    uint32_t palette[16] = {};
    for (int i = 0; i < 16; ++i) palette[i] = 0x010101u * static_cast<uint32_t>(i);
    draw_set_palette(palette);
    // Every cell is sent again in the new colours.
    const std::string out = update();
    EXPECT_NE(out.find("\x1b[38;2;14;14;14m\x1b[48;2;1;1;1mab"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(DrawTest, ClearingInTheStartColoursUsesTheTerminalsOwn) {
    open(DEPTH_16);
    draw_cells(0, 0, "abc", 3, 0x0A);
    update();
    draw_clear(TERMINAL_COLOURS);
    const std::string out = update();
    EXPECT_EQ(out.find("\x1b(B\x1b[m\x1b[H\x1b[2J"), 0u) << testing::PrintToString(out);
    EXPECT_EQ(out.find("abc"), std::string::npos);
    EXPECT_EQ(update(), "");
}

// The shapes of a run: "." a byte's glyph, "_" filler, a digit the first
// cell of a character of that many bytes, "w" before it when wide.
std::vector<uint8_t> shapes_of(const std::string& pattern) {
    std::vector<uint8_t> shapes;
    bool wide = false;
    for (char c : pattern) {
        if (c == 'w') {
            wide = true;
            continue;
        }
        shapes.push_back(c == '.' ? CELL_GLYPH : c == '_' ? CELL_FILLER : character_shape(c - '0', wide ? 2 : 1));
        wide = false;
    }
    return shapes;
}

TEST_F(DrawTest, CharactersOfTheTextShowInTheirCellsWithDimFiller) {
    open(DEPTH_16);
    const std::string text = "\xC3\xA9\xE6\x97\xA5x";  // e acute, a wide CJK character, x
    draw_shaped(0, 0, text.c_str(), shapes_of("2_w3__.").data(), 6, 0x07);
    std::string out = update();
    // The character, the cursor placed again (a terminal may draw it wider
    // or narrower), the filler in the dim look; the wide character takes two
    // cells, its filler the third.
    EXPECT_NE(out.find("\xC3\xA9\x1b[1;2H\x1b(B\x1b[m\x1b[37m\x1b[40m\x1b[2m\xC2\xB7"), std::string::npos)
        << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[40m\xE6\x97\xA5\x1b[1;5H\x1b(B\x1b[m\x1b[37m\x1b[40m\x1b[2m\xC2\xB7"),
              std::string::npos)
        << testing::PrintToString(out);
    EXPECT_NE(out.find('x'), std::string::npos);
    EXPECT_EQ(update(), "");

    // A write over the second half of the wide character: its first half
    // becomes filler, and both cells are written again.
    draw_cells(3, 0, "y", 1, 0x07);
    out = update();
    EXPECT_NE(out.find("\x1b[1;3H"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\xC2\xB7"), std::string::npos);
    EXPECT_NE(out.find('y'), std::string::npos);
    EXPECT_EQ(out.find("\xE6\x97\xA5"), std::string::npos);

    // A wide character that finds only the last cell shows as filler; one
    // that is written whole again over a glyph redraws both of its cells.
    draw_shaped(5, 1, "\xE6\x97\xA5", shapes_of("w3").data(), 1, 0x07);
    draw_shaped(2, 0, "\xE6\x97\xA5", shapes_of("w3_").data(), 2, 0x07);
    out = update();
    EXPECT_NE(out.find("\x1b[2;6H"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[1;3H\x1b(B\x1b[m\x1b[37m\x1b[40m\xE6\x97\xA5"), std::string::npos)
        << testing::PrintToString(out);
}

}  // namespace
}  // namespace pled
