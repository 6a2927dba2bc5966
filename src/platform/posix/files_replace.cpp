// Replacing a file's text on a POSIX system (platform/files.h): the new file
// beside the target renamed over it, or the write over the target in place,
// which a kill or a power cut at any moment leaves in a state that can be
// made good: before the first byte of the target changes, the complete new
// text (the copy) and a record of the write are on the disk; opening or
// listing the file later finishes a write that was cut off, or says where
// its text is kept.
//
// The record is a small text file, `.pled-resume-DEVICE-INODE` (the numbers
// of the target), beside the copy: in the target's folder, or in the save
// folder when that folder takes no new file. Its lines:
//
//     PLED write in place
//     target PATH           the target's full path (`\` and line feeds as \\ and \n)
//     copy PATH             the copy's full path, the same way
//     device N              the target's device and inode numbers
//     inode N
//     old-size N            the target's size and time of change before the write
//     old-time SECONDS.NANOSECONDS
//     new-size N            the size of the copy
//     blocks N              then N lines of 16 hexadecimal digits: the check
//                           of each 4096-byte block of the old text cut or
//                           filled with zero bytes to the new size
//     old-tail HEX          the check of the old bytes past the new size
//     end
//
// A file of the target's identity is still in the state the interrupted
// write left when every block is the copy's or the old one, and any bytes
// past the new size are the old ones; only then is the write finished.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "platform/common/gathering.h"
#include "platform/common/staged_writer.h"
#include "platform/files.h"
#include "platform/posix/files_save.h"
#include "platform/threads.h"

namespace pled {
namespace {

// The copy is written over the target, and the old text checked, in blocks
// of this size (the new text is gathered by the staged writer).
constexpr size_t kBlock = size_t{1} << 20;
// The longest name the editor gives, with room for the parts a save adds.
constexpr size_t kNameRoom = 8192;

// What a replacement needs, held from start-up: a save must work when memory
// has run out, since that is when the user most needs to keep the text.
struct SaveRoom {
    char block[kBlock];            // the copy written over the target; the checks
    char target[kNameRoom];        // the target, its links followed
    char copy[kNameRoom];          // the complete new text
    char record[kNameRoom];
    char path[kNameRoom];          // the target's full path; a folder being looked at
    char text[3 * kNameRoom];      // the record's lines; a name's prefix
    char kept[kNameRoom];          // the full path of a kept copy, as reported
};
SaveRoom room;

constexpr uint64_t kCheckBlock = 4096;
constexpr size_t kHalfBlock = kBlock / 2;
static_assert(kHalfBlock % kCheckBlock == 0);
constexpr char kRecordPrefix[] = ".pled-resume-";
constexpr char kRecordPattern[] = ".pled-resume-*";
constexpr char kFirstLine[] = "PLED write in place";
constexpr char kUserSaveFolder[] = "PLED-Ref";
constexpr int kSaveFolders = 2;

// ---- The check of a block ----

uint64_t check_of(const char* bytes, size_t length) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    uint64_t check = kMix ^ length;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        check = (check ^ word) * kMix;
        check ^= check >> 29;
    }
    for (; at < length; ++at) {
        check = (check ^ static_cast<unsigned char>(bytes[at])) * kMix;
        check ^= check >> 29;
    }
    return check ^ (check >> 32);
}

// The check of the old bytes past the new size, block by block from it.
uint64_t fold_check(uint64_t sum, const char* bytes, size_t length) {
    return (sum ^ check_of(bytes, length)) * 0xC2B2AE3D27D4EB4Full;
}

// Reads `size` bytes from `offset`, or what there is; zero bytes after the
// end of the file. False when the file cannot be read.
bool read_filled(FileHandle file, char* out, size_t size, uint64_t offset) {
    size_t got = 0;
    while (got < size) {
        const long count = file_read_at(file, out + got, size - got, offset + got);
        if (count < 0) return false;
        if (count == 0) break;
        got += static_cast<size_t>(count);
    }
    std::memset(out + got, 0, size - got);
    return true;
}

// ---- Names ----

