// Nothing the editor holds outlives the line or the item it points at: the
// cursor an I leaves, the marked area, the found line, the scheduler's next
// record and the items' own cursors, across ring moves, closing items and
// deleting lines within one Enter.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>

#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "screen/screen_support.h"
#include "support/driver.h"
#include "text/journal.h"
#include "text/lines.h"

namespace pled::test {
namespace {

// The first broken rule of the ring as it stands between two keys, or "".
std::string held_lines_problem() {
    const RingItem* start = editor.currentItem;
    if (!start) return "";
    std::set<const RingItem*> items;
    std::set<const TextLine*> linesOfMarked;
    const RingItem* item = start;
    do {
        items.insert(item);
        std::set<const TextLine*> lines;
        int counted = 0;
        for (const TextLine* line = item->topLine; line; line = line->next) {
            lines.insert(line);
            if (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) ++counted;
            if (line->next && line->next->prev != line) return std::string(item->fileName) + ": list links broken";
            if (line == item->bottomLine) break;
        }
        const std::string name = item->fileName;
        if (counted != item->lineCount) {
            return name + ": lineCount " + std::to_string(item->lineCount) + ", lines " + std::to_string(counted);
        }
        if (!lines.count(item->cursorLine)) return name + ": cursor line not its own";
        if (!lines.count(item->firstShown)) return name + ": first shown line not its own";
        if (item->editLine && !lines.count(item->editLine)) return name + ": line under edit not its own";
        if (item->foundLine && !lines.count(item->foundLine)) return name + ": found line not its own";
        for (const LineCommand* record = item->lineCommands; record; record = record->next) {
            if (!lines.count(record->line) || line_command(record->line) != record) {
                return name + ": prefix record not on its own line";
            }
        }
        if (item == editor.markedItem) linesOfMarked = lines;
        item = item->next;
    } while (item != start);

    if (editor.markedItem) {
        if (!items.count(editor.markedItem)) return "marked item not in the ring";
        if (editor.markKind != MARK_COMMAND_LINE) {
            for (const MarkCorner& corner : editor.markCorners) {
                if (!linesOfMarked.count(corner.line)) return "mark corner not a line of the marked item";
            }
        }
    }
    // Between two keys no Enter is running: nothing is waiting for its end.
    if (editor.insertCursorPlace.line || editor.insertCursorPlace.item) return "place of an I left over";
    if (editor.nextLineCommand) return "scheduler record left over";
    for (const RingItem* held : {editor.lastOrigin, editor.moveItem, editor.moveTarget}) {
        if (held && !items.count(held)) return "ring pointer at a closed item";
    }
    return "";
}

// a.txt shown, b.txt to its right in the ring.
struct TwoFiles {
    TwoFiles() : ed{{"-E", fixture("b1\nb2\n", "b.txt")}} {
        fixture("a1\na2\n", "a.txt");
        run(ed, "EDIT a.txt");
    }
    // I on the nth line of a.txt and RINGR in the same Enter; then `typed`
    // over the first line of the file shown.
    void insert_ring_right_and_type(int n, const char* typed) {
        type_in_prefix(ed, row_of(n), "i");
        run(ed, "RINGR");
        ASSERT_STREQ(ed.item()->fileName, "b.txt");
        ed.press(VK_HOME, MOD_SHIFT);
        cursor_to_line(ed, 1);
        ed.type(typed);
    }
    EditorDriver ed;
};

TEST(HeldLines, TheCursorOfAnIStaysWithItsItemWhenARingMoveFollows) {
    TwoFiles two;
    EditorDriver& ed = two.ed;
    two.insert_ring_right_and_type(1, "X");
    EXPECT_EQ(texts(ed), "X1|b2|");
    EXPECT_EQ(held_lines_problem(), "");
    run(ed, "SAVE");
    run(ed, "RINGR");
    ASSERT_STREQ(ed.item()->fileName, "a.txt");
    EXPECT_EQ(texts(ed), "a1||a2|");
    EXPECT_EQ(ed.line_count(), 3);
    run(ed, "SAVE");
    EXPECT_EQ(ed.read_file("a.txt"), "a1\n\na2\n");
    EXPECT_EQ(ed.read_file("b.txt"), "X1\nb2\n");
}

TEST(HeldLines, ClosingTheItemShownAfterAnIAndARingMoveLeavesTheOtherWhole) {
    TwoFiles two;
    EditorDriver& ed = two.ed;
    two.insert_ring_right_and_type(2, "typed");
    run(ed, "CANCEL");
    ASSERT_STREQ(ed.item()->fileName, "a.txt");
    EXPECT_EQ(held_lines_problem(), "");
    EXPECT_EQ(texts(ed), "a1|a2||");
    EXPECT_EQ(ed.read_file("b.txt"), "b1\nb2\n");
}

// A refused command after an I ends the Enter; the place the I left must not
// wait for the next Enter, which here closes its item.
TEST(HeldLines, TheCursorOfAnIDoesNotOutliveARefusedCommand) {
    TwoFiles two;
    EditorDriver& ed = two.ed;
    type_in_prefix(ed, row_of(1), "i");
    run(ed, "DEL");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    EXPECT_EQ(texts(ed), "a1||a2|");
    EXPECT_EQ(ed.cursor_row(), row_of(1));
    EXPECT_EQ(held_lines_problem(), "");
    run(ed, "CANCEL");
    ASSERT_STREQ(ed.item()->fileName, "b.txt");
    EXPECT_EQ(held_lines_problem(), "");
    EXPECT_EQ(ed.screen_row(row_of(1)).substr(7, 2), "b1");
}

// The drawing keeps where the marked area stood against the view, keyed on
// the addresses of lines. The store gives a deleted line's address to the
// next new line: that line must not be taken for the one that was deleted.
TEST(HeldLines, ANewLineAtTheAddressOfADeletedOneIsNotTakenForIt) {
    // The journal keeps a deleted line for UNDO: without it the address comes back at once.
    set_journal_enabled(false);
    EditorDriver ed{{"-E", fixture(numbered_lines(40))}};
    const auto mark_and_draw = [&ed](int first, int last, int shown) {
        editor.markedItem = ed.item();
        editor.markKind = MARK_STREAM;
        editor.markCorners[0] = {line_at(first), 0};
        editor.markCorners[1] = {line_at(last), 3};
        editor.markFirst = 0;
        editor.markLast = 1;
        ed.item()->firstShown = ed.item()->cursorLine = line_at(shown);
        ed.resize(80, 25);
    };
    // Lines 5 to 39 marked, the view from line 2: the area begins in the view.
    mark_and_draw(5, 39, 2);
    ASSERT_EQ(ed.screen_row(2).substr(7), padded("line 2", 73));
    ASSERT_EQ(ed.attribute(10, 4), kText);
    ASSERT_EQ(ed.attribute(10, 5), kHighlight);

    TextLine* deleted = line_at(2);
    ASSERT_EQ(delete_line(deleted), 0);
    ASSERT_EQ(insert_line_after(line_at(9), "new", LINE_TEXT), MSG_NONE);
    ASSERT_EQ(line_at(10), deleted);  // the same address, now behind line 10

    // The same lines marked, the view from line 10: the area begins above it
    // and ends below it, so every row is in it.
    mark_and_draw(4, 39, 9);
    ASSERT_EQ(ed.screen_row(3).substr(7), padded("new", 73));
    for (int row = 2; row < 24; ++row) EXPECT_EQ(ed.attribute(10, row), kHighlight) << row;
}

// Random keys over three small items: ring moves, closing and reopening,
// line commands that insert, delete, copy and move, marking and typing. The
// rules of held_lines_problem hold after every key; the sanitizers build
// finds a use of a freed line at once.
TEST(HeldLines, RandomEditingOverThreeItemsKeepsEveryHeldLineLive) {
    const char* const names[] = {"a.txt", "b.txt", "c.txt"};
    const char* const prefixEntries[] = {"i", "i3", "d", "d2", "dd", "c", "cc", "m", "mm", "a", "b", "o",
                                         "o2", "oo", "x", "x2", "xx", "s", "r", "rr", "j", "ts", ".l",
                                         "md", "lr", "tabs", "cols", "ga", "gc", "gm", "uc", "tf", "e",
                                         "v", "ee", "del"};
    const char* const commands[] = {"RINGR", "RINGL", "CANCEL", "DEL", "RESET", "EDIT a.txt", "EDIT b.txt",
                                    "EDIT c.txt", "F two", "C one ONE ALL", "X ALL two", "RINGR!CANCEL",
                                    "UP 2", "DOWN 3", "RING M", "RING A", "END", "LABEL", "RELOAD", "SORT",
                                    "DEL X ALL", "RES", "GRES", "L .L", "RECALLBKWD", "VER"};
    const uint16_t moves[] = {VK_UP, VK_DOWN, VK_TAB, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_RETURN,
                              VK_DELETE, VK_BACK};
    std::mt19937 random(20270101);
    const auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };

