#pragma once
// Large blocks of memory backed by huge pages, for the load benchmark's
// comparison with heap blocks (the editor itself takes its blocks from the heap).

#include <cstddef>

namespace pled {

// A block of `bytes` bytes, aligned to 16 at least; blocks of whole huge pages
// are backed by huge pages where the system offers them, so that filling a
// store from a large file needs a few hundred page faults instead of a quarter
// million. Null when memory ran out.
void* obtain_large_block(size_t bytes);
// Gives back a block with the size it was obtained with.
void give_back_large_block(void* block, size_t bytes);

}  // namespace pled
