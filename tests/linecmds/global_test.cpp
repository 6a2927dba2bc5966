// Global copy and move between the items of the ring (GA, GC, GCC, GM, GMM)
// and GRES, typed into the prefix areas of two open files as a user does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/helpers.h"
#include "files/ring.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kTopMarkerRow = 2;
// The prefix area of a line without an entry.
constexpr const char* kNoEntry = "------ ";

// The texts of an item's lines (text lines and file-list rows), each ended by |.
std::string texts(const RingItem* item) {
    std::string all;
    for (const TextLine* line = item->topLine; line; line = line->next) {
        if (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) all += std::string(line->text) + "|";
    }
    return all;
}

std::string title(const EditorDriver& ed) { return ed.screen_row(0); }

// Leaves the cursor line as a user does and shows the right-hand neighbour.
// (Stands in for RINGR, whose Enter has already been pressed by the tests.)
void step_right(EditorDriver& ed) {
    ed.press(VK_HOME, MOD_SHIFT);
    switch_to_item(ed.item()->next, false);
    ed.resize(80, 25);
}

void show(EditorDriver& ed, RingItem* item) {
    while (ed.item() != item) step_right(ed);
}

void enter_in_prefix(EditorDriver& ed, int row, const char* entry) {
    type_in_prefix(ed, row, entry);
    ed.press(VK_RETURN);
}

// An item in BROWSE mode, or shown as a file list of its lines. File lists
// are made by hand here: the rows are its lines flagged as list entries.
void set_mode(RingItem* item, char mode) {
    if (mode == 'B') item->itemFlags &= ~ITEM_EDIT;
    if (mode != 'F') return;
    RingItem* shown = editor.currentItem;
    editor.currentItem = item;
    ASSERT_EQ(copy_text("*", &item->listSpec), MSG_NONE);
    for (TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        set_line_flags(line, LINE_FLIST_ENTRY, LINE_TEXT);
    }
    editor.currentItem = shown;
}

struct TwoFiles {
    EditorDriver ed;
    RingItem* a;
    RingItem* b;
    TwoFiles(const char* aText = "a1\na2\na3\n", const char* bText = "b1\nb2\n")
        : ed{{"-E", fixture(aText, "a.txt"), fixture(bText, "b.txt")}}, a(ed.item()), b(ed.item()->next) {}
};

