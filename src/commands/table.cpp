/*
 * Turns a typed command word into a row of the table and decides whether that row may run on the
 * current item. The row index from find_primary_command is what check_command_mode takes, so the
 * lookup comes first and a result of -1 has to be dealt with in between. Each row's flags carry
 * mode bits and PC_ bits together; of the PC_ bits only PC_FLIST_NEEDS_OPERAND is tested here. The
 * table ends with a row whose handler is null, and new rows must go before it or the lookup will
 * not reach them.
 */
#include "commands/table.h"

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"

namespace pled {

// A plain uint32_t, so that rows can join it to CommandFlags bits and get a value of the type the
// flags field has.
constexpr uint32_t kAnyMode = MODE_ALL;

// In table order; the first row of a name wins. Words that are not here give
// "INVALID PRIMARY COMMAND".
const CommandEntry primaryCommandTable[] = {
    {cmd_up, kAnyMode, "UP"},
    {cmd_down, kAnyMode, "DOWN"},
    {cmd_rfind, PC_SEARCH | PC_KEY_YIELDS | kAnyMode, "RFIND"},
    {cmd_rchange, PC_SEARCH | uint32_t{MODE_EDIT}, "RCHANGE"},
    {cmd_recall_backward, PC_DIRECT_KEY | kAnyMode, "RECALLBKWD"},
    {cmd_find, PC_SEARCH | kAnyMode, "F"},
    {cmd_find, PC_SEARCH | kAnyMode, "FIND"},
    {cmd_change, PC_SEARCH | PC_NEEDS_OPERAND | MODE_EDIT, "C"},
    {cmd_change, PC_SEARCH | PC_NEEDS_OPERAND | MODE_EDIT, "CHANGE"},
    {cmd_exclude, PC_SEARCH | kAnyMode, "X"},
    {cmd_cursor_to_text, PC_DIRECT_KEY | kAnyMode, "CRSR2TXT"},
    {cmd_cursor_to_command, PC_DIRECT_KEY | kAnyMode, "CRSR2CMD"},
    {cmd_save, MODE_EDIT, "SAVE"},
    {cmd_end, kAnyMode, "QUIT"},
    {cmd_end, kAnyMode, "END"},
    {cmd_reset, PC_BEFORE_LINE_COMMANDS | kAnyMode, "RES"},
    {cmd_reset, PC_BEFORE_LINE_COMMANDS | kAnyMode, "RESET"},
    {cmd_beep, kAnyMode, "BEEP"},
    {cmd_name, MODE_EDIT, "NAME"},
    {cmd_reload, kAnyMode, "RELOAD"},
    {cmd_reload, kAnyMode, "REFRESH"},
    {cmd_reload, kAnyMode, "REFR"},
    {cmd_delete, MODE_EDIT | MODE_FLIST, "DEL"},
    {cmd_delete, MODE_EDIT | MODE_FLIST, "DELETE"},
    {cmd_recall_forward, PC_DIRECT_KEY | kAnyMode, "RECALLFWD"},
    {cmd_locate, kAnyMode, "L"},
    {cmd_locate, kAnyMode, "LOCATE"},
    {cmd_tab, MODE_EDIT, "TAB"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "EXIT"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "CAN"},
    {cmd_cancel, PC_BEFORE_LINE_COMMANDS | kAnyMode, "CANCEL"},
    {cmd_linenum, PC_DIRECT_KEY | kAnyMode, "LINENUM"},
    {cmd_copy, MODE_EDIT, "COPY"},
    {cmd_msg, kAnyMode, "MSG"},
    {cmd_block, kAnyMode, "BLOCK"},
    {cmd_hexval, kAnyMode, "HEXVAL"},
    {cmd_left, kAnyMode, "LEFT"},
    {cmd_right, kAnyMode, "RIGHT"},
    {cmd_scroll, kAnyMode, "SCROLL"},
    {cmd_select, kAnyMode, "SELECT"},
    {cmd_rcwrap, MODE_EDIT, "RCWRAP"},
    {cmd_crsr, kAnyMode, "CRSR"},
    {cmd_global_reset, kAnyMode, "GRES"},
    {cmd_global_reset, kAnyMode, "GRESET"},
    {cmd_ring_right, kAnyMode, "RINGR"},
    {cmd_ring_left, kAnyMode, "RINGL"},
    {cmd_edit, PC_FLIST_NEEDS_OPERAND | PC_BARE_BEFORE_LINE_COMMANDS | kAnyMode, "E"},
    {cmd_edit, PC_FLIST_NEEDS_OPERAND | PC_BARE_BEFORE_LINE_COMMANDS | kAnyMode, "EDIT"},
    {cmd_edit, PC_FLIST_NEEDS_OPERAND | PC_BARE_BEFORE_LINE_COMMANDS | kAnyMode, "PLED"},
    {cmd_browse, PC_FLIST_NEEDS_OPERAND | kAnyMode, "V"},
    {cmd_browse, PC_FLIST_NEEDS_OPERAND | kAnyMode, "BROWSE"},
    {cmd_flist, kAnyMode, "FLIST"},
    {cmd_sort, MODE_EDIT | MODE_FLIST, "SORT"},
    {cmd_version, kAnyMode, "VER"},
    {cmd_version, kAnyMode, "VERSION"},
    {cmd_version, kAnyMode, "LICENSE"},
    {cmd_pwd, kAnyMode, "PWD"},
    {cmd_help, kAnyMode, "HELP"},
    {cmd_lfn, kAnyMode, "LFN"},
    {cmd_ring, kAnyMode, "R"},
    {cmd_ring, kAnyMode, "RING"},
    {cmd_dsc, kAnyMode, "DSC"},
#if !defined(PLED16)
    {cmd_rap, kAnyMode, "RAP"},
#endif
    {cmd_undo, PC_BEFORE_LINE_COMMANDS | uint32_t{MODE_EDIT}, "UNDO"},
    {cmd_redo, PC_BEFORE_LINE_COMMANDS | uint32_t{MODE_EDIT}, "REDO"},
    {cmd_recover, PC_BEFORE_LINE_COMMANDS | uint32_t{MODE_EDIT}, "RECOVER"},
    {cmd_sg_prof, kAnyMode, "SG_PROF"},
    {cmd_sd_prof, kAnyMode, "SD_PROF"},
    {cmd_setprof, kAnyMode, "SETPROF"},
    {nullptr, 0, ""},
};

// The caller's word is changed to upper case even when no row matches. "find" becomes "FIND" and
// gives index 6, as counting starts at 0 with UP.
int find_primary_command(char* word) {
    for (char* p = word; *p; ++p) *p = upper_case(*p);
    const std::string_view name(word);
    // The null handler of the last row ends the search before its empty name is compared, so an
    // empty word gives -1 and not the index of that row.
    for (int row = 0; primaryCommandTable[row].handler; ++row) {
        // The whole name has to match. Abbreviations work only where they have a row of their own,
        // as F has beside FIND; "FI" is not found.
        if (primaryCommandTable[row].name == name) return row;
    }
    return -1;
}

// The row must be a valid index, since it is used without a check. Exactly one of three modes is
// judged: file list first, then edit, then browse.
MessageId check_command_mode(int row, const char* operand) {
    const uint32_t flags = primaryCommandTable[row].flags;
    const RingItem* item = editor.currentItem;
    // A list is settled entirely in this block, so the item's edit state plays no part. SORT
    // passes through its MODE_FLIST bit, while SAVE, which has only MODE_EDIT, is refused.
    if (item->listSpec) {
        if (!(flags & MODE_FLIST)) return MSG_NOT_OPTION_OF_FLIST;
        // EDIT with a file name may run from a list, but a bare EDIT would act on the list itself
        // and gets the same refusal as a command without the list bit.
        if ((flags & PC_FLIST_NEEDS_OPERAND) && operand[0] == '\0') return MSG_NOT_OPTION_OF_FLIST;
        return MSG_NONE;
    }
    // Each refusal names the mode the item is in: RCHANGE on a browsed file gives
    // MSG_NOT_OPTION_OF_BROWSE.
    if (item_in_edit_mode(*item)) return (flags & MODE_EDIT) ? MSG_NONE : MSG_NOT_OPTION_OF_EDIT;
    return (flags & MODE_BROWSE) ? MSG_NONE : MSG_NOT_OPTION_OF_BROWSE;
}

}  // namespace pled
