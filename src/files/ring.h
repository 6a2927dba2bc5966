#pragma once
// The ring of open items: making another item current.

#include "core/state.h"

namespace pled {

// Makes `item` current. The item left keeps its messages; the new one shows
// its own again, or none when `clearMessages`.
void switch_to_item(RingItem* item, bool clearMessages);

// True when `item` is one of the items of the ring.
bool item_in_ring(const RingItem* item);

// At the end of an Enter (and of start-up) the first item that opening from
// file lists made or found is the one shown; the ring turns right to it.
void turn_ring_to_first_opened();

}  // namespace pled
