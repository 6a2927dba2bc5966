#pragma once
// Writing the lines of the current item to a file.

#include "core/state.h"

namespace pled {

// Writes the text lines from `first` to `last` (both included) of the current
// item to the named file, each without its trailing blanks (the lines keep the
// shortened texts); a line read with tabs goes out as text/tabs.h says. The whole new text is first written to a new file beside
// the target and flushed to the disk. That file is then renamed over the
// target, or, where the renamed file could not keep the target's owner,
// group, permissions, attributes or other hard links, or where the folder
// takes no new file (then the new file is made in the save folder), copied
// over the target in place after a record of the write (text/replace.h).
// Nothing is allocated. Returns 0, 4 when the file cannot be written at all
// (read-only, a directory or other special file, no such folder, no new file
// anywhere), 2 when writing failed (when the write in place failed after the
// target had changed, the item's pending INFO line names where the complete
// text was kept, and the next open of the file finishes the write).
MessageId write_file(const char* fileName, TextLine* first, TextLine* last);

// The bytes that end each line SAVE writes for the item: those of the file it
// was loaded from when all its line ends agreed, else a line feed.
const char* line_end_of(const RingItem* item);

}  // namespace pled
