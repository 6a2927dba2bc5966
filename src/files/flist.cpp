#include "files/flist.h"

#include <cstring>
#include <string>

#include "core/helpers.h"
#include "core/recall.h"
#include "files/listing.h"
#include "files/names.h"
#include "files/ring.h"
#include "files/sort.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/panel.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled {
namespace {

// Depends on the order of MessageId: every id from the first to the last of this range counts as a
// failure.
bool failed_to_load(MessageId id) { return id >= MSG_RAN_OUT_OF_MEMORY && id <= MSG_READ_FROM_FILE_ERROR; }

// Turns the ring right until `item` is current; each item keeps its message.
void turn_right_to(RingItem* item) {
    // Without this test the loop would circle the ring for ever when the item is no longer in it.
    if (!item_in_ring(item)) return;
    while (editor.currentItem != item) switch_to_item(editor.currentItem->next, false);
}

struct RowCounts {
    int folders = 0;
    int files = 0;
    TextLine* firstFolder = nullptr;
};

// Information lines are left out; a row that is neither one of them nor a file row counts as a
// folder.
RowCounts count_rows(const RingItem* list) {
    RowCounts counts;
    for (TextLine* line = list->topLine->next; line != list->bottomLine; line = line->next) {
        if (is_file_row(*line)) {
            ++counts.files;
        } else if (!(line->flags & LINE_INFO)) {
            if (!counts.firstFolder) counts.firstFolder = line;
            ++counts.folders;
        }
    }
    return counts;
}

// The rows are opened as the list makes them: one folder becomes its own
// list, one or two files (or all under -A) open directly.
void open_rows_of_new_list(RingItem* list) {
    // A result of 0 or less from opening a row means success. The list that merely led there is
    // then closed, provided it is still the current item; after a failure it stays.
    const RowCounts counts = count_rows(list);
    const bool openAll = editor.startFlags & OPT_A;
    if (counts.folders == 1 && counts.files == 0 && !openAll) {
        if (open_list_row(counts.firstFolder, false) <= 0 && editor.currentItem == list) close_item(CLOSE_PLAIN);
        return;
    }
    if (openAll || (counts.folders == 0 && (counts.files == 1 || counts.files == 2))) {
        for (TextLine* line = list->topLine->next; line != list->bottomLine;) {
            TextLine* next = line->next;
            if (is_file_row(*line) && open_list_row(line, true) > 0) break;
            line = next;
        }
        // Under -A the list stays open, and so it does when a message is left. The flag is then
        // cleared, so it serves one list only.
        if (editor.messageId == MSG_NONE && !openAll && editor.currentItem == list) close_item(CLOSE_PLAIN);
        editor.startFlags &= ~OPT_A;
    }
}

}  // namespace

// Takes the other quote character when the path contains the wanted one but not the other: it's,
// asked for in single quotes, comes out as "it's". The caller releases the result.
MessageId quote_name(const char* path, char quote, char** out) {
    const char other = quote == '\'' ? '"' : '\'';
    if (std::strchr(path, quote) && !std::strchr(path, other)) quote = other;
    const size_t length = std::strlen(path);
    if (allocate_zeroed(out, length + 4)) return MSG_RAN_OUT_OF_MEMORY;
    (*out)[0] = quote;
    std::memcpy(*out + 1, path, length);
    (*out)[length + 1] = quote;
    return MSG_NONE;
}

