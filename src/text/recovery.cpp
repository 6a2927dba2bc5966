#include "text/recovery.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/helpers.h"
#include "core/limits.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/session.h"
#include "text/file_stamp.h"
#include "text/journal.h"
#include "text/journal_parts.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled {
namespace {

constexpr char kMagic[] = "PLED-RECOVERY\n";
constexpr size_t kMagicLength = sizeof kMagic - 1;
constexpr uint8_t kVersion = 1;

enum FileRecord : uint8_t {
    FILE_LINK = 1,
    FILE_UNLINK = 2,
    FILE_MOVE = 3,
    FILE_REPLACE = 4,
    FILE_SET = 5,
    FILE_PERMUTE = 6,  // written by earlier versions; still read
    FILE_ROUND = 7,
};

constexpr char kReferenceFolder[] = "PLED-Ref";
constexpr char kRecoveryFolder[] = "PLED-Rcv";
constexpr char kRecoverySuffix[] = ".rcv";
constexpr char kBesideSuffix[] = ".pled-rcv";
constexpr int kSlots = 4;
// A name longer than this keeps its end and a digest of the whole path.
constexpr size_t kLongestName = 180;
constexpr uint32_t kStreamChunk = 1u << 16;
// What one round of the idle work writes at most, so that a key never
// waits long for it.
constexpr uint64_t kWriteRound = 8u << 20;
// The texts of one link record, at most; a longer run of lines is written
// as several.
constexpr size_t kLinkBytes = 1u << 16;

constexpr char kFoundInfo[] = "*>*>*> Changes-Kept-On-%04d-%02d-%02d-At-%02d:%02d: RECOVER-Brings-Them-Back, "
                              "RECOVER-DISCARD-Throws-Them-Away.";
constexpr char kHeldInfo[] = "*>*>*> Another-Editor-Is-Editing-This-File: Its-Changes-Are-Kept-Apart.";
constexpr char kForeignInfo[] = "*>*>*> Recovery-File-Of-Another-File-Or-Damaged, Left-Alone: ";
constexpr char kChangedInfo[] = "*>*>*> File-Changed-Since-The-Changes-Were-Kept: RECOVER-Refused "
                                "(RECOVER-DISCARD-Throws-Them-Away).";
constexpr char kModifiedInfo[] = "*>*>*> RECOVER-Works-On-The-File-As-Loaded: RELOAD-Or-UNDO-First.";
constexpr char kNoFitInfo[] = "*>*>*> Recovery-File-Does-Not-Fit-The-File: Nothing-Recovered.";
constexpr char kCutInfo[] = "*>*>*> Recovery-File-Was-Cut-Short: Its-Whole-Records-Were-Recovered.";
constexpr char kUnreadableInfo[] = "*>*>*> Recovery-File-Cannot-Be-Read: Nothing-Recovered.";
constexpr char kHeldNowInfo[] = "*>*>*> Recovery-File-Is-In-Use-By-Another-Editor: Nothing-Recovered.";
constexpr char kNotWrittenInfo[] = "*>*>*> Recovery-File-Not-Written (Disk-Full?): Changes-Are-Not-Kept-Until-SAVE: ";

// The first notice not yet given.
MessageId notice = MSG_NONE;

// The folders of the recovery files in the reference folder, and whether
// this program made the reference folder itself: a clean end takes away
// what it made, once nothing is left in it.
std::string recoveryFolder;
std::string referenceFolder;
bool referenceMade = false;

void tell(MessageId id) {
    if (notice == MSG_NONE) notice = id;
}

}  // namespace

void journal_notice(MessageId id) { tell(id); }

namespace {

// ---- checks and numbers ------------------------------------------------------------------

// A check of a record: a mix of its bytes, eight at a time, folded to 32
// bits. It finds a record cut short or written over; it is no seal, and
// it is cheap, since every change of a text makes a record.
uint32_t check_of(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    while (size >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        hash ^= word;
        hash = ((hash << 27) | (hash >> 37)) * 5 + 0x52DCE729;
        bytes += 8;
        size -= 8;
    }
    uint64_t word = 0;
    for (size_t i = 0; i < size; ++i) word |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    hash ^= word;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash ^ (hash >> 29));
}

size_t number_size(uint64_t value) {
    size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

uint8_t* put_number(uint8_t* at, uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<uint8_t>(value);
    return at;
}

uint8_t* put_fixed(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
    return at;
}

// Reads a file's bytes from `at` up to `end`.
struct Scan {
    const uint8_t* at;
    const uint8_t* end;
    bool bad = false;
    uint64_t number() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) break;
            const uint8_t b = *at++;
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
        bad = true;
        return 0;
    }
    uint64_t fixed(int bytes) {
        if (end - at < bytes) {
            bad = true;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(*at++) << (8 * i);
        return value;
    }
    const char* bytes(uint64_t size) {
        if (static_cast<uint64_t>(end - at) < size) {
            bad = true;
            return nullptr;
        }
        const char* from = reinterpret_cast<const char*>(at);
        at += size;
        return from;
    }
};

// ---- the bytes not yet written ----------------------------------------------------------

void free_stream(Recovery& recovery) {
    free_chunks(recovery.head);
    recovery.head = recovery.tail = nullptr;
}

// Room for a record of `size` bytes at the end of the file's bytes.
uint8_t* stream_room(Recovery& recovery, size_t size) {
    LogChunk* tail = recovery.tail;
    if (tail && tail->size - tail->used >= size) return tail->bytes() + tail->used;
    const size_t bytes = size > kStreamChunk ? size : kStreamChunk;
    void* memory = allocation_should_fail() ? nullptr : std::malloc(sizeof(LogChunk) + bytes);
    if (!memory) return nullptr;
    LogChunk* chunk = new (memory) LogChunk{tail, nullptr, 0, static_cast<uint32_t>(bytes), recovery.end};
    // Linked only once whole: the last write walks these from the head.
    if (tail) {
        tail->next = chunk;
    } else {
        recovery.head = chunk;
    }
    recovery.tail = chunk;
    return chunk->bytes();
}

