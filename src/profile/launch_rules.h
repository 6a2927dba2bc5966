#pragma once
// The launch rules of the SAA line command (SAAB= and SAAE=).

#include "core/state.h"

namespace pled {

// "method key command": the method's first letter D or R, the key upper-cased,
// the command as written; " %1%" is appended to a command without "%1%". A
// rule of the same key is replaced; the new one stands first in *list. A text
// with another method, no key or no command is ignored. Returns 0, or 1 when
// memory ran out.
MessageId add_launch_rule(const char* text, LaunchRule** list);

// Empties both lists.
void clear_launch_rules();

}  // namespace pled
