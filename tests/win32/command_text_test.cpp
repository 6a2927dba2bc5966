// The texts that hand a %1% word to cmd.exe and to Windows programs. They
// are plain text work, checked here on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/command_text.h"

namespace pled {
namespace {

// A command line split as the C runtime of a Windows program splits it:
// 2n backslashes before a quote give n and the quote opens or closes, 2n+1
// give n and the quote as text; other backslashes are text.
std::vector<std::string> program_arguments(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == '\\') {
            size_t count = 0;
            while (at < line.size() && line[at] == '\\') ++count, ++at;
            if (at < line.size() && line[at] == '"') {
                current.append(count / 2, '\\');
                if (count % 2) {
                    current += '"';
                    ++at;
                }
            } else {
                current.append(count, '\\');
            }
            inWord = true;
            continue;
        }
        const char c = line[at++];
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(current);
    return words;
}

TEST(Win32CommandText, TheWordReachesCmdOnlyAsADelayedReference) {
    const struct {
        const char* command;
        const char* word;
        const char* text;
    } cases[] = {
        {"type %1%", "a & del x", "type \"!PLED_WORD!\""},
        {"type \"%1%\"", "C:\\dir\\", "type \"!PLED_WORD_Q!\""},
        {"type \"%1%\\x\"", "C:\\dir\\", "type \"!PLED_WORD!\\x\""},
        {"copy %1% %1%.bak", "f", "copy \"!PLED_WORD!\" \"!PLED_WORD!\".bak"},
        {"type %1% x", "", "type \"\" x"},
        // The command's own `!` and `^` keep their meaning under delayed
        // expansion; an escaped `&` stays escaped.
        {"echo hi! \"ho!\" %1%", "w", "echo hi^^! \"ho^!\" \"!PLED_WORD!\""},
        {"echo a^&b ^! \"c^d\" %1%", "w", "echo a^&b ^^^! \"c^^d\" \"!PLED_WORD!\""},
        // A caret before the mark would take the quote put there.
        {"echo ^%1%", "w", "echo \"!PLED_WORD!\""},
        {"echo ^%1%", "", "echo \"\""},
        // With no reference and no `!` cmd.exe reads the command once: its
        // carets stay as written.
        {"echo a^^b \"c^d\" a^&b", "w", "echo a^^b \"c^d\" a^&b"},
        {"echo a^^b \"c^d\" %1%", "", "echo a^^b \"c^d\" \"\""},
        {"echo a^^b %1%", "w", "echo a^^^^b \"!PLED_WORD!\""},
        {"echo a^^b! %1%", "", "echo a^^^^b^^! \"\""},
    };
    for (const auto& c : cases) {
        std::string text;
        ASSERT_TRUE(cmd_text_with_word(c.command, "%1%", c.word, text)) << c.command;
        EXPECT_EQ(text, c.text) << c.command;
    }
}

TEST(Win32CommandText, AHostileWordNeverBecomesCommandText) {
    for (const char* word : {"& del x", "a | b", "x ^& y", "%PATH%", "!PATH!", "a > nul", "(x)", "C:\\a b\\"}) {
        for (const char* command : {"type %1%", "type \"%1%\"", "echo x%1%y & echo z"}) {
            std::string text;
            ASSERT_TRUE(cmd_text_with_word(command, "%1%", word, text));
            EXPECT_EQ(text.find(word), std::string::npos) << command << " / " << word;
        }
    }
    std::string text;
    EXPECT_FALSE(cmd_text_with_word("type %1%", "%1%", "a\" & del x & \"", text));
}

TEST(Win32CommandText, TheWordIsPartOfOneProgramArgument) {
    const struct {
        const char* command;
        const char* word;
        std::vector<std::string> arguments;
    } cases[] = {
        {"notepad %1%", "C:\\a b\\x.txt", {"notepad", "C:\\a b\\x.txt"}},
        {"prog \"%1%\" next", "C:\\dir\\", {"prog", "C:\\dir\\", "next"}},
        {"prog %1% next", "C:\\dir\\", {"prog", "C:\\dir\\", "next"}},
        {"prog x%1%y", "a b", {"prog", "xa by"}},
        {"prog \"-f=%1%\"", "two words", {"prog", "-f=two words"}},
        {"prog %1% & del x", "a & b", {"prog", "a & b", "&", "del", "x"}},
        {"prog %1%", "", {"prog", ""}},
        {"prog \\\"%1%", "w", {"prog", "\"w"}},
    };
    for (const auto& c : cases) {
        std::string line;
        ASSERT_TRUE(program_line_with_word(c.command, "%1%", c.word, line)) << c.command;
        EXPECT_EQ(program_arguments(line), c.arguments) << c.command << " -> " << line;
    }
    std::string line;
    EXPECT_FALSE(program_line_with_word("prog %1%", "%1%", "a\" \"b", line));
}

}  // namespace
}  // namespace pled
