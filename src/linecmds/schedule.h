#pragma once
// Carrying out the line commands typed in the prefix areas, and the rules by
// which a command reaches over a counted range, a block or a destination.

#include "core/state.h"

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

// The last line of the counted range of `count` lines from `line` (an
// excluded run counts as one line and the range stops before the bottom
// marker). 40 when another command stands in the range (the cursor goes to
// its line).
MessageId extend_by_count(TextLine* line, int count, TextLine** last);

// The line of the command that closes the block opened on `line`: 55 when the
// bottom marker or another command comes first.
MessageId find_block_end(TextLine* line, TextLine** partner);

enum DestinationKind : int { DEST_NONE = 0, DEST_AFTER = 1, DEST_BEFORE = 2, DEST_OVERLAY = 3, DEST_OVERLAY_BLOCK = 4 };
// The first destination (A, B, O, OO) pending in the current item.
DestinationKind find_destination(TextLine** line);

// True when the line holds a prefix entry that is more than a label.
bool holds_command(const TextLine* line);

}  // namespace pled
