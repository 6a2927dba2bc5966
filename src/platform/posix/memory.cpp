/*
 * Hands out large memory in two ways: blocks usable at once, and address ranges that are reserved
 * without access, then committed and decommitted in parts. Both map one huge page too many and
 * unmap the ends to land on a 2 MiB boundary. No sizes are recorded here, so callers must keep
 * them.
 */
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace pled {
namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

// Blocks of whole huge pages are mapped on a huge-page boundary and marked for
// huge pages; smaller ones come from the heap. The size tells which it was.
void* obtain_large_block(size_t bytes) {
    if (bytes % kHugePage != 0) return std::malloc(bytes);
    const size_t mapped = bytes + kHugePage;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(memory);
    // Rounds up: a start of 0x301000 becomes 0x400000, and for a 0x200000 block 0xff000 bytes go
    // in front and 0x101000 behind.
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(memory, aligned - start);
    const uintptr_t end = aligned + bytes;
    const uintptr_t mappedEnd = start + mapped;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void give_back_large_block(void* block, size_t bytes) {
    // Must be the size first asked for, or a mapped block would reach free().
    if (bytes % kHugePage != 0) {
        std::free(block);
        return;
    }
    munmap(block, bytes);
}

void* reserve_address_range(size_t most, size_t* bytes) {
    *bytes = 0;
    // A refused size is halved: 10 MiB, 5, 2.5, then null with *bytes left at 0.
    for (size_t size = most; size >= kHugePage; size /= 2) {
        const size_t mapped = size + kHugePage;
        void* memory = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) continue;
        const auto start = reinterpret_cast<uintptr_t>(memory);
        const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) munmap(memory, aligned - start);
        const uintptr_t end = aligned + size;
        if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
        *bytes = size;
        return reinterpret_cast<void*>(aligned);
    }
    return nullptr;
}

bool commit_address_range(void* at, size_t bytes) {
    // mprotect needs `at` on a page boundary.
    if (mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) return false;
    // Large runs of nodes fill with few page faults.
    if (bytes >= kHugePage) madvise(at, bytes, MADV_HUGEPAGE);
    return true;
}

void decommit_address_range(void* at, size_t bytes) {
    // On Linux the contents are lost; pages committed again read as zeros.
    madvise(at, bytes, MADV_DONTNEED);
    mprotect(at, bytes, PROT_NONE);
}

}  // namespace pled
