#pragma once
// Loading a large file in parts at once: each part of the file is read and cut
// into lines on a thread of its own, and the runs of lines are joined in file
// order. Used by read_file_into_lines (text/load.cpp) only.

#include <cstddef>
#include <cstdint>

#include "core/state.h"
#include "platform/files.h"
#include "text/load_scan.h"

namespace pled {

struct PartsLoad {
    // False: nothing was kept and the file must be read line by line.
    bool taken;
    MessageId result;
    bool zeroSeen;
    bool bytesChanged;
    bool tabSeen;
    uint64_t ends[load_scan::END_COUNTS];
    int parts;
    // Not taken: the room for the texts that was begun (store_begin_read) and
    // not ended, `roomSize` bytes at `room`, or null. The line-wise read
    // reads into it again, so that a file read twice does not hold its
    // memory twice.
    char* room;
    size_t roomSize;
};

// Reads the `size` bytes of the open file in parts of about `partSize` bytes
// and inserts its lines after `after` in the current item. Lines come out as
// they do when the file is read a line buffer at a time; where that depends on
// the read chunks (a line long enough to be cut, a Ctrl-Z inside a line),
// the file is not as large as it was, or it may hold more than `mostLines`
// lines, the load is not taken.
// The test hook of set_load_read_hook, when one is set.
void after_load_reads();

PartsLoad load_in_parts(FileHandle file, uint64_t size, size_t partSize, size_t mostLines, TextLine* after);

}  // namespace pled
