#pragma once
// Random editing as a user might do it, over the keys and commands of
// every kind of change, with special lines (COLS, TABS, INFO) coming and
// going among the text lines, for the tests that check a whole session.

#include <cstring>
#include <random>
#include <string>

#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {

// The screen row that shows the nth text line, special lines and excluded
// groups (one row each) counted as they are drawn.
inline int row_showing(const RingItem* item, int n) {
    int row = 2;
    int seen = 0;
    for (TextLine* line = item->firstShown; line && row < 24; ++row) {
        if (line->flags < LINE_SPECIAL_FROM && ++seen == n) return row;
        if (line->flags & LINE_EXCLUDED) {
            while (line->next && (line->next->flags & LINE_EXCLUDED)) {
                line = line->next;
                if (++seen == n) return row;
            }
        }
        line = line->next;
    }
    return 2;
}

inline void enter_on_row(EditorDriver& ed, int row, const char* entry) {
    type_in_prefix(ed, row, entry);
    ed.press(VK_RETURN);
}

// One action on one of the first lines; what it leaves pending or refused
// is taken away afterwards, as Esc would. `number` goes into typed text.
inline void random_action(EditorDriver& ed, std::mt19937& random, int number) {
    const int count = ed.line_count();
    const int line = count > 0 ? 1 + static_cast<int>(random() % static_cast<unsigned>(count > 14 ? 14 : count)) : 1;
    const int row = row_showing(ed.item(), line);
    switch (random() % 13) {
    case 0:
        ed.press(VK_HOME, MOD_SHIFT);
        type_in_prefix(ed, row, "");
        ed.press(VK_TAB);
        press_times(ed, static_cast<int>(random() % 8), VK_RIGHT);
        ed.type("k" + std::to_string(number));
        ed.press(VK_UP);
        break;
    case 1: enter_on_row(ed, row, "d"); break;
    case 2: enter_on_row(ed, row, "i2"); break;
    case 3: enter_on_row(ed, row, "r"); break;
    case 4: run(ed, "C o 0 ALL"); break;
    case 5: run(ed, "SORT"); break;
    case 6: enter_on_row(ed, row, "x2"); break;
    case 7:
        type_in_prefix(ed, row, "m");
        type_in_prefix(ed, row_showing(ed.item(), 1 + static_cast<int>(random() % 5)), "a");
        ed.press(VK_RETURN);
        break;
    case 8: enter_on_row(ed, row, "tf20"); break;
    // Special lines come and go among the text lines outside the steps.
    case 9: enter_on_row(ed, row, random() % 2 ? "cols" : "tabs"); break;
    case 10: enter_on_row(ed, row, "lr2"); break;
    case 11: run(ed, "RESET"); break;
    default:
        // An INFO line, the text before an edit, made a text line.
        enter_on_row(ed, row, "lr");
        enter_on_row(ed, row + 1, "md");
        break;
    }
    ed.press(VK_ESCAPE);
    while (LineCommand* record = ed.item()->lineCommands) {
        std::memset(record->labelText, ' ', sizeof record->labelText);
        release_line_command(record);
    }
    set_command_line(ed, "");
}

}  // namespace pled::test
