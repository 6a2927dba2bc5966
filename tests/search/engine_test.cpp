/*
 * Runs search, change, exclude and delete commands through a whole editor and checks what they
 * leave behind: the message, the cursor, the hit count, the line texts and the excluded flags. An
 * EditorDriver is built over a small fixture file, in most tests with -E, and run or a bound
 * function key then carries out a command. RFIND repeats the search of an earlier command and
 * starts from the cursor that command left, so the order of the steps within a test matters.
 * Tables of cases build a new editor for each entry to keep such state apart. Line numbers count
 * from 1, cursor columns from 0, and columns typed in a command from 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/helpers.h"
#include "search/search_support.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;

void bind_key(EditorDriver& ed, int slot, const std::string& text) {
    // The slot's old text is released before copy_text fills the slot again. Slots count from 0,
    // so slot 4 is F5.
    release(ed.state().functionKeys[slot]);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(copy_text(text.c_str(), &ed.state().functionKeys[slot]), MSG_NONE);
}

// Where one search puts the cursor (line number, column) and its count, for
// searches run from the command line over a small file.
TEST(Search, HitsOfEachKindOfString) {
    struct Case {
        std::string text;
        const char* command;
        int line;      // 0: "STRING NOT FOUND"
        int column;
        int count;
    };
    // Columns in a command say where a hit may start: "F x 5 10" accepts index 9 but not index 10.
    // Hits may overlap, so "aaaa" holds "aa" three times. Blanks in the string also match behind
    // the end of a line: column 72 is a blank hit on "short" but not on the line of 80 y. WORD
    // passes over the "is" inside "this" and the one in "is_x".
    const Case cases[] = {
        {"xx\nabc\n", "F ABC", 2, 0, 1},
        {"xx\naBc\n", "F abc ASIS", 0, 0, 0},
        {"xx\naBc abc\n", "F abc ASIS", 2, 4, 1},
        {"this is it\nis_x\n", "F is WORD", 1, 5, 1},
        {"is_x\n", "F is WORD", 0, 0, 0},
        {"a1\nab\x01z\n", "F P'#.'", 0, 0, 0},
        {"a1\nb2\x01z\n", "F P'#.'", 2, 1, 1},
        {"aBCd ABC\n", "F P'>>>'", 1, 5, 1},
        {"ab12!\n", "F P'$'", 1, 4, 1},
        {"\xe9x\n", "F P'%x'", 1, 0, 1},
        {"x\n", "F P'=#'", 0, 0, 0},
        {"x\n", "F P'=='", 1, 0, 1},
        {"xy\n", "F P'=='", 1, 0, 1},
        {"abcdef\n", "F P'c=e'", 1, 2, 1},
        {"abc abc abc abc abc\n", "F abc ALL", 1, 0, 5},
        {"aaaa\n", "F aa ALL", 1, 0, 3},
        {"x...x\n....x\nx\n", "F x 5", 1, 4, 1},
        {"x...x\n....x\nx\n", "F x 5 ALL", 1, 4, 2},
        {"x\n.........x\n", "F x 5 10", 2, 9, 1},
        {"x\n..........x\n", "F x 5 10", 0, 0, 0},
        {"abc\nabc\nabc\n", "F abc LAST", 3, 0, 1},
        {"ab\nabc  \n", "F 'abc  '", 2, 0, 1},
        {"abc\n", "F 'abc  x'", 0, 0, 0},
        {"short\n" + std::string(80, 'y') + "\n" + std::string(71, 'y') + " z\n", "F ' ' 72 72 ALL", 1, 71, 2},
    };
    for (const Case& c : cases) {
        // A new editor for each case keeps the cursor and the last search of one case out of the
        // next.
        EditorDriver ed{{"-E", fixture(c.text)}};
        run(ed, c.command);
        if (c.line == 0) {
            EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND) << c.command << " in " << c.text;
            // After a failed search the column and count of the case mean nothing and are not
            // compared.
            continue;
        }
        // A missed hit ends the whole test here, since the cursor checks below would only repeat
        // the failure.
        ASSERT_EQ(ed.message(), MSG_CHARS_FOUND) << c.command << " in " << c.text;
        EXPECT_EQ(ed.item()->cursorLine, line_at(c.line)) << c.command;
        EXPECT_EQ(ed.item()->cursorColumn, c.column) << c.command;
        EXPECT_EQ(ed.state().messageValue, c.count) << c.command;
    }
}

TEST(Search, FoundStringIsHighlightedUntilTheNextKey) {
    EditorDriver ed{{"-E", fixture("one\nsome text here\n")}};
    run(ed, "F text ALL");
    EXPECT_THAT(ed.screen_row(0), EndsWith("      1 :CHAR(S) FOUND"));
    // Both samples come from row 4, the cursor line, so the difference is due to the highlight and
    // not to the bright line. "text" covers text columns 5 to 8, and column 9 is plain again.
    const uint8_t plain = ed.attribute(PREFIX_WIDTH, 4);
    const uint8_t found = ed.attribute(PREFIX_WIDTH + 5, 4);
    EXPECT_NE(plain, found);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 8, 4), found);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 9, 4), plain);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_column(), PREFIX_WIDTH + 5);
    ed.press(VK_RIGHT);
    EXPECT_EQ(ed.item()->foundLine, nullptr);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 5, 4), plain);
}

TEST(Search, RepeatedFindMovesOnAndTheCursorHitIsChangedNotFound) {
    EditorDriver ed{{"-E", fixture("abc abc\nabc\n")}};
    // The cursor stands on a hit, and F still goes on to the one at column 4. The change further
    // down, started on a hit, takes that very hit.
    put_cursor(ed, 1, 0);
    run(ed, "F abc");
    EXPECT_EQ(ed.item()->cursorColumn, 4);
    run(ed, "RFIND");
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    put_cursor(ed, 1, 4);
    run(ed, "C abc xyz");
    EXPECT_EQ(ed.text_of_line(1), "abc xyz");
    // The hit began at column 4 and the replacement has 3 characters, so the cursor lands on 7.
    EXPECT_EQ(ed.item()->cursorColumn, 7) << "behind the replacement";
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    // After the change RFIND finds the next abc and changes nothing.
    run(ed, "RFIND");
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    EXPECT_EQ(ed.text_of_line(2), "abc");
}

TEST(Search, BackwardsFromTheCursorAndRepeatedUpwards) {
    EditorDriver ed{{"-E", fixture("abc\nabc\nabc\n")}};
    run(ed, "F abc LAST");
    EXPECT_EQ(ed.item()->cursorLine, line_at(3));
    run(ed, "RFIND");
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    run(ed, "F abc PREV");
    EXPECT_EQ(ed.item()->cursorLine, line_at(1));
    run(ed, "RFIND");
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    EXPECT_EQ(ed.item()->cursorLine, line_at(1)) << "the cursor stays";
}

TEST(Search, WrapsOnlyWhenTheRepeatKeyFollowsTheFailure) {
    EditorDriver ed{{"-E", fixture("abc\nxyz\nabc\n")}};
    bind_key(ed, 4, "RFIND");  // F5
    run(ed, "F abc");
    ed.press(VK_F5);
    EXPECT_EQ(ed.item()->cursorLine, line_at(3));
    ed.press(VK_F5);
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    ed.press(VK_F5);
    EXPECT_EQ(ed.message(), MSG_CHARS_FOUND);
    EXPECT_EQ(ed.item()->cursorLine, line_at(1)) << "from the top again";
    // A cursor key in between: the search goes on from the cursor.
    ed.press(VK_F5);
    ed.press(VK_F5);
    ASSERT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    ed.press(VK_RIGHT);
    ed.press(VK_F5);
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
}

TEST(Search, TypedSearchTakesThePlaceOfTheRepeatKey) {
    EditorDriver ed{{"-E", fixture("abc\nxyz\nxyz\nabc\n")}};
    bind_key(ed, 4, "RFIND");
    run(ed, "F abc");
    // F xyz ALL typed and sent with the key: it finds only the next xyz, and
    // the key's RFIND does not run after it.
    set_command_line(ed, "F xyz ALL");
    ed.press(VK_F5);
    EXPECT_EQ(ed.item()->cursorLine, line_at(2));
    EXPECT_EQ(ed.state().messageValue, 1);
    // A typed CHANGE sent with the key only finds.
    set_command_line(ed, "C xyz qqq");
    ed.press(VK_F5);
    EXPECT_EQ(ed.item()->cursorLine, line_at(3));
    EXPECT_EQ(ed.text_of_line(3), "xyz");
    // With an empty command line the key repeats the last search.
    ed.press(VK_F5);
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
}

TEST(Change, AllCountsHitsAndNeverSearchesAReplacementAgain) {
    EditorDriver ed{{"-E", fixture("aaa\nbab\n")}};
    run(ed, "C a aa ALL");
    EXPECT_EQ(ed.text_of_line(1), "aaaaaa");
    EXPECT_EQ(ed.text_of_line(2), "baab");
    EXPECT_THAT(ed.screen_row(0), EndsWith("      4 :CHAR(S) CHANGED"));
    EXPECT_EQ(ed.item()->cursorLine, line_at(1));
    // The cursor is behind the first replacement, at 0 + 2, and not at the last one.
    EXPECT_EQ(ed.item()->cursorColumn, 2);
}

TEST(Change, TextsOfEachKindOfReplacement) {
    struct Case {
        const char* text;
        const char* command;
        const char* expected;  // the lines after, joined by '|'
    };
    // Blanks behind the end of a line take part: column 5 of "ab" is a blank hit, and the line is
    // filled up to "ab  -". In a replacement pattern '=' keeps the character found, so "12" with
    // P'=x' gives "1x", while '>' and '<' change its case. An expected " " stands for an empty
    // line.
    const Case cases[] = {
        {"axbx\n", "C x ''", "abx"},
        {"ab x\n", "C x ''", "ab"},
        {"abc abc\n", "C abc '' ALL", " "},
        {"xx abc\n", "C 'abc  ' x", "xx x"},
        {"ab\n", "C ' ' '-' 5", "ab  -"},
        {"aBcd\n", "C P'>' P'<'", "abcd"},
        {"abcdef\nab\n", "C P'====' P'>>>>' 1 4 ALL", "ABCDef|AB"},
        {"12ab\n", "C P'##' P'=x'", "1xab"},
        {"a-b a-b\n", "C - + ALL", "a+b a+b"},
        {"one two one\n", "C ONE 1 ALL WORD", "1 two 1"},
        {"Cat cat\n", "C cat dog ASIS", "Cat dog"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.text)}};
        run(ed, c.command);
        ASSERT_EQ(ed.message(), MSG_CHARS_CHANGED) << c.command;
        std::string lines;
        // The separator goes before every line but the first, so a file of one line is compared
        // without any '|'.
        for (int n = 1; n <= ed.line_count(); ++n) lines += (n > 1 ? "|" : "") + ed.text_of_line(n);
        // Trailing blanks never stay on a changed line.
        EXPECT_EQ(lines, std::string(c.expected) == " " ? "" : c.expected) << c.command;
    }
}

TEST(Change, ShowsTheExcludedLineItChangesAndSkipsItWithNx) {
    EditorDriver ed{{"-E", fixture("x\nab\nx\n")}};
    // The only "a" is on the excluded line. With NX there is nothing left to find; without it the
    // line is changed and loses its flag.
    set_line_flags(line_at(2), LINE_EXCLUDED, 0);
    run(ed, "C a b NX");
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    EXPECT_EQ(ed.text_of_line(2), "ab");
    run(ed, "C a b");
    EXPECT_EQ(ed.text_of_line(2), "bb");
    EXPECT_FALSE(excluded(ed, 2));
}

TEST(Change, TooLongLineStopsAndKeepsTheChangesBefore) {
    const std::string longLine(8090, 'y');
    EditorDriver ed{{"-E", fixture("ab\nab\n" + longLine + "ab\nab\n")}};
    run(ed, "C ab 0123456789ab ALL");
    EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
    EXPECT_EQ(ed.text_of_line(1), "0123456789ab");
    EXPECT_EQ(ed.text_of_line(2), "0123456789ab");
    EXPECT_EQ(ed.text_of_line(3), longLine + "ab");
    EXPECT_EQ(ed.text_of_line(4), "ab");
    EXPECT_THAT(ed.screen_row(0), EndsWith("LINE WOULD BE TOO BIG"));
}

TEST(Change, BlanksUpToAFarColumnCountTowardsTheLength) {
    EditorDriver ed{{"-E", fixture("ab\n")}};
    // The hit at column 7900 needs 7899 characters before it, and with the 300 of the replacement
    // that makes 8199. Counting only the text "ab" would give 302 and let the change through.
    run(ed, "C ' ' " + std::string(300, 'z') + " 7900");
    EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
    EXPECT_EQ(ed.text_of_line(1), "ab");
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Change, OneChangeGoesIntoTheLineHistoryButAllDoesNot) {
    EditorDriver ed{{"-E", fixture("abc\nabc\n")}};
    run(ed, "C b x");
    // The newest entry is reached through prev of lineHistory and holds the text from before the
    // change.
    HistoryNode* newest = ed.item()->lineHistory->prev;
    EXPECT_STREQ(newest->text, "abc");
    run(ed, "C abc q ALL");
    EXPECT_EQ(ed.item()->lineHistory->prev, newest);
    EXPECT_EQ(ed.text_of_line(2), "q");
}

TEST(Exclude, HitLinesBecomeExcludedAndRfindExcludesTheNext) {
    EditorDriver ed{{"-E", fixture("abc\nx\nabc abc\nabc\n")}};
    run(ed, "X abc ALL");
    EXPECT_EQ(ed.message(), MSG_CHARS_FOUND);
    EXPECT_EQ(ed.state().messageValue, 4) << "hits, not lines";
    EXPECT_TRUE(excluded(ed, 1));
    EXPECT_FALSE(excluded(ed, 2));
    EXPECT_TRUE(excluded(ed, 3));
    EXPECT_TRUE(excluded(ed, 4));
    run(ed, "RESET");
    cursor_to_command_line(ed);
    run(ed, "X abc");
    EXPECT_TRUE(excluded(ed, 1));
    EXPECT_FALSE(excluded(ed, 3));
    // RFIND repeats the exclusion and not just the search, one hit at a time.
    run(ed, "RFIND");
    EXPECT_TRUE(excluded(ed, 3));
    EXPECT_FALSE(excluded(ed, 4));
}

TEST(Exclude, AllExcludesEveryLineButTheMarkersAndAFindShowsAHit) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
    run(ed, "X ALL");
    // X ALL has no string to look for, so it reports no count, unlike "X abc ALL".
    EXPECT_EQ(ed.message(), MSG_NONE);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(excluded(ed, n));
    EXPECT_FALSE(ed.item()->topLine->flags & LINE_EXCLUDED);
    EXPECT_FALSE(ed.item()->bottomLine->flags & LINE_EXCLUDED);
    // A find is plain again: it shows the line of its hit.
    run(ed, "F two");
    EXPECT_FALSE(excluded(ed, 2));
    EXPECT_TRUE(excluded(ed, 1));
    EXPECT_TRUE(excluded(ed, 3));
}

TEST(Search, LabelRangeLimitsTheSearch) {
    EditorDriver ed{{"-E", fixture("abc\nx\nabc\nx\nabc\n")}};
    label_line(ed, 2, ".A");
    label_line(ed, 4, ".B");
    put_cursor(ed, 1, 0);
    run(ed, "F abc .A .B");
    EXPECT_EQ(ed.item()->cursorLine, line_at(3));
    put_cursor(ed, 5, 0);
    run(ed, "F abc .A .B");
    EXPECT_EQ(ed.message(), MSG_STRING_NOT_FOUND);
    run(ed, "F abc PREV .B .A");
    EXPECT_EQ(ed.item()->cursorLine, line_at(3));
    run(ed, "C abc z ALL .A .B");
    EXPECT_EQ(ed.text_of_line(1), "abc");
    EXPECT_EQ(ed.text_of_line(3), "z");
    EXPECT_EQ(ed.text_of_line(5), "abc");
}

TEST(Delete, ExcludedOrShownLinesOfTheItemOrARange) {
    const char* text = "1\n2\n3\n4\n5\n6\n";
    {
        EditorDriver ed{{"-E", fixture(text)}};
        set_line_flags(line_at(2), LINE_EXCLUDED, 0);
        set_line_flags(line_at(5), LINE_EXCLUDED, 0);
        run(ed, "DEL X ALL");
        EXPECT_EQ(ed.message(), MSG_NONE);
        EXPECT_EQ(ed.line_count(), 4);
        EXPECT_EQ(ed.text_of_line(2), "3");
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    }
    {
        EditorDriver ed{{"-E", fixture(text)}};
        set_line_flags(line_at(3), LINE_EXCLUDED, 0);
        label_line(ed, 2, ".A");
        label_line(ed, 4, ".B");
        run(ed, "DELETE NX .A .B");
        EXPECT_EQ(ed.line_count(), 4);
        EXPECT_EQ(ed.text_of_line(1), "1");
        EXPECT_EQ(ed.text_of_line(2), "3");
        EXPECT_EQ(ed.text_of_line(3), "5");
    }
    struct Refused {
        const char* command;
        MessageId message;
    };
    // The command needs X or NX, and then either ALL or two labels; further words and column
    // numbers are refused. A label that is not set has its own message.
    const Refused refused[] = {
        {"DEL ALL", MSG_INVALID_PARAMETERS},    {"DEL X", MSG_INVALID_PARAMETERS},
        {"DEL X .A", MSG_INVALID_PARAMETERS},   {"DEL X .A .Q", MSG_LINE_LABEL_NOT_FOUND},
        {"DEL X ALL BOGUS", MSG_INVALID_PARAMETERS}, {"DEL X ALL 5 2", MSG_INVALID_PARAMETERS},
    };
    for (const Refused& r : refused) {
        EditorDriver ed{{"-E", fixture(text)}};
        // The excluded line and the label give a wrongly accepted command something to delete, so
        // the line count would show it.
        set_line_flags(line_at(3), LINE_EXCLUDED, 0);
        label_line(ed, 2, ".A");
        run(ed, r.command);
        EXPECT_EQ(ed.message(), r.message) << r.command;
        EXPECT_EQ(ed.line_count(), 6) << r.command;
        // A refused command stays on the command line as it was typed.
        EXPECT_STREQ(ed.state().commandLine, r.command) << r.command;
    }
}

TEST(Search, ModesOfTheCommands) {
    // With -B the commands that change text or delete lines are refused, while a find still works.
    EditorDriver ed{{"-B", fixture("abc\n")}};
    run(ed, "C abc x");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    run(ed, "RCHANGE");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    run(ed, "DEL X ALL");
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    run(ed, "F abc");
    EXPECT_EQ(ed.message(), MSG_CHARS_FOUND);
}

}  // namespace
}  // namespace pled::test
