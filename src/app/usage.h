#pragma once
// What the program says about itself without opening the console.

namespace pled {

// `--help` prints the usage and `--version` the program's name and version,
// both on standard output. Returns the exit code once one of them was
// printed (0, or 1 when standard output could not be written), else -1: the
// argument keeps its usual rule.
int print_program_info(const char* program, const char* argument);

}  // namespace pled
