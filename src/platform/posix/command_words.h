#pragma once
// Splitting a command line into the words of a program's arguments the way a
// shell does, without running one.

#include <string>
#include <vector>

namespace pled {

// Blanks and tabs separate words; 'single quotes' keep everything literally;
// "double quotes" keep everything but \" \\ \$ and \` , where the backslash
// goes; outside quotes a backslash makes the next character ordinary. Nothing
// is expanded. Every `mark` (when there is one), in quotes or not, stands for
// `word`, which becomes part of the argument as it is; a backslash before a
// mark stays a backslash. False for an unclosed quote (words is then
// unspecified).
bool split_command_line(const char* text, std::vector<std::string>& words, const char* mark = nullptr,
                        const char* word = nullptr);

}  // namespace pled
