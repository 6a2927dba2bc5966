// What "%1%" stands for: the word or the item's file name, without a quote
// it begins with, "./" (as the system spells it) before a name that begins
// with '-', and the limit of the command it is filled into.
#include "files/launch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/driver.h"

namespace pled::test {
namespace {

TEST(SubstituteWord, TheWordOrTheFileNameAsTheProgramGetsIt) {
    EditorDriver ed{{"-E", fixture("x\n", "my file.txt")}};
    char output[LINE_BUFFER + 1];
    const struct {
        const char* templ;
        const char* word;
        const char* substitute;
    } cases[] = {
        {"cat %1% %1%", nullptr, "my file.txt"},
        {"cat %1%", "$(touch pwned) it's", "$(touch pwned) it's"},
        {"open %1%", "\"a b\" c", "a b"},
        {"open %1%", "'a\"b", "a"},
        {"cat %1%", "-n", "./-n"},
        {"cat %1%", "\"-n x\"", "./-n x"},
        {"cat %1%", "a-n", "a-n"},
        {"echo no word here", "ignored", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        ASSERT_EQ(substitute_word(c.templ, output, c.word), 0);
        EXPECT_EQ(std::string(output), spelled(c.substitute));
    }
}

TEST(SubstituteWord, ACommandThatWouldPass8100CharactersIsRefused) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    char output[LINE_BUFFER + 1];
    const std::string word(LINE_BUFFER - 4, 'w');
    EXPECT_EQ(substitute_word("echo %1%", output, word.c_str()), 1);
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_EQ(substitute_word("echo %1%", output, word.substr(5).c_str()), 0);
    EXPECT_EQ(substitute_word("%1%%1%", output, std::string(LINE_BUFFER / 2 + 1, 'w').c_str()), 1);
    EXPECT_EQ(substitute_word(std::string(LINE_BUFFER, 'a').c_str(), output, nullptr), 0);
    EXPECT_EQ(substitute_word(std::string(LINE_BUFFER + 1, 'a').c_str(), output, nullptr), 1);
    EXPECT_EQ(substitute_word("x %1%", output, ("-" + std::string(LINE_BUFFER - 1, 'n')).c_str()), 1);
}

}  // namespace
}  // namespace pled::test
