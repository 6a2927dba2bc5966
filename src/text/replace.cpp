#include "text/replace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "text/lines.h"

namespace pled {
namespace {

SaveRoom room;

constexpr uint64_t kCheckBlock = 4096;
constexpr size_t kHalfBlock = SAVE_BLOCK / 2;
static_assert(kHalfBlock % kCheckBlock == 0);
constexpr char kRecordPrefix[] = ".pled-resume-";
constexpr char kRecordPattern[] = ".pled-resume-*";
constexpr char kFirstLine[] = "PLED write in place";
constexpr char kUserSaveFolder[] = "PLED-Ref";

constexpr char kFinishedInfo[] = "*>*>*> Interrupted-Save-Of-This-File-Was-Finished.";
constexpr char kChangedInfo[] = "*>*>*> File-Changed-After-An-Interrupted-Save, Its-Text-Is-Kept-In: ";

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
    const int written = std::snprintf(out, SAVE_NAME_ROOM, "%.*s%s%" PRIu64 "-%" PRIu64,
                                      static_cast<int>(folder_length(beside)), beside, kRecordPrefix,
                                      identity.device, identity.inode);
    return written > 0 && static_cast<size_t>(written) < SAVE_NAME_ROOM;
}

// ---- Writing the record ----

struct RecordOut {
    FileHandle file;
    char* text;
    size_t used;
    bool failed;
};

void out_flush(RecordOut& out) {
    if (!out.failed && out.used && file_write(out.file, out.text, out.used) != 0) out.failed = true;
    out.used = 0;
}

void out_text(RecordOut& out, const char* text, size_t length) {
    if (out.used + length > sizeof room.text) out_flush(out);
    if (length > sizeof room.text) {
        out.failed = true;
        return;
    }
    std::memcpy(out.text + out.used, text, length);
    out.used += length;
}

void out_line(RecordOut& out, const char* key, uint64_t value) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %" PRIu64 "\n", key, value);
    out_text(out, line, static_cast<size_t>(length));
}

void out_check(RecordOut& out, const char* key, uint64_t check) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s%s%016" PRIx64 "\n", key, key[0] ? " " : "", check);
    out_text(out, line, static_cast<size_t>(length));
}

