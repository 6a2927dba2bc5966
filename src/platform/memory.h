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

// Address space for the line nodes of the whole program, so that a node's
// number turns into its address with one add: a range of up to `most` bytes
// that holds no memory yet, aligned to 2 MB. *bytes tells how much was
// reserved (a system may give less); null when none could be.
void* reserve_address_range(size_t most, size_t* bytes);
// Makes the whole pages of `bytes` at `at` (within the range) usable; their
// contents are not defined. False when memory ran out.
bool commit_address_range(void* at, size_t bytes);
// Gives the memory of those pages back; the range stays reserved.
void decommit_address_range(void* at, size_t bytes);

}  // namespace pled
