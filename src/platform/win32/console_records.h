#pragma once
// What the Windows console reports, in the editor's terms: its key records as
// the editor's key events, its screen buffer as the size of the panel. Pure
// functions over plain values, so that the records real Windows sends can be
// built and checked on any system.

#include <cstdint>

#include "platform/console.h"
#include "platform/win32/console_api.h"

namespace pled {

// The editor's key event for one key record.
InputEvent key_event_from_record(const wincon::KeyRecord& record);

// The unshifted character of a key from what the keyboard layout maps it
// to (the virtual-key-to-character mapping); 0 if it gives none.
char key_character_from_mapping(uint32_t mapped);

// The largest panel: a row beside the prefix area holds no more than the
// longest line, and a full redraw writes every row.
inline constexpr int PANEL_MAX_COLUMNS = 8107;
inline constexpr int PANEL_MAX_ROWS = 1000;

struct PanelSize {
    int columns;
    int rows;
};

// The panel for the user's screen buffer: the part of it the window shows,
// which on today's consoles is far shorter than the buffer with its
// scroll-back. False when even that is larger than the panel can be.
bool panel_size_for_screen(const wincon::ScreenFacts& facts, PanelSize& size);

}  // namespace pled
