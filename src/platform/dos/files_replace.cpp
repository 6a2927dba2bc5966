// Replacing a file's text on DOS (platform/files.h): the whole new text goes
// to a new file ~PLxxxxx.TMP beside the target, made with create-new so that
// it never takes over another file, gathered into large writes, committed to
// the disk; then the target is deleted and the new file renamed into its
// place (DOS renames onto no existing name). A target DOS would not open for
// writing (read-only, hidden or system, a folder) is refused before anything
// is written; no attribute is changed. Should the rename fail after the
// delete, the complete text stays in the new file, whose name is told.
//
// DOS writes no file in place, so nothing is ever left for the next opening
// or listing of a file to finish.
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pled {
namespace {

using dos::PATH_ROOM;

// The new text is gathered into blocks of this size before it is written.
constexpr size_t kBlock = 32 * 1024;
constexpr int kNameTries = 64;

// What a replacement needs, held from start-up: a save must work when memory
// has run out.
struct SaveRoom {
    char block[kBlock];
    char target[PATH_ROOM];
    char fresh[PATH_ROOM];
};
SaveRoom room;
unsigned nameCounter = 0;

enum : uint8_t { ATTR_READ_ONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04, ATTR_DIRECTORY = 0x10 };

}  // namespace

struct FileReplacement {
    bool exists;
    int fresh;
    size_t used;
    bool failed;
};

namespace {

FileReplacement replacement{};

void write_gathered(FileReplacement* to) {
    if (!to->failed && to->used && file_write(to->fresh, room.block, to->used) != 0) to->failed = true;
    to->used = 0;
}

// A new file ~PLxxxxx.TMP in the folder; false when none could be made.
bool create_fresh(const char* folder, size_t folderLength, int* handle) {
    if (nameCounter == 0) {
        // A start that differs from run to run: the timer's count.
        pc::port_out(0x43, 0x00);
        nameCounter = pc::port_in(0x40);
        nameCounter |= static_cast<unsigned>(pc::port_in(0x40)) << 8;
        nameCounter |= 1;
    }
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        nameCounter = (nameCounter * 1103515245u + 12345u) & 0x7FFFFFFF;
        const int written = std::snprintf(room.fresh, sizeof room.fresh, "%.*s~PL%05X.TMP",
                                          static_cast<int>(folderLength), folder, (nameCounter >> 8) & 0xFFFFF);
        if (written < 0 || static_cast<size_t>(written) >= sizeof room.fresh) return false;
        count_call();
        if (fault_due(FAULT_CREATE)) return false;
        const uint16_t error = dos::create_file(room.fresh, true, handle);
        if (error == 0) return true;
        if (error != pc::DOS_FILE_EXISTS) return false;
    }
    return false;
}

}  // namespace

FileReplacement* replacement_begin(const char* fileName) {
    count_call();
    if (dos::true_name(fileName, room.target) != 0) return nullptr;
    uint8_t attributes = 0;
    const uint16_t error = dos::get_attributes(room.target, &attributes);
    const bool exists = error == 0;
    if (!exists && error != pc::DOS_FILE_NOT_FOUND) return nullptr;
    if (exists && (attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY))) return nullptr;
    const size_t folderLength = path_folder_length(room.target, std::strlen(room.target));
    int handle = -1;
    if (!create_fresh(room.target, folderLength, &handle)) return nullptr;
    replacement = FileReplacement{exists, handle, 0, false};
    return &replacement;
}

int replacement_write(FileReplacement* to, const void* bytes, size_t size) {
    const char* from = static_cast<const char*>(bytes);
    while (size > 0 && !to->failed) {
        const size_t room_left = kBlock - to->used;
        const size_t piece = size < room_left ? size : room_left;
        std::memcpy(room.block + to->used, from, piece);
        to->used += piece;
        from += piece;
        size -= piece;
        if (to->used == kBlock) write_gathered(to);
    }
    return to->failed ? -1 : 0;
}

void replacement_abandon(FileReplacement* to) {
    file_close(to->fresh);
    dos::delete_file(room.fresh);
}

ReplacementResult replacement_commit(FileReplacement* to, const char** keptCopy) {
    write_gathered(to);
    if (!to->failed && file_sync(to->fresh) != 0) to->failed = true;
    if (file_close(to->fresh) != 0) to->failed = true;
    if (to->failed) {
        dos::delete_file(room.fresh);
        return REPLACEMENT_FAILED;
    }
    count_call();
    if (fault_due(FAULT_RENAME) || (to->exists && dos::delete_file(room.target) != 0)) {
        dos::delete_file(room.fresh);
        return REPLACEMENT_FAILED;
    }
    count_call();
    if (dos::rename_file(room.fresh, room.target) != 0) {
        if (!to->exists) {
            dos::delete_file(room.fresh);
            return REPLACEMENT_FAILED;
        }
        if (keptCopy) *keptCopy = room.fresh;
        return REPLACEMENT_CUT_OFF;
    }
    return REPLACEMENT_DONE;
}

void replacement_finish_interrupted(const char*, bool, InterruptedReport, void*) {}
void replacement_finish_interrupted_in(const char*, const char*, InterruptedReport, void*) {}

}  // namespace pled
