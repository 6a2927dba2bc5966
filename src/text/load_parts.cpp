#include "text/load_parts.h"

#include <bit>
#include <cstring>

#include "core/helpers.h"
#include "platform/threads.h"
#include "text/lines.h"
#include "text/store.h"

namespace pled {
namespace {

using namespace load_scan;

// A part is read in pieces of this size, each counted while it is in the cache.
constexpr size_t kReadPiece = 256 * 1024;
// Nodes a part did not need go back to the store up to this many; the rest of
// them stays untouched, so that it costs no memory.
constexpr size_t kMostNodesGivenBack = 64 * 1024;
constexpr uint64_t kNoStart = UINT64_MAX;

struct Part {
    // Reading: the bytes [from, to) of the file.
    uint64_t from;
    uint64_t to;
    uint64_t lineEnds;  // bytes among them that may end a line
    bool failed;
    bool shortRead;
    // Cutting: the lines that begin in [lineFrom, lineTo).
    uint64_t lineFrom;  // kNoStart: no line begins in this part that is sure to
    uint64_t lineTo;
    TextLine* nodes;
    size_t capacity;
    size_t used;
    bool notTaken;      // the read chunks matter here: read line by line
    bool zeroSeen;
    bool bytesChanged;
    bool tabSeen;
    uint64_t ends[END_COUNTS];
};

struct Load {
    FileHandle file;
    unsigned char* text;  // room for the whole file and a terminator
    uint64_t size;
    Part* parts;
};

// Bytes that may end a line: every CR, every LF that does not follow a CR, and
// every Ctrl-Z. A run of text holds no more lines than it has of these, and one
// more for a last line without a line end. (An LF after a CR that ended the
// piece before is counted too: the count may only be too high.)
uint64_t count_line_ends(const unsigned char* bytes, size_t length) {
    uint64_t count = 0;
    size_t i = 0;
    bool crBefore = false;
    const auto count_bytes = [&](size_t to) {
        for (; i < to; ++i) {
            const unsigned char c = bytes[i];
            if (c == CR || c == CTRL_Z || (c == LF && !crBefore)) ++count;
            crBefore = c == CR;
        }
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time, each lane counting its hits up to 255 before
    // the lanes are summed.
    constexpr size_t kVector = 16;
    if (length >= 2 * kVector) {
        count_bytes(kVector);
        const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
        const __m128i lf = _mm_set1_epi8(static_cast<char>(LF));
        const __m128i z = _mm_set1_epi8(static_cast<char>(CTRL_Z));
        const __m128i zero = _mm_setzero_si128();
        while (i + kVector <= length) {
            __m128i lanes = zero;
            for (int round = 0; round < 255 && i + kVector <= length; ++round, i += kVector) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i - 1));
                const __m128i hits = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, z)),
                    _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)));
                lanes = _mm_sub_epi8(lanes, hits);
            }
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            count += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
                     static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
        }
        crBefore = bytes[i - 1] == CR;
    }
#endif
    count_bytes(length);
    return count;
}

void read_part(void* context, int index) {
    Load& load = *static_cast<Load*>(context);
    Part& part = load.parts[index];
    for (uint64_t at = part.from; at < part.to;) {
        const size_t want = part.to - at < kReadPiece ? static_cast<size_t>(part.to - at) : kReadPiece;
        const long got = file_read_at(load.file, load.text + at, want, at);
        if (got < 0) {
            part.failed = true;
            return;
        }
        if (got == 0) {
            part.shortRead = true;
            return;
        }
        part.lineEnds += count_line_ends(load.text + at, static_cast<size_t>(got));
        at += static_cast<uint64_t>(got);
    }
}

// Where a line begins whatever came before it: after a CR or LF that does not
// follow the other one of them (it always ends a line: a byte like it before
// it ended a line of its own), and after the other one of them if that comes
// next. So a run of empty lines has a sure start at every line. The first such place from `from` on and before `to`; kNoStart
// when there is none, and *chunksMatter when the bytes show a line of a read
// chunk's length or more without a line end, which only a chunk-wise read
// cuts right.
uint64_t sure_line_start(const Load& load, uint64_t from, uint64_t to, bool* chunksMatter) {
    const unsigned char* text = load.text;
    for (uint64_t at = from; at < to; ++at) {
        const unsigned char c = text[at];
        if (c != CR && c != LF) {
            if (at - from >= static_cast<uint64_t>(LINE_BUFFER)) {
                *chunksMatter = true;
                return kNoStart;
            }
            continue;
        }
        if (text[at - 1] == (c ^ (CR ^ LF))) continue;
        uint64_t start = at + 1;
        if (start < load.size && text[start] == (c ^ (CR ^ LF))) ++start;
        return start < load.size ? start : kNoStart;
    }
    return kNoStart;
}

