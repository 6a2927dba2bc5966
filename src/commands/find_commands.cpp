// FIND, CHANGE, X, their repeats RFIND and RCHANGE, and DELETE of excluded
// or shown lines.
#include "commands/handlers.h"
#include "core/state.h"
#include "search/engine.h"
#include "search/operands.h"
#include "text/lines.h"

namespace pled {
namespace {

bool fail(MessageId id) {
    if (id) editor.messageId = id;
    return id != MSG_NONE;
}

// FIND and X share everything but what they do with the lines they hit.
bool parse_find(char* operand, bool allowAll) {
    clear_search_start();
    char* rest = operand;
    if (fail(parse_search_string(&rest, STRING_SEARCH, allowAll))) return false;
    if (fail(parse_search_options(rest, true, SEARCH_FIND))) return false;
    editor.search.haveReplace = false;
    return true;
}

}  // namespace

void cmd_find(char* operand) {
    if (parse_find(operand, false)) search_lines(SEARCH_FIND);
}

// X excludes the lines that hold the string, and only looks at shown lines.
void cmd_exclude(char* operand) {
    if (!parse_find(operand, true)) return;
    drop_marking_in_current_item();
    editor.search.excludeHits = true;
    editor.search.lineFilter = FILTER_SHOWN_ONLY;
    search_lines(SEARCH_FIND);
}

void cmd_change(char* operand) {
    SearchState& s = editor.search;
    clear_search_start();
    char* rest = operand;
    if (fail(parse_search_string(&rest, STRING_SEARCH, false))) return;
    if (fail(parse_search_string(&rest, STRING_REPLACE, false))) return;
    // A picture replacement keeps the hit's length, which an expression's hit has not.
    if (s.replacePicture && (s.searchRegex || s.searchLength != s.replaceLength)) {
        editor.messageId = MSG_INVALID_PICTURE_PARM;
        return;
    }
    editor.messageId = MSG_NONE;
    if (fail(parse_search_options(rest, true, SEARCH_CHANGE))) return;
    // A change typed and sent with the repeat-find key only finds.
    search_lines((editor.displayFlags & FKEY_COMMAND) ? SEARCH_FIND : SEARCH_CHANGE);
}

void cmd_rfind(char*) {
    clear_search_start();
    search_lines(SEARCH_FIND);
}

void cmd_rchange(char*) {
    clear_search_start();
    search_lines(SEARCH_CHANGE);
}

// DEL X ALL, DEL NX ALL, DEL X .a .b and DEL NX .a .b: the excluded (X) or the
// shown (NX) lines of the whole item or of a label range are deleted.
void cmd_delete(char* operand) {
    SearchState& s = editor.search;
    RingItem* item = editor.currentItem;
    drop_marking_in_current_item();
    clear_search_start();
    if (parse_search_options(operand, false, SEARCH_FIND)) {
        editor.messageId = MSG_INVALID_PARAMETERS;
        return;
    }
    TextLine* before = nullptr;
    TextLine* after = nullptr;
    const LabelRange range = find_label_range(s.labelFrom, s.labelTo, nullptr, &before, &after);
    const bool valid = (range == RANGE_NO_LABELS && s.allHits) || range == RANGE_HOLDS_START;
    if (!valid || s.lineFilter == FILTER_ALL_LINES) {
        editor.messageId = range == RANGE_LABEL_NOT_FOUND ? MSG_LINE_LABEL_NOT_FOUND : MSG_INVALID_PARAMETERS;
        return;
    }
    const bool wantExcluded = s.lineFilter == FILTER_EXCLUDED_ONLY;
    TextLine* line = before->next;
    while (line && line != after) {
        TextLine* next = line->next;
        const bool excluded = line->flags & LINE_EXCLUDED;
        if (!(line->flags & (LINE_TOP | LINE_BOTTOM)) && excluded == wantExcluded) {
            if (delete_line(line) == 0) item->itemFlags |= ITEM_MODIFIED;
        }
        line = next;
    }
    editor.displayFlags |= REDRAW_ALL;
}

}  // namespace pled
