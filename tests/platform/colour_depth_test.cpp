/*
 * Runs choose_colour_depth over a table of two variable values, a colour count and a direct-colour
 * flag, and compares the depth it returns. All inputs are arguments, so no row has to set up a
 * terminal.
 */
#include "platform/posix/draw.h"

#include <gtest/gtest.h>

namespace pled {
namespace {

TEST(ColourDepth, NoColorWinsThenTerminfoThenColorterm) {
    const struct {
        const char* noColour;
        const char* colourTerm;
        // Without the other hints 2 gives DEPTH_NONE, 8 DEPTH_8, 16 and 256 DEPTH_16. A count of
        // -1 beats even truecolor, while 24bit lifts a count of 8 to DEPTH_DIRECT.
        int colours;
        bool direct;
        ColourDepth depth;
    } cases[] = {
        {nullptr, nullptr, 256, false, DEPTH_16},
        {nullptr, nullptr, 16, false, DEPTH_16},
        {nullptr, nullptr, 8, false, DEPTH_8},
        {nullptr, nullptr, -1, false, DEPTH_NONE},
        {nullptr, nullptr, 2, false, DEPTH_NONE},
        {"1", nullptr, 256, false, DEPTH_NONE},
        {"", nullptr, 256, false, DEPTH_16},          // set but empty: no effect
        {"1", "truecolor", 256, true, DEPTH_NONE},
        {nullptr, "truecolor", 256, false, DEPTH_DIRECT},
        {nullptr, "24bit", 8, false, DEPTH_DIRECT},
        {nullptr, "yes", 256, false, DEPTH_16},
        {nullptr, nullptr, 256, true, DEPTH_DIRECT},
        {nullptr, nullptr, 1 << 24, false, DEPTH_DIRECT},
        {nullptr, "truecolor", -1, false, DEPTH_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_colour_depth(c.noColour, c.colourTerm, c.colours, c.direct), c.depth)
            << (c.noColour ? c.noColour : "-") << " " << (c.colourTerm ? c.colourTerm : "-") << " " << c.colours;
    }
}

}  // namespace
}  // namespace pled
