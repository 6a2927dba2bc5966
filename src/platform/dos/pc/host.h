#pragma once
// The PC of the pled16 program on this system: the machine that PLED16_PC
// describes, its screen and keyboard the terminal, drive C: the host's root
// with the reference folder C:\PLED-REF, drive H: the user's folder.

#include <string>
#include <vector>

namespace pled::pc {

// Switches the machine on and gives the arguments as DOS hands the program
// its command line: a host name that names an existing file or folder
// becomes its DOS name. False, with the reason on standard error, when the
// machine cannot run here (no terminal for its screen and keyboard, a
// PLED16_PC it does not understand).
bool power_on_for_program(int argc, char** argv, std::vector<std::string>* arguments);

}  // namespace pled::pc
