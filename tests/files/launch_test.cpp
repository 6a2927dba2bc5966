// The "%1%" substitution: whatever a word or a file name holds, it reaches
// the shell, and the word splitting of RAP, as one argument.
#include "files/launch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/command_words.h"
#include "platform/process.h"
#include "support/driver.h"

namespace pled::test {
namespace {

const char* const kHostileWords[] = {
    "$(touch pwned)", "`touch pwned`", "a; touch pwned", "it's", "say \"hi\"", "back\\slash",
    "two\nlines; touch pwned", "'$(touch pwned)'x", "$HOME", "*", "-n", "a' ; touch pwned ; '",
};

// What of a word is filled in: one that begins with a quote loses it and
// ends at the next quote.
std::string filled_in(const std::string& word) {
    if (word.empty() || (word[0] != '"' && word[0] != '\'')) return word;
    return word.substr(1, word.find_first_of("\"'", 1) - 1);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SubstituteWord, HostileWordsStayOneArgumentOfTheShell) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    // The template's own quoting around %1% does not open the word up.
    const struct {
        const char* templ;
        const char* before;
        const char* after;
    } forms[] = {
        {"printf %s %1% > out", "", ""},
        {"printf %s \"%1%\" > out", "", ""},
        {"printf %s '%1%' > out", "", ""},
        {"printf %s \"<%1%>\" > out", "<", ">"},
        {"printf %s x%1%y > out", "x", "y"},
        {"printf %s \\%1% > out", "\\", ""},
        {"printf %s \"\\%1%\" > out", "\\", ""},
    };
    char output[LINE_BUFFER + 1];
    for (const auto& form : forms) {
        for (const char* word : kHostileWords) {
            SCOPED_TRACE(std::string(form.templ) + " with " + word);
            ASSERT_EQ(substitute_word(form.templ, output, word, QUOTE_FOR_SHELL), 0);
            ASSERT_EQ(run_shell_command(output), 0) << output;
            EXPECT_EQ(read_all("out"), form.before + filled_in(word) + form.after);
            EXPECT_FALSE(ed.file_exists("pwned"));
        }
    }
}

TEST(SubstituteWord, HostileWordsStayOneWordOfAStartedProgram) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    char output[LINE_BUFFER + 1];
    for (const char* word : kHostileWords) {
        SCOPED_TRACE(word);
        ASSERT_EQ(substitute_word("prog --file=%1% \"%1%\"", output, word, QUOTE_FOR_SHELL), 0);
        std::vector<std::string> words;
        ASSERT_TRUE(split_command_line(output, words));
        EXPECT_EQ(words, (std::vector<std::string>{"prog", "--file=" + filled_in(word), filled_in(word)}));
    }
}

TEST(SubstituteWord, TheFileNameTheQuotesOfAWordAndTheLimit) {
    EditorDriver ed{{"-E", fixture("x\n", "my file.txt")}};
    char output[LINE_BUFFER + 1];
    ASSERT_EQ(substitute_word("cat %1% %1%", output, nullptr, QUOTE_FOR_SHELL), 0);
    const std::string name = ed.item()->fileName;
    EXPECT_EQ(std::string(output), "cat '" + name + "' '" + name + "'");

    // A substitute that begins with a quote loses it and ends at the next one.
    ASSERT_EQ(substitute_word("open %1%", output, "\"a b\" c", QUOTE_NONE), 0);
    EXPECT_EQ(std::string(output), "open a b");

    // Past 8100 characters nothing is made.
    const std::string word(LINE_BUFFER - 5, 'w');
    EXPECT_EQ(substitute_word("echo %1%", output, word.c_str(), QUOTE_FOR_SHELL), 1);
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_EQ(substitute_word(std::string(LINE_BUFFER, 'a').c_str(), output, nullptr, QUOTE_FOR_SHELL), 0);
    EXPECT_EQ(substitute_word(std::string(LINE_BUFFER + 1, 'a').c_str(), output, nullptr, QUOTE_FOR_SHELL), 1);
}

}  // namespace
}  // namespace pled::test
