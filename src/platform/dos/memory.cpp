// Large blocks on DOS are heap blocks like any other.
#include "platform/memory.h"

#include "platform/dos/heap.h"

#include <cstdint>
#include <cstdlib>

namespace pled {

void* obtain_large_block(size_t bytes) { return std::malloc(bytes); }
void give_back_large_block(void* block, size_t) { std::free(block); }

// DOS has no address space to reserve: the nodes get one block of the host's
// as large as the editor's DOS limits can use, and the parts used count
// against the program's heap as any other memory does.
void* reserve_address_range(size_t most, size_t* bytes) {
    constexpr size_t kAlign = 2 * 1024 * 1024;
    constexpr size_t kMostOnDos = 64 * 1024 * 1024;
    *bytes = 0;
    const size_t size = most < kMostOnDos ? most : kMostOnDos;
    void* memory = uncounted_block(size + kAlign);
    if (!memory) return nullptr;
    *bytes = size;
    const auto start = reinterpret_cast<uintptr_t>(memory);
    return reinterpret_cast<void*>((start + kAlign - 1) & ~(kAlign - 1));
}

bool commit_address_range(void*, size_t bytes) { return heap_charge(bytes); }

void decommit_address_range(void*, size_t bytes) { heap_discharge(bytes); }

}  // namespace pled