// What cannot be written (memory or the disk failed) ends the file's epoch
// where it stands: what it holds stays good, later changes are not kept.
void give_up(Recovery& recovery, MessageId why) {
    if (recovery.failed) return;
    recovery.failed = true;
    free_stream(recovery);
    release(recovery.editText);
    recovery.editText = nullptr;
    tell(why);
}

bool write_pending(Journal* journal, uint64_t most);

// A record: its kind, the length of its body, the body `fill` writes (at
// most `most` bytes), and its check. The length takes as many bytes as the
// longest body would, high bits set on all but the last, so that it is
// written after the body without moving it.
template <typename Fill>
void add_record(Journal* journal, uint8_t kind, size_t most, Fill fill) {
    Recovery& recovery = journal->recovery;
    if (recovery.failed || !recovery.made) return;
    // Long work writes as it goes, so that what waits stays small.
    if (recovery.end - recovery.written >= kWriteRound && !write_pending(journal, 0) && recovery.failed) return;
    const size_t width = number_size(most);
    uint8_t* start = stream_room(recovery, 1 + width + most + 4);
    if (!start) {
        give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
        return;
    }
    start[0] = kind;
    uint8_t* body = start + 1 + width;
    uint8_t* at = fill(body);
    size_t length = static_cast<size_t>(at - body);
    for (size_t i = 0; i < width; ++i, length >>= 7) {
        start[1 + i] = static_cast<uint8_t>((length & 0x7F) | (i + 1 < width ? 0x80 : 0));
    }
    at = put_fixed(at, check_of(start, static_cast<size_t>(at - start)), 4);
    const bool firstWaiting = recovery.written == recovery.end;
    std::atomic_signal_fence(std::memory_order_release);
    recovery.tail->used += static_cast<uint32_t>(at - start);
    recovery.end += static_cast<uint64_t>(at - start);
    if (firstWaiting) ask_for_idle_work(kRecoveryWriteWithin);
}

// ---- names and places ---------------------------------------------------------------------

