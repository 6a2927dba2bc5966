#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "search/regex.h"
#include "search/search_support.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;

// The text lines, joined by '|', and the INFO lines apart.
std::string text_lines(EditorDriver& ed) {
    std::string all;
    for (TextLine* line = ed.item()->topLine->next; line && line != ed.item()->bottomLine; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;
        all += (all.empty() ? "" : "|") + std::string(line->text);
    }
    return all;
}

std::string info_lines(EditorDriver& ed) {
    std::string all;
    for (TextLine* line = ed.item()->topLine->next; line; line = line->next) {
        if (line->flags & LINE_INFO) all += std::string(line->text) + "\n";
    }
    return all;
}

#define NEEDS_REGEX() \
    if (!regex_available()) GTEST_SKIP() << "a build without regular expressions"

// Where a search puts the cursor, how long the found string is and how many
// hits it counted: hex strings everywhere, expressions where the build has them.
TEST(SearchStrings, HitsOfHexStringsAndExpressions) {
    struct Case {
        bool regex;
        std::string text;
        const char* command;
        int line;  // 0: "STRING NOT FOUND"
        int column;
        int length;
        int count;
    };
    const Case cases[] = {
        {false, "xx\na\x01" "b\n", "F X'0162'", 2, 1, 2, 1},
        {false, "Ab ab\n", "F X'6162'", 1, 3, 2, 1},  // bytes: exact case
        {false, "\xc3\xa9t\xc3\xa9\n", "F x'C3A9' ALL", 1, 0, 2, 2},
        {false, "ab\n", "F X'4142'", 0, 0, 0, 0},
        {true, "xx\nvalue=1 valid\n", "F R'\\bval[a-z]+\\b' ALL", 2, 0, 5, 2},
        {true, "Value\n", "F R'value'", 0, 0, 0, 0},               // as written
        {true, "Value\n", "F R'value' ASIS", 0, 0, 0, 0},
        {true, "a Value\n", "F R'(?i)value'", 1, 2, 5, 1},
        {true, "a Value\n", "F R\"(?i)VALUE\"", 1, 2, 5, 1},
        {true, "ab12cd345\n", "F R'[0-9]+' ALL", 1, 2, 2, 2},       // hits do not overlap
        {true, "ab\ncd\n", "F R'b\\s*c'", 0, 0, 0, 0},              // never across a line end
        {true, "ab\ncd\n", "F R'b$'", 1, 1, 1, 1},
        {true, "abc\nxyz\n", "F R'x*' ALL", 1, 0, 0, 8},            // empty hits move on: 4 in each line
        {true, "..x.x.x\n", "F R'x' 4 6", 1, 4, 1, 1},             // bounds on the hit's bytes
        {true, "..xyz\n", "F R'xyz' 1 4", 0, 0, 0, 0},
        {true, "..xyz\n", "F R'x\\w*' 1 4", 1, 2, 2, 1},           // the right bound ends the text searched
        {true, "x.x\n", "F R'x' 3", 1, 2, 1, 1},                    // one column: the hit begins there
        {true, "xx.x\n", "F R'x' 2 ALL", 1, 1, 1, 1},
        {true, "is_x this is\n", "F R'is' WORD ALL", 1, 10, 2, 1},
        {true, "ab1 ab2 ab3\n", "F R'ab\\d' LAST", 1, 8, 3, 1},
        {true, "a\nb\na\n", "F R'a' X", 0, 0, 0, 0},                // X: excluded lines only, none are
        {true, "a\xff" "b\n", "F R'b'", 1, 2, 1, 1},                // a byte that is no character
        {true, "a\n\n  \nb\n", "X R'^\\s*$' ALL", 2, 0, 0, 2},       // empty lines hold an empty hit
    };
    for (const Case& c : cases) {
        if (c.regex && !regex_available()) continue;
        EditorDriver ed{{"-E", fixture(c.text)}};
        run(ed, c.command);
        if (c.line == 0) {
            EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND) << c.command << " in " << c.text;
            continue;
        }
        ASSERT_EQ(ed.message(), MSG_CHARS_FOUND) << c.command << " in " << c.text << "\n" << info_lines(ed);
        EXPECT_EQ(ed.item()->cursorLine, line_at(c.line)) << c.command;
        EXPECT_EQ(ed.item()->foundColumn, c.column) << c.command;
        EXPECT_EQ(ed.item()->foundLength, c.length) << c.command;
        EXPECT_EQ(ed.state().messageValue, c.count) << c.command;
    }
}

