#pragma once
// The prefix area: what was typed beside a line.

namespace pled {

// Validates what was typed into the prefix area of the cursor line before the
// cursor leaves it. Returns 0, or a MessageId that stops the movement.
int scan_prefix();

}  // namespace pled
