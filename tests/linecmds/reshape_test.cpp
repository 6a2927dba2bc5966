// Text flow, join, split, case, the shifts and the TABS and COLS lines,
// typed into the prefix areas as a user does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::StartsWith;

void run(EditorDriver& ed, int line, const char* entry) {
    type_in_prefix(ed, row_of(line), entry);
    ed.press(VK_RETURN);
}

TEST(TextFlow, ParagraphsFlowIntoTheWidth) {
    const struct {
        std::string file;
        const char* command;
        std::string after;
    } cases[] = {
        // The first line keeps its own indentation, the others get the paragraph's.
        {"     alpha beta gamma delta\n  epsilon zeta eta theta iota\n  kappa lambda mu nu xi omicron\n", "tf30",
         "     alpha beta gamma delta|  epsilon zeta eta theta iota|  kappa lambda mu nu xi|  omicron|"},
        {"The quick brown fox jumps over the lazy dog.\n\nnext\n", "tf20",
         "The quick brown fox|jumps over the lazy|dog.||next|"},
        // A word longer than the width stands alone.
        {"short " + std::string(40, 'w') + " end\n", "tf20", "short|" + std::string(40, 'w') + "|end|"},
        // A sentence end gets two blanks; blanks inside a line stay.
        {"One.\nTwo  three\n", "tf", "One.  Two  three|"},
        // Lines that begin with * in their first column and blank lines end the paragraph.
        {"a b\nc d\n*e f\ng\n", "tf", "a b c d|*e f|g|"},
        {"a b\n\nc d\n", "tf", "a b||c d|"},
        // The paragraph has the next line's indentation; another one ends it.
        {"a b\n c d\n  e f\n", "tf", "a b c d|  e f|"},
        // A blank TF line before a blank line: nothing at all.
        {"\n\nx\n", "tf", "||x|"},
        // TFF makes the blanks between the words uniform.
        {"a    b     c\nd  e\n", "tff", "a b c d e|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EditorDriver ed{{"-E", fixture(c.file)}};
        run(ed, 1, c.command);
        EXPECT_EQ(texts(ed), c.after);
        EXPECT_EQ(ed.beeps(), 0);
    }
}

TEST(TextFlow, LeavesTheCursorOnTheFirstLineAndSpecialLinesInPlace) {
    EditorDriver ed{{"-E", fixture("aa bb\ncc dd\nee\n")}};
    insert_line_after(ed.item()->topLine->next, "info", LINE_INFO);
    ed.state().displayFlags |= REDRAW_ALL;
    run(ed, 1, "tf8");
    EXPECT_EQ(texts(ed), "aa bb cc|dd ee|");
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->topLine->next);
    // The INFO line stays, behind the flowed lines.
    EXPECT_TRUE(ed.item()->topLine->next->next->next->flags & LINE_INFO);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(TextFlow, NotOnASpecialLine) {
    EditorDriver ed{{"-E", fixture("a\n")}};
    insert_line_after(ed.item()->topLine, "info", LINE_INFO);
    ed.state().displayFlags |= REDRAW_ALL;
    for (const char* command : {"tf", "tff", "j", "ts"}) {
        SCOPED_TRACE(command);
        run(ed, 1, command);
        EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
        type_in_prefix(ed, row_of(1), "     ");
    }
}

TEST(Join, AppendsTheNextLineWithOneOrTwoBlanks) {
    {
        EditorDriver ed{{"-E", fixture("An end.\n    next words\nlast\n")}};
        run(ed, 1, "j");
        EXPECT_EQ(texts(ed), "An end.  next words|last|");
    }
    {
        EditorDriver one{{"-E", fixture("An end.\n    next words\n")}};
        one.state().startFlags |= TFSPACE;
        run(one, 1, "j");
        EXPECT_EQ(texts(one), "An end. next words|");
    }
    {
        // An empty line takes the next line's indentation.
        EditorDriver empty{{"-E", fixture("\n    next\n")}};
        run(empty, 1, "j");
        EXPECT_EQ(texts(empty), "    next|");
    }
}

TEST(Join, EdgesAndConflicts) {
    {
        EditorDriver ed{{"-E", fixture("a\nb\n")}};
        run(ed, 2, "j");  // directly above the bottom marker
        EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
        type_in_prefix(ed, row_of(2), "      ");

        type_in_prefix(ed, row_of(2), "d");
        run(ed, 1, "j");
        EXPECT_EQ(ed.message(), MSG_LINE_COMMAND_CONFLICT);
        EXPECT_EQ(texts(ed), "a|b|");
    }
    {
        // What does not fit under the length limit stays on the next line.
        const std::string nearlyFull(MAX_LINE - 5, 'x');
        EditorDriver full{{"-E", fixture(nearlyFull + "\n  abc defgh\n")}};
        run(full, 1, "j");
        EXPECT_EQ(full.text_of_line(1), nearlyFull + " abc");
        EXPECT_EQ(full.text_of_line(2), "defgh");
    }
}

TEST(TextSplit, AtTheCursorWithTheLargerIndentation) {
    {
        EditorDriver split{{"-E", fixture("abcdefghij  klmno\n    next\n")}};
        cursor_to_line(split, 1);
        press_times(split, 10, VK_RIGHT);
        split.press(VK_HOME, MOD_SHIFT);
        split.type(":ts");
        // The cursor goes back over the text where it was, as a function key leaves it.
        split.item()->cursorRow = row_of(1);
        split.item()->cursorX = PREFIX_WIDTH + 10;
        split.item()->cursorColumn = 10;
        split.item()->cursorLine = split.item()->topLine->next;
        split.press(VK_RETURN);
        EXPECT_EQ(texts(split), "abcdefghij|    klmno|    next|");
    }
    {
        // From the command row the cursor is not in the text.
        EditorDriver command{{"-E", fixture("abc def\n")}};
        run(command, 1, "ts");
        EXPECT_EQ(command.message(), MSG_CURSOR_NOT_IN_TEXT_AREA);
    }
}

TEST(Case, LowerAndUpperOverRangesAndBlocks) {
    EditorDriver ed{{"-E", fixture("Ab1\ncD2\nEf3\ngH4\n")}};
    run(ed, 1, "uc2");
    EXPECT_EQ(texts(ed), "AB1|CD2|Ef3|gH4|");
    type_in_prefix(ed, row_of(2), "lcc");
    run(ed, 4, "lcc");
    EXPECT_EQ(texts(ed), "AB1|cd2|ef3|gh4|");
}

TEST(Shift, RightAndLeftWithCountsAndBlocks) {
    const struct {
        const char* file;
        std::vector<std::pair<int, const char*>> entries;
        const char* after;
        MessageId message;
    } cases[] = {
        {"a\nb\nc\n", {{1, "))3"}, {3, "))"}}, "   a|   b|   c|", MSG_NONE},
        {"a\nb\nc\n", {{1, ">>3"}, {3, ">>2"}}, "a|b|c|", MSG_LINE_COMMAND_CONFLICT},
        {"a\nb\n", {{1, ")"}}, " a|b|", MSG_NONE},
        {"  a\n", {{1, "(5"}}, "a|", MSG_NONE},
        {"     a\n", {{1, "<2"}}, "   a|", MSG_NONE},
        {"  a\n\n  b\n", {{1, "((1"}, {3, "(("}}, " a|| b|", MSG_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        EditorDriver ed{{"-E", fixture(c.file)}};
        for (const auto& [line, entry] : c.entries) type_in_prefix(ed, row_of(line), entry);
        ed.press(VK_RETURN);
        EXPECT_EQ(texts(ed), c.after);
        EXPECT_EQ(ed.message(), c.message);
    }
}

TEST(Shift, ALineAtTheLengthLimitKeepsItsText) {
    const std::string full(MAX_LINE, 'x');
    const std::string nearly(MAX_LINE - 2, 'y');
    EditorDriver ed{{"-E", fixture(full + "\n" + nearly + "\n")}};
    type_in_prefix(ed, row_of(1), "))5");
    type_in_prefix(ed, row_of(2), "))");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(1), full);
    EXPECT_EQ(ed.text_of_line(2), "  " + nearly);
}

TEST(SpecialLines, TabsAndColsStandBeforeTheLine) {
    EditorDriver ed{{"-E", fixture("one\ntwo\n")}};
    ed.type("down 1");
    ed.press(VK_RETURN);
    type_in_prefix(ed, 2, "cols");
    ed.press(VK_RETURN);
    // On the first row the ruler takes the line's place.
    EXPECT_THAT(ed.screen_row(2), StartsWith("-COLS- ----+----1"));
    EXPECT_THAT(ed.screen_row(3), StartsWith("------ one"));
    type_in_prefix(ed, 4, "tabs");
    ed.press(VK_RETURN);
    EXPECT_THAT(ed.screen_row(4), StartsWith("-TABS-"));
    EXPECT_EQ(ed.item()->cursorLine->flags, static_cast<uint32_t>(LINE_TABS));
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

}  // namespace
}  // namespace pled::test