TEST(GlobalCopyMove, EveryModeCombinationInBothOrders) {
    struct Case {
        char source;          // E, B or F: the item holding the copy or move
        char destination;     // the item holding GA
        const char* command;  // on the first line of a
        MessageId refusal;    // 0: the lines arrive
    };
    const Case cases[] = {
        {'E', 'E', "gc2", MSG_NONE},
        {'E', 'B', "gc2", MSG_NOT_OPTION_OF_BROWSE},
        {'E', 'F', "gc2", MSG_TEXT_TO_FLIST_INVALID},
        {'B', 'E', "gc2", MSG_NONE},
        {'B', 'B', "gc2", MSG_NOT_OPTION_OF_BROWSE},
        {'B', 'F', "gc2", MSG_TEXT_TO_FLIST_INVALID},
        {'F', 'E', "gc2", MSG_NONE},
        {'F', 'B', "gc2", MSG_NOT_OPTION_OF_BROWSE},
        {'F', 'F', "gc2", MSG_NONE},
        {'E', 'E', "gm2", MSG_NONE},
        {'E', 'B', "gm2", MSG_NOT_OPTION_OF_BROWSE},
        {'E', 'F', "gm2", MSG_TEXT_TO_FLIST_INVALID},
        {'B', 'E', "gm2", MSG_NOT_OPTION_OF_BROWSE},
        {'B', 'B', "gm2", MSG_NOT_OPTION_OF_BROWSE},
        {'B', 'F', "gm2", MSG_NOT_OPTION_OF_BROWSE},
        {'F', 'E', "gm2", MSG_NONE},
        {'F', 'B', "gm2", MSG_NOT_OPTION_OF_BROWSE},
        {'F', 'F', "gm2", MSG_NONE},
    };
    for (const Case& c : cases) {
        for (const bool targetFirst : {true, false}) {
            const std::string name = std::string(c.command) + " " + c.source + " to " + c.destination +
                                     (targetFirst ? ", GA first" : ", GA second");
            TwoFiles t;
            set_mode(t.a, c.source);
            set_mode(t.b, c.destination);
            const bool move = c.command[1] == 'm';
            if (targetFirst) {
                step_right(t.ed);
                enter_in_prefix(t.ed, row_of(1), "ga");
                step_right(t.ed);
                enter_in_prefix(t.ed, row_of(1), c.command);
            } else {
                enter_in_prefix(t.ed, row_of(1), c.command);
                step_right(t.ed);
                enter_in_prefix(t.ed, row_of(1), "ga");
            }
            if (c.refusal) {
                EXPECT_EQ(t.ed.message(), c.refusal) << name;
                EXPECT_THAT(title(t.ed), HasSubstr(std::string(message_text(c.refusal)))) << name;
                EXPECT_EQ(texts(t.a), "a1|a2|a3|") << name;
                EXPECT_EQ(texts(t.b), "b1|b2|") << name;
                EXPECT_FALSE(t.a->itemFlags & ITEM_MODIFIED) << name;
                EXPECT_FALSE(t.b->itemFlags & ITEM_MODIFIED) << name;
                // Both halves wait to be mended or blanked.
                EXPECT_NE(t.a->lineCommands, nullptr) << name;
                EXPECT_NE(t.b->lineCommands, nullptr) << name;
                continue;
            }
            EXPECT_EQ(t.ed.message(), MSG_NONE) << name;
            EXPECT_EQ(t.ed.state().heldMessageId, MSG_NONE) << name;
            EXPECT_EQ(texts(t.b), "b1|a1|a2|b2|") << name;
            EXPECT_EQ(texts(t.a), move ? "a3|" : "a1|a2|a3|") << name;
            EXPECT_EQ(t.a->lineCount, move ? 1 : 3) << name;
            EXPECT_EQ(t.b->lineCount, 4) << name;
            EXPECT_TRUE(t.b->itemFlags & ITEM_MODIFIED) << name;
            EXPECT_EQ(static_cast<bool>(t.a->itemFlags & ITEM_MODIFIED), move) << name;
            EXPECT_EQ(t.a->lineCommands, nullptr) << name;
            EXPECT_EQ(t.b->lineCommands, nullptr) << name;
            // File-list rows that go into a text become its text lines.
            const uint32_t kind = c.destination == 'F' ? LINE_FLIST_ENTRY : LINE_TEXT;
            EXPECT_EQ(t.b->topLine->next->next->flags, kind) << name;
            // The destination's cursor stands on the last line brought in.
            EXPECT_STREQ(t.b->cursorLine->text, "a2") << name;
        }
    }
}

TEST(GlobalCopyMove, AWaitingGAIsFoundByACopyTypedLater) {
    TwoFiles t{"a1\na2\na3\na4\n"};
    step_right(t.ed);
    enter_in_prefix(t.ed, kTopMarkerRow, "ga");
    EXPECT_THAT(title(t.ed), HasSubstr("MOVE/COPY PENDING"));
    EXPECT_EQ(t.ed.screen_row(kTopMarkerRow).substr(0, 7), "GA     ");
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(2), "gc3");
    EXPECT_EQ(t.ed.message(), MSG_NONE);
    EXPECT_EQ(t.ed.state().heldMessageId, MSG_NONE);
    // The three lines are the first of b; a is as it was.
    EXPECT_EQ(texts(t.b), "a2|a3|a4|b1|b2|");
    EXPECT_EQ(texts(t.a), "a1|a2|a3|a4|");
    EXPECT_FALSE(t.a->itemFlags & ITEM_MODIFIED);
    // Stepping to b shows it without the old held message, the cursor on the
    // last line that came in.
    step_right(t.ed);
    EXPECT_THAT(title(t.ed), Not(HasSubstr("MOVE/COPY PENDING")));
    EXPECT_EQ(t.ed.screen_row(kTopMarkerRow).substr(0, 7), kNoEntry);
    EXPECT_STREQ(t.b->cursorLine->text, "a4");
}

