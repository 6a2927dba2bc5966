// The line commands that insert, delete, repeat, copy, move and overlay
// lines, and MD, LR and LEX, typed into the prefix areas as a user does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// Flags lines from to to, counted from 1 and both included, by walking from the top marker. Line
// to must exist, or the walk runs past the file. The flags are set without a command being run, so
// the redraw is asked for here; the rows typed into afterwards must already show the run as one
// row.
void exclude_lines(EditorDriver& ed, int from, int to) {
    TextLine* line = ed.item()->topLine;
    for (int n = 0; n < to; ++n) {
        line = line->next;
        if (n + 1 >= from) set_line_flags(line, LINE_EXCLUDED, 0);
    }
    ed.state().displayFlags |= REDRAW_ALL;
}

TEST(Insert, BlankLinesBehindTheLineAndTheCursorAtItsIndentation) {
    EditorDriver ed{{"-E", fixture("a\n    b\nc\n")}};
    type_in_prefix(ed, row_of(2), "i2");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "a|    b|||c|");
    EXPECT_EQ(ed.cursor_row(), row_of(3));
    // The prefix area takes the first 7 columns, and the 4 is the indentation of "    b".
    EXPECT_EQ(ed.cursor_column(), 7 + 4);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    // Typed text goes into the new line.
    ed.type("x");
    // The new line was still empty in the texts above. Its four blanks appear only once something
    // is typed at the cursor.
    EXPECT_EQ(ed.text_of_line(3), "    x");

    // On the top marker the lines go first in the file.
    type_in_prefix(ed, 2, "i");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(1), "");
    EXPECT_EQ(ed.text_of_line(2), "a");
}

TEST(Insert, ABlankLineTakesTheIndentationOfTheLineAfterIt) {
    EditorDriver ed{{"-E", fixture("a\n\n    b\n")}};
    type_in_prefix(ed, row_of(2), "i");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.line_count(), 4);
    EXPECT_EQ(ed.cursor_row(), row_of(3));
    EXPECT_EQ(ed.cursor_column(), 7 + 4);
}

TEST(Insert, OnAnExcludedRunTheLinesGoBehindTheWholeRun) {
    EditorDriver ed{{"-E", fixture("a\n  b\n   c\nd\n")}};
    exclude_lines(ed, 2, 3);
    type_in_prefix(ed, row_of(2), "i3");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "a|  b|   c||||d|");
    EXPECT_EQ(ed.cursor_row(), row_of(3));  // the run is one row
    // The indentation is that of the last line in the run, "   c" with 3, and not of "  b", the
    // line whose row took the command.
    EXPECT_EQ(ed.cursor_column(), 7 + 3);
}

TEST(Delete, CountedRangesBlocksAndTheLineHistory) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nhello\nfour\nfive\n")}};
    type_in_prefix(ed, row_of(1), "d3");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "four|five|");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    // The last deleted line is the newest entry of the line history.
    type_in_prefix(ed, row_of(1), "lr");
    ed.press(VK_RETURN);
    // The prefix ">INFO> " has 7 characters and "hello" has 5, so 80 - 12 blanks fill the row.
    EXPECT_EQ(ed.screen_row(row_of(2)), std::string(">INFO> hello").append(80 - 12, ' '));
    // An INFO line takes a row on the screen but is not counted as a line of the file.
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_EQ(ed.state().heldMessageId, MSG_NONE);

    // DD over the INFO line and the last line: the cursor goes to the line
    // before the bottom marker.
    type_in_prefix(ed, row_of(2), "dd");
    // Row 2 is the INFO line and row 3 is "five". The block takes both kinds of line, which leaves
    // "four" as the only line for the cursor.
    type_in_prefix(ed, row_of(3), "dd");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "four|");
    EXPECT_EQ(ed.cursor_row(), row_of(1));
}

TEST(Delete, ARangeBeyondTheFileStopsAtTheBottomAndTakesWholeRuns) {
    EditorDriver ed{{"-E", fixture(numbered_lines(6))}};
    exclude_lines(ed, 3, 4);
    // D2 on line 2: line 2 and the run of lines 3-4 (one unit).
    type_in_prefix(ed, row_of(2), "d2");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "line 1|line 5|line 6|");
    type_in_prefix(ed, row_of(2), "d99");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "line 1|");
}

