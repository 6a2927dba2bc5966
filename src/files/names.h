#pragma once
// File names typed as command operands.

#include "core/messages.h"

namespace pled {

// Takes the next name off the operand into `destination` (MAX_NAME characters
// and a terminator): quotes removed, blanks around it trimmed, in the DOS
// program upper-cased, separators
// spelled as the system spells them, and references to the environment
// expanded by the system's rule (platform/paths.h) unless the name is in
// single quotes. With `noWildcards` a name holding * or ? is refused.
// Returns 0 (the operand cursor is then past the name), 6 when expanding
// failed or the result is too long, 11 for an empty or too long name or
// refused wildcards; on failure the destination is empty.
MessageId normalise_file_name(char* destination, char** operand, bool noWildcards);

}  // namespace pled
