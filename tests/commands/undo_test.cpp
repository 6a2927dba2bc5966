// UNDO and REDO: every kind of change taken back and brought again, the
// steps as the keys make them, the cursor back where the change was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/helpers.h"
#include "commands/random_editing.h"
#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/journal.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;

// The text lines of the current item: text, and `x` for an excluded one.
std::string lines_of(const RingItem* item = editor.currentItem) {
    std::string all;
    for (const TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;
        all += line->text;
        if (line->flags & LINE_EXCLUDED) all += "(x)";
        all += "|";
    }
    return all;
}

// The number of the cursor line among the text lines (0: the top marker).
int cursor_line_number(const RingItem* item = editor.currentItem) {
    int n = 0;
    for (const TextLine* line = item->topLine; line; line = line->next) {
        if (line->flags < LINE_SPECIAL_FROM) ++n;
        if (line == item->cursorLine) return n;
    }
    return -1;
}

void in_prefix(EditorDriver& ed, int line, const char* entry) { type_in_prefix(ed, row_of(line), entry); }

void enter(EditorDriver& ed, int line, const char* entry) {
    in_prefix(ed, line, entry);
    ed.press(VK_RETURN);
}

void type_on(EditorDriver& ed, int line, int column, const std::string& text) {
    ed.press(VK_HOME, MOD_SHIFT);
    cursor_to_line(ed, line);
    press_times(ed, column, VK_RIGHT);
    ed.type(text);
}

void undo(EditorDriver& ed, const std::string& operand = "") { run(ed, "UNDO" + (operand.empty() ? "" : " " + operand)); }
void redo(EditorDriver& ed, const std::string& operand = "") { run(ed, "REDO" + (operand.empty() ? "" : " " + operand)); }

// The labels the prefix areas of the rows show, each with the text of its
// line: ".A=beta two|".
std::string labels_shown(const EditorDriver& ed) {
    std::string all;
    for (int row = 2; row < 24; ++row) {
        const std::string shown = ed.screen_row(row);
        if (shown.size() <= PREFIX_WIDTH || shown[0] != '.') continue;
        std::string label = shown.substr(0, PREFIX_WIDTH);
        std::string text = shown.substr(PREFIX_WIDTH);
        label.erase(label.find_last_not_of(' ') + 1);
        text.erase(text.find_last_not_of(' ') + 1);
        all += label + "=" + text + "|";
    }
    return all;
}

// The text of the line a LOCATE of the label finds, or the message.
std::string located(EditorDriver& ed, const char* label) {
    run(ed, std::string("L ") + label);
    const MessageId found = ed.message();
    set_command_line(ed, "");
    if (found != MSG_NONE) return std::string(message_text(found));
    return std::string(ed.item()->cursorLine->text);
}

