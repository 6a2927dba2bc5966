#include "text/store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/helpers.h"
#include "text/lines.h"

namespace pled {

namespace {

// Texts are handed out in steps of 4 bytes, and never smaller than 8 bytes so
// that a given-back text can hold the link of its free list.
constexpr size_t kTextStep = 4;
constexpr size_t kSmallestText = 8;
static_assert(sizeof(char*) <= kSmallestText);
// A given-back text lies in the free list of its size rounded down to the step.
// A text read in place owns its exact length and terminator, so its block may
// be up to 3 bytes longer than its list says: that surplus is kept in the byte
// after the link, and a request one step larger may take such a block when it
// is long enough. Blocks of exactly the smallest size have no byte to spare;
// they have a list of their own, below that of the smallest step.
constexpr size_t kSurplusAt = kSmallestText;
constexpr size_t kSmallestList = kSmallestText / kTextStep - 1;
// How many blocks of the list below a request looks at before it takes new
// memory, so that a request costs the same however long that list is.
constexpr int kNearFitLooks = 4;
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
// Loading sizes node blocks for the lines it expects, up to this size.
constexpr size_t kLargestLoadBlock = 64 * 1024 * 1024;

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = 2 * 1024 * 1024;

struct alignas(16) BlockHeader {
    BlockHeader* next;
    size_t bytes;
    void (*give_back)(void* block, size_t bytes);
};

// A line's text lies in the low 48 bits of a word of its node (core/state.h):
// memory beyond them is treated as memory that ran out.
constexpr uint64_t kAddressLimit = uint64_t{1} << kLineTextBits;

void* heap_obtain(size_t bytes) { return std::malloc(bytes); }

void heap_give_back(void* block, size_t) { std::free(block); }

BlockSource currentSource{heap_obtain, heap_give_back};

size_t text_block_size(size_t bytes) {
    if (bytes <= kSmallestText) return kSmallestText;
    return (bytes + kTextStep - 1) / kTextStep * kTextStep;
}

// The size of a block that holds `bytes`: whole pages, and whole huge pages
// once it is that large, so that a source backing them with huge pages can.
size_t block_size_for(size_t bytes) {
    if (bytes <= kFirstBlock) return kFirstBlock;
    const size_t unit = bytes >= kHugePage ? kHugePage : kPage;
    return (bytes + unit - 1) / unit * unit;
}

// Where texts were read in place. They lie end to end, so a text given back
// from there may own no more than its length and terminator.
struct ReadRange {
    uintptr_t begin;
    uintptr_t end;
};

// The records of texts, by the address of the text: open addressing, the
// table at most three quarters full. Made on the first record, so that an item whose
// texts have none pays nothing for them.
struct RecordSlot {
    const char* text;  // null: a free slot
    char* record;
};

struct Records {
    RecordSlot* slots;
    size_t capacity;
    size_t count;
};

constexpr size_t kFirstRecordSlots = 64;

// The prefix entries of lines, by the address of the line: open addressing as
// for the records. Few lines have one; a node's flag says which.
struct CommandSlot {
    const TextLine* line;  // null: a free slot
    LineCommand* record;
};

struct Commands {
    CommandSlot* slots;
    size_t capacity;
    size_t count;
};

}  // namespace

char kMarkRecord[] = "";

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
    char* freeTexts[kTextClasses];  // indexed by block size / kTextStep (see kSmallestList)
    // The room handed to a reader, and the ranges of texts read in place, in
    // address order.
    char* readStart;
    char* readEnd;
    ReadRange* readRanges;
    size_t readRangeCount;
    size_t readRangeCapacity;
    Records* records;
    Commands commands;
    NodeBlock* nodeBlocks;  // the blocks of nodes, in the range of all nodes (core/line_nodes.h)
    bool journalIds;        // some node block has a table of journal ids
    bool numbersRanOut;     // the last node block failed for want of node numbers
};

