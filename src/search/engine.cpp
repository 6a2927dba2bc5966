#include "search/engine.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "screen/panel.h"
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

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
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
    bool exact;                  // ASIS: compared as typed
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
};

Pattern pattern;

void take_pattern() {
    const SearchState& s = editor.search;
    Pattern p{};
    p.picture = s.searchPicture;
    p.exact = s.asis;
    p.chars = reinterpret_cast<const unsigned char*>((p.picture || p.exact) ? s.searchText : s.searchUpper);
    p.length = s.searchLength;
    p.wordOnly = s.wordOnly;
    p.backward = s.backward;
    p.blankString = s.blankString;
    p.singleColumn = s.singleColumn;
    p.left = s.leftColumn;
    p.right = s.rightColumn;
    const unsigned char c = p.chars[0];
    p.quickFirst = p.length > 0 && c != ' ' && !(p.picture && is_picture_class(c));
    p.foldFirst = !p.exact && is_letter(c);
    p.first = p.foldFirst ? static_cast<unsigned char>(c | 0x20) : c;
    pattern = p;
}

bool char_matches(unsigned char p, unsigned char c) {
    if (pattern.picture) {
        if (is_picture_class(p)) return in_picture_class(p, c);
        return pattern.exact ? p == c : kUpper.map[p] == kUpper.map[c];
    }
    return pattern.exact ? p == c : p == kUpper.map[c];
}

// Pattern characters that match the blanks thought to follow every line.
bool matches_past_end(unsigned char p) { return p == ' ' || (pattern.picture && p == '='); }

// Compares the pattern with the text from column n; a start beyond the end
// is compared at the end.
CompareResult compare_at(const unsigned char* text, int length, int n) {
    int i = n < length ? n : length;
    int k = 0;
    const unsigned char* chars = pattern.chars;
    const int size = pattern.length;
    if (!pattern.picture && !pattern.exact) {
        for (; k < size && i < length; ++k, ++i) {
            if (chars[k] != kUpper.map[text[i]]) return COMPARE_MISMATCH;
        }
    } else {
        for (; k < size && i < length; ++k, ++i) {
            if (!char_matches(chars[k], text[i])) return COMPARE_MISMATCH;
        }
    }
    for (; k < size; ++k) {
        if (!matches_past_end(chars[k])) return COMPARE_TEXT_ENDED;
    }
    return COMPARE_MATCH;
}

bool word_bounds_hold(const unsigned char* text, int length, int n) {
    if (!pattern.wordOnly) return true;
    if (n > 0 && n - 1 < length && is_word_char(text[n - 1])) return false;
    const int after = n + pattern.length;
    return !(after < length && is_word_char(text[after]));
}

// The first column from `from` on, and not beyond `last`, that holds the
// first pattern character; -1 when the text ends or `last` is passed first.
// The text is read in aligned blocks of 16 bytes, which never cross into a
// page the text does not reach; bytes after its end are never looked at.
#if defined(__SSE2__)
__attribute__((no_sanitize_address)) int find_first_char(const unsigned char* text, int from, int last) {
    const unsigned char* start = text + from;
    const uintptr_t misalign = reinterpret_cast<uintptr_t>(start) & 15;
    const __m128i* block = reinterpret_cast<const __m128i*>(start - misalign);
    const __m128i zero = _mm_setzero_si128();
    const __m128i target = _mm_set1_epi8(static_cast<char>(pattern.first));
    const __m128i fold = _mm_set1_epi8(pattern.foldFirst ? 0x20 : 0);
    long base = from - static_cast<long>(misalign);
    unsigned keep = 0xFFFFu << misalign;
    for (;;) {
        const __m128i bytes = _mm_load_si128(block);
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & keep;
        unsigned hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, fold), target))) & keep;
        if (ends) hits &= (ends & (0u - ends)) - 1;  // only what lies before the end
        if (hits) {
            const long at = base + __builtin_ctz(hits);
            return at <= last ? static_cast<int>(at) : -1;
        }
        if (ends) return -1;
        base += 16;
        if (base > last) return -1;
        ++block;
        keep = 0xFFFFu;
    }
}
#else
int find_first_char(const unsigned char* text, int from, int last) {
    for (int i = from; i <= last && text[i]; ++i) {
        const unsigned char c = pattern.foldFirst ? static_cast<unsigned char>(text[i] | 0x20) : text[i];
        if (c == pattern.first) return i;
    }
    return -1;
}
#endif

