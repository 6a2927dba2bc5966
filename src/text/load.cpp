#include "text/load.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files.h"
#include "text/lines.h"

namespace pled {

namespace {

// A file is read in large blocks, but every rule that depends on the read
// chunk (where a line without a line end is cut, when the size limit stops
// the read) is kept as if each read filled the line buffer from the start of
// the unfinished line: those chunk ends are worked out while scanning.
// Reads begin small, so that a small file costs little memory, and grow once
// a read fills its block.
constexpr size_t kFirstReadSize = 64 * 1024;
constexpr size_t kReadSize = 1024 * 1024;
size_t readSizeForTests = 0;

enum LineEndsSeen : uint8_t { ENDS_LF = 1, ENDS_CRLF = 2, ENDS_OTHER = 4 };

constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
constexpr unsigned char CTRL_Z = 26;

bool blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// The bytes loading must look at are 0, tab, LF, CR, Ctrl-Z and 255; other
// control characters are passed on to the scan too, which leaves them alone.
// Adding 1 turns all of them into the bytes 0 to Ctrl-Z + 1.
bool wanted(unsigned char c) { return static_cast<unsigned char>(c + 1) <= CTRL_Z + 1; }

#if defined(__SSE2__)
unsigned wanted_mask(const unsigned char* bytes) {
    const __m128i chunk = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_set1_epi8(1));
    const __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(CTRL_Z + 1)), chunk);
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// The index of the next wanted byte at or after `pos`, or `end`.
size_t next_special(const unsigned char* bytes, size_t pos, size_t end) {
#if defined(__SSE2__)
    while (pos + 16 <= end) {
        if (const unsigned mask = wanted_mask(bytes + pos)) return pos + static_cast<size_t>(std::countr_zero(mask));
        pos += 16;
    }
#endif
    while (pos < end && !wanted(bytes[pos])) ++pos;
    return pos;
}

// The bytes of a window that next_special would stop on, one bit each.
constexpr size_t kWindow = 64;

uint64_t special_mask(const unsigned char* bytes) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    for (size_t i = 0; i < kWindow; i += 16) mask |= static_cast<uint64_t>(wanted_mask(bytes + i)) << i;
#else
    for (size_t i = 0; i < kWindow; ++i) {
        if (wanted(bytes[i])) mask |= uint64_t{1} << i;
    }
#endif
    return mask;
}

struct Reader {
    FileHandle file;
    unsigned char* buffer;
    size_t capacity;
    size_t readSize;
    size_t largeReadSize;  // what readSize grows to; 0 when it stays
    bool ownBuffer;
    uint64_t base;        // file offset of buffer[0]
    size_t avail;         // bytes in the buffer
    uint64_t lineStart;   // file offset where the line being collected begins
    uint64_t chunkStart;  // file offset where the current read chunk begins
    uint64_t chunkEnd;
    unsigned char pendingEnd;  // a line end that ended the data read so far
    bool zeroSeen;
    bool tabSeen;
    uint8_t ends;
    bool limited;
    uint64_t limit;
    TextLine* last;       // the line inserted last
    // Lines found but not inserted yet; their texts are in the buffer, which
    // keeps them until the next read.
    static constexpr size_t kBatch = 256;
    LineSpan batch[kBatch];
    size_t batched;
};

MessageId insert_batch(Reader& r) {
    if (r.batched == 0) return MSG_NONE;
    TextLine* following = r.last->next;
    const MessageId result = insert_lines_after(r.last, r.batch, r.batched, LINE_TEXT);
    r.batched = 0;
    if (result) return result;
    r.last = following->prev;
    return MSG_NONE;
}

MessageId add_line(Reader& r, size_t from, size_t to, bool cutBlanks) {
    const char* text = reinterpret_cast<const char*>(r.buffer);
    if (cutBlanks) {
        while (to > from && blank_or_tab(text[to - 1])) --to;
    }
    r.batch[r.batched++] = LineSpan{text + from, to - from};
    return r.batched == Reader::kBatch ? insert_batch(r) : MSG_NONE;
}

// After a line end at `pos - 1`: the other one of CR and LF directly after it
// belongs to the same line end.
size_t take_second_half(Reader& r, size_t pos, unsigned char end) {
    const unsigned char next = r.buffer[pos];
    if ((next == CR || next == LF) && next != end) {
        r.ends |= end == CR ? ENDS_CRLF : ENDS_OTHER;
        ++r.lineStart;
        return pos + 1;
    }
    r.ends |= end == LF ? ENDS_LF : ENDS_OTHER;
    return pos;
}

