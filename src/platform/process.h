#pragma once
// Starting outside programs.

namespace pled {

// Runs a command line through the system's command interpreter and waits.
// Returns the command's exit status, or -1 when it could not be started.
int run_shell_command(const char* commandLine);

// Starts a program without waiting; its arguments are split like a shell
// would, but no shell runs. Returns 0, or -1 when it could not be started.
int start_program(const char* commandLine);

// Opens a file with the program the desktop associates with it.
int open_with_associated_program(const char* path);

}  // namespace pled