TEST(GlobalCopyMove, ABlockWaitsWholeAndMovesWhenItsGAComes) {
    TwoFiles t{numbered_lines(14).c_str()};
    type_in_prefix(t.ed, row_of(10), "gmm");
    type_in_prefix(t.ed, row_of(12), "gmm");
    t.ed.press(VK_RETURN);
    EXPECT_THAT(title(t.ed), HasSubstr("MOVE/COPY PENDING"));
    EXPECT_EQ(t.ed.screen_row(row_of(10)).substr(0, 7), "GMM    ");
    EXPECT_EQ(t.ed.screen_row(row_of(12)).substr(0, 7), "GMM    ");
    EXPECT_EQ(t.a->lineCount, 14);

    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "ga");
    EXPECT_EQ(t.ed.message(), MSG_NONE);
    EXPECT_EQ(texts(t.b), "b1|line 10|line 11|line 12|b2|");
    EXPECT_EQ(t.a->lineCount, 11);
    EXPECT_THAT(texts(t.a), Not(HasSubstr("line 1|line 1")));
    EXPECT_TRUE(t.a->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(t.a->lineCommands, nullptr);
}

TEST(GlobalCopyMove, WithinOneItemTheyActAsCopyAndMove) {
    struct Case {
        const char* name;
        int sourceRow;
        const char* source;
        int closeRow;  // 0: a counted command
        int targetRow;
        const char* expected;
    };
    const Case cases[] = {
        {"GC down", row_of(1), "gc", 0, row_of(3), "l1|l2|l3|l1|l4|"},
        {"GA above the GC", row_of(4), "gc", 0, kTopMarkerRow, "l4|l1|l2|l3|l4|"},
        {"GM2 down", row_of(1), "gm2", 0, row_of(4), "l3|l4|l1|l2|"},
        {"GMM up", row_of(3), "gmm", row_of(4), row_of(1), "l1|l3|l4|l2|"},
        {"GM just behind where it stands", row_of(2), "gm", 0, row_of(1), "l1|l2|l3|l4|"},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("l1\nl2\nl3\nl4\n")}};
        type_in_prefix(ed, c.sourceRow, c.source);
        if (c.closeRow) type_in_prefix(ed, c.closeRow, c.source);
        type_in_prefix(ed, c.targetRow, "ga");
        ed.press(VK_RETURN);
        EXPECT_EQ(texts(ed.item()), c.expected) << c.name;
        EXPECT_EQ(ed.message(), MSG_NONE) << c.name;
        EXPECT_EQ(ed.item()->lineCommands, nullptr) << c.name;
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED) << c.name;
    }
}

TEST(GlobalCopyMove, WithinOneItemAGAAmongTheLinesIsRefused) {
    // Typed inside a counted range or a block: the range checks refuse it.
    {
        EditorDriver ed{{"-E", fixture("l1\nl2\nl3\nl4\n")}};
        type_in_prefix(ed, row_of(1), "gm3");
        type_in_prefix(ed, row_of(2), "ga");
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_LINE_COMMAND_CONFLICT);
        EXPECT_EQ(texts(ed.item()), "l1|l2|l3|l4|");
    }
    // Hidden in an excluded run inside the range, the range checks pass over
    // it: the copy is refused rather than copying into itself.
    for (const char* command : {"gc3", "gm3"}) {
        EditorDriver ed{{"-E", fixture("l1\nl2\nl3\nl4\n")}};
        type_in_prefix(ed, row_of(3), "ga");
        type_in_prefix(ed, row_of(1), command);
        ed.press(VK_HOME, MOD_SHIFT);
        TextLine* l2 = ed.item()->topLine->next->next;
        set_line_flags(l2, LINE_EXCLUDED, 0);
        set_line_flags(l2->next, LINE_EXCLUDED, 0);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_LINE_COMMAND_CONFLICT) << command;
        EXPECT_EQ(texts(ed.item()), "l1|l2|l3|l4|") << command;
        EXPECT_NE(ed.item()->lineCommands, nullptr) << command;
    }
}

