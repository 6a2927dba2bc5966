#pragma once
// Changing the profiles from inside the editor: SETPROF, and what a save of a
// profile item adds to SAVE.

#include "core/state.h"

namespace pled {

// Remembers the profile item's file as it is on disk now.
void note_profile_on_disk(RingItem* item);

// True when the profile item's file no longer holds what the item last read
// or wrote: another copy of the editor (or another program) wrote it since.
bool profile_changed_on_disk(const RingItem* item);

// A new global profile is begun in the user's reference folder, which may not
// exist yet: it is made (one folder, its parent must exist).
void make_profile_folder(const RingItem* item);

// After a profile item was written under its own name: every setting is read
// again from all the profiles and applied, and the item remembers what it
// wrote. Returns 0 with "EDITOR PROFILE UPDATED" in messageId, or the failure
// of the load (its message stays).
MessageId apply_saved_profile(RingItem* item);

// SETPROF: with a line, applies its first token as one profile line; without,
// reloads every profile. The current item takes the tabs text and the word
// wrap of the settings. Returns 0 or the message (also in messageId).
MessageId set_profile(char* operand);

}  // namespace pled
