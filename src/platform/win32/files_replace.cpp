// Replacing a file's text on Windows (platform/files.h): the whole new text
// goes to a new file beside the target, made exclusively and held without
// sharing, is flushed onto the disk, and is then put in the target's place
// by file_rename: ReplaceFileA, which keeps the target's attributes (hidden,
// system), its access list and its short name, or a move written through
// where that cannot be done. A kill at any moment leaves the old text or the
// new one. A read-only or system target is refused, as is one that another
// program holds without sharing it, or a name past the system's path limit.
//
// Windows needs no write over the target in place: a file there has no
// owner or group that a new file could fail to take, and the replace keeps
// the target's other names. So no write is ever cut off, and there is
// nothing for the next opening or listing of a file to finish. A file in a
// folder that takes no new file could only be written in place: its save
// is refused, and the text stays in the editor to be saved elsewhere.
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win32/files_save.h"

namespace pled {
namespace {

// The new text is gathered into blocks of this size before it is written.
constexpr size_t kBlock = size_t{1} << 20;
// The longest path the wide calls take; the ANSI calls stop sooner.
constexpr size_t kNameRoom = 32768;

// What a replacement needs, held from start-up: a save must work when memory
// has run out, since that is when the user most needs to keep the text.
struct SaveRoom {
    char block[kBlock];      // the new text gathered
    char target[kNameRoom];  // the target, its links followed
    char folder[kNameRoom];  // the target's folder part
    char fresh[kNameRoom];   // the new file
};
SaveRoom room;

}  // namespace

struct FileReplacement {
    const char* target;
    bool exists;
    FileHandle fresh;  // the new file, named room.fresh
    size_t used;       // of room.block
    bool failed;       // a write of the new text failed
};

namespace {

FileReplacement replacement{};

void write_gathered(FileReplacement* to) {
    if (!to->failed && to->used && file_write(to->fresh, room.block, to->used) != 0) to->failed = true;
    to->used = 0;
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
    const FileHandle fresh = file_create_unique(room.folder, target, RIGHTS_OF_A_NEW_FILE, room.fresh, kNameRoom);
    // Without a new file the target is not written at all.
    if (fresh == NO_FILE) return nullptr;
    replacement = FileReplacement{target, exists, fresh, 0, false};
    return &replacement;
}

int replacement_write(FileReplacement* to, const void* bytes, size_t size) {
    const char* from = static_cast<const char*>(bytes);
    while (size && !to->failed) {
        const size_t piece = kBlock - to->used < size ? kBlock - to->used : size;
        std::memcpy(room.block + to->used, from, piece);
        to->used += piece;
        from += piece;
        size -= piece;
        if (to->used == kBlock) write_gathered(to);
    }
    return to->failed ? -1 : 0;
}

void replacement_abandon(FileReplacement* to) {
    // Held without sharing, the new file can only be deleted once closed.
    file_close(to->fresh);
    file_delete(room.fresh);
}

ReplacementResult replacement_commit(FileReplacement* to, const char**) {
    write_gathered(to);
    // The new file takes the target's hidden and system attributes itself,
    // so that it has them also where the move stands in for ReplaceFileA;
    // the whole new text is on the disk before the target is touched.
    if (to->failed || (to->exists && file_take_attributes(to->fresh, to->target) != 0) ||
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
    if (file_rename(room.fresh, to->target) != 0) {
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    // The target holds the newer text: what killed saves of it left goes.
    delete_left_overs(room.folder, to->target);
    return REPLACEMENT_DONE;
}

// No write is ever cut off, so there is nothing to finish and nothing to
// report: a killed save leaves the old text or the new one in the target,
// and at most its new file beside it, which the target's next save deletes.
void replacement_finish_interrupted(const char*, bool, InterruptedReport, void*) {}

void replacement_finish_interrupted_in(const char*, const char*, InterruptedReport, void*) {}

}  // namespace pled