size_t folder_length(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// The record of the target `identity` in the folder of `beside` (a path in
// that folder, or the folder itself with its final `/`).
bool record_name(const char* beside, const FileIdentity& identity, char* out) {
    const int written = std::snprintf(out, kNameRoom, "%.*s%s%" PRIu64 "-%" PRIu64,
                                      static_cast<int>(folder_length(beside)), beside, kRecordPrefix,
                                      identity.device, identity.inode);
    return written > 0 && static_cast<size_t>(written) < kNameRoom;
}

// Where a copy and its record go when the target's own folder takes no new
// file: the user's reference folder, else the temporary folder. Fills `out`
// with the folder and a final `/`; false when there is no such folder.
bool save_folder(int index, char* out, size_t size) {
    int written = -1;
    if (index == 0) {
        const char* home = environment_value("HOME");
        if (!home || !*home) return false;
        written = std::snprintf(out, size, "%s/%s/", home, kUserSaveFolder);
    } else {
        const char* temporary = environment_value("TMPDIR");
        if (!temporary || temporary[0] != '/') temporary = "/tmp";
        written = std::snprintf(out, size, "%s/", temporary);
    }
    if (written <= 0 || static_cast<size_t>(written) >= size) return false;
    return file_status(out).kind == KIND_DIRECTORY;
}

// The path of a kept copy as the user is told it: from the root.
const char* kept_path(const char* copyName) {
    char* kept = room.kept;
    size_t used = 0;
    if (copyName[0] != '/' && working_directory(kept, kNameRoom) == 0) {
        used = std::strlen(kept);
        if (used < kNameRoom - 1) kept[used++] = '/';
    }
    size_t length = std::strlen(copyName);
    if (length > kNameRoom - 1 - used) length = kNameRoom - 1 - used;
    std::memcpy(kept + used, copyName, length);
    kept[used + length] = '\0';
    return kept;
}

// ---- Writing in large blocks ----

// ---- Writing the record ----

void out_line(Gathering& out, const char* key, uint64_t value) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %" PRIu64 "\n", key, value);
    out_text(out, line, static_cast<size_t>(length));
}

void out_check(Gathering& out, const char* key, uint64_t check) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s%s%016" PRIx64 "\n", key, key[0] ? " " : "", check);
    out_text(out, line, static_cast<size_t>(length));
}

void out_path(Gathering& out, const char* key, const char* path) {
    out_text(out, key, std::strlen(key));
    out_text(out, " ", 1);
    for (const char* at = path; *at; ++at) {
        if (*at == '\\') {
            out_text(out, "\\\\", 2);
        } else if (*at == '\n') {
            out_text(out, "\\n", 2);
        } else {
            out_text(out, at, 1);
        }
    }
    out_text(out, "\n", 1);
}

// The record of a write of `newSize` bytes over the target `old` (open for
// reading): its names, identity and the checks of its old text.
bool write_record(FileHandle file, FileHandle old, const FileIdentity& before, const char* copyPath,
                  uint64_t newSize) {
    Gathering out{file, room.text, sizeof room.text, 0, false};
    out_text(out, kFirstLine, std::strlen(kFirstLine));
    out_text(out, "\n", 1);
    out_path(out, "target", room.path);
    out_path(out, "copy", copyPath);
    out_line(out, "device", before.device);
    out_line(out, "inode", before.inode);
    out_line(out, "old-size", before.size);
    char time[64];
    const int length = std::snprintf(time, sizeof time, "old-time %" PRId64 ".%09" PRIu32 "\n", before.modified,
                                     before.modifiedNanoseconds);
    out_text(out, time, static_cast<size_t>(length));
    out_line(out, "new-size", newSize);
    out_line(out, "blocks", (newSize + kCheckBlock - 1) / kCheckBlock);
    uint64_t tail = 0;
    const uint64_t end = before.size > newSize ? before.size : newSize;
    for (uint64_t at = 0; at < end && !out.failed; at += kBlock) {
        const size_t piece = end - at < kBlock ? static_cast<size_t>(end - at) : kBlock;
        if (!read_filled(old, room.block, piece, at)) return false;
        for (size_t in = 0; in < piece; in += kCheckBlock) {
            const uint64_t from = at + in;
            const size_t length = piece - in < kCheckBlock ? piece - in : kCheckBlock;
            if (from < newSize) {
                const size_t kept = newSize - from < length ? static_cast<size_t>(newSize - from) : length;
                out_check(out, "", check_of(room.block + in, kept));
                // A block cut by the new size has its old rest in the tail.
                if (kept < length) tail = fold_check(tail, room.block + in + kept, length - kept);
            } else {
                tail = fold_check(tail, room.block + in, length);
            }
        }
    }
    out_check(out, "old-tail", tail);
    out_text(out, "end\n", 4);
    out_flush(out);
    return !out.failed;
}

// ---- Writing over the target ----