TEST(Undo, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    const std::string five = "alpha one\nbeta two\ngamma three\ndelta four\nepsilon five\n";
    const struct {
        const char* name;
        std::string file;
        std::function<void(EditorDriver&)> change;
        int place;  // the line the cursor is on after UNDO
        std::string undone = "";  // the lines after UNDO when not those before the change
    } cases[] = {
        {"typing", five, [](EditorDriver& ed) {
             type_on(ed, 2, 5, "XY");
             ed.press(VK_DOWN);
         }, 2},
        {"delete key", five, [](EditorDriver& ed) {
             ed.press(VK_HOME, MOD_SHIFT);
             cursor_to_line(ed, 2);
             ed.press(VK_DELETE);
             ed.press(VK_DELETE);
             ed.press(VK_UP);
         }, 2},
        {"D", five, [](EditorDriver& ed) { enter(ed, 2, "d"); }, 2},
        {"DD over an excluded group", five, [](EditorDriver& ed) {
             enter(ed, 3, "x");
             in_prefix(ed, 2, "dd");
             in_prefix(ed, 5, "dd");
             ed.press(VK_RETURN);
         }, 2, "alpha one|beta two|gamma three(x)|delta four|epsilon five|"},
        {"D9 to the end", five, [](EditorDriver& ed) { enter(ed, 3, "d9"); }, 3},
        {"I", five, [](EditorDriver& ed) { enter(ed, 1, "i3"); }, 2},
        {"R", five, [](EditorDriver& ed) { enter(ed, 4, "r2"); }, 5},
        {"C and A", five, [](EditorDriver& ed) {
             in_prefix(ed, 1, "c2");
             in_prefix(ed, 5, "a");
             ed.press(VK_RETURN);
         }, 5},
        {"MM and B", five, [](EditorDriver& ed) {
             in_prefix(ed, 4, "mm");
             in_prefix(ed, 5, "mm");
             in_prefix(ed, 1, "b");
             ed.press(VK_RETURN);
         }, 4},
        {"shift right", five, [](EditorDriver& ed) { enter(ed, 2, ")3"); }, 2},
        {"TF", "a b\nc d e\nf\n\ng h\n", [](EditorDriver& ed) { enter(ed, 1, "tf"); }, 1},
        {"CHANGE ALL", five, [](EditorDriver& ed) { run(ed, "C a AA ALL"); }, 1},
        {"CHANGE ALL showing excluded lines", five, [](EditorDriver& ed) {
             run(ed, "X ALL");
             run(ed, "C e E ALL");
         }, 1, "alpha one(x)|beta two(x)|gamma three(x)|delta four(x)|epsilon five(x)|"},
        {"CHANGE", five, [](EditorDriver& ed) {
             run(ed, "C two 2");
             run(ed, "RCHANGE");
         }, 2},
        {"SORT", "pear\napple\nfig\nbanana\n", [](EditorDriver& ed) { run(ed, "SORT"); }, 1},
        {"SORT of the shown lines", "pear\napple\nfig\nbanana\nkiwi\n", [](EditorDriver& ed) {
             enter(ed, 2, "x");
             run(ed, "SORT 1 5 D NX");
             EXPECT_EQ(lines_of(), "pear|apple(x)|kiwi|fig|banana|");
         }, 1, "pear|apple(x)|fig|banana|kiwi|"},
        {"TAB IN", "        a\n  b\n        c d\n", [](EditorDriver& ed) { run(ed, "TAB IN"); }, 1},
        {"paste of lines", five, [](EditorDriver& ed) {
             ed.press(VK_HOME, MOD_SHIFT);
             cursor_to_line(ed, 1);
             press_times(ed, 4, VK_RIGHT);
             ed.send(paste_event("11\n22\n33"));
         }, 1},
        {"Ctrl+Backspace", five, [](EditorDriver& ed) {
             ed.press(VK_HOME, MOD_SHIFT);
             cursor_to_line(ed, 3);
             ed.press(VK_BACK, MOD_LEFT_CTRL);
         }, 3},
        {"erase to the end", five, [](EditorDriver& ed) {
             ed.press(VK_HOME, MOD_SHIFT);
             cursor_to_line(ed, 1);
             press_times(ed, 3, VK_RIGHT);
             ed.press('E', MOD_LEFT_CTRL);
             ed.press(VK_DOWN);
         }, 1},
        {"cut of a mark", five, [](EditorDriver& ed) {
             ed.press(VK_HOME, MOD_SHIFT);
             cursor_to_line(ed, 1);
             press_times(ed, 2, VK_RIGHT);
             ed.press('M', MOD_LEFT_ALT);
             ed.press(VK_DOWN);
             ed.press('M', MOD_LEFT_ALT);
             ed.press('X', MOD_LEFT_CTRL);
         }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", fixture(c.file)}};
        const std::string before = lines_of();
        c.change(ed);
        const std::string after = lines_of();
        ASSERT_NE(after, before);
        const int count = ed.line_count();

        undo(ed);
        const std::string undone = c.undone.empty() ? before : c.undone;
        EXPECT_EQ(ed.message(), MSG_CHANGES_UNDONE);
        EXPECT_EQ(lines_of(), undone);
        EXPECT_EQ(cursor_line_number(), c.place);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);

        redo(ed);
        EXPECT_EQ(ed.message(), MSG_CHANGES_REDONE);
        EXPECT_EQ(lines_of(), after);
        EXPECT_EQ(ed.line_count(), count);
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
        // And back once more, from the lines the redo linked again.
        undo(ed);
        EXPECT_EQ(lines_of(), undone);
    }
}