TEST(SearchStrings, ChangesWithHexStringsAndGroups) {
    struct Case {
        bool regex;
        const char* text;
        const char* command;
        const char* expected;  // the lines after, joined by '|'
    };
    const Case cases[] = {
        {false, "a-b\n", "C - X'09'", "a\tb"},
        {false, "a\x01" "b\x01" "a\n", "C X'01' X'2C3B' ALL", "a,;b,;a"},
        {true, "key=12 n=3\nx\n", "C R'(\\w+)=(\\d+)' '\\2=\\1' ALL", "12=key 3=n|x"},
        {true, "abc\n", "C R'b' '[\\0\\0]'", "a[bb]c"},
        {true, "abc\n", "C R'(x)?b' '<\\1\\\\>'", "a<\\>c"},        // a group that took no part is empty
        {true, "abc\n", "C R'b' '\\a'", "a\\ac"},                   // only a digit names a group
        {true, "abc\n", "C R'b' X'5C31'", "a\\1c"},                 // bytes name no group
        {true, "abc\nd\n", "C R'^' '> ' ALL", "> abc|> d"},
        {true, "abc\n", "C R'x*' '-' ALL", "-a-b-c-"},
        {true, "a  b\n", "C R' +' '' ALL", "ab"},
        {true, "one two\n", "C R'(?i)ONE' 1", "1 two"},
        {true, "aXbX\n", "C R'X' '' PREV", "aXb"},
        {true, "a1 b2 c3\n", "C R'\\d' '#' 4 8 ALL", "a1 b# c#"},
    };
    for (const Case& c : cases) {
        if (c.regex && !regex_available()) continue;
        EditorDriver ed{{"-E", fixture(c.text)}};
        if (std::string(c.command).find("PREV") != std::string::npos) put_cursor(ed, 1, 5);
        run(ed, c.command);
        ASSERT_EQ(ed.message(), MSG_CHARS_CHANGED) << c.command << "\n" << info_lines(ed);
        EXPECT_EQ(text_lines(ed), c.expected) << c.command;
    }
}

// Each refusal: its message, an INFO line naming the fault and its column,
// and the text as it was (the search string before it stays too).
TEST(SearchStrings, RefusedStringsNameTheFaultAndChangeNothing) {
    struct Case {
        bool regex;
        const char* command;
        const char* info;  // null: no INFO line
    };
    const Case cases[] = {
        {false, "F X'414'", "HEX STRING, COLUMN 3: AN ODD NUMBER OF DIGITS"},
        {false, "C a X'4G'", "HEX STRING, COLUMN 2: 'G' IS NO HEXADECIMAL DIGIT"},
        {false, "F X'4100'", "HEX STRING, COLUMN 3: 00 IS NO CHARACTER OF A LINE"},
        {false, "C a X'00'", "HEX STRING, COLUMN 1: 00 IS NO CHARACTER OF A LINE"},
        {false, "F X''", nullptr},
        {true, "F R'ab(c'", "REGULAR EXPRESSION, COLUMN 5: missing closing parenthesis"},
        {true, "C R'a[' x ALL", "REGULAR EXPRESSION, COLUMN 3: missing terminating ] for character class"},
        {true, "F R''", nullptr},
        {true, "C a R'b'", nullptr},   // an expression replaces nothing
        {true, "C R'a' P'='", nullptr},
    };
    for (const Case& c : cases) {
        if (c.regex && !regex_available()) continue;
        EditorDriver ed{{"-E", fixture("abc\nabc\n")}};
        run(ed, "F b");
        run(ed, c.command);
        EXPECT_TRUE(ed.message() == MSG_INVALID_PARAMETERS || ed.message() == MSG_INVALID_PICTURE_PARM) << c.command;
        if (c.info) {
            EXPECT_THAT(info_lines(ed), HasSubstr(c.info)) << c.command;
        } else {
            EXPECT_EQ(info_lines(ed), "") << c.command;
        }
        EXPECT_EQ(text_lines(ed), "abc|abc") << c.command;
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED) << c.command;
        run(ed, "RFIND");
        EXPECT_EQ(ed.message(), MSG_CHARS_FOUND) << "the string before stays: " << c.command;
    }
}

