#pragma once
// The terminal description from the terminfo database, kept behind plain
// functions so that the capability macros of <term.h> stay in one file.

#include <string>

namespace pled {

enum TerminfoResult : int {
    TERMINFO_LOADED = 0,
    TERMINFO_UNKNOWN,     // the type is unknown to the database, or there is none
};

// Loads the description of `type` (null: $TERM) for the terminal on `fd`.
// Prints nothing and never ends the program.
TerminfoResult terminfo_load(const char* type, int fd);
void terminfo_unload();

// A string capability ("cup", "smcup", ...) without padding delays; empty
// when the terminal has none.
std::string terminfo_string(const char* name);
// A numeric capability; -1 when absent.
int terminfo_number(const char* name);
bool terminfo_flag(const char* name);

// A parameterised capability filled in with up to two numbers.
std::string terminfo_format(const std::string& capability, int first, int second = 0);

}  // namespace pled