namespace {

// A new block of `bytes` (header included); returns the memory after the header.
char* obtain_block(LineStore* store, size_t bytes) {
    const BlockSource source = currentSource;
    void* memory = source.obtain(bytes);
    if (!memory) return nullptr;
    if (reinterpret_cast<uintptr_t>(memory) + bytes > kAddressLimit) {
        source.give_back(memory, bytes);
        return nullptr;
    }
    auto* header = new (memory) BlockHeader{store->blocks, bytes, source.give_back};
    store->blocks = header;
    store->bytesHeld += bytes;
    return reinterpret_cast<char*>(header + 1);
}

char* new_block(LineStore* store, size_t bytes) {
    if (allocation_should_fail()) return nullptr;
    return obtain_block(store, bytes);
}

// A block for at least `count` nodes, its nodes numbered. Null when memory or
// the numbers ran out; the store remembers which.
NodeBlock* new_node_block(LineStore* store, size_t count) {
    store->numbersRanOut = false;
    if (allocation_should_fail()) return nullptr;
    bool numbersRanOut = false;
    NodeBlock* block = take_node_block(count, store, &numbersRanOut);
    if (!block) {
        store->numbersRanOut = numbersRanOut;
        return nullptr;
    }
    block->next = store->nodeBlocks;
    store->nodeBlocks = block;
    store->bytesHeld += block->count * sizeof(TextLine);
    return block;
}

// The free list of nodes runs through the text word of each free node.
TextLine* next_free_line(const TextLine* line) {
    return reinterpret_cast<TextLine*>(static_cast<uintptr_t>(line->text.bits_));
}

void push_free_line(LineStore* store, TextLine* line) {
    line->text.bits_ = reinterpret_cast<uintptr_t>(store->freeLines);
    store->freeLines = line;
}

size_t grow(size_t* next) {
    const size_t size = *next;
    if (*next < kLargestBlock) *next *= 2;
    return size;
}

char* next_free(const char* text) {
    char* next;
    std::memcpy(&next, text, sizeof next);
    return next;
}

void set_next_free(char* text, char* next) { std::memcpy(text, &next, sizeof next); }

// Gives back a block of exactly `size` bytes (at least the smallest text, and
// no more than 3 bytes past the largest kept one).
void push_free_text(LineStore* store, char* text, size_t size) {
    size_t list = kSmallestList;
    if (size > kSmallestText) {
        list = size / kTextStep;
        text[kSurplusAt] = static_cast<char>(size % kTextStep);
    }
    char*& head = store->freeTexts[list];
    set_next_free(text, head);
    head = text;
}

size_t free_block_size(size_t list, const char* text) {
    if (list == kSmallestList) return kSmallestText;
    return list * kTextStep + static_cast<unsigned char>(text[kSurplusAt]);
}

// A block of at least `bytes` from the list for blocks of `size` (the request
// rounded up to the step) or, failing that, a long enough one among the first
// few of the list below it; null when neither has one.
char* take_free_text(LineStore* store, size_t bytes, size_t size) {
    char*& head = store->freeTexts[size / kTextStep];
    if (char* text = head) {
        head = next_free(text);
        return text;
    }
    const size_t below = size == kSmallestText ? kSmallestList : size / kTextStep - 1;
    char* previous = nullptr;
    char* text = store->freeTexts[below];
    for (int look = 0; text && look < kNearFitLooks; ++look) {
        char* next = next_free(text);
        if (free_block_size(below, text) >= bytes) {
            if (previous) {
                set_next_free(previous, next);
            } else {
                store->freeTexts[below] = next;
            }
            return text;
        }
        previous = text;
        text = next;
    }
    return nullptr;
}

// Room that is not used up is kept as a free text.
void keep_rest(LineStore* store, char* rest, size_t bytes) {
    if (bytes < kSmallestText) return;
    size_t size = bytes / kTextStep * kTextStep;
    if (size > kLargestKeptText) size = kLargestKeptText;
    push_free_text(store, rest, size);
}

bool refill_texts(LineStore* store, size_t needed) {
    size_t bytes = grow(&store->nextTextBlock);
    while (bytes < needed + sizeof(BlockHeader)) bytes *= 2;
    char* memory = new_block(store, bytes);
    if (!memory) return false;
    keep_rest(store, store->textCursor, static_cast<size_t>(store->textEnd - store->textCursor));
    store->textCursor = memory;
    store->textEnd = memory + (bytes - sizeof(BlockHeader));
    return true;
}

// A new node block of `bytes`, or of the usual size when that is 0.
bool refill_nodes(LineStore* store, size_t needed, size_t bytes = 0) {
    if (!bytes) {
        bytes = grow(&store->nextNodeBlock);
        while (bytes < needed + sizeof(BlockHeader)) bytes *= 2;
    }
    NodeBlock* block = new_node_block(store, bytes / sizeof(TextLine));
    if (!block) return false;
    // The nodes left in the old block are kept for use again.
    while (static_cast<size_t>(store->nodeEnd - store->nodeCursor) >= sizeof(TextLine)) {
        push_free_line(store, reinterpret_cast<TextLine*>(store->nodeCursor));
        store->nodeCursor += sizeof(TextLine);
    }
    store->nodeCursor = reinterpret_cast<char*>(block->nodes);
    store->nodeEnd = reinterpret_cast<char*>(block->nodes + block->count);
    return true;
}

// Makes room for `more` read ranges beyond those kept. A reader holds the slot
// of its open room from the begin on: a continue closes one range and opens
// another, so it needs two, and the end needs no new one.
bool reserve_read_ranges(LineStore* store, size_t more) {
    if (store->readRangeCount + more <= store->readRangeCapacity) return true;
    size_t capacity = store->readRangeCapacity ? store->readRangeCapacity * 2 : 8;
    while (capacity < store->readRangeCount + more) capacity *= 2;
    void* grown = std::realloc(store->readRanges, capacity * sizeof(ReadRange));
    if (!grown) return false;
    store->readRanges = static_cast<ReadRange*>(grown);
    store->readRangeCapacity = capacity;
    return true;
}

// Room was reserved when the reader was handed the room, so this cannot fail.
void add_read_range(LineStore* store, const char* begin, const char* end) {
    if (end <= begin) return;
    const ReadRange range{reinterpret_cast<uintptr_t>(begin), reinterpret_cast<uintptr_t>(end)};
    size_t at = store->readRangeCount;
    while (at > 0 && store->readRanges[at - 1].begin > range.begin) {
        store->readRanges[at] = store->readRanges[at - 1];
        --at;
    }
    store->readRanges[at] = range;
    ++store->readRangeCount;
}

bool read_in_place(const LineStore* store, const char* text) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    size_t low = 0;
    size_t high = store->readRangeCount;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (store->readRanges[middle].begin <= at) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low > 0 && at < store->readRanges[low - 1].end;
}

