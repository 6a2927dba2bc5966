#pragma once
// Writing the lines of the current item to a file.

#include "core/state.h"

namespace pled {

// Writes the text lines from `first` to `last` (both included) of the current
// item to the named file, each without its trailing blanks (the lines keep the
// shortened texts); a line read with tabs goes out as text/tabs.h says. The
// text goes through a replacement of the file (platform/files.h): the old
// text or the new one is there whatever happens, and the file keeps its
// owner, group, permissions, attributes and other hard links. Nothing is
// allocated. Returns 0, 4 when the file cannot be written at all
// (read-only, a directory or other special file, no such folder, no new file
// anywhere), 2 when writing failed (when the write in place failed after the
// target had changed, the item's pending INFO line names where the complete
// text was kept, and the next open of the file finishes the write).
MessageId write_file(const char* fileName, TextLine* first, TextLine* last);

// The bytes that end each line SAVE writes for the item: those of the file it
// was loaded from when all its line ends agreed, else a line feed.
const char* line_end_of(const RingItem* item);

}  // namespace pled
