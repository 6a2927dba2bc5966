#include "text/save.h"

#include <cstdio>
#include <cstring>

#include "core/helpers.h"
#include "platform/files.h"

namespace pled {
namespace {

constexpr size_t kOutputBlock = size_t{1} << 20;
constexpr size_t kNameRoom = static_cast<size_t>(WORK_BUFFER_SIZE) + 64;
constexpr unsigned kNewFilePermissions = 0666;      // narrowed by the umask, as for any new file
constexpr unsigned kPrivatePermissions = 0600;      // until the file takes the target's bits
constexpr unsigned kPermissionBits = 07777;
constexpr int kTemporaryNameTries = 100;

// The lines go out in large blocks, not one write per line.
struct Output {
    FileHandle file;
    char* block;
    size_t used;
    bool failed;
};

void flush(Output& out) {
    if (!out.failed && out.used && file_write(out.file, out.block, out.used) != 0) out.failed = true;
    out.used = 0;
}

void put(Output& out, const char* bytes, size_t count) {
    while (count && !out.failed) {
        size_t piece = kOutputBlock - out.used;
        if (piece > count) piece = count;
        std::memcpy(out.block + out.used, bytes, piece);
        out.used += piece;
        bytes += piece;
        count -= piece;
        if (out.used == kOutputBlock) flush(out);
    }
}

// Writes the text lines of the range; the trailing blanks of each are cut off
// the line itself first. True when everything reached the file.
bool write_lines(Output& out, TextLine* first, TextLine* last, const char* lineEnd) {
    const size_t endLength = std::strlen(lineEnd);
    for (TextLine* line = first; line && !out.failed; line = line->next) {
        if (line->flags & LINE_TEXT) {
            char* text = line->text;
            size_t length = std::strlen(text);
            while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
            put(out, text, length);
            put(out, lineEnd, endLength);
        }
        if (line == last) break;
    }
    flush(out);
    return !out.failed;
}

// Writes, flushes to the disk and closes. True when all of it succeeded; the
// file is closed in any case.
bool write_and_close(Output& out, TextLine* first, TextLine* last, const char* lineEnd) {
    bool written = write_lines(out, first, last, lineEnd) && file_sync(out.file) == 0;
    if (file_close(out.file) != 0) written = false;
    return written;
}

// A name for the new file beside the target that no file has yet: the
// target's name, hidden, with a number after it.
bool temporary_name(const char* target, char* out) {
    const char* slash = std::strrchr(target, '/');
    const size_t folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    for (int number = 1; number <= kTemporaryNameTries; ++number) {
        const int written = std::snprintf(out, kNameRoom, "%.*s.%s.pled%d", static_cast<int>(folderLength), target,
                                          target + folderLength, number);
        if (written < 0 || static_cast<size_t>(written) >= kNameRoom) return false;
        if (file_status(out).kind == KIND_MISSING) return true;
    }
    return false;
}

const char* line_end_of_current_item() {
    const RingItem* item = editor.currentItem;
    return item && item->lineEnds == LINE_END_CRLF ? "\r\n" : "\n";
}

}  // namespace

MessageId write_file(const char* fileName, TextLine* first, TextLine* last) {
    char* names = nullptr;
    char* block = nullptr;
    if (allocate_zeroed(&names, 2 * kNameRoom) || allocate_zeroed(&block, kOutputBlock)) {
        release(names);
        return MSG_RAN_OUT_OF_MEMORY;
    }
    char* resolved = names;
    char* temporary = names + kNameRoom;
    auto finish = [&](MessageId result) {
        release(names);
        release(block);
        return result;
    };

    // A symbolic link is written through: the file it leads to gets the text.
    const char* target = resolve_link(fileName, resolved, kNameRoom) == 0 ? resolved : fileName;
    const FileStatus status = file_status(target);
    if (status.kind == KIND_DIRECTORY || status.kind == KIND_OTHER) return finish(MSG_UNABLE_TO_SAVE);
    const bool exists = status.kind == KIND_REGULAR;
    if (exists && status.readOnly) return finish(MSG_UNABLE_TO_SAVE);
    const char* lineEnd = line_end_of_current_item();
    Output out{NO_FILE, block, 0, false};

    if (temporary_name(target, temporary)) {
        out.file = file_create(temporary, exists ? kPrivatePermissions : kNewFilePermissions);
    }
    if (out.file != NO_FILE) {
        // The old file is replaced only by a complete new one on the disk.
        bool saved = write_and_close(out, first, last, lineEnd);
        if (saved && exists) saved = file_set_permissions(temporary, status.permissions & kPermissionBits) == 0;
        if (saved) saved = file_rename(temporary, target) == 0;
        if (!saved) {
            file_delete(temporary);
            return finish(MSG_WRITE_TO_FILE_ERROR);
        }
        return finish(MSG_NONE);
    }

    // The folder takes no new file; a target that may be written is then
    // written in place.
    if (!exists) return finish(MSG_UNABLE_TO_SAVE);
    out.file = file_create(target, status.permissions & kPermissionBits);
    if (out.file == NO_FILE) return finish(MSG_UNABLE_TO_SAVE);
    return finish(write_and_close(out, first, last, lineEnd) ? MSG_NONE : MSG_WRITE_TO_FILE_ERROR);
}

}  // namespace pled
