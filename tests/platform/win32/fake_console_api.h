#pragma once
// A Windows console made of plain values, standing in for the Windows calls,
// so that the console layer above them runs on any system.

#include <deque>
#include <string>
#include <vector>

#include "platform/win32/console_api.h"

namespace pled::wincon::fake {

struct Console {
    // What open finds and reports.
    OpenStep openResult = OPEN_DONE;
    ScreenFacts facts{80, 25, 80, 25, 0x07};
    bool panelBufferWorks = true;
    // The window on the editor's buffer, as panel_window_size reports it.
    int windowColumns = 80, windowRows = 25;
    std::deque<Record> records;

    // What the layer did.
    bool opened = false;          // open succeeded and close has not run since
    bool panelShown = false;
    bool givenBack = false;
    int panelColumns = 0, panelRows = 0;
    std::vector<std::string> cells;   // the panel buffer's characters, row by row
    std::vector<std::string> attributes;
    int cursorColumn = -1, cursorRow = -1, cursorSize = 0;
    int beeps = 0;
};

// Starts a fresh console.
Console& reset();
Console& console();

}  // namespace pled::wincon::fake
