// Hiding lines with X, XX, XU and XD, and showing them again with F, L and S.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// Which lines are hidden: x for an excluded line, . for a shown one.
std::string hidden(const EditorDriver& ed) {
    // Gives one mark for each line between the two markers, in line order. A run of excluded lines
    // is one row on the screen but gives one x per line here, so positions in the result are line
    // numbers and not rows.
    std::string marks;
    for (TextLine* line = ed.item()->topLine->next; line != ed.item()->bottomLine; line = line->next) {
        marks += (line->flags & LINE_EXCLUDED) ? 'x' : '.';
    }
    return marks;
}

TEST(Exclude, XWithACountStopsAtTheBottomAndJoinsTheRunBelow) {
    EditorDriver ed{{"-E", fixture(numbered_lines(14))}};
    type_in_prefix(ed, row_of(13), "x5");
    ed.press(VK_RETURN);
    EXPECT_EQ(hidden(ed), "............xx");
    EXPECT_THAT(ed.screen_row(row_of(13)), StartsWith("-XCLD- -  -  -"));
    EXPECT_THAT(ed.screen_row(row_of(13)), EndsWith("      2 Line(s) Excluded "));
    // Hiding changes how lines are shown and not the text, so the file does not count as modified.
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);

    // A block of ten lines, then X2 just above it: one run of twelve.
    type_in_prefix(ed, row_of(2), "xx");
    type_in_prefix(ed, row_of(11), "xx");
    ed.press(VK_RETURN);
    type_in_prefix(ed, row_of(1), "x2");
    ed.press(VK_RETURN);
    EXPECT_EQ(hidden(ed), "xxxxxxxxxxx.xx");
    EXPECT_THAT(ed.screen_row(row_of(1)), EndsWith("     11 Line(s) Excluded "));
    EXPECT_THAT(ed.screen_row(row_of(2)), StartsWith("------ line 12"));
}

TEST(Exclude, AnEntryOnTheRunRowShowsInItsPrefixArea) {
    EditorDriver ed{{"-E", fixture(numbered_lines(4))}};
    type_in_prefix(ed, row_of(2), "x2");
    ed.press(VK_RETURN);
    type_in_prefix(ed, row_of(2), "f");
    // Up leaves the row without Enter, so the F is taken in but not carried out and the run stays
    // hidden.
    ed.press(VK_UP);
    EXPECT_THAT(ed.screen_row(row_of(2)), StartsWith("F      -  -"));
    EXPECT_EQ(line_command(ed.item()->topLine->next->next)->command, 30);
}

TEST(Show, FirstLastAndByColumn) {
    struct Case {
        const char* name;
        const char* file;
        const char* typed;       // on the run, which is lines 2 on
        const char* expected;    // hidden(), the run of all lines but the first and last
        int cursorRow;
    };
    const Case cases[] = {
        {"F3 on a run of two shows both", "a\nb\nc\nd\n", "f3", "....", row_of(2)},
        {"F shows the first", "a\nb\nc\nd\ne\n", "f", "..xx.", row_of(2)},
        {"L2 shows the last two", "a\nb\nc\nd\ne\nf\ng\n", "l2", ".xxx...", row_of(4)},
        {"S shows the least indented", "a\n    b\n  c\n      d\n  e\nf\n", "s", ".x.x..", row_of(2)},
        {"S5 shows those indented by four", "a\n    b\n  c\n      d\n  e\nf\n", "s5", "..xxx.", row_of(2)},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.file)}};
        const int lines = ed.line_count();
        type_in_prefix(ed, row_of(2), "xx");
        // No line is hidden yet, so rows and lines still agree and the second XX lands on the last
        // line but one.
        type_in_prefix(ed, row_of(lines - 1), "xx");
        ed.press(VK_RETURN);
        type_in_prefix(ed, row_of(2), c.typed);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name;
        EXPECT_EQ(hidden(ed), c.expected) << c.name;
        EXPECT_EQ(ed.cursor_row(), c.cursorRow) << c.name;
        EXPECT_EQ(ed.item()->lineCommands, nullptr) << c.name;
    }
}

