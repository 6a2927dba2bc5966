#include "files/sort.h"

#include <cstring>
#include <memory>
#include <new>

#include "text/journal.h"
#include "text/lines.h"

namespace pled {
namespace {

inline unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// True when the text holds a character at `column`.
inline bool reaches(const char* text, int column) {
    return column == 0 ? text[0] != '\0' : strnlen(text, static_cast<size_t>(column) + 1) > static_cast<size_t>(column);
}

// Without regard to case letters compare as capitals and every byte as 0-255
// (in the DOS program as signed values too); otherwise bytes compare as
// signed values, so those from 128 come before the plain characters. Below 0
// when x sorts first, 0 when they are alike.
template <bool Caseless>
inline int compare_bytes(unsigned char x, unsigned char y) {
    if (Caseless) {
        x = upper(x);
        y = upper(y);
        if (!DOS_PROGRAM) return x == y ? 0 : x < y ? -1 : 1;
    }
    return x == y ? 0 : static_cast<signed char>(x) < static_cast<signed char>(y) ? -1 : 1;
}

// A line that ends within a key is read as if blanks followed it, so
// trailing blanks never decide and the order stays one order whatever the
// bytes: the rest of the longer line from `from` against those blanks.
// 0 when it holds only blanks, below 0 when it sorts before them (its first
// other byte compares below a blank: a control character, or without regard
// to case a byte from 128).
template <bool Caseless>
int rest_against_blanks(const char* text, int from, int end) {
    for (int i = from; i < end && text[i]; ++i) {
        if (text[i] != ' ') return compare_bytes<Caseless>(static_cast<unsigned char>(text[i]), ' ');
    }
    return 0;
}

template <bool Caseless>
int compare_key(const char* a, const char* b, const SortKey& key) {
    const int first = key.first;
    int result = 0;
    const bool aHas = reaches(a, first);
    const bool bHas = reaches(b, first);
    if (!aHas || !bHas) {
        if (!aHas && !bHas) return 0;
        result = aHas ? rest_against_blanks<Caseless>(a, first, key.end) : -rest_against_blanks<Caseless>(b, first, key.end);
    } else {
        for (int i = first;; ++i) {
            if (i >= key.end) return 0;
            const unsigned char ca = static_cast<unsigned char>(a[i]);
            const unsigned char cb = static_cast<unsigned char>(b[i]);
            if (ca == cb) {
                if (ca == 0) return 0;
                continue;
            }
            if (ca == 0) {
                result = -rest_against_blanks<Caseless>(b, i, key.end);
            } else if (cb == 0) {
                result = rest_against_blanks<Caseless>(a, i, key.end);
            } else {
                result = compare_bytes<Caseless>(ca, cb);
                if (result == 0) continue;  // the same letter in another case
            }
            break;
        }
    }
    return key.descending ? -result : result;
}

template <bool Caseless>
int compare_keys(const char* a, const char* b, const SortKey* keys, int keyCount) {
    for (int k = 0; k < keyCount; ++k) {
        if (int result = compare_key<Caseless>(a, b, keys[k])) return result;
    }
    return 0;
}

// A stable merge sort of text pointers with a buffer of half their number.
// Past the first merges the texts lie scattered in memory, so each merge
// asks for the texts it will compare a few steps before it reaches them.
constexpr size_t kInsertionRun = 12;
constexpr size_t kFetchAhead = 8;

inline void fetch(const char* text) { __builtin_prefetch(text); }

// What is sorted: texts, or, where the journal keeps the order they are
// handed round in, texts with the places they come from.
inline const char* text_of(const char* text) { return text; }
inline const char* text_of(const HandedText& handed) { return handed.text; }

template <class T, class Less>
void insertion_sort(T* items, size_t count, Less less) {
    for (size_t i = 1; i < count; ++i) {
        T item = items[i];
        size_t j = i;
        for (; j > 0 && less(text_of(item), text_of(items[j - 1])); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// Merges the run moved out to `left` with the run `right` that follows the
// place it came from; on a tie the left one goes first.
template <class T, class Less>
void merge_runs(T* left, size_t leftCount, T* right, size_t rightCount, T* out, Less less) {
    for (size_t d = 0; d < kFetchAhead; ++d) {
        if (d < leftCount) fetch(text_of(left[d]));
        if (d < rightCount) fetch(text_of(right[d]));
    }
    size_t i = 0;
    size_t j = 0;
    while (i < leftCount && j < rightCount) {
        if (less(text_of(right[j]), text_of(left[i]))) {
            *out++ = right[j++];
            if (j + kFetchAhead < rightCount) fetch(text_of(right[j + kFetchAhead]));
        } else {
            *out++ = left[i++];
            if (i + kFetchAhead < leftCount) fetch(text_of(left[i + kFetchAhead]));
        }
    }
    // What is left of the right run is already in its place.
    while (i < leftCount) *out++ = left[i++];
}

template <class T, class Less>
void merge_sort(T* items, size_t count, T* buffer, Less less) {
    if (count <= kInsertionRun) {
        insertion_sort(items, count, less);
        return;
    }
    const size_t half = count / 2;
    merge_sort(items, half, buffer, less);
    merge_sort(items + half, count - half, buffer, less);
    if (!less(text_of(items[half]), text_of(items[half - 1]))) return;
    std::memcpy(static_cast<void*>(buffer), items, half * sizeof(T));
    merge_runs(buffer, half, items + half, count - half, items, less);
}

bool takes_part(const TextLine* line, int filter) {
    if (line->flags >= LINE_SPECIAL_FROM) return false;
    const bool excluded = line->flags & LINE_EXCLUDED;
    if (filter == SORT_EXCLUDED_ONLY) return excluded;
    if (filter == SORT_SHOWN_ONLY) return !excluded;
    return true;
}

template <class T>
void sort_items(const SortRequest& request, T* items, size_t count, T* buffer) {
    const SortKey* keys = request.keys;
    const int keyCount = request.keyCount;
    if (request.caseless) {
        merge_sort(items, count, buffer, [keys, keyCount](const char* a, const char* b) {
            return compare_keys<true>(a, b, keys, keyCount) < 0;
        });
    } else if (keyCount == 1 && keys[0].first == 0 && keys[0].end >= SORT_WHOLE_LINE && !keys[0].descending) {
        // The plain SORT: the whole line, ascending; no line reaches the end
        // of its key.
        merge_sort(items, count, buffer, [](const char* a, const char* b) {
            size_t i = 0;
            while (a[i] == b[i] && a[i]) ++i;
            if (a[i] == b[i]) return false;
            if (!a[i]) return rest_against_blanks<false>(b, static_cast<int>(i), SORT_WHOLE_LINE) > 0;
            if (!b[i]) return rest_against_blanks<false>(a, static_cast<int>(i), SORT_WHOLE_LINE) < 0;
            return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]);
        });
    } else {
        merge_sort(items, count, buffer, [keys, keyCount](const char* a, const char* b) {
            return compare_keys<false>(a, b, keys, keyCount) < 0;
        });
    }
}

// Only the text pointers move; the merges need half as many again. 1 when
// a line has another text now, 0 when none has, -1 when memory ran out.
int sort_texts(const SortRequest& request, TextLine* first, TextLine* stop, size_t count) {
    std::unique_ptr<char*[]> texts(new (std::nothrow) char*[count]);
    std::unique_ptr<char*[]> buffer(new (std::nothrow) char*[count / 2]);
    if (!texts || !buffer) return -1;
    size_t n = 0;
    for (TextLine* line = first; line != stop; line = line->next) {
        if (takes_part(line, request.filter)) texts[n++] = line->text;
    }
    sort_items(request, texts.get(), count, buffer.get());
    buffer.reset();
    bool changed = false;
    n = 0;
    for (TextLine* line = first; line != stop; line = line->next) {
        if (!takes_part(line, request.filter)) continue;
        char* text = texts[n++];
        if (line->text != text) {
            give_line_text(line, text);
            changed = true;
        }
    }
    return changed ? 1 : 0;
}

// The same where the journal keeps the changes: each text goes with the
// place it comes from, and they are handed round at once, so that UNDO
// knows the order and never has to compare texts.
int sort_handed(const SortRequest& request, TextLine* first, TextLine* stop, size_t count) {
    std::unique_ptr<HandedText[]> texts(new (std::nothrow) HandedText[count]);
    std::unique_ptr<HandedText[]> buffer(new (std::nothrow) HandedText[count / 2]);
    std::unique_ptr<TextLine*[]> lines(new (std::nothrow) TextLine*[count]);
    if (!texts || !buffer || !lines || count > UINT32_MAX) return -1;
    size_t n = 0;
    for (TextLine* line = first; line != stop; line = line->next) {
        if (!takes_part(line, request.filter)) continue;
        lines[n] = line;
        texts[n] = {line->text, static_cast<uint32_t>(n)};
        ++n;
    }
    sort_items(request, texts.get(), count, buffer.get());
    buffer.reset();
    bool changed = false;
    for (size_t k = 0; k < count && !changed; ++k) changed = texts[k].from != k;
    if (changed) hand_texts_round(lines.get(), texts.get(), count);
    return changed ? 1 : 0;
}

}  // namespace

int compare_by_keys(const char* a, const char* b, const SortKey* keys, int keyCount, bool caseless) {
    return caseless ? compare_keys<true>(a, b, keys, keyCount) : compare_keys<false>(a, b, keys, keyCount);
}

MessageId sort_lines(const SortRequest& request) {
    RingItem* item = editor.currentItem;
    if (item->editLine && commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    TextLine* first = request.first ? request.first : item->topLine->next;
    TextLine* stop = request.last ? request.last->next : item->bottomLine;

    size_t count = 0;
    for (TextLine* line = first; line != stop; line = line->next) {
        if (takes_part(line, request.filter)) ++count;
    }
    if (count < 2) return MSG_NONE;
    const int sorted = journal_active() ? sort_handed(request, first, stop, count) : sort_texts(request, first, stop, count);
    if (sorted < 0) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    if (sorted > 0) item->itemFlags |= ITEM_MODIFIED;
    return MSG_NONE;
}

void file_list_keys(SortRequest* request, bool byDate, bool bySize, bool descending) {
    int count = 0;
    if (editor.displayFlags & (SORTDIR_DEFAULT | SORTDIR_Y)) {
        // `d` sorts after `-`: folders last ascending, first descending.
        request->keys[count++] = SortKey{0, 1, (editor.displayFlags & SORTDIR_Y) != 0};
    }
    if (byDate) request->keys[count++] = SortKey{ROW_TIME_COLUMN, ROW_TIME_COLUMN + ROW_TIME_WIDTH, descending};
    if (bySize) request->keys[count++] = SortKey{ROW_SIZE_COLUMN, ROW_SIZE_COLUMN + ROW_SIZE_WIDTH, descending};
    request->keys[count++] = SortKey{ROW_PATH_COLUMN, ROW_PATH_COLUMN + ROW_SORTED_PATH_WIDTH, descending};
    request->keyCount = count;
    request->caseless = true;
}

MessageId sort_file_list() {
    SortRequest request{};
    file_list_keys(&request, false, false, false);
    const uint8_t flags = editor.currentItem->itemFlags;
    const MessageId result = sort_lines(request);
    // Putting a new list in order is no change to it.
    editor.currentItem->itemFlags = static_cast<uint8_t>((editor.currentItem->itemFlags & ~ITEM_MODIFIED) |
                                                         (flags & ITEM_MODIFIED));
    return result;
}

}  // namespace pled