// On success the new list is the current item, unless its rows were opened at once. A failure to
// open the item or copy the spec leaves no new list behind, while one in listing or sorting leaves
// it in the ring.
MessageId make_file_list(const char* spec, bool noAutoOpen, bool record) {
    char* directory = nullptr;
    if (current_directory_text(&directory)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    RingItem* before = editor.currentItem;
    // There may be no item yet, when the first list of the session is made.
    if (before) save_messages_in(before);
    open_item(directory + PWD_PREFIX_LENGTH, false, true, draw_title);
    release(directory);
    RingItem* list = editor.currentItem;
    // An unchanged current item is the sign that opening failed.
    if (list == before) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    if (copy_text(spec, &list->listSpec)) {
        close_item(CLOSE_PLAIN);
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    // The two end lines point at constant texts, which must not be written to through these
    // pointers.
    list->topLine->text = const_cast<char*>(kTopListText);
    list->bottomLine->text = const_cast<char*>(kBottomListText);
    editor.messageId = MSG_NONE;

    if (MessageId failed = list_files(spec)) return failed;
    if (sort_file_list()) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    list->itemFlags &= ~(ITEM_EDIT | ITEM_MODIFIED);

    if (noAutoOpen) {
        // The flag is used up even though nothing is opened, so a later list does not act on it.
        editor.startFlags &= ~OPT_A;
    } else {
        const RowCounts counts = count_rows(list);
        // These conditions repeat those of open_rows_of_new_list and must change together with
        // them.
        const bool opens = (editor.startFlags & OPT_A) || (counts.folders == 1 && counts.files == 0) ||
                           (counts.folders == 0 && (counts.files == 1 || counts.files == 2));
        if (opens) {
            open_rows_of_new_list(list);
            // The list may have been closed by now, so its spec can no longer be read for the
            // recall ring.
            return editor.messageId;
        }
    }
    if (record) record_command("FLIST ", list->listSpec);
    return editor.messageId;
}

// Normalises and quotes each name and joins them into one spec, so the operand a b gives b's name
// before a's. One bad name rejects the whole operand before any list is made.
MessageId open_name_list(const char* operand, bool noAutoOpen) {
    char* copy = nullptr;
    if (copy_text(operand, &copy)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    std::string spec;
    MessageId result = MSG_NONE;
    char* cursor = copy;
    char name[MAX_NAME + 1];
    try {
        while (first_nonblank(cursor) >= 0) {
            // Moves the cursor past the name it read, which is what brings the loop to its end.
            if ((result = normalise_file_name(name, &cursor, false))) break;
            // The last name typed comes first; the list is sorted anyway.
            char* quoted = nullptr;
            if (quote_name(name, '"', &quoted)) {
                result = MSG_RAN_OUT_OF_MEMORY;
                break;
            }
            spec.insert(0, std::string(quoted) + " ");
            release(quoted);
        }
    } catch (const std::bad_alloc&) {
        result = MSG_RAN_OUT_OF_MEMORY;
    }
    release(copy);
    if (result == MSG_NONE && spec.empty()) result = MSG_INVALID_FILENAME;
    if (result) return editor.messageId = result;
    // Drops the blank that followed the first name typed, which is now the last in the spec.
    if (!spec.empty()) spec.pop_back();
    return make_file_list(spec.c_str(), noAutoOpen, false);
}

// Makes the new list before the old one is closed, so the old one remains when the new one fails.
MessageId replace_file_list(const char* spec) {
    RingItem* old = editor.currentItem;
    char* copy = nullptr;
    // The spec may be the old list's own, which goes with it.
    if (copy_text(spec, &copy)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    const MessageId result = make_file_list(copy, true, false);
    release(copy);
    if (result == MSG_NONE) put_list_in_place_of(old);
    return editor.messageId;
}

void put_list_in_place_of(RingItem* old) {
    RingItem* fresh = editor.currentItem;
    // Does nothing unless the current item is a different file list and the old item is still in
    // the ring.
    if (fresh == old || !fresh->listSpec || !item_in_ring(old)) return;
    fresh->itemFlags |= old->itemFlags & ITEM_EXIT_BLOCKED;
    // Closing acts on the current item, so the old one must become current for a moment. Saving
    // first keeps the new list's message over that detour.
    save_messages_in(fresh);
    switch_to_item(old, false);
    close_item(CLOSE_PLAIN);
    switch_to_item(fresh, false);
}

int open_list_row(TextLine* row, bool record) {
    RingItem* list = editor.currentItem;
    if (!is_list_row(*row)) {
        list->cursorLine = row;
        return editor.messageId = MSG_NOT_VALID_ON_THIS_LINE;
    }
    if (line_command(row)) release_line_command(line_command(row));
    const bool folder = row->text[0] != '-';
    // The row's text is copied: the ring may change under it.
    char* quoted = nullptr;
    if (quote_name(row->text + ROW_PATH_COLUMN, '\'', &quoted)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    char* path = nullptr;
    if (copy_text(row->text + ROW_PATH_COLUMN, &path)) {
        release(quoted);
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }

    RingItem* found = nullptr;
    for (RingItem* walk = list->next;; walk = walk->next) {
        const bool match = folder ? walk->listSpec && std::strcmp(walk->listSpec, quoted) == 0
                                  : !walk->listSpec && std::strcmp(walk->fileName, path) == 0;
        if (match) {
            found = walk;
            break;
        }
        if (walk == list) break;
    }

    MessageId loading = MSG_NONE;
    bool opened = false;
    if (found) {
        turn_right_to(found);
        editor.messageId = MSG_ITEM_ALREADY_IN_RING;
    } else if (!folder) {
        const bool editMode = editor.displayFlags & OPEN_IN_EDIT;
        save_messages_in(list);
        open_item(path, editMode, false, draw_title);
        if (editor.currentItem == list) {
            release(quoted);
            release(path);
            return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        }
        loading = editor.messageId;
        opened = true;
        if (record) record_command(editMode ? "EDIT " : "BROWSE ", quoted);
        editor.messageId = loading;
    } else {
        make_file_list(quoted, true, record);
    }
    release(quoted);
    release(path);

    const MessageId now = editor.messageId;
    if (failed_to_load(now)) return now;
    if (!editor.firstOpened) editor.firstOpened = editor.currentItem;
    turn_right_to(list);
    if (opened && record) editor.messageId = loading;
    return -1;
}

int open_list_rows(TextLine* first, TextLine* last, bool editMode) {
    RingItem* list = editor.currentItem;
    for (TextLine* record : {first, last}) {
        if (line_command(record)) release_line_command(line_command(record));
    }
    int opened = 0;
    for (TextLine* line = first; line != list->bottomLine;) {
        // Opening leaves the rows of the list as they are.
        TextLine* next = line->next;
        if (editMode) {
            editor.displayFlags |= OPEN_IN_EDIT;
        } else {
            editor.displayFlags &= ~OPEN_IN_EDIT;
        }
        const int result = open_list_row(line, opened++ < 2);
        if (result > 0) return result;
        if (line == last) break;
        line = next;
    }
    return -1;
}

int delete_list_files(TextLine* first, TextLine* last) {
    RingItem* list = editor.currentItem;
    for (TextLine* record : {first, last}) {
        if (line_command(record)) release_line_command(line_command(record));
    }
    for (TextLine* line = first;;) {
        if (line == list->bottomLine) break;
        TextLine* next = line->next;
        const bool end = line == last;
        if (!is_list_row(*line) || line->text[0] != '-') {
            list->cursorLine = line;
            return MSG_NOT_VALID_ON_THIS_LINE;
        }
        const char* path = line->text + ROW_PATH_COLUMN;
        // Only the entry the row names goes, and never a folder: a name
        // ending in a separator or naming a folder is refused before anything is
        // deleted, and a link goes itself, not what it leads to.
        const FileStatus status = file_status(path);
        if (is_path_separator(path[std::strlen(path) - 1]) || status.kind == KIND_DIRECTORY ||
            file_delete(path) != 0) {
            list->cursorLine = line;
            return MSG_COMMAND_FAILED;
        }
        delete_line(line);
        if (end) break;
        line = next;
    }
    return MSG_FILES_DELETED;
}

}  // namespace pled
