/*
 * Drops the pending global line commands and ignores the operand.
 */
#include "commands/handlers.h"
#include "linecmds/global.h"

namespace pled {

void cmd_global_reset(char*) { clear_global_commands(); }

}  // namespace pled
