#pragma once
// The item's file as the item last read or wrote it: a file that another
// program changed meanwhile is not overwritten unasked, and a user who comes
// back to the item is told.

#include "core/state.h"

namespace pled {

// Remembers what the item's file is on disk now (or that there is none).
// Taken before the file is read and after the item was saved under its name.
void note_file_on_disk(RingItem* item);

// True when the item's file is no longer what the item last read or wrote:
// written, replaced, moved away, made or turned into a symbolic link.
bool file_changed_on_disk(const RingItem* item);

// True when `name` leads to the item's own file (the same file, or the same
// path where there is none).
bool names_item_file(const RingItem* item, const char* name);

// The ring came to the item: when its file changed since it was read or
// saved, an INFO line waits for it saying so, once for each load or save.
// Returns 0 or 1 (out of memory).
MessageId tell_if_file_changed(RingItem* item);

}  // namespace pled
