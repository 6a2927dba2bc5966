// Typing into the prefix areas: how an entry is read, what is refused and
// where the cursor stays, and the order in which Enter carries entries out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "linecmds/prefix.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

TEST(PrefixEntry, NamesCountsAndLabelsAsTheyAreShown) {
    struct Case {
        const char* typed;
        const char* shown;  // the prefix area after the cursor left the line
        int count;
    };
    const Case cases[] = {
        {"c5", "C5     ", 5},
        {"c 5", "C5     ", 5},
        {"cc5", "CC     ", 5},    // a block shows no count but keeps it
        {"d3x", "D3     ", 3},    // what follows the count is ignored
        {"d99999", "D99999 ", 99999},
        {"d0", "D      ", 0},
        {".a", ".A     ", 0},
        {". a1", ".A1    ", 0},   // a label keeps its digits
        {"lr12", "LR12   ", 12},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("one\ntwo\n")}};
        type_in_prefix(ed, 3, c.typed);
        ed.press(VK_DOWN);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.typed;
        EXPECT_EQ(ed.screen_row(3).substr(0, 7), c.shown) << c.typed;
        const LineCommand* record = line_command(ed.item()->topLine->next);
        ASSERT_NE(record, nullptr) << c.typed;
        EXPECT_EQ(record->count, c.count) << c.typed;
    }
}

// A count the prefix area does not show stays with the entry however often
// the cursor leaves the line, until the entry is typed over.
TEST(PrefixEntry, ACountThatIsNotShownHoldsUntilTheEntryIsChanged) {
    struct Case {
        const char* typed;
        const char* shown;
        int count;
        const char* retyped;  // over the shown entry
        int newCount;
    };
    const Case cases[] = {
        {"o3", "O      ", 3, "oo", 0},
        {"o3", "O      ", 3, "o5", 5},
        {"cc5", "CC     ", 5, "cc", 0},
        {"xx2", "XX     ", 2, "mm", 0},
        {"d4", "D4     ", 4, "d ", 0},  // a shown count is read as shown
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
        type_in_prefix(ed, row_of(1), c.typed);
        ed.press(VK_TAB);
        ed.press(VK_DOWN);
        ed.press(VK_UP);
        ed.press(VK_DOWN);
        EXPECT_EQ(ed.screen_row(row_of(1)).substr(0, 7), c.shown) << c.typed;
        const LineCommand* record = line_command(ed.item()->topLine->next);
        ASSERT_NE(record, nullptr) << c.typed;
        EXPECT_EQ(record->count, c.count) << c.typed;
        type_in_prefix(ed, row_of(1), c.retyped);
        ed.press(VK_DOWN);
        EXPECT_EQ(record->count, c.newCount) << c.typed << " then " << c.retyped;
    }
}

TEST(PrefixEntry, AnEntryWithoutANameIsDropped) {
    for (const char* typed : {"5c", "55", "   "}) {
        EditorDriver ed{{"-E", fixture("one\ntwo\n")}};
        type_in_prefix(ed, 3, typed);
        ed.press(VK_DOWN);
        EXPECT_EQ(ed.message(), MSG_NONE) << typed;
        EXPECT_EQ(line_command(ed.item()->topLine->next), nullptr) << typed;
        EXPECT_EQ(ed.screen_row(3).substr(0, 7), "------ ") << typed;
    }
}

