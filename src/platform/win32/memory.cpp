// Large blocks on Windows come from the heap: huge (large) pages need a
// right that a user's editor does not have.
#include "platform/memory.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace pled {

void* obtain_large_block(size_t bytes) { return std::malloc(bytes); }

void give_back_large_block(void* block, size_t) { std::free(block); }

void* reserve_address_range(size_t most, size_t* bytes) {
    constexpr size_t kAlign = 2 * 1024 * 1024;
    *bytes = 0;
    for (size_t size = most; size >= kAlign; size /= 2) {
        // Reserved ranges begin on 64 KB; one 2 MB more leaves room to align.
        void* memory = VirtualAlloc(nullptr, size + kAlign, MEM_RESERVE, PAGE_NOACCESS);
        if (!memory) continue;
        const auto start = reinterpret_cast<uintptr_t>(memory);
        *bytes = size;
        return reinterpret_cast<void*>((start + kAlign - 1) & ~(kAlign - 1));
    }
    return nullptr;
}

bool commit_address_range(void* at, size_t bytes) {
    return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void decommit_address_range(void* at, size_t bytes) { VirtualFree(at, bytes, MEM_DECOMMIT); }

}  // namespace pled
