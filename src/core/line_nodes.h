#pragma once
// The numbers line nodes know each other by. A node links to the lines before
// and after it by 32-bit numbers instead of pointers, so that a line costs 16
// bytes beside its text. Every node of the program lies in one range of
// address space reserved at the start (it holds memory only where blocks of
// nodes are in use): a number counts that range in steps of 8 bytes, so that
// a node's address is the range's start plus 8 times its number, which the
// processor adds within the load itself (a walk along the lines costs one
// load a line, as with pointers). A node's number is even, twice its place;
// the numbers name 2^31 nodes, more than an item's lineCount counts. Number 0
// is no line: the range's first page of numbers is never handed out.
//
// The range is cut into pages of 2^16 nodes. A block of nodes takes whole
// pages when its store makes it and gives them back when its store frees it;
// the numbers are shared by every item of the program.

#include <cstddef>
#include <cstdint>

namespace pled {

struct TextLine;

inline constexpr unsigned kNodePageBits = 16;
inline constexpr uint32_t kNodePageSize = 1u << kNodePageBits;  // nodes in a page
inline constexpr uint32_t kNodePages = 1u << (31 - kNodePageBits);
inline constexpr unsigned kNodeSizeBits = 4;  // a node is 16 bytes
inline constexpr unsigned kNumberStepBits = 3;  // a number counts steps of 8 bytes
inline constexpr unsigned kNumberPageBits = kNodePageBits + kNodeSizeBits - kNumberStepBits;
// The numbers of two nodes side by side differ by this.
inline constexpr uint32_t kNodeNumberStep = 1u << (kNodeSizeBits - kNumberStepBits);

// The address of node number 0 (the start of the range).
extern uintptr_t gNodeBase;

inline TextLine* node_at(uint32_t number) {
    return number ? reinterpret_cast<TextLine*>(gNodeBase + (static_cast<uintptr_t>(number) << kNumberStepBits))
                  : nullptr;
}

// The number of a node of a block (0 for null).
inline uint32_t line_number_of(const TextLine* line) {
    return line ? static_cast<uint32_t>((reinterpret_cast<uintptr_t>(line) - gNodeBase) >> kNumberStepBits) : 0;
}

// A block of nodes in the range, and what the lines of a store keep beside
// their nodes.
struct NodeBlock {
    TextLine* nodes;
    size_t count;          // nodes that have memory
    uint32_t pages;
    void* owner;           // the line store the block belongs to (null: none)
    NodeBlock* next;       // the owner's next block
    uint32_t* journalIds;  // one a node; null until a line of the block gets one
};

// The page table of blocks, by page of numbers.
extern NodeBlock* gNodeBlockOfPage[kNodePages];

// The block that holds `line`.
inline NodeBlock* node_block_of(const TextLine* line) {
    return gNodeBlockOfPage[line_number_of(line) >> kNumberPageBits];
}

// A block of at least `count` nodes (not initialised) with numbers of their
// own. Null when memory ran out, or the numbers did (then *numbersRanOut).
NodeBlock* take_node_block(size_t count, void* owner, bool* numbersRanOut);
// Gives the block's memory and numbers back; its nodes may not be used any more.
void give_back_node_block(NodeBlock* block);

// A node of its own, for a line that belongs to no store (the command line):
// made once for the life of the program; null when memory ran out.
TextLine* lone_node();

// How many nodes the numbers can name at once (2^31 less a page, or less
// where the system gave a smaller range). Tests may lower the number of
// pages handed out at once (0: no lower limit); returns the limit that was
// in force.
size_t node_number_capacity();
size_t set_node_page_limit(size_t pages);
size_t node_pages_in_use();

}  // namespace pled
