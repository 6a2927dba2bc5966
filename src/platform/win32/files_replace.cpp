// Replacing a file's text on Windows (platform/files.h): the whole new text
// goes to a new file beside the target, made exclusively and held without
// sharing, is flushed onto the disk, and is then put in the target's place
// by file_rename: ReplaceFileA, which keeps the target's attributes (hidden,
// system), its access list and its short name, or a move written through
// where that cannot be done. A kill at any moment leaves the old text or the
// new one. A read-only or system target is refused, as is one that another
// program holds without sharing it, or a name past the system's path limit.
//
// A file has no owner or group here that a new file could fail to take, and
// the replace keeps the target's other names, so the only file written over
// in place is one whose folder takes no new file. Its new text (the copy)
// and its old text go to a save folder (PLED-Ref under USERPROFILE, then on
// the system drive, then the temporary folder), then a record of the write,
// `pled-resume-DIGEST.txt` beside them (the digest of the target's full
// path), all on the disk before the target changes. The record's lines:
//
//     PLED write in place
//     target PATH
//     copy PATH
//     old PATH
//     end
//
// The target is then held without sharing while it is written. A write cut
// off is finished when the file is next opened or listed, if every byte of
// it is still the copy's or the old text's at its place (or a zero past the
// old end, where the file was lengthened first); otherwise the file was
// changed since, and the copy is kept and named each time, until the file
// is saved again.
#include <cstdio>
#include <cstring>

#include "platform/common/gathering.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win32/files_save.h"

