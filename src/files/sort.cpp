#include "files/sort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "core/helpers.h"
#include "platform/threads.h"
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

// Three-way comparisons of two texts: below 0, 0 or above 0 as a sorts
// before b, alike, or after.
template <bool Caseless>
struct ByKeys {
    const SortKey* keys;
    int keyCount;
    int operator()(const char* a, const char* b) const { return compare_keys<Caseless>(a, b, keys, keyCount); }
    // A number that orders texts as far as it goes (see ByWholeLine); here
    // one for all, so that every comparison reads the texts.
    static uint64_t prefix(const char*) { return 0; }
    static constexpr bool kPrefixed = false;
};

// The plain SORT: the whole line, ascending; no line reaches the end of its
// key.
struct ByWholeLine {
    int operator()(const char* a, const char* b) const {
        size_t i = 0;
        while (a[i] == b[i] && a[i]) ++i;
        if (a[i] == b[i]) return 0;
        if (!a[i]) return -rest_against_blanks<false>(b, static_cast<int>(i), SORT_WHOLE_LINE);
        if (!b[i]) return rest_against_blanks<false>(a, static_cast<int>(i), SORT_WHOLE_LINE);
        return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]) ? -1 : 1;
    }
    // The first eight bytes as one number that orders as they do: blanks
    // past the end, and each byte turned so that signed order is the
    // number's. Texts whose numbers differ sort as their numbers do.
    static constexpr bool kPrefixed = true;
    static uint64_t prefix(const char* text) {
        uint64_t key = 0;
        int i = 0;
        for (; i < 8 && text[i]; ++i) key = key << 8 | (static_cast<uint8_t>(text[i]) ^ 0x80u);
        for (; i < 8; ++i) key = key << 8 | (' ' ^ 0x80u);
        return key;
    }
};

bool takes_part(const TextLine* line, int filter) {
    if (line->flags >= LINE_SPECIAL_FROM) return false;
    const bool excluded = line->flags & LINE_EXCLUDED;
    if (filter == SORT_EXCLUDED_ONLY) return excluded;
    if (filter == SORT_SHOWN_ONLY) return !excluded;
    return true;
}

// ---- what is sorted -----------------------------------------------------------------

// The texts taking part are cut into runs of runLines (the last fewer); each
// text is sorted as an entry that holds its place in its run too, so that
// the order found tells where every text came from, and the journal keeps
// that order as one number a line.
constexpr int kPlaceBits = 16;
constexpr size_t kMostRunLines = size_t{1} << kPlaceBits;
size_t runLines = kMostRunLines;

inline void fetch(const char* text) { __builtin_prefetch(text); }

// Where the addresses of texts leave their top bits free, an entry is one
// word: the address shifted up and the place below it, held as a pointer so
// that the array becomes the texts themselves once the places are spent.
struct PackedEntries {
    using Entry = char*;
    static char* text(Entry entry) { return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(entry) >> kPlaceBits); }
    static uint32_t place(Entry entry) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry) & (kMostRunLines - 1));
    }
    static Entry make(char* text, size_t place) {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(text) << kPlaceBits) | place);
    }
    static void fetch(Entry entry) { pled::fetch(text(entry)); }
    static bool fits(uintptr_t addresses) {
        return sizeof(uintptr_t) == 8 && (addresses >> (8 * sizeof(uintptr_t) - kPlaceBits)) == 0;
    }
};

// Elsewhere, the address and the place side by side.
struct PairedEntries {
    struct Entry {
        char* address;
        uint32_t at;
    };
    static char* text(const Entry& entry) { return entry.address; }
    static uint32_t place(const Entry& entry) { return entry.at; }
    static Entry make(char* text, size_t place) { return Entry{text, static_cast<uint32_t>(place)}; }
    static void fetch(const Entry& entry) { pled::fetch(entry.address); }
};

// While a run is sorted by the prefixes of its texts, each is a number: the
// first six bytes of the prefix above, the place in the run below, so that
// numbers that differ above the place order as their texts do. Their texts
// are in the run, still in its order.
struct KeyedEntries {
    using Entry = uint64_t;
    static void fetch(Entry) {}
};

// A stable merge sort of entries with a buffer of half their number. Past
// the first merges the texts lie scattered in memory, so each merge asks for
// the texts it will compare a few steps before it reaches them.
constexpr size_t kInsertionRun = 12;
constexpr size_t kFetchAhead = 8;
constexpr size_t kMergeAhead = 2;

