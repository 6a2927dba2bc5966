#pragma once
// The text and the arguments that run a command with a word through /bin/sh:
// sh -c TEXT sh WORD..., every mark of the command turned into a reference to
// a positional parameter that fits the quoting around it.

#include <string>
#include <vector>

namespace pled {

// The arguments after the program's own name ("-c", the text, "sh", the
// parameters). False when a mark stands where the shell evaluates the word
// (an arithmetic expansion, a subscript, an offset, a parameter's name) and
// the word is not a whole number, or when memory runs out.
bool shell_arguments(const char* command, const char* mark, const char* word, std::vector<std::string>& arguments);

}  // namespace pled
