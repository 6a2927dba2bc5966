// The colour scheme: defaults, OPTION= values and the partner rule.
#include <gtest/gtest.h>

#include <array>

#include "core/helpers.h"
#include "profile/colours.h"
#include "screen/panel.h"
#include "support/driver.h"

namespace pled::test {
namespace {

using Scheme = std::array<uint8_t, COLOUR_ELEMENT_COUNT>;

// Indexed by ColourElement, with colour numbers from 0 to 15 as values. The order has to follow
// the enum: a shorter list would still compile and leave the last elements at 0.
constexpr Scheme kColourScheme = {10, 0, 1, 7, 12, 0, 3, 0, 15, 14, 13, 13};
constexpr Scheme kMonochromeScheme = {7, 0, 0, 7, 7, 0, 7, 0, 8, 7, 8, 7};

Scheme current_scheme() {
    Scheme scheme{};
    for (int i = 0; i < COLOUR_ELEMENT_COUNT; ++i) scheme[static_cast<size_t>(i)] = editor.colourValues[i];
    return scheme;
}

// Takes the scheme by value, so the constants stay as they are. Changes are applied in order, and
// a later one for the same element wins.
Scheme with(Scheme scheme, std::initializer_list<std::pair<ColourElement, uint8_t>> changes) {
    for (auto [element, value] : changes) scheme[static_cast<size_t>(element)] = value;
    return scheme;
}

// The partner rule as these rows show it: when a new colour equals its partner's, the partner
// becomes 15 minus that colour. Yellow text is 14; a yellow background then clashes, so the text
// moves to 15 - 14 = 1. Cyan, 3, pushes LCMDFG to 12.
TEST(Colours, OptionValuesSetElementsByName) {
    struct Case {
        std::vector<const char*> options;
        Scheme expected;
    } cases[] = {
        {{"textfg:yellow"}, with(kColourScheme, {{TEXTFG, 14}})},
        {{"TEXTFG BLACK"}, with(kColourScheme, {{TEXTFG, 0}, {TEXTBG, 15}})},
        {{"TEXTFG:YELLOW", "TEXTBG:YELLOW"}, with(kColourScheme, {{TEXTFG, 1}, {TEXTBG, 14}})},
        {{"PCMDFG:BLACK"}, with(kColourScheme, {{PCMDFG, 0}, {TRIMBG, 15}})},
        {{"LCMDBG : cyan and more"}, with(kColourScheme, {{LCMDBG, 3}, {LCMDFG, 12}})},
        {{"TRIMFG:BLACK"}, with(kColourScheme, {{TRIMFG, 0}})},
        {{"LCHIFG:BLACK", "TMSGFG:BLACK", "FLSTFG:BLACK"},
         with(kColourScheme, {{LCHIFG, 0}, {TMSGFG, 0}, {FLSTFG, 0}})},
        {{"  txhibg   lmagenta"}, with(kColourScheme, {{TXHIBG, 13}})},
        {{"TEXTFG:PINK"}, kColourScheme},
        {{"TEXTCOL:RED"}, kColourScheme},
        {{"TEXTFG:YELLOW:RED"}, kColourScheme},  // only the first colon separates
        {{"TEXTF:RED"}, kColourScheme},
        {{"TEXTFG"}, kColourScheme},
        {{""}, kColourScheme},
    };
    EditorDriver ed{{fixture("abc\n")}};
    for (const Case& c : cases) {
        // Without this reset a case would start from the colours the case before it left behind.
        set_colours(COLOURS_DEFAULT);
        // An unknown element or colour is also answered with MSG_NONE; only the unchanged scheme
        // shows that it was ignored.
        for (const char* option : c.options) EXPECT_EQ(set_colours(COLOURS_OPTION, option), MSG_NONE);
        EXPECT_EQ(current_scheme(), c.expected) << c.options[0];
    }
}

TEST(Colours, NoMemoryForTheWorkingCopyChangesNothing) {
    EditorDriver ed{{fixture("abc\n")}};
    set_colours(COLOURS_DEFAULT);
    // Armed after the defaults are set, so that the failure can only strike the option call.
    inject_allocation_failure(1);
    EXPECT_EQ(set_colours(COLOURS_OPTION, "TEXTFG:RED"), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_EQ(current_scheme(), kColourScheme);
}

TEST(Colours, MonochromeConsoleStartsFromTheMonochromeDefaults) {
    EditorDriver ed{{fixture("abc\n")}, ConsoleSetup{80, 25, true}};
    EXPECT_EQ(current_scheme(), kMonochromeScheme);
    RingItem* item = ed.item();
    // Set by hand, these fields have to agree: with the top line shown first, the line after it
    // stands on row 3.
    item->firstShown = item->topLine;
    item->cursorLine = item->topLine->next;
    item->cursorRow = 3;
    item->cursorX = 7;
    redraw_all();
    EXPECT_EQ(ed.attribute(0, 0), 0x07);   // title
    EXPECT_EQ(ed.attribute(7, 3), 0x08);   // the cursor line in GREY
    EXPECT_EQ(ed.attribute(0, 3), 0x07);   // its prefix area

    set_colours(COLOURS_OPTION, "TEXTBG:LGREY");
    EXPECT_EQ(ed.state().colourValues[TEXTBG], 7);
    // The mono text colour is 7 as well, so it gives way: 15 - 7 = 8.
    EXPECT_EQ(ed.state().colourValues[TEXTFG], 8);
}

TEST(Colours, NamesAndTheirColours) {
    EXPECT_EQ(colourNames[0].name, "BLACK");
    EXPECT_EQ(colourNames[13].name, "LMAGENTA");
    EXPECT_EQ(colourElementNames[TMSGFG], "TMSGFG");
    struct Case {
        int value;
        unsigned rgb;
    } cases[] = {{0, 0x000000}, {1, 0x0000A8}, {6, 0xA85000}, {8, 0x505050}, {14, 0xFFFF50}, {15, 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(colour_rgb(c.value), c.rgb) << c.value;
}

}  // namespace
}  // namespace pled::test
