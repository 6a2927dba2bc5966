#pragma once
// Settings: their defaults, the profile files, and the command-line options
// that win over them.

#include "core/state.h"

namespace pled {

// Sets every setting to its default, then applies the command-line options.
// Returns 0 or a MessageId (also left in messageId).
MessageId load_profile();

// The command-line options win over the profiles: -E, -B and -W.
void apply_start_options();

}  // namespace pled