int match_forward_quick(const unsigned char* text, int n, int last) {
    // A hit must begin inside the text.
    if (n > 0 && strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) < static_cast<size_t>(n)) {
        return -1;
    }
    int length = -1;  // measured when a candidate needs it
    while (n <= last) {
        const int at = find_first_char(text, n, last);
        if (at < 0) return -1;
        if (length < 0 || at >= length) length = at + static_cast<int>(std::strlen(reinterpret_cast<const char*>(text + at)));
        const CompareResult result = compare_at(text, length, at);
        if (result == COMPARE_MATCH && word_bounds_hold(text, length, at)) return at;
        if (result == COMPARE_TEXT_ENDED) return -1;
        n = at + 1;
    }
    return -1;
}

}  // namespace

int match_in_line(const char* line, int n) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
    const int size = pattern.length;
    if (!pattern.backward) {
        if (n < pattern.left) n = pattern.left;
        int last = pattern.right - size;
        if (last < n) return -1;
        if (pattern.singleColumn) {
            if (n > pattern.left) return -1;
            last = n;
        }
        if (pattern.quickFirst && !pattern.singleColumn) return match_forward_quick(text, n, last);
        const int length = static_cast<int>(std::strlen(line));
        for (; n <= last; ++n) {
            const CompareResult result = compare_at(text, length, n);
            if (result == COMPARE_MATCH && word_bounds_hold(text, length, n)) return n;
            // A later start cannot do better.
            if (result == COMPARE_TEXT_ENDED) return -1;
        }
        return -1;
    }
    const int length = static_cast<int>(std::strlen(line));
    if (!pattern.blankString && n > length) n = length;
    if (n > pattern.right - size) n = pattern.right - size;
    if (n < pattern.left) return -1;
    int first = pattern.left;
    if (pattern.singleColumn) n = first;
    for (; n >= first; --n) {
        if (compare_at(text, length, n) == COMPARE_MATCH && word_bounds_hold(text, length, n)) return n;
    }
    return -1;
}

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

