#pragma once
// The help files HELP opens: one entry a letter, the newest first.

#include "core/state.h"

namespace pled {

// A HELPFILE= value: a path alone (for H), or a letter and a path; the path
// keeps its quotes. An entry of the same letter is replaced. 0 or 1.
MessageId register_help_file(const char* text);

// The overview, help and licence files of the reference folder under O, H
// and L, each where it is found first: $HOME/PLED-Ref/, the installed data
// folder, the source's ref/ folder.
MessageId register_reference_help_files();

void free_help_files();

}  // namespace pled
