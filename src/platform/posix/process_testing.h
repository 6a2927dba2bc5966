#pragma once
// For the tests only: the desktop's opener replaced by another program, so
// that no test ever opens a file on the desktop.

namespace pled {

// Null gives back the opener of the system.
void set_opener_program(const char* program);

}  // namespace pled
