#include "text/load.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/threads.h"
#include "text/load_parts.h"
#include "text/load_scan.h"
#include "text/lines.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {

namespace {

// A file is read in large blocks straight into the item's store, and its lines
// are cut where they lie: the byte after a line's text becomes its terminator,
// so no text is copied a second time. Every rule that depends on the read
// chunk (where a line without a line end is cut, when the size limit stops the
// read) is kept as if each read filled the line buffer from the start of the
// unfinished line: those chunk ends are worked out while scanning.
// Reads begin small, so that a small file costs little, and grow once a read
// fills what it asked for.
constexpr size_t kFirstReadSize = 64 * 1024;
constexpr size_t kReadSize = 1024 * 1024;
size_t readSizeForTests = 0;

// A large file is read in parts at once, on as many threads as there are
// cores, a few parts each so that they finish together.
constexpr uint64_t kPartsFrom = 1024 * 1024;
constexpr uint64_t kSmallestPart = 512 * 1024;
constexpr int kPartsPerWorker = 3;
size_t partSizeForTests = 0;
int partsOfLastLoad = 0;
size_t lineLimitForTests = 0;
void (*readHookForTests)() = nullptr;

// A file of more lines than an item holds shows the lines that fit, as a file
// cut by the size limit does, and says why on an INFO line.
constexpr char kTooManyLinesInfo[] = "*>*>*> File-Has-More-Lines-Than-An-Item-Holds: The-First-%ld-Are-Shown.";

// The room for the texts is asked for the size the file had when it was
// opened. Beyond it (a file that grew, or one whose size says too little) each
// new room is twice the one before, up to the largest.
constexpr size_t kLargestRoom = 64 * 1024 * 1024;
// A new room holds the unfinished line and at least this much of a read.
constexpr size_t kLeastRead = 4096;

using namespace load_scan;

// The scan stops here when a cut line moved the bytes after it, to go on
// from their new place.
constexpr MessageId kBytesMoved = MSG_COMMAND_FAILED;

struct Reader {
    FileHandle file;
    // A text that lies in memory (standard input, read before the panel)
    // is read from there instead of the file, by the same rules.
    const unsigned char* memory;
    size_t memoryLeft;
    LineStore* store;
    unsigned char* buffer;  // the room the store handed out for the texts
    size_t room;            // its size; the last byte is kept for a terminator
    size_t readSize;
    size_t largeReadSize;   // what readSize grows to; 0 when it stays
    // How much will be read, if known: the file's size when it was opened,
    // or what the size limit lets be read of it.
    uint64_t expected;
    bool smallRooms;        // test reads: rooms as small as they can be
    // File offset of buffer[0]. Where the bytes after a cut line moved up by
    // one it is one less (modulo 2^64 at the start of the file): every
    // offset minus base is still its place in the buffer.
    uint64_t base;
    size_t avail;           // bytes in the buffer
    uint64_t lineStart;     // file offset where the line being collected begins
    uint64_t chunkStart;    // file offset where the current read chunk begins
    uint64_t chunkEnd;
    unsigned char pendingEnd;  // a line end that ended the data read so far
    bool zeroSeen;
    // A byte 255 made a blank, or a Ctrl-Z inside a line made two lines of it.
    bool bytesChanged;
    // A line without a line end was cut at the end of a read chunk.
    bool lineCut;
    // The bytes after the buffer place `at` of a scan moved up (movedAt tells
    // its new place); the scan goes on from there.
    bool moved;
    size_t movedAt;
    bool tabSeen;
    uint64_t ends[END_COUNTS];
    bool limited;
    uint64_t limit;
    // The most lines the item may still take; reaching it ends the read.
    size_t lineRoom;
    bool full;
    // The lines go in before `following`. Their nodes are taken from the
    // store in runs; within a run each node follows the one before it, whose
    // next is already set to it, so only the first node of a run is linked to
    // the line before it (`last`, the line inserted last before the run) and
    // the last one to what follows when the run ends.
    TextLine* last;
    TextLine* following;
    TextLine* run;       // the next node of the run
    TextLine* runEnd;
    TextLine* runStart;
    uint32_t runNumber;  // the node number of runStart (core/line_nodes.h)
    size_t linked;       // lines of the runs before this one
    bool tooMany;        // the lines read would make more than lineCount can count
};

// The line inserted last.
TextLine* last_line(const Reader& r) { return r.run != r.runStart ? r.run - 1 : r.last; }

// How many more lines the file will give, judged from the lines so far, so
// that the node blocks fit the file.
size_t expected_lines(const Reader& r) {
    const uint64_t done = r.lineStart;
    const size_t lines = r.linked;
    if (r.smallRooms || !lines || done == 0 || r.expected <= done) return 0;
    const double perLine = static_cast<double>(done) / static_cast<double>(lines);
    return static_cast<size_t>(static_cast<double>(r.expected - done) / perLine * 1.02) + 256;
}

// Nodes for the next lines; MSG_FILE_TRUNCATED when the item holds no more.
MessageId next_run(Reader& r) {
    r.last = last_line(r);
    r.linked += static_cast<size_t>(r.run - r.runStart);
    r.run = r.runEnd = r.runStart = nullptr;
    if (r.linked >= r.lineRoom) {
        // An item that already holds all it may takes no line more; one that
        // fills up while the file is read keeps the lines that fit.
        if (r.lineRoom == 0) return MSG_TOO_MANY_LINES;
        r.full = true;
        return MSG_FILE_TRUNCATED;
    }
    size_t got = 0;
    TextLine* run = store_take_lines(r.store, r.lineRoom - r.linked, expected_lines(r), &got);
    if (!run) return store_failure(r.store);
    r.last->next = run;
    r.run = r.runStart = run;
    r.runNumber = line_number_of(run);
    r.runEnd = run + got;
    return MSG_NONE;
}

// The nodes of a run have numbers in a row, so a line links to the next node
// and to the one before by number; the first of a run links to `previous`.
void fill_line(const Reader& r, TextLine* line, TextLine* previous, char* text) {
    const uint32_t number = r.runNumber + static_cast<uint32_t>(line - r.runStart) * kNodeNumberStep;
    line->next.set_number(number + kNodeNumberStep);
    if (line == r.runStart) {
        line->prev = previous;
    } else {
        line->prev.set_number(number - kNodeNumberStep);
    }
    line->set_text_and_flags(text, LINE_TEXT);
}

MessageId link_line(Reader& r, char* text) {
    TextLine* previous;
    if (r.run == r.runEnd) {
        if (MessageId result = next_run(r)) return result;
        previous = r.last;
    } else {
        previous = r.run - 1;
    }
    fill_line(r, r.run++, previous, text);
    return MSG_NONE;
}

// A line whose text cannot be ended in place, because the next line begins
// right after it, gets a copy of its own.
MessageId link_copy(Reader& r, size_t from, size_t to) {
    char* copy = store_copy_text(r.store, reinterpret_cast<const char*>(r.buffer + from), to - from);
    if (!copy) return MSG_RAN_OUT_OF_MEMORY;
    const MessageId result = link_line(r, copy);
    if (result) store_free_text(r.store, copy);
    return result;
}

// Ends the list: the lines found are linked to what follows them and counted.
void finish_lines(Reader& r) {
    r.linked += static_cast<size_t>(r.run - r.runStart);
    if (r.run != r.runEnd) store_return_lines(r.store, r.run, static_cast<size_t>(r.runEnd - r.run));
    TextLine* last = last_line(r);
    r.last = last;
    r.run = r.runEnd = r.runStart = nullptr;
    last->next = r.following;
    r.following->prev = last;
    // A count beyond the range of lineCount is refused as a whole (see
    // read_into_lines), never wrapped round.
    if (!count_read_lines(editor.currentItem, r.linked)) r.tooMany = true;
    r.linked = 0;
}

// After a line end at `pos - 1`: the other one of CR and LF directly after it
// belongs to the same line end.
size_t take_second_half(Reader& r, size_t pos, unsigned char end) {
    if (r.buffer[pos] == (end ^ (CR ^ LF))) {
        ++r.ends[end == CR ? COUNT_CRLF : COUNT_LFCR];
        ++r.lineStart;
        return pos + 1;
    }
    ++r.ends[end == LF ? COUNT_LF : COUNT_CR];
    return pos;
}

// The end of a full read chunk. A line that fills the whole chunk is cut at
// its last run of blanks, or after the longest line when it has none; then the
// size limit is checked against all bytes read so far.
MessageId end_chunk(Reader& r) {
    uint64_t next = r.lineStart < r.chunkEnd ? r.lineStart : r.chunkEnd;
    if (next == r.chunkStart) {
        r.lineCut = true;
        const size_t first = static_cast<size_t>(r.chunkStart - r.base);
        const size_t end = static_cast<size_t>(r.chunkEnd - r.base);
        unsigned char* text = r.buffer;
        size_t blank = end;
        while (blank > first && !blank_or_tab(text[blank - 1])) --blank;
        size_t runStart = blank > first ? blank - 1 : first;
        while (runStart > first && blank_or_tab(text[runStart - 1])) --runStart;
        if (blank > first && runStart > first) {
            text[runStart] = '\0';
            if (MessageId result = link_line(r, reinterpret_cast<char*>(text + first))) return result;
            r.lineStart = r.base + blank;
        } else if (r.avail + 2 <= r.room) {
            // The next line begins with the character after the longest line:
            // the bytes from there move up by one for the terminator, so the
            // line is ended in place like any other. From here on the reads
            // are a chunk at a time, so that what moves stays small.
            const size_t cut = first + MAX_LINE;
            std::memmove(text + cut + 1, text + cut, r.avail - cut);
            text[cut] = '\0';
            ++r.avail;
            --r.base;
            r.moved = true;
            if (r.readSize > static_cast<size_t>(READ_CHUNK)) r.readSize = READ_CHUNK;
            r.largeReadSize = 0;
            r.lineStart = r.chunkStart + MAX_LINE;
            if (MessageId result = link_line(r, reinterpret_cast<char*>(text + first))) return result;
        } else {
            // No room to move the bytes: the longest line gets a copy of its own.
            if (MessageId result = link_copy(r, first, first + MAX_LINE)) return result;
            r.lineStart = r.chunkStart + MAX_LINE;
        }
        next = r.lineStart;
    }
    if (r.limited && r.chunkEnd > r.limit) return MSG_FILE_TRUNCATED;
    r.chunkStart = next;
    r.chunkEnd = next + READ_CHUNK;
    return MSG_NONE;
}

// Ends every read chunk that ends at or before the file offset `upTo`.
MessageId end_chunks(Reader& r, uint64_t upTo) {
    while (r.chunkEnd <= upTo) {
        if (MessageId result = end_chunk(r)) return result;
    }
    return MSG_NONE;
}

// The byte rules over the data in the buffer, with what the Reader must
// know besides them: the read chunks that end on the way, the runs of nodes
// the lines take, and a Ctrl-Z inside a line, whose line needs a copy of its
// own. The state of the walk is held here while the bytes are cut, and goes
// back to the Reader around every call that needs it there.
struct ReaderLines : ScanNotes {
    static constexpr bool kDataGoesOn = true;
    Reader& r;
    size_t chunkStop;
    TextLine* run;
    TextLine* runEnd;
    unsigned char pendingEnd;

