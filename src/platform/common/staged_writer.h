#pragma once
// The new text of a large save written by a thread behind the one that
// gathers it: while one block goes to the file, the next is filled, so that
// the copying of the lines and the system's work on the written pages (its
// page cache) run at the same time on two processors, and a save on a busy
// machine waits for the slower of the two, not for both in turn.
//
// The blocks are held from start-up, as all a save needs: the save must work
// when memory has run out. Where no thread can be started, each full block
// is written by the gathering thread itself, as a plain gathering does.

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace pled {

// What is done with each block once it is in the file (`offset` and
// `length` give where), by the thread that wrote it.
using StagedWritten = void (*)(FileHandle file, uint64_t offset, size_t length);

// Begins writing to `file`, open for writing at its start; `written`, when
// given, is called after each block. One staged write runs at a time.
void staged_begin(FileHandle file, StagedWritten written);
// Appends `size` bytes. Returns 0, or -1 once a write of the file failed
// (nothing more is written then).
int staged_write(const char* bytes, size_t size);
// Returns when every block handed over is in the file, after writing the
// rest when `complete` (a write that is given up writes nothing more): 0, or
// -1 when a write failed. Ending twice does no harm.
int staged_end(bool complete);

}  // namespace pled
