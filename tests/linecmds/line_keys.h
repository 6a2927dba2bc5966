#pragma once
// Reaching a prefix area with the keys a user presses.

#include <string_view>

#include "support/driver.h"

namespace pled::test {

// Screen row of the nth line of the file while nothing is excluded and the
// view begins at the top.
constexpr int row_of(int line) { return line + 2; }

// Types `entry` into the prefix area of screen row `row` (2 is the first text
// row): Shift+Home to the command row, Down into the text rows, Home to the
// prefix area, Down to the row, then the characters.
inline void type_in_prefix(EditorDriver& ed, int row, std::string_view entry) {
    ed.press(VK_HOME, MOD_SHIFT);
    ed.press(VK_DOWN);
    for (int i = 0; i < 2 && ed.cursor_column() != 0; ++i) ed.press(VK_HOME);
    for (int r = 2; r < row; ++r) ed.press(VK_DOWN);
    ed.type(entry);
}

}  // namespace pled::test
