#pragma once
// The byte scan loading shares: which bytes of the text it must look at, found
// 64 at a time.

#include <cstddef>
#include <cstdint>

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

}  // namespace pled::load_scan
