#pragma once
// The handlers of the primary-command table. Each gets an owned copy of its
// operand and reports through editor.messageId.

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

}  // namespace pled