// Each malformed entry: its message as the cursor tries to leave the line,
// the cursor held at the start of that prefix area, the entry kept for
// correction, and the text untouched also by Enter.
TEST(PrefixEntry, MalformedEntriesAreRefusedWhereTheyStand) {
    struct Case {
        const char* name;
        // Run on the fresh editor before the entry is typed. A std::function is needed because
        // some of these lambdas capture a value.
        std::function<void(EditorDriver&)> prepare;
        int row;
        const char* typed;
        MessageId expected;
    };
    const auto nothing = [](EditorDriver&) {};
    // Returns a step that puts a line with these flags directly behind the top marker, in row 3,
    // and moves the text down by one. The flags are captured by value because the step runs long
    // after this call has returned.
    const auto special_line = [](uint32_t flags) {
        return [flags](EditorDriver& ed) {
            insert_line_after(ed.item()->topLine, "special", flags);
            ed.state().displayFlags |= REDRAW_ALL;
        };
    };
    // Both text lines form one run, shown as a single row in row 3, so an entry there stands on
    // two lines at once.
    const auto exclude_first_two = [](EditorDriver& ed) {
        set_line_flags(ed.item()->topLine->next, LINE_EXCLUDED, 0);
        set_line_flags(ed.item()->topLine->next->next, LINE_EXCLUDED, 0);
        ed.state().displayFlags |= REDRAW_ALL;
    };
    // This entry is read when type_in_prefix leaves the row to type the second one. The clash is
    // therefore found on row 4, where the later entry stands.
    const auto label_on_line_one = [](EditorDriver& ed) { type_in_prefix(ed, 3, ".ab"); };
    const auto lex_on_line_one = [](EditorDriver& ed) { type_in_prefix(ed, 3, "lex"); };
    // With two text lines the top marker is row 2, the text is in rows 3 and 4, and the bottom
    // marker is row 5.
    const Case cases[] = {
        {"letters only", nothing, 3, "qq", MSG_INVALID_LINE_COMMAND},
        {"letters and digits", nothing, 3, "dx2", MSG_INVALID_LINE_COMMAND},
        {"a lone dot", nothing, 3, ".", MSG_INVALID_LINE_COMMAND},
        {"D on the top marker", nothing, 2, "d", MSG_NOT_VALID_ON_THIS_LINE},
        {"X on the top marker", nothing, 2, "x", MSG_NOT_VALID_ON_THIS_LINE},
        {"A on the bottom marker", nothing, 5, "a", MSG_NOT_VALID_ON_THIS_LINE},
        {"I on the bottom marker", nothing, 5, "i", MSG_NOT_VALID_ON_THIS_LINE},
        {"O on an INFO line", special_line(LINE_INFO), 3, "o", MSG_NOT_VALID_ON_THIS_LINE},
        {"O on the COLS line", special_line(LINE_COLS), 3, "o", MSG_NOT_VALID_ON_THIS_LINE},
        {"OO on the TABS line", special_line(LINE_TABS), 3, "oo", MSG_NOT_VALID_ON_THIS_LINE},
        {"LEX on an INFO line", special_line(LINE_INFO), 3, "lex", MSG_NOT_VALID_ON_THIS_LINE},
        {"LEX on an excluded run", exclude_first_two, 3, "lex", MSG_NOT_VALID_ON_THIS_LINE},
        {"a second LEX", lex_on_line_one, 4, "lex", MSG_MULTIPLE_NOT_ALLOWED},
        {"a label used twice", label_on_line_one, 4, ".AB", MSG_DUPLICATE_LABEL},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("one\ntwo\n")}};
        c.prepare(ed);
        type_in_prefix(ed, c.row, c.typed);
        // The prefix area fills the first seven columns, so this is the text part of the row, kept
        // for comparison after the refused Enter.
        const std::string before = ed.screen_row(c.row).substr(7);
        ed.press(VK_DOWN);
        EXPECT_EQ(ed.message(), c.expected) << c.name;
        EXPECT_EQ(ed.cursor_row(), c.row) << c.name;
        EXPECT_EQ(ed.cursor_column(), 0) << c.name;
        // The entry still stands as it was typed, `qq` and not `QQ`: a refused entry is not put
        // into its shown form.
        EXPECT_EQ(ed.screen_row(c.row).substr(0, std::strlen(c.typed)), c.typed) << c.name;
        // Enter meets the same bad entry and must give the same message again, with the cursor on
        // the same row and no line changed.
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), c.expected) << c.name;
        EXPECT_EQ(ed.cursor_row(), c.row) << c.name;
        EXPECT_EQ(ed.screen_row(c.row).substr(7), before) << c.name;
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED) << c.name;
    }
}

TEST(PrefixEntry, TheMarkersTakeOnlyTheirOwnCommands) {
    EditorDriver ed{{"-E", fixture("one\ntwo\n")}};
    type_in_prefix(ed, 2, "i");   // the top marker takes I and A
    type_in_prefix(ed, 5, "b");   // the bottom one only B
    ed.press(VK_UP);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.screen_row(5).substr(0, 7), "B      ");
}