// The slot where a search for the record of `text` begins. The table may
// have any size, so that it grows in smaller steps than doubling.
size_t record_home(const Records& records, const char* text) {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>((static_cast<unsigned __int128>(key) * records.capacity) >> 64);
}

size_t next_slot(const Records& records, size_t at) { return at + 1 == records.capacity ? 0 : at + 1; }

// How many slots from `from` on to `to`, going round.
size_t slots_between(const Records& records, size_t from, size_t to) {
    return to >= from ? to - from : to + records.capacity - from;
}

RecordSlot* find_record(const Records* records, const char* text) {
    if (!records || !records->count) return nullptr;
    for (size_t at = record_home(*records, text);; at = next_slot(*records, at)) {
        RecordSlot& slot = records->slots[at];
        if (slot.text == text) return &slot;
        if (!slot.text) return nullptr;
    }
}

// Empties a slot; the slots after it that were pushed on by it move back, so
// that a search still ends at the first free slot.
void remove_record_slot(Records& records, RecordSlot* slot) {
    size_t hole = static_cast<size_t>(slot - records.slots);
    for (size_t at = next_slot(records, hole); records.slots[at].text; at = next_slot(records, at)) {
        const size_t home = record_home(records, records.slots[at].text);
        // The entry may fill the hole when its home does not lie between the
        // hole (exclusive) and where it stands.
        if (slots_between(records, home, at) >= slots_between(records, hole, at)) {
            records.slots[hole] = records.slots[at];
            hole = at;
        }
    }
    records.slots[hole] = RecordSlot{nullptr, nullptr};
    --records.count;
}

void put_record_slot(Records& records, const char* text, char* record) {
    size_t at = record_home(records, text);
    while (records.slots[at].text) at = next_slot(records, at);
    records.slots[at] = RecordSlot{text, record};
    ++records.count;
}

