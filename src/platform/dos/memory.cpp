// Large blocks on DOS are heap blocks like any other.
#include "platform/memory.h"

#include <cstdlib>

namespace pled {

void* obtain_large_block(size_t bytes) { return std::malloc(bytes); }
void give_back_large_block(void* block, size_t) { std::free(block); }

}  // namespace pled
