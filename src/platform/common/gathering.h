#pragma once
// The new text of a save gathered in a block and written to the file when
// the block is full, not one write for each small piece (a line, its end).
// Inline, so that the save's loop costs what it would written in place.

#include <cstddef>
#include <cstring>

#include "platform/files.h"

namespace pled {

struct Gathering {
    FileHandle file;
    char* block;
    size_t size;
    size_t used;
    bool failed;  // a write failed: nothing more is written
};

// Writes what is gathered.
inline void out_flush(Gathering& out) {
    if (!out.failed && out.used && file_write(out.file, out.block, out.used) != 0) out.failed = true;
    out.used = 0;
}

inline void out_text(Gathering& out, const char* text, size_t length) {
    // Most pieces are a line or its end: they fit.
    if (length < out.size - out.used) {
        std::memcpy(out.block + out.used, text, length);
        out.used += length;
        return;
    }
    while (length && !out.failed) {
        const size_t piece = out.size - out.used < length ? out.size - out.used : length;
        std::memcpy(out.block + out.used, text, piece);
        out.used += piece;
        text += piece;
        length -= piece;
        if (out.used == out.size) out_flush(out);
    }
}

}  // namespace pled
