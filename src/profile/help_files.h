#pragma once
// The help files of the HELP command, one per letter.

#include "core/state.h"

namespace pled {

// "path" gives the H entry; "letter path" the entry of the letter (the first
// character of the first word). The path is the next word, quotes kept. The
// new entry replaces the one of its letter and stands first. An empty text
// does nothing. Returns 0, or 1 when memory ran out.
MessageId register_help_file(const char* text);

// The entry of a letter (upper case), or null.
const HelpFileEntry* find_help_file(char letter);

void clear_help_files();

}  // namespace pled