// The item's file from the root, as the recovery file names it.
bool name_from_root(const char* name, std::string* out) {
    try {
        if (path_is_absolute(name)) {
            out->assign(name);
            return true;
        }
        char folder[LINE_BUFFER];
        if (working_directory(folder, sizeof folder) != 0) return false;
        char joined[2 * LINE_BUFFER];
        if (join_path(folder, name, joined, sizeof joined) != 0) return false;
        out->assign(joined);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

uint64_t path_digest(const std::string& path) {
    uint64_t digest = 14695981039346656037ull;
    for (const char c : path) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return digest;
}

// The DOS program's names are short (8.3): a recovery file is named by a
// digest of the path alone, `XXXXXXXX.RCV`, its further slots `.RC2` to
// `.RC4`, in every place.
std::string short_name(const std::string& path) {
    char name[16];
    std::snprintf(name, sizeof name, "%08llX.RCV", static_cast<unsigned long long>(path_digest(path) & 0xFFFFFFFFu));
    return name;
}

// The path with each separator and drive colon made `%`; a long one keeps
// its end, after a digest of the whole.
std::string mapped_name(const std::string& path) {
    if (DOS_PROGRAM) return short_name(path);
    std::string name;
    for (const char c : path) name.push_back(is_path_separator(c) || c == ':' ? '%' : c);
    if (name.size() > kLongestName) {
        char head[20];
        std::snprintf(head, sizeof head, "%016llx~", static_cast<unsigned long long>(path_digest(path)));
        name = head + name.substr(name.size() - (kLongestName - 17));
    }
    return name + kRecoverySuffix;
}

// The names the recovery files of a path may have, in the order they are
// tried: the reference folder, beside the file, the temporary folder; each
// with its slots.
struct Candidate {
    std::string name;
    uint8_t place;
};

std::vector<Candidate> candidates(const std::string& path, bool makeFolders) {
    std::vector<Candidate> all;
    std::vector<std::pair<std::string, uint8_t>> bases;
    const std::string mapped = mapped_name(path);
    char joined[2 * LINE_BUFFER];
    if (const char* home = home_folder()) {
        char reference[2 * LINE_BUFFER];
        if (join_path(home, kReferenceFolder, reference, sizeof reference) == 0 &&
            join_path(reference, kRecoveryFolder, joined, sizeof joined) == 0) {
            if (makeFolders) {
                if (file_status(reference).kind == KIND_MISSING && make_directory(reference) == 0) {
                    referenceMade = true;
                }
                if (file_status(joined).kind == KIND_MISSING) make_directory(joined);
                referenceFolder = reference;
                recoveryFolder = joined;
            }
            std::string base = joined;
            if (join_path(base.c_str(), mapped.c_str(), joined, sizeof joined) == 0) {
                bases.emplace_back(joined, RECOVERY_REFERENCE);
            }
        }
    }
    const size_t folderLength = path_folder_length(path.c_str(), path.size());
    const std::string beside = DOS_PROGRAM ? path.substr(0, folderLength) + short_name(path)
                                           : path.substr(0, folderLength) + "." + path.substr(folderLength) + kBesideSuffix;
    bases.emplace_back(beside, RECOVERY_BESIDE);
    if (join_path(temporary_folder(), mapped.c_str(), joined, sizeof joined) == 0) {
        bases.emplace_back(joined, RECOVERY_TEMPORARY);
    }
    for (const auto& [base, place] : bases) {
        for (int slot = 1; slot <= kSlots; ++slot) {
            std::string name = base;
            if (slot > 1 && DOS_PROGRAM) {
                name.back() = static_cast<char>('0' + slot);
            } else if (slot > 1) {
                name.push_back('-');
                name.push_back(static_cast<char>('0' + slot));
            }
            all.push_back({std::move(name), place});
        }
    }
    return all;
}

// ---- the header ------------------------------------------------------------------------------

struct Header {
    std::string path;
    uint64_t stamp = 0;
    uint32_t lines = 0;
    size_t size = 0;  // bytes of the header
};

std::vector<uint8_t> header_bytes(const Recovery& recovery) {
    const size_t pathLength = std::strlen(recovery.fileName);
    std::vector<uint8_t> bytes(kMagicLength + 2 + number_size(pathLength) + pathLength + 8 + 4 + 4);
    uint8_t* at = bytes.data();
    std::memcpy(at, kMagic, kMagicLength);
    at += kMagicLength;
    *at++ = kVersion;
    *at++ = 0;
    at = put_number(at, pathLength);
    std::memcpy(at, recovery.fileName, pathLength);
    at += pathLength;
    at = put_fixed(at, recovery.baseStamp, 8);
    at = put_fixed(at, recovery.baseLines, 4);
    at = put_fixed(at, check_of(bytes.data(), static_cast<size_t>(at - bytes.data())), 4);
    bytes.resize(static_cast<size_t>(at - bytes.data()));
    return bytes;
}

bool read_header(const uint8_t* bytes, size_t size, Header* header) {
    if (size < kMagicLength + 2 || std::memcmp(bytes, kMagic, kMagicLength) != 0) return false;
    Scan scan{bytes + kMagicLength, bytes + size};
    if (scan.fixed(1) != kVersion || scan.fixed(1) != 0) return false;
    const uint64_t pathLength = scan.number();
    const char* path = scan.bytes(pathLength);
    const uint64_t stamp = scan.fixed(8);
    const uint64_t lines = scan.fixed(4);
    if (scan.bad) return false;
    const size_t checked = static_cast<size_t>(scan.at - bytes);
    if (scan.fixed(4) != check_of(bytes, checked) || scan.bad) return false;
    try {
        header->path.assign(path, pathLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    header->stamp = stamp;
    header->lines = static_cast<uint32_t>(lines);
    header->size = static_cast<size_t>(scan.at - bytes);
    return true;
}

// The whole of a file held open, into `out`.
bool read_all(FileHandle file, std::vector<uint8_t>* out) {
    FileIdentity identity{};
    if (file_identity_of(file, &identity) != 0) return false;
    try {
        out->resize(identity.size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t have = 0;
    while (have < out->size()) {
        const long got = file_read_at(file, out->data() + have, out->size() - have, have);
        if (got < 0) return false;
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    out->resize(have);
    return true;
}

// ---- the epoch's file ----------------------------------------------------------------------

// Numbers the text lines 1 to n in order: the file's lines as loaded or saved.
void number_lines(Journal* journal) {
    Recovery& recovery = journal->recovery;
    RingItem* item = journal->item;
    uint32_t id = 0;
    bool kept = true;
    for (TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        if (is_file_line(line)) kept = set_journal_id(line, ++id) && kept;
    }
    kept = set_journal_id(item->topLine, 0) && kept;
    if (!kept) give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
    recovery.baseLines = id;
    recovery.nextId = id + 1;
    recovery.numbered = true;
}

// Makes the file of the epoch and puts its header first. The first place
// that takes it is used; the user is told of one outside the reference
// folder, and of none at all.
void make_file(Journal* journal) {
    Recovery& recovery = journal->recovery;
    try {
        const std::vector<uint8_t> header = header_bytes(recovery);
        for (const Candidate& candidate : candidates(recovery.fileName, true)) {
            const FileHandle file = held_file_create(candidate.name.c_str());
            if (file == NO_FILE) continue;
            char* path = nullptr;
            if (copy_text(candidate.name.c_str(), &path)) {
                file_close(file);
                file_delete(candidate.name.c_str());
                break;
            }
            recovery.file = file;
            recovery.path = path;
            recovery.place = candidate.place;
            recovery.made = true;
            recovery.written = recovery.end = 0;
            uint8_t* room = stream_room(recovery, header.size());
            if (!room) {
                give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
                return;
            }
            std::memcpy(room, header.data(), header.size());
            recovery.tail->used += static_cast<uint32_t>(header.size());
            recovery.end = header.size();
            if (candidate.place == RECOVERY_BESIDE) tell(MSG_RECOVERY_BESIDE_FILE);
            if (candidate.place == RECOVERY_TEMPORARY) tell(MSG_RECOVERY_IN_TEMP_FOLDER);
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
}

// Writes the bytes not yet written, `most` at a time (0: all of them).
bool write_pending(Journal* journal, uint64_t most) {
    Recovery& recovery = journal->recovery;
    if (!recovery.made || recovery.failed) return false;
    uint64_t budget = most ? most : UINT64_MAX;
    while (LogChunk* chunk = recovery.head) {
        const uint64_t from = recovery.written - chunk->offset;
        const uint64_t used = chunk->used;
        if (from < used) {
            uint64_t size = used - from;
            if (size > budget) size = budget;
            if (file_write_at(recovery.file, chunk->bytes() + from, size, recovery.written) != 0) {
                give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
                return false;
            }
            recovery.written += size;
            budget -= size;
        }
        if (recovery.written - chunk->offset < chunk->used) return true;
        if (chunk == recovery.tail) {
            // The last block is kept for what comes next, emptied.
            if (chunk->used == chunk->size) {
                recovery.head = recovery.tail = nullptr;
                free_chunks(chunk);
            }
            return false;
        }
        recovery.head = chunk->next;
        chunk->next->prev = nullptr;
        chunk->next = nullptr;
        free_chunks(chunk);
        if (budget == 0) return recovery.head != nullptr;
    }
    return false;
}

// The text of the line under edit as typed so far, when the file has
// another: a set record, so that the run in progress is kept too.
void write_edit_in_progress(Journal* journal) {
    Recovery& recovery = journal->recovery;
    RingItem* item = journal->item;
    TextLine* line = journal->editLine;
    if (!line || item->editLine != line || !recovery.wanted || recovery.failed) return;
    size_t length = strnlen(item->editBuffer, EDIT_BUFFER_SIZE - 1);
    while (length > 0 && item->editBuffer[length - 1] == ' ') --length;
    const char* known = recovery.editText ? recovery.editText : journal->editFirst;
    if (std::strlen(known) == length && std::memcmp(known, item->editBuffer, length) == 0) return;
    // Typing may be the first change of the epoch.
    if (!recovery_prepare(journal)) return;
    char* copy = nullptr;
    if (copy_text(item->editBuffer, length, &copy)) {
        give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
        return;
    }
    const uint32_t id = journal_id(line);
    add_record(journal, FILE_SET, 2 * 5 + length, [&](uint8_t* at) {
        at = put_number(at, id);
        at = put_number(at, length);
        std::memcpy(at, copy, length);
        return at + length;
    });
    release(recovery.editText);
    recovery.editText = copy;
}

// ---- RECOVER ------------------------------------------------------------------------------

// One record of a recovery file as read.
struct Change {
    uint8_t kind;
    const uint8_t* body;
    size_t size;
};

// The whole records after the header; *cut when bytes after them were no
// whole record.
std::vector<Change> read_changes(const std::vector<uint8_t>& bytes, size_t from, bool* cut) {
    std::vector<Change> changes;
    *cut = false;
    const uint8_t* at = bytes.data() + from;
    const uint8_t* end = bytes.data() + bytes.size();
    while (at < end) {
        Scan scan{at + 1, end};
        const uint64_t size = scan.number();
        const uint8_t* body = scan.at;
        scan.bytes(size);
        const uint8_t* checkAt = scan.at;
        const uint64_t check = scan.fixed(4);
        if (scan.bad || check != check_of(at, static_cast<size_t>(checkAt - at))) {
            *cut = true;
            break;
        }
        changes.push_back({*at, body, static_cast<size_t>(size)});
        at = scan.at;
    }
    return changes;
}

// Hands texts round as a record said, once it is sure the record fits the
// lines: the span runs over text lines before the bottom, the count is that
// of the lines taking part, and `from` gives each of them a text once.
// Backwards, the k-th line gave its text to the from[k]-th. The round's
// arrays are freed when it does not fit.
bool replay_round(TextRound round, bool backwards) {
    const auto unfit = [&round] {
        std::free(round.takesPart);
        std::free(round.from);
        return false;
    };
    size_t taking = 0;
    size_t i = 0;
    for (TextLine* line = round.first; i < round.span; line = line->next) {
        if (line->flags & LINE_BOTTOM) return unfit();
        if (!is_file_line(line)) continue;
        if (!round.takesPart || ((round.takesPart[i >> 6] >> (i & 63)) & 1)) ++taking;
        ++i;
    }
    if (taking != round.count || taking == 0) return unfit();
    std::vector<bool> given(round.count, false);
    for (size_t k = 0; k < round.count; ++k) {
        if (round.from[k] >= round.count || given[round.from[k]]) return unfit();
        given[round.from[k]] = true;
    }
    if (backwards) {
        uint32_t* forwards = static_cast<uint32_t*>(std::malloc(round.count * sizeof(uint32_t)));
        if (!forwards) return unfit();
        for (size_t k = 0; k < round.count; ++k) forwards[round.from[k]] = static_cast<uint32_t>(k);
        std::free(round.from);
        round.from = forwards;
    }
    std::unique_ptr<char*[]> texts(new (std::nothrow) char*[round.count]);
    if (!texts) return unfit();
    size_t k = 0;
    each_line_of_round(round, [&](TextLine* line) { texts[k++] = line->text; });
    return hand_texts_round(round, std::move(texts)) == MSG_NONE;
}

// Carries out the changes on the current item's lines, through the line
// operations. False when one does not fit the text.
bool replay(const std::vector<Change>& changes, uint32_t baseLines) {
    RingItem* item = editor.currentItem;
    std::vector<TextLine*> lines;
    lines.reserve(baseLines + 1);
    lines.push_back(item->topLine);
    for (TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        if (is_file_line(line)) lines.push_back(line);
    }
    if (lines.size() != static_cast<size_t>(baseLines) + 1) return false;
    auto line_of = [&lines](uint64_t id) -> TextLine* { return id < lines.size() ? lines[id] : nullptr; };
    std::vector<LineSpan> spans;
    char text[2 * LINE_BUFFER + 4];
    for (const Change& change : changes) {
        Scan scan{change.body, change.body + change.size};
        switch (change.kind) {
        case FILE_LINK: {
            TextLine* anchor = line_of(scan.number());
            const uint64_t first = scan.number();
            const uint64_t count = scan.number();
            // New lines take the next numbers, in the order they came.
            if (scan.bad || !anchor || count == 0 || count > change.size || first != lines.size()) return false;
            spans.clear();
            for (uint64_t i = 0; i < count; ++i) {
                const uint64_t length = scan.number();
                const char* bytes = scan.bytes(length);
                if (scan.bad || length > MAX_LINE) return false;
                spans.push_back({bytes, static_cast<size_t>(length)});
            }
            if (insert_lines_after(anchor, spans.data(), spans.size(), LINE_TEXT)) return false;
            if (lines.size() < first + count) lines.resize(first + count, nullptr);
            TextLine* line = anchor;
            for (uint64_t i = 0; i < count; ++i) {
                line = line->next;
                lines[first + i] = line;
            }
            break;
        }
        case FILE_UNLINK: {
            const uint64_t id = scan.number();
            TextLine* line = line_of(id);
            if (scan.bad || !line || id == 0) return false;
            delete_line(line);
            lines[id] = nullptr;
            break;
        }
        case FILE_MOVE: {
            TextLine* first = line_of(scan.number());
            TextLine* last = line_of(scan.number());
            TextLine* anchor = line_of(scan.number());
            if (scan.bad || !first || !last || !anchor || first == item->topLine || last == item->topLine) return false;
            // The lines must follow each other, and the anchor lie outside.
            for (TextLine* walk = first;; walk = walk->next) {
                if (walk == anchor || walk == item->bottomLine) return false;
                if (walk == last) break;
            }
            move_lines_after(first, last, anchor);
            break;
        }
        case FILE_REPLACE: {
            TextLine* line = line_of(scan.number());
            const uint64_t prefix = scan.number();
            const uint64_t suffix = scan.number();
            const uint64_t oldLength = scan.number();
            const uint64_t newLength = scan.number();
            const char* oldMiddle = scan.bytes(oldLength);
            const char* newMiddle = scan.bytes(newLength);
            if (scan.bad || !line || line == item->topLine || prefix > MAX_LINE || suffix > MAX_LINE) return false;
            size_t have = std::strlen(line->text);
            // A SAVE under another name cut the trailing blanks off the
            // lines the changes were made to; the file still has them.
            while (have > prefix + oldLength + suffix && line->text[have - 1] == ' ') --have;
            if (have != prefix + oldLength + suffix || prefix + newLength + suffix > MAX_LINE ||
                std::memcmp(line->text + prefix, oldMiddle, oldLength) != 0) {
                return false;
            }
            std::memcpy(text, line->text, prefix);
            std::memcpy(text + prefix, newMiddle, newLength);
            std::memcpy(text + prefix + newLength, line->text + prefix + oldLength, suffix);
            if (replace_line_text(line, text, prefix + newLength + suffix)) return false;
            break;
        }
        case FILE_PERMUTE: {
            // The takers and givers by their numbers, as earlier versions
            // wrote them: made a round of the takers in the order of the list.
            const uint64_t count = scan.number();
            if (scan.bad || count == 0 || count > change.size) return false;
            std::vector<uint64_t> takers(count);
            std::vector<uint64_t> givers(count);
            std::unordered_map<TextLine*, uint32_t> takerOf;
            for (uint64_t k = 0; k < count; ++k) {
                takers[k] = scan.number();
                givers[k] = scan.number();
                TextLine* line = line_of(takers[k]);
                if (scan.bad || !line || takers[k] == 0 || !takerOf.emplace(line, static_cast<uint32_t>(k)).second) {
                    return false;
                }
            }
            TextRound round{nullptr, 0, nullptr, nullptr, count};
            std::vector<uint32_t> placeOf(count);
            std::vector<uint32_t> takerAt;
            std::vector<size_t> spanAt;
            for (TextLine* line = item->topLine->next; takerAt.size() < count && line != item->bottomLine;
                 line = line->next) {
                if (!is_file_line(line)) continue;
                const auto found = takerOf.find(line);
                if (found != takerOf.end()) {
                    if (!round.first) round.first = line;
                    placeOf[found->second] = static_cast<uint32_t>(takerAt.size());
                    takerAt.push_back(found->second);
                    spanAt.push_back(round.span);
                }
                if (round.first) ++round.span;
            }
            if (takerAt.size() != count) return false;
            round.from = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
            if (round.span != count) round.takesPart = static_cast<uint64_t*>(std::calloc((round.span + 63) / 64, 8));
            if (!round.from || (round.span != count && !round.takesPart)) {
                std::free(round.from);
                std::free(round.takesPart);
                return false;
            }
            for (size_t p = 0; p < count; ++p) {
                if (round.takesPart) round.takesPart[spanAt[p] >> 6] |= uint64_t{1} << (spanAt[p] & 63);
                const uint64_t giver = givers[takerAt[p]];
                const auto found = giver == 0 ? takerOf.end() : takerOf.find(line_of(giver));
                round.from[p] = found == takerOf.end() ? UINT32_MAX : placeOf[found->second];
            }
            if (!replay_round(round, false)) return false;
            break;
        }
        case FILE_ROUND: {
            TextLine* first = line_of(scan.number());
            const uint64_t span = scan.number();
            const uint64_t form = scan.fixed(1);
            if (scan.bad || !first || first == item->topLine || !is_file_line(first) || span == 0 ||
                span > lines.size() || form > 3) {
                return false;
            }
            TextRound round{first, static_cast<size_t>(span), nullptr, nullptr, 0};
            if (form & 2) {
                const char* bits = scan.bytes((span + 7) / 8);
                round.takesPart = static_cast<uint64_t*>(std::calloc((span + 63) / 64, 8));
                if (scan.bad || !round.takesPart) {
                    std::free(round.takesPart);
                    return false;
                }
                for (size_t b = 0; b < (span + 7) / 8; ++b) {
                    round.takesPart[b >> 3] |= static_cast<uint64_t>(static_cast<uint8_t>(bits[b])) << ((b & 7) * 8);
                }
            }
            const uint64_t count = scan.number();
            round.count = static_cast<size_t>(count);
            round.from = scan.bad || count == 0 || count > span || count > change.size
                             ? nullptr
                             : static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
            for (uint64_t k = 0; round.from && k < count; ++k) {
                const uint64_t place = scan.number();
                round.from[k] = place < count ? static_cast<uint32_t>(place) : UINT32_MAX;
            }
            if (!round.from || scan.bad) {
                std::free(round.from);
                std::free(round.takesPart);
                return false;
            }
            if (!replay_round(round, form & 1)) return false;
            break;
        }
        case FILE_SET: {
            TextLine* line = line_of(scan.number());
            const uint64_t length = scan.number();
            const char* bytes = scan.bytes(length);
            if (scan.bad || !line || line == item->topLine || length > MAX_LINE) return false;
            if (replace_line_text(line, bytes, length)) return false;
            break;
        }
        default: return false;
        }
    }
    return true;
}

void refuse(RingItem* item, const char* info, MessageId id = MSG_COMMAND_FAILED) {
    editor.messageId = set_pending_info(item, info) ? MSG_RAN_OUT_OF_MEMORY : id;
    editor.displayFlags |= REDRAW_ALL;
}

void drop_found_hold(Recovery& recovery) {
    if (recovery.foundFile != NO_FILE) file_close(recovery.foundFile);
    recovery.foundFile = NO_FILE;
}

}  // namespace

// ---- for the journal ---------------------------------------------------------------------------

void recovery_begin_epoch(Journal* journal) {
    Recovery& recovery = journal->recovery;
    RingItem* item = journal->item;
    recovery.numbered = recovery.made = recovery.failed = false;
    recovery.file = NO_FILE;
    recovery.written = recovery.end = 0;
    recovery.written = recovery.end = 0;
    recovery.wanted = !item->listSpec && !item_is_unnamed(item) && !(item->itemFlags & ITEM_SAVE_BLOCKED);
    release(recovery.fileName);
    recovery.fileName = nullptr;
    if (!recovery.wanted) return;
    std::string path;
    if (!name_from_root(item->fileName, &path) || copy_text(path.c_str(), &recovery.fileName)) {
        recovery.wanted = false;
        return;
    }
    recovery.baseStamp = item->fileStamp;
}

MessageId recovery_open(RingItem* item) {
    Journal* journal = item->journal;
    recovery_begin_epoch(journal);
    Recovery& recovery = journal->recovery;
    if (!recovery.wanted || !item_in_edit_mode(*item)) return MSG_NONE;
    try {
        const std::string path = recovery.fileName;
        for (const Candidate& candidate : candidates(path, false)) {
            HeldOpen result = HELD_MISSING;
            const FileHandle file = held_file_open(candidate.name.c_str(), &result);
            if (result == HELD_MISSING) continue;
            if (result == HELD_ELSEWHERE) {
                if (set_pending_info(item, kHeldInfo)) return MSG_RAN_OUT_OF_MEMORY;
                continue;
            }
            std::vector<uint8_t> bytes;
            Header header;
            // Only the header is needed now.
            const bool read = file != NO_FILE && read_all(file, &bytes);
            if (!read || !read_header(bytes.data(), bytes.size(), &header) || header.path != path) {
                if (file != NO_FILE) file_close(file);
                const std::string info = std::string(kForeignInfo) + candidate.name;
                if (set_pending_info(item, info.c_str())) return MSG_RAN_OUT_OF_MEMORY;
                continue;
            }
            if (copy_text(candidate.name.c_str(), &recovery.found)) {
                file_close(file);
                return MSG_RAN_OUT_OF_MEMORY;
            }
            recovery.foundFile = file;
            const FileStatus status = file_status(candidate.name.c_str());
            const LocalTime when = local_time(status.modified);
            char info[160];
            std::snprintf(info, sizeof info, kFoundInfo, when.year, when.month, when.day, when.hour, when.minute);
            return set_pending_info(item, info);
        }
    } catch (const std::bad_alloc&) {
        return MSG_RAN_OUT_OF_MEMORY;
    }
    return MSG_NONE;
}

void recovery_number(Journal* journal) {
    Recovery& recovery = journal->recovery;
    if (recovery.wanted && !recovery.failed && !recovery.numbered) number_lines(journal);
}

bool recovery_prepare(Journal* journal) {
    Recovery& recovery = journal->recovery;
    if (!recovery.wanted || recovery.failed) return false;
    if (!recovery.numbered) number_lines(journal);
    if (!recovery.made) make_file(journal);
    return recovery.made && !recovery.failed;
}

void recovery_link(Journal* journal, TextLine* first, TextLine* last, TextLine* anchor) {
    if (!recovery_prepare(journal)) return;
    Recovery& recovery = journal->recovery;
    // Runs of lines as long as a record takes, each behind the one before.
    TextLine* line = first;
    uint32_t anchorId = journal_id(anchor);
    bool more = true;
    while (more) {
        TextLine* runFirst = nullptr;
        size_t count = 0;
        size_t bytes = 0;
        TextLine* walk = line;
        for (;;) {
            if (is_file_line(walk)) {
                if (count > 0 && bytes >= kLinkBytes) break;
                if (!runFirst) runFirst = walk;
                const size_t length = std::strlen(walk->text);
                bytes += number_size(length) + length;
                ++count;
                if (!set_journal_id(walk, recovery.nextId + static_cast<uint32_t>(count) - 1)) {
                    give_up(recovery, MSG_RECOVERY_NOT_WRITTEN);
                    return;
                }
            }
            if (walk == last) {
                more = false;
                walk = nullptr;
                break;
            }
            walk = walk->next;
        }
        if (count == 0) return;
        const uint32_t firstId = recovery.nextId;
        recovery.nextId += static_cast<uint32_t>(count);
        TextLine* stop = walk;
        add_record(journal, FILE_LINK, 3 * 5 + bytes, [&](uint8_t* at) {
            at = put_number(at, anchorId);
            at = put_number(at, firstId);
            at = put_number(at, count);
            for (TextLine* each = runFirst; each != stop; each = each->next) {
                if (!is_file_line(each)) {
                    if (each == last) break;
                    continue;
                }
                const size_t length = std::strlen(each->text);
                at = put_number(at, length);
                std::memcpy(at, each->text, length);
                at += length;
                if (each == last) break;
            }
            return at;
        });
        anchorId = recovery.nextId - 1;
        line = walk;
    }
}

void recovery_unlink(Journal* journal, TextLine* line) {
    if (!recovery_prepare(journal)) return;
    const uint32_t id = journal_id(line);
    add_record(journal, FILE_UNLINK, 5, [&](uint8_t* at) { return put_number(at, id); });
}

void recovery_move(Journal* journal, TextLine* first, TextLine* last, TextLine* anchor) {
    if (!recovery_prepare(journal)) return;
    const uint32_t ids[3] = {journal_id(first), journal_id(last), journal_id(anchor)};
    add_record(journal, FILE_MOVE, 3 * 5, [&](uint8_t* at) {
                   for (const uint32_t id : ids) at = put_number(at, id);
                   return at;
               });
}

namespace {

// The body of a replace record: the line's number, the lengths of what
// stayed before and after, and the middle as it was and as it is.
uint8_t* put_replace_body(uint8_t* at, uint32_t id, const TextDelta& delta) {
    at = put_number(at, id);
    at = put_number(at, delta.prefix);
    at = put_number(at, delta.suffix);
    at = put_number(at, delta.oldLength);
    at = put_number(at, delta.newLength);
    if (delta.oldLength) std::memcpy(at, delta.oldMiddle, delta.oldLength);
    at += delta.oldLength;
    if (delta.newLength) std::memcpy(at, delta.newMiddle, delta.newLength);
    return at + delta.newLength;
}

}  // namespace

void recovery_replace(Journal* journal, TextLine* line, const TextDelta& delta) {
    if (!recovery_prepare(journal)) return;
    const uint32_t id = journal_id(line);
    add_record(journal, FILE_REPLACE, 5 * 5 + delta.oldLength + delta.newLength,
               [&](uint8_t* at) { return put_replace_body(at, id, delta); });
}

// A replace record built as add_record builds it, so that records made off
// the main thread read as any other.
size_t recovery_replace_bytes(uint32_t id, const TextDelta& delta) {
    const size_t body = number_size(id) + number_size(delta.prefix) + number_size(delta.suffix) +
                        number_size(delta.oldLength) + number_size(delta.newLength) + delta.oldLength +
                        delta.newLength;
    return 1 + number_size(5 * 5 + delta.oldLength + delta.newLength) + body + 4;
}

uint8_t* recovery_put_replace(uint8_t* start, const TextLine* line, const TextDelta& delta) {
    const size_t width = number_size(5 * 5 + delta.oldLength + delta.newLength);
    start[0] = FILE_REPLACE;
    uint8_t* body = start + 1 + width;
    uint8_t* at = put_replace_body(body, journal_id(line), delta);
    size_t length = static_cast<size_t>(at - body);
    for (size_t i = 0; i < width; ++i, length >>= 7) {
        start[1 + i] = static_cast<uint8_t>((length & 0x7F) | (i + 1 < width ? 0x80 : 0));
    }
    return put_fixed(at, check_of(start, static_cast<size_t>(at - start)), 4);
}

void recovery_take_chunk(Journal* journal, LogChunk* chunk) {
    Recovery& recovery = journal->recovery;
    if (recovery.failed || !recovery.made || chunk->used == 0) {
        free_chunks(chunk);
        return;
    }
    chunk->prev = recovery.tail;
    chunk->next = nullptr;
    chunk->offset = recovery.end;
    const bool firstWaiting = recovery.written == recovery.end;
    // Linked only once whole: the last write walks these from the head.
    std::atomic_signal_fence(std::memory_order_release);
    if (recovery.tail) {
        recovery.tail->next = chunk;
    } else {
        recovery.head = chunk;
    }
    recovery.tail = chunk;
    recovery.end += chunk->used;
    if (firstWaiting) ask_for_idle_work(kRecoveryWriteWithin);
}

// A round record: the number of the round's first line, the text lines it
// spans, its form (1: handed back; 2: a bit for each line of the span says
// whether it takes part, and the bits follow), the count of its lines, and
// for each the place in the round of the line whose text it took.
void recovery_permute(Journal* journal, const TextRound& round, bool backwards) {
    if (!recovery_prepare(journal)) return;
    const size_t bitBytes = round.takesPart ? (round.span + 7) / 8 : 0;
    add_record(journal, FILE_ROUND, 4 * 10 + 1 + bitBytes + 5 * round.count, [&](uint8_t* at) {
        at = put_number(at, journal_id(round.first));
        at = put_number(at, round.span);
        *at++ = static_cast<uint8_t>((backwards ? 1 : 0) | (round.takesPart ? 2 : 0));
        for (size_t b = 0; b < bitBytes; ++b) *at++ = static_cast<uint8_t>(round.takesPart[b >> 3] >> ((b & 7) * 8));
        at = put_number(at, round.count);
        for (size_t k = 0; k < round.count; ++k) at = put_number(at, round.from[k]);
        return at;
    });
}

void recovery_edit_ended(Journal* journal, TextLine* line) {
    Recovery& recovery = journal->recovery;
    char* known = recovery.editText;
    recovery.editText = nullptr;
    const char* before = known ? known : journal->editFirst;
    const char* text = line->text;
    const size_t length = std::strlen(text);
    const size_t beforeLength = std::strlen(before);
    if (beforeLength != length || std::memcmp(before, text, length) != 0) {
        if (known) {
            // The file has the text in progress: the end of the edit sets it.
            if (recovery_prepare(journal)) {
                const uint32_t id = journal_id(line);
                add_record(journal, FILE_SET, 2 * 5 + length, [&](uint8_t* at) {
                    at = put_number(at, id);
                    at = put_number(at, length);
                    std::memcpy(at, text, length);
                    return at + length;
                });
            }
        } else {
            recovery_replace(journal, line, text_delta(before, beforeLength, text, length));
        }
    }
    release(known);
}

void recovery_end_epoch(Journal* journal) {
    Recovery& recovery = journal->recovery;
    if (recovery.file != NO_FILE) {
        file_close(recovery.file);
        recovery.file = NO_FILE;
    }
    if (recovery.made && recovery.path) {
        file_delete(recovery.path);
        // The folder goes once it holds no file of any editor, and the
        // reference folder with it when this program made it.
        if (recovery.place == RECOVERY_REFERENCE && !recoveryFolder.empty() &&
            remove_empty_folder(recoveryFolder.c_str()) == 0 && referenceMade &&
            remove_empty_folder(referenceFolder.c_str()) == 0) {
            referenceMade = false;
        }
    }
    release(recovery.path);
    recovery.path = nullptr;
    free_stream(recovery);
    release(recovery.editText);
    recovery.editText = nullptr;
    recovery.made = recovery.numbered = false;
}

void recovery_release(Journal* journal) {
    Recovery& recovery = journal->recovery;
    drop_found_hold(recovery);
    release(recovery.found);
    recovery.found = nullptr;
    release(recovery.fileName);
    recovery.fileName = nullptr;
}

// ---- the writing ------------------------------------------------------------------------------

int write_recovery_some() {
    bool more = false;
    for (Journal* journal = first_journal(); journal; journal = journal->nextJournal) {
        write_edit_in_progress(journal);
        if (write_pending(journal, kWriteRound)) more = true;
    }
    return more ? 0 : -1;
}

void write_recovery_files() {
    for (Journal* journal = first_journal(); journal; journal = journal->nextJournal) {
        write_edit_in_progress(journal);
        write_pending(journal, 0);
    }
}

void last_write_of_recovery_files() {
    // A set record of the largest line, built here: nothing is allocated.
    static uint8_t record[1 + 10 + 10 + 10 + EDIT_BUFFER_SIZE + 4];
    std::atomic_signal_fence(std::memory_order_acquire);
    for (Journal* journal = first_journal(); journal; journal = journal->nextJournal) {
        Recovery& recovery = journal->recovery;
        if (!recovery.made || recovery.failed || recovery.file == NO_FILE) continue;
        uint64_t at = recovery.written;
        for (LogChunk* chunk = recovery.head; chunk; chunk = chunk->next) {
            const uint64_t used = chunk->used;
            const uint64_t from = at > chunk->offset ? at - chunk->offset : 0;
            if (from < used && file_write_at(recovery.file, chunk->bytes() + from, used - from, chunk->offset + from)) {
                break;
            }
            at = chunk->offset + used;
        }
        RingItem* item = journal->item;
        TextLine* line = journal->editLine;
        if (!line || item->editLine != line) continue;
        size_t length = strnlen(item->editBuffer, EDIT_BUFFER_SIZE - 1);
        while (length > 0 && item->editBuffer[length - 1] == ' ') --length;
        const size_t body = number_size(journal_id(line)) + number_size(length) + length;
        uint8_t* out = record;
        *out++ = FILE_SET;
        out = put_number(out, body);
        out = put_number(out, journal_id(line));
        out = put_number(out, length);
        std::memcpy(out, item->editBuffer, length);
        out += length;
        out = put_fixed(out, check_of(record, static_cast<size_t>(out - record)), 4);
        file_write_at(recovery.file, record, static_cast<size_t>(out - record), at);
    }
}

MessageId take_recovery_notice() {
    const MessageId id = notice;
    notice = MSG_NONE;
    return id;
}

// ---- RECOVER ------------------------------------------------------------------------------------

namespace {

// The journal of the current item when a recovery file of an earlier
// session was found for it; else null, and the message says so.
Journal* journal_with_found_file() {
    RingItem* item = editor.currentItem;
    Journal* journal = item ? item->journal : nullptr;
    if (journal && journal->recovery.found) return journal;
    editor.messageId = MSG_NO_CHANGES_KEPT;
    return nullptr;
}

}  // namespace

void recover_changes() {
    Journal* journal = journal_with_found_file();
    if (!journal) return;
    RingItem* item = journal->item;
    Recovery& recovery = journal->recovery;
    if (commit_line_edit()) return;
    if ((item->itemFlags & ITEM_MODIFIED) || journal_can_undo()) {
        refuse(item, kModifiedInfo);
        return;
    }
    FileHandle& held = recovery.foundFile;
    if (held == NO_FILE) {
        HeldOpen result = HELD_MISSING;
        held = held_file_open(recovery.found, &result);
        if (result == HELD_ELSEWHERE) {
            refuse(item, kHeldNowInfo);
            return;
        }
    }
    std::vector<uint8_t> bytes;
    Header header;
    if (held == NO_FILE || !read_all(held, &bytes) || !read_header(bytes.data(), bytes.size(), &header)) {
        refuse(item, kUnreadableInfo);
        return;
    }
    // The changes were made to the file as it was when they began: on any
    // other text they would be wrong.
    if (header.stamp != item->fileStamp || file_changed_on_disk(item) || header.path != recovery.fileName) {
        refuse(item, kChangedInfo);
        return;
    }
    bool cut = false;
    std::vector<Change> changes;
    try {
        changes = read_changes(bytes, header.size, &cut);
    } catch (const std::bad_alloc&) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    bool fits = false;
    try {
        fits = replay(changes, header.lines);
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    if (!fits) {
        // Whatever was carried out goes back: the file is as loaded again.
        JournalPlace place{};
        if (journal_can_undo()) journal_undo(1, &place);
        refuse(item, kNoFitInfo);
        return;
    }
    // The changes are in this session's recovery file before the old one
    // goes: deleted while still held where the system allows it, so that no
    // other editor takes it up meanwhile, else once let go of.
    write_recovery_files();
    bool gone = file_delete(recovery.found) == 0;
    if (!gone) {
        drop_found_hold(recovery);
        gone = file_delete(recovery.found) == 0 || file_status(recovery.found).kind == KIND_MISSING;
    }
    if (gone) {
        drop_found_hold(recovery);
        release(recovery.found);
        recovery.found = nullptr;
    }
    item->itemFlags |= ITEM_MODIFIED;
    editor.displayFlags |= REDRAW_ALL;
    editor.messageId = MSG_CHANGES_RECOVERED;
    if (cut && set_pending_info(item, kCutInfo)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
}

void discard_recovered_changes() {
    Journal* journal = journal_with_found_file();
    if (!journal) return;
    Recovery& recovery = journal->recovery;
    drop_found_hold(recovery);
    file_delete(recovery.found);
    release(recovery.found);
    recovery.found = nullptr;
    editor.messageId = MSG_KEPT_CHANGES_DISCARDED;
}

}  // namespace pled
