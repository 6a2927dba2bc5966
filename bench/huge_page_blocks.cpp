/*
 * Offers two block sources with the same interface: one passes requests straight to the platform,
 * the other parks returned blocks in a list shared by the whole process and searches it before
 * asking the platform.
 */
#include "huge_page_blocks.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace pled::bench {
namespace {

std::vector<std::pair<void*, size_t>>& kept_blocks() {
    static std::vector<std::pair<void*, size_t>> blocks;
    return blocks;
}

// A large closed item gives its blocks back on a thread behind the editor.
std::mutex& kept_lock() {
    static std::mutex lock;
    return lock;
}

void* obtain_kept(size_t bytes) {
    std::lock_guard<std::mutex> held(kept_lock());
    auto& blocks = kept_blocks();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        // Only an exact size matches; a larger kept block is passed over.
        if (it->second == bytes) {
            void* block = it->first;
            // Taken off the list before it is handed out, so that a block never has two users.
            blocks.erase(it);
            return block;
        }
    }
    return obtain_large_block(bytes);
}

void keep(void* block, size_t bytes) {
    std::lock_guard<std::mutex> held(kept_lock());
    kept_blocks().emplace_back(block, bytes);
}

}  // namespace

BlockSource huge_page_block_source() { return BlockSource{obtain_large_block, give_back_large_block}; }

BlockSource reused_block_source() { return BlockSource{obtain_kept, keep}; }

}  // namespace pled::bench