enum InPlaceResult : uint8_t {
    IN_PLACE_DONE,        // the target holds the new text, on the disk; the record is gone
    IN_PLACE_UNTOUCHED,   // the target is as it was (the disk had no room, ...); the record is gone
    IN_PLACE_CUT_OFF,     // the target was changed in part: the copy and the record stay
};

// Gives the target its new size (room for all of it first), then writes the
// copy over it from the start, and forces it onto the disk.
InPlaceResult write_over(const char* target, const FileIdentity& expected, FileHandle copy, uint64_t newSize,
                         ReplacementResult* refused) {
    const FileHandle to = file_open_write(target);
    if (to == NO_FILE) {
        *refused = REPLACEMENT_REFUSED;
        return IN_PLACE_UNTOUCHED;
    }
    FileIdentity now{};
    if (file_identity_of(to, &now) != 0 || now.device != expected.device || now.inode != expected.inode) {
        file_close(to);
        *refused = REPLACEMENT_REFUSED;
        return IN_PLACE_UNTOUCHED;
    }
    // Lack of room shows here, before any byte of the text changes.
    if (file_reserve(to, newSize) != 0 || (newSize < now.size && file_set_size(to, newSize) != 0)) {
        file_set_size(to, now.size);
        file_close(to);
        *refused = REPLACEMENT_FAILED;
        return IN_PLACE_UNTOUCHED;
    }
    bool written = true;
    for (uint64_t at = 0; written && at < newSize;) {
        const uint64_t left = newSize - at;
        const size_t piece = left < kBlock ? static_cast<size_t>(left) : kBlock;
        const long count = file_read_at(copy, room.block, piece, at);
        written = count > 0 && file_write(to, room.block, static_cast<size_t>(count)) == 0;
        at += count > 0 ? static_cast<uint64_t>(count) : 0;
    }
    written = written && file_sync(to) == 0;
    if (file_close(to) != 0) written = false;
    return written ? IN_PLACE_DONE : IN_PLACE_CUT_OFF;
}

// ---- Reading a record ----

struct RecordIn {
    FileHandle file;
    char buffer[65536];
    size_t at, end;
    bool failed;
};
RecordIn reader;

// The file whose write a listing finished last, so that its opening right
// after says so.
FileIdentity finishedByListing{};

// The next line, without its line feed; null at the end or when it is longer
// than the buffer.
char* next_line(RecordIn& in) {
    for (;;) {
        char* start = in.buffer + in.at;
        char* feed = static_cast<char*>(std::memchr(start, '\n', in.end - in.at));
        if (feed) {
            *feed = '\0';
            in.at = static_cast<size_t>(feed - in.buffer) + 1;
            return start;
        }
        if (in.at == 0 && in.end == sizeof in.buffer) return nullptr;
        std::memmove(in.buffer, start, in.end - in.at);
        in.end -= in.at;
        in.at = 0;
        const long count = file_read(in.file, in.buffer + in.end, sizeof in.buffer - in.end);
        if (count <= 0) {
            in.failed = in.failed || count < 0;
            return nullptr;
        }
        in.end += static_cast<size_t>(count);
    }
}

// The value of the line `key VALUE`, or null.
char* value_of(RecordIn& in, const char* key) {
    char* line = next_line(in);
    const size_t length = std::strlen(key);
    if (!line || std::strncmp(line, key, length) != 0 || line[length] != ' ') return nullptr;
    return line + length + 1;
}

bool number_of(RecordIn& in, const char* key, uint64_t* out, int base = 10) {
    char* value = value_of(in, key);
    if (!value || !*value) return false;
    char* end = nullptr;
    *out = std::strtoull(value, &end, base);
    return *end == '\0';
}

bool path_of(RecordIn& in, const char* key, char* out) {
    out[0] = '\0';
    const char* value = value_of(in, key);
    if (!value || !*value) return false;
    size_t used = 0;
    for (const char* at = value; *at; ++at) {
        char c = *at;
        if (c == '\\') {
            c = *++at;
            if (c == 'n') {
                c = '\n';
            } else if (c != '\\') {
                out[0] = '\0';
                return false;
            }
        }
        if (used + 1 >= kNameRoom) {
            out[0] = '\0';
            return false;
        }
        out[used++] = c;
    }
    out[used] = '\0';
    return true;
}

struct Record {
    FileIdentity old;   // device, inode, size, time of the target before the write
    uint64_t newSize;
    uint64_t blocks;
};