TEST(Show, SPassesBlankLinesAndShowsEmptyOnesOnlyInARunWithoutText) {
    struct Case {
        const char* texts[3];  // lines 2 to 4
        const char* expected;
    };
    // Lines made of blanks only stay hidden in both cases. With "b" in the run, S shows it and
    // leaves the empty line hidden; without text in the run, the empty line is the one shown.
    const Case cases[] = {
        {{"   ", "b", ""}, ".x.x."},
        {{"   ", "", " "}, ".x.x."},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("a\nb\nc\nd\ne\n")}};
        TextLine* line = ed.item()->topLine->next;
        for (const char* text : c.texts) {
            line = line->next;
            replace_line_text(line, text, std::strlen(text));
            set_line_flags(line, LINE_EXCLUDED, 0);
        }
        ed.state().displayFlags |= REDRAW_ALL;
        type_in_prefix(ed, row_of(2), "s");
        ed.press(VK_RETURN);
        EXPECT_EQ(hidden(ed), c.expected) << c.texts[1];
    }
}

TEST(Show, FStopsAtAPendingCommandInTheRun) {
    EditorDriver ed{{"-E", fixture(numbered_lines(5))}};
    set_line_flags(ed.item()->topLine->next->next, LINE_EXCLUDED, 0);
    set_line_flags(ed.item()->topLine->next->next->next, LINE_EXCLUDED, 0);
    // The entry has to be created before line_command can hand it out to be filled in.
    create_line_command(ed.item()->topLine->next->next->next);
    line_command(ed.item()->topLine->next->next->next)->prefixText[0] = '.';  // a label does not stop it
    ed.state().displayFlags |= REDRAW_ALL;
    type_in_prefix(ed, row_of(2), "f5");
    ed.press(VK_RETURN);
    EXPECT_EQ(hidden(ed), ".....");
}

TEST(ExcludeToMatching, DownAndUpToTheLineOfTheSameIndentation) {
    struct Case {
        const char* name;
        const char* file;
        int line;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"XD passes deeper, shallower and blank lines", "  a\n    b\n    c\nd\n\n  e\n  f\n", 1, "xd", ".xxxx.."},
        {"XU walks up", "  a\n    b\nc\n  d\n", 4, "xu", ".xx."},
        {"XD from #if stops at the next #", "#if x\n  int a;\n  #x\n#endif\nb\n", 1, "xd", ".xx.."},
        {"XD from a letter passes lines of #", "a\n  b\n#if\nc\n", 1, "xd", ".xx."},
        {"XD without a match hides to the bottom", "  a\nb\nc\n", 1, "xd", ".xx"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.file)}};
        type_in_prefix(ed, row_of(c.line), c.typed);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name;
        EXPECT_EQ(hidden(ed), c.expected) << c.name;
    }
}

TEST(ExcludeToMatching, RefusedOnABlankLineAndAcrossACommand) {
    EditorDriver ed{{"-E", fixture("a\n   \n  b\nc\n")}};
    type_in_prefix(ed, row_of(2), "xd");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    EXPECT_EQ(ed.cursor_row(), row_of(2));

    // Blanks typed over the refused XD take it away. Otherwise it would still be waiting at the
    // next Enter and be refused again.
    type_in_prefix(ed, row_of(2), "  ");
    type_in_prefix(ed, row_of(1), "xd");
    type_in_prefix(ed, row_of(3), "c");
    type_in_prefix(ed, row_of(4), "a");  // on the line that stops the walk
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_LINE_COMMAND_CONFLICT);
    EXPECT_EQ(ed.cursor_row(), row_of(3));
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(hidden(ed), "....");
    // The XD stays in its prefix area and waits, so the user can mend either entry and press Enter
    // again.
    EXPECT_EQ(ed.screen_row(row_of(1)).substr(0, 7), "XD     ");
}

}  // namespace
}  // namespace pled::test