// One step is one Enter, a run of typing on one line, or one key that
// changes text outside Enter.
TEST(Undo, StepsAreTheRunsOfTypingTheEntersAndTheKeys) {
    EditorDriver ed{{"-E", fixture("one\ntwo\nthree\n")}};
    std::vector<std::string> seen{texts(ed)};
    type_on(ed, 1, 3, "abc");
    ed.press(VK_LEFT);
    ed.press(VK_LEFT);
    ed.type("-");  // still the run on line 1: the cursor moved within it
    ed.press(VK_DOWN);
    seen.push_back(texts(ed));
    type_on(ed, 2, 0, "XY");  // a run on line 2, which Enter ends
    seen.push_back(texts(ed));
    run(ed, "C three 3");  // one Enter
    seen.push_back(texts(ed));
    ed.send(paste_event("p"));  // one key that changes text
    seen.push_back(texts(ed));
    EXPECT_EQ(seen, (std::vector<std::string>{"one|two|three|", "onea-c|two|three|", "onea-c|XYo|three|",
                                              "onea-c|XYo|3|", "onea-c|XYo|3p|"}));
    for (int i = static_cast<int>(seen.size()) - 2; i >= 0; --i) {
        undo(ed);
        EXPECT_EQ(texts(ed), seen[static_cast<size_t>(i)]) << i;
    }
    undo(ed);
    EXPECT_EQ(ed.message(), MSG_NOTHING_TO_UNDO);
    redo(ed, "9");
    EXPECT_EQ(texts(ed), seen.back());
}

TEST(Undo, TheKeysAndTheCountsOfTheCommands) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    enter(ed, 1, "d");
    enter(ed, 1, "d");
    EXPECT_EQ(texts(ed), "c|");
    ed.press('Z', MOD_LEFT_ALT);
    EXPECT_EQ(texts(ed), "b|c|");
    ed.press('Z', MOD_LEFT_ALT);
    EXPECT_EQ(texts(ed), "a|b|c|");
    ed.press('Y', MOD_LEFT_ALT);
    EXPECT_EQ(texts(ed), "b|c|");
    redo(ed, "5");
    EXPECT_EQ(texts(ed), "c|");
    undo(ed, "2");
    EXPECT_EQ(texts(ed), "a|b|c|");
    undo(ed, "x");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    set_command_line(ed, "");
    // A new change drops what could have been redone.
    enter(ed, 3, "d");
    redo(ed);
    EXPECT_EQ(ed.message(), MSG_NOTHING_TO_REDO);
    EXPECT_EQ(texts(ed), "a|b|");
}

// Excluding or showing lines is no change of the text: what can be redone
// stays. A change of the text drops it, and its step holds the flags its
// Enter set before the change as well.
TEST(Undo, ExcludingLinesKeepsWhatCanBeRedone) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    enter(ed, 1, "d");
    undo(ed);
    run(ed, "X b ALL");
    EXPECT_EQ(lines_of(), "a|b(x)|c|");
    redo(ed);
    EXPECT_EQ(ed.message(), MSG_CHANGES_REDONE);
    EXPECT_EQ(lines_of(), "b(x)|c|");
    undo(ed);
    run(ed, "RESET");
    in_prefix(ed, 1, "x");
    in_prefix(ed, 3, "d");
    ed.press(VK_RETURN);
    EXPECT_EQ(lines_of(), "a(x)|b|");
    redo(ed);
    EXPECT_EQ(ed.message(), MSG_NOTHING_TO_REDO);
    undo(ed);
    EXPECT_EQ(lines_of(), "a|b|c|");
}