// Reads the record's lines up to its checks; room.path gets the target and
// room.copy the copy.
bool read_head(RecordIn& in, Record* record) {
    const char* first = next_line(in);
    if (!first || std::strcmp(first, kFirstLine) != 0) return false;
    if (!path_of(in, "target", room.path) || !path_of(in, "copy", room.copy)) return false;
    if (!number_of(in, "device", &record->old.device) || !number_of(in, "inode", &record->old.inode) ||
        !number_of(in, "old-size", &record->old.size)) {
        return false;
    }
    const char* time = value_of(in, "old-time");
    long long seconds = 0;
    long long nanoseconds = 0;
    if (!time || std::sscanf(time, "%lld.%lld", &seconds, &nanoseconds) != 2) return false;
    if (nanoseconds < 0 || nanoseconds > 999999999) return false;
    record->old.modified = seconds;
    record->old.modifiedNanoseconds = static_cast<uint32_t>(nanoseconds);
    return number_of(in, "new-size", &record->newSize) && number_of(in, "blocks", &record->blocks) &&
           record->blocks == (record->newSize + kCheckBlock - 1) / kCheckBlock;
}

// A record and its copy are followed only when they belong to this user or
// to the target's owner, and nobody else may change them: in a shared folder
// a record of someone else could otherwise have any text written over a file.
bool trusted(const FileIdentity& file, const FileIdentity* target) {
    return (file.owner == current_user() || (target && file.owner == target->owner)) &&
           !writable_by_others(file);
}

// A record is complete when its last line is there.
bool complete(FileHandle file, const FileIdentity& identity) {
    char last[4];
    return identity.size >= 4 && file_read_at(file, last, 4, identity.size - 4) == 4 &&
           std::memcmp(last, "end\n", 4) == 0;
}

// Whether the folder part of `path` is the folder `full` (a full path).
bool in_folder(const char* path, const char* full) {
    size_t length = std::strlen(full);
    while (length > 0 && full[length - 1] == '/') --length;
    return folder_length(path) == length + 1 && std::strncmp(path, full, length) == 0;
}

// The next line of check digits.
bool check_line(RecordIn& in, uint64_t* out) {
    const char* line = next_line(in);
    if (!line || std::strlen(line) != 16) return false;
    char* end = nullptr;
    *out = std::strtoull(line, &end, 16);
    return *end == '\0';
}

enum TargetState : uint8_t { STATE_UNFINISHED, STATE_CHANGED };

// Whether the target still is what the interrupted write left: every block
// the copy's or the old one, the size the old or the new one, and any bytes
// past the new size the old ones. Reads the record's checks.
TargetState state_of(RecordIn& in, const Record& record, const FileIdentity& now, FileHandle copy) {
    if (now.size != record.newSize && now.size != record.old.size) return STATE_CHANGED;
    const FileHandle target = file_open_read(room.path);
    if (target == NO_FILE) return STATE_CHANGED;
    char* mine = room.block;
    char* theirs = room.block + kHalfBlock;
    bool same = true;
    for (uint64_t at = 0; same && at < record.newSize; at += kHalfBlock) {
        const uint64_t left = record.newSize - at;
        const size_t piece = left < kHalfBlock ? static_cast<size_t>(left) : kHalfBlock;
        // The target is read as if cut or filled with zero bytes to the new size.
        same = read_filled(target, mine, piece, at) && read_filled(copy, theirs, piece, at);
        for (size_t block = 0; same && block < piece; block += kCheckBlock) {
            const size_t length = piece - block < kCheckBlock ? piece - block : kCheckBlock;
            uint64_t old = 0;
            same = check_line(in, &old) &&
                   (std::memcmp(mine + block, theirs + block, length) == 0 || check_of(mine + block, length) == old);
        }
    }
    uint64_t tail = 0;
    // In the pieces the record's tail was checked in: up to each block's end.
    for (uint64_t at = record.newSize; same && at < now.size;) {
        uint64_t next = (at / kCheckBlock + 1) * kCheckBlock;
        if (next > now.size) next = now.size;
        const size_t length = static_cast<size_t>(next - at);
        same = read_filled(target, mine, length, at);
        tail = fold_check(tail, mine, length);
        at = next;
    }
    file_close(target);
    if (!same) return STATE_CHANGED;
    const char* oldTail = value_of(in, "old-tail");
    char* end = nullptr;
    const uint64_t recorded = oldTail ? std::strtoull(oldTail, &end, 16) : 0;
    const char* last = next_line(in);
    if (!oldTail || *end || !last || std::strcmp(last, "end") != 0) return STATE_CHANGED;
    return now.size <= record.newSize || recorded == tail ? STATE_UNFINISHED : STATE_CHANGED;
}