TEST(GlobalCopyMove, ExcludedLinesTravelExcludedAndGAOnARunTakesThemBehindIt) {
    TwoFiles t{"a1\na2\na3\n", "b1\nb2\nb3\n"};
    // b2 and b3 are a run; a2 is excluded on its own.
    set_line_flags(t.a->topLine->next->next, LINE_EXCLUDED, 0);
    step_right(t.ed);
    set_line_flags(t.b->topLine->next->next, LINE_EXCLUDED, 0);
    set_line_flags(t.b->topLine->next->next->next, LINE_EXCLUDED, 0);
    t.ed.resize(80, 25);
    enter_in_prefix(t.ed, row_of(2), "ga");  // the row of the run
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "gc2");  // a1 and the run of a2
    EXPECT_EQ(texts(t.b), "b1|b2|b3|a1|a2|");
    const TextLine* copied = t.b->bottomLine->prev;
    EXPECT_EQ(copied->flags, LINE_TEXT | LINE_EXCLUDED);
    EXPECT_EQ(copied->prev->flags, LINE_TEXT);
}

TEST(GlobalCopyMove, APartnerWhoseRangeIsDisturbedIsReported) {
    TwoFiles t{"a1\na2\na3\na4\n"};
    // A delete inside the range: the move stops with a conflict in a.
    type_in_prefix(t.ed, row_of(1), "gm3");
    type_in_prefix(t.ed, row_of(2), "d");
    t.ed.press(VK_RETURN);
    EXPECT_EQ(t.ed.message(), MSG_LINE_COMMAND_CONFLICT);
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "ga");
    EXPECT_EQ(t.ed.message(), MSG_LINE_COMMAND_CONFLICT);
    EXPECT_EQ(texts(t.a), "a1|a2|a3|a4|");
    EXPECT_EQ(texts(t.b), "b1|b2|");
}

// Between the two halves of a move the source item is closed, reloaded or
// saved: every line stands exactly once afterwards.
TEST(GlobalCopyMove, AMoveNeverLosesOrDoublesALineBetweenItsHalves) {
    struct Case {
        const char* name;
        void (*between)(EditorDriver& ed);  // done in a while its GM waits
        const char* expectedA;              // "" when a is gone
        const char* expectedB;
    };
    const Case cases[] = {
        {"closed", [](EditorDriver& ed) { ed.type("cancel"); ed.press(VK_RETURN); }, "", "b1|b2|"},
        {"reloaded", [](EditorDriver&) { close_item(CLOSE_RELOAD); }, "a1|a2|a3|", "b1|b2|"},
        {"saved", [](EditorDriver& ed) { ed.type("save"); ed.press(VK_RETURN); }, "a3|", "b1|a1|a2|b2|"},
    };
    for (const Case& c : cases) {
        TwoFiles t;
        enter_in_prefix(t.ed, row_of(1), "gm2");
        EXPECT_THAT(title(t.ed), HasSubstr("MOVE/COPY PENDING")) << c.name;
        t.ed.press(VK_HOME, MOD_SHIFT);
        c.between(t.ed);
        RingItem* a = t.ed.item() == t.b ? nullptr : t.ed.item();
        show(t.ed, t.b);
        enter_in_prefix(t.ed, row_of(1), "ga");
        EXPECT_EQ(texts(t.b), c.expectedB) << c.name;
        if (a) {
            EXPECT_EQ(texts(a), c.expectedA) << c.name;
        }
        if (std::string(c.expectedB) == "b1|b2|") {
            // No partner is left: the GA waits, and nothing points into the
            // item that went.
            EXPECT_THAT(title(t.ed), HasSubstr("MOVE/COPY PENDING")) << c.name;
            EXPECT_EQ(t.ed.screen_row(row_of(1)).substr(0, 7), "GA     ") << c.name;
        } else {
            // The saved file keeps the lines until a is saved again.
            EXPECT_EQ(t.ed.read_file("a.txt"), "a1\na2\na3\n") << c.name;
            EXPECT_TRUE(a->itemFlags & ITEM_MODIFIED) << c.name;
        }
    }
}

