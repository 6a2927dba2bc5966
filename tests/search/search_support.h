#pragma once
// Small helpers of the find-and-change tests: labels on lines and the
// cursor put on a line.

#include <cstring>
#include <string>

#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {

// Gives the nth line a label, as the prefix area leaves one.
inline void label_line(EditorDriver& ed, int n, const char* label) {
    TextLine* line = line_at(n, ed.item());
    ASSERT_EQ(create_line_command(line), MSG_NONE);
    LineCommand* record = line_command(line);
    ASSERT_NE(record, nullptr);
    std::memset(record->labelText, ' ', sizeof record->labelText);
    std::memcpy(record->labelText, label, std::strlen(label));
    std::memcpy(record->prefixText, record->labelText, sizeof record->labelText);
    record->entryKind = 'L';
}

// The cursor over the text of the nth line at `column` (in view).
inline void put_cursor(EditorDriver& ed, int n, int column) {
    RingItem* item = ed.item();
    item->cursorLine = line_at(n, item);
    item->firstShown = item->topLine;
    item->cursorRow = 2 + n;
    item->cursorColumn = column;
    item->columnOffset = 0;
    item->cursorX = PREFIX_WIDTH + column;
}

// The cursor back on the command line.
inline void cursor_to_command_line(EditorDriver& ed) {
    ed.item()->cursorRow = 1;
    ed.item()->cursorX = PREFIX_WIDTH;
}

inline bool excluded(EditorDriver& ed, int n) { return line_at(n, ed.item())->flags & LINE_EXCLUDED; }

}  // namespace pled::test