TEST(Labels, ALabelTypedOverACommandAndBack) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
    // A D overtyped with a label before Enter: only the label is left.
    type_in_prefix(ed, 3, "d");
    ed.press(VK_DOWN);
    type_in_prefix(ed, 3, ".a");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.line_count(), 3);
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), ".A     ");
    EXPECT_EQ(find_label_line(".A"), ed.item()->topLine->next);
    EXPECT_EQ(ed.state().heldMessageId, MSG_NONE);

    // A command typed over the label, then blanked: the label comes back.
    type_in_prefix(ed, 3, "c ");
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), "C      ");
    type_in_prefix(ed, 3, "  ");
    ed.press(VK_DOWN);
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), ".A     ");

    // Carried out, the command gives the label back too.
    type_in_prefix(ed, 3, "c ");
    type_in_prefix(ed, 5, "a");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(4), "one");
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), ".A     ");

    // Blanking the label itself removes it.
    type_in_prefix(ed, 3, "  ");
    ed.press(VK_DOWN);
    EXPECT_EQ(line_command(ed.item()->topLine->next), nullptr);
    EXPECT_EQ(find_label_line(".A"), nullptr);
}

// Three names that begin alike are accepted side by side, so labels are compared whole. A
// comparison over the shorter length would report a duplicate here.
TEST(Labels, AShorterOrLongerNameIsAnotherLabel) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
    type_in_prefix(ed, 3, ".ab");
    type_in_prefix(ed, 4, ".a");
    type_in_prefix(ed, 5, ".abc");
    ed.press(VK_UP);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(find_label_line(".A"), ed.item()->topLine->next->next);
    EXPECT_EQ(find_label_line(".ABC"), ed.item()->topLine->next->next->next);
    // The end of a name is no match either: .B is not found, although .AB exists.
    EXPECT_EQ(find_label_line(".B"), nullptr);
}

TEST(Scheduling, CommandsTypedBottomUpRunTopDown) {
    EditorDriver ed{{"-E", fixture(numbered_lines(10))}};
    // D on line 2, CC on lines 4 and 6, A on line 9, typed from the bottom.
    type_in_prefix(ed, 11, "a");
    type_in_prefix(ed, 8, "cc");
    type_in_prefix(ed, 6, "cc");
    type_in_prefix(ed, 4, "d");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.line_count(), 12);
    EXPECT_EQ(ed.text_of_line(1), "line 1");
    EXPECT_EQ(ed.text_of_line(2), "line 3");
    EXPECT_EQ(ed.text_of_line(8), "line 9");
    EXPECT_EQ(ed.text_of_line(9), "line 4");
    EXPECT_EQ(ed.text_of_line(11), "line 6");
    EXPECT_EQ(ed.text_of_line(12), "line 10");
    // Each command that was carried out has given up its record, so nothing is left waiting.
    EXPECT_EQ(ed.item()->lineCommands, nullptr);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(ed.state().heldMessageId, MSG_NONE);
}

TEST(Scheduling, AConflictInsideACountedRangeStopsWithEverythingPending) {
    EditorDriver ed{{"-E", fixture(numbered_lines(6))}};
    // D3 covers rows 3 to 5, so the X typed next stands on the last line of the range.
    type_in_prefix(ed, 3, "d3");
    type_in_prefix(ed, 5, "x");
    type_in_prefix(ed, 7, "d");  // behind the conflict: not reached
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_LINE_COMMAND_CONFLICT);
    EXPECT_THAT(ed.screen_row(0), EndsWith("LINE COMMAND CONFLICT"));
    // The cursor goes to the X that is in the way, not to the D3 whose range it disturbs.
    EXPECT_EQ(ed.cursor_row(), 5);
    EXPECT_EQ(ed.cursor_column(), 0);
    // The check comes before the first deletion: all six lines remain, and all three entries can
    // still be corrected.
    EXPECT_EQ(ed.line_count(), 6);
    EXPECT_EQ(ed.screen_row(3).substr(0, 7), "D3     ");
    EXPECT_EQ(ed.screen_row(5).substr(0, 7), "X      ");
    EXPECT_EQ(ed.screen_row(7).substr(0, 7), "D      ");
}

TEST(Scheduling, AnIncompleteBlockIsHeldUntilItsOtherEndIsTyped) {
    EditorDriver ed{{"-E", fixture(numbered_lines(8))}};
    // A command inside the block: nothing is copied.
    type_in_prefix(ed, 4, "cc");
    type_in_prefix(ed, 6, "a");
    type_in_prefix(ed, 9, "cc");
    ed.press(VK_RETURN);
    // A block that is not ready is no error. The message of the moment stays empty and the notice
    // is held in the state, to be shown until the block is settled.
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.state().heldMessageId, MSG_BLOCK_INCOMPLETE);
    EXPECT_THAT(ed.screen_row(0), EndsWith("BLOCK COMMAND INCOMPLETE"));
    EXPECT_EQ(ed.line_count(), 8);

    // The A moved out of the block: the copy is carried out.
    type_in_prefix(ed, 6, " ");
    type_in_prefix(ed, 10, "a");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.state().heldMessageId, MSG_NONE);
    EXPECT_EQ(ed.line_count(), 14);
    EXPECT_EQ(ed.text_of_line(9), "line 2");
    EXPECT_EQ(ed.text_of_line(14), "line 7");
}