TEST(GlobalCopyMove, AGAInAClosedItemIsNoDestination) {
    TwoFiles t;
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "ga");
    t.ed.press(VK_HOME, MOD_SHIFT);
    t.ed.type("cancel");
    t.ed.press(VK_RETURN);
    ASSERT_EQ(t.ed.item(), t.a);
    enter_in_prefix(t.ed, row_of(1), "gc");
    EXPECT_THAT(title(t.ed), HasSubstr("MOVE/COPY PENDING"));
    EXPECT_EQ(texts(t.a), "a1|a2|a3|");
    EXPECT_EQ(t.ed.screen_row(row_of(1)).substr(0, 7), "GC     ");
}

TEST(GlobalCopyMove, OutOfMemoryEndsTheMoveWithEachLineInOneItem) {
    // The allocations counted are the move's own, not those of the journal.
    set_journal_enabled(false);
    TwoFiles t{"a1\na2\na3\na4\n"};
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "ga");
    step_right(t.ed);
    type_in_prefix(t.ed, row_of(1), "gm4");
    t.ed.press(VK_HOME, MOD_SHIFT);
    // Each line brought in takes two allocations (its text and its node):
    // the third line finds no memory.
    inject_allocation_failure(5);
    t.ed.press(VK_RETURN);
    inject_allocation_failure(0);
    EXPECT_EQ(t.ed.message(), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(texts(t.b), "b1|a1|a2|b2|");
    EXPECT_EQ(texts(t.a), "a3|a4|");
    EXPECT_EQ(t.a->lineCount + t.b->lineCount, 6);
}

TEST(GlobalReset, TakesEveryGlobalCommandAwayAndKeepsTheRest) {
    TwoFiles t{"a1\na2\na3\n", "b1\nb2\nb3\n"};
    // b (BROWSE) holds a GA, a label under a GC and a D, all waiting: the GA is
    // refused in BROWSE mode and stops the others.
    set_mode(t.b, 'B');
    step_right(t.ed);
    type_in_prefix(t.ed, row_of(2), ".lb");
    type_in_prefix(t.ed, row_of(2), "gc   ");
    type_in_prefix(t.ed, row_of(1), "ga");
    type_in_prefix(t.ed, row_of(3), "d");
    t.ed.press(VK_RETURN);
    EXPECT_EQ(t.ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    step_right(t.ed);
    enter_in_prefix(t.ed, row_of(1), "gcc");
    t.ed.press(VK_HOME, MOD_SHIFT);
    t.ed.type("gres");
    t.ed.press(VK_RETURN);
    EXPECT_EQ(t.ed.message(), MSG_NONE);
    EXPECT_EQ(t.ed.state().heldMessageId, MSG_NONE);
    EXPECT_EQ(t.a->lineCommands, nullptr);
    EXPECT_EQ(t.ed.screen_row(row_of(1)).substr(0, 7), kNoEntry);
    // b shows that its D still waits; its label is back.
    step_right(t.ed);
    EXPECT_THAT(title(t.ed), HasSubstr("LINE COMMAND PENDING"));
    EXPECT_EQ(t.ed.screen_row(row_of(1)).substr(0, 7), kNoEntry);
    EXPECT_EQ(t.ed.screen_row(row_of(2)).substr(0, 7), ".LB    ");
    EXPECT_EQ(t.ed.screen_row(row_of(3)).substr(0, 7), "D      ");
    EXPECT_EQ(texts(t.a), "a1|a2|a3|");
    EXPECT_EQ(texts(t.b), "b1|b2|b3|");

    // GRESET is the same command; with nothing left to take it changes nothing.
    t.ed.type("greset");
    t.ed.press(VK_RETURN);
    EXPECT_EQ(t.ed.screen_row(row_of(3)).substr(0, 7), "D      ");
}

}  // namespace
}  // namespace pled::test