void out_path(RecordOut& out, const char* key, const char* path) {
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
    RecordOut out{file, room.text, 0, false};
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
    for (uint64_t at = 0; at < end && !out.failed; at += SAVE_BLOCK) {
        const size_t piece = end - at < SAVE_BLOCK ? static_cast<size_t>(end - at) : SAVE_BLOCK;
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

// Gives the target its new size (room for all of it first), then writes the
// copy over it from the start, and forces it onto the disk.
InPlaceResult write_over(const char* target, const FileIdentity& expected, FileHandle copy, uint64_t newSize,
                         MessageId* refused) {
    const FileHandle to = file_open_write(target);
    if (to == NO_FILE) {
        *refused = MSG_UNABLE_TO_SAVE;
        return IN_PLACE_UNTOUCHED;
    }
    FileIdentity now{};
    if (file_identity_of(to, &now) != 0 || now.device != expected.device || now.inode != expected.inode) {
        file_close(to);
        *refused = MSG_UNABLE_TO_SAVE;
        return IN_PLACE_UNTOUCHED;
    }
    // Lack of room shows here, before any byte of the text changes.
    if (file_reserve(to, newSize) != 0 || (newSize < now.size && file_set_size(to, newSize) != 0)) {
        file_set_size(to, now.size);
        file_close(to);
        *refused = MSG_WRITE_TO_FILE_ERROR;
        return IN_PLACE_UNTOUCHED;
    }
    bool written = true;
    for (uint64_t at = 0; written && at < newSize;) {
        const uint64_t left = newSize - at;
        const size_t piece = left < SAVE_BLOCK ? static_cast<size_t>(left) : SAVE_BLOCK;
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
        if (used + 1 >= SAVE_NAME_ROOM) {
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

// The INFO line of the current item, unless memory ran out.
void tell(const char* text) {
    if (editor.currentItem) set_pending_info(editor.currentItem, text);
}

// Follows the record held open in `reader`: when its target is the file
// `wanted` (null: any file of the folder whose full path has `folder` and
// whose name matches `pattern`), the write is finished, or the user told
// where its text is kept.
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
        MessageId refused = MSG_NONE;
        if (write_over(room.path, now, copy, record.newSize, &refused) == IN_PLACE_DONE) {
            file_delete(recordName);
            file_delete(room.copy);
            file_close(copy);
            tell(kFinishedInfo);
            finishedByListing = now;
            return;
        }
    }
    tell(kept_copy_info(kChangedInfo, room.copy));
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

}  // namespace

SaveRoom& save_room() { return room; }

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

const char* kept_copy_info(const char* lead, const char* copyName) {
    char* text = room.text;
    size_t used = std::strlen(lead);
    std::memcpy(text, lead, used);
    if (copyName[0] != '/' && working_directory(text + used, SAVE_NAME_ROOM - used) == 0) {
        used += std::strlen(text + used);
        if (used < SAVE_NAME_ROOM - 1) text[used++] = '/';
    }
    size_t length = std::strlen(copyName);
    if (length > SAVE_NAME_ROOM - 1 - used) length = SAVE_NAME_ROOM - 1 - used;
    std::memcpy(text + used, copyName, length);
    text[used + length] = '\0';
    text[MAX_LINE] = '\0';
    return text;
}

InPlaceResult replace_in_place(const char* target, FileHandle copy, const char* copyName, uint64_t newSize,
                               MessageId* refused) {
    *refused = MSG_UNABLE_TO_SAVE;
    // The record names the target and the copy by their full paths, so that
    // the write can be finished from wherever the file is opened next.
    char copyPath[SAVE_NAME_ROOM];
    if (full_path(target, room.path, SAVE_NAME_ROOM) != 0 || full_path(copyName, copyPath, SAVE_NAME_ROOM) != 0) {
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
        *refused = MSG_WRITE_TO_FILE_ERROR;
    }
    if (result != IN_PLACE_CUT_OFF) file_delete(room.record);
    file_close(record);
    return result;
}

void drop_record_of(const char* target, const FileIdentity& identity) {
    if (record_name(target, identity, room.record)) file_delete_abandoned(room.record);
    for (int index = 0; index < SAVE_FOLDERS; ++index) {
        if (save_folder(index, room.path, SAVE_NAME_ROOM) && record_name(room.path, identity, room.record)) {
            file_delete_abandoned(room.record);
        }
    }
}

void finish_interrupted_save(const char* fileName, bool opening) {
    FileIdentity identity{};
    if (resolve_link(fileName, room.target, SAVE_NAME_ROOM) != 0 || file_identity(room.target, &identity) != 0) {
        return;
    }
    if (opening) {
        const FileIdentity finished = finishedByListing;
        finishedByListing = FileIdentity{};
        if (finished.inode != 0 && finished.device == identity.device && finished.inode == identity.inode) {
            tell(kFinishedInfo);
        }
    }
    char* name = room.record;
    if (record_name(room.target, identity, name)) follow_named_record(name, &identity, nullptr, nullptr);
    for (int index = 0; index < SAVE_FOLDERS; ++index) {
        if (save_folder(index, room.path, SAVE_NAME_ROOM) && record_name(room.path, identity, name)) {
            follow_named_record(name, &identity, nullptr, nullptr);
        }
    }
    // Told here already, by the item being opened.
    if (opening) finishedByListing = FileIdentity{};
}

void finish_interrupted_saves_in(const char* folder, const char* pattern) {
    char full[SAVE_NAME_ROOM];
    if (full_path(folder[0] ? folder : ".", full, sizeof full) != 0) return;
    // The records are named by the folder's search, one at a time.
    char searched[SAVE_NAME_ROOM];
    char recordName[SAVE_NAME_ROOM];
    for (int index = -1; index < SAVE_FOLDERS; ++index) {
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
            const int written = std::snprintf(l.recordName, SAVE_NAME_ROOM, "%s%s", l.searched, name);
            if (written > 0 && static_cast<size_t>(written) < SAVE_NAME_ROOM) {
                follow_named_record(l.recordName, nullptr, l.full, l.pattern);
            }
        }, &look);
    }
}

}  // namespace pled
