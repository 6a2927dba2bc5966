// FLIST, EDIT, BROWSE, PWD, LFN and SORT: file lists, opening files, and the
// order of lines.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "files/flist.h"
#include "files/listing.h"
#include "files/sort.h"
#include "linecmds/schedule.h"
#include "search/operands.h"
#include "text/lines.h"

namespace pled {
namespace {

// An empty word is not a number. read_sort_operands relies on this: after "SORT 5" its look for a
// second column meets an empty token and must leave the key at one column.
bool is_number(const char* word) {
    if (!*word) return false;
    for (const char* p = word; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

// A column number of SORT: 0 counts as 1; none may pass the longest line.
bool read_column(const char* word, int* column) {
    // The length is tested before the conversion, so atoi sees at most five digits and cannot
    // overflow. Leading zeros count towards the five: "00012" is column 12, "000012" is refused.
    if (std::strlen(word) > 5) return false;
    const int value = std::atoi(word);
    if (value > LINE_BUFFER) return false;
    *column = value == 0 ? 1 : value;
    return true;
}

// What read_sort_operands gathers before a line is touched. A label has room for eight bytes, and
// the reader takes at most six characters with the dot, so the terminator fits.
struct SortOperands {
    SortRequest request{};
    bool fileKeys = false;
    bool byDate = false;
    bool bySize = false;
    char labels[2][8] = {};
    int labelCount = 0;
};

// The words of SORT: up to ten keys of columns and a direction each, and the
// words that stand anywhere. 0 or 15.
MessageId read_sort_operands(char* operand, SortOperands* out) {
    SortRequest& request = out->request;
    // A key that is given only a direction keeps these columns and so covers the whole line.
    const SortKey whole{0, SORT_WHOLE_LINE, false};
    int keyCount = 0;
    SortKey key = whole;
    bool hasColumns = false;
    bool hasDirection = false;
    // Stores the key being built and starts a blank one. The callers in the loop then continue
    // without moving the cursor, so the same word is read again, this time into the new key. With
    // "1 5 D 10 A", the 10 finds columns already set, closes the first key, and is read afresh as
    // column 10 of the second.
    auto finish_key = [&] {
        request.keys[keyCount++] = key;
        key = whole;
        hasColumns = hasDirection = false;
    };

    char* cursor = operand;
    char* rest = nullptr;
    next_token(&cursor, &rest, TOKEN_UPPER);
    // A key is stored when the next one begins, so the loop stops once the last permitted key has
    // been pushed out by a further one; the words from there on are not read.
    while (*cursor && keyCount < SORT_MAX_KEYS) {
        char* word = cursor;
        if (is_number(word)) {
            if (hasColumns) {
                finish_key();
                continue;  // the number begins the next key
            }
            int first = 0;
            if (!read_column(word, &first)) return MSG_INVALID_PARAMETERS;
            int last = first;
            cursor = rest;
            next_token(&cursor, &rest, TOKEN_UPPER);
            // The token after a column is fetched early to see whether it is the end column. If it
            // is not a number it stays in cursor, and the next turn of the loop handles it as a
            // word of its own.
            if (is_number(cursor)) {
                if (!read_column(cursor, &last) || last < first) return MSG_INVALID_PARAMETERS;
                cursor = rest;
                next_token(&cursor, &rest, TOKEN_UPPER);
            }
            // The start is counted from 0 while the end stays as typed: "5 8" gives 4 and 8, and a
            // lone 5 gives 4 and 5.
            key.first = first - 1;
            key.end = last;
            hasColumns = true;
            continue;
        }
        if (std::strcmp(word, "A") == 0 || std::strcmp(word, "D") == 0) {
            if (hasDirection) {
                finish_key();
                continue;
            }
            key.descending = word[0] == 'D';
            hasDirection = true;
        } else if (std::strcmp(word, "X") == 0) {
            request.filter = SORT_EXCLUDED_ONLY;
        } else if (std::strcmp(word, "NX") == 0) {
            request.filter = SORT_SHOWN_ONLY;
        } else if (std::strcmp(word, "CI") == 0) {
            request.caseless = true;
        } else if (std::strcmp(word, "FILE") == 0 || std::strcmp(word, "FILES") == 0) {
            out->fileKeys = true;
        } else if (std::strcmp(word, "DATE") == 0) {
            out->fileKeys = out->byDate = true;
        } else if (std::strcmp(word, "SIZE") == 0) {
            // A third label fails this test and falls through to the refusal below, which keeps
            // the copy inside the two slots.
            out->fileKeys = out->bySize = true;
        } else if (word[0] == '.' && word[1] != '\0' && std::strlen(word) <= 6 && out->labelCount < 2) {
            std::strcpy(out->labels[out->labelCount++], word);
        } else {
            return MSG_INVALID_PARAMETERS;
        }
        cursor = rest;
        next_token(&cursor, &rest, TOKEN_UPPER);
    }
    // Stores the key still open at the end of the operand. Without any key words one whole-line
    // key is stored, so keys[0] is filled in when cmd_sort reads its direction. The first test
    // keeps the count from passing the limit.
    if (keyCount < SORT_MAX_KEYS && (hasColumns || hasDirection || keyCount == 0)) finish_key();
    request.keyCount = keyCount;
    return MSG_NONE;
}

// The lines from one label to the other, in either order.
MessageId find_sort_range(const SortOperands& operands, SortRequest* request) {
    // Without labels the request keeps the first and last it was created with. A single label does
    // not make a range and is refused.
    if (operands.labelCount == 0) return MSG_NONE;
    if (operands.labelCount == 1) return MSG_INVALID_PARAMETERS;
    TextLine* before = nullptr;
    TextLine* after = nullptr;
    if (find_label_range(operands.labels[0], operands.labels[1], nullptr, &before, &after) == RANGE_LABEL_NOT_FOUND) {
        return MSG_LINE_LABEL_NOT_FOUND;
    }
    // The search gives the lines just outside the range, so the sort begins one line after the
    // first and ends one line before the second.
    request->first = before->next;
    request->last = after->prev;
    return MSG_NONE;
}

}  // namespace

// On a file list, a bare FLIST rebuilds that list, and an operand opens a new list that takes the
// old one's place only if opening succeeded. On other items a bare FLIST lists the current folder.
void cmd_flist(char* operand) {
    RingItem* item = editor.currentItem;
    save_messages_in(item);
    if (item->listSpec) {
        if (operand[0] == '\0') {
            // The list is made again of its own names, as they were listed.
            editor.heldMessageId = MSG_NONE;
            replace_file_list(item->listSpec);
            return;
        }
        if (open_name_list(operand, true) == MSG_NONE) put_list_in_place_of(item);
        return;
    }
    open_name_list(operand[0] ? operand : ".", true);
}

// Without an operand only the current item changes to edit mode. check_command_mode refuses that
// form on a file list, so it is not tested for here.
void cmd_edit(char* operand) {
    if (operand[0] == '\0') {
        editor.currentItem->itemFlags |= ITEM_EDIT;
        return;
    }
    // Must be set before the open. cmd_browse clears the same flag, so neither command depends on
    // what the other left behind.
    editor.displayFlags |= OPEN_IN_EDIT;
    open_name_list(operand, false);
}

void cmd_browse(char* operand) {
    RingItem* item = editor.currentItem;
    if (operand[0] == '\0') {
        // Leaving edit mode is refused while line commands are pending. Unsaved changes do not
        // prevent it: the modified flag stays set and the user gets a message.
        if (any_line_commands()) {
            editor.messageId = MSG_LINE_COMMAND_CONFLICT;
            return;
        }
        item->itemFlags &= ~ITEM_EDIT;
        if (item->itemFlags & ITEM_MODIFIED) editor.messageId = MSG_EDIT_DATA_MODIFIED;
        return;
    }
    editor.displayFlags &= ~OPEN_IN_EDIT;
    open_name_list(operand, false);
}

void cmd_pwd(char*) {
    char* text = nullptr;
    if (current_directory_text(&text)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    if (set_pending_info(editor.currentItem, text)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    // The text belongs to this function and is released whether or not set_pending_info succeeded.
    release(text);
}

void cmd_lfn(char*) {
    const char* name = editor.currentItem->fileName;
    char* text = nullptr;
    // The prefix takes 7 bytes and the terminator one, so a name of 20 characters uses 28 of the
    // 30 bytes allocated.
    if (allocate_zeroed(&text, std::strlen(name) + 10)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return;
    }
    std::strcpy(text, "==FN=> ");
    std::strcat(text, name);
    if (set_pending_info(editor.currentItem, text)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    release(text);
}

// Operands and labels are both checked before sort_lines is called, so a refused command leaves
// the order of lines as it was.
void cmd_sort(char* operand) {
    SortOperands operands;
    if (MessageId bad = read_sort_operands(operand, &operands)) {
        editor.messageId = bad;
        return;
    }
    SortRequest& request = operands.request;
    if (MessageId bad = find_sort_range(operands, &request)) {
        editor.messageId = bad;
        return;
    }
    if (operands.fileKeys) {
        if (!editor.currentItem->listSpec) {
            editor.messageId = MSG_NOT_OPTION_OF_EDIT;
            return;
        }
        // The keys for a file list take their direction from the first key read: "DATE D" sets
        // byDate and passes descending as true.
        file_list_keys(&request, operands.byDate, operands.bySize, request.keys[0].descending);
    }
    if (sort_lines(request)) editor.messageId = MSG_RAN_OUT_OF_MEMORY;
}

}  // namespace pled
