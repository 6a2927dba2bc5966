#include "search/engine.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/helpers.h"
#include "screen/panel.h"
#include "platform/threads.h"
#include "search/regex.h"
#include "text/characters.h"
#include "text/journal.h"
#include "text/lines.h"

namespace pled {
namespace {

// ---- character classes ------------------------------------------------------------

constexpr unsigned char upper_of(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

struct UpperTable {
    unsigned char map[256];
    constexpr UpperTable() : map() {
        for (int c = 0; c < 256; ++c) map[c] = upper_of(static_cast<unsigned char>(c));
    }
};
constexpr UpperTable kUpper;

bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(unsigned char c) { return is_lower(c) || is_upper(c); }
bool is_printable(unsigned char c) { return c >= 32 && c < 127; }
bool is_word_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_'; }

bool is_picture_class(unsigned char p) { return std::strchr("=#@<>$-.%^", p) && p != 0; }

bool in_picture_class(unsigned char p, unsigned char c) {
    switch (p) {
        case '=': return true;
        case '#': return is_digit(c);
        case '@': return is_letter(c);
        case '<': return is_lower(c);
        case '>': return is_upper(c);
        case '$': return is_printable(c) && c != ' ' && !is_letter(c) && !is_digit(c);
        case '-': return is_printable(c) && c != ' ' && !is_digit(c);
        case '.': return c < 128 && !is_printable(c);
        case '%': return c >= 128 && c <= 254;
        case '^': return c >= 33 && c <= 254;
        default: return false;
    }
}

// ---- the pattern of one search ----------------------------------------------------

enum CompareResult : int { COMPARE_MATCH, COMPARE_MISMATCH, COMPARE_TEXT_ENDED };

// What one search compares against, taken from the search state once.
struct Pattern {
    const unsigned char* chars;  // searchText for a picture or ASIS, else searchUpper
    int length;
    bool picture;
    bool regex;                  // the compiled expression is matched instead
    bool exact;                  // ASIS or bytes: compared as typed
    bool wordOnly;
    bool backward;
    bool blankString;
    bool singleColumn;
    int left;
    int right;
    // The quick way forwards: the first pattern character is a plain
    // character that only a character of the text can match, so the scan
    // for it can run over the text alone.
    bool quickFirst;
    unsigned char first;         // lower-case when the scan folds the case
    bool foldFirst;
    // The scan looks for the first few pattern characters at once, as many of
    // them as only a character of the text can match (at least the first).
    int scanCount;
    unsigned char scanChars[4];  // lower-case where the scan folds the case
    bool scanFold[4];
};

// A plain pattern character that only a character of the text can match.
bool literal_in_text(const Pattern& p, unsigned char c) { return c != ' ' && !(p.picture && is_picture_class(c)); }

// More characters looked for at once narrow the scan less than they cost.
constexpr int kScanMost = 2;

Pattern take_pattern(const SearchState& s) {
    Pattern p{};
    p.picture = s.searchPicture;
    p.regex = s.searchRegex;
    p.exact = s.asis || s.searchBytes;
    p.chars = reinterpret_cast<const unsigned char*>((p.picture || p.exact) ? s.searchText : s.searchUpper);
    p.length = s.searchLength;
    p.wordOnly = s.wordOnly;
    p.backward = s.backward;
    p.blankString = s.blankString;
    p.singleColumn = s.singleColumn;
    p.left = s.leftColumn;
    p.right = s.rightColumn;
    const unsigned char c = p.chars[0];
    p.quickFirst = !p.regex && p.length > 0 && literal_in_text(p, c);
    p.foldFirst = !p.exact && is_letter(c);
    p.first = p.foldFirst ? static_cast<unsigned char>(c | 0x20) : c;
    p.scanCount = 0;
    while (p.quickFirst && p.scanCount < kScanMost && p.scanCount < p.length && literal_in_text(p, p.chars[p.scanCount])) {
        const unsigned char d = p.chars[p.scanCount];
        p.scanFold[p.scanCount] = !p.exact && is_letter(d);
        p.scanChars[p.scanCount] = p.scanFold[p.scanCount] ? static_cast<unsigned char>(d | 0x20) : d;
        ++p.scanCount;
    }
    return p;
}

bool char_matches(const Pattern& p, unsigned char pc, unsigned char c) {
    if (p.picture) {
        if (is_picture_class(pc)) return in_picture_class(pc, c);
        return p.exact ? pc == c : kUpper.map[pc] == kUpper.map[c];
    }
    return p.exact ? pc == c : pc == kUpper.map[c];
}

// Pattern characters that match the blanks thought to follow every line.
bool matches_past_end(const Pattern& p, unsigned char pc) { return pc == ' ' || (p.picture && pc == '='); }

// Compares the pattern with the text from column n; a start beyond the end
// is compared at the end.
CompareResult compare_at(const Pattern& p, const unsigned char* text, int length, int n) {
    int i = n < length ? n : length;
    int k = 0;
    const unsigned char* chars = p.chars;
    const int size = p.length;
    if (!p.picture && !p.exact) {
        for (; k < size && i < length; ++k, ++i) {
            if (chars[k] != kUpper.map[text[i]]) return COMPARE_MISMATCH;
        }
    } else {
        for (; k < size && i < length; ++k, ++i) {
            if (!char_matches(p, chars[k], text[i])) return COMPARE_MISMATCH;
        }
    }
    for (; k < size; ++k) {
        if (!matches_past_end(p, chars[k])) return COMPARE_TEXT_ENDED;
    }
    return COMPARE_MATCH;
}

bool word_bounds_hold(const Pattern& p, const unsigned char* text, int length, int n) {
    if (!p.wordOnly) return true;
    if (n > 0 && n - 1 < length && is_word_char(text[n - 1])) return false;
    const int after = n + p.length;
    return !(after < length && is_word_char(text[after]));
}

// The comparison at a candidate whose first character matched, reading the
// text only up to its end (its zero byte never equals a pattern character).
inline CompareResult compare_candidate(const Pattern& p, const unsigned char* text, int at) {
    const unsigned char* chars = p.chars;
    const int size = p.length;
    int k = 1;
    if (p.picture || p.exact) {
        for (; k < size && text[at + k]; ++k) {
            if (!char_matches(p, chars[k], text[at + k])) return COMPARE_MISMATCH;
        }
    } else {
        for (; k < size; ++k) {
            if (chars[k] != kUpper.map[text[at + k]]) break;
        }
        if (k < size && text[at + k]) return COMPARE_MISMATCH;
    }
    for (; k < size; ++k) {
        if (!matches_past_end(p, chars[k])) return COMPARE_TEXT_ENDED;
    }
    return COMPARE_MATCH;
}

// WORD for a hit that begins inside the text: the characters around it.
inline bool word_bounds_inside(const Pattern& p, const unsigned char* text, int at) {
    if (!p.wordOnly) return true;
    if (at > 0 && is_word_char(text[at - 1])) return false;
    // Past the end the zero byte is read, which is no word character; a hit
    // that ran past the end has nothing after it at all.
    const size_t inText = strnlen(reinterpret_cast<const char*>(text + at), static_cast<size_t>(p.length));
    return inText < static_cast<size_t>(p.length) || !is_word_char(text[at + p.length]);
}

// The first hit that begins from `from` on and not beyond `last`, for a
// pattern whose first character (and, where it narrows the scan, the second
// one) only a character of the text can match: the candidates are found 16
// bytes at a time and compared where they are found. The text is read in
// aligned blocks, which never cross into a page the text does not reach;
// bytes after its end are never taken for a hit.
#if defined(__SSE2__)
// With kCountAll every hit from `from` on is counted into *count (a find
// goes on one column after each hit), and the first is returned.
template <int N, bool kCountAll>
__attribute__((no_sanitize_address)) int scan_blocks(const Pattern& p, const unsigned char* text, int from, int last,
                                                     long* count) {
    int firstHit = -1;
    const unsigned char* start = text + from;
    const uintptr_t misalign = reinterpret_cast<uintptr_t>(start) & 15;
    const __m128i* block = reinterpret_cast<const __m128i*>(start - misalign);
    const __m128i zero = _mm_setzero_si128();
    __m128i chars[N];
    __m128i folds[N];
    for (int k = 0; k < N; ++k) {
        chars[k] = _mm_set1_epi8(static_cast<char>(p.scanChars[k]));
        folds[k] = _mm_set1_epi8(p.scanFold[k] ? 0x20 : 0);
    }
    auto mask = [&](__m128i bytes, int k) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, folds[k]), chars[k])));
    };
    long base = from - static_cast<long>(misalign);
    unsigned keep = 0xFFFFu << misalign;
    __m128i bytes = _mm_load_si128(block);
    unsigned masks[N];
    for (int k = 0; k < N; ++k) masks[k] = mask(bytes, k);
    for (;;) {
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & keep;
        unsigned hits = masks[0] & keep;
        // The pattern's characters after the first may lie in the next block.
        // It is read only when the text goes on past this one, so it lies in
        // memory the text reaches.
        unsigned following[N];
        __m128i next = zero;
        if (!ends) {
            next = _mm_load_si128(block + 1);
            for (int k = 0; k < N; ++k) following[k] = mask(next, k);
        } else {
            for (int k = 0; k < N; ++k) following[k] = 0;
            hits &= (ends & (0u - ends)) - 1;  // only what lies before the end
        }
        for (int k = 1; k < N; ++k) hits &= (masks[k] | (following[k] << 16)) >> k;
        while (hits) {
            const long at = base + __builtin_ctz(hits);
            if (at > last) return firstHit;
            const CompareResult result = compare_candidate(p, text, static_cast<int>(at));
            if (result == COMPARE_MATCH && word_bounds_inside(p, text, static_cast<int>(at))) {
                if (!kCountAll) return static_cast<int>(at);
                if (firstHit < 0) firstHit = static_cast<int>(at);
                ++*count;
            }
            // A later start cannot do better.
            if (result == COMPARE_TEXT_ENDED) return firstHit;
            hits &= hits - 1;
        }
        if (ends) return firstHit;
        base += 16;
        if (base > last) return firstHit;
        ++block;
        bytes = next;
        for (int k = 0; k < N; ++k) masks[k] = following[k];
        keep = 0xFFFFu;
    }
}