    int rounds = 0;
    for (int session = 0; session < 300; ++session) {
        // DEL in the file list removes files: each session begins afresh.
        for (const char* name : names) fixture("one\n  two\nthree\nfour\nfive\n", name);
        // -A: the three files and their file list.
        EditorDriver ed{{"-E", "-A", names[0], names[1], names[2]}};
        std::ostringstream keys;
        for (int step = 0; step < 200 && ed.running(); ++step, ++rounds) {
            switch (pick(6)) {
                case 0: {
                    const int row = 2 + pick(6);
                    const char* entry = prefixEntries[pick(std::size(prefixEntries))];
                    type_in_prefix(ed, row, entry);
                    keys << "row " << row << " '" << entry << "' ";
                    break;
                }
                case 1: {
                    const char* command = commands[pick(std::size(commands))];
                    set_command_line(ed, command);
                    ed.press(VK_RETURN);
                    keys << "[" << command << "] ";
                    break;
                }
                case 2: ed.type("xy"); keys << "xy "; break;
                case 3: {
                    // Mark, copy, cut, delete or blank the marked area, paste.
                    const struct {
                        char letter;
                        uint32_t modifiers;
                    } chords[] = {{'M', MOD_LEFT_ALT}, {'M', MOD_LEFT_ALT | MOD_SHIFT}, {'C', MOD_LEFT_ALT},
                                  {'F', MOD_LEFT_ALT}, {'D', MOD_LEFT_ALT}, {'B', MOD_LEFT_ALT},
                                  {'U', MOD_LEFT_ALT}, {'V', MOD_LEFT_CTRL}, {'I', MOD_LEFT_ALT}};
                    const auto& chord = chords[pick(std::size(chords))];
                    ed.press(static_cast<uint16_t>(chord.letter), chord.modifiers);
                    keys << (chord.modifiers & MOD_LEFT_CTRL ? "Ctrl+" : "Alt+")
                         << (chord.modifiers & MOD_SHIFT ? "Shift+" : "") << chord.letter << " ";
                    break;
                }
                default: {
                    const uint16_t key = moves[pick(std::size(moves))];
                    ed.press(key);
                    keys << "key " << key << " ";
                }
            }
            if (!ed.running()) break;
            const std::string problem = held_lines_problem();
            ASSERT_EQ(problem, "") << "session " << session << " after: " << keys.str();
        }
    }
    EXPECT_GT(rounds, 30000);
}

}  // namespace
}  // namespace pled::test
