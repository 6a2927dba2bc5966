/*
 * Checks the exact escape sequence that carries a text as base64, and which terminal names,
 * together with a flag, count as able to take it.
 */
#include "platform/posix/osc52.h"

#include <gtest/gtest.h>

#include <string>

namespace pled {
namespace {

TEST(Osc52, TheTextGoesInBase64) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"line 1\nline 2", "bGluZSAxCmxpbmUgMg=="},
        {std::string("\x1b]\a\xff", 4), "G10H/w=="},  // nothing of the text reaches the terminal raw
    };
    // Four input bytes leave one over after a group of three, so the last case ends in two padding
    // signs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(osc52_sequence(c.text.data(), c.text.size()), "\x1b]52;c;" + c.encoded + "\a");
    }
}

TEST(Osc52, OnlyTerminalsThatTakeIt) {
    EXPECT_TRUE(osc52_supported("xterm-256color", false));
    EXPECT_TRUE(osc52_supported("tmux-256color", false));
    // The flag alone turns the answer for "linux" from no to yes.
    EXPECT_TRUE(osc52_supported("linux", true));
    EXPECT_FALSE(osc52_supported("linux", false));
    EXPECT_FALSE(osc52_supported("vt100", false));
    EXPECT_FALSE(osc52_supported(nullptr, false));
}

}  // namespace
}  // namespace pled
