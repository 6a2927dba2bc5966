#pragma once
// Walking the lines of the current item for the hits of the search string,
// changing them, excluding or showing the lines that hold them.

#include "core/state.h"
#include "search/operands.h"

namespace pled {

// Searches (and for SEARCH_CHANGE changes) from the start point the search
// state gives. 0 when something was found, else 1; the message is left in
// editor.messageId.
int search_lines(int kind);

// The column at or after (backwards: at or before) `from` at which the next
// hit in `text` begins, or -1. For the settings of editor.search.
int match_in_line(const char* text, int from);

// X ALL: every line but the markers becomes excluded.
void exclude_every_line();

// Test-only: long walks looked at in parts on several threads (true, the
// default) or line by line, for comparing the two.
void set_search_in_parts(bool on);

}  // namespace pled