// Saving marks the text of that step as the file's: undoing back to it
// leaves the item unmodified, beyond it modified again.
TEST(Undo, TheTextAsSavedIsNotModified) {
    EditorDriver ed{{"-E", fixture("a\nb\n")}};
    enter(ed, 1, "d");
    run(ed, "SAVE");
    enter(ed, 1, "d");
    undo(ed);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    undo(ed);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(texts(ed), "a|b|");
    redo(ed);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

// A line read with tabs is saved as it was read while it is unchanged: so
// too once UNDO took its change back, and after REDO as a changed line is.
TEST(Undo, ATextUndoneIsSavedAsItWasRead) {
    const std::string file = "a\tb\tc\n\tlead\nplain\nz\ty\n";
    for (const bool redone : {false, true}) {
        SCOPED_TRACE(redone);
        EditorDriver ed{{"-E", fixture(file)}};
        type_on(ed, 1, 1, "X");
        ed.press(VK_DOWN);
        run(ed, "C lead LEAD ALL");
        run(ed, "SORT");
        run(ed, "UNDO 3");
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
        if (redone) run(ed, "REDO 3");
        run(ed, "SAVE");
        EXPECT_EQ(ed.read_file("fixture.txt"), redone ? "\tLEAD\naX      b       c\nplain\nz\ty\n" : file);
    }
}

// What held a line that UNDO takes away lets go of it: the cursor, a
// label, a pending command, the marked area.
TEST(Undo, WhatHeldALineTheUndoTakesAwayLetsGo) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    enter(ed, 1, "i");
    ed.type("new");
    ed.press(VK_HOME, MOD_SHIFT);
    EXPECT_EQ(texts(ed), "a|new|b|c|");
    enter(ed, 2, ".lab");
    in_prefix(ed, 2, "d    ");  // over the label
    ed.press(VK_HOME, MOD_SHIFT);
    // UNDO, before which pending line commands do not run: the typing,
    // then the I.
    undo(ed, "2");
    EXPECT_EQ(texts(ed), "a|b|c|");
    EXPECT_EQ(ed.item()->lineCommands, nullptr);
    EXPECT_EQ(cursor_line_number(), 2);
    run(ed, "L .lab");
    EXPECT_EQ(ed.message(), MSG_LINE_LABEL_NOT_FOUND);
    // The line comes back with its label; the D pending over it does not.
    redo(ed, "2");
    EXPECT_EQ(texts(ed), "a|new|b|c|");
    EXPECT_EQ(labels_shown(ed), ".LAB=new|");
    // So too a command pending on a line that a primary command deletes.
    enter(ed, 3, "c");
    run(ed, "X b ALL");
    run(ed, "DEL X ALL");
    ASSERT_EQ(texts(ed), "a|new|c|");
    undo(ed);
    ASSERT_EQ(texts(ed), "a|new|b|c|");
    int records = 0;
    for (const LineCommand* record = ed.item()->lineCommands; record; record = record->next) ++records;
    EXPECT_EQ(records, 1);
    EXPECT_EQ(labels_shown(ed), ".LAB=new|");
}

// A labelled line that a change took away comes back with its label, as its
// prefix area showed it, whatever took it away; REDO takes the label away
// with the line again. A command typed over the label and not yet carried
// out does not come back.
TEST(Undo, ALineBroughtBackHasItsLabelAgain) {
    const std::string five = "alpha one\nbeta two\ngamma three\ndelta four\nepsilon five\n";
    const struct {
        const char* name;
        std::function<void(EditorDriver&)> change;
    } cases[] = {
        {"D typed over the label", [](EditorDriver& ed) { enter(ed, 2, "d      "); }},
        {"DD around it", [](EditorDriver& ed) {
             in_prefix(ed, 1, "dd");
             in_prefix(ed, 3, "dd");
             ed.press(VK_RETURN);
         }},
        {"D5 from above", [](EditorDriver& ed) { enter(ed, 1, "d5"); }},
        {"DELETE between the labels", [](EditorDriver& ed) { run(ed, "DEL NX .b .d"); }},
        {"M and A", [](EditorDriver& ed) {
             in_prefix(ed, 2, "m      ");
             in_prefix(ed, 5, "a");
             ed.press(VK_RETURN);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", fixture(five)}};
        enter(ed, 2, ".b");
        enter(ed, 4, ".d");
        ASSERT_EQ(labels_shown(ed), ".B=beta two|.D=delta four|");
        const std::string before = lines_of();
        c.change(ed);
        ASSERT_NE(lines_of(), before);
        const std::string after = lines_of();
        const std::string labelsAfter = labels_shown(ed);

        undo(ed);
        EXPECT_EQ(lines_of(), before);
        EXPECT_EQ(labels_shown(ed), ".B=beta two|.D=delta four|");
        EXPECT_EQ(located(ed, ".b"), "beta two");
        // A command finds the label as it did before.
        run(ed, "F two .b .d");
        EXPECT_EQ(ed.message(), MSG_CHARS_FOUND);
        EXPECT_EQ(std::string(ed.item()->cursorLine->text), "beta two");
        set_command_line(ed, "");

        redo(ed);
        EXPECT_EQ(lines_of(), after);
        EXPECT_EQ(labels_shown(ed), labelsAfter);
        undo(ed);
        EXPECT_EQ(labels_shown(ed), ".B=beta two|.D=delta four|");
        EXPECT_EQ(located(ed, ".d"), "delta four");
    }
}

// A label set on another line while the labelled line was away stays where
// the user set it: the line comes back without it.
TEST(Undo, ALabelTakenMeanwhileStaysWhereItWasSet) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
    enter(ed, 2, ".x");
    enter(ed, 2, "d      ");
    enter(ed, 2, ".x");
    EXPECT_EQ(labels_shown(ed), ".X=c|");
    undo(ed);
    EXPECT_EQ(texts(ed), "a|b|c|");
    EXPECT_EQ(labels_shown(ed), ".X=c|");
    EXPECT_EQ(located(ed, ".x"), "c");
}

// Memory that runs out while the journal keeps a change: the change is made
// all the same, and what UNDO can take back is whole (or nothing).
TEST(Undo, MemoryRunningOutNeverStopsAChangeNorHalvesAStep) {
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        EditorDriver ed{{"-E", fixture("a\nb\nc\nd\n")}};
        enter(ed, 4, "d");
        in_prefix(ed, 1, "dd");
        in_prefix(ed, 2, "dd");
        inject_allocation_failure(nth);
        ed.press(VK_RETURN);
        inject_allocation_failure(0);
        EXPECT_EQ(texts(ed), "c|");
        undo(ed, "9");
        // Either every step is there, or those before the failure went.
        EXPECT_TRUE(texts(ed) == "a|b|c|d|" || texts(ed) == "a|b|c|" || texts(ed) == "c|") << texts(ed);
        redo(ed, "9");
        EXPECT_EQ(texts(ed), "c|");
    }
}

