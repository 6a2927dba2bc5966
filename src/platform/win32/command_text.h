#pragma once
// The texts that start a program with a word on Windows, so that the word is
// one argument and nothing in it is read as part of the command. No Windows
// call is made here.

#include <string>

namespace pled {

// The names of the variables that carry the word to cmd.exe: the word as it
// is, and the word with its trailing backslashes doubled (for a place that a
// double quote closes, where a program's own reading of its arguments takes
// `\"` for a quote).
inline constexpr const char* kWordVariable = "PLED_WORD";
inline constexpr const char* kWordBeforeQuoteVariable = "PLED_WORD_Q";

// The text for `cmd /v:on /s /c "TEXT"`: every mark becomes a reference to
// the variables above, which cmd.exe expands only after it has read the
// command (delayed expansion), so that `&`, `|`, `^`, `%VAR%` in the word
// stay text; a mark outside double quotes gets quotes of its own. The
// command's own `!` and `^` are escaped for the second reading that delayed
// expansion makes of a command holding a reference or a `!`; a command with
// neither (no mark, or an empty word) is left as it is written. On either side of a pipe
// cmd.exe expands no reference (it runs each side afresh), so there the
// reference stays as it is written and the word is not put in. False when
// the word holds a double quote (no Windows name does), or when memory runs
// out.
bool cmd_text_with_word(const char* command, const char* mark, const char* word, std::string& text);

// A word with its trailing backslashes doubled.
std::string word_before_quote(const char* word);

// The command line for CreateProcessA with every mark standing for the word,
// as a part of the argument the mark is in: outside double quotes the word
// gets quotes of its own. False as for cmd_text_with_word.
bool program_line_with_word(const char* command, const char* mark, const char* word, std::string& line);

}  // namespace pled