// Whom a look for interrupted writes reports to.
struct Listener {
    InterruptedReport report;
    void* context;
};
Listener listener{};

void tell(InterruptedWrite found, const char* keptCopy) {
    if (listener.report) listener.report(found, keptCopy, listener.context);
}

// Follows the record held open in `reader`: when its target is the file
// `wanted` (null: any file of the folder whose full path has `folder` and
// whose name matches `pattern`), the write is finished, or where its text is
// kept is reported.
void follow_record(const char* recordName, const FileIdentity* wanted, const char* folder, const char* pattern) {
    RecordIn& in = reader;
    FileIdentity own{};
    Record record{};
    room.copy[0] = '\0';
    if (file_identity_of(in.file, &own) != 0) return;
    const bool whole = complete(in.file, own);
    if (!read_head(in, &record) || !whole) {
        // Cut off while it was written: the write in place had not begun,
        // and the target is as it was.
        if (in.failed || !trusted(own, nullptr)) return;
        if (room.copy[0]) {
            const FileHandle copy = file_open_held(room.copy);
            if (copy != NO_FILE) {
                file_delete(room.copy);
                file_close(copy);
            }
        }
        file_delete(recordName);
        return;
    }
    if (wanted && (wanted->device != record.old.device || wanted->inode != record.old.inode)) return;
    if (!wanted && (!in_folder(room.path, folder) || !name_matches(pattern, room.path + folder_length(room.path)))) {
        return;
    }
    FileIdentity now{};
    const bool present = file_identity(room.path, &now) == 0;
    if (!trusted(own, present ? &now : nullptr)) return;
    const FileHandle copy = file_open_held(room.copy);
    FileIdentity copied{};
    if (copy == NO_FILE || file_identity_of(copy, &copied) != 0 || copied.size != record.newSize ||
        !trusted(copied, present ? &now : nullptr)) {
        // Without its complete copy the record can do nothing more.
        if (copy != NO_FILE) {
            file_close(copy);
        } else {
            file_delete(recordName);
        }
        return;
    }
    const bool same = present && now.device == record.old.device && now.inode == record.old.inode;
    if (same && state_of(in, record, now, copy) == STATE_UNFINISHED) {
        ReplacementResult refused = REPLACEMENT_DONE;
        if (write_over(room.path, now, copy, record.newSize, &refused) == IN_PLACE_DONE) {
            file_delete(recordName);
            file_delete(room.copy);
            file_close(copy);
            tell(INTERRUPTED_FINISHED, nullptr);
            // As the finished file is now, so that another file that comes
            // to have its inode later is not taken for it.
            if (file_identity(room.path, &finishedByListing) != 0) finishedByListing = FileIdentity{};
            return;
        }
    }
    tell(INTERRUPTED_CHANGED, kept_path(room.copy));
    file_close(copy);
}

// The record of that name, when no running save holds it.
void follow_named_record(const char* recordName, const FileIdentity* wanted, const char* folder,
                         const char* pattern) {
    reader.file = file_open_held(recordName);
    if (reader.file == NO_FILE) return;
    reader.at = reader.end = 0;
    reader.failed = false;
    follow_record(recordName, wanted, folder, pattern);
    file_close(reader.file);
    reader.file = NO_FILE;
}

// Writes the copy (open, complete and on the disk, `newSize` bytes, named
// `copyName`) over the target in place, after its record. `refused` gets
// the result when the target stays untouched.
InPlaceResult replace_in_place(const char* target, FileHandle copy, const char* copyName, uint64_t newSize,
                               ReplacementResult* refused) {
    *refused = REPLACEMENT_REFUSED;
    // The record names the target and the copy by their full paths, so that
    // the write can be finished from wherever the file is opened next.
    char copyPath[kNameRoom];
    if (full_path(target, room.path, kNameRoom) != 0 || full_path(copyName, copyPath, kNameRoom) != 0) {
        return IN_PLACE_UNTOUCHED;
    }
    const FileHandle old = file_open_read(target);
    FileIdentity before{};
    if (old == NO_FILE || file_identity_of(old, &before) != 0 || !record_name(copyName, before, room.record)) {
        if (old != NO_FILE) file_close(old);
        return IN_PLACE_UNTOUCHED;
    }
    // A record that an interrupted save left for this file is replaced: this
    // save writes the whole text again.
    file_delete_abandoned(room.record);
    const FileHandle record = file_create_new(room.record, RIGHTS_PRIVATE);
    if (record == NO_FILE) {
        file_close(old);
        return IN_PLACE_UNTOUCHED;
    }
    bool recorded = write_record(record, old, before, copyPath, newSize);
    file_close(old);
    // The record, and the names of it and of the copy, are on the disk
    // before the target changes.
    recorded = recorded && file_sync(record) == 0;
    if (recorded) file_sync_folder(room.record);
    InPlaceResult result = IN_PLACE_UNTOUCHED;
    if (recorded) {
        result = write_over(target, before, copy, newSize, refused);
    } else {
        *refused = REPLACEMENT_FAILED;
    }
    if (result != IN_PLACE_CUT_OFF) file_delete(room.record);
    file_close(record);
    return result;
}