namespace pled {
namespace {

// The new text is gathered into blocks of this size before it is written.
constexpr size_t kBlock = size_t{1} << 20;
// A cut-off write is checked in three pieces of the block at a time.
constexpr size_t kPiece = kBlock / 4;
// The longest path the wide calls take; the ANSI calls stop sooner.
constexpr size_t kNameRoom = 32768;
constexpr int kSaveFolders = 3;
constexpr char kFirstLine[] = "PLED write in place";
constexpr char kRecordPattern[] = "pled-resume-*.txt";

// What a replacement needs, held from start-up: a save must work when memory
// has run out, since that is when the user most needs to keep the text.
struct SaveRoom {
    char block[kBlock];             // the new text gathered; the pieces compared
    char target[kNameRoom];         // the target, its links followed
    char folder[kNameRoom];         // the target's folder part
    char fresh[kNameRoom];          // the new file: beside the target, or the copy
    char old[kNameRoom];            // written in place: the old text kept
    char saveFolder[kNameRoom];     // where the copy, the old text and the record are
    char record[kNameRoom];
    char full[kNameRoom];           // a target's full path
    char text[3 * kNameRoom + 64];  // the record's lines
    char named[kNameRoom];          // what a record names
    char finished[kNameRoom];       // the file a listing finished, told again at its opening
};
SaveRoom room;

}  // namespace

struct FileReplacement {
    const char* target;
    bool exists;
    bool inPlace;      // the folder takes no new file: the copy is in room.saveFolder
    FileHandle fresh;  // the new file, named room.fresh
    Gathering out;     // into it, in room.block
};

namespace {

FileReplacement replacement{};

bool copy_name(const char* text, char* out) {
    const size_t length = std::strlen(text);
    if (length + 1 > kNameRoom) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

// The save folders, with their final separator: the user's reference folder,
// the system's, the temporary folder; false for one that is not there.
bool save_folder(int index, char* out) {
    const char* base = index == 0 ? home_folder() : index == 1 ? system_folder() : nullptr;
    if (index == 2) return temporary_folder(out, kNameRoom);
    if (!base || join_path(base, "PLED-Ref\\", out, kNameRoom) != 0) return false;
    return file_status(out).kind == KIND_DIRECTORY;
}

// The record of a write over `fullPath`, in `folder`.
bool record_name(const char* folder, const char* fullPath, char* out) {
    uint64_t digest = 14695981039346656037ull;
    for (const char* at = fullPath; *at; ++at) {
        const char c = *at >= 'a' && *at <= 'z' ? static_cast<char>(*at - 'a' + 'A') : *at;
        digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    const int written = std::snprintf(out, kNameRoom, "%spled-resume-%016llx.txt", folder,
                                      static_cast<unsigned long long>(digest));
    return written > 0 && static_cast<size_t>(written) < kNameRoom;
}

// The first `length` characters of two paths are one, letter case aside.
bool same_path_part(const char* a, const char* b, size_t length) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < length; ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
        if (!a[i]) return true;
    }
    return true;
}

bool same_path(const char* a, const char* b) { return same_path_part(a, b, std::strlen(a) + 1); }

// Writes what is left of `source` to `to`, a block at a time.
bool pour(FileHandle source, FileHandle to) {
    for (;;) {
        const long got = file_read(source, room.block, kBlock);
        if (got <= 0) return got == 0;
        if (file_write(to, room.block, static_cast<size_t>(got)) != 0) return false;
    }
}

// Copies the whole of `from` into the new file `to`, flushed; false when any
// call fails (then `to` is closed).
bool copy_into(const char* from, FileHandle to) {
    const FileHandle source = file_open_read(from);
    bool copied = source != NO_FILE && pour(source, to);
    if (source != NO_FILE) file_close(source);
    copied = copied && file_sync(to) == 0;
    return file_close(to) == 0 && copied;
}

enum InPlace { IN_PLACE_DONE, IN_PLACE_NOT_STARTED, IN_PLACE_CUT_OFF };

// Writes the text of `copy` over `target`: lengthened first when the copy is
// longer (a full disk leaves it as it was), written, cut to the copy's size,
// flushed. The target is held without sharing throughout.
InPlace write_over(const char* target, const char* copy) {
    ReadOpen opened{};
    const FileHandle source = file_open_read(copy, &opened);
    if (source == NO_FILE) return IN_PLACE_NOT_STARTED;
    const FileHandle held = file_open_write_held(target);
    const uint64_t oldSize = file_status(target).size;
    if (held == NO_FILE || (opened.size > oldSize && file_set_end(held, opened.size) != 0)) {
        if (held != NO_FILE) file_close(held);
        file_close(source);
        return IN_PLACE_NOT_STARTED;
    }
    bool written = file_set_position(held, 0) == 0 && pour(source, held);
    written = written && file_set_end(held, opened.size) == 0 && file_sync(held) == 0;
    written = file_close(held) == 0 && written;
    file_close(source);
    return written ? IN_PLACE_DONE : IN_PLACE_CUT_OFF;
}

bool write_record(const char* target) {
    if (full_path(target, room.full, kNameRoom) != 0 || !record_name(room.saveFolder, room.full, room.record)) {
        return false;
    }
    const int length = std::snprintf(room.text, sizeof room.text, "%s\r\ntarget %s\r\ncopy %s\r\nold %s\r\nend\r\n",
                                     kFirstLine, room.full, room.fresh, room.old);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof room.text) return false;
    const FileHandle record = file_create_new(room.record, RIGHTS_OF_A_NEW_FILE);
    if (record == NO_FILE) return false;
    const bool written = file_write(record, room.text, static_cast<size_t>(length)) == 0 && file_sync(record) == 0;
    if (file_close(record) == 0 && written) return true;
    file_delete(room.record);
    return false;
}

ReplacementResult commit_in_place(FileReplacement* to, const char** keptCopy) {
    // The old text is kept beside the copy, so that a write cut off is known
    // for what it is; then the record, then the write.
    const FileHandle old = file_create_unique(room.saveFolder, to->target, RIGHTS_PRIVATE, room.old, kNameRoom);
    if (old == NO_FILE || !copy_into(to->target, old)) {
        if (old != NO_FILE) file_delete(room.old);
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    if (!write_record(to->target)) {
        file_delete(room.old);
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    switch (write_over(to->target, room.fresh)) {
    case IN_PLACE_NOT_STARTED:
        file_delete(room.record);
        file_delete(room.old);
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    case IN_PLACE_CUT_OFF:
        if (keptCopy) *keptCopy = room.fresh;
        return REPLACEMENT_CUT_OFF;
    case IN_PLACE_DONE: break;
    }
    file_delete(room.record);
    file_delete(room.old);
    file_delete(room.fresh);
    return REPLACEMENT_DONE;
}

// After a save that put the newer text in the target: a record of an
// earlier write over it that was cut off says nothing true any more, and
// what killed saves of it left goes, beside it and in the save folders.
void drop_what_saves_left(const char* folder, const char* target) {
    delete_left_overs(folder, target);
    if (full_path(target, room.full, kNameRoom) != 0) return;
    for (int index = 0; index < kSaveFolders; ++index) {
        if (!save_folder(index, room.saveFolder)) continue;
        if (record_name(room.saveFolder, room.full, room.record)) file_delete(room.record);
        delete_left_overs(room.saveFolder, target);
    }
}

enum RecordRead { RECORD_READ, RECORD_INCOMPLETE, RECORD_UNREADABLE };

// Reads the record into room.text and its names into room.named (the
// target), room.fresh (the copy) and room.old. A record cut off while it
// was written is incomplete: the write it was to announce never began.
RecordRead read_record(const char* record) {
    if (read_small_file(record, room.text, sizeof room.text) < 0) return RECORD_UNREADABLE;
    char* line = room.text;
    char* names[] = {nullptr, room.named, room.fresh, room.old};
    const char* keys[] = {kFirstLine, "target ", "copy ", "old "};
    for (int index = 0; index < 4; ++index) {
        char* end = std::strstr(line, "\r\n");
        if (!end) return RECORD_INCOMPLETE;
        *end = '\0';
        const size_t keyLength = std::strlen(keys[index]);
        if (std::strncmp(line, keys[index], keyLength) != 0) return RECORD_INCOMPLETE;
        if (names[index] && !copy_name(line + keyLength, names[index])) return RECORD_INCOMPLETE;
        if (!names[index] && line[keyLength] != '\0') return RECORD_INCOMPLETE;
        line = end + 2;
    }
    return std::strcmp(line, "end\r\n") == 0 ? RECORD_READ : RECORD_INCOMPLETE;
}

// True when every byte of the target is the copy's or the old text's at
// its place, or a zero past the old text's end: what a cut-off write leaves.
bool left_by_the_write(const char* target, const char* copy, const char* old) {
    ReadOpen sizes[3]{};
    const FileHandle files[3] = {file_open_read(target, &sizes[0]), file_open_read(copy, &sizes[1]),
                                 file_open_read(old, &sizes[2])};
    const uint64_t size = sizes[0].size, copySize = sizes[1].size, oldSize = sizes[2].size;
    bool ours = files[0] != NO_FILE && files[1] != NO_FILE && files[2] != NO_FILE &&
                size >= (copySize < oldSize ? copySize : oldSize) && size <= (copySize > oldSize ? copySize : oldSize);
    char* pieces[3] = {room.block, room.block + kPiece, room.block + 2 * kPiece};
    for (uint64_t at = 0; ours && at < size; at += kPiece) {
        long got[3] = {};
        for (int index = 0; index < 3 && ours; ++index) {
            got[index] = file_read_at(files[index], pieces[index], kPiece, at);
            ours = got[index] >= 0;
        }
        for (long i = 0; ours && i < got[0]; ++i) {
            const char byte = pieces[0][i];
            ours = (i < got[1] && byte == pieces[1][i]) || (i < got[2] && byte == pieces[2][i]) ||
                   (at + static_cast<uint64_t>(i) >= oldSize && byte == '\0');
        }
    }
    for (const FileHandle file : files) {
        if (file != NO_FILE) file_close(file);
    }
    return ours;
}

struct Listener {
    InterruptedReport report;
    void* context;
};

// Finishes the cut-off write that the record in room.record names, whose
// target is room.named.
void finish_recorded(bool opening, const Listener& listener) {
    if (file_status(room.fresh).kind != KIND_REGULAR) {
        // Without the copy there is nothing to finish.
        file_delete(room.record);
        return;
    }
    if (left_by_the_write(room.named, room.fresh, room.old) && write_over(room.named, room.fresh) == IN_PLACE_DONE) {
        file_delete(room.record);
        file_delete(room.old);
        file_delete(room.fresh);
        if (!opening) copy_name(room.named, room.finished);
        if (listener.report) listener.report(INTERRUPTED_FINISHED, nullptr, listener.context);
        return;
    }
    // Changed since (or not to be written now): the saved text stays where
    // it is and is named, at each opening and listing, until the file is
    // saved again.
    if (listener.report) listener.report(INTERRUPTED_CHANGED, room.fresh, listener.context);
}

}  // namespace

FileReplacement* replacement_begin(const char* fileName) {
    // A link is written through: the file it leads to gets the text.
    const char* target = resolve_link(fileName, room.target, kNameRoom) == 0 ? room.target : fileName;
    // A name longer than the system's calls take is refused whole, never cut
    // to a shorter one that names another file.
    if (!within_path_limit(target)) return nullptr;
    const FileStatus status = file_status(target);
    if (status.kind == KIND_DIRECTORY || status.kind == KIND_OTHER) return nullptr;
    const bool exists = status.kind == KIND_REGULAR;
    // A read-only or system target, and one that another program holds
    // without letting it be written, are refused before anything is written.
    if (exists && (status.readOnly || status.system || !file_may_be_replaced(target))) return nullptr;
    const size_t folderLength = path_folder_length(target, std::strlen(target));
    if (folderLength >= kNameRoom) return nullptr;
    std::memcpy(room.folder, target, folderLength);
    room.folder[folderLength] = '\0';
    FileHandle fresh = file_create_unique(room.folder, target, RIGHTS_OF_A_NEW_FILE, room.fresh, kNameRoom);
    // A folder that takes no new file: the copy goes to a save folder.
    const bool inPlace = fresh == NO_FILE && exists;
    for (int index = 0; inPlace && fresh == NO_FILE && index < kSaveFolders; ++index) {
        if (save_folder(index, room.saveFolder)) {
            fresh = file_create_unique(room.saveFolder, target, RIGHTS_PRIVATE, room.fresh, kNameRoom);
        }
    }
    // Without a new file the target is not written at all.
    if (fresh == NO_FILE) return nullptr;
    replacement = FileReplacement{target, exists, inPlace, fresh, Gathering{fresh, room.block, kBlock, 0, false}};
    return &replacement;
}

int replacement_write(FileReplacement* to, const void* bytes, size_t size) {
    out_text(to->out, static_cast<const char*>(bytes), size);
    return to->out.failed ? -1 : 0;
}

void replacement_abandon(FileReplacement* to) {
    // Held without sharing, the new file can only be deleted once closed.
    file_close(to->fresh);
    file_delete(room.fresh);
}

ReplacementResult replacement_commit(FileReplacement* to, const char** keptCopy) {
    out_flush(to->out);
    // The new file takes the target's hidden and system attributes itself,
    // so that it has them also where the move stands in for ReplaceFileA;
    // the whole new text is on the disk before the target is touched.
    if (to->out.failed || (to->exists && !to->inPlace && file_take_attributes(to->fresh, to->target) != 0) ||
        file_sync(to->fresh) != 0) {
        replacement_abandon(to);
        return REPLACEMENT_FAILED;
    }
    if (file_close(to->fresh) != 0) {
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    // The target may have become read-only while the text was written, or
    // another program may hold it now: a replace tried then could leave
    // files of its own behind.
    if (to->exists && file_status(to->target).readOnly) {
        file_delete(room.fresh);
        return REPLACEMENT_REFUSED;
    }
    if (to->exists && !file_may_be_replaced(to->target)) {
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    if (to->inPlace) {
        const ReplacementResult result = commit_in_place(to, keptCopy);
        if (result == REPLACEMENT_DONE) drop_what_saves_left(room.folder, to->target);
        return result;
    }
    if (file_rename(room.fresh, to->target) != 0) {
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    // The target holds the newer text: what killed saves of it left goes.
    drop_what_saves_left(room.folder, to->target);
    return REPLACEMENT_DONE;
}

void replacement_finish_interrupted(const char* name, bool opening, InterruptedReport report, void* context) {
    const Listener listener{report, context};
    if (full_path(name, room.full, kNameRoom) != 0) return;
    if (opening && room.finished[0] && same_path(room.finished, room.full)) {
        room.finished[0] = '\0';
        if (report) report(INTERRUPTED_FINISHED, nullptr, context);
    }
    for (int index = 0; index < kSaveFolders; ++index) {
        if (!save_folder(index, room.saveFolder) || !record_name(room.saveFolder, room.full, room.record)) continue;
        if (file_status(room.record).kind != KIND_REGULAR) continue;
        const RecordRead read = read_record(room.record);
        if (read == RECORD_INCOMPLETE) file_delete(room.record);
        if (read == RECORD_READ && same_path(room.named, room.full)) finish_recorded(opening, listener);
    }
}

void replacement_finish_interrupted_in(const char* folder, const char* pattern, InterruptedReport report,
                                       void* context) {
    struct Look {
        Listener listener;
        const char* pattern;
        size_t folderLength;  // of room.target, the folder's full path with its separator
    } look{{report, context}, pattern, 0};
    if (full_path(folder[0] ? folder : ".", room.target, kNameRoom) != 0) return;
    look.folderLength = std::strlen(room.target);
    if (look.folderLength == 0 || (room.target[look.folderLength - 1] != '\\' && look.folderLength + 1 >= kNameRoom)) {
        return;
    }
    if (room.target[look.folderLength - 1] != '\\') {
        room.target[look.folderLength++] = '\\';
        room.target[look.folderLength] = '\0';
    }
    for (int index = 0; index < kSaveFolders; ++index) {
        if (!save_folder(index, room.saveFolder)) continue;
        names_matching(room.saveFolder, kRecordPattern, [](const char* name, void* context) {
            const Look& l = *static_cast<const Look*>(context);
            if (join_path(room.saveFolder, name, room.record, kNameRoom) != 0 ||
                read_record(room.record) != RECORD_READ) {
                return;
            }
            const size_t namedFolder = path_folder_length(room.named, std::strlen(room.named));
            if (namedFolder == l.folderLength && same_path_part(room.named, room.target, namedFolder) &&
                name_matches(l.pattern, room.named + namedFolder)) {
                finish_recorded(false, l.listener);
            }
        }, &look);
    }
}

}  // namespace pled
