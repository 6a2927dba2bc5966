#pragma once
// Starting outside programs with a word of the text or a path filled in for
// "%1%": through the shell while the editor waits (DSC), without waiting and
// without a shell (RAP), or with the desktop's opener.

#include "core/state.h"

namespace pled {

// How a substitute for "%1%" goes into the command text.
enum SubstituteQuoting : int {
    QUOTE_FOR_SHELL = 0,  // one single-quoted argument, whatever it holds
    QUOTE_NONE = 1,       // as it is: the text is one argument of its own
};

// Copies `templ` to `output` (LINE_BUFFER + 1 bytes) with every "%1%"
// replaced by the word, or without a word by the path of the cursor's
// file-list row or the item's file name. Returns 0, or 1 with messageId set
// (42 when the text would pass 8100 characters, 18 in a file list without a
// file row under the cursor).
int substitute_word(const char* templ, char* output, const char* word, int quoting);

// DSC with its operand: -C is dropped, "%1%" filled in, then the command
// text runs as run_dsc_text does. Returns 65 or the message.
MessageId run_dsc_command(const char* operand);
// The terminal is given back, the console cleared, the text run through the
// shell and Enter waited for; then the terminal is taken again and the whole
// panel drawn. 65 when every step ended with status 0, else 42.
MessageId run_dsc_text(const char* text);

// RAP with its operand: "%1%" filled in, then the program started.
MessageId start_rap_command(const char* operand);
// Starts the program of a command line split like a shell would, without one
// and without waiting. 65, or 42 when it could not be started.
MessageId start_rap_text(const char* text);

// The path opened by the desktop's opener. 65 or 42.
MessageId open_with_shell(const char* path);

// SAA for a word: the launch rules choose how it is started. 65 or the message.
MessageId launch_for_word(const char* word);

}  // namespace pled
