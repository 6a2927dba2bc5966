/*
 * Hands out blocks of line nodes from one reserved range of addresses and takes them back. Taking
 * a block claims a run of free pages under the lock, commits their memory outside it, then enters
 * the block in the page table that node_block_of reads. The range is reserved on first need.
 */
#include "core/line_nodes.h"

#include <cstdlib>
#include <mutex>

#include "platform/memory.h"

namespace pled {

uintptr_t gNodeBase = 0;
NodeBlock* gNodeBlockOfPage[kNodePages];

namespace {

constexpr size_t kPageBytes = static_cast<size_t>(kNodePageSize) << kNodeSizeBits;
constexpr size_t kSystemPage = 4096;

// Blocks are made and given back on the editor's thread, but the loader's
// threads read the page table of blocks meanwhile: it changes under the lock,
// and only for pages nobody else holds.
std::mutex tableLock;
bool reserved = false;
size_t rangePages = 0;  // pages of the reserved range, the first one never handed out
bool pageTaken[kNodePages];
size_t pagesInUse = 0;
size_t pageLimit = kNodePages;
size_t searchFrom = 1;

// Tries only once: after a failed reservation gNodeBase stays 0 and later calls return false at
// once. Callers hold tableLock.
bool reserve_range() {
    if (reserved) return gNodeBase != 0;
    reserved = true;
    size_t bytes = 0;
    void* range = reserve_address_range(static_cast<size_t>(kNodePages) * kPageBytes, &bytes);
    if (!range) return false;
    gNodeBase = reinterpret_cast<uintptr_t>(range);
    rangePages = bytes / kPageBytes;
    return rangePages > 1;
}

// The first of `count` free pages in a row, or 0.
size_t take_pages(size_t count) {
    // The first round goes on from searchFrom; the second starts over at page 1, to find runs that
    // lie before it or reach across it.
    for (int round = 0; round < 2; ++round) {
        size_t run = 0;
        for (size_t page = round ? 1 : searchFrom; page < rangePages; ++page) {
            run = pageTaken[page] ? 0 : run + 1;
            if (run == count) {
                // With count 3 and a run that ends at page 7, pages 5 to 7 are taken and the next
                // search begins at 8.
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

void free_pages(size_t first, size_t count) {
    for (size_t p = first; p < first + count; ++p) {
        pageTaken[p] = false;
        gNodeBlockOfPage[p] = nullptr;
    }
    pagesInUse -= count;
    if (first < searchFrom) searchFrom = first;
}

}  // namespace

NodeBlock* take_node_block(size_t count, void* owner, bool* numbersRanOut) {
    *numbersRanOut = false;
    if (!count) return nullptr;
    auto* block = static_cast<NodeBlock*>(std::malloc(sizeof(NodeBlock)));
    if (!block) return nullptr;
    // Whole system pages of nodes; what the last one has room for is the block's too.
    size_t bytes = ((count << kNodeSizeBits) + kSystemPage - 1) / kSystemPage * kSystemPage;
    // One node needs 16 bytes, rounded up to 4096: the block holds 256 nodes, yet takes a whole
    // page of numbers.
    const size_t pages = (bytes + kPageBytes - 1) / kPageBytes;
    size_t first = 0;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        if (reserve_range() && pagesInUse + pages <= pageLimit && pages < rangePages) first = take_pages(pages);
    }
    if (!first) {
        *numbersRanOut = true;
        std::free(block);
        return nullptr;
    }
    auto* nodes = reinterpret_cast<TextLine*>(gNodeBase + first * kPageBytes);
    // The pages are already marked as taken, so this needs no lock. On failure they go back and
    // *numbersRanOut stays false, which tells the caller that memory was short.
    if (!commit_address_range(nodes, bytes)) {
        std::lock_guard<std::mutex> hold(tableLock);
        free_pages(first, pages);
        std::free(block);
        return nullptr;
    }
    *block = NodeBlock{nodes, bytes >> kNodeSizeBits, static_cast<uint32_t>(pages), owner, nullptr, nullptr};
    std::lock_guard<std::mutex> hold(tableLock);
    for (size_t p = first; p < first + pages; ++p) gNodeBlockOfPage[p] = block;
    return block;
}

void give_back_node_block(NodeBlock* block) {
    if (!block) return;
    // Comes before the pages are freed: once free they may be handed out again, and decommitting
    // then would take the new block's memory.
    decommit_address_range(block->nodes, block->count << kNodeSizeBits);
    {
        std::lock_guard<std::mutex> hold(tableLock);
        free_pages(line_number_of(block->nodes) >> kNumberPageBits, block->pages);
    }
    std::free(block->journalIds);
    std::free(block);
}

TextLine* lone_node() {
    static NodeBlock* block = nullptr;
    bool numbersRanOut = false;
    // A failed try leaves block null, so the next call tries again.
    if (!block) block = take_node_block(1, nullptr, &numbersRanOut);
    return block ? block->nodes : nullptr;
}

size_t node_number_capacity() {
    std::lock_guard<std::mutex> hold(tableLock);
    reserve_range();
    return rangePages > 1 ? (rangePages - 1) * static_cast<size_t>(kNodePageSize) : 0;
}

size_t set_node_page_limit(size_t pages) {
    std::lock_guard<std::mutex> hold(tableLock);
    const size_t before = pageLimit;
    pageLimit = pages ? pages : kNodePages;
    return before;
}

size_t node_pages_in_use() {
    std::lock_guard<std::mutex> hold(tableLock);
    return pagesInUse;
}

}  // namespace pled
