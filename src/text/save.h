#pragma once
// Writing the lines of the current item to a file.

#include "core/state.h"

namespace pled {

// Writes the text lines from `first` to `last` (both included) of the current
// item to the named file, each without its trailing blanks (the lines keep the
// shortened texts). The old file is replaced only once the new contents are
// safely on the disk. Returns 0, 4 when the file cannot be written at all
// (read-only, a directory or other special file, no such folder), 2 when
// writing failed, or 1 when memory ran out.
MessageId write_file(const char* fileName, TextLine* first, TextLine* last);

}  // namespace pled
