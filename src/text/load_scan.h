#pragma once
// The byte scan loading shares: which bytes of the text it must look at, found
// 64 at a time.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/messages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pled::load_scan {

// The line ends counted, by kind.
enum EndCount : int { COUNT_LF, COUNT_CRLF, COUNT_CR, COUNT_LFCR, END_COUNTS };

inline constexpr unsigned char CR = '\r';
inline constexpr unsigned char LF = '\n';
inline constexpr unsigned char CTRL_Z = 26;

inline bool blank_or_tab(unsigned char c) { return c == ' ' || c == '\t'; }

// The bytes loading must look at are 0, tab, LF, CR, Ctrl-Z and 255; other
// control characters are passed on to the scan too, which leaves them alone.
// Adding 1 turns all of them into the bytes 0 to Ctrl-Z + 1.
inline bool wanted(unsigned char c) { return static_cast<unsigned char>(c + 1) <= CTRL_Z + 1; }

// The bytes of a window the scan must look at, one bit each.
inline constexpr size_t kWindow = 64;

#if defined(__SSE2__)
inline uint64_t special_bits(const unsigned char* bytes) {
    const __m128i chunk = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_set1_epi8(1));
    const __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(CTRL_Z + 1)), chunk);
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

inline uint64_t special_mask(const unsigned char* bytes) {
#if defined(__SSE2__)
    return special_bits(bytes) | special_bits(bytes + 16) << 16 | special_bits(bytes + 32) << 32 |
           special_bits(bytes + 48) << 48;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < kWindow; ++i) {
        if (wanted(bytes[i])) mask |= uint64_t{1} << i;
    }
    return mask;
#endif
}

// The same for the last `count` (< kWindow) bytes of the data.
inline uint64_t special_mask_short(const unsigned char* bytes, size_t count) {
    uint64_t mask = 0;
    for (size_t i = 0; i < count; ++i) {
        if (wanted(bytes[i])) mask |= uint64_t{1} << i;
    }
    return mask;
}

// The bits of the bytes equal to `value` in a window of kWindow bytes.
inline uint64_t byte_mask(const unsigned char* bytes, unsigned char value) {
#if defined(__SSE2__)
    const __m128i wantedByte = _mm_set1_epi8(static_cast<char>(value));
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wantedByte))))
                << (16 * part);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < kWindow; ++i) {
        if (bytes[i] == value) mask |= uint64_t{1} << i;
    }
    return mask;
#endif
}

inline size_t cut_blanks(const unsigned char* bytes, size_t from, size_t to) {
    while (to > from && blank_or_tab(bytes[to - 1])) --to;
    return to;
}

// What the byte rules found so far; carried from one call of cut_lines to
// the next.
struct ScanNotes {
    size_t lineStart;  // where the line being collected begins, in the bytes
    uint64_t ends[END_COUNTS];
    bool zeroSeen;
    bool bytesChanged;  // a byte 255 made a blank (or, for the caller, more)
    bool tabSeen;
};

// The byte rules of loading, over bytes[pos, end) of a text that lies in
// memory, for both the whole-file read and the read in parts: CR, LF and
// either of their pairs end a line, whose trailing blanks and tabs are cut
// and whose terminator goes where they or the line end began; a zero byte
// becomes '.', a byte 255 a blank; a tab is noted; a Ctrl-Z inside a line is
// handed to the caller. `Lines` derives from ScanNotes and gives:
//   MessageId reached(size_t at)  before each byte the rules look at;
//   MessageId line(char* text)    a line, ended in place;
//   MessageId ctrl_z(size_t at)   a Ctrl-Z after the start of a line;
//   kDataGoesOn                   more bytes may follow `end`: a line end as
//                                 the last byte is kept in pendingEnd, since
//                                 its other half may come next.
// A hook that returns other than 0 stops the cut with that result.
template <class Lines>
inline MessageId cut_lines(unsigned char* bytes, size_t pos, size_t end, Lines& lines) {
    while (pos < end) {
        const size_t window = pos;
        uint64_t mask;
        if (end - pos >= kWindow) {
            mask = special_mask(bytes + pos);
            pos += kWindow;
        } else {
            mask = special_mask_short(bytes + pos, end - pos);
            pos = end;
        }
        while (mask) {
            const size_t at = window + static_cast<size_t>(std::countr_zero(mask));
            mask &= mask - 1;
            if (MessageId result = lines.reached(at)) [[unlikely]] return result;
            const unsigned char c = bytes[at];
            if (c == LF || c == CR) [[likely]] {
                size_t to = at;
                if (to > lines.lineStart && blank_or_tab(bytes[to - 1])) [[unlikely]] {
                    to = cut_blanks(bytes, lines.lineStart, to - 1);
                }
                bytes[to] = '\0';
                if (MessageId result = lines.line(reinterpret_cast<char*>(bytes + lines.lineStart))) return result;
                size_t next = at + 1;
                lines.lineStart = next;
                if constexpr (Lines::kDataGoesOn) {
                    if (next == end) [[unlikely]] {
                        lines.pendingEnd = c;
                        continue;
                    }
                }
                if (next < end && bytes[next] == (c ^ (CR ^ LF))) {
                    ++lines.ends[c == CR ? COUNT_CRLF : COUNT_LFCR];
                    lines.lineStart = ++next;
                    // The second half is the next byte to look at, in this
                    // window or as the first of the next one.
                    if (next - window <= kWindow) {
                        mask &= mask - 1;
                    } else {
                        pos = next;
                    }
                } else {
                    ++lines.ends[c == LF ? COUNT_LF : COUNT_CR];
                }
            } else if (c == 0) {
                bytes[at] = '.';
                lines.zeroSeen = true;
            } else if (c == 0xFF) {
                bytes[at] = ' ';
                lines.bytesChanged = true;
            } else if (c == '\t') {
                lines.tabSeen = true;
            } else if (c == CTRL_Z && at != lines.lineStart) {
                if (MessageId result = lines.ctrl_z(at)) return result;
            }
        }
    }
    return MSG_NONE;
}

}  // namespace pled::load_scan