// Stops the cut of a part: it is read line by line instead.
constexpr MessageId kNotTaken = MSG_COMMAND_FAILED;

// The byte rules over one part, whose end is a sure line start or the end of
// the file. Where the read chunks would matter (a line long enough to be
// cut) or a Ctrl-Z inside a line needs a copy of its own, the part is not
// taken.
struct PartLines : ScanNotes {
    static constexpr bool kDataGoesOn = false;
    Part& part;

    uint32_t first;  // the node number of part.nodes

    explicit PartLines(Part& of) : ScanNotes{}, part(of), first(line_number_of(of.nodes)) {}

    MessageId reached(size_t at) const {
        return at - lineStart >= static_cast<size_t>(LINE_BUFFER) ? kNotTaken : MSG_NONE;
    }
    MessageId line(char* text) {
        if (part.used == part.capacity) return kNotTaken;
        // The nodes of the part have numbers in a row; the ends are linked
        // when the parts are joined.
        const uint32_t number = first + static_cast<uint32_t>(part.used) * kNodeNumberStep;
        TextLine* line = part.nodes + part.used++;
        line->next.set_number(number + kNodeNumberStep);
        line->prev.set_number(number - kNodeNumberStep);
        line->set_text_and_flags(text, LINE_TEXT);
        return MSG_NONE;
    }
    static MessageId ctrl_z(size_t) { return kNotTaken; }
};

// Cuts the lines of a part where they lie, by the byte rules of loading.
void cut_part(void* context, int index) {
    Load& load = *static_cast<Load*>(context);
    Part& part = load.parts[index];
    if (part.lineFrom == kNoStart) return;
    unsigned char* const bytes = load.text;
    const size_t end = static_cast<size_t>(part.lineTo);
    PartLines lines(part);
    lines.lineStart = static_cast<size_t>(part.lineFrom);
    if (cut_lines(bytes, lines.lineStart, end, lines)) {
        part.notTaken = true;
        return;
    }
    // A last line without a line end keeps its trailing blanks.
    if (lines.lineStart < end) {
        if (end != load.size || lines.reached(end) || lines.line(reinterpret_cast<char*>(bytes + lines.lineStart))) {
            part.notTaken = true;
            return;
        }
        bytes[end] = '\0';
    }
    part.zeroSeen = lines.zeroSeen;
    part.bytesChanged = lines.bytesChanged;
    part.tabSeen = lines.tabSeen;
    std::memcpy(part.ends, lines.ends, sizeof part.ends);
}

// Where each part's lines begin and end, and how many nodes they may need.
// False when the read chunks matter to the lines.
bool plan_lines(Load& load, int count) {
    Part* parts = load.parts;
    parts[0].lineFrom = 0;
    for (int i = 1; i < count; ++i) {
        bool chunksMatter = false;
        parts[i].lineFrom = sure_line_start(load, parts[i].from, parts[i].to, &chunksMatter);
        if (chunksMatter) return false;
    }
    // A part without a sure line start goes to the one before it.
    uint64_t nextStart = load.size;
    uint64_t nodes = 1;
    for (int i = count - 1; i >= 0; --i) {
        if (i + 1 < count && parts[i + 1].lineFrom != kNoStart) {
            // The lines up to the next sure start, and the last one of the part.
            nextStart = parts[i + 1].lineFrom;
            nodes = 1 + (nextStart - parts[i + 1].from);
        }
        nodes += parts[i].lineEnds;
        if (parts[i].lineFrom == kNoStart) continue;
        if (parts[i].lineFrom >= nextStart) return false;
        parts[i].lineTo = nextStart;
        parts[i].capacity = static_cast<size_t>(nodes);
    }
    return true;
}

PartsLoad not_taken(char* room = nullptr, size_t roomSize = 0) {
    PartsLoad outcome{};
    outcome.room = room;
    outcome.roomSize = roomSize;
    return outcome;
}

// True when a part begins inside a line of a read chunk's length or more:
// no line end in the bytes from its start to past a chunk, so that only a
// line-wise read cuts it right. Looked for before the file is read, so that a
// file of such lines is read once, and only as much of each part as that
// takes. *failed when a read failed.
bool long_line_at_a_part(const Load& load, int count, bool* failed) {
    unsigned char window[LINE_BUFFER + 1];
    for (int i = 1; i < count; ++i) {
        const uint64_t from = load.parts[i].from;
        if (load.size - from < sizeof window) continue;
        const long got = file_read_at(load.file, window, sizeof window, from);
        if (got < 0) {
            *failed = true;
            return false;
        }
        if (got != static_cast<long>(sizeof window)) continue;
        if (!std::memchr(window, LF, sizeof window) && !std::memchr(window, CR, sizeof window)) return true;
    }
    return false;
}

}  // namespace