bool grow_records(LineStore* store) {
    Records* records = store->records;
    if (!records) {
        if (allocate_zeroed(&records)) return false;
        store->records = records;
        store->bytesHeld += sizeof(Records);
    }
    if (records->slots && (records->count + 1) * 4 <= records->capacity * 3) return true;
    const size_t capacity = records->capacity ? records->capacity / 2 * 3 : kFirstRecordSlots;
    RecordSlot* slots = nullptr;
    if (allocate_zeroed(&slots, capacity * sizeof(RecordSlot))) return false;
    RecordSlot* old = records->slots;
    const size_t oldCapacity = records->capacity;
    records->slots = slots;
    records->capacity = capacity;
    records->count = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].text) put_record_slot(*records, old[i].text, old[i].record);
    }
    release(old);
    store->bytesHeld += (capacity - oldCapacity) * sizeof(RecordSlot);
    return true;
}

void free_records(LineStore* store) {
    if (!store->records) return;
    release(store->records->slots);
    release(store->records);
}

// A block for at least `least` bytes of room, `wanted` if the source has it.
char* obtain_room(LineStore* store, size_t least, size_t wanted, size_t* room) {
    if (wanted < least) wanted = least;
    for (;;) {
        const size_t bytes = block_size_for(wanted + sizeof(BlockHeader));
        if (char* memory = obtain_block(store, bytes)) {
            *room = bytes - sizeof(BlockHeader);
            return memory;
        }
        if (wanted == least) return nullptr;
        wanted = wanted / 2 > least ? wanted / 2 : least;
    }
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
    for (NodeBlock* nodes = store->nodeBlocks; nodes;) {
        NodeBlock* next = nodes->next;
        give_back_node_block(nodes);
        nodes = next;
    }
    std::free(store->readRanges);
    free_records(store);
    release(store->commands.slots);
    release(store);
}

