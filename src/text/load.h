#pragma once
// Making, filling, emptying, reloading and closing ring items.

#include <cstddef>
#include <cstdint>

#include "core/state.h"

namespace pled {

MessageId read_file_into_lines(const char* fileName, TextLine* after);

// What a load found out about the file besides its lines.
struct LoadDetails {
    uint8_t lineEnds;  // LineEndKind that saving writes back
    bool mixedEnds;    // the lines were not all ended alike; lineEnds is the most used
};
MessageId read_file_into_lines(const char* fileName, TextLine* after, LoadDetails* details);

// The same for `size` bytes that lie in memory (a text read from standard
// input): the loading rules are those of a file, the size limit among them.
MessageId read_bytes_into_lines(const char* bytes, size_t size, TextLine* after, LoadDetails* details);

// The bytes of a line end of the given LineEndKind (the platform's line end
// of a new file for none).
const char* line_end_bytes(uint8_t kind);

// Draws the loading title. Lines draw nothing themselves: whoever opens an
// item passes the drawing, and it runs once the new item is current and
// before its file is read.
using ShowLoading = void (*)();

MessageId open_item(const char* fileName, bool editMode, bool emptyOnly,
                    ShowLoading showLoading = nullptr);

// Opens an item without a file name holding the bytes given (the text read
// from standard input). It is saved only under a name (SAVE name, or NAME
// first) and never reloaded; otherwise it is an item like any other.
MessageId open_text_item(const char* bytes, size_t size, bool editMode, ShowLoading showLoading = nullptr);

// True for an item that has no file name yet.
inline bool item_is_unnamed(const RingItem* item) { return !item->fileName || item->fileName[0] == '\0'; }

enum CloseOptions : int { CLOSE_PLAIN = 0, CLOSE_EMPTY = 1, CLOSE_RELOAD = 2 };
int close_item(int options, ShowLoading showLoading = nullptr);

// Whether the program ends when its last item is closed (the full program;
// not the tests, which run many sessions in one process). Then the memory of
// the last item, and of every item closed once the end is asked for, is left
// for the end of the process to take back whole, so that leaving costs no
// time; its recovery file goes all the same. Otherwise the lines of a large
// closed item are given back behind the editor (platform/threads.h), so that
// no key waits for them.
void end_program_with_last_item(bool ends);

// Expands the tab characters of every text line of the current item (stops
// every 8 columns); lines that grow past the longest line are carried over.
// Returns 0 or a MessageId (10 when lines were carried over, 1 out of memory).
MessageId tab_out();

// Test-only: the most bytes one read of a file asks for (0 = the normal size).
// Whatever the size, lines are cut and the size limit is checked exactly as if
// the file were read a line buffer at a time. With a size set, the texts are
// also read into rooms as small as can be, so that lines often cross from one
// room to the next.
void set_load_read_size(size_t bytes);
// Test-only: read any file that may be read in parts at once in parts of this
// many bytes (0 = the normal choice), so that small files use many parts; and
// how many parts the last load used (0: it read line by line).
void set_load_part_size(size_t bytes);
int load_parts_used();
// Test-only: the most lines a load puts into an item (0 = MAX_LOADED_LINES).
void set_load_line_limit(size_t lines);
// Test-only: called after each read of a file while it is loaded (after all
// of them when it is read in parts), so that a test can change the file
// meanwhile; null for none.
void set_load_read_hook(void (*hook)());

}  // namespace pled
