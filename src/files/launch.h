#pragma once
// Starting outside programs with a word of the text or a path filled in for
// "%1%": through the shell while the editor waits (DSC), without waiting and
// without a shell (RAP), or with the desktop's opener. The word is never put
// into the command's text: the process layer hands it over apart from it.

#include "core/state.h"

namespace pled {

// What "%1%" of `templ` stands for, copied to `output` (LINE_BUFFER + 1
// bytes): the word, or without one the path of the cursor's file-list row or
// the item's file name. One that begins with a quote loses it and ends at the
// next quote; one that a program could take for an option gets what the
// system puts before such a name (name_argument_prefix). Empty when the template has no
// "%1%". Returns 0, or 1 with messageId set (42 when the command with the
// word filled in would pass 8100 characters, 18 in a file list without a
// file row under the cursor).
int substitute_word(const char* templ, char* output, const char* word);

// DSC with its operand: -C is dropped, the substitute chosen, then the
// command runs as run_dsc_text does. Returns 65 or the message.
MessageId run_dsc_command(const char* operand);
// The terminal is given back, the console cleared, the command run through
// the shell with every "%1%" standing for `word` (or none), and Enter waited
// for; then the terminal is taken again and the whole panel drawn. 65 when
// every step ended with status 0, else 42.
MessageId run_dsc_text(const char* text, const char* word);

// RAP with its operand: the substitute chosen, then the program started.
MessageId start_rap_command(const char* operand);
// Starts the program of a command line split like a shell would, without one
// and without waiting, every "%1%" standing for `word` (or none). 65, or 42
// when it could not be started.
MessageId start_rap_text(const char* text, const char* word);

// The path opened by the desktop's opener. 65 or 42.
MessageId open_with_shell(const char* path);

// SAA for a word: the launch rules choose how it is started. 65 or the message.
MessageId launch_for_word(const char* word);

}  // namespace pled