void drop_trailing_blanks(ChangeBuffer& buffer) {
    while (buffer.length > 0 && buffer.text[buffer.length - 1] == ' ') buffer.text[--buffer.length] = '\0';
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

// Replaces the hit at column n of the buffer; the column the search goes on
// at, or -1 when the line would grow too long (message 19).
int replace_at(ChangeBuffer& buffer, int n) {
    const SearchState& s = editor.search;
    RingItem* item = editor.currentItem;
    char* text = buffer.text;
    const int length = buffer.length;
    const int searchLength = s.searchLength;
    const int replaceLength = s.replaceLength;
    if (s.replacePicture) {
        // A picture change never makes the line longer: what it writes past
        // the end is cut off again.
        for (int k = 0; k < replaceLength && n + k < length; ++k) {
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
        const bool inside = n + searchLength <= length;
        const int grown = inside ? length + replaceLength - searchLength : n + replaceLength;
        if (grown >= LINE_BUFFER) {
            editor.messageId = MSG_LINE_WOULD_BE_TOO_BIG;
            return -1;
        }
        if (n > length) std::memset(text + length, ' ', static_cast<size_t>(n - length));
        if (inside) {
            std::memmove(text + n + replaceLength, text + n + searchLength,
                         static_cast<size_t>(length - n - searchLength));
        }
        std::memcpy(text + n, s.replaceText, static_cast<size_t>(replaceLength));
        buffer.length = grown;
        text[grown] = '\0';
    }
    drop_trailing_blanks(buffer);

    if (!editor.search.changeSeen) {
        editor.search.changeSeen = true;
        item->cursorColumn = n + replaceLength;
        if (s.backward) {
            keep_column_in_view(VIEW_APPLY);
            item->cursorColumn = n;
        }
        keep_column_in_view(VIEW_APPLY);
        keep_line_in_view();
        item->itemFlags |= ITEM_MODIFIED;
    }
    return s.backward ? n : n + replaceLength;
}

// ---- the walk -----------------------------------------------------------------------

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

void show_first_hit(TextLine* line, int column) {
    RingItem* item = editor.currentItem;
    const int length = editor.search.searchLength;
    item->cursorLine = line;
    if (item->cursorRow < 2) item->cursorRow = 2;  // drawing puts it on the line's row
    item->cursorX = PREFIX_WIDTH;
    // The end of the hit first, then its start: the whole hit is shown when
    // it fits.
    item->cursorColumn = column + length - 1;
    keep_column_in_view(VIEW_APPLY);
    item->cursorColumn = column;
    keep_column_in_view(VIEW_APPLY);
    keep_line_in_view();
    item->foundLine = line;
    item->foundColumn = column;
    item->foundLength = length;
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
    take_pattern();
    const bool backward = s.backward;

    TextLine* line = nullptr;
    int column = 0;
    if (editor.searchWrapPending > 0) {
        line = backward ? item->bottomLine : item->topLine;
        column = backward ? s.rightColumn : 0;
    } else if (s.startAtLast) {
        line = item->bottomLine;
        column = s.rightColumn;
    } else if (s.startAtFirst) {
        line = item->topLine;
    } else if (item->cursorRow <= 1) {
        line = item->firstShown ? item->firstShown : item->topLine;
    } else {
        line = item->cursorLine;
        if (item->cursorX >= PREFIX_WIDTH) {
            column = item->cursorColumn;
            // A repeated find moves on; a change takes a hit under the cursor.
            if (kind == SEARCH_FIND) column += backward ? -1 : 1;
        }
    }

    TextLine* before = nullptr;
    TextLine* after = nullptr;
    const int range = find_label_range(s.labelFrom, s.labelTo, line, &before, &after);
    if (range == 0 || range == 1) {
        editor.messageId = range == 0 ? MSG_LINE_LABEL_NOT_FOUND : MSG_INVALID_PARAMETERS;
        return 1;
    }
    if (range == 4) {
        if (backward) line = nullptr;
        else {
            line = before->next;
            column = 0;
        }
    } else if (range == 5) {
        if (backward) {
            line = after->prev;
            column = s.rightColumn;
        } else {
            line = nullptr;
        }
    }

    const int nextColumn = backward ? s.rightColumn : s.leftColumn;
    const uint8_t filter = s.lineFilter;
    const bool allHits = s.allHits;
    const bool excludeHits = s.excludeHits;
    const int step = backward ? -1 : 1;
    bool found = false;
    long count = 0;
    ChangeBuffer buffer{};
    for (; line && line != (backward ? before : after); line = backward ? line->prev : line->next) {
        if (!searchable(line) || !filter_passes(line, filter)) {
            column = nextColumn;
            continue;
        }
        const char* text = line->text;
        int hit;
        while ((hit = match_in_line(text, column)) >= 0) {
            ++count;
            const bool excluded = line->flags & LINE_EXCLUDED;
            if (excluded != excludeHits) {
                set_line_flags(line, excludeHits ? kExcluded : 0u, excludeHits ? 0u : kExcluded);
            }
            if (!found) {
                found = true;
                show_first_hit(line, hit);
            }
            if (kind == SEARCH_CHANGE) {
                if (!buffer.line) {
                    if (open_change(buffer, line, !allHits)) return 1;
                    text = buffer.text;
                }
                column = replace_at(buffer, hit);
                if (column < 0) {
                    close_change(buffer);
                    return 1;
                }
                if (line == item->foundLine) item->foundLength = s.replaceLength;
            } else {
                column = hit + step;
            }
            if (!allHits) break;
        }
        if (buffer.line && close_change(buffer)) return 1;
        column = nextColumn;
        if (!allHits && found) break;
    }

    if (!found) {
        editor.searchWrapPending = 2;
        editor.messageId = MSG_STRING_NOT_FOUND;
        return 1;
    }
    editor.messageValue = count > 9999999 ? 9999999 : static_cast<int>(count);
    editor.messageId = kind == SEARCH_CHANGE ? MSG_CHARS_CHANGED : MSG_CHARS_FOUND;
    return 0;
}

}  // namespace pled
