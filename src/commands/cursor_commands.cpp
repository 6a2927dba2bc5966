/*
 * Both handlers ignore their operand and only pass control to the cursor functions.
 */
#include "commands/handlers.h"
#include "input/cursor.h"

namespace pled {

void cmd_cursor_to_text(char*) { cursor_to_text(); }
void cmd_cursor_to_command(char*) { cursor_to_command(); }

}  // namespace pled