// The target of `identity` was replaced by a rename: a record that an
// interrupted write in place left for it is dropped, in the folder of
// `target` and in the save folders, unless a running save holds it.
void drop_record_of(const char* target, const FileIdentity& identity) {
    if (record_name(target, identity, room.record)) file_delete_abandoned(room.record);
    for (int index = 0; index < kSaveFolders; ++index) {
        if (save_folder(index, room.path, kNameRoom) && record_name(room.path, identity, room.record)) {
            file_delete_abandoned(room.record);
        }
    }
}

// ---- The new file ----

// The names of the new file beside the target begin with the target's name,
// hidden, and ".pled-"; a random part follows.
bool copy_prefix(const char* target, char* out) {
    const size_t folderLength = folder_length(target);
    const int written = std::snprintf(out, kNameRoom, "%.*s.%s.pled-", static_cast<int>(folderLength), target,
                                      target + folderLength);
    return written > 0 && static_cast<size_t>(written) + UNIQUE_PART_LENGTH < kNameRoom;
}

// The new file: beside the target, or, when the target's folder takes no new
// file, in a save folder (there it can only be copied over the target).
FileHandle create_copy(const char* target, bool exists, FileRights rights, char* name, bool* beside) {
    char* prefix = room.text;
    *beside = true;
    if (copy_prefix(target, prefix)) {
        const FileHandle made = file_create_unique(prefix, rights, name, kNameRoom);
        if (made != NO_FILE || !exists) return made;
    }
    *beside = false;
    FileIdentity identity{};
    if (!exists || file_identity(target, &identity) != 0) return NO_FILE;
    for (int index = 0; index < kSaveFolders; ++index) {
        if (!save_folder(index, prefix, kNameRoom)) continue;
        const size_t used = std::strlen(prefix);
        const int written = std::snprintf(prefix + used, kNameRoom - used, ".pled-%llu-%llu-",
                                          static_cast<unsigned long long>(identity.device),
                                          static_cast<unsigned long long>(identity.inode));
        if (written <= 0 || used + static_cast<size_t>(written) + UNIQUE_PART_LENGTH >= kNameRoom) continue;
        const FileHandle made = file_create_unique(prefix, rights, name, kNameRoom);
        if (made != NO_FILE) return made;
    }
    return NO_FILE;
}

// Whether `name` is a new file that a save of the same target made: the
// copy's prefix and a random part, or, beside the target, a number (the
// names earlier versions used).
bool made_by_a_save(const char* prefix, size_t prefixLength, const char* name) {
    if (std::strncmp(name, prefix, prefixLength) == 0) {
        const char* part = name + prefixLength;
        if (std::strlen(part) != static_cast<size_t>(UNIQUE_PART_LENGTH)) return false;
        for (const char* at = part; *at; ++at) {
            if (!std::isalnum(static_cast<unsigned char>(*at))) return false;
        }
        return true;
    }
    static constexpr char kBeside[] = ".pled-";
    constexpr size_t kBesideLength = sizeof kBeside - 1;
    if (prefixLength < kBesideLength || std::strcmp(prefix + prefixLength - kBesideLength, kBeside) != 0 ||
        std::strncmp(name, prefix, prefixLength - 1) != 0) {
        return false;
    }
    const char* number = name + prefixLength - 1;
    const size_t digits = std::strspn(number, "0123456789");
    return digits > 0 && digits <= 3 && number[digits] == '\0';
}