TEST(SearchStrings, BuildWithoutExpressionsSaysSo) {
    if (regex_available()) GTEST_SKIP() << "this build has regular expressions";
    EditorDriver ed{{"-E", fixture("abc\n")}};
    run(ed, "F R'b'");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    EXPECT_THAT(info_lines(ed), HasSubstr("NO REGULAR EXPRESSIONS"));
}

TEST(SearchStrings, TooLongReplacementLeavesAllOfItsLine) {
    NEEDS_REGEX();
    // The second line would pass 8100 characters at its third hit: its first
    // two stay unchanged too; the line before keeps its change.
    const std::string longLine = std::string(8080, 'y') + "ab ab ab";
    {
        EditorDriver ed{{"-E", fixture("ab\n" + longLine + "\nab\n")}};
        run(ed, "C R'(a)(b)' '\\1\\2\\0\\0\\0' ALL");
        EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
        EXPECT_TRUE(text_lines(ed) == "abababab|" + longLine + "|ab") << "the long line changed";
    }
    // Refused in the only line it hits, a change leaves the item unchanged.
    EditorDriver alone{{"-E", fixture(longLine + "\n", "alone.txt")}};
    run(alone, "C R'(a)(b)' '\\1\\2\\0\\0\\0' ALL");
    EXPECT_EQ(alone.message(), MSG_LINE_WOULD_BE_TOO_BIG);
    EXPECT_FALSE(alone.item()->itemFlags & ITEM_MODIFIED);
}

TEST(SearchStrings, BacktrackingWithoutEndStopsWithAMessage) {
    NEEDS_REGEX();
    const std::string line = std::string(40, 'a') + "!";
    EditorDriver ed{{"-E", fixture("x\n" + line + "\nb\n")}};
    run(ed, "C R'^(a|a?)+$' z ALL");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    EXPECT_THAT(info_lines(ed), HasSubstr("MATCH LIMIT"));
    EXPECT_EQ(text_lines(ed), "x|" + line + "|b");
    run(ed, "F R'^(a|a?)+$'");
    EXPECT_THAT(info_lines(ed), HasSubstr("MATCH LIMIT"));
}

TEST(SearchStrings, ExpressionsWithLabelsExcludeAndDelete) {
    NEEDS_REGEX();
    EditorDriver ed{{"-E", fixture("k1\nk2\nzz\nk3\nk4\n")}};
    label_line(ed, 2, ".A");
    label_line(ed, 4, ".B");
    run(ed, "X R'k\\d' ALL .A .B");
    EXPECT_EQ(ed.state().messageValue, 2);
    EXPECT_FALSE(excluded(ed, 1));
    EXPECT_TRUE(excluded(ed, 2));
    EXPECT_FALSE(excluded(ed, 3));
    EXPECT_TRUE(excluded(ed, 4));
    run(ed, "F R'k[34]' X ALL");
    EXPECT_EQ(ed.state().messageValue, 1) << "k3 only: k4 is shown";
    EXPECT_FALSE(excluded(ed, 4)) << "a find shows the line it hits";
    run(ed, "DEL X ALL");
    EXPECT_EQ(text_lines(ed), "k1|zz|k3|k4");
    run(ed, "C R'k(\\d)' 'n\\1' NX ALL");
    EXPECT_EQ(text_lines(ed), "n1|zz|n3|n4");
}

TEST(SearchStrings, FoundExpressionIsHighlightedOnItsBytes) {
    NEEDS_REGEX();
    EditorDriver ed{{"-E", fixture("one\nsome text here\n")}};
    run(ed, "F R't\\w+'");
    const uint8_t plain = ed.attribute(PREFIX_WIDTH, 4);
    const uint8_t found = ed.attribute(PREFIX_WIDTH + 5, 4);
    EXPECT_NE(plain, found);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 8, 4), found);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 9, 4), plain);
    EXPECT_EQ(ed.cursor_column(), PREFIX_WIDTH + 5);
}

}  // namespace
}  // namespace pled::test
