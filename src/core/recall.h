#pragma once
// The command recall ring: what was carried out, to be called back with
// RECALLBKWD and RECALLFWD.

#include "core/messages.h"

namespace pled {

// Stores prefix + text in the next slot of the command recall ring unless the
// text is empty; the recall position goes back to the write slot in any case.
MessageId record_command(const char* prefix, const char* text);

}  // namespace pled
