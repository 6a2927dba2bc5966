#pragma once
// What the marking and the clipboard share inside their folder.

#include "core/state.h"

namespace pled {

// 27 when nothing is marked, 25 when another item holds the marked area.
MessageId marking_problem();
// The message on the title row at once (an error with its beep).
void show_now(MessageId id);
// show_now, and the 1 of a refused key.
int refuse(MessageId id);

}  // namespace pled
