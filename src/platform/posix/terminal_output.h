#pragma once
// Bytes for the terminal are written whole: a full terminal is waited for, a
// terminal that is gone ends the write (nothing more can be shown).

#include <cstddef>

namespace pled {

void write_all(int fd, const char* data, size_t length);

}  // namespace pled