// A save that was killed, or whose write in place failed, leaves its new file
// behind; once the target holds a newer text, those of the same target are
// deleted. A file another save is still writing is held and stays.
void delete_left_overs(const char* copyName) {
    const size_t folderLength = folder_length(copyName);
    const size_t nameLength = std::strlen(copyName + folderLength);
    if (nameLength <= static_cast<size_t>(UNIQUE_PART_LENGTH)) return;
    char* folder = room.path;
    std::memcpy(folder, copyName, folderLength);
    folder[folderLength] = '\0';
    char* prefix = room.text;
    const size_t prefixLength = nameLength - UNIQUE_PART_LENGTH;
    std::memcpy(prefix, copyName + folderLength, prefixLength);
    prefix[prefixLength] = '\0';
    struct Sweep {
        const char* folder;
        const char* prefix;
        size_t prefixLength;
        char* name;
    } sweep{folder, prefix, prefixLength, room.record};
    directory_names(folder, ".*", [](const char* entry, void* context) {
        const Sweep& w = *static_cast<const Sweep*>(context);
        if (!made_by_a_save(w.prefix, w.prefixLength, entry)) return;
        const int written = std::snprintf(w.name, kNameRoom, "%s%s", w.folder, entry);
        if (written > 0 && static_cast<size_t>(written) < kNameRoom) file_delete_abandoned(w.name);
    }, &sweep);
}

}  // namespace

namespace {

// The same file, unchanged since it was looked at: its inode, size and time.
bool same_state(const FileIdentity& before, const FileIdentity& now) {
    return before.device == now.device && before.inode == now.inode && before.size == now.size &&
           before.modified == now.modified && before.modifiedNanoseconds == now.modifiedNanoseconds;
}

}  // namespace

void replacement_finish_interrupted(const char* fileName, bool opening, InterruptedReport report, void* context) {
    listener = Listener{report, context};
    FileIdentity identity{};
    if (resolve_link(fileName, room.target, kNameRoom) != 0 || file_identity(room.target, &identity) != 0) {
        listener = Listener{};
        return;
    }
    if (opening) {
        const FileIdentity finished = finishedByListing;
        finishedByListing = FileIdentity{};
        if (finished.inode != 0 && same_state(finished, identity)) {
            tell(INTERRUPTED_FINISHED, nullptr);
        }
    }
    char* name = room.record;
    if (record_name(room.target, identity, name)) follow_named_record(name, &identity, nullptr, nullptr);
    for (int index = 0; index < kSaveFolders; ++index) {
        if (save_folder(index, room.path, kNameRoom) && record_name(room.path, identity, name)) {
            follow_named_record(name, &identity, nullptr, nullptr);
        }
    }
    // Told here already, by the item being opened.
    if (opening) finishedByListing = FileIdentity{};
    listener = Listener{};
}

void replacement_finish_interrupted_in(const char* folder, const char* pattern, InterruptedReport report,
                                       void* context) {
    char full[kNameRoom];
    if (full_path(folder[0] ? folder : ".", full, sizeof full) != 0) return;
    listener = Listener{report, context};
    // The records are named by the folder's search, one at a time.
    char searched[kNameRoom];
    char recordName[kNameRoom];
    for (int index = -1; index < kSaveFolders; ++index) {
        if (index < 0) {
            const size_t length = std::strlen(full);
            if (length + 2 > sizeof searched) continue;
            std::memcpy(searched, full, length);
            std::memcpy(searched + length, "/", 2);
        } else if (!save_folder(index, searched, sizeof searched)) {
            continue;
        }
        struct Look {
            const char* searched;
            const char* full;
            const char* pattern;
            char* recordName;
        } look{searched, full, pattern, recordName};
        directory_names(searched, kRecordPattern, [](const char* name, void* context) {
            const Look& l = *static_cast<const Look*>(context);
            const int written = std::snprintf(l.recordName, kNameRoom, "%s%s", l.searched, name);
            if (written > 0 && static_cast<size_t>(written) < kNameRoom) {
                follow_named_record(l.recordName, nullptr, l.full, l.pattern);
            }
        }, &look);
    }
    listener = Listener{};
}

// ---- The old text after a rename ----

// The system frees the pages it caches of a file's text when the file's last
// name goes and nothing holds it open: for a large file that is the rename
// of a save, which then takes a good part of the time its text took to
// write. Such a file is held open over the rename and let go behind the
// editor. -1 when it is small, or cannot be opened.
constexpr uint64_t kHeldOverRename = uint64_t{16} << 20;

