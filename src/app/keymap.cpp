#include "app/keymap.h"

#include "clipboard/clipboard.h"
#include "commands/enter.h"
#include "commands/handlers.h"
#include "core/state.h"
#include "input/cursor.h"
#include "input/typing.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/journal.h"

namespace pled {
namespace {

using KeyAction = int (*)(uint32_t modifiers);

struct KeyRow {
    uint16_t key;
    KeyAction action;  // null: the key is kept for an action that is not there yet
    // What the key is to the steps of UNDO: a typing key goes on with a run
    // of typing on its line, a moving one changes no text of itself, any
    // other is a step of its own.
    JournalEvent journal;
};

template <size_t N>
const KeyRow* find_key(const KeyRow (&table)[N], uint16_t key) {
    for (const KeyRow& row : table) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

constexpr uint16_t letter(char upper) { return static_cast<uint16_t>(upper); }

bool is_modifier_key(uint16_t key) { return key >= VK_SHIFT && key <= VK_CAPITAL; }

// ---- actions of the tables ----------------------------------------------------------

int enter_key(uint32_t) { return process_enter(); }
int escape(uint32_t) { return escape_key(); }
int type_blank(uint32_t) { return type_character(' '); }
int insert_key(uint32_t) { return toggle_insert(); }
int delete_at_cursor(uint32_t) { return delete_key(); }
int erase_line_end(uint32_t) { return erase_to_end(); }
int erase_line_end_and_down(uint32_t) { return erase_and_next_line(); }

// PgUp and PgDn run UP and DOWN through Enter processing: M (maximum) with
// Ctrl, else H (half) with Shift.
int page_up(uint32_t modifiers) {
    if (ctrl_held(modifiers)) return run_paging_key("UP M");
    if (shift_held(modifiers)) return run_paging_key("UP H");
    return run_paging_key("UP");
}

int page_down(uint32_t modifiers) {
    if (ctrl_held(modifiers)) return run_paging_key("DOWN M");
    if (shift_held(modifiers)) return run_paging_key("DOWN H");
    return run_paging_key("DOWN");
}

// The marking and clipboard chords; Shift makes a rectangle of a mark and
// keeps the start column for the lines of a paste.
int mark(uint32_t modifiers) { return mark_at_cursor(modifiers); }
int drop_mark(uint32_t) { return unmark(); }
int copy(uint32_t) { return copy_marked(); }
int cut(uint32_t) { return cut_marked(); }
int copy_and_blank(uint32_t) { return copy_and_blank_marked(); }
int delete_area(uint32_t) { return delete_marked(); }
int blank_area(uint32_t) { return blank_marked(); }
int paste_in(int kind, uint32_t modifiers) { return paste_clipboard(kind | (shift_held(modifiers) ? PASTE_SHIFTED : 0)); }
int paste_typed(uint32_t modifiers) { return paste_in(PASTE_TYPED, modifiers); }
int paste_onto_blanks(uint32_t modifiers) { return paste_in(PASTE_ONTO_BLANKS, modifiers); }
int paste_inserted(uint32_t modifiers) { return paste_in(PASTE_INSERTED, modifiers); }
int paste_plain(uint32_t) { return paste_clipboard(PASTE_TYPED); }

// UNDO and REDO of one step, as the commands typed.
int undo_step(uint32_t) { return run_paging_key("UNDO"); }
int redo_step(uint32_t) { return run_paging_key("REDO"); }

// Alt+Up and Alt+Down go to the indentation of the new line.
int indented_up(uint32_t modifiers) { return cursor_up(modifiers | MOD_LEFT_ALT); }
int indented_down(uint32_t modifiers) { return cursor_down(modifiers | MOD_LEFT_ALT); }

constexpr JournalEvent kTyping = JOURNAL_TYPING;
constexpr JournalEvent kMoving = JOURNAL_MOVING;
constexpr JournalEvent kChanging = JOURNAL_CHANGING;

// Keys below the digits, with any Shift or Ctrl state.
constexpr KeyRow kPlainKeys[] = {
    {VK_BACK, backspace_key, kTyping},     {VK_TAB, tab_key, kMoving},       {VK_RETURN, enter_key, kChanging},
    {VK_ESCAPE, escape, kMoving},      {VK_SPACE, type_blank, kTyping},  {VK_PRIOR, page_up, kChanging},
    {VK_NEXT, page_down, kChanging},   {VK_END, cursor_end, kMoving},    {VK_HOME, cursor_home, kMoving},
    {VK_LEFT, cursor_left, kMoving},   {VK_UP, cursor_up, kMoving},      {VK_RIGHT, cursor_right, kMoving},
    {VK_DOWN, cursor_down, kMoving},   {VK_INSERT, insert_key, kMoving}, {VK_DELETE, delete_at_cursor, kTyping},
};

// Alt chords that are not digits of a character code.
constexpr KeyRow kAltKeys[] = {
    {VK_UP, indented_up, kMoving},  // enhanced only: the keypad's Up is the digit 8
    {VK_DOWN, indented_down, kMoving},
    {letter('M'), mark, kChanging},
    {letter('U'), drop_mark, kChanging},
    {letter('C'), copy, kChanging},
    {letter('F'), cut, kChanging},
    {letter('V'), copy_and_blank, kChanging},
    {letter('D'), delete_area, kChanging},
    {letter('B'), blank_area, kChanging},
    {letter('P'), paste_typed, kChanging},
    {letter('O'), paste_onto_blanks, kChanging},
    {letter('I'), paste_inserted, kChanging},
    {letter('Z'), undo_step, kChanging},
    {letter('Y'), redo_step, kChanging},
};

constexpr KeyRow kCtrlKeys[] = {
    {letter('C'), copy, kChanging},
    {letter('X'), cut, kChanging},
    {letter('V'), paste_plain, kChanging},
    {letter('E'), erase_line_end, kTyping},
    {letter('Z'), erase_line_end_and_down, kTyping},
    {VK_ADD, cursor_next_line, kMoving},
};

int run_row(const KeyRow* row, uint32_t modifiers) {
    if (!row || !row->action) return 0;
    // Ctrl+Backspace deletes the line: no typing.
    const bool lineDeleted = row->key == VK_BACK && ctrl_held(modifiers);
    journal_event(lineDeleted ? JOURNAL_CHANGING : row->journal);
    return row->action(modifiers);
}

// ---- character codes typed with Alt ---------------------------------------------------

// Without the enhanced bit the cursor keys are the keys of the numeric
// keypad, and count as its digits while Alt is held; -1 for other keys.
int keypad_digit(uint16_t key) {
    switch (key) {
        case VK_INSERT: return 0;
        case VK_END: return 1;
        case VK_DOWN: return 2;
        case VK_NEXT: return 3;
        case VK_LEFT: return 4;
        case VK_CLEAR: return 5;
        case VK_RIGHT: return 6;
        case VK_HOME: return 7;
        case VK_UP: return 8;
        case VK_PRIOR: return 9;
        case VK_MULTIPLY: return 0;
        default: return -1;
    }
}

void alt_key(const InputEvent& event) {
    const uint16_t key = event.virtualKey;
    int digit = -1;
    if (key >= VK_0 && key <= VK_9) digit = key - VK_0;
    if (!(event.modifiers & MOD_ENHANCED)) {
        const int padDigit = keypad_digit(key);
        if (padDigit >= 0) digit = padDigit;
    }
    if (key == VK_0 + 3 && shift_held(event.modifiers)) {
        // Alt+Shift+3 shows the cursor line number instead of starting a code.
        editor.altNumber = 0;
        char noOperand[] = "";
        cmd_linenum(noOperand);
        return;
    }
    if (digit >= 0) {
        journal_event(JOURNAL_MOVING);
        // The code is typed when Alt is released; it wraps at 256.
        editor.altNumber = (editor.altNumber * 10 + digit) % 256;
        return;
    }
    editor.altNumber = 0;
    run_row(find_key(kAltKeys, key), event.modifiers);
}

// ---- characters ------------------------------------------------------------------------

// The characters of the shifted keys, for the keys Caps Lock must not change.
struct ShiftedRow {
    uint16_t key;
    char character;
};
constexpr ShiftedRow kShiftedCharacters[] = {
    {48, ')'},  {49, '!'},  {50, '@'},  {51, '#'},  {52, '$'},  {53, '%'},  {54, '^'},  {55, '&'},
    {56, '*'},  {57, '('},  {186, ':'}, {187, '+'}, {188, '<'}, {189, '_'}, {190, '>'}, {191, '?'},
    {192, '~'}, {219, '{'}, {220, '|'}, {221, '}'}, {222, '"'}, {226, '|'},
};

bool letter_or_keypad(uint16_t key) {
    return (key >= VK_A && key <= VK_Z) || (key >= VK_NUMPAD0 && key <= VK_DIVIDE);
}

// Caps Lock is meant for the letters: every other key gives the character
// it gives without Caps Lock.
char without_caps_lock(const InputEvent& event) {
    const char produced = static_cast<char>(event.character);
    if (!(event.modifiers & MOD_CAPS_LOCK) || letter_or_keypad(event.virtualKey)) return produced;
    if (shift_held(event.modifiers)) {
        for (const ShiftedRow& row : kShiftedCharacters) {
            if (row.key == event.virtualKey) return row.character;
        }
        return produced;
    }
    // A key the layout gives no character for keeps the one it produced.
    const char plain = key_character(event.virtualKey);
    return plain ? plain : produced;
}

void character_key(const InputEvent& event) {
    if (event.character == 0) return;
    if (event.virtualKey == VK_ADD && !(event.modifiers & MOD_NUM_LOCK)) {
        journal_event(JOURNAL_MOVING);
        cursor_next_line(event.modifiers);
        return;
    }
    journal_event(JOURNAL_TYPING);
    type_character(without_caps_lock(event));
}

// ---- the message of the previous command -----------------------------------------------

// Any key but a modifier alone takes the message away, and with it the
// highlight of a found string.
void clear_message() {
    if (editor.messageId == MSG_NONE) return;
    editor.messageId = MSG_NONE;
    editor.messageSounded = MSG_NONE;
    draw_title();
    RingItem* item = editor.currentItem;
    if (item && item->foundLine) {
        item->foundLine = nullptr;
        draw_text_rows();
    }
}

void key_pressed(const InputEvent& event) {
    const uint16_t key = event.virtualKey;
    const uint32_t modifiers = event.modifiers;
    if (is_modifier_key(key)) {
        if (key == VK_MENU) editor.altNumber = 0;
        return;
    }
    clear_message();
    if (key >= VK_F1 && key <= VK_F12) {
        int slot = key - VK_F1;
        if (shift_held(modifiers)) {
            slot += 12;
        } else if (ctrl_held(modifiers)) {
            slot += 24;
        }
        journal_event(JOURNAL_CHANGING);
        run_function_key(slot);
        return;
    }
    editor.searchWrapPending = 0;
    if (alt_held(modifiers)) {
        alt_key(event);
    } else if (key < VK_0) {
        run_row(find_key(kPlainKeys, key), modifiers);
    } else if (ctrl_held(modifiers)) {
        run_row(find_key(kCtrlKeys, key), modifiers);
    } else {
        character_key(event);
    }
}

void key_released(const InputEvent& event) {
    if (event.virtualKey != VK_MENU || editor.altNumber == 0) return;
    const char code = static_cast<char>(editor.altNumber);
    editor.altNumber = 0;
    journal_event(JOURNAL_TYPING);
    type_character(code);
}

// A paste is typed, as a key would type it: the message goes first.
void pasted(const InputEvent& event) {
    clear_message();
    editor.searchWrapPending = 0;
    journal_event(JOURNAL_CHANGING);
    type_pasted_text(event.text, event.length);
}

}  // namespace

int handle_event() {
    const InputEvent event = read_event();
    if (event.kind == EVENT_RESIZE) {
        resize_console(event.columns, event.rows);
        return 0;
    }
    if (!editor.currentItem) return 0;
    switch (event.kind) {
        case EVENT_PASTE:
            pasted(event);
            break;
        case EVENT_KEY:
            if (event.keyDown) {
                key_pressed(event);
            } else {
                key_released(event);
            }
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace pled
