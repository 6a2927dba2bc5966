#pragma once
// Copying and moving lines between the items of the ring: GC, GCC, GM and GMM
// mark the lines in one item, GA the line behind which they go in the same or
// another item. Whichever half is carried out second finds the other by
// searching the ring afresh, so nothing is kept between two Enters.

#include "core/state.h"

namespace pled {

// The handlers of the rows GC, GCC, GM and GMM (the lines first to last of
// the current item go to a GA found in the ring) and of the row GA (the lines
// of a G copy or move found in the ring come behind `line`).
int lc_global_source(TextLine* first, TextLine* last, int count);
int lc_global_target(TextLine* line, TextLine* last, int count);

// GRES: every pending GA, GC, GCC, GM and GMM of every item is taken away;
// labels stay. An item that still holds other commands will show "LINE
// COMMAND PENDING" when it is next shown.
void clear_global_commands();

}  // namespace pled