// A global move changes two items in one step: UNDO in either takes it
// back in both, and the lines it gives back have their labels again.
TEST(Undo, AGlobalMoveIsUndoneInBothItems) {
    fixture("a1\na2\na3\n", "a.txt");
    fixture("b1\nb2\n", "b.txt");
    EditorDriver ed{{"-E", "a.txt", "b.txt"}};
    RingItem* first = ed.item();
    run(ed, "RINGR");
    RingItem* second = ed.item();
    ASSERT_NE(first, second);
    enter(ed, 1, "ga");
    run(ed, "RINGL");
    ASSERT_EQ(ed.item(), first);
    enter(ed, 2, ".lab");
    enter(ed, 1, "gm2");
    EXPECT_EQ(lines_of(first), "a3|");
    EXPECT_EQ(lines_of(second), "b1|a1|a2|b2|");
    undo(ed);
    EXPECT_EQ(lines_of(first), "a1|a2|a3|");
    EXPECT_EQ(lines_of(second), "b1|b2|");
    EXPECT_EQ(located(ed, ".lab"), "a2");
    redo(ed);
    EXPECT_EQ(lines_of(first), "a3|");
    EXPECT_EQ(lines_of(second), "b1|a1|a2|b2|");
    EXPECT_EQ(located(ed, ".lab"), message_text(MSG_LINE_LABEL_NOT_FOUND));
}

// Lines moved in front of the special lines that stood before them go back
// behind the text line before those.
TEST(Undo, AMoveInFrontOfSpecialLinesGoesBack) {
    EditorDriver ed{{"-E", fixture("a\nx\nb\n")}};
    enter(ed, 2, "cols");
    enter(ed, 3, "cols");  // rows: a, COLS, COLS, x, b
    type_in_prefix(ed, row_of(3), "m2");
    type_in_prefix(ed, row_of(1), "a");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "a|x|b|");
    run(ed, "UNDO");
    EXPECT_EQ(texts(ed), "a|x|b|");
    int linked = 0;
    for (const TextLine* line = ed.item()->topLine; line != ed.item()->bottomLine; line = line->next) {
        ASSERT_EQ(line->next->prev, line);
        linked += (line->flags & LINE_TEXT) ? 1 : 0;
    }
    EXPECT_EQ(linked, 3);
    EXPECT_EQ(ed.line_count(), 3);
}

// Random actions, among special lines that come and go: undoing all gives
// the loaded text back exactly, redoing all the text the actions made.
TEST(Undo, RandomEditingIsUndoneAndRedoneWhole) {
    std::mt19937 random(20270101);
    std::string file;
    for (int i = 1; i <= 30; ++i) file += "line " + std::to_string(i) + " of words\n";
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        EditorDriver ed{{"-E", fixture(file)}};
        const std::string loaded = texts(ed);
        int steps = 0;
        for (int action = 0; action < 40; ++action) {
            random_action(ed, random, action);
            ++steps;
        }
        run(ed, "RESET");
        const std::string made = texts(ed);
        undo(ed, std::to_string(steps + 5));
        EXPECT_EQ(ed.message(), MSG_CHANGES_UNDONE);
        EXPECT_EQ(texts(ed), loaded);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
        redo(ed, std::to_string(steps + 5));
        EXPECT_EQ(texts(ed), made);
    }
}

}  // namespace
}  // namespace pled::test
