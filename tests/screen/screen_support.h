#pragma once
// Small helpers of the panel tests: rows padded to the screen width, the
// attributes of the default colour scheme, and a row's attributes as runs.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/state.h"
#include "support/driver.h"

namespace pled::test {

// Attributes of the default colour scheme (background * 16 + foreground).
inline constexpr uint8_t kTrim = 0x0E;       // YELLOW on BLACK
inline constexpr uint8_t kMessage = 0x0D;    // LMAGENTA on BLACK
inline constexpr uint8_t kText = 0x0A;       // LGREEN on BLACK
inline constexpr uint8_t kBright = 0x0F;     // WHITE on BLACK: cursor line, marked prefixes
inline constexpr uint8_t kPrefix = 0x03;     // CYAN on BLACK
inline constexpr uint8_t kCommand = 0x0C;    // LRED on BLACK
inline constexpr uint8_t kHighlight = 0x71;  // BLUE on LGREY
inline constexpr uint8_t kFileList = 0x0D;   // LMAGENTA on BLACK
inline constexpr uint8_t kBlank = 0x00;      // BLACK on BLACK

inline std::string padded(std::string text, int width = 80) {
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

// A run of cells of one attribute: columns [from, to).
struct CellRun {
    int from, to;
    uint8_t attribute;
    bool operator==(const CellRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CellRun& run) {
    return out << "{" << run.from << "," << run.to << ",0x" << std::hex << int(run.attribute) << std::dec << "}";
}

inline std::vector<CellRun> attribute_runs(const EditorDriver& ed, int row) {
    std::vector<CellRun> runs;
    const int width = ed.state().screenWidth;
    for (int column = 0; column < width; ++column) {
        const uint8_t attribute = ed.attribute(column, row);
        if (runs.empty() || runs.back().attribute != attribute) runs.push_back({column, column, attribute});
        runs.back().to = column + 1;
    }
    return runs;
}

// Puts the view at the top of the current item with the cursor on the
// command row, so that each test sets up only what it looks at.
inline void view_from_top() {
    RingItem* item = editor.currentItem;
    item->firstShown = item->topLine;
    item->columnOffset = 0;
    item->cursorLine = item->topLine;
    item->cursorColumn = 0;
    item->cursorRow = 1;
    item->cursorX = 7;
    editor.messageId = editor.heldMessageId = MSG_NONE;
}

}  // namespace pled::test