template <bool kCountAll>
int scan_text(const Pattern& p, const unsigned char* text, int from, int last, long* count) {
    static_assert(kScanMost <= 2);
    if (p.scanCount == 1) return scan_blocks<1, kCountAll>(p, text, from, last, count);
    return scan_blocks<2, kCountAll>(p, text, from, last, count);
}

int scan_for_hit(const Pattern& p, const unsigned char* text, int from, int last) {
    return scan_text<false>(p, text, from, last, nullptr);
}
#else
template <bool kCountAll>
int scan_text(const Pattern& p, const unsigned char* text, int from, int last, long* count) {
    int firstHit = -1;
    for (int at = from; at <= last && text[at]; ++at) {
        const unsigned char c = p.foldFirst ? static_cast<unsigned char>(text[at] | 0x20) : text[at];
        if (c != p.first) continue;
        const CompareResult result = compare_candidate(p, text, at);
        if (result == COMPARE_MATCH && word_bounds_inside(p, text, at)) {
            if (!kCountAll) return at;
            if (firstHit < 0) firstHit = at;
            ++*count;
        }
        if (result == COMPARE_TEXT_ENDED) return firstHit;
    }
    return firstHit;
}

int scan_for_hit(const Pattern& p, const unsigned char* text, int from, int last) {
    return scan_text<false>(p, text, from, last, nullptr);
}
#endif

// *length is the text's length, or -1 until it is needed.
int match_forward_quick(const Pattern& p, const unsigned char* text, int n, int last, int* length) {
    // A hit must begin inside the text.
    if (n > 0) {
        if (*length < 0) *length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(text)));
        if (n >= *length) return -1;
    }
    return scan_for_hit(p, text, n, last);
}

// ---- hits of a regular expression ---------------------------------------------------

// Set when an expression reached the match limit: the walk stops there.
bool regexTooComplex = false;

// Long walks go in parts on several threads (off only for comparing).
bool searchInParts = true;