TEST(Repeat, CountsOfRAndRR) {
    struct Case {
        const char* first;   // on line 2
        const char* second;  // on line 3, or none
        const char* expected;
        MessageId message;
    };
    // The count is the number of copies added, so R3 leaves four lines of b. For a block it may
    // stand on either RR or on both if they agree: RR2 over b and c adds "b|c" twice. Two
    // different counts are a conflict, and the text stays as it was.
    const Case cases[] = {
        {"r", nullptr, "a|b|b|c|d|", MSG_NONE},
        {"r3", nullptr, "a|b|b|b|b|c|d|", MSG_NONE},
        {"rr2", "rr", "a|b|c|b|c|b|c|d|", MSG_NONE},
        {"rr", "rr2", "a|b|c|b|c|b|c|d|", MSG_NONE},
        {"rr2", "rr2", "a|b|c|b|c|b|c|d|", MSG_NONE},
        {"rr2", "rr3", "a|b|c|d|", MSG_LINE_COMMAND_CONFLICT},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("a\nb\nc\nd\n")}};
        type_in_prefix(ed, row_of(2), c.first);
        if (c.second) type_in_prefix(ed, row_of(3), c.second);
        ed.press(VK_RETURN);
        EXPECT_EQ(texts(ed), c.expected) << c.first << " " << (c.second ? c.second : "");
        EXPECT_EQ(ed.message(), c.message) << c.first;
        // This test relies on MSG_NONE being zero.
        if (c.message) {
            // Both stay pending, the cursor on the first.
            EXPECT_EQ(ed.cursor_row(), row_of(2));
            EXPECT_EQ(ed.screen_row(row_of(2)).substr(0, 7), "RR2    ");
            EXPECT_EQ(ed.screen_row(row_of(3)).substr(0, 7), "RR3    ");
        } else {
            EXPECT_EQ(ed.cursor_row(), row_of(c.second ? 4 : 3)) << c.first;  // on the first copy
        }
    }
}

TEST(Repeat, AnExcludedLineIsRepeatedExcluded) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    exclude_lines(ed, 2, 2);
    type_in_prefix(ed, row_of(2), "r");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "a|b|b|c|");
    // The copy takes over the excluded flag and stands next to its source, so both share one
    // marker row that counts 2 lines.
    EXPECT_THAT(ed.screen_row(row_of(2)), EndsWith(" 2 Line(s) Excluded "));
}

TEST(CopyMove, ToTheTopAndTheBottomAndIntoExcludedRuns) {
    struct Case {
        const char* name;
        int sourceRow;
        const char* source;
        int destinationRow;
        const char* destination;
        const char* expected;
    };
    const Case cases[] = {
        {"C with A on the top marker", row_of(3), "c", 2, "a", "c|a|b|c|d|"},
        {"C with B on the bottom marker", row_of(1), "c", row_of(5), "b", "a|b|c|d|a|"},
        {"M up", row_of(4), "m", row_of(1), "b", "d|a|b|c|"},
        {"M2 down", row_of(1), "m2", row_of(4), "a", "c|d|a|b|"},
        {"M just before itself", row_of(2), "m", row_of(3), "b", "a|b|c|d|"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("a\nb\nc\nd\n")}};
        type_in_prefix(ed, c.sourceRow, c.source);
        type_in_prefix(ed, c.destinationRow, c.destination);
        ed.press(VK_RETURN);
        EXPECT_EQ(texts(ed), c.expected) << c.name;
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name;
        // Source and destination entries are both used up. One left behind would wait for a
        // partner at the next Enter.
        EXPECT_EQ(ed.item()->lineCommands, nullptr) << c.name;
    }
}

TEST(CopyMove, ADestinationOnAnExcludedRunTakesTheLinesBehindTheRun) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\nd\n")}};
    exclude_lines(ed, 2, 3);
    type_in_prefix(ed, row_of(1), "c");
    type_in_prefix(ed, row_of(2), "a");  // the marker row of b and c
    ed.press(VK_RETURN);
    // The A was typed on the row that stands for b and c. The copy goes behind c, so the run is
    // not split.
    EXPECT_EQ(texts(ed), "a|b|c|a|d|");
    EXPECT_EQ(ed.cursor_row(), row_of(3));  // on the copy, below the run's row
    EXPECT_THAT(ed.screen_row(row_of(2)), EndsWith(" 2 Line(s) Excluded "));
}

