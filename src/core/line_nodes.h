#pragma once
// The numbers line nodes know each other by. A node links to the lines before
// and after it by 32-bit numbers instead of pointers, so that a line costs 16
// bytes beside its text. The numbers are handed out in pages of 2^16 nodes,
// one page or more for each block of nodes a line store holds: a number is
// turned into its node with one shift, one load and one add. Page 0 is never
// handed out, so that number 0 is no line.
//
// Numbers are shared by every item of the program: a block takes its pages
// when it is made and gives them back when its store frees it. Pointer to
// number (needed only where links are written) looks the block up by address.

#include <cstddef>
#include <cstdint>

namespace pled {

struct TextLine;

inline constexpr unsigned kNodePageBits = 16;
inline constexpr uint32_t kNodePageSize = 1u << kNodePageBits;
inline constexpr uint32_t kNodePages = 1u << (32 - kNodePageBits);
inline constexpr unsigned kNodeSizeBits = 4;  // a node is 16 bytes

// The address of the first node of each page (0 for a page not handed out).
extern uintptr_t gNodePageBase[kNodePages];

inline TextLine* node_at(uint32_t number) {
    return reinterpret_cast<TextLine*>(gNodePageBase[number >> kNodePageBits] +
                                       (static_cast<uintptr_t>(number & (kNodePageSize - 1)) << kNodeSizeBits));
}

// A block of nodes with numbers of its own, and what the lines of a store
// keep beside their nodes.
struct NodeBlock {
    uintptr_t begin;       // address of the first node
    uintptr_t end;         // just after the last one
    uint32_t first;        // number of the first node
    uint32_t pages;
    void* owner;           // the line store the block belongs to
    uint32_t* journalIds;  // one a node; null until a line of the block gets one
};

// The block that holds `line`, or null for a node of no block.
const NodeBlock* node_block_of(const TextLine* line);
NodeBlock* node_block_of_mutable(const TextLine* line);

// The number of a node of a block (0 for null). The block is found by address,
// the last one found first.
uint32_t line_number_of(const TextLine* line);

// Gives `count` nodes at `nodes` numbers of their own. Null when the numbers
// ran out (or no memory was left for the table of blocks).
NodeBlock* add_node_block(void* nodes, size_t count, void* owner);
// Gives the block's numbers back; its nodes may not be linked to any more.
void remove_node_block(NodeBlock* block);

// How many nodes the numbers can name at once (2^32 less a page). Tests may
// lower the number of pages handed out at once (0: no lower limit); returns
// the limit that was in force.
size_t node_number_capacity();
size_t set_node_page_limit(size_t pages);
size_t node_pages_in_use();

}  // namespace pled
