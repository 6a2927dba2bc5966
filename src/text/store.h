#pragma once
// The memory of one ring item's lines: line nodes and texts are carved from
// large blocks instead of one heap allocation each, and the memory of deleted
// and replaced lines is used again. Closing the item frees it all at once.

#include <cstddef>

#include "core/state.h"

namespace pled {

MessageId create_line_store(LineStore** out);
void destroy_line_store(LineStore* store);

// A zeroed line node, or null when memory ran out.
TextLine* store_new_line(LineStore* store);
void store_free_line(LineStore* store, TextLine* line);

// A text block of `bytes` bytes (not initialised), or null.
char* store_new_text(LineStore* store, size_t bytes);
// A copy of `length` bytes with a terminator, or null.
char* store_copy_text(LineStore* store, const char* text, size_t length);
// Gives a text block back. Its size is taken from the text it holds, so a text
// shortened in place is still given back safely.
void store_free_text(LineStore* store, char* text);

// For many lines at once (loading a file): `count` zeroed nodes in a row, and
// room for many texts in a row, each of which then takes store_text_size of
// its length + 1 and may be given back on its own. Null when memory ran out.
TextLine* store_new_lines(LineStore* store, size_t count);
char* store_new_texts(LineStore* store, size_t bytes);
size_t store_text_size(size_t bytes);

// Loading a file reads its bytes straight into the store and cuts them into
// texts where they lie, each ended by a zero byte in place of its line end, so
// that no text needs a second copy. store_begin_read hands out room for at
// least `least` bytes, `wanted` where it can, and *room tells how much. Only
// the reader uses that room until store_end_read; other texts come from
// elsewhere meanwhile. When the room is full, store_continue_read keeps the
// texts up to `used`, hands out new room, and copies the `keep` bytes at `used`
// (the line not finished yet) to its start; null leaves the old room open.
// store_end_read keeps the texts up to `used` and takes back what is after it.
// Texts read in place may be given back with store_free_text like any other.
char* store_begin_read(LineStore* store, size_t least, size_t wanted, size_t* room);
char* store_continue_read(LineStore* store, char* used, size_t keep, size_t least, size_t wanted, size_t* room);
void store_end_read(LineStore* store, char* used);

// Line nodes in a row for filling many lines at once: up to `wanted` of them,
// not initialised; *got (at least 1) tells how many. A new block is made for
// about `expected` nodes (0: the usual size). Null when memory ran out.
TextLine* store_take_lines(LineStore* store, size_t wanted, size_t expected, size_t* got);
// Gives back the `count` nodes at `first`, the unused end of the run taken last.
void store_return_lines(LineStore* store, TextLine* first, size_t count);

// A block of its own for `count` line nodes in a row, not initialised and not
// touched, so that several threads can fill parts of it at once; null when
// memory ran out. store_drop_line_block gives back a block that was not used.
TextLine* store_line_block(LineStore* store, size_t count);
void store_drop_line_block(LineStore* store, TextLine* lines);

// A text may have a record: another text of the store, which belongs to it
// and goes when it is given back, or kMarkRecord, which owns nothing
// (text/tabs.h says what saving makes of them). Texts without one cost
// nothing; the table of records is made with the first.
extern char kMarkRecord[];
// Gives `text` the record, in place of one it had. Returns 0, or 1 when memory
// ran out (the record then belongs to no text).
MessageId store_set_record(LineStore* store, const char* text, char* record);
// The record of `text`, or null.
char* store_record(const LineStore* store, const char* text);
// Takes the record from `text` and gives it to the caller; null when it had none.
char* store_take_record(LineStore* store, const char* text);
bool store_has_records(const LineStore* store);
// Asks for the memory where the record of `text` would be, ahead of a walk.
void store_prefetch_record(const LineStore* store, const char* text);

// Why the last block of nodes could not be had: MSG_TOO_MANY_LINES when the
// numbers nodes know each other by ran out (core/line_nodes.h), else
// MSG_RAN_OUT_OF_MEMORY.
MessageId store_failure(const LineStore* store);

// Bytes the store holds from the system (for measurements).
size_t store_bytes(const LineStore* store);

// Where the stores take their blocks from. By default they come from the C++
// heap; another source may back large blocks with huge pages, which the load
// benchmark compares (they fill fast only with memory freed moments before).
// Blocks must be aligned to 16 bytes at least; `bytes`
// given back is the size that was obtained. Each block goes back to the source
// it came from, so the source may be changed at any time.
struct BlockSource {
    void* (*obtain)(size_t bytes);            // null when memory ran out
    void (*give_back)(void* block, size_t bytes);
};
void set_block_source(const BlockSource& source);
// The heap source (the default).
BlockSource heap_block_source();

}  // namespace pled