TEST(CopyMove, BlocksMoveWithTheirLabels) {
    EditorDriver ed{{"-E", fixture(numbered_lines(6))}};
    type_in_prefix(ed, row_of(1), "mm");
    type_in_prefix(ed, row_of(2), ".in");
    type_in_prefix(ed, row_of(3), "mm");
    type_in_prefix(ed, row_of(5), ".be");
    type_in_prefix(ed, row_of(6), "a");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "line 4|line 5|line 6|line 1|line 2|line 3|");
    EXPECT_EQ(ed.screen_row(row_of(5)).substr(0, 7), ".IN    ");
    EXPECT_EQ(ed.screen_row(row_of(2)).substr(0, 7), ".BE    ");
    // The list of entries still runs in line order: a new copy finds both.
    const LineCommand* first = ed.item()->lineCommands;
    ASSERT_NE(first, nullptr);
    // .IN was first in the list before the move. The entries must be put in order again with the
    // lines, so .BE now comes first.
    EXPECT_EQ(std::string(first->labelText, 3), ".BE");
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(std::string(first->next->labelText, 3), ".IN");
    EXPECT_EQ(first->next->next, nullptr);
}

TEST(Overlay, SourceTextsFillTheBlanksOfTheTargets) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::pair<int, const char*>> entries;  // row, typed
        const char* expected;
    };
    // A source character lands only where the target is blank or has ended: "AB   EF" under nine x
    // keeps AB and EF and gets three x between them and two behind. With more targets than
    // sources, the sources start again from the first, so seven targets get 1, 2, 3, 1, 2, 3, 1.
    // With fewer targets, a move takes away only the sources it used. O3 over "", "  " and "c"
    // with "ab" gives "ab", "ab" and "cb".
    const Case cases[] = {
        {"blanks and the columns past the end", "AB   EF\nxxxxxxxxx\n", {{row_of(1), "o"}, {row_of(2), "c"}},
         "ABxxxEFxx|xxxxxxxxx|"},
        {"three sources over seven targets", "1\n2\n3\n\n\n\n\n\n\n\n",
         {{row_of(1), "cc"}, {row_of(3), "cc"}, {row_of(4), "oo"}, {row_of(10), "oo"}},
         "1|2|3|1|2|3|1|2|3|1|"},
        {"moved: all sources go", "1\n2\n3\n\n\n\n\n\n\n\n",
         {{row_of(1), "mm"}, {row_of(3), "mm"}, {row_of(4), "oo"}, {row_of(10), "oo"}}, "1|2|3|1|2|3|1|"},
        {"moved onto one target: only the first source is used", "1\n2\n3\n\n",
         {{row_of(1), "mm"}, {row_of(3), "mm"}, {row_of(4), "o"}}, "2|3|1|"},
        {"O with a count", "ab\n\n  \nc\n", {{row_of(1), "m"}, {row_of(2), "o3"}}, "ab|ab|cb|"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.file)}};
        // The entries are all typed before the one Enter, so sources and targets are matched in a
        // single pass.
        for (const auto& [row, typed] : c.entries) type_in_prefix(ed, row, typed);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name;
        EXPECT_EQ(texts(ed), c.expected) << c.name;
        EXPECT_EQ(ed.item()->lineCommands, nullptr) << c.name;
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED) << c.name;
    }
}

// O shows no count: leaving its line again, after Tab took the cursor into
// the text, must not read the count afresh from the bare O.
TEST(Overlay, TheCountOfOHoldsWhenTheCursorLeavesItsLineAgain) {
    EditorDriver ed{{"-E", fixture("x\n\n\n\n\n\n")}};
    type_in_prefix(ed, row_of(1), "c");
    type_in_prefix(ed, row_of(4), "o3");
    ed.press(VK_TAB);
    ed.press(VK_DOWN);
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(texts(ed), "x|||x|x|x|");
}

