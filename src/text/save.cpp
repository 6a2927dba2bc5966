#include "text/save.h"

#include <cstdio>
#include <cstring>

#include "core/helpers.h"
#include "platform/files.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {
namespace {

constexpr size_t kOutputBlock = size_t{1} << 20;
constexpr size_t kNameRoom = static_cast<size_t>(WORK_BUFFER_SIZE) + 64;
constexpr unsigned kNewFilePermissions = 0666;      // narrowed by the umask, as for any new file
constexpr unsigned kPrivatePermissions = 0600;      // until the file takes the target's owner and bits
constexpr unsigned kPermissionBits = 07777;
constexpr int kTemporaryNameTries = 100;

// The INFO line of a write in place that failed: the path follows it.
constexpr char kCopyKeptInfo[] = "*>*>*> Write-In-Place-Failed, Complete-Text-Kept-In: ";

// The lines go out in large blocks, not one write per line.
struct Output {
    FileHandle file;
    char* block;
    size_t used;
    uint64_t written;   // bytes that reached the file
    bool failed;
};

void flush(Output& out) {
    if (!out.failed && out.used) {
        if (file_write(out.file, out.block, out.used) == 0) {
            out.written += out.used;
        } else {
            out.failed = true;
        }
    }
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

// A line read with tabs in its indentation: its leading blanks go out as
// tabs, at the stops the load expanded them to.
void put_leading_tabs(Output& out, const char* text, size_t length) {
    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const LeadingTabs leading = leading_tabs(text, length);
    for (size_t tabs = leading.tabs; tabs;) {
        const size_t piece = tabs < sizeof kTabs - 1 ? tabs : sizeof kTabs - 1;
        put(out, kTabs, piece);
        tabs -= piece;
    }
    put(out, text + leading.restAt, length - leading.restAt);
}

// Writes the text lines of the range; the trailing blanks of each are cut off
// the line itself first. A line unchanged since it was read with tabs goes
// out as it was read (text/tabs.h), unless TABSAVE=B asks for blanks.
// True when everything reached the file.
bool write_lines(Output& out, TextLine* first, TextLine* last, const char* lineEnd) {
    const size_t endLength = std::strlen(lineEnd);
    const RingItem* item = editor.currentItem;
    const LineStore* records = item && !(editor.optionFlags & TABS_SAVED_AS_BLANKS) && store_has_records(item->store)
                                   ? item->store
                                   : nullptr;
    // After SORT the texts lie scattered: those a few lines ahead are asked
    // for early, so that the walk does not wait for each one in turn.
    TextLine* ahead = first;
    for (int i = 0; i < 8 && ahead; ++i) ahead = ahead->next;
    for (TextLine* line = first; line && !out.failed; line = line->next) {
        if (ahead) {
            __builtin_prefetch(ahead->text);
            if (records) store_prefetch_record(records, ahead->text);
            ahead = ahead->next;
        }
        if (line->flags & LINE_TEXT) {
            char* text = line->text;
            const char* read = records && line != item->editLine ? store_record(records, text) : nullptr;
            if (read && read != kReadWithLeadingTabs) {
                put(out, read, std::strlen(read));
            } else {
                size_t length = std::strlen(text);
                while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
                if (read) {
                    put_leading_tabs(out, text, length);
                } else {
                    put(out, text, length);
                }
            }
            put(out, lineEnd, endLength);
        }
        if (line == last) break;
    }
    flush(out);
    return !out.failed;
}

// The nth name for a new file beside the target: the target's name, hidden,
// with the number after it. False when it does not fit.
bool temporary_name(const char* target, int number, char* out) {
    const char* slash = std::strrchr(target, '/');
    const size_t folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    const int written = std::snprintf(out, kNameRoom, "%.*s.%s.pled%d", static_cast<int>(folderLength), target,
                                      target + folderLength, number);
    return written >= 0 && static_cast<size_t>(written) < kNameRoom;
}

// The new file, under the first of its names that is free; NO_FILE when the
// folder takes none.
FileHandle create_temporary(const char* target, unsigned permissions, char* name) {
    for (int number = 1; number <= kTemporaryNameTries; ++number) {
        if (!temporary_name(target, number, name)) return NO_FILE;
        if (file_status(name).kind == KIND_MISSING) return file_create_new(name, permissions);
    }
    return NO_FILE;
}

// A save that was killed, or whose write in place failed, leaves its new file
// behind; once the target holds a newer text they are deleted. A file another
// save is still writing is held and stays.
void delete_left_overs(const char* target, const char* own, char* room) {
    for (int number = 1; number <= kTemporaryNameTries; ++number) {
        if (temporary_name(target, number, room) && std::strcmp(room, own) != 0) file_delete_abandoned(room);
    }
}

// Copies the complete new file over the target's own bytes, cuts the target
// to the new length and flushes it to the disk. The target keeps its owner,
// group, permissions, attributes and every name it has.
bool write_in_place(FileHandle from, uint64_t size, const char* target, char* block) {
    const FileHandle to = file_open_write(target);
    if (to == NO_FILE) return false;
    bool written = true;
    for (uint64_t at = 0; written && at < size;) {
        const uint64_t left = size - at;
        const size_t piece = left < kOutputBlock ? static_cast<size_t>(left) : kOutputBlock;
        const long count = file_read_at(from, block, piece, at);
        written = count > 0 && file_write(to, block, static_cast<size_t>(count)) == 0;
        at += count > 0 ? static_cast<uint64_t>(count) : 0;
    }
    written = written && file_set_size(to, size) == 0 && file_sync(to) == 0;
    if (file_close(to) != 0) written = false;
    return written;
}

// Writing in place failed; the user is told where the complete text is, by
// its full path, on an INFO line.
MessageId note_kept_copy(const char* kept, char* room) {
    size_t used = std::strlen(kCopyKeptInfo);
    std::memcpy(room, kCopyKeptInfo, used);
    if (kept[0] != '/' && working_directory(room + used, kNameRoom - used) == 0) {
        used += std::strlen(room + used);
        if (used < kNameRoom - 1) room[used++] = '/';
    }
    size_t length = std::strlen(kept);
    if (length > kNameRoom - 1 - used) length = kNameRoom - 1 - used;
    std::memcpy(room + used, kept, length);
    room[used + length] = '\0';
    room[MAX_LINE] = '\0';
    if (editor.currentItem) set_pending_info(editor.currentItem, room);
    return MSG_WRITE_TO_FILE_ERROR;
}

}  // namespace

const char* line_end_of(const RingItem* item) {
    return line_end_bytes(item ? item->lineEnds : uint8_t{LINE_END_NONE});
}

MessageId write_file(const char* fileName, TextLine* first, TextLine* last) {
    char* names = nullptr;
    char* block = nullptr;
    if (allocate_zeroed(&names, 3 * kNameRoom) || allocate_zeroed(&block, kOutputBlock)) {
        release(names);
        return MSG_RAN_OUT_OF_MEMORY;
    }
    char* resolved = names;
    char* temporary = names + kNameRoom;
    char* room = names + 2 * kNameRoom;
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
    const char* lineEnd = line_end_of(editor.currentItem);
    Output out{NO_FILE, block, 0, 0, false};

    const FileHandle fresh = create_temporary(target, exists ? kPrivatePermissions : kNewFilePermissions, temporary);
    if (fresh == NO_FILE) {
        // The folder takes no new file; a target that may be written is then
        // written in place, with no copy to fall back on.
        if (!exists) return finish(MSG_UNABLE_TO_SAVE);
        out.file = file_open_write(target);
        if (out.file == NO_FILE) return finish(MSG_UNABLE_TO_SAVE);
        bool written = write_lines(out, first, last, lineEnd) && file_set_size(out.file, out.written) == 0 &&
                       file_sync(out.file) == 0;
        if (file_close(out.file) != 0) written = false;
        return finish(written ? MSG_NONE : MSG_WRITE_TO_FILE_ERROR);
    }

    // The whole new text is on the disk before the target is touched.
    out.file = fresh;
    bool written = write_lines(out, first, last, lineEnd);
    // Renaming replaces the target only where the new file can be it in all
    // but the text: the one name it has, its owner and group, its permission
    // bits and attributes. Otherwise the target is written in place.
    const bool byRename =
        written && (!exists || (file_link_count(target) == 1 && file_take_attributes(fresh, target) == 0));
    written = written && file_sync(fresh) == 0;
    if (!written) {
        file_close(fresh);
        file_delete(temporary);
        return finish(MSG_WRITE_TO_FILE_ERROR);
    }
    if (byRename) {
        if (file_close(fresh) != 0 || file_rename(temporary, target) != 0) {
            file_delete(temporary);
            return finish(MSG_WRITE_TO_FILE_ERROR);
        }
        // The rename itself is kept through a power cut; the text is saved
        // in any case, so a failure here is no failure of the save.
        file_sync_folder(target);
    } else {
        if (!write_in_place(fresh, out.written, target, block)) {
            file_close(fresh);
            return finish(note_kept_copy(temporary, room));
        }
        file_delete(temporary);
        file_close(fresh);
    }
    delete_left_overs(target, temporary, room);
    return finish(MSG_NONE);
}

}  // namespace pled
