#include "text/save.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/replace.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {
namespace {

constexpr size_t kOutputBlock = SAVE_BLOCK;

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

// The names of the new file beside the target begin with the target's name,
// hidden, and ".pled-"; a random part follows.
bool copy_prefix(const char* target, char* out) {
    const char* slash = std::strrchr(target, '/');
    const size_t folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    const int written = std::snprintf(out, SAVE_NAME_ROOM, "%.*s.%s.pled-", static_cast<int>(folderLength), target,
                                      target + folderLength);
    return written > 0 && static_cast<size_t>(written) + UNIQUE_PART_LENGTH < SAVE_NAME_ROOM;
}

// The new file: beside the target, or, when the target's folder takes no new
// file, in a save folder (there it can only be copied over the target).
FileHandle create_copy(const char* target, bool exists, FileRights rights, char* name, bool* beside) {
    char* prefix = save_room().text;
    *beside = true;
    if (copy_prefix(target, prefix)) {
        const FileHandle made = file_create_unique(prefix, rights, name, SAVE_NAME_ROOM);
        if (made != NO_FILE || !exists) return made;
    }
    *beside = false;
    FileIdentity identity{};
    if (!exists || file_identity(target, &identity) != 0) return NO_FILE;
    for (int index = 0; index < SAVE_FOLDERS; ++index) {
        if (!save_folder(index, prefix, SAVE_NAME_ROOM)) continue;
        const size_t used = std::strlen(prefix);
        const int written = std::snprintf(prefix + used, SAVE_NAME_ROOM - used, ".pled-%llu-%llu-",
                                          static_cast<unsigned long long>(identity.device),
                                          static_cast<unsigned long long>(identity.inode));
        if (written <= 0 || used + static_cast<size_t>(written) + UNIQUE_PART_LENGTH >= SAVE_NAME_ROOM) continue;
        const FileHandle made = file_create_unique(prefix, rights, name, SAVE_NAME_ROOM);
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
    SaveRoom& room = save_room();
    const char* slash = std::strrchr(copyName, '/');
    const size_t folderLength = slash ? static_cast<size_t>(slash - copyName) + 1 : 0;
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
        const int written = std::snprintf(w.name, SAVE_NAME_ROOM, "%s%s", w.folder, entry);
        if (written > 0 && static_cast<size_t>(written) < SAVE_NAME_ROOM) file_delete_abandoned(w.name);
    }, &sweep);
}

// Writing in place failed after the target had changed; the user is told
// where the complete text is, by its full path, on an INFO line. Opening the
// file again finishes the write.
MessageId note_kept_copy(const char* kept) {
    const char* text = kept_copy_info(kCopyKeptInfo, kept);
    if (editor.currentItem) set_pending_info(editor.currentItem, text);
    return MSG_WRITE_TO_FILE_ERROR;
}

}  // namespace

const char* line_end_of(const RingItem* item) {
    return line_end_bytes(item ? item->lineEnds : uint8_t{LINE_END_NONE});
}

MessageId write_file(const char* fileName, TextLine* first, TextLine* last) {
    // Nothing is allocated: what a save needs is held from start-up.
    SaveRoom& room = save_room();
    char* copy = room.copy;

    // A symbolic link is written through: the file it leads to gets the text.
    const char* target = resolve_link(fileName, room.target, SAVE_NAME_ROOM) == 0 ? room.target : fileName;
    const FileStatus status = file_status(target);
    if (status.kind == KIND_DIRECTORY || status.kind == KIND_OTHER) return MSG_UNABLE_TO_SAVE;
    const bool exists = status.kind == KIND_REGULAR;
    if (exists && status.readOnly) return MSG_UNABLE_TO_SAVE;
    const char* lineEnd = line_end_of(editor.currentItem);
    Output out{NO_FILE, room.block, 0, 0, false};

    bool beside = true;
    // A copy of a file that exists is private until it takes the target's
    // owner and rights.
    const FileHandle fresh = create_copy(target, exists, exists ? RIGHTS_PRIVATE : RIGHTS_OF_A_NEW_FILE, copy, &beside);
    // With no new file there is nothing to fall back on: the target is not
    // written without one.
    if (fresh == NO_FILE) return MSG_UNABLE_TO_SAVE;

    // The whole new text is on the disk before the target is touched.
    out.file = fresh;
    bool written = write_lines(out, first, last, lineEnd);
    // Renaming replaces the target only where the new file can be it in all
    // but the text: the one name it has, its owner and group, its permission
    // bits and attributes. Otherwise the target is written in place.
    const bool byRename = written && beside &&
                          (!exists || (file_link_count(target) == 1 && file_take_attributes(fresh, target) == 0));
    written = written && file_sync(fresh) == 0;
    if (!written) {
        file_delete(copy);
        file_close(fresh);
        return MSG_WRITE_TO_FILE_ERROR;
    }
    if (byRename) {
        FileIdentity replaced{};
        const bool known = exists && file_identity(target, &replaced) == 0;
        if (file_close(fresh) != 0 || file_rename(copy, target) != 0) {
            file_delete(copy);
            return MSG_WRITE_TO_FILE_ERROR;
        }
        // The rename itself is kept through a power cut; the text is saved
        // in any case, so a failure here is no failure of the save.
        file_sync_folder(target);
        // An earlier write in place over the file that was cut off is over.
        if (known) drop_record_of(target, replaced);
    } else {
        MessageId refused = MSG_NONE;
        const InPlaceResult result = replace_in_place(target, fresh, copy, out.written, &refused);
        if (result == IN_PLACE_CUT_OFF) {
            file_close(fresh);
            return note_kept_copy(copy);
        }
        // The copy goes; the target holds the new text, or is as it was.
        file_delete(copy);
        file_close(fresh);
        if (result == IN_PLACE_UNTOUCHED) return refused;
    }
    delete_left_overs(copy);
    return MSG_NONE;
}

}  // namespace pled
