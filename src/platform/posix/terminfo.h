#pragma once
// The terminal description from the compiled terminfo database (the folders
// TERMINFO, ~/.terminfo, TERMINFO_DIRS and the system's), read into plain
// storage: nothing here allocates but the strings handed out.

#include <string>

namespace pled {

enum TerminfoResult : int {
    TERMINFO_LOADED = 0,
    TERMINFO_UNKNOWN,     // the type is unknown to the database, or there is none
};

// Loads the description of `type` (a name of the database, never a path) for
// the terminal on `fd`. Prints nothing and never ends the program.
TerminfoResult terminfo_load(const char* type, int fd);
void terminfo_unload();
bool terminfo_loaded();

// A string capability ("cup", "smcup", ...) without padding delays; empty
// when the terminal has none.
std::string terminfo_string(const char* name);
// A numeric capability; -1 when absent.
int terminfo_number(const char* name);
bool terminfo_flag(const char* name);

// A parameterised capability filled in with up to two numbers.
std::string terminfo_format(const std::string& capability, int first, int second = 0);

}  // namespace pled
