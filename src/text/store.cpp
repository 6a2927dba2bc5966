#include "text/store.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/helpers.h"

namespace pled {

namespace {

// Texts are handed out in steps of 4 bytes, and never smaller than 8 bytes so
// that a given-back text can hold the link of its free list.
constexpr size_t kTextStep = 4;
constexpr size_t kSmallestText = 8;
// Texts up to a full work buffer are kept for use again; longer ones are rare
// and stay where they are until the store is destroyed.
constexpr size_t kLargestKeptText = (WORK_BUFFER_SIZE + kTextStep - 1) / kTextStep * kTextStep;
constexpr size_t kTextClasses = kLargestKeptText / kTextStep + 1;

// Blocks grow from small (an item of a few lines stays small) to large (a big
// file needs few of them).
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 4 * 1024 * 1024;
// A text this long gets a block of its own.
constexpr size_t kOwnBlockText = 64 * 1024;

constexpr size_t kHugePage = 2 * 1024 * 1024;

struct alignas(16) BlockHeader {
    BlockHeader* next;
    size_t bytes;
    void (*give_back)(void* block, size_t bytes);
};

void* heap_obtain(size_t bytes) {
    // Blocks of whole huge pages are aligned to them, so that a system which
    // backs memory with huge pages on its own can do so.
    if (bytes % kHugePage == 0) return std::aligned_alloc(kHugePage, bytes);
    return std::malloc(bytes);
}

void heap_give_back(void* block, size_t) { std::free(block); }

BlockSource currentSource{heap_obtain, heap_give_back};

size_t text_block_size(size_t bytes) {
    if (bytes <= kSmallestText) return kSmallestText;
    return (bytes + kTextStep - 1) / kTextStep * kTextStep;
}

}  // namespace

struct LineStore {
    BlockHeader* blocks;
    size_t bytesHeld;
    char* nodeCursor;
    char* nodeEnd;
    size_t nextNodeBlock;
    char* textCursor;
    char* textEnd;
    size_t nextTextBlock;
    TextLine* freeLines;
    char* freeTexts[kTextClasses];  // indexed by block size / kTextStep
};

namespace {

// A new block of `bytes` (header included); returns the memory after the header.
char* new_block(LineStore* store, size_t bytes) {
    if (allocation_should_fail()) return nullptr;
    const BlockSource source = currentSource;
    void* memory = source.obtain(bytes);
    if (!memory) return nullptr;
    auto* header = new (memory) BlockHeader{store->blocks, bytes, source.give_back};
    store->blocks = header;
    store->bytesHeld += bytes;
    return reinterpret_cast<char*>(header + 1);
}

size_t grow(size_t* next) {
    const size_t size = *next;
    if (*next < kLargestBlock) *next *= 2;
    return size;
}

void push_free_text(LineStore* store, char* text, size_t size) {
    char*& head = store->freeTexts[size / kTextStep];
    std::memcpy(text, &head, sizeof head);
    head = text;
}

bool refill_texts(LineStore* store, size_t needed) {
    size_t bytes = grow(&store->nextTextBlock);
    while (bytes < needed + sizeof(BlockHeader)) bytes *= 2;
    char* memory = new_block(store, bytes);
    if (!memory) return false;
    // What is left of the old block is kept as a free text.
    const size_t rest = static_cast<size_t>(store->textEnd - store->textCursor);
    if (rest >= kSmallestText) {
        size_t size = rest / kTextStep * kTextStep;
        if (size > kLargestKeptText) size = kLargestKeptText;
        push_free_text(store, store->textCursor, size);
    }
    store->textCursor = memory;
    store->textEnd = memory + (bytes - sizeof(BlockHeader));
    return true;
}

bool refill_nodes(LineStore* store, size_t needed) {
    size_t bytes = grow(&store->nextNodeBlock);
    while (bytes < needed + sizeof(BlockHeader)) bytes *= 2;
    char* memory = new_block(store, bytes);
    if (!memory) return false;
    // The nodes left in the old block are kept for use again.
    while (static_cast<size_t>(store->nodeEnd - store->nodeCursor) >= sizeof(TextLine)) {
        auto* line = reinterpret_cast<TextLine*>(store->nodeCursor);
        line->next = store->freeLines;
        store->freeLines = line;
        store->nodeCursor += sizeof(TextLine);
    }
    store->nodeCursor = memory;
    store->nodeEnd = memory + (bytes - sizeof(BlockHeader));
    return true;
}

}  // namespace

void set_block_source(const BlockSource& source) { currentSource = source; }

BlockSource heap_block_source() { return BlockSource{heap_obtain, heap_give_back}; }

MessageId create_line_store(LineStore** out) {
    *out = nullptr;
    LineStore* store = nullptr;
    if (MessageId result = allocate_zeroed(&store)) return result;
    store->nextNodeBlock = kFirstBlock;
    store->nextTextBlock = kFirstBlock;
    *out = store;
    return MSG_NONE;
}

void destroy_line_store(LineStore* store) {
    if (!store) return;
    BlockHeader* block = store->blocks;
    while (block) {
        BlockHeader* next = block->next;
        block->give_back(block, block->bytes);
        block = next;
    }
    release(store);
}

TextLine* store_new_line(LineStore* store) {
    if (allocation_should_fail()) return nullptr;
    void* memory;
    if (store->freeLines) {
        memory = store->freeLines;
        store->freeLines = store->freeLines->next;
    } else {
        if (static_cast<size_t>(store->nodeEnd - store->nodeCursor) < sizeof(TextLine) &&
            !refill_nodes(store, sizeof(TextLine))) {
            return nullptr;
        }
        memory = store->nodeCursor;
        store->nodeCursor += sizeof(TextLine);
    }
    return new (memory) TextLine{};
}

void store_free_line(LineStore* store, TextLine* line) {
    if (!line) return;
    line->next = store->freeLines;
    store->freeLines = line;
}

char* store_new_text(LineStore* store, size_t bytes) {
    if (allocation_should_fail()) return nullptr;
    const size_t size = text_block_size(bytes);
    if (size <= kLargestKeptText) {
        char*& head = store->freeTexts[size / kTextStep];
        if (head) {
            char* text = head;
            std::memcpy(&head, text, sizeof head);
            return text;
        }
    }
    if (size >= kOwnBlockText) return new_block(store, size + sizeof(BlockHeader));
    if (static_cast<size_t>(store->textEnd - store->textCursor) < size && !refill_texts(store, size)) {
        return nullptr;
    }
    char* text = store->textCursor;
    store->textCursor += size;
    return text;
}

char* store_copy_text(LineStore* store, const char* text, size_t length) {
    char* copy = store_new_text(store, length + 1);
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void store_free_text(LineStore* store, char* text) {
    if (!text) return;
    // The block is at least as large as the text it holds now, so the size
    // taken from the text never exceeds the real block.
    const size_t size = text_block_size(std::strlen(text) + 1);
    if (size > kLargestKeptText) return;
    push_free_text(store, text, size);
}

TextLine* store_new_lines(LineStore* store, size_t count) {
    if (allocation_should_fail()) return nullptr;
    const size_t bytes = count * sizeof(TextLine);
    if (static_cast<size_t>(store->nodeEnd - store->nodeCursor) < bytes && !refill_nodes(store, bytes)) {
        return nullptr;
    }
    auto* lines = reinterpret_cast<TextLine*>(store->nodeCursor);
    store->nodeCursor += bytes;
    for (size_t i = 0; i < count; ++i) new (lines + i) TextLine{};
    return lines;
}

char* store_new_texts(LineStore* store, size_t bytes) {
    if (allocation_should_fail()) return nullptr;
    if (static_cast<size_t>(store->textEnd - store->textCursor) < bytes && !refill_texts(store, bytes)) {
        return nullptr;
    }
    char* texts = store->textCursor;
    store->textCursor += bytes;
    return texts;
}

size_t store_text_size(size_t bytes) { return text_block_size(bytes); }

size_t store_bytes(const LineStore* store) { return store ? store->bytesHeld + sizeof(LineStore) : 0; }

}  // namespace pled
