#pragma once
// The prefix area: what was typed beside a line, checked and turned into a
// command or a label.

#include "core/state.h"

namespace pled {

// Validates what was typed into the prefix area of the cursor line before the
// cursor leaves it. Returns 0, or 1 after an error message was set (the cursor
// then stands at the start of that prefix area and the entry stays).
int scan_prefix();

// The line that carries the label `name` (a '.' and up to five more
// characters, upper case) in the current item, or null. The stored name ends
// at its first blank.
TextLine* find_label_line(const char* name);

}  // namespace pled
