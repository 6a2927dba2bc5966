#pragma once
// Moving the cursor where a test needs it, with the keys a user would press.

#include <string>
#include <vector>

#include "support/driver.h"

namespace pled::test {

// From the command row to text column 0 of the nth line (1-based; 0 is the
// top line): Down enters the first row, Home (twice at most) its prefix
// area, Tab the text.
inline void cursor_to_line(EditorDriver& ed, int n) {
    ed.press(VK_DOWN);
    for (int i = 0; i < 2 && ed.cursor_column() != 0; ++i) ed.press(VK_HOME);
    for (int i = 0; i < n; ++i) ed.press(VK_DOWN);
    ed.press(VK_TAB);
}

inline void press_times(EditorDriver& ed, int times, uint16_t key, uint32_t modifiers = 0) {
    for (int i = 0; i < times; ++i) ed.press(key, modifiers);
}

// Alt held while the keys are pressed, then released.
inline void alt_chord(EditorDriver& ed, const std::vector<InputEvent>& keys) {
    ed.press(VK_MENU, MOD_LEFT_ALT);
    for (const InputEvent& key : keys) ed.send(key);
    ed.release(VK_MENU);
}

inline InputEvent paste_event(const std::string& text) {
    InputEvent event{};
    event.kind = EVENT_PASTE;
    event.text = text.c_str();
    event.length = static_cast<int>(text.size());
    return event;
}

// The text column the cursor stands on (the screen column less the prefix area).
inline int text_column(const EditorDriver& ed) { return ed.cursor_column() - PREFIX_WIDTH; }

}  // namespace pled::test