TEST(Scheduling, ABlockEndWithoutAStartIsHeldAndDeletesNothing) {
    EditorDriver ed{{"-E", fixture(numbered_lines(4))}};
    type_in_prefix(ed, 5, "dd");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.state().heldMessageId, MSG_BLOCK_INCOMPLETE);
    // The cursor waits on the lone DD, ready for the user to find the other end.
    EXPECT_EQ(ed.cursor_row(), 5);
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(ed.line_count(), 4);
    EXPECT_EQ(ed.screen_row(5).substr(0, 7), "DD     ");
    // The start typed later completes it.
    type_in_prefix(ed, 4, "dd");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_EQ(ed.text_of_line(2), "line 4");
}

TEST(Scheduling, ACopyWaitsForItsDestination) {
    EditorDriver ed{{"-E", fixture(numbered_lines(4))}};
    type_in_prefix(ed, 3, "cc");
    type_in_prefix(ed, 4, "cc");
    ed.press(VK_RETURN);
    // Both ends of the block are there, so the notice is about the absent destination and not
    // about an incomplete block.
    EXPECT_EQ(ed.state().heldMessageId, MSG_MOVE_COPY_PENDING);
    EXPECT_THAT(ed.screen_row(0), EndsWith("MOVE/COPY PENDING"));
    EXPECT_EQ(ed.line_count(), 4);
    // The held message survives a keystroke; the entries stay.
    ed.press(VK_DOWN);
    EXPECT_THAT(ed.screen_row(0), EndsWith("MOVE/COPY PENDING"));
    EXPECT_EQ(ed.screen_row(4).substr(0, 7), "CC     ");

    type_in_prefix(ed, 6, "b");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.state().heldMessageId, MSG_NONE);
    EXPECT_EQ(ed.line_count(), 6);
    EXPECT_EQ(ed.text_of_line(4), "line 1");
    EXPECT_EQ(ed.text_of_line(5), "line 2");
    EXPECT_EQ(ed.text_of_line(6), "line 4");
}

TEST(Scheduling, OfTwoDestinationsTheFirstIsUsedAndTheOtherStays) {
    EditorDriver ed{{"-E", fixture(numbered_lines(4))}};
    type_in_prefix(ed, 3, "c");
    type_in_prefix(ed, 4, "a");
    type_in_prefix(ed, 6, "a");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(3), "line 1");
    EXPECT_EQ(ed.line_count(), 5);
    // The second A now has no source and waits like a copy without a destination. The inserted
    // line has pushed it from row 6 to row 7, because the entry belongs to its line and not to a
    // screen row.
    EXPECT_EQ(ed.state().heldMessageId, MSG_MOVE_COPY_PENDING);
    EXPECT_EQ(ed.screen_row(7).substr(0, 7), "A      ");
}

TEST(Scheduling, ModesAreCheckedWhenTheCommandsRun) {
    EditorDriver ed{{"-B", fixture(numbered_lines(3))}};
    type_in_prefix(ed, 4, "d");
    ed.press(VK_UP);
    EXPECT_EQ(ed.message(), MSG_NONE);  // accepted when typed
    // Enter is where the mode of the item is looked at. The refused D stays in its area with the
    // cursor on it.
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_column(), 0);
    EXPECT_EQ(ed.line_count(), 3);
    // X is allowed in BROWSE items.
    type_in_prefix(ed, 4, "x");
    // The x has replaced the waiting D in the same area, so this Enter does not meet the refused
    // command again.
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_THAT(ed.screen_row(4), EndsWith(" 1 Line(s) Excluded "));
}

TEST(Scheduling, ALineCommandRunsBeforeTheFirstPrimaryCommandButNotBeforeLeaving) {
    EditorDriver ed{{"-E", fixture(numbered_lines(3))}};
    type_in_prefix(ed, 3, "d");
    ed.press(VK_HOME, MOD_SHIFT);
    ed.type("SCROLL 4");
    ed.press(VK_RETURN);
    // One Enter does both: the D has removed its line and the primary command has set the scroll
    // amount.
    EXPECT_EQ(ed.line_count(), 2);
    EXPECT_EQ(ed.state().scrollAmount, 4);
}

}  // namespace
}  // namespace pled::test