TextLine* store_new_line(LineStore* store) {
    if (allocation_should_fail()) return nullptr;
    void* memory;
    if (TextLine* line = store->freeLines) {
        memory = line;
        store->freeLines = next_free_line(line);
        // A node used again starts without the number its last line had.
        if (store->journalIds) set_journal_id(line, 0);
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
    push_free_line(store, line);
}

char* store_new_text(LineStore* store, size_t bytes) {
    if (allocation_should_fail()) return nullptr;
    const size_t size = text_block_size(bytes);
    if (size <= kLargestKeptText) {
        if (char* text = take_free_text(store, bytes, size)) return text;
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
    // A text's record goes with it.
    if (char* record = store_take_record(store, text); record && record != kMarkRecord) {
        store_free_text(store, record);
    }
    // The block is at least as large as the text it holds now, so the size
    // taken from the text never exceeds the real block.
    const size_t used = std::strlen(text) + 1;
    size_t size;
    if (store->readRangeCount && read_in_place(store, text)) {
        // The next text may begin right after the terminator: the block is
        // the text and its terminator, to the byte.
        size = used;
        if (size < kSmallestText) return;
    } else {
        size = text_block_size(used);
    }
    if (size / kTextStep * kTextStep > kLargestKeptText) return;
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

char* store_begin_read(LineStore* store, size_t least, size_t wanted, size_t* room) {
    *room = 0;
    if (allocation_should_fail() || !reserve_read_ranges(store, 1)) return nullptr;
    char* start;
    const size_t rest = static_cast<size_t>(store->textEnd - store->textCursor);
    if (rest >= wanted && rest >= least) {
        // What is left of the text block holds it all.
        start = store->textCursor;
        *room = rest;
        store->textCursor = store->textEnd;
    } else {
        start = obtain_room(store, least, wanted, room);
        if (!start) return nullptr;
    }
    store->readStart = start;
    store->readEnd = start + *room;
    return start;
}

char* store_continue_read(LineStore* store, char* used, size_t keep, size_t least, size_t wanted, size_t* room) {
    *room = 0;
    if (allocation_should_fail() || !reserve_read_ranges(store, 2)) return nullptr;
    char* fresh = obtain_room(store, least, wanted, room);
    if (!fresh) return nullptr;
    add_read_range(store, store->readStart, used);
    std::memcpy(fresh, used, keep);
    keep_rest(store, used, static_cast<size_t>(store->readEnd - used));
    store->readStart = fresh;
    store->readEnd = fresh + *room;
    return fresh;
}

void store_end_read(LineStore* store, char* used) {
    add_read_range(store, store->readStart, used);
    // The larger of what is left of the room and of the text block goes on
    // as the text block.
    const size_t tail = static_cast<size_t>(store->readEnd - used);
    const size_t rest = static_cast<size_t>(store->textEnd - store->textCursor);
    if (tail > rest) {
        keep_rest(store, store->textCursor, rest);
        store->textCursor = used;
        store->textEnd = store->readEnd;
    } else {
        keep_rest(store, used, tail);
    }
    store->readStart = store->readEnd = nullptr;
}

TextLine* store_take_lines(LineStore* store, size_t wanted, size_t expected, size_t* got) {
    *got = 0;
    if (allocation_should_fail()) return nullptr;
    size_t room = static_cast<size_t>(store->nodeEnd - store->nodeCursor) / sizeof(TextLine);
    if (room == 0) {
        size_t bytes = 0;
        if (expected) {
            bytes = expected * sizeof(TextLine) + sizeof(BlockHeader);
            if (bytes > kLargestLoadBlock) bytes = kLargestLoadBlock;
            bytes = block_size_for(bytes);
        }
        if (!refill_nodes(store, sizeof(TextLine), bytes)) return nullptr;
        room = static_cast<size_t>(store->nodeEnd - store->nodeCursor) / sizeof(TextLine);
    }
    const size_t count = room < wanted ? room : wanted;
    auto* lines = reinterpret_cast<TextLine*>(store->nodeCursor);
    store->nodeCursor += count * sizeof(TextLine);
    *got = count;
    return lines;
}

void store_return_lines(LineStore* store, TextLine* first, size_t count) {
    if (reinterpret_cast<char*>(first + count) == store->nodeCursor) {
        store->nodeCursor = reinterpret_cast<char*>(first);
        return;
    }
    for (size_t i = 0; i < count; ++i) store_free_line(store, first + i);
}

TextLine* store_line_block(LineStore* store, size_t count) {
    if (count > SIZE_MAX / sizeof(TextLine)) return nullptr;
    NodeBlock* block = new_node_block(store, count);
    return block ? block->nodes : nullptr;
}

void store_drop_line_block(LineStore* store, TextLine* lines) {
    NodeBlock* block = node_block_of(lines);
    for (NodeBlock** link = &store->nodeBlocks; *link; link = &(*link)->next) {
        if (*link != block) continue;
        *link = block->next;
        store->bytesHeld -= block->count * sizeof(TextLine);
        give_back_node_block(block);
        return;
    }
}

MessageId store_failure(const LineStore* store) {
    return store && store->numbersRanOut ? MSG_TOO_MANY_LINES : MSG_RAN_OUT_OF_MEMORY;
}

MessageId store_set_record(LineStore* store, const char* text, char* record) {
    if (!grow_records(store)) return MSG_RAN_OUT_OF_MEMORY;
    Records& records = *store->records;
    size_t at = record_home(records, text);
    while (records.slots[at].text && records.slots[at].text != text) at = next_slot(records, at);
    RecordSlot& slot = records.slots[at];
    if (!slot.text) {
        slot = RecordSlot{text, record};
        ++records.count;
    } else if (slot.record != record) {
        char* old = slot.record;
        slot.record = record;
        if (old != kMarkRecord) store_free_text(store, old);
    }
    return MSG_NONE;
}

char* store_record(const LineStore* store, const char* text) {
    const RecordSlot* slot = find_record(store->records, text);
    return slot ? slot->record : nullptr;
}

char* store_take_record(LineStore* store, const char* text) {
    RecordSlot* slot = find_record(store->records, text);
    if (!slot) return nullptr;
    char* record = slot->record;
    remove_record_slot(*store->records, slot);
    return record;
}

bool store_has_records(const LineStore* store) { return store->records && store->records->count; }

void store_prefetch_record(const LineStore* store, const char* text) {
    const Records* records = store->records;
    if (records && records->count) __builtin_prefetch(records->slots + record_home(*records, text));
}

// ---- what few lines carry beside their node ----------------------------------------------

namespace {

LineStore* store_of(const TextLine* line) { return static_cast<LineStore*>(node_block_of(line)->owner); }

size_t command_home(const Commands& commands, const TextLine* line) {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>((static_cast<unsigned __int128>(key) * commands.capacity) >> 64);
}

CommandSlot* find_command(const Commands& commands, const TextLine* line) {
    if (!commands.count) return nullptr;
    for (size_t at = command_home(commands, line);; at = at + 1 == commands.capacity ? 0 : at + 1) {
        CommandSlot& slot = commands.slots[at];
        if (slot.line == line) return &slot;
        if (!slot.line) return nullptr;
    }
}

void put_command(Commands& commands, const TextLine* line, LineCommand* record) {
    size_t at = command_home(commands, line);
    while (commands.slots[at].line) at = at + 1 == commands.capacity ? 0 : at + 1;
    commands.slots[at] = CommandSlot{line, record};
    ++commands.count;
}

bool grow_commands(LineStore* store) {
    Commands& commands = store->commands;
    if (commands.slots && (commands.count + 1) * 4 <= commands.capacity * 3) return true;
    const size_t capacity = commands.capacity ? commands.capacity * 2 : 16;
    CommandSlot* slots = nullptr;
    if (allocate_zeroed(&slots, capacity * sizeof(CommandSlot))) return false;
    CommandSlot* old = commands.slots;
    const size_t oldCapacity = commands.capacity;
    commands = Commands{slots, capacity, 0};
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].line) put_command(commands, old[i].line, old[i].record);
    }
    release(old);
    store->bytesHeld += (capacity - oldCapacity) * sizeof(CommandSlot);
    return true;
}

// Empties a slot; the entries after it that were pushed on by it move back.
void remove_command_slot(Commands& commands, CommandSlot* slot) {
    size_t hole = static_cast<size_t>(slot - commands.slots);
    const auto next = [&](size_t at) { return at + 1 == commands.capacity ? 0 : at + 1; };
    const auto between = [&](size_t from, size_t to) { return to >= from ? to - from : to + commands.capacity - from; };
    for (size_t at = next(hole); commands.slots[at].line; at = next(at)) {
        const size_t home = command_home(commands, commands.slots[at].line);
        if (between(home, at) >= between(hole, at)) {
            commands.slots[hole] = commands.slots[at];
            hole = at;
        }
    }
    commands.slots[hole] = CommandSlot{nullptr, nullptr};
    --commands.count;
}

}  // namespace

