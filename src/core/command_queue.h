#pragma once
// The queue of commands still to be carried out in this Enter: the text of a
// function key, a paging key or a LEX line, put in front of what remains of
// the command line once the command being carried out is done.

#include "core/messages.h"

namespace pled {

// Makes the queued commands the text, followed by the delimiter and what was
// still queued. 0, or 1 when memory ran out (also left in messageId).
MessageId queue_command_text(const char* text);

}  // namespace pled
