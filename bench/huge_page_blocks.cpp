/*
 * Offers two block sources: one goes straight to the platform, the other parks returned blocks in
 * a process-wide list. obtain_kept searches that list before it asks the platform for a new block.
 */
#include "huge_page_blocks.h"

#include <utility>
#include <vector>

#include "platform/memory.h"

namespace pled::bench {
namespace {

std::vector<std::pair<void*, size_t>>& kept_blocks() {
    static std::vector<std::pair<void*, size_t>> blocks;
    return blocks;
}

void* obtain_kept(size_t bytes) {
    auto& blocks = kept_blocks();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        // Only an exact size matches. Erasing the entry keeps a block from being handed out twice.
        if (it->second == bytes) {
            void* block = it->first;
            blocks.erase(it);
            return block;
        }
    }
    return obtain_large_block(bytes);
}

void keep(void* block, size_t bytes) { kept_blocks().emplace_back(block, bytes); }

}  // namespace

BlockSource huge_page_block_source() { return BlockSource{obtain_large_block, give_back_large_block}; }

BlockSource reused_block_source() { return BlockSource{obtain_kept, keep}; }

}  // namespace pled::bench
