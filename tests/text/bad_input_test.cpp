// Files that are not text at all: every byte must survive loading except the
// few the loading rules replace, and nothing may crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/driver.h"

namespace pled::test {
namespace {

std::string all_lines(const EditorDriver& ed) {
    std::string joined;
    for (int n = 1; n <= ed.line_count(); ++n) {
        if (n > 1) joined += '\n';
        joined += ed.text_of_line(n);
    }
    return joined;
}

TEST(BadInput, EveryByteIsKeptButTheReplacedOnes) {
    // Each byte value between two letters, so that no blank or tab is trailing.
    std::string content;
    std::string expected;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        content += 'x';
        content += byte;
        content += 'x';
        expected += 'x';
        switch (value) {
            case 0: expected += '.'; break;
            case 255: expected += ' '; break;
            case '\n':
            case '\r': expected += '\n'; break;
            case 26: expected += "\n\x1a"; break;  // Ctrl-Z begins the next line
            default: expected += byte;
        }
        expected += 'x';
    }
    EditorDriver ed{{fixture(content, "binary.bin")}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.message(), MSG_UNPRINTABLE_DATA);
    EXPECT_EQ(all_lines(ed), expected);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT) << "shown in BROWSE mode";
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    EXPECT_TRUE(ed.screen_row(0).starts_with("BRWS:  binary.bin "));
}

TEST(BadInput, ShapesOfFilesThatAreHardToRead) {
    const std::string longLine(100000, 'q');
    struct Case {
        const char* what;
        std::string content;
        std::string lines;
        MessageId message;
    } cases[] = {
        {"empty", "", "", MSG_NONE},
        {"only CR line ends", "a\rb\rc\r", "a\nb\nc", MSG_NONE},
        {"no line end at the end", "a\nlast  ", "a\nlast  ", MSG_NONE},
        {"only line ends", "\n\n\r\n", "\n\n", MSG_NONE},
        {"a line without blanks", longLine + "\n", "", MSG_WRAPPED_LONG_LINES},
        {"zero bytes only", std::string(5, '\0'), ".....", MSG_UNPRINTABLE_DATA},
    };
    for (Case& c : cases) {
        EditorDriver ed{{fixture(c.content, "shape.txt")}};
        ASSERT_TRUE(ed.running()) << c.what;
        EXPECT_EQ(ed.message(), c.message) << c.what;
        if (c.content == longLine + "\n") {
            // Lines of the longest length and the rest, nothing lost.
            ASSERT_EQ(ed.line_count(), 13) << c.what;
            std::string joined;
            for (int n = 1; n <= 12; ++n) {
                EXPECT_EQ(ed.text_of_line(n).size(), 8099u);
                joined += ed.text_of_line(n);
            }
            joined += ed.text_of_line(13);
            EXPECT_EQ(joined, longLine);
        } else {
            EXPECT_EQ(all_lines(ed), c.lines) << c.what;
        }
    }
}

// A file the loading rules changed (bytes replaced, lines cut or carried
// over) opens in BROWSE mode and is never saved over itself; under another
// name it is.
TEST(BadInput, FilesChangedByLoadingAreNotSavedOverThemselves) {
    std::string json = "{";
    while (json.size() < 17000) json += "\"key\":\"value\",";
    json += "\"end\":0}\n";
    std::string tabbed;
    for (int i = 0; i < 1100; ++i) tabbed += "ab\t";
    const struct {
        const char* what;
        std::string content;
        MessageId message;
    } cases[] = {
        {"a line of 17 KB", json, MSG_WRAPPED_LONG_LINES},
        {"bytes 255", "\xff\xff\n", MSG_UNPRINTABLE_DATA},
        {"a Ctrl-Z inside a line", "ab\x1a" "cd", MSG_UNPRINTABLE_DATA},
        {"a zero byte", std::string("a\0b\n", 4), MSG_UNPRINTABLE_DATA},
        {"a line that tabs make too long", tabbed + "\n", MSG_WRAPPED_LONG_LINES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{"-E", fixture(c.content, "changed.txt")}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
        ed.item()->itemFlags |= ITEM_EDIT;
        ed.press(VK_F2);
        EXPECT_EQ(ed.message(), MSG_SAVE_IS_BLOCKED);
        EXPECT_EQ(ed.read_file("changed.txt"), c.content);
        run(ed, "SAVE other.txt");
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_TRUE(ed.file_exists("other.txt"));
    }
}

}  // namespace
}  // namespace pled::test
