#pragma once
// Carrying out the line commands typed in the prefix areas.

#include "core/messages.h"

namespace pled {

// Carries out the pending line commands of the current item, top to bottom.
// Returns 0 or the MessageId that stopped them (also left in messageId).
MessageId run_line_commands();

// True when a prefix entry of the current item holds more than a label.
bool any_line_commands();

// A ':' word of the command line: the line command (the word without its ':',
// then the operand) is put into the prefix area of the cursor line and
// checked. Returns 0 or the MessageId (also left in messageId).
MessageId enter_line_command(const char* word, const char* operand);

}  // namespace pled