// The end of a full read chunk. A line that fills the whole chunk is cut at
// its last run of blanks, or after the longest line when it has none; then the
// size limit is checked against all bytes read so far.
MessageId end_chunk(Reader& r) {
    uint64_t next = r.lineStart < r.chunkEnd ? r.lineStart : r.chunkEnd;
    if (next == r.chunkStart) {
        const size_t first = static_cast<size_t>(r.chunkStart - r.base);
        const size_t end = static_cast<size_t>(r.chunkEnd - r.base);
        const char* text = reinterpret_cast<const char*>(r.buffer);
        size_t blank = end;
        while (blank > first && !blank_or_tab(text[blank - 1])) --blank;
        size_t runStart = blank > first ? blank - 1 : first;
        while (runStart > first && blank_or_tab(text[runStart - 1])) --runStart;
        if (blank > first && runStart > first) {
            if (MessageId result = add_line(r, first, runStart, false)) return result;
            r.lineStart = r.base + blank;
        } else {
            if (MessageId result = add_line(r, first, first + MAX_LINE, false)) return result;
            r.lineStart = r.chunkStart + MAX_LINE;
        }
        next = r.lineStart;
    }
    if (r.limited && r.chunkEnd > r.limit) return MSG_FILE_TRUNCATED;
    r.chunkStart = next;
    r.chunkEnd = next + READ_CHUNK;
    return MSG_NONE;
}

// Takes the byte the scan stopped on; returns where the scan goes on.
size_t take_byte(Reader& r, size_t at, MessageId& result) {
    unsigned char* bytes = r.buffer;
    size_t pos = at + 1;
    const unsigned char c = bytes[at];
    if (c == LF || c == CR) {
        if ((result = add_line(r, static_cast<size_t>(r.lineStart - r.base), at, true))) return pos;
        r.lineStart = r.base + pos;
        if (pos < r.avail) {
            pos = take_second_half(r, pos, c);
        } else {
            r.pendingEnd = c;
        }
    } else if (c == 0xFF) {
        bytes[at] = ' ';
    } else if (c == 0) {
        bytes[at] = '.';
        r.zeroSeen = true;
    } else if (c == '\t') {
        r.tabSeen = true;
    } else if (c == CTRL_Z && r.base + at != r.lineStart) {
        // Ctrl-Z ends the line before it and begins the next one.
        if ((result = add_line(r, static_cast<size_t>(r.lineStart - r.base), at, true))) return pos;
        r.lineStart = r.base + at;
    }
    return pos;
}

// Scans the bytes from `pos` to the end of the data in the buffer, ending
// each read chunk on the way.
MessageId scan(Reader& r, size_t pos) {
    unsigned char* bytes = r.buffer;
    for (;;) {
        const uint64_t toChunkEnd = r.chunkEnd - r.base;
        const size_t stop = toChunkEnd < r.avail ? static_cast<size_t>(toChunkEnd) : r.avail;
        MessageId result = MSG_NONE;
        while (pos < stop) {
            if (stop - pos >= kWindow) {
                const size_t window = pos;
                uint64_t mask = special_mask(bytes + window);
                pos = window + kWindow;
                while (mask) {
                    const size_t next = take_byte(r, window + static_cast<size_t>(std::countr_zero(mask)), result);
                    if (result) return result;
                    if (next >= window + kWindow) {
                        pos = next;
                        break;
                    }
                    mask &= ~uint64_t{0} << (next - window);
                }
            } else {
                const size_t at = next_special(bytes, pos, stop);
                if (at == stop) break;
                pos = take_byte(r, at, result);
                if (result) return result;
            }
        }
        if (r.chunkEnd > r.base + r.avail) return MSG_NONE;
        if ((result = end_chunk(r))) return result;
    }
}

// A larger buffer for the rest of a file that is not small; without one the
// small buffer does.
void grow_buffer(Reader& r) {
    const size_t capacity = LINE_BUFFER + r.largeReadSize;
    if (void* larger = std::realloc(r.buffer, capacity)) {
        r.buffer = static_cast<unsigned char*>(larger);
        r.capacity = capacity;
        r.readSize = r.largeReadSize;
    }
    r.largeReadSize = 0;
}