// The column after `at` that begins a character: where the search goes on
// after an empty hit.
int next_character(const char* text, int length, int at) {
    ++at;
    while (at < length && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// The first hit at or after column n. A hit lies within the column bounds
// (the text searched ends at the right one) and, with WORD, has no word
// character on either side.
int regex_forward(const Pattern& p, const char* text, int length, int n, int* hitLength) {
    const int window = length < p.right ? length : p.right;
    if (n < p.left) n = p.left;
    if (p.singleColumn && n > p.left) return -1;
    while (n <= window) {
        const RegexOutcome outcome = regex_match(text, window, n, p.singleColumn);
        if (outcome != REGEX_MATCHED) {
            if (outcome == REGEX_TOO_COMPLEX) regexTooComplex = true;
            return -1;
        }
        const RegexSpan hit = regex_group(0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        const bool wordHolds = !p.wordOnly || ((hit.start == 0 || !is_word_char(bytes[hit.start - 1])) &&
                                               (hit.end >= length || !is_word_char(bytes[hit.end])));
        if (wordHolds) {
            *hitLength = hit.end - hit.start;
            return hit.start;
        }
        if (p.singleColumn) return -1;
        n = next_character(text, window, hit.start);
    }
    return -1;
}

// The last hit that begins at or before column n. The groups are left as
// that hit made them.
int regex_backward(const Pattern& p, const char* text, int length, int n, int* hitLength) {
    int best = -1;
    int bestLength = 0;
    bool lastIsBest = false;
    for (int from = p.left; from <= n;) {
        int size = 0;
        const int at = regex_forward(p, text, length, from, &size);
        if (at < 0 || at > n) {
            lastIsBest = false;
            break;
        }
        best = at;
        bestLength = size;
        lastIsBest = true;
        from = next_character(text, length, at);
    }
    if (best >= 0 && !lastIsBest) {
        Pattern anchored = p;
        anchored.left = best;
        anchored.singleColumn = true;
        if (regex_forward(anchored, text, length, best, &bestLength) != best) return -1;
    }
    *hitLength = bestLength;
    return best;
}

// match_in_line with the text's length kept from one call to the next on
// the same text: *length is -1 while it is not known. *hitLength is the
// length of the hit.
int match_in_text(const Pattern& p, const char* line, int n, int* length, int* hitLength) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
    const int size = p.length;
    *hitLength = size;
    if (p.regex) {
        if (*length < 0) *length = static_cast<int>(std::strlen(line));
        if (p.backward) return regex_backward(p, line, *length, p.singleColumn ? p.left : n, hitLength);
        return regex_forward(p, line, *length, n, hitLength);
    }
    if (!p.backward) {
        if (n < p.left) n = p.left;
        int last = p.right - size;
        if (last < n) return -1;
        if (p.singleColumn) {
            if (n > p.left) return -1;
            last = n;
        }
        if (p.quickFirst && !p.singleColumn) return match_forward_quick(p, text, n, last, length);
        if (*length < 0) *length = static_cast<int>(std::strlen(line));
        for (; n <= last; ++n) {
            const CompareResult result = compare_at(p, text, *length, n);
            if (result == COMPARE_MATCH && word_bounds_hold(p, text, *length, n)) return n;
            // A later start cannot do better.
            if (result == COMPARE_TEXT_ENDED) return -1;
        }
        return -1;
    }
    if (*length < 0) *length = static_cast<int>(std::strlen(line));
    if (!p.blankString && n > *length) n = *length;
    if (n > p.right - size) n = p.right - size;
    if (n < p.left) return -1;
    const int first = p.left;
    if (p.singleColumn) n = first;
    for (; n >= first; --n) {
        if (compare_at(p, text, *length, n) == COMPARE_MATCH && word_bounds_hold(p, text, *length, n)) return n;
    }
    return -1;
}

// Every hit of a find from column n on (one column further after each):
// their number, and the first in *first (its length in *firstLength).
long count_hits_in_text(const Pattern& p, const char* line, int n, int* length, int* first, int* firstLength) {
    *first = -1;
    *firstLength = p.length;
    long count = 0;
    if (!p.backward && p.quickFirst && !p.singleColumn) {
        const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
        if (n < p.left) n = p.left;
        const int last = p.right - p.length;
        if (last < n) return 0;
        if (n > 0) {
            if (*length < 0) *length = static_cast<int>(std::strlen(line));
            if (n >= *length) return 0;
        }
        *first = scan_text<true>(p, text, n, last, &count);
        return count;
    }
    int hit;
    int hitLength = 0;
    if (p.regex) {
        // The hits of an expression do not overlap; an empty one moves on.
        while ((hit = match_in_text(p, line, n, length, &hitLength)) >= 0) {
            if (*first < 0) {
                *first = hit;
                *firstLength = hitLength;
            }
            ++count;
            n = hitLength > 0 ? hit + hitLength : next_character(line, *length, hit);
        }
        return count;
    }
    while ((hit = match_in_text(p, line, n, length, &hitLength)) >= 0) {
        if (*first < 0) *first = hit;
        ++count;
        n = hit + (p.backward ? -1 : 1);
    }
    return count;
}

}  // namespace

int match_in_line(const char* line, int n) {
    const Pattern pattern = take_pattern(editor.search);
    int length = -1;
    int hitLength = 0;
    return match_in_text(pattern, line, n, &length, &hitLength);
}

void set_search_in_parts(bool on) { searchInParts = on; }

void exclude_every_line() {
    RingItem* item = editor.currentItem;
    for (TextLine* line = item->topLine->next; line && line != item->bottomLine; line = line->next) {
        if (!(line->flags & LINE_EXCLUDED)) set_line_flags(line, LINE_EXCLUDED, 0);
    }
    editor.displayFlags |= REDRAW_ALL;
}

namespace {

// ---- changing a hit -----------------------------------------------------------------

// The text of the line being changed, while its hits are replaced one after
// the other: in the item's edit buffer, its length kept at hand.
struct ChangeBuffer {
    TextLine* line;   // null while no line is being changed
    char* text;
    int length;
    bool underEdit;   // the line is under edit (its old text went into the history)
};

void drop_trailing_blanks(char* text, int* length) {
    while (*length > 0 && text[*length - 1] == ' ') text[--*length] = '\0';
}

void drop_trailing_blanks(ChangeBuffer& buffer) { drop_trailing_blanks(buffer.text, &buffer.length); }

// Puts the replacement in place of the hit of `searchLength` bytes at column
// n of text[0, *length), which has room for a line buffer, and drops the
// blanks it leaves at the end. False when the line would grow too long
// (nothing changed then).
bool put_replacement(const SearchState& s, char* text, int* length, int n, int searchLength, const char* replacement,
                     int replaceLength) {
    if (s.replacePicture) {
        // A picture change never makes the line longer: what it writes past
        // the end is cut off again.
        for (int k = 0; k < replaceLength && n + k < *length; ++k) {
            char& c = text[n + k];
            const char r = s.replaceText[k];
            if (r == '<') {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            } else if (r == '>') {
                c = static_cast<char>(kUpper.map[static_cast<unsigned char>(c)]);
            } else if (r != '=') {
                c = r;
            }
        }
    } else {
        const bool inside = n + searchLength <= *length;
        const int grown = inside ? *length + replaceLength - searchLength : n + replaceLength;
        if (grown >= LINE_BUFFER) return false;
        if (n > *length) std::memset(text + *length, ' ', static_cast<size_t>(n - *length));
        if (inside) {
            std::memmove(text + n + replaceLength, text + n + searchLength,
                         static_cast<size_t>(*length - n - searchLength));
        }
        std::memcpy(text + n, replacement, static_cast<size_t>(replaceLength));
        *length = grown;
        text[grown] = '\0';
    }
    drop_trailing_blanks(text, length);
    return true;
}

// Puts the line into the buffer for its first change. Without ALL the line is
// put under edit, so that line recall can bring the old text back; with ALL
// the old texts are not kept.
MessageId open_change(ChangeBuffer& buffer, TextLine* line, bool keepHistory) {
    RingItem* item = editor.currentItem;
    buffer.line = line;
    buffer.text = item->editBuffer;
    buffer.underEdit = keepHistory;
    if (keepHistory) {
        if (MessageId failed = begin_line_edit(line)) return failed;
        buffer.length = static_cast<int>(strnlen(buffer.text, LINE_BUFFER));
        return MSG_NONE;
    }
    const size_t length = strnlen(line->text, LINE_BUFFER);
    std::memmove(buffer.text, line->text, length);
    buffer.text[length] = '\0';
    buffer.length = static_cast<int>(length);
    return MSG_NONE;
}

MessageId close_change(ChangeBuffer& buffer) {
    if (!buffer.line) return MSG_NONE;
    TextLine* line = buffer.line;
    buffer.line = nullptr;
    if (buffer.underEdit) return commit_line_edit();
    drop_trailing_blanks(buffer);
    return replace_line_text(line, buffer.text, static_cast<size_t>(buffer.length));
}

// The replacement of a hit of an expression: \0 to \9 name the hit and its
// groups (a group that took no part is empty), \\ is one backslash; bytes
// (X'...') are taken as they are. Its length, or -1 when it is longer than
// any line.
int expand_replacement(const SearchState& s, const char* text, char* out) {
    if (s.replaceBytes) {
        std::memcpy(out, s.replaceText, static_cast<size_t>(s.replaceLength));
        return s.replaceLength;
    }
    int size = 0;
    for (int k = 0; k < s.replaceLength; ++k) {
        const char c = s.replaceText[k];
        const char next = k + 1 < s.replaceLength ? s.replaceText[k + 1] : '\0';
        if (c == '\\' && next >= '0' && next <= '9') {
            const RegexSpan group = regex_group(next - '0');
            ++k;
            if (group.start < 0) continue;
            const int part = group.end - group.start;
            if (size + part > LINE_BUFFER) return -1;
            std::memcpy(out + size, text + group.start, static_cast<size_t>(part));
            size += part;
            continue;
        }
        if (c == '\\' && next == '\\') ++k;
        if (size + 1 > LINE_BUFFER) return -1;
        out[size++] = c;
    }
    return size;
}

// Replaces the hit of `searchLength` bytes at column n of the buffer; the
// column the search goes on at, or -1 when the line would grow too long
// (message 19). *replaced is the length of what took the hit's place.
int replace_at(ChangeBuffer& buffer, int n, int searchLength, int* replaced) {
    const SearchState& s = editor.search;
    RingItem* item = editor.currentItem;
    char* text = buffer.text;
    const char* replacement = s.replaceText;
    int replaceLength = s.replaceLength;
    static char expanded[LINE_BUFFER + 1];
    if (s.searchRegex) {
        replaceLength = expand_replacement(s, text, expanded);
        if (replaceLength < 0) {
            editor.messageId = MSG_LINE_WOULD_BE_TOO_BIG;
            return -1;
        }
        replacement = expanded;
    }
    *replaced = replaceLength;
    if (!put_replacement(s, text, &buffer.length, n, searchLength, replacement, replaceLength)) {
        editor.messageId = MSG_LINE_WOULD_BE_TOO_BIG;
        return -1;
    }

    if (!editor.search.changeSeen) {
        editor.search.changeSeen = true;
        item->cursorColumn = n + replaceLength;
        if (s.backward) {
            keep_column_in_view(VIEW_APPLY);
            item->cursorColumn = n;
        }
        keep_column_in_view(VIEW_APPLY);
        keep_line_in_view();
    }
    return s.backward ? n : n + replaceLength;
}

// ---- the lines searched and their hits ---------------------------------------------

// Text lines and file-list rows are searched, excluded or not; the markers and
// the special lines never are.
constexpr uint32_t kExcluded = LINE_EXCLUDED;

bool searchable(const TextLine* line) { return line->flags < LINE_SPECIAL_FROM; }

bool filter_passes(const TextLine* line, uint8_t filter) {
    const bool excluded = line->flags & LINE_EXCLUDED;
    if (filter == FILTER_SHOWN_ONLY) return !excluded;
    if (filter == FILTER_EXCLUDED_ONLY) return excluded;
    return true;
}

// X excludes the lines it hits; every other search shows them.
void mark_hit_line(TextLine* line, bool excludeHits) {
    const bool excluded = line->flags & LINE_EXCLUDED;
    if (excluded != excludeHits) set_line_flags(line, excludeHits ? kExcluded : 0u, excludeHits ? 0u : kExcluded);
}

void show_first_hit(TextLine* line, int column, int length) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    if (item->cursorRow < 2) item->cursorRow = 2;  // drawing puts it on the line's row
    item->cursorX = PREFIX_WIDTH;
    // The end of the hit first, then its start: the whole hit is shown when
    // it fits.
    item->cursorColumn = column + (length > 0 ? length - 1 : 0);
    keep_column_in_view(VIEW_APPLY);
    // A hit that begins inside a character (a search for some of its bytes)
    // puts the cursor on the character.
    const char* text = line->text ? line->text : "";
    item->cursorColumn = unit_start(text, static_cast<int>(std::strlen(text)), column);
    keep_column_in_view(VIEW_APPLY);
    keep_line_in_view();
    item->foundLine = line;
    item->foundColumn = column;
    item->foundLength = length;
}

// ---- the start and the end of the walk --------------------------------------------

// Where the walk begins: a line and the column in it.
struct SearchStart {
    TextLine* line;
    int column;
};

// After a search that wrapped, from the end the direction begins at; with
// FIRST or LAST from the top or the bottom; from the command row at the
// first shown line; else at the cursor, where a repeated find moves on one
// column and a change takes a hit under the cursor.
SearchStart search_start(const SearchState& s, const RingItem& item, int kind) {
    const bool backward = s.backward;
    if (editor.searchWrapPending > 0) {
        return {backward ? item.bottomLine : item.topLine, backward ? s.rightColumn : 0};
    }
    if (s.startAtLast) return {item.bottomLine, s.rightColumn};
    if (s.startAtFirst) return {item.topLine, 0};
    if (item.cursorRow <= 1) return {item.firstShown ? item.firstShown : item.topLine, 0};
    int column = 0;
    if (item.cursorX >= PREFIX_WIDTH) {
        column = item.cursorColumn;
        if (kind == SEARCH_FIND) column += backward ? -1 : 1;
    }
    return {item.cursorLine, column};
}

// Between two labels the walk keeps to their range: a start before it
// moves to its first line (forwards) and one after it to its last
// (backwards); a start past the range in the walk's direction leaves
// nothing to walk (a null line). *stop is the line just outside the range
// in the walk's direction. The message when the labels make no range.
MessageId keep_to_label_range(const SearchState& s, SearchStart& start, TextLine** stop) {
    TextLine* before = nullptr;
    TextLine* after = nullptr;
    switch (find_label_range(s.labelFrom, s.labelTo, start.line, &before, &after)) {
        case RANGE_LABEL_NOT_FOUND: return MSG_LINE_LABEL_NOT_FOUND;
        case RANGE_ONE_LABEL: return MSG_INVALID_PARAMETERS;
        case RANGE_AFTER_START:
            if (s.backward) {
                start.line = nullptr;
            } else {
                start = {before->next, 0};
            }
            break;
        case RANGE_BEFORE_START:
            if (s.backward) {
                start = {after->prev, s.rightColumn};
            } else {
                start.line = nullptr;
            }
            break;
        case RANGE_NO_LABELS:
        case RANGE_HOLDS_START: break;
    }
    *stop = s.backward ? before : after;
    return MSG_NONE;
}

// ---- the walk -----------------------------------------------------------------------

// What the walk has met so far.
struct WalkResult {
    long count = 0;
    bool found = false;
};

// A line with hits is shown or excluded (X), and the walk's first hit is
// where the cursor goes.
void note_hits(WalkResult& walk, TextLine* line, int firstHit, int hitLength, bool excludeHits) {
    mark_hit_line(line, excludeHits);
    if (!walk.found) {
        walk.found = true;
        show_first_hit(line, firstHit, hitLength);
    }
}

// A find of every hit needs only their number and the first.
void find_all_in_line(const Pattern& pattern, const SearchState& s, TextLine* line, int column, WalkResult& walk) {
    int length = -1;
    int first = -1;
    int firstLength = 0;
    walk.count += count_hits_in_text(pattern, line->text, column, &length, &first, &firstLength);
    if (first >= 0) note_hits(walk, line, first, firstLength, s.excludeHits);
}

void find_in_line(const Pattern& pattern, const SearchState& s, TextLine* line, int column, WalkResult& walk) {
    int length = -1;
    int hitLength = 0;
    const int hit = match_in_text(pattern, line->text, column, &length, &hitLength);
    if (hit < 0) return;
    ++walk.count;
    note_hits(walk, line, hit, hitLength, s.excludeHits);
}

// The hits of a change in one line, replaced one after the other in the
// edit buffer (only the first without ALL). False when a change failed:
// its message stands.
bool change_in_line(const Pattern& pattern, const SearchState& s, TextLine* line, int column, WalkResult& walk) {
    RingItem* item = editor.currentItem;
    ChangeBuffer buffer{};
    const char* text = line->text;
    int length = -1;
    int hit;
    int hitLength = 0;
    while ((hit = match_in_text(pattern, text, column, &length, &hitLength)) >= 0) {
        ++walk.count;
        note_hits(walk, line, hit, hitLength, s.excludeHits);
        if (!buffer.line) {
            if (open_change(buffer, line, !s.allHits)) return false;
            text = buffer.text;
        }
        int replaced = 0;
        column = replace_at(buffer, hit, hitLength, &replaced);
        if (column < 0) {
            // Nothing of the line changes: the hits already replaced in the
            // buffer are dropped with it.
            if (buffer.underEdit) close_change(buffer);
            return false;
        }
        length = buffer.length;
        // An empty hit of an expression moves on, so that it is not met again.
        if (pattern.regex && hitLength == 0 && !s.backward) column = next_character(text, length, column);
        if (line == item->foundLine) item->foundLength = replaced;
        if (!s.allHits) break;
    }
    if (regexTooComplex) {
        if (buffer.line && buffer.underEdit) close_change(buffer);
        return false;
    }
    if (!buffer.line) return true;
    if (close_change(buffer)) return false;
    // The item is changed once a changed line is written back, not before:
    // a line whose change was refused leaves it as it was.
    item->itemFlags |= ITEM_MODIFIED;
    return true;
}

// Walks from the start towards `stop` (not included) over the lines the
// filter lets through: the start line from the start column, every other
// line from the column the direction begins at. Without ALL the walk ends
// at its first hit. False when a change failed. After `most` lines the walk
// stops; *rest is then the line it would go on with (null: it ended).
bool walk_lines(const Pattern& pattern, int kind, SearchStart start, const TextLine* stop, WalkResult& walk,
                long most = LONG_MAX, TextLine** rest = nullptr) {
    const SearchState& s = editor.search;
    const bool backward = s.backward;
    const int nextColumn = backward ? s.rightColumn : s.leftColumn;
    const bool findAll = kind == SEARCH_FIND && s.allHits;
    int column = start.column;
    TextLine* line = start.line;
    // The texts of the lines a little ahead are asked for early, so that the
    // walk does not wait for each one in turn.
    TextLine* ahead = line;
    for (int i = 0; i < 8 && ahead; ++i) ahead = backward ? ahead->prev : ahead->next;
    if (rest) *rest = nullptr;
    for (; line && line != stop; line = backward ? line->prev : line->next) {
        if (most-- == 0) {
            if (rest) *rest = line;
            break;
        }
        if (ahead) {
            __builtin_prefetch(ahead->text);
            ahead = backward ? ahead->prev : ahead->next;
        }
        if (searchable(line) && filter_passes(line, s.lineFilter)) {
            if (findAll) {
                find_all_in_line(pattern, s, line, column, walk);
            } else if (kind == SEARCH_CHANGE) {
                if (!change_in_line(pattern, s, line, column, walk)) return false;
            } else {
                find_in_line(pattern, s, line, column, walk);
            }
            if (regexTooComplex) return false;
            if (!s.allHits && walk.found) break;
        }
        column = nextColumn;
    }
    return true;
}


// ---- the walk over many lines at once ---------------------------------------------

// A long walk is cut into parts of this many lines, which are searched on
// every core at once; what the hits do is then done on this thread in line
// order, the lines without hits left out, as the walk line by line does it.
constexpr int kPartLines = 8192;
// A walk of fewer lines goes line by line, and so do the first lines of a
// walk that ends at its first hit.
constexpr long kWalkAlone = 4L * kPartLines;
constexpr int kPartWords = kPartLines / 64;

struct WalkPart {
    TextLine* first;
    int firstColumn;  // where the part's first line is searched from
    int lines;        // lines of the walk in the part
    bool walked;      // false: a part before it ended the walk first
    long hits;
    int firstHit;     // the part's first line with a hit, -1: none
    long firstHits;   // the hits of that line
    int failing;      // a change: the first line it would make too long, -1: none
    // A change: the records of its hit lines before `failing`, and of the
    // first hit line alone, which is changed line by line; the texts taken
    // for the lines made in bulk, in line order.
    ReplaceSizes sizes;
    ReplaceSizes firstSizes;
    struct Made {
        char* text;
        TextLine* line;  // set as the text is made
    }* made;
    long madeCount;
    ReplaceBatch* batch;
    bool marks;       // FIND ALL and X: hit lines whose flags change
    uint64_t bits[kPartWords];  // the hit lines (FIND ALL and X: those whose flags change)
    uint16_t lengths[kPartLines];  // a change: the new length of each hit line
};

struct PartsWalk {
    const Pattern* pattern;
    const SearchState* s;
    bool changeAll;
    bool findAll;
    int nextColumn;
    WalkPart* parts;
    ReplacePlan plan;
    // Parts from this one on need not be walked: one before it ended the walk.
    std::atomic<long> endAt;
    // The second round of a change: the parts' texts and records are made.
    long firstPart;
    long lastPart;
};

TextLine* step_line(TextLine* line, bool backward) { return backward ? line->prev : line->next; }

void end_walk_at(PartsWalk& walk, long index) {
    long now = walk.endAt.load(std::memory_order_relaxed);
    while (index < now && !walk.endAt.compare_exchange_weak(now, index, std::memory_order_relaxed)) {
    }
}

// The text `text` takes when every hit of a change from `column` on is
// replaced (the pattern is no expression), made in `out`, which has room
// for an edit buffer: the number of hits (0: none, the text left alone), or
// -1 when a replacement would make the line too long.
long make_changed_text(const Pattern& p, const SearchState& s, const char* text, int column, char* out, int* size) {
    int length = -1;
    int hitLength = 0;
    int hit = match_in_text(p, text, column, &length, &hitLength);
    if (hit < 0) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    std::memcpy(out, text, static_cast<size_t>(length) + 1);
    long hits = 0;
    do {
        ++hits;
        if (!put_replacement(s, out, &length, hit, hitLength, s.replaceText, s.replaceLength)) return -1;
        column = s.backward ? hit : hit + s.replaceLength;
    } while ((hit = match_in_text(p, out, column, &length, &hitLength)) >= 0);
    *size = length;
    return hits;
}

// A scratch line for one part, with room for the aligned blocks the scan
// reads past a text's end.
struct alignas(16) MadeLine {
    char text[EDIT_BUFFER_SIZE + 32];
};

// The first round: the hits of one part, and for a change what its texts
// and records will take.
void search_part(void* context, int index) {
    PartsWalk& walk = *static_cast<PartsWalk*>(context);
    if (index >= walk.endAt.load(std::memory_order_relaxed)) return;
    const Pattern& p = *walk.pattern;
    const SearchState& s = *walk.s;
    WalkPart& part = walk.parts[index];
    part.walked = true;
    MadeLine made;
    TextLine* line = part.first;
    TextLine* ahead = line;
    for (int i = 0; i < 8 && ahead; ++i) ahead = step_line(ahead, s.backward);
    int column = part.firstColumn;
    for (int i = 0; i < part.lines; ++i, line = step_line(line, s.backward), column = walk.nextColumn) {
        if (ahead) {
            __builtin_prefetch(ahead->text);
            ahead = step_line(ahead, s.backward);
        }
        if (!searchable(line) || !filter_passes(line, s.lineFilter)) continue;
        const uint64_t bit = 1ull << (i & 63);
        if (walk.changeAll) {
            int length = 0;
            const long hits = make_changed_text(p, s, line->text, column, made.text, &length);
            if (hits == 0) continue;
            if (hits < 0) {
                if (part.firstHit < 0) part.firstHit = i;
                part.failing = i;
                end_walk_at(walk, index + 1);
                return;
            }
            part.hits += hits;
            part.bits[i >> 6] |= bit;
            ReplaceSizes sizes{};
            journal_measure_replace(walk.plan, line, line->text, std::strlen(line->text), made.text,
                                    static_cast<size_t>(length), &sizes);
            part.lengths[i] = static_cast<uint16_t>(length);
            if (part.firstHit < 0) {
                part.firstHit = i;
                part.firstHits = hits;
                part.firstSizes = sizes;
            }
            part.sizes.log += sizes.log;
            part.sizes.stream += sizes.stream;
        } else if (walk.findAll) {
            int length = -1;
            int first = -1;
            int firstLength = 0;
            const long hits = count_hits_in_text(p, line->text, column, &length, &first, &firstLength);
            if (first < 0) continue;
            part.hits += hits;
            if (part.firstHit < 0) {
                part.firstHit = i;
                part.firstHits = hits;
            }
            if (static_cast<bool>(line->flags & LINE_EXCLUDED) != s.excludeHits) {
                part.bits[i >> 6] |= bit;
                part.marks = true;
            }
        } else {
            int length = -1;
            int hitLength = 0;
            if (match_in_text(p, line->text, column, &length, &hitLength) >= 0) {
                part.firstHit = i;
                end_walk_at(walk, index + 1);
                return;
            }
        }
    }
}

// The lines of a part a change makes in bulk: after the walk's first hit
// line and before the line that failed.
int bulk_from(const PartsWalk& walk, long index) {
    return index == walk.firstPart ? walk.parts[index].firstHit + 1 : 0;
}
int bulk_to(const PartsWalk& walk, long index) {
    const WalkPart& part = walk.parts[index];
    return part.failing >= 0 ? part.failing : part.lines;
}

// Calls visit(line, i, column) for the hit lines i of the part in [from, to).
template <typename Visit>
void each_hit_line(const PartsWalk& walk, const WalkPart& part, int from, int to, Visit visit) {
    TextLine* line = part.first;
    int column = part.firstColumn;
    for (int i = 0; i < to; ++i, line = step_line(line, walk.s->backward), column = walk.nextColumn) {
        if (i >= from && (part.bits[i >> 6] >> (i & 63) & 1)) visit(line, i, column);
    }
}

// The second round of a change: the new texts of a part's lines, in the
// room taken for them, and the records of the change.
void make_part(void* context, int index) {
    PartsWalk& walk = *static_cast<PartsWalk*>(context);
    const long at = walk.firstPart + index;
    WalkPart& part = walk.parts[at];
    MadeLine made;
    WalkPart::Made* next = part.made;
    each_hit_line(walk, part, bulk_from(walk, at), bulk_to(walk, at), [&](TextLine* line, int, int column) {
        int length = 0;
        make_changed_text(*walk.pattern, *walk.s, line->text, column, made.text, &length);
        std::memcpy(next->text, made.text, static_cast<size_t>(length) + 1);
        journal_batch_replace(part.batch, walk.plan, line, line->text, std::strlen(line->text), next->text,
                              static_cast<size_t>(length));
        next->line = line;
        ++next;
    });
}

// The hit lines i of a part in [from, to), without walking its lines.
template <typename Visit>
void each_hit_index(const WalkPart& part, int from, int to, Visit visit) {
    for (int word = from >> 6; word <= (to - 1) >> 6 && to > from; ++word) {
        uint64_t bits = part.bits[word];
        while (bits) {
            const int i = word * 64 + __builtin_ctzll(bits);
            bits &= bits - 1;
            if (i >= from && i < to) visit(i);
        }
    }
}

// The texts a part's lines made in bulk will take, from the store (where
// it has texts given back, those first); false when memory ran out.
bool take_part_texts(PartsWalk& walk, long at) {
    WalkPart& part = walk.parts[at];
    const int from = bulk_from(walk, at);
    const int to = bulk_to(walk, at);
    long count = 0;
    each_hit_index(part, from, to, [&](int) { ++count; });
    if (count == 0) return true;
    void* memory = nullptr;
    if (allocate_zeroed(sizeof(WalkPart::Made) * static_cast<size_t>(count), &memory)) return false;
    part.made = static_cast<WalkPart::Made*>(memory);
    bool taken = true;
    each_hit_index(part, from, to, [&](int i) {
        if (!taken) return;
        char* text = new_made_text(part.lengths[i]);
        if (!text) {
            taken = false;
            return;
        }
        part.made[part.madeCount++].text = text;
    });
    return taken;
}

// What a change in parts took and did not use goes back.
void drop_batches(PartsWalk& walk) {
    for (long k = walk.firstPart; k <= walk.lastPart; ++k) {
        WalkPart& part = walk.parts[k];
        journal_drop_batch(part.batch);
        part.batch = nullptr;
        if (!part.made) continue;
        long index = 0;
        each_hit_index(part, bulk_from(walk, k), bulk_to(walk, k), [&](int i) {
            if (index < part.madeCount) drop_made_text(part.made[index++].text, part.lengths[i]);
        });
        release(part.made);
        part.made = nullptr;
        part.madeCount = 0;
    }
}

// A change of every hit over the parts: the walk's first hit line and the
// line that would grow too long are changed line by line, as everything
// the command does to the cursor and the message happens there; the lines
// between take the texts made for them. Everything the change needs is
// taken before the first line changes, so that memory running out leaves
// the lines as they were.
bool change_parts(PartsWalk& walk, long count, WalkResult& result) {
    const Pattern& pattern = *walk.pattern;
    const SearchState& s = *walk.s;
    WalkPart* parts = walk.parts;
    long first = 0;
    while (first < count && (!parts[first].walked || parts[first].firstHit < 0)) ++first;
    if (first == count) return true;
    long last = first;
    while (last + 1 < count && parts[last].failing < 0 && parts[last + 1].walked) ++last;
    walk.firstPart = first;
    walk.lastPart = last;
    WalkPart& head = parts[first];
    auto line_at = [&](const WalkPart& part, int index, int* column) {
        TextLine* line = part.first;
        *column = part.firstColumn;
        for (int i = 0; i < index; ++i) {
            line = step_line(line, s.backward);
            *column = walk.nextColumn;
        }
        return line;
    };
    int headColumn = 0;
    TextLine* headLine = line_at(head, head.firstHit, &headColumn);
    const bool headFails = head.failing == head.firstHit;
    const bool bulk = !headFails && texts_can_be_made();
    if (bulk) {
        journal_replace_ready(&walk.plan);
        head.sizes.log -= head.firstSizes.log;
        head.sizes.stream -= head.firstSizes.stream;
        for (long k = first; k <= last; ++k) {
            WalkPart& part = parts[k];
            part.batch = journal_new_batch(walk.plan, part.sizes);
            if (!part.batch || !take_part_texts(walk, k)) {
                drop_batches(walk);
                editor.messageId = MSG_RAN_OUT_OF_MEMORY;
                return false;
            }
        }
        run_parallel(static_cast<int>(last - first + 1), make_part, &walk);
    }
    if (!change_in_line(pattern, s, headLine, headColumn, result)) {
        drop_batches(walk);
        return false;
    }
    if (!bulk) {
        // Lines line by line, only those with hits.
        for (long k = first; k <= last; ++k) {
            bool changed = true;
            each_hit_line(walk, parts[k], bulk_from(walk, k), bulk_to(walk, k), [&](TextLine* line, int, int column) {
                if (changed) changed = change_in_line(pattern, s, line, column, result);
            });
            if (!changed) return false;
        }
    } else {
        for (long k = first; k <= last; ++k) {
            WalkPart& part = parts[k];
            for (long m = 0; m < part.madeCount; ++m) {
                if (m + 8 < part.madeCount) __builtin_prefetch(part.made[m + 8].line);
                TextLine* line = part.made[m].line;
                mark_hit_line(line, s.excludeHits);
                put_made_text(line, part.made[m].text);
            }
            result.count += k == first ? part.hits - part.firstHits : part.hits;
            journal_take_batch(part.batch);
            part.batch = nullptr;
            release(part.made);
            part.made = nullptr;
        }
        editor.currentItem->itemFlags |= ITEM_MODIFIED;
    }
    WalkPart& tail = parts[last];
    if (tail.failing >= 0 && !(last == first && headFails)) {
        int column = 0;
        TextLine* line = line_at(tail, tail.failing, &column);
        change_in_line(pattern, s, line, column, result);
        return false;
    }
    return true;
}

// FIND ALL and X over the parts: the first hit line is found as the walk
// line by line finds it, and the other hit lines are shown or excluded.
void find_all_parts(PartsWalk& walk, long count, WalkResult& result) {
    const SearchState& s = *walk.s;
    long first = -1;
    for (long k = 0; k < count; ++k) {
        const WalkPart& part = walk.parts[k];
        if (part.firstHit < 0) continue;
        if (first < 0) first = k;
        result.count += k == first ? part.hits - part.firstHits : part.hits;
    }
    if (first < 0) return;
    for (long k = first; k < count; ++k) {
        const WalkPart& part = walk.parts[k];
        if (k != first && !part.marks) continue;
        TextLine* line = part.first;
        int column = part.firstColumn;
        for (int i = 0; i < part.lines; ++i, line = step_line(line, s.backward), column = walk.nextColumn) {
            if (k == first && i == part.firstHit) {
                find_all_in_line(*walk.pattern, s, line, column, result);
            } else if (part.bits[i >> 6] >> (i & 63) & 1) {
                mark_hit_line(line, s.excludeHits);
            }
        }
    }
}

// The walk of walk_lines from `start` over many lines: the hits are looked
// for in parts on every core. Returns -1 when the walk is too short for
// parts (nothing was done), else as walk_lines.
int walk_parts(const Pattern& pattern, int kind, SearchStart start, const TextLine* stop, WalkResult& result) {
    const SearchState& s = editor.search;
    std::vector<TextLine*> firsts;
    long lines = 0;
    try {
        for (TextLine* line = start.line; line && line != stop; line = step_line(line, s.backward), ++lines) {
            if (lines % kPartLines == 0) firsts.push_back(line);
        }
    } catch (const std::bad_alloc&) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return 0;
    }
    if (lines < kWalkAlone) return -1;
    const long count = static_cast<long>(firsts.size());
    void* memory = nullptr;
    if (allocate_zeroed(sizeof(WalkPart) * static_cast<size_t>(count), &memory)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return 0;
    }
    std::unique_ptr<WalkPart, void (*)(WalkPart*)> parts(static_cast<WalkPart*>(memory),
                                                        [](WalkPart* p) { release(p); });
    const int nextColumn = s.backward ? s.rightColumn : s.leftColumn;
    for (long k = 0; k < count; ++k) {
        WalkPart& part = parts.get()[k];
        part.first = firsts[static_cast<size_t>(k)];
        part.firstColumn = k == 0 ? start.column : nextColumn;
        part.lines = k + 1 < count ? kPartLines : static_cast<int>(lines - k * kPartLines);
        part.firstHit = part.failing = -1;
    }
    firsts = std::vector<TextLine*>();
    PartsWalk walk{&pattern, &s, kind == SEARCH_CHANGE && s.allHits, kind == SEARCH_FIND && s.allHits,
                   nextColumn, parts.get(), journal_replace_plan(), {count}, 0, -1};
    run_parallel(static_cast<int>(count), search_part, &walk);
    if (walk.changeAll) return change_parts(walk, count, result) ? 1 : 0;
    if (walk.findAll) {
        find_all_parts(walk, count, result);
        return 1;
    }
    for (long k = 0; k < count; ++k) {
        const WalkPart& part = parts.get()[k];
        if (!part.walked || part.firstHit < 0) continue;
        TextLine* line = part.first;
        int column = part.firstColumn;
        for (int i = 0; i < part.firstHit; ++i) {
            line = step_line(line, s.backward);
            column = nextColumn;
        }
        if (kind == SEARCH_CHANGE) return change_in_line(pattern, s, line, column, result) ? 1 : 0;
        find_in_line(pattern, s, line, column, result);
        return 1;
    }
    return 1;
}

