#pragma once
// The command texts of the 36 function keys.

#include "core/messages.h"

namespace pled {

// Gives every function key its default text; the keys without a default are
// left empty. Returns 0, or 1 when memory ran out (also left in messageId).
MessageId set_default_function_keys();

}  // namespace pled
