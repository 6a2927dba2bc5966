// The primary commands that start outside programs.
#include "commands/handlers.h"
#include "files/launch.h"

namespace pled {

void cmd_dsc(char* operand) { run_dsc_command(operand); }

void cmd_rap(char* operand) { start_rap_command(operand); }

}  // namespace pled
