#include "core/line_nodes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace pled {

uintptr_t gNodePageBase[kNodePages];

namespace {

// The blocks by address, and which pages are taken. Blocks are made and given
// back on the editor's thread, but looked up by address on the loader's
// threads too: the table changes only under the lock, and each thread keeps
// the block it found last, checked against the count of blocks given back.
std::mutex tableLock;
NodeBlock** blocks = nullptr;
size_t blockCount = 0;
size_t blockCapacity = 0;
bool pageTaken[kNodePages];
size_t pagesInUse = 0;
constexpr size_t kLastPage = kNodePages - 1;
size_t pageLimit = kLastPage;  // at most this many pages handed out at once
size_t searchFrom = 1;
std::atomic<uint64_t> removals{0};

struct LastFound {
    uintptr_t begin;
    uintptr_t end;
    NodeBlock* block;
    uint64_t removals;
};
thread_local LastFound lastFound{0, 0, nullptr, 0};

// The index of the first block that begins after `at`.
size_t upper_bound_of(uintptr_t at) {
    size_t low = 0;
    size_t high = blockCount;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (blocks[middle]->begin <= at) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

NodeBlock* find_block(const TextLine* line) {
    const auto at = reinterpret_cast<uintptr_t>(line);
    LastFound& last = lastFound;
    if (at >= last.begin && at < last.end && last.removals == removals.load(std::memory_order_acquire)) {
        return last.block;
    }
    std::lock_guard<std::mutex> hold(tableLock);
    const size_t after = upper_bound_of(at);
    if (after == 0) return nullptr;
    NodeBlock* block = blocks[after - 1];
    if (at >= block->end) return nullptr;
    last = LastFound{block->begin, block->end, block, removals.load(std::memory_order_relaxed)};
    return block;
}

// The first of `count` free pages in a row, or 0.
size_t take_pages(size_t count) {
    for (int round = 0; round < 2; ++round) {
        size_t run = 0;
        for (size_t page = round ? 1 : searchFrom; page <= kLastPage; ++page) {
            run = pageTaken[page] ? 0 : run + 1;
            if (run == count) {
                const size_t first = page + 1 - count;
                for (size_t p = first; p <= page; ++p) pageTaken[p] = true;
                pagesInUse += count;
                searchFrom = page + 1;
                return first;
            }
        }
    }
    return 0;
}

}  // namespace

const NodeBlock* node_block_of(const TextLine* line) { return line ? find_block(line) : nullptr; }

NodeBlock* node_block_of_mutable(const TextLine* line) { return line ? find_block(line) : nullptr; }

uint32_t line_number_of(const TextLine* line) {
    if (!line) return 0;
    const NodeBlock* block = find_block(line);
    // A node outside every block cannot be linked to: that is a fault of
    // whoever made it, caught here rather than linking to a wrong line.
    if (!block) std::abort();
    return block->first +
           static_cast<uint32_t>((reinterpret_cast<uintptr_t>(line) - block->begin) >> kNodeSizeBits);
}

NodeBlock* add_node_block(void* nodes, size_t count, void* owner) {
    if (!count) return nullptr;
    const size_t pages = (count + kNodePageSize - 1) / kNodePageSize;
    auto* block = static_cast<NodeBlock*>(std::malloc(sizeof(NodeBlock)));
    if (!block) return nullptr;
    std::lock_guard<std::mutex> hold(tableLock);
    if (blockCount == blockCapacity) {
        const size_t capacity = blockCapacity ? blockCapacity * 2 : 64;
        void* grown = std::realloc(blocks, capacity * sizeof(NodeBlock*));
        if (!grown) {
            std::free(block);
            return nullptr;
        }
        blocks = static_cast<NodeBlock**>(grown);
        blockCapacity = capacity;
    }
    const size_t firstPage = pagesInUse + pages <= pageLimit ? take_pages(pages) : 0;
    if (!firstPage) {
        std::free(block);
        return nullptr;
    }
    const auto begin = reinterpret_cast<uintptr_t>(nodes);
    *block = NodeBlock{begin, begin + (count << kNodeSizeBits), static_cast<uint32_t>(firstPage << kNodePageBits),
                       static_cast<uint32_t>(pages), owner, nullptr};
    for (size_t p = 0; p < pages; ++p) {
        gNodePageBase[firstPage + p] = begin + ((p * kNodePageSize) << kNodeSizeBits);
    }
    const size_t at = upper_bound_of(begin);
    std::copy_backward(blocks + at, blocks + blockCount, blocks + blockCount + 1);
    blocks[at] = block;
    ++blockCount;
    return block;
}

void remove_node_block(NodeBlock* block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        size_t at = upper_bound_of(block->begin);
        if (at > 0 && blocks[at - 1] == block) {
            std::copy(blocks + at, blocks + blockCount, blocks + at - 1);
            --blockCount;
        }
        const size_t firstPage = block->first >> kNodePageBits;
        for (size_t p = firstPage; p < firstPage + block->pages; ++p) {
            pageTaken[p] = false;
            gNodePageBase[p] = 0;
        }
        pagesInUse -= block->pages;
        if (firstPage < searchFrom) searchFrom = firstPage;
        removals.fetch_add(1, std::memory_order_release);
    }
    std::free(block->journalIds);
    std::free(block);
}

size_t node_number_capacity() { return pageLimit * static_cast<size_t>(kNodePageSize); }

size_t set_node_page_limit(size_t pages) {
    std::lock_guard<std::mutex> hold(tableLock);
    const size_t before = pageLimit;
    pageLimit = pages && pages < kLastPage ? pages : kLastPage;
    return before;
}

size_t node_pages_in_use() {
    std::lock_guard<std::mutex> hold(tableLock);
    return pagesInUse;
}

}  // namespace pled