LineCommand* find_line_command(const TextLine* line) {
    const LineStore* store = store_of(line);
    if (!store) return nullptr;
    const CommandSlot* slot = find_command(store->commands, line);
    return slot ? slot->record : nullptr;
}

MessageId set_line_command(TextLine* line, LineCommand* record) {
    LineStore* store = store_of(line);
    if (!store) return record ? MSG_RAN_OUT_OF_MEMORY : MSG_NONE;
    Commands& commands = store->commands;
    if (CommandSlot* slot = line->has_line_command() ? find_command(commands, line) : nullptr) {
        if (record) {
            slot->record = record;
        } else {
            remove_command_slot(commands, slot);
            line->mark_line_command(false);
        }
        return MSG_NONE;
    }
    if (!record) {
        line->mark_line_command(false);
        return MSG_NONE;
    }
    if (!grow_commands(store)) return MSG_RAN_OUT_OF_MEMORY;
    put_command(commands, line, record);
    line->mark_line_command(true);
    return MSG_NONE;
}

uint32_t journal_id(const TextLine* line) {
    const NodeBlock* block = node_block_of(line);
    return block->journalIds ? block->journalIds[line - block->nodes] : 0;
}

bool set_journal_id(TextLine* line, uint32_t id) {
    NodeBlock* block = node_block_of(line);
    if (!block->journalIds) {
        if (!id) return true;
        const size_t count = block->count;
        if (!block->owner || allocation_should_fail()) return false;
        block->journalIds = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
        if (!block->journalIds) return false;
        auto* store = static_cast<LineStore*>(block->owner);
        store->journalIds = true;
        store->bytesHeld += count * sizeof(uint32_t);
    }
    block->journalIds[line - block->nodes] = id;
    return true;
}

size_t store_bytes(const LineStore* store) { return store ? store->bytesHeld + sizeof(LineStore) : 0; }

}  // namespace pled