    explicit ReaderLines(Reader& reader) : ScanNotes{}, r(reader) { load(); }

    void load() {
        lineStart = static_cast<size_t>(r.lineStart - r.base);
        chunkStop = static_cast<size_t>(r.chunkEnd - r.base);
        std::memcpy(ends, r.ends, sizeof ends);
        zeroSeen = r.zeroSeen;
        bytesChanged = r.bytesChanged;
        tabSeen = r.tabSeen;
        run = r.run;
        runEnd = r.runEnd;
        pendingEnd = r.pendingEnd;
    }
    void save() {
        r.lineStart = r.base + lineStart;
        std::memcpy(r.ends, ends, sizeof ends);
        r.zeroSeen = zeroSeen;
        r.bytesChanged = bytesChanged;
        r.tabSeen = tabSeen;
        r.run = run;
        r.pendingEnd = pendingEnd;
    }

    MessageId reached(size_t at) {
        if (at < chunkStop) [[likely]] return MSG_NONE;
        const uint64_t offset = r.base + at;
        save();
        r.moved = false;
        const MessageId result = end_chunks(r, offset);
        load();
        if (result || !r.moved) return result;
        r.movedAt = static_cast<size_t>(offset - r.base);
        return kBytesMoved;
    }
    MessageId line(char* text) {
        TextLine* previous;
        if (run == runEnd) [[unlikely]] {
            save();
            const MessageId result = next_run(r);
            load();
            if (result) return result;
            previous = r.last;
        } else {
            previous = run - 1;
        }
        fill_line(r, run++, previous, text);
        return MSG_NONE;
    }
    // Ctrl-Z ends the line before it and begins the next one.
    MessageId ctrl_z(size_t at) {
        bytesChanged = true;
        save();
        const MessageId result = link_copy(r, lineStart, cut_blanks(r.buffer, lineStart, at));
        r.lineStart = r.base + at;
        load();
        return result;
    }
};

// Cuts the bytes from `pos` to the end of the data in the buffer into lines,
// ending each read chunk on the way.
MessageId scan(Reader& r, size_t pos) {
    for (;;) {
        ReaderLines lines(r);
        const MessageId result = cut_lines(r.buffer, pos, r.avail, lines);
        lines.save();
        if (result != kBytesMoved) {
            if (result) return result;
            break;
        }
        pos = r.movedAt;
    }
    return end_chunks(r, r.base + r.avail);
}

// New room for the rest of the file when the room is full; the unfinished
// line moves to its start.
MessageId next_room(Reader& r) {
    const size_t lineOffset = static_cast<size_t>(r.lineStart - r.base);
    const size_t keep = r.avail - lineOffset;
    const size_t least = keep + 1 + (r.readSize < kLeastRead ? r.readSize : kLeastRead);
    size_t wanted = least;
    if (!r.smallRooms) {
        wanted = r.room < kLargestRoom / 2 ? r.room * 2 : kLargestRoom;
        // What is left of a file whose first room was smaller than asked for.
        uint64_t left = r.expected > r.lineStart ? r.expected - r.lineStart : 0;
        if (left) left += 1 + kLeastRead + left / MAX_LINE;
        if (left > SIZE_MAX / 2) left = SIZE_MAX / 2;
        if (left > wanted) wanted = static_cast<size_t>(left);
    }
    size_t room = 0;
    char* fresh = store_continue_read(r.store, reinterpret_cast<char*>(r.buffer + lineOffset), keep, least,
                                      wanted, &room);
    if (!fresh) return MSG_RAN_OUT_OF_MEMORY;
    r.buffer = reinterpret_cast<unsigned char*>(fresh);
    r.room = room;
    r.base = r.lineStart;
    r.avail = keep;
    return MSG_NONE;
}

long read_more(Reader& r, unsigned char* into, size_t want) {
    if (!r.memory) {
        const long got = file_read(r.file, into, want);
        after_load_reads();
        return got;
    }
    if (want > r.memoryLeft) want = r.memoryLeft;
    std::memcpy(into, r.memory, want);
    r.memory += want;
    r.memoryLeft -= want;
    return static_cast<long>(want);
}

MessageId read_all(Reader& r) {
    for (;;) {
        if (r.avail + 1 == r.room) {
            if (MessageId result = next_room(r)) return result;
        }
        size_t want = r.room - 1 - r.avail;
        if (want > r.readSize) want = r.readSize;
        const long got = read_more(r, r.buffer + r.avail, want);
        if (got == static_cast<long>(want) && r.largeReadSize) {
            r.readSize = r.largeReadSize;
            r.largeReadSize = 0;
        }
        if (got < 0) return MSG_READ_FROM_FILE_ERROR;
        if (got == 0) {
            if (r.pendingEnd) ++r.ends[r.pendingEnd == LF ? COUNT_LF : COUNT_CR];
            // What follows the last line end is the last line, trailing blanks and all.
            const size_t lineOffset = static_cast<size_t>(r.lineStart - r.base);
            if (lineOffset == r.avail) return MSG_NONE;
            r.buffer[r.avail] = '\0';
            return link_line(r, reinterpret_cast<char*>(r.buffer + lineOffset));
        }
        size_t pos = r.avail;
        r.avail += static_cast<size_t>(got);
        if (r.pendingEnd) {
            pos = take_second_half(r, pos, r.pendingEnd);
            r.pendingEnd = 0;
        }
        if (MessageId result = scan(r, pos)) return result;
    }
}

// Reads the whole file, into `given` (a room of `givenSize` bytes the store
// handed out already) or into a room of its own; the lines found before a
// failure stay.
MessageId read_lines(Reader& r, char* given, size_t givenSize) {
    const size_t least = 1 + (r.readSize < kLeastRead ? r.readSize : kLeastRead);
    size_t wanted = least;
    if (r.smallRooms) {
        // Test reads: the lines cross from one room to the next often.
    } else {
        // With room for a terminator, for the read that finds the end, and
        // for the terminators of lines cut without a blank.
        uint64_t size = r.expected;
        if (size > SIZE_MAX / 4) size = SIZE_MAX / 4;
        wanted = static_cast<size_t>(size) + 1 + kLeastRead + static_cast<size_t>(size) / MAX_LINE;
    }
    size_t room = givenSize;
    char* start = given ? given : store_begin_read(r.store, least, wanted, &room);
    if (!start) return MSG_RAN_OUT_OF_MEMORY;
    r.buffer = reinterpret_cast<unsigned char*>(start);
    r.room = room;
    MessageId result = read_all(r);
    finish_lines(r);
    if (r.tooMany) result = MSG_TOO_MANY_LINES;
    // The terminator of a last line without a line end is within what is kept.
    store_end_read(r.store, reinterpret_cast<char*>(r.buffer + r.avail + 1));
    return result;
}

// The line end saving writes: the one all lines have, or else the one most
// lines have (the first of those in LF, CR LF, CR, LF CR order on a tie).
void tell_line_ends(const Reader& r, LoadDetails* details) {
    static constexpr uint8_t kKinds[END_COUNTS] = {LINE_END_LF, LINE_END_CRLF, LINE_END_CR, LINE_END_LFCR};
    int most = -1;
    int kinds = 0;
    for (int k = 0; k < END_COUNTS; ++k) {
        if (!r.ends[k]) continue;
        ++kinds;
        if (most < 0 || r.ends[k] > r.ends[most]) most = k;
    }
    details->lineEnds = most < 0 ? uint8_t{LINE_END_NONE} : kKinds[most];
    details->mixedEnds = kinds > 1;
}

// The size of the parts a file is read in at once; 0 to read it line by line:
// a small file, a single core, or a file that the size limit stops, which
// only a line-wise read stops at the right chunk. (A file no larger than the
// limit never passes it: only full chunks count, and they are all in the file.)
size_t part_size(const Reader& r, uint64_t size) {
    if (size == 0 || (r.limited && size > r.limit)) return 0;
    if (partSizeForTests) return partSizeForTests;
    if (readSizeForTests || size < kPartsFrom) return 0;
    const int workers = parallel_workers();
    if (workers < 2) return 0;
    uint64_t parts = size / kSmallestPart;
    if (parts > static_cast<uint64_t>(kPartsPerWorker * workers)) parts = kPartsPerWorker * workers;
    return static_cast<size_t>((size + parts - 1) / parts);
}

// Reads the lines of an open file, or of `size` bytes in memory, after
// `after` in the current item; the file is closed.
MessageId read_into_lines(FileHandle file, const char* memory, uint64_t size, TextLine* after,
                          LoadDetails* details) {
    const bool expandTabs = !(editor.displayFlags & KEEP_TABS_ONCE);
    editor.displayFlags &= ~KEEP_TABS_ONCE;
    RingItem* item = editor.currentItem;
    if (!item || !after || !after->next) {
        if (file != NO_FILE) file_close(file);
        return editor.messageId = MSG_COMMAND_FAILED;
    }

    Reader r{};
    r.file = file;
    r.memory = reinterpret_cast<const unsigned char*>(memory);
    r.memoryLeft = memory ? static_cast<size_t>(size) : 0;
    r.store = item->store;
    r.readSize = readSizeForTests ? readSizeForTests : kFirstReadSize;
    r.largeReadSize = readSizeForTests ? 0 : kReadSize;
    r.smallRooms = readSizeForTests != 0;
    r.chunkEnd = READ_CHUNK;
    r.limited = !(editor.optionFlags & NO_SIZE_LIMIT);
    r.limit = editor.fileSizeLimit;
    // A file may hold more than its size says (files of the system's own
    // report 0) or grow while it is read: the size only sizes the room.
    r.expected = size;
    // Reading stops within two chunks after the limit.
    if (r.limited && r.expected > r.limit + 2 * LINE_BUFFER) r.expected = r.limit + 2 * LINE_BUFFER;
    r.last = after;
    r.following = after->next;
    const long mostLines = lineLimitForTests ? static_cast<long>(lineLimitForTests) : MAX_LOADED_LINES;
    r.lineRoom = item->lineCount < mostLines ? static_cast<size_t>(mostLines - item->lineCount) : 0;
    const int linesBefore = item->lineCount;

    MessageId result = MSG_NONE;
    const PartsLoad parts =
        memory ? PartsLoad{} : load_in_parts(file, size, part_size(r, size), r.lineRoom, after);
    partsOfLastLoad = parts.taken ? parts.parts : 0;
    if (parts.taken) {
        result = parts.result;
        r.zeroSeen = parts.zeroSeen;
        r.bytesChanged = parts.bytesChanged;
        r.tabSeen = parts.tabSeen;
        std::memcpy(r.ends, parts.ends, sizeof r.ends);
    } else {
        result = read_lines(r, parts.room, parts.roomSize);
    }
    if (file != NO_FILE && file_close(file) != 0 && result != MSG_RAN_OUT_OF_MEMORY) {
        result = MSG_READ_FROM_FILE_ERROR;
    }
    tell_line_ends(r, details);
    if (result == MSG_FILE_TRUNCATED && r.full) {
        char info[sizeof kTooManyLinesInfo + 24];
        std::snprintf(info, sizeof info, kTooManyLinesInfo, static_cast<long>(item->lineCount));
        if (set_pending_info(item, info)) result = MSG_RAN_OUT_OF_MEMORY;
    }

    if (result == MSG_TOO_MANY_LINES) {
        // More lines than the editor can number or count: none of them is
        // taken, so that the item is as it was.
        for (TextLine* line = after->next; line != r.following;) {
            TextLine* next = line->next;
            store_free_text(r.store, line->text);
            store_free_line(r.store, line);
            line = next;
        }
        after->next = r.following;
        r.following->prev = after;
        item->lineCount = linesBefore;
        return result;
    }

    if (result == MSG_RAN_OUT_OF_MEMORY || result == MSG_READ_FROM_FILE_ERROR ||
        result == MSG_FILE_TRUNCATED) {
        return result;
    }
    // Bytes were replaced or lines cut: the tabs are left as they are then.
    if (r.zeroSeen || r.bytesChanged) return MSG_UNPRINTABLE_DATA;
    if (r.lineCut) return MSG_WRAPPED_LONG_LINES;
    if (expandTabs && r.tabSeen) {
        editor.messageId = MSG_NONE;
        expand_read_tabs();
        return editor.messageId ? editor.messageId : MSG_TABS_EXPANDED;
    }
    return result;
}

}  // namespace

