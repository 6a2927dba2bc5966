/*
 * Keeps a running byte count of the program's live blocks and refuses a request that would take it
 * past the size of the block DOS granted. The memory itself still comes from the real allocator;
 * the DOS block only sets the limit. The wrapped C calls check the limit first, call the real
 * function, then book the block's usable size, and the C++ operators go through them. Until
 * take_heap_from_dos succeeds, requests pass through uncounted.
 */
#include "platform/dos/heap.h"

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/dos/dos_calls.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace pled {
namespace {

size_t heapSize = 0;
size_t inUse = 0;
bool counting = false;

bool counts() { return counting && !pc::in_service(); }

// The allocator's own figure is used when a block is taken and when it is freed, so no size has to
// be stored beside it.
size_t size_of(void* block) { return block ? malloc_usable_size(block) : 0; }

// Testing more against heapSize first keeps the subtraction from wrapping. With heapSize 1000 and
// inUse 900, 100 more fits and 101 does not.
bool fits(size_t more) { return heapSize == 0 || (more <= heapSize && inUse <= heapSize - more); }

void taken(void* block) {
    if (block) inUse += size_of(block);
}

// Stops at zero, because a block obtained while counting was off may be freed while it is on.
void given_back(size_t bytes) { inUse = bytes < inUse ? inUse - bytes : 0; }

}  // namespace

void take_heap_from_dos() {
    pc::Registers ask;
    // No block of 0xFFFF paragraphs can be had, so DOS fails the call and returns the largest free
    // size in BX. The second call takes that much; 0x9000 paragraphs give 589824 bytes.
    ask.bx = 0xFFFF;
    ask = dos::call(0x48, ask);
    pc::Registers take;
    take.bx = ask.bx;
    take = dos::call(0x48, take);
    heapSize = take.carry ? 0 : size_t{ask.bx} * 16;
    inUse = 0;
    counting = heapSize > 0;
}

size_t heap_size() { return heapSize; }
size_t heap_in_use() { return inUse; }
void heap_counting(bool on) { counting = on && heapSize > 0; }

void* uncounted_block(size_t bytes) { return __real_malloc(bytes); }

bool heap_charge(size_t bytes) {
    if (!counts()) return true;
    if (!fits(bytes)) return false;
    inUse += bytes;
    return true;
}

void heap_discharge(size_t bytes) {
    if (counts()) given_back(bytes);
}

}  // namespace pled

using pled::counts;

extern "C" void* __wrap_malloc(size_t size) {
    if (!counts()) return __real_malloc(size);
    if (!pled::fits(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = __real_malloc(size);
    pled::taken(block);
    return block;
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    if (!counts()) return __real_calloc(count, size);
    // Dividing first makes sure the product below cannot wrap to a small number that would fit.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (!pled::fits(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = __real_calloc(count, size);
    pled::taken(block);
    return block;
}

extern "C" void* __wrap_realloc(void* block, size_t size) {
    if (!counts()) return __real_realloc(block, size);
    // Read before the real call, which may release the old block.
    const size_t before = pled::size_of(block);
    if (block && size == 0) {
        pled::given_back(before);
        return __real_realloc(block, size);
    }
    if (size > before && !pled::fits(size - before)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* grown = __real_realloc(block, size);
    // On failure the old block is still allocated, so its count stays.
    if (grown) {
        pled::given_back(before);
        pled::taken(grown);
    }
    return grown;
}

extern "C" void __wrap_free(void* block) {
    if (block && counts()) pled::given_back(pled::size_of(block));
    __real_free(block);
}

// The C++ allocation operators take their blocks from the same heap.
void* operator new(size_t size) {
    // A size of 0 becomes 1, so a null result means only failure.
    if (void* block = __wrap_malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* block = __wrap_malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return __wrap_malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return __wrap_malloc(size ? size : 1); }
void operator delete(void* block) noexcept { __wrap_free(block); }
void operator delete[](void* block) noexcept { __wrap_free(block); }
void operator delete(void* block, size_t) noexcept { __wrap_free(block); }
void operator delete[](void* block, size_t) noexcept { __wrap_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { __wrap_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { __wrap_free(block); }