TEST(Overlay, OnTheTabsLineChangesTheTabStopsButNotTheFile) {
    EditorDriver ed{{"-E", fixture("    *\n")}};
    // The line is put in behind the top marker, so the tabs line is on row 1 and the file's own
    // line on row 2.
    insert_line_after(ed.item()->topLine, "", LINE_TABS);
    ed.state().displayFlags |= REDRAW_ALL;
    type_in_prefix(ed, row_of(1), "o");
    type_in_prefix(ed, row_of(2), "c");
    ed.press(VK_RETURN);
    // The source has its star in column 5. The star in column 1 belongs to the tabs line already
    // and is kept, as in any overlay.
    EXPECT_EQ(std::string(ed.item()->tabsText), "*   *");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(MakeData, InfoAndTabsLinesBecomeTextLines) {
    EditorDriver ed{{"-E", fixture("a\n")}};
    insert_line_after(ed.item()->topLine, "info", LINE_INFO);
    // Both lines go directly behind the top marker, so the one inserted last stands first: tabs,
    // info, a.
    insert_line_after(ed.item()->topLine, "", LINE_TABS);
    ed.state().displayFlags |= REDRAW_ALL;
    type_in_prefix(ed, row_of(1), "md");
    type_in_prefix(ed, row_of(2), "md");
    ed.press(VK_RETURN);
    // The tabs line was inserted with an empty text, yet it becomes "*": MD writes out the tab
    // stops it shows. Both lines now count as lines of the file, which makes three.
    EXPECT_EQ(texts(ed), "*|info|a|");
    EXPECT_EQ(ed.line_count(), 3);
    // On a text line it is refused.
    type_in_prefix(ed, row_of(3), "md");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_VALID_ON_THIS_LINE);
    EXPECT_EQ(ed.cursor_row(), row_of(3));
    EXPECT_EQ(ed.cursor_column(), 0);
}

TEST(LineRecall, StopsAtTheFirstEmptySlotAndPutsTheOldestHighest) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
    // Two lines edited: their old texts go into the history.
    type_in_prefix(ed, row_of(1), "");
    ed.press(VK_TAB);
    ed.type("x");
    // Leaving the line ends its edit, so "one" enters the history before "two".
    ed.press(VK_DOWN);
    ed.type("y");
    ed.press(VK_DOWN);
    type_in_prefix(ed, row_of(3), "lr5");
    ed.press(VK_RETURN);
    EXPECT_THAT(ed.screen_row(row_of(4)), StartsWith(">INFO> one "));
    EXPECT_THAT(ed.screen_row(row_of(5)), StartsWith(">INFO> two "));
    // LR5 asks for five lines, but the history holds two. The bottom marker right below them shows
    // that no empty INFO lines were added.
    EXPECT_THAT(ed.screen_row(row_of(6)), StartsWith("------ ===== Bottom"));
    EXPECT_EQ(ed.line_count(), 3);
}

TEST(LineExecute, TheLineRunsAfterTheFirstCommandOfTheCommandLine) {
    struct Case {
        const char* commandLine;
        int scrollAmount;
    };
    // SCROLL 2, then the line's SCROLL 5, then what follows.
    const Case cases[] = {{"", 5}, {"SCROLL 2", 5}, {"SCROLL 2!SCROLL 7", 7}};
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("  SCROLL 5\n")}};
        type_in_prefix(ed, row_of(1), "lex");
        // Shift+Home takes the cursor to the command line, so a single Enter hands over both the
        // LEX and the typed commands.
        ed.press(VK_HOME, MOD_SHIFT);
        ed.type(c.commandLine);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.commandLine;
        // If the line ran first, the second case would end at 2; if it ran last, the third would
        // end at 5.
        EXPECT_EQ(ed.state().scrollAmount, c.scrollAmount) << c.commandLine;
        EXPECT_EQ(ed.item()->lineCommands, nullptr);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    }
}

TEST(EnterInText, OpensALineBelowLikeI) {
    EditorDriver ed{{"-E", fixture("  a\nb\n")}};
    type_in_prefix(ed, row_of(1), "");
    ed.press(VK_TAB);
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "  a||b|");
    EXPECT_EQ(ed.cursor_row(), row_of(2));
    // The 2 is the indentation of "  a", the line the cursor was in when Enter was pressed.
    EXPECT_EQ(ed.cursor_column(), 7 + 2);
}

}  // namespace
}  // namespace pled::test
