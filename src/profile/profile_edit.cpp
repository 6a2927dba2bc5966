// SETPROF and the profile steps of a save: the settings read again and put
// into force at once, and a profile written by someone else meanwhile noticed
// before it is overwritten.
#include "profile/profile_edit.h"

#include <cstring>

#include "core/helpers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "profile/profile.h"
#include "text/lines.h"

namespace pled {
namespace {

// The digests of a file that is missing and of one that cannot be read; a
// digest of bytes is never one of them (nor 0, "not taken").
constexpr uint64_t kMissing = 1;
constexpr uint64_t kUnreadable = 2;

// A digest of the file's bytes (64-bit FNV-1a). Profiles are small, so the
// whole file is read each time.
uint64_t file_digest(const char* path) {
    if (file_status(path).kind == KIND_MISSING) return kMissing;
    const FileHandle file = file_open_read(path);
    if (file == NO_FILE) return kUnreadable;
    uint64_t digest = 14695981039346656037ull;
    unsigned char block[8192];
    long count = 0;
    while ((count = file_read(file, block, sizeof block)) > 0) {
        for (long i = 0; i < count; ++i) digest = (digest ^ block[i]) * 1099511628211ull;
    }
    file_close(file);
    if (count < 0) return kUnreadable;
    return digest <= kUnreadable ? digest + kUnreadable + 1 : digest;
}

}  // namespace

void note_profile_on_disk(RingItem* item) { item->profileStamp = file_digest(item->fileName); }

bool profile_changed_on_disk(const RingItem* item) {
    return item->profileStamp != 0 && file_digest(item->fileName) != item->profileStamp;
}

void make_profile_folder(const RingItem* item) {
    const char* name = item->fileName;
    size_t length = path_folder_length(name, std::strlen(name));
    // The folder without its last separator; a name in the working folder or
    // in the root needs none made.
    if (length > 0 && is_path_separator(name[length - 1])) --length;
    if (length == 0) return;
    char folder[LINE_BUFFER];
    if (length >= sizeof folder) return;
    std::memcpy(folder, item->fileName, length);
    folder[length] = '\0';
    // Should it fail, the save says why: the file cannot be made.
    if (file_status(folder).kind == KIND_MISSING) make_directory(folder);
}

MessageId apply_saved_profile(RingItem* item) {
    note_profile_on_disk(item);
    if (MessageId failed = load_profile()) return editor.messageId = failed;
    // A HIDEPROF= line in force, the just-saved one included, hides a saved
    // directory profile (1) or shows it again (any other value); where the
    // system hides files by their names alone nothing changes. A failure to
    // read or change the attribute is no failure of the save.
    const auto hideProf = static_cast<uint8_t>(editor.startFlags & (HIDEPROF_ONE | HIDEPROF_OTHER));
    if (item->profileKind == PROFILE_DIRECTORY && hideProf) {
        file_set_hidden(item->fileName, hideProf == HIDEPROF_ONE);
    }
    editor.displayFlags |= REDRAW_ALL;
    return editor.messageId = MSG_PROFILE_UPDATED;
}

MessageId set_profile(char* operand) {
    RingItem* item = editor.currentItem;
    if (commit_line_edit()) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    if (operand[0] != '\0') {
        // The line is the operand's first token: a line with blanks is given
        // in quotes.
        char* line = operand;
        char* rest = nullptr;
        next_token(&line, &rest, 0);
        bool recognised = false;
        if (apply_profile_line(line, &recognised)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        // A line that names no keyword would change nothing; it is refused and
        // stays on the command line to be put right.
        if (!recognised) return editor.messageId = MSG_INVALID_PARAMETERS;
    } else if (MessageId failed = load_profile()) {
        return editor.messageId = failed;
    }
    char* tabs = nullptr;
    if (copy_text(editor.tabsetText ? editor.tabsetText : "*", &tabs)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    } else {
        release(item->tabsText);
        item->tabsText = tabs;
    }
    item->itemFlags = static_cast<uint8_t>(editor.optionFlags & RCWRAP_DEFAULT ? item->itemFlags | ITEM_WRAP
                                                                                : item->itemFlags & ~ITEM_WRAP);
    editor.displayFlags |= REDRAW_ALL;
    if (editor.messageId == MSG_NONE) editor.messageId = MSG_PROFILE_UPDATED;
    return editor.messageId;
}

}  // namespace pled