// The walk of a search: in parts when it is long and its hits can be looked
// for on several threads at once (an expression is matched on this one).
bool walk_search(const Pattern& pattern, int kind, SearchStart start, const TextLine* stop, WalkResult& walk) {
    const SearchState& s = editor.search;
    if (pattern.regex || !searchInParts) return walk_lines(pattern, kind, start, stop, walk);
    SearchStart rest = start;
    if (!s.allHits) {
        // A hit is most often near: the first lines go one by one.
        if (!walk_lines(pattern, kind, start, stop, walk, kWalkAlone, &rest.line)) return false;
        if (walk.found || !rest.line) return true;
        rest.column = s.backward ? s.rightColumn : s.leftColumn;
    }
    const int walked = walk_parts(pattern, kind, rest, stop, walk);
    if (walked < 0) return walk_lines(pattern, kind, rest, stop, walk);
    return walked != 0;
}

}  // namespace

int search_lines(int kind) {
    SearchState& s = editor.search;
    RingItem* item = editor.currentItem;
    editor.displayFlags |= REDRAW_ALL;
    if (s.excludeHits && s.excludeAll) {
        exclude_every_line();
        // A following RFIND is a plain find.
        s.excludeHits = false;
        s.lineFilter = FILTER_ALL_LINES;
        return 0;
    }
    if (!s.haveSearch || s.searchLength == 0 || (kind == SEARCH_CHANGE && !s.haveReplace)) {
        editor.messageId = MSG_SPECIFY_FIND_CHG_PARM;
        return 1;
    }
    if (kind == SEARCH_CHANGE && commit_line_edit()) return 1;

    const Pattern pattern = take_pattern(s);
    SearchStart start = search_start(s, *item, kind);
    TextLine* stop = nullptr;
    if (MessageId problem = keep_to_label_range(s, start, &stop)) {
        editor.messageId = problem;
        return 1;
    }
    WalkResult walk;
    regexTooComplex = false;
    const bool walked = walk_search(pattern, kind, start, stop, walk);
    if (regexTooComplex) {
        regexTooComplex = false;
        editor.messageId = MSG_INVALID_PARAMETERS;
        insert_info_line("REGULAR EXPRESSION: THE MATCH LIMIT WAS REACHED (IT BACKTRACKS TOO MUCH); THE SEARCH STOPPED");
        return 1;
    }
    if (!walked) return 1;

    if (!walk.found) {
        editor.searchWrapPending = 2;
        editor.messageId = MSG_STRING_NOT_FOUND;
        return 1;
    }
    editor.messageValue = walk.count > INT_MAX ? INT_MAX : static_cast<int>(walk.count);
    editor.messageId = kind == SEARCH_CHANGE ? MSG_CHARS_CHANGED : MSG_CHARS_FOUND;
    return 0;
}

}  // namespace pled