void set_load_read_size(size_t bytes) { readSizeForTests = bytes; }

void set_load_part_size(size_t bytes) { partSizeForTests = bytes; }

void set_load_line_limit(size_t lines) { lineLimitForTests = lines; }

void set_load_read_hook(void (*hook)()) { readHookForTests = hook; }

void after_load_reads() {
    if (readHookForTests) readHookForTests();
}

int load_parts_used() { return partsOfLastLoad; }

const char* line_end_bytes(uint8_t kind) {
    switch (kind) {
        case LINE_END_CRLF: return "\r\n";
        case LINE_END_CR: return "\r";
        case LINE_END_LFCR: return "\n\r";
        case LINE_END_LF: return "\n";
        default: return new_file_line_end();
    }
}

MessageId read_file_into_lines(const char* fileName, TextLine* after) {
    return read_file_into_lines(fileName, after, nullptr);
}

MessageId read_file_into_lines(const char* fileName, TextLine* after, LoadDetails* details) {
    LoadDetails unused{};
    if (!details) details = &unused;
    *details = LoadDetails{};

    // Only a name that does not exist is a new file; one that exists and
    // cannot be read must never be taken for one, or saving would replace it.
    ReadOpen opened{};
    const FileHandle file = file_open_read(fileName, &opened);
    if (file == NO_FILE) {
        editor.displayFlags &= ~KEEP_TABS_ONCE;
        return opened.failure == OPEN_NO_SUCH_FILE ? MSG_FILE_NOT_FOUND : MSG_READ_FROM_FILE_ERROR;
    }
    return read_into_lines(file, nullptr, opened.size, after, details);
}

MessageId read_bytes_into_lines(const char* bytes, size_t size, TextLine* after, LoadDetails* details) {
    LoadDetails unused{};
    if (!details) details = &unused;
    *details = LoadDetails{};
    return read_into_lines(NO_FILE, bytes ? bytes : "", size, after, details);
}

}  // namespace pled