PartsLoad load_in_parts(FileHandle file, uint64_t size, size_t partSize, size_t mostLines, TextLine* after) {
    RingItem* item = editor.currentItem;
    LineStore* store = item->store;
    if (size == 0 || partSize == 0 || size > SIZE_MAX / 4) return not_taken();
    uint64_t partCount = (size + partSize - 1) / partSize;
    if (partCount > 4096) partCount = 4096;
    const int count = static_cast<int>(partCount);

    Part* parts = nullptr;
    if (allocate_zeroed(&parts, sizeof(Part) * static_cast<size_t>(count))) return not_taken();
    size_t room = 0;
    const size_t textBytes = static_cast<size_t>(size) + 2;
    char* text = store_begin_read(store, textBytes, textBytes, &room);
    if (!text) {
        release(parts);
        return not_taken();
    }
    Load load{file, reinterpret_cast<unsigned char*>(text), size, parts};
    for (int i = 0; i < count; ++i) {
        parts[i].from = size * static_cast<uint64_t>(i) / partCount;
        parts[i].to = size * static_cast<uint64_t>(i + 1) / partCount;
    }

    PartsLoad outcome{};
    outcome.parts = count;
    bool failed = false;
    if (long_line_at_a_part(load, count, &failed) || failed) {
        release(parts);
        if (!failed) return not_taken(text, room);
        store_end_read(store, text);
        outcome.taken = true;
        outcome.result = MSG_READ_FROM_FILE_ERROR;
        return outcome;
    }
    run_parallel(count, read_part, &load);
    after_load_reads();
    bool whole = true;
    for (int i = 0; i < count; ++i) {
        if (parts[i].failed) outcome.result = MSG_READ_FROM_FILE_ERROR;
        if (parts[i].shortRead) whole = false;
    }
    // A file that grew since it was opened is read line by line to its end.
    if (whole && !outcome.result) {
        const long more = file_read_at(file, load.text + size, 1, size);
        if (more < 0) outcome.result = MSG_READ_FROM_FILE_ERROR;
        if (more > 0) whole = false;
    }
    TextLine* nodes = nullptr;
    if (!outcome.result && whole && plan_lines(load, count)) {
        size_t total = 0;
        for (int i = 0; i < count; ++i) total += parts[i].capacity;
        // More lines than the item may take are read line by line, which
        // stops where the item is full.
        nodes = total <= mostLines ? store_line_block(store, total) : nullptr;
        if (!nodes && total > mostLines) {
            whole = false;
        } else if (!nodes) {
            outcome.result = store_failure(store);
        } else {
            for (int i = 0, at = 0; i < count; at += static_cast<int>(parts[i].capacity), ++i) {
                parts[i].nodes = nodes + at;
            }
            run_parallel(count, cut_part, &load);
            for (int i = 0; i < count; ++i) whole = whole && !parts[i].notTaken;
        }
    } else if (!outcome.result) {
        whole = false;
    }

    if (outcome.result || !whole) {
        // Nothing is kept: the file is read again line by line, or the load
        // ends with its error and no lines.
        if (nodes) store_drop_line_block(store, nodes);
        release(parts);
        if (!outcome.result) return not_taken(text, room);
        store_end_read(store, text);
        outcome.taken = true;
        return outcome;
    }

    // The runs of lines are joined in file order.
    TextLine* last = after;
    TextLine* following = after->next;
    size_t lines = 0;
    for (int i = 0; i < count; ++i) {
        Part& part = parts[i];
        outcome.zeroSeen |= part.zeroSeen;
        outcome.bytesChanged |= part.bytesChanged;
        outcome.tabSeen |= part.tabSeen;
        for (int k = 0; k < END_COUNTS; ++k) outcome.ends[k] += part.ends[k];
        if (part.used) {
            part.nodes[0].prev = last;
            last->next = part.nodes;
            last = part.nodes + part.used - 1;
            lines += part.used;
        }
        size_t unused = part.capacity - part.used;
        if (unused > kMostNodesGivenBack) unused = kMostNodesGivenBack;
        if (unused) store_return_lines(store, part.nodes + part.used, unused);
    }
    last->next = following;
    following->prev = last;
    if (!count_read_lines(item, lines)) outcome.result = MSG_TOO_MANY_LINES;
    store_end_read(store, text + size + 1);
    release(parts);
    outcome.taken = true;
    return outcome;
}

}  // namespace pled
