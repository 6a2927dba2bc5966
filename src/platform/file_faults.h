#pragma once
// What the file layers of every platform share: the test-only injected
// faults and kills of files.h, and the read of a whole stream. Used by the
// platform folders alone; the editor sees only files.h.

#include <cstddef>

#include "platform/files.h"

namespace pled {

// Counts a file call towards an injected kill (inject_file_kill).
void count_call();
// True when the service at `point` is to fail now; the platform's error
// code is then set as an I/O error (set_injected_error).
bool fault_due(FaultPoint point);

// Each platform: the process ends at once, as by SIGKILL; the error code of
// the system is set to an I/O error.
[[noreturn]] void kill_this_process();
void set_injected_error();

// Reads a small file (a save's record) whole into `text` (of `size` bytes),
// ended with '\0'; its length, or -1 when it could not be opened or read.
long read_small_file(const char* name, char* text, size_t size);

// Reads `file` to its end into a new block (*bytes, *size), freed with
// std::free. READ_INPUT_DONE, READ_INPUT_FAILED or READ_INPUT_NO_MEMORY.
int read_whole_stream(FileHandle file, char** bytes, size_t* size);

}  // namespace pled
