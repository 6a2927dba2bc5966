#pragma once
// Starting outside programs.
//
// A command may hold a word filled in by the editor (a name from the text or
// a file list). The word never becomes part of the command's text: each place
// marked for it is turned into a reference to the word that fits the quoting
// around the place, and the word itself is handed over apart from the text,
// so that nothing it holds can be read as part of the command.

namespace pled {

// The command line that clears the screen in the system's command
// interpreter ("clear" on POSIX, "cls" on Windows).
const char* clear_screen_command();

// Runs a command line through the system's command interpreter and waits.
// Returns the command's exit status, or -1 when it could not be started.
int run_shell_command(const char* commandLine);

// The same with every `mark` in the text standing for `word`. -1 also when
// a mark stands where the interpreter would evaluate the word as an
// expression or a name and the word is not a whole number.
int run_shell_command(const char* commandLine, const char* mark, const char* word);

// Starts a program without waiting; its arguments are split like a shell
// would, but no shell runs. Returns 0, or -1 when it could not be started.
int start_program(const char* commandLine);

// The same with every `mark` in the line standing for `word`, which becomes
// part of the argument the mark stands in, as it is.
int start_program(const char* commandLine, const char* mark, const char* word);

// Opens a file with the program the desktop associates with it.
int open_with_associated_program(const char* path);

// What goes before a name handed to a program as a word, so that the program
// takes it for a name and never for an option ("./" before a name that
// begins with `-` on POSIX); "" when the name needs nothing.
const char* name_argument_prefix(const char* name);

}  // namespace pled