MessageId read_all(Reader& r) {
    for (;;) {
        // The lines found go in before the buffer is used again; only the
        // unfinished line is kept, and it moves to the start of the buffer.
        if (MessageId result = insert_batch(r)) return result;
        const size_t keep = static_cast<size_t>(r.base + r.avail - r.lineStart);
        if (keep && r.lineStart != r.base) {
            std::memmove(r.buffer, r.buffer + (r.lineStart - r.base), keep);
        }
        r.base = r.lineStart;
        r.avail = keep;
        size_t want = r.capacity - keep;
        if (want > r.readSize) want = r.readSize;
        const long got = file_read(r.file, r.buffer + keep, want);
        if (got == static_cast<long>(want) && r.largeReadSize) grow_buffer(r);
        if (got < 0) return MSG_READ_FROM_FILE_ERROR;
        if (got == 0) {
            if (r.pendingEnd) r.ends |= r.pendingEnd == LF ? ENDS_LF : ENDS_OTHER;
            // What follows the last line end is the last line, trailing blanks and all.
            if (keep) return add_line(r, 0, keep, false);
            return MSG_NONE;
        }
        r.avail = keep + static_cast<size_t>(got);
        size_t pos = keep;
        if (r.pendingEnd) {
            pos = take_second_half(r, pos, r.pendingEnd);
            r.pendingEnd = 0;
        }
        if (MessageId result = scan(r, pos)) return result;
    }
}

// Reads the whole file; the lines found before a failure stay.
MessageId read_lines(Reader& r) {
    const MessageId result = read_all(r);
    const MessageId inserted = insert_batch(r);
    return inserted ? inserted : result;
}

uint8_t line_end_kind(uint8_t seen) {
    switch (seen) {
        case 0: return LINE_END_NONE;
        case ENDS_LF: return LINE_END_LF;
        case ENDS_CRLF: return LINE_END_CRLF;
        default: return LINE_END_MIXED;
    }
}

}  // namespace

void set_load_read_size(size_t bytes) { readSizeForTests = bytes; }

MessageId read_file_into_lines(const char* fileName, TextLine* after) {
    return read_file_into_lines(fileName, after, nullptr);
}

MessageId read_file_into_lines(const char* fileName, TextLine* after, uint8_t* lineEnds) {
    const bool expandTabs = !(editor.displayFlags & KEEP_TABS_ONCE);
    editor.displayFlags &= ~KEEP_TABS_ONCE;
    if (lineEnds) *lineEnds = LINE_END_NONE;

    const FileHandle file = file_open_read(fileName);
    if (file == NO_FILE) return MSG_FILE_NOT_FOUND;

    Reader r{};
    r.file = file;
    r.readSize = readSizeForTests ? readSizeForTests : kFirstReadSize;
    r.largeReadSize = readSizeForTests ? 0 : kReadSize;
    r.capacity = LINE_BUFFER + r.readSize;
    r.buffer = static_cast<unsigned char*>(std::malloc(r.capacity));
    r.ownBuffer = r.buffer != nullptr;
    if (!r.ownBuffer) {
        // Without a block of its own the editor's read buffer does, more slowly.
        r.buffer = reinterpret_cast<unsigned char*>(editor.readBuffer);
        r.capacity = WORK_BUFFER_SIZE;
        r.largeReadSize = 0;
    }
    r.chunkEnd = READ_CHUNK;
    r.limited = !(editor.optionFlags & NO_SIZE_LIMIT);
    r.limit = editor.fileSizeLimit;
    r.last = after;

    MessageId result = r.buffer ? read_lines(r) : MSG_RAN_OUT_OF_MEMORY;
    if (r.ownBuffer) std::free(r.buffer);
    if (file_close(file) != 0 && result != MSG_RAN_OUT_OF_MEMORY) result = MSG_READ_FROM_FILE_ERROR;
    if (lineEnds) *lineEnds = line_end_kind(r.ends);

    if (result == MSG_RAN_OUT_OF_MEMORY || result == MSG_READ_FROM_FILE_ERROR ||
        result == MSG_FILE_TRUNCATED) {
        return result;
    }
    // Zero bytes were replaced, and the tabs are left as they are then.
    if (r.zeroSeen) return MSG_UNPRINTABLE_DATA;
    if (expandTabs && r.tabSeen) {
        editor.messageId = MSG_NONE;
        tab_out();
        return editor.messageId ? editor.messageId : MSG_TABS_EXPANDED;
    }
    return result;
}

}  // namespace pled