int hold_old_text(const char* target, const FileIdentity& old) {
    if (old.size < kHeldOverRename) return -1;
    return open(target, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
}

void let_go_of_old_text(int held) {
    if (held < 0) return;
    run_in_background([](void* context) { close(static_cast<int>(reinterpret_cast<intptr_t>(context))); },
                      reinterpret_cast<void*>(static_cast<intptr_t>(held)));
}

// A written block is sent on to the disk at once, without waiting for it,
// while the next ones are gathered and written: the save's forcing of the
// file onto the disk then waits for its last blocks only, not for all of
// them behind what other programs are writing at the same time.
void start_writeback(FileHandle file, uint64_t offset, size_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(static_cast<int>(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
    // Where the system cannot be asked, the forcing at the end writes all.
    (void)file, (void)offset, (void)length;
#endif
}

// ---- A replacement ----

struct FileReplacement {
    const char* target;   // the file the text goes to, its links followed
    bool exists;
    bool beside;          // the new file is in the target's folder
    FileHandle fresh;     // the new file, named room.copy, written by the staged writer
    uint64_t size;        // of the new text
};

namespace {
FileReplacement replacement{};
}  // namespace

FileReplacement* replacement_begin(const char* fileName) {
    // A symbolic link is written through: the file it leads to gets the text.
    const char* target = resolve_link(fileName, room.target, kNameRoom) == 0 ? room.target : fileName;
    const FileStatus status = file_status(target);
    if (status.kind == KIND_DIRECTORY || status.kind == KIND_OTHER) return nullptr;
    const bool exists = status.kind == KIND_REGULAR;
    if (exists && status.readOnly) return nullptr;
    bool beside = true;
    const FileHandle fresh =
        create_copy(target, exists, exists ? RIGHTS_PRIVATE : RIGHTS_OF_A_NEW_FILE, room.copy, &beside);
    // With no new file there is nothing to fall back on: the target is not
    // written without one.
    if (fresh == NO_FILE) return nullptr;
    replacement = FileReplacement{target, exists, beside, fresh, 0};
    staged_begin(fresh, start_writeback);
    return &replacement;
}

int replacement_write(FileReplacement* to, const void* bytes, size_t size) {
    to->size += size;
    return staged_write(static_cast<const char*>(bytes), size);
}

void replacement_abandon(FileReplacement* to) {
    // No block is still being written when the file goes.
    staged_end(false);
    file_delete(room.copy);
    file_close(to->fresh);
}

ReplacementResult replacement_commit(FileReplacement* to, const char** keptCopy) {
    const char* target = to->target;
    const FileHandle fresh = to->fresh;
    const char* copy = room.copy;
    if (staged_end(true) != 0) {
        replacement_abandon(to);
        return REPLACEMENT_FAILED;
    }
    // Renaming replaces the target only where the new file can be it in all
    // but the text: the one name it has, its owner and group, its permission
    // bits and attributes. Otherwise the target is written in place.
    const bool byRename =
        to->beside && (!to->exists || (file_link_count(target) == 1 && file_take_attributes(fresh, target) == 0));
    // The whole new text is on the disk before the target is touched.
    if (file_sync(fresh) != 0) {
        replacement_abandon(to);
        return REPLACEMENT_FAILED;
    }
    if (byRename) {
        FileIdentity replaced{};
        const bool known = to->exists && file_identity(target, &replaced) == 0;
        const int held = known ? hold_old_text(target, replaced) : -1;
        if (file_close(fresh) != 0 || file_rename(copy, target) != 0) {
            if (held >= 0) close(held);
            file_delete(copy);
            return REPLACEMENT_FAILED;
        }
        let_go_of_old_text(held);
        // The rename itself is kept through a power cut; the text is saved
        // in any case, so a failure here is no failure of the save.
        file_sync_folder(target);
        // An earlier write in place over the file that was cut off is over.
        if (known) drop_record_of(target, replaced);
    } else {
        ReplacementResult refused = REPLACEMENT_DONE;
        const InPlaceResult result = replace_in_place(target, fresh, copy, to->size, &refused);
        if (result == IN_PLACE_CUT_OFF) {
            file_close(fresh);
            // Opening the file again finishes the write.
            if (keptCopy) *keptCopy = kept_path(copy);
            return REPLACEMENT_CUT_OFF;
        }
        // The copy goes; the target holds the new text, or is as it was.
        file_delete(copy);
        file_close(fresh);
        if (result == IN_PLACE_UNTOUCHED) return refused;
    }
    delete_left_overs(copy);
    return REPLACEMENT_DONE;
}

}  // namespace pled
