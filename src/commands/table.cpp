#include "commands/table.h"

#include <cctype>

#include "commands/handlers.h"
#include "core/state.h"

namespace pled {

constexpr uint32_t kAnyMode = MODE_ALL;

// In table order; the first row of a name wins. Words that are not here give
// "INVALID PRIMARY COMMAND".
const CommandEntry primaryCommandTable[] = {
    {cmd_up, kAnyMode, "UP"},
    {cmd_down, kAnyMode, "DOWN"},
    {cmd_recall_backward, PC_DIRECT_KEY | kAnyMode, "RECALLBKWD"},
    {cmd_cursor_to_text, PC_DIRECT_KEY | kAnyMode, "CRSR2TXT"},
    {cmd_cursor_to_command, PC_DIRECT_KEY | kAnyMode, "CRSR2CMD"},
    {cmd_save, MODE_EDIT, "SAVE"},
    {cmd_end, kAnyMode, "QUIT"},
    {cmd_end, kAnyMode, "END"},
    {cmd_recall_forward, PC_DIRECT_KEY | kAnyMode, "RECALLFWD"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "EXIT"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "CAN"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "CANCEL"},
    {cmd_left, kAnyMode, "LEFT"},
    {cmd_right, kAnyMode, "RIGHT"},
    {cmd_scroll, kAnyMode, "SCROLL"},
    {cmd_select, kAnyMode, "SELECT"},
    {cmd_dsc, kAnyMode, "DSC"},
#if !defined(PLED16)
    {cmd_rap, kAnyMode, "RAP"},
#endif
    {nullptr, 0, ""},
};

int find_primary_command(char* word) {
    for (char* p = word; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    const std::string_view name(word);
    for (int row = 0; primaryCommandTable[row].handler; ++row) {
        if (primaryCommandTable[row].name == name) return row;
    }
    return -1;
}

MessageId check_command_mode(int row, const char* operand) {
    const uint32_t flags = primaryCommandTable[row].flags;
    const RingItem* item = editor.currentItem;
    if (item->listSpec) {
        if (!(flags & MODE_FLIST)) return MSG_NOT_OPTION_OF_FLIST;
        if ((flags & PC_FLIST_NEEDS_OPERAND) && operand[0] == '\0') return MSG_NOT_OPTION_OF_FLIST;
        return MSG_NONE;
    }
    if (item_in_edit_mode(*item)) return (flags & MODE_EDIT) ? MSG_NONE : MSG_NOT_OPTION_OF_EDIT;
    return (flags & MODE_BROWSE) ? MSG_NONE : MSG_NOT_OPTION_OF_BROWSE;
}

}  // namespace pled
