#pragma once
// The handlers of the primary-command table. Each gets an owned copy of its
// operand and reports through editor.messageId.

#include "core/messages.h"
#include "core/state.h"

namespace pled {

// Scrolling.
void cmd_up(char* operand);
void cmd_down(char* operand);
void cmd_left(char* operand);
void cmd_right(char* operand);
void cmd_scroll(char* operand);

// Command recall.
void cmd_recall_backward(char* operand);
void cmd_recall_forward(char* operand);

// The cursor between the text and the command row.
void cmd_cursor_to_text(char* operand);
void cmd_cursor_to_command(char* operand);

// The clipboard.
void cmd_select(char* operand);

// Outside programs.
void cmd_dsc(char* operand);
void cmd_rap(char* operand);

// The fate of the current item.
void cmd_save(char* operand);
void cmd_end(char* operand);
void cmd_cancel(char* operand);
void cmd_name(char* operand);
void cmd_reload(char* operand);
// An item without a file name (the text of standard input) has nothing to be
// saved over or read again: SAVE without a name and RELOAD are refused with
// an INFO line saying what to do. True when refused.
bool refused_without_name(RingItem* item);
void cmd_copy(char* operand);
void cmd_rcwrap(char* operand);

// The journal of changes.
void cmd_undo(char* operand);
void cmd_redo(char* operand);
void cmd_recover(char* operand);

// Find and change.
void cmd_find(char* operand);
void cmd_change(char* operand);
void cmd_exclude(char* operand);
void cmd_rfind(char* operand);
void cmd_rchange(char* operand);
void cmd_delete(char* operand);

// Display and navigation.
void cmd_locate(char* operand);
void cmd_reset(char* operand);
void cmd_tab(char* operand);
void cmd_crsr(char* operand);
void cmd_linenum(char* operand);
void cmd_hexval(char* operand);
void cmd_block(char* operand);
void cmd_select(char* operand);
void cmd_msg(char* operand);
void cmd_beep(char* operand);

// The profiles edited and put into force.
void cmd_sg_prof(char* operand);
void cmd_sd_prof(char* operand);
void cmd_setprof(char* operand);

// Global copy and move: GRES and GRESET take every pending one away.
void cmd_global_reset(char* operand);

// File lists, opening files, sorting (file_commands.cpp).
void cmd_flist(char* operand);
void cmd_edit(char* operand);
void cmd_browse(char* operand);
void cmd_pwd(char* operand);
void cmd_lfn(char* operand);
void cmd_sort(char* operand);

// The ring (ring_commands.cpp).
void cmd_ring_right(char* operand);
void cmd_ring_left(char* operand);
void cmd_ring(char* operand);

// Help, banner and licence (help_commands.cpp).
void cmd_help(char* operand);
void cmd_version(char* operand);
// The donation reminder as the current item's pending INFO line, unless
// DONATE=D turned it off. 0 or 1.
MessageId set_donation_info();

}  // namespace pled
