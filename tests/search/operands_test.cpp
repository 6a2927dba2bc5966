/*
 * Runs search commands as a user would type them and checks the message and the search state they
 * leave. Most cases sit in a table: each row gets its own editor over the same three lines, runs
 * an optional earlier command and then the one under test, and describe() turns the resulting
 * state into a short string to compare. The remaining tests check what stays on the command line
 * when a chained command stops, and how find_label_range ranks a start line against two labels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "search/operands.h"
#include "search/search_support.h"

namespace pled::test {
namespace {

// The search state in a few words: only what differs from a plain search.
std::string describe(const SearchState& s) {
    std::string out;
    auto word = [&out](const std::string& w) { out += out.empty() ? w : " " + w; };
    // The quotes keep an empty string visible, as in ->'' for a replacement by nothing, so a
    // wholly empty result means that no flag, string or bound was set.
    if (s.haveSearch) word(std::string(s.searchPicture ? "P" : "") + "'" + s.searchText + "'");
    if (s.haveReplace) word(std::string("->") + (s.replacePicture ? "P" : "") + "'" + s.replaceText + "'");
    if (s.lineFilter == FILTER_EXCLUDED_ONLY) word("X");
    if (s.lineFilter == FILTER_SHOWN_ONLY) word("NX");
    if (s.allHits) word("all");
    // With ALL the word "first" is left out whatever the flag holds, so rows with ALL need not
    // expect it; "last" has no such condition, which is why F abc ALL LAST can show "all last".
    if (s.startAtFirst && !s.allHits) word("first");
    if (s.startAtLast) word("last");
    if (s.backward && !s.startAtLast) word("prev");
    if (s.wordOnly) word("word");
    if (s.asis) word("asis");
    if (s.blankString) word("blank");
    if (s.excludeAll) word("xall");
    if (s.excludeHits) word("xhits");
    // Before any search, and until the checks, the right bound is not set.
    const bool rightSet = s.rightColumn != 0 && s.rightColumn != MAX_LINE && s.rightColumn != LINE_BUFFER;
    if (s.singleColumn) {
        // The left column is held from 0 and the user counts from 1: F abc 5 is held as 4 and
        // printed as col=5.
        word("col=" + std::to_string(s.leftColumn + 1));
        // Only a third number gives both parts: F abc 1 10 3 prints col=3 right=10, and the 1 does
        // not appear.
        if (rightSet) word("right=" + std::to_string(s.rightColumn));
    } else if (s.leftColumn != 0 || rightSet) {
        // The right bound is printed without adding 1: counted from 0 it is the first column past
        // the range. F abc 5 10 is held as 4 and 10.
        word("cols=" + std::to_string(s.leftColumn + 1) + "-" + std::to_string(s.rightColumn));
    }
    // The second label is printed even when empty, so a refused F abc .A shows up as "labels=.A,"
    // with nothing after the comma.
    if (s.labelFrom[0]) word(std::string("labels=") + s.labelFrom + "," + s.labelTo);
    return out;
}

// Each command runs on a fresh editor after `before` (if any); the message it
// leaves and the search state it makes.
TEST(SearchOperands, EachOperandGivesItsStateOrMessage) {
    struct Case {
        const char* before;
        const char* command;
        MessageId message;
        const char* state;  // null: not looked at
    };
    // In the text used below, abc stands in columns 5 to 7 of the first and third lines. So 5 10
    // finds it, while 5 6 leaves room for two of its three characters and fails. A blank in column
    // 10 is found although the first line has a w there and the other two are only 6 and 7
    // characters long: columns past the end of a line count as blank. Where a command is refused,
    // the state shows how far its operands were taken: F abc 11 10 keeps the string but no
    // columns.
    const Case cases[] = {
        // strings
        {nullptr, "F abc", MSG_CHARS_FOUND, "'abc'"},
        {nullptr, "F ABC", MSG_CHARS_FOUND, "'ABC'"},
        {nullptr, "F 'two words'", MSG_STRING_NOT_FOUND, "'two words'"},
        {nullptr, "F \"it's\"", MSG_STRING_NOT_FOUND, "'it's'"},
        {nullptr, "F 'it''s'", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F 'abc", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F 'abc'd", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F ''", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F P'###'", MSG_CHARS_FOUND, "P'###'"},
        {nullptr, "F p\"@\"", MSG_CHARS_FOUND, "P'@'"},
        {nullptr, "F P''", MSG_INVALID_PARAMETERS, ""},
        {nullptr, "F Pabc", MSG_STRING_NOT_FOUND, "'Pabc'"},
        {"F abc", "F * ALL", MSG_CHARS_FOUND, "'abc' all"},
        {"F P'#'", "F *", MSG_CHARS_FOUND, "P'#'"},
        {nullptr, "F '*'", MSG_STRING_NOT_FOUND, "'*'"},
        // replacements
        {nullptr, "C abc xyz", MSG_CHARS_CHANGED, "'abc' ->'xyz'"},
        {nullptr, "C abc ''", MSG_CHARS_CHANGED, "'abc' ->''"},
        {nullptr, "C abc P''", MSG_INVALID_PARAMETERS, "'abc'"},
        {nullptr, "C abc", MSG_INVALID_PARAMETERS, "'abc'"},
        {nullptr, "C P'##' P'<'", MSG_INVALID_PICTURE_PARM, "P'##' ->P'<'"},
        {nullptr, "C P'=' P'<'", MSG_CHARS_CHANGED, "P'=' ->P'<' blank"},
        {"C abc xyz", "C * * NX", MSG_CHARS_CHANGED, "'abc' ->'xyz' NX"},
        {"C abc xyz", "F abc", MSG_CHARS_FOUND, "'abc'"},
        // option words
        {nullptr, "F abc x", MSG_STRING_NOT_FOUND, "'abc' X"},
        {nullptr, "F abc X nx", MSG_CHARS_FOUND, "'abc' NX"},
        {nullptr, "F abc FIRST", MSG_CHARS_FOUND, "'abc' first"},
        {nullptr, "F abc LAST", MSG_CHARS_FOUND, "'abc' last"},
        {nullptr, "F abc prev", MSG_STRING_NOT_FOUND, "'abc' prev"},
        {nullptr, "F abc WORD ASIS", MSG_CHARS_FOUND, "'abc' word asis"},
        {nullptr, "F abc FIRST PREV", MSG_INVALID_PARAMETERS, "'abc' first"},
        {nullptr, "F abc ALL LAST", MSG_INVALID_PARAMETERS, "'abc' all last"},
        {nullptr, "F abc NEXT", MSG_INVALID_PARAMETERS, nullptr},
        {nullptr, "F abc 'ALL'", MSG_INVALID_PARAMETERS, nullptr},
        // columns
        {nullptr, "F abc 5", MSG_CHARS_FOUND, "'abc' col=5"},
        {nullptr, "F abc 6", MSG_STRING_NOT_FOUND, "'abc' col=6"},
        {nullptr, "F abc 5 10", MSG_CHARS_FOUND, "'abc' cols=5-10"},
        {nullptr, "F abc 5 6", MSG_STRING_NOT_FOUND, "'abc' cols=5-6"},
        {nullptr, "F abc 1 10 3", MSG_STRING_NOT_FOUND, "'abc' col=3 right=10"},
        {nullptr, "F abc 10 10", MSG_STRING_NOT_FOUND, "'abc' cols=10-10"},
        {nullptr, "F abc 11 10", MSG_INVALID_PARAMETERS, "'abc'"},
        {nullptr, "F abc 0", MSG_INVALID_PARAMETERS, nullptr},
        {nullptr, "F abc 5x", MSG_INVALID_PARAMETERS, nullptr},
        {nullptr, "F abc 1 99999", MSG_CHARS_FOUND, "'abc'"},
        // blank strings
        {nullptr, "F ' ' ALL", MSG_MUST_SPECIFY_BOUNDS, nullptr},
        {nullptr, "F ' ' LAST", MSG_MUST_SPECIFY_BOUNDS, nullptr},
        {nullptr, "F ' ' ALL 1 72", MSG_CHARS_FOUND, "' ' all blank cols=1-72"},
        {nullptr, "F ' ' 10", MSG_CHARS_FOUND, "' ' col=10"},
        {nullptr, "F ' ' 10 ALL", MSG_CHARS_FOUND, "' ' all blank col=10"},
        {nullptr, "F ' '", MSG_CHARS_FOUND, "' ' blank"},
        {nullptr, "F P'= =' ALL", MSG_MUST_SPECIFY_BOUNDS, nullptr},
        {nullptr, "C ' ' '' ALL", MSG_ALL_BLANKS_TO_NULLS, nullptr},
        {"C x ''", "F ' ' ALL", MSG_MUST_SPECIFY_BOUNDS, nullptr},
        // labels
        {nullptr, "F abc .A .B", MSG_CHARS_FOUND, "'abc' labels=.A,.B"},
        {nullptr, "F abc .b .a", MSG_CHARS_FOUND, "'abc' labels=.B,.A"},
        {nullptr, "F abc .A", MSG_INVALID_PARAMETERS, "'abc' labels=.A,"},
        {nullptr, "F abc .A .Q", MSG_LINE_LABEL_NOT_FOUND, nullptr},
        {nullptr, "F abc .A .B .C", MSG_INVALID_PARAMETERS, nullptr},
        // X ALL
        {nullptr, "X ALL", MSG_NONE, "xall"},
        {nullptr, "X allow", MSG_NONE, "xall"},
        {nullptr, "X ALL ALL", MSG_INVALID_PARAMETERS, nullptr},
        {nullptr, "X abc", MSG_CHARS_FOUND, "'abc' NX xhits"},
        {nullptr, "X", MSG_INVALID_PARAMETERS, nullptr},
        {nullptr, "F ALL", MSG_STRING_NOT_FOUND, "'ALL'"},
        // repeats
        {nullptr, "RFIND", MSG_SPECIFY_FIND_CHG_PARM, ""},
        {"F abc", "RCHANGE", MSG_SPECIFY_FIND_CHG_PARM, nullptr},
        {nullptr, "C", MSG_INVALID_PRIMARY_COMMAND, nullptr},
        {nullptr, "CHANGE", MSG_INVALID_PRIMARY_COMMAND, nullptr},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("one abc two\n12 345\n. x abc\n")}};
        // The labels go on before any command runs and span the whole text, so .A .B leaves no hit
        // out and .Q is a label that no line has.
        label_line(ed, 1, ".A");
        label_line(ed, 3, ".B");
        if (c.before) run(ed, c.before);
        run(ed, c.command);
        EXPECT_EQ(ed.message(), c.message) << c.command;
        // A null state skips the comparison, whereas "" demands that describe() finds nothing set.
        if (c.state) {
            EXPECT_EQ(describe(ed.state().search), c.state) << c.command;
        }
    }
}

TEST(SearchOperands, RefusalsStayOnTheCommandLineForCorrection) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // The exclamation mark chains two commands. The second would find abc and replace the message,
    // so the checks below also show that it did not run.
    run(ed, "F ' ' ALL!F abc");
    EXPECT_EQ(ed.message(), MSG_MUST_SPECIFY_BOUNDS);
    EXPECT_STREQ(ed.state().commandLine, "F ' ' ALL!F abc");
    EXPECT_THAT(ed.screen_row(0), ::testing::EndsWith("MUST SPECIFY BOUNDS"));
    // An error (STRING NOT FOUND) is dropped from the line; what follows stays.
    run(ed, "F zzz!F abc");
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    EXPECT_STREQ(ed.state().commandLine, "F abc");
}

TEST(SearchOperands, LabelRangeWhereverTheStartLies) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\nd\ne\nf\n")}};
    label_line(ed, 2, ".FROM");
    label_line(ed, 4, ".TO");
    TextLine* before = nullptr;
    TextLine* after = nullptr;
    struct Case {
        const char* first;
        const char* second;
        int start;  // line number, -1 none
        // 0: a label is not found; 1: only one label is given; 2: neither labels nor a start; 3:
        // the start is in the range, or there is none to place; 4: it lies before the range; 5:
        // after it.
        int result;
    };
    const Case cases[] = {
        {"", "", -1, 2},         {"", "", 3, 3},          {".FROM", "", 3, 1},
        {".FROM", ".TO", -1, 3}, {".TO", ".FROM", 3, 3},  {".FROM", ".TO", 1, 4},
        {".FROM", ".TO", 0, 4},  {".FROM", ".TO", 5, 5},  {".FROM", ".TO", 7, 5},
        {".FROM", ".TO", 2, 3},  {".FROM", ".TO", 4, 3},  {".FR", ".TO", 3, 0},
        {".FROMX", ".TO", 3, 0}, {".TO", ".TO", -1, 3},
    };
    for (const Case& c : cases) {
        const TextLine* start = c.start < 0 ? nullptr : line_at(c.start);
        EXPECT_EQ(find_label_range(c.first, c.second, start, &before, &after), c.result)
            << c.first << " " << c.second << " " << c.start;
    }
    find_label_range(".TO", ".FROM", nullptr, &before, &after);
    EXPECT_EQ(before, line_at(1));
    EXPECT_EQ(after, line_at(5));
    find_label_range(".TO", ".TO", nullptr, &before, &after);
    EXPECT_EQ(before, line_at(3));
    EXPECT_EQ(after, line_at(5));
}

}  // namespace
}  // namespace pled::test
