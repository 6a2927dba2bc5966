#pragma once
// Enter processing: the line commands, then the stacked primary commands of
// the command line; and the function and paging keys that feed it.

#include <cstdint>

#include "core/command_queue.h"
#include "core/messages.h"
#include "core/recall.h"

namespace pled {

// Enter: carries out the pending line commands and the command line.
int process_enter();

// A function key: slot 0-11 F1-F12, 12-23 with Shift, 24-35 with Ctrl.
int run_function_key(int slot);

// A paging key: its command text ("UP", "DOWN H", ...) is put in front of what
// remains of the command line and carried out through Enter processing.
int run_paging_key(const char* commandText);

// Splits the first command off a writable text: the word, its operand (trailing
// blanks removed) and the rest after the delimiter. Terminators are written
// into the text; all three are empty texts when there is nothing.
void split_command(char* text, char** word, char** operand, char** rest);

}  // namespace pled
