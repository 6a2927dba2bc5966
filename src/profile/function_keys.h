#pragma once
// The command texts of the 36 function keys, and the trimmed texts the
// profile stores for them and for TABSET=.

#include "core/messages.h"

namespace pled {

// Gives every function key its default text; the keys without a default are
// left empty. Returns 0, or 1 when memory ran out (also left in messageId).
MessageId set_default_function_keys();

// Replaces the text in *slot by a copy of `value` without its trailing blanks
// and line feeds. Unless keepBlanks is set, leading blanks and tabs go too and
// an empty value leaves the slot empty (null); with keepBlanks an empty value
// stores "*". Returns 0, or 1 when memory ran out: the old text then stays.
MessageId set_key_text(char** slot, const char* value, bool keepBlanks);

}  // namespace pled
