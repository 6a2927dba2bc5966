#pragma once
// The key map: one console event read and carried out.

namespace pled {

// Reads one event and carries it out; always returns 0.
int handle_event();

}  // namespace pled