template <class E, class Less, class T>
void insertion_sort(T* items, size_t count, Less less) {
    for (size_t i = 1; i < count; ++i) {
        T item = items[i];
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// Merges the run moved out to `left` with the run `right` that follows the
// place it came from; on a tie the left one goes first.
template <class E, class Less, class T>
void merge_halves(T* left, size_t leftCount, T* right, size_t rightCount, T* out, Less less) {
    for (size_t d = 0; d < kFetchAhead; ++d) {
        if (d < leftCount) E::fetch(left[d]);
        if (d < rightCount) E::fetch(right[d]);
    }
    size_t i = 0;
    size_t j = 0;
    while (i < leftCount && j < rightCount) {
        if (less(right[j], left[i])) {
            *out++ = right[j++];
            if (j + kFetchAhead < rightCount) E::fetch(right[j + kFetchAhead]);
        } else {
            *out++ = left[i++];
            if (i + kFetchAhead < leftCount) E::fetch(left[i + kFetchAhead]);
        }
    }
    // What is left of the right run is already in its place.
    while (i < leftCount) *out++ = left[i++];
}

template <class E, class Less, class T>
void merge_sort(T* items, size_t count, T* buffer, Less less) {
    if (count <= kInsertionRun) {
        insertion_sort<E>(items, count, less);
        return;
    }
    const size_t half = count / 2;
    merge_sort<E>(items, half, buffer, less);
    merge_sort<E>(items + half, count - half, buffer, less);
    if (!less(items[half], items[half - 1])) return;
    std::memcpy(static_cast<void*>(buffer), items, half * sizeof(T));
    merge_halves<E>(buffer, half, items + half, count - half, items, less);
}

// ---- sorting on every core ------------------------------------------------------------

// The runs are sorted at once, each by a worker with its own buffer. Their
// merged order is then cut into segments just before texts sampled evenly
// from every run, and the segments are merged at once, each straight into
// its part of the order: for the k-th text of the order, the place it came
// from. Last the entries of each run go back to their places, where they
// give the texts in the order they came.
constexpr int kSegmentsPerWorker = 8;
constexpr size_t kSamplesInAll = 4096;
constexpr size_t kLeastSamplesPerRun = 8;
constexpr size_t kMostSamplesPerRun = 256;

struct Sample {
    uint32_t run;
    uint32_t at;  // from the run's start
};

template <class E, class Cmp>
struct Sorting {
    using Entry = typename E::Entry;
    Entry* entries;
    size_t count;
    size_t runs;
    uint32_t* from;  // the order found
    Cmp cmp;
    Entry* buffers;     // each worker's, half a run, where the runs are sorted as they are
    uint64_t* numbered; // each worker's, two runs, where they are sorted by prefixes
    size_t segments;
    uint32_t* cuts;  // (segments + 1) x runs: where segment s begins in run r
    Sample* samples;
    size_t sampleCount;
    size_t leaves;   // of each worker's tournament: a power of two, at least `runs`
    uint32_t* losers;
    const Entry** heads;
    uint64_t* keys;
    const Entry** ends;
    bool* moved;     // each worker's: a text found a new place
    std::atomic<size_t> next{0};

    size_t run_begin(size_t r) const { return r * runLines; }
    size_t run_length(size_t r) const {
        const size_t begin = run_begin(r);
        return count - begin < runLines ? count - begin : runLines;
    }
    bool less(const Entry& a, const Entry& b) const { return cmp(E::text(a), E::text(b)) < 0; }

    static void sort_runs(void* context, int worker) {
        auto& self = *static_cast<Sorting*>(context);
        for (size_t r; (r = self.next.fetch_add(1, std::memory_order_relaxed)) < self.runs;) {
            Entry* run = self.entries + self.run_begin(r);
            const size_t length = self.run_length(r);
            if (self.numbered) {
                sort_by_prefixes(run, length, self.numbered + static_cast<size_t>(worker) * (2 * runLines),
                                 self.cmp);
            } else {
                const auto less = [&self](const Entry& a, const Entry& b) { return self.less(a, b); };
                merge_sort<E>(run, length, self.buffers + static_cast<size_t>(worker) * (runLines / 2 + 1), less);
            }
        }
    }

    // Sorts the run as numbers (KeyedEntries): by their prefixes a byte at a
    // time from the last (each pass keeps the order of the one before, and
    // a byte all share is passed over), then each group that shares its
    // prefix by the texts, so the run's order is stable. Then the entries
    // go into that order.
    static void sort_by_prefixes(Entry* run, size_t length, uint64_t* numbers, Cmp cmp) {
        constexpr uint64_t kPlace = kMostRunLines - 1;
        constexpr int kBytes = 6;
        uint64_t* other = numbers + runLines;
        uint32_t counts[kBytes][256] = {};
        for (size_t i = 0; i < length; ++i) {
            const uint64_t number = (Cmp::prefix(E::text(run[i])) & ~kPlace) | i;
            numbers[i] = number;
            for (int b = 0; b < kBytes; ++b) ++counts[b][(number >> (kPlaceBits + 8 * b)) & 0xFF];
        }
        uint64_t* from = numbers;
        uint64_t* to = other;
        for (int b = 0; b < kBytes; ++b) {
            uint32_t* count = counts[b];
            if (count[(from[0] >> (kPlaceBits + 8 * b)) & 0xFF] == length) continue;
            uint32_t at = 0;
            for (int v = 0; v < 256; ++v) {
                const uint32_t here = count[v];
                count[v] = at;
                at += here;
            }
            const int shift = kPlaceBits + 8 * b;
            for (size_t i = 0; i < length; ++i) to[count[(from[i] >> shift) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
        if (from != numbers) std::memcpy(numbers, from, length * sizeof(uint64_t));
        const auto tie_less = [run, cmp](uint64_t a, uint64_t b) {
            const int c = cmp(E::text(run[a & kPlace]), E::text(run[b & kPlace]));
            return c ? c < 0 : a < b;
        };
        for (size_t i = 0; i < length;) {
            size_t j = i + 1;
            while (j < length && ((numbers[j] ^ numbers[i]) & ~kPlace) == 0) ++j;
            if (j - i > 1) merge_sort<KeyedEntries>(numbers + i, j - i, other, tie_less);
            i = j;
        }
        // numbers[i] names the entry that goes to i: each cycle of the
        // order is followed once, and a place done names itself.
        for (size_t i = 0; i < length; ++i) {
            if ((numbers[i] & kPlace) == i) continue;
            const Entry carried = run[i];
            for (size_t at = i;;) {
                const size_t source = numbers[at] & kPlace;
                numbers[at] = (numbers[at] & ~kPlace) | at;
                if (source == i) {
                    run[at] = carried;
                    break;
                }
                run[at] = run[source];
                at = source;
            }
        }
    }

    // In the merged order equal texts go by run, then by place in the run.
    bool sample_before(const Sample& x, const Sample& y) const {
        const int c = cmp(E::text(entries[run_begin(x.run) + x.at]), E::text(entries[run_begin(y.run) + y.at]));
        if (c) return c < 0;
        return x.run != y.run ? x.run < y.run : x.at < y.at;
    }

    // Where segment s (from 1) begins in every run: just before its sample,
    // which goes after the texts of an earlier run up to those equal to it,
    // and of a later run those below it.
    static void cut_at(void* context, int index) {
        auto& self = *static_cast<Sorting*>(context);
        const size_t s = static_cast<size_t>(index) + 1;
        const Sample& sample = self.samples[s * self.sampleCount / self.segments];
        const Entry& key = self.entries[self.run_begin(sample.run) + sample.at];
        uint32_t* cut = self.cuts + s * self.runs;
        for (size_t r = 0; r < self.runs; ++r) {
            if (r == sample.run) {
                cut[r] = sample.at;
                continue;
            }
            const Entry* run = self.entries + self.run_begin(r);
            size_t low = 0;
            size_t high = self.run_length(r);
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                const bool before = r < sample.run ? !self.less(key, run[middle]) : self.less(run[middle], key);
                if (before) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            cut[r] = static_cast<uint32_t>(low);
        }
    }

    // A tournament over the heads of the runs (loser tree), where on a tie
    // the earlier run wins, so equal lines keep their order across the runs
    // as within them.
    static void merge_segments(void* context, int worker) {
        auto& self = *static_cast<Sorting*>(context);
        const size_t leaves = self.leaves;
        uint32_t* losers = self.losers + static_cast<size_t>(worker) * leaves;
        const Entry** heads = self.heads + static_cast<size_t>(worker) * leaves;
        const Entry** ends = self.ends + static_cast<size_t>(worker) * leaves;
        uint64_t* keys = self.keys + static_cast<size_t>(worker) * leaves;
        const Cmp cmp = self.cmp;
        // Each head's prefix decides most matches without its text; an
        // exhausted run has the last prefix there is.
        const auto key_of = [heads, ends](size_t r) {
            return heads[r] == ends[r] ? UINT64_MAX : Cmp::prefix(E::text(*heads[r]));
        };
        const auto before = [heads, ends, keys, cmp](uint32_t a, uint32_t b) {
            if (keys[a] != keys[b]) return keys[a] < keys[b];
            if (heads[a] == ends[a]) return false;
            if (heads[b] == ends[b]) return true;
            const int c = cmp(E::text(*heads[a]), E::text(*heads[b]));
            return c < 0 || (c == 0 && a < b);
        };
        bool moved = false;
        for (size_t s; (s = self.next.fetch_add(1, std::memory_order_relaxed)) < self.segments;) {
            const uint32_t* cut = self.cuts + s * self.runs;
            const uint32_t* cutEnd = cut + self.runs;
            size_t out = 0;
            size_t size = 0;
            for (size_t r = 0; r < leaves; ++r) {
                if (r < self.runs) {
                    const Entry* run = self.entries + self.run_begin(r);
                    heads[r] = run + cut[r];
                    ends[r] = run + cutEnd[r];
                    out += cut[r];
                    size += cutEnd[r] - cut[r];
                    const size_t ahead = cutEnd[r] - cut[r] <= kMergeAhead ? cutEnd[r] - cut[r] : kMergeAhead + 1;
                    for (size_t d = 0; d < ahead; ++d) E::fetch(heads[r][d]);
                } else {
                    heads[r] = ends[r] = nullptr;
                }
                keys[r] = key_of(r);
            }
            uint32_t winner = build(losers, leaves, 1, before);
            for (; size > 0; --size) {
                const Entry* at = heads[winner]++;
                // A run comes up again only after many others: its text
                // next but one is asked for, soon enough for memory and late
                // enough that its page is still known when it is read; its
                // entries a line ahead.
                const ptrdiff_t left = ends[winner] - at;
                if (left > static_cast<ptrdiff_t>(kMergeAhead)) E::fetch(at[kMergeAhead]);
                if (left > static_cast<ptrdiff_t>(2 * kFetchAhead) && ((at - self.entries) & (kFetchAhead - 1)) == 0) {
                    __builtin_prefetch(at + 2 * kFetchAhead);
                }
                keys[winner] = key_of(winner);
                const uint32_t place = static_cast<uint32_t>(
                    self.run_begin(static_cast<size_t>(winner)) + E::place(*at));
                self.from[out] = place;
                moved |= place != out;
                ++out;
                uint32_t rising = winner;
                for (size_t node = (leaves + winner) >> 1; node > 0; node >>= 1) {
                    if (before(losers[node], rising)) std::swap(losers[node], rising);
                }
                winner = rising;
            }
        }
        self.moved[worker] = moved;
    }

    // The winner of the matches below `node`; losers[n] takes the loser of
    // the match at n.
    template <class Before>
    static uint32_t build(uint32_t* losers, size_t leaves, size_t node, Before before) {
        if (node >= leaves) return static_cast<uint32_t>(node - leaves);
        const uint32_t a = build(losers, leaves, node * 2, before);
        const uint32_t b = build(losers, leaves, node * 2 + 1, before);
        if (before(b, a)) {
            losers[node] = a;
            return b;
        }
        losers[node] = b;
        return a;
    }

    // Each run's entries back to the places they came from, then the texts
    // alone where the entry holds more.
    static void restore_runs(void* context, int) {
        auto& self = *static_cast<Sorting*>(context);
        for (size_t r; (r = self.next.fetch_add(1, std::memory_order_relaxed)) < self.runs;) {
            Entry* run = self.entries + self.run_begin(r);
            const size_t length = self.run_length(r);
            for (size_t i = 0; i < length; ++i) {
                while (E::place(run[i]) != i) std::swap(run[i], run[E::place(run[i])]);
            }
            if constexpr (std::is_same_v<E, PackedEntries>) {
                for (size_t i = 0; i < length; ++i) run[i] = E::text(run[i]);
            }
        }
    }
};

// Asks for an array, or gives null where memory ran out.
template <class T>
T* take(size_t count) {
    return allocation_should_fail() ? nullptr : new (std::nothrow) T[count];
}
template <class T>
T* take_raw(size_t count, bool zeroed) {
    if (allocation_should_fail()) return nullptr;
    return static_cast<T*>(zeroed ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T)));
}

// The lines of a sort: the first taking part, the text lines from it to
// the last taking part, how many take part, and every text's address or-ed
// together (to see whether an entry can be one word).
struct Range {
    TextLine* first;
    size_t span;
    size_t count;
    uintptr_t addresses;
};

// Sorts the texts of the range. Every piece of memory is asked for before a
// line changes. 1 when a text goes to another line (the round and its texts
// are filled in for handing round), 0 when none does, -1 when memory ran out.
template <class E, class Cmp>
int sort_round(const Range& range, int filter, Cmp cmp, TextRound* round, std::unique_ptr<char*[]>* texts) {
    using Entry = typename E::Entry;
    using Sort = Sorting<E, Cmp>;
    constexpr bool packed = std::is_same_v<E, PackedEntries>;
    const size_t count = range.count;
    const size_t runs = (count + runLines - 1) / runLines;
    const size_t cores = static_cast<size_t>(parallel_workers());
    const size_t workers = runs < cores ? runs : cores;
    const size_t segments = runs == 1 ? 1 : kSegmentsPerWorker * workers;
    size_t perRun = kSamplesInAll / runs;
    if (perRun < kLeastSamplesPerRun) perRun = kLeastSamplesPerRun;
    if (perRun > kMostSamplesPerRun) perRun = kMostSamplesPerRun;
    size_t leaves = 1;
    while (leaves < runs) leaves *= 2;

    // The runs are sorted with the entries and at most 4 bytes a line more;
    // the order found takes those 4 bytes after them.
    const size_t longestRun = count < runLines ? count : runLines;
    const size_t room = 4 * count;
    const size_t numberedBytes = 8 * (2 * runLines);
    size_t sorters = Cmp::kPrefixed ? room / numberedBytes : 0;
    if (sorters > workers) sorters = workers;
    const bool numbered = sorters > 0;
    if (!numbered) {
        sorters = room / (sizeof(Entry) * (longestRun / 2 + 1));
        if (sorters > workers) sorters = workers;
        if (sorters < 1) sorters = 1;
    }
    std::unique_ptr<Entry[]> entries(take<Entry>(count));
    std::unique_ptr<uint64_t[]> numbers(numbered ? take<uint64_t>(sorters * (2 * runLines)) : nullptr);
    std::unique_ptr<Entry[]> buffers(numbered ? nullptr : take<Entry>(sorters * (runLines / 2 + 1)));
    if constexpr (!packed) texts->reset(take<char*>(count));
    uint64_t* bits = range.span != count ? take_raw<uint64_t>((range.span + 63) / 64, true) : nullptr;
    if (!entries || (numbered ? !numbers : !buffers) || (!packed && !*texts) || (range.span != count && !bits)) {
        std::free(bits);
        return -1;
    }

    size_t p = 0;
    size_t place = 0;
    TextLine* line = range.first;
    for (size_t i = 0; p < count; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;
        if (takes_part(line, filter)) {
            entries[p++] = E::make(line->text, place);
            if (++place == runLines) place = 0;
            if (bits) bits[i >> 6] |= uint64_t{1} << (i & 63);
        }
        ++i;
    }

    Sort sorting;
    sorting.entries = entries.get();
    sorting.count = count;
    sorting.runs = runs;
    sorting.cmp = cmp;
    sorting.buffers = buffers.get();
    sorting.numbered = numbers.get();
    run_parallel(static_cast<int>(sorters), &Sort::sort_runs, &sorting);
    numbers.reset();
    buffers.reset();

    std::unique_ptr<uint32_t[]> cuts(take<uint32_t>((segments + 1) * runs));
    std::unique_ptr<Sample[]> samples(take<Sample>(segments > 1 ? runs * perRun : 1));
    std::unique_ptr<uint32_t[]> losers(take<uint32_t>(workers * leaves));
    std::unique_ptr<const Entry*[]> heads(take<const Entry*>(2 * workers * leaves));
    std::unique_ptr<uint64_t[]> keys(take<uint64_t>(workers * leaves));
    std::unique_ptr<bool[]> moved(take<bool>(workers));
    uint32_t* from = take_raw<uint32_t>(count, false);
    if (!cuts || !samples || !losers || !heads || !keys || !moved || !from) {
        std::free(from);
        std::free(bits);
        return -1;
    }
    sorting.from = from;
    sorting.segments = segments;
    sorting.cuts = cuts.get();
    sorting.samples = samples.get();
    sorting.sampleCount = 0;
    sorting.leaves = leaves;
    sorting.losers = losers.get();
    sorting.heads = heads.get();
    sorting.keys = keys.get();
    sorting.ends = heads.get() + workers * leaves;
    sorting.moved = moved.get();

    for (size_t r = 0; r < runs; ++r) {
        cuts[r] = 0;
        cuts[segments * runs + r] = static_cast<uint32_t>(sorting.run_length(r));
    }
    if (segments > 1) {
        size_t n = 0;
        for (size_t r = 0; r < runs; ++r) {
            const size_t length = sorting.run_length(r);
            const size_t taken = length < perRun ? length : perRun;
            for (size_t j = 0; j < taken; ++j) {
                samples[n++] = Sample{static_cast<uint32_t>(r), static_cast<uint32_t>(length * j / taken)};
            }
        }
        sorting.sampleCount = n;
        std::sort(samples.get(), samples.get() + n,
                  [&sorting](const Sample& x, const Sample& y) { return sorting.sample_before(x, y); });
        run_parallel(static_cast<int>(segments - 1), &Sort::cut_at, &sorting);
    }
    sorting.next = 0;
    run_parallel(static_cast<int>(workers), &Sort::merge_segments, &sorting);
    bool changed = false;
    for (size_t w = 0; w < workers; ++w) changed |= moved[w];
    if (!changed) {
        std::free(from);
        std::free(bits);
        return 0;
    }
    sorting.next = 0;
    run_parallel(static_cast<int>(workers), &Sort::restore_runs, &sorting);
    if constexpr (packed) {
        *texts = std::move(entries);
    } else {
        for (size_t k = 0; k < count; ++k) (*texts)[k] = E::text(entries[k]);
    }
    *round = TextRound{range.first, range.span, bits, from, count};
    return 1;
}

template <class E>
int sort_by(const SortRequest& request, const Range& range, TextRound* round, std::unique_ptr<char*[]>* texts) {
    const SortKey* keys = request.keys;
    const int keyCount = request.keyCount;
    if (request.caseless) return sort_round<E>(range, request.filter, ByKeys<true>{keys, keyCount}, round, texts);
    if (keyCount == 1 && keys[0].first == 0 && keys[0].end >= SORT_WHOLE_LINE && !keys[0].descending) {
        return sort_round<E>(range, request.filter, ByWholeLine{}, round, texts);
    }
    return sort_round<E>(range, request.filter, ByKeys<false>{keys, keyCount}, round, texts);
}

}  // namespace

int compare_by_keys(const char* a, const char* b, const SortKey* keys, int keyCount, bool caseless) {
    return caseless ? compare_keys<true>(a, b, keys, keyCount) : compare_keys<false>(a, b, keys, keyCount);
}

void force_sort_run_lines(size_t lines) {
    runLines = lines == 0 || lines > kMostRunLines ? kMostRunLines : lines;
}

MessageId sort_lines(const SortRequest& request) {
    RingItem* item = editor.currentItem;
    if (item->editLine && commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    TextLine* first = request.first ? request.first : item->topLine->next;
    TextLine* stop = request.last ? request.last->next : item->bottomLine;

    Range range{nullptr, 0, 0, 0};
    size_t span = 0;
    for (TextLine* line = first; line != stop; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;
        const bool takes = takes_part(line, request.filter);
        if (takes && !range.first) range.first = line;
        if (!range.first) continue;
        ++span;
        if (takes) {
            ++range.count;
            range.span = span;
            range.addresses |= reinterpret_cast<uintptr_t>(static_cast<char*>(line->text));
        }
    }
    if (range.count < 2) return MSG_NONE;
    // The order is kept as a 32-bit number a line.
    if (range.count > UINT32_MAX) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    TextRound round{};
    std::unique_ptr<char*[]> texts;
    const int sorted = PackedEntries::fits(range.addresses) ? sort_by<PackedEntries>(request, range, &round, &texts)
                                                            : sort_by<PairedEntries>(request, range, &round, &texts);
    if (sorted < 0) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    if (sorted > 0) {
        if (hand_texts_round(round, std::move(texts))) return MSG_RAN_OUT_OF_MEMORY;
        item->itemFlags |= ITEM_MODIFIED;
    }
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
