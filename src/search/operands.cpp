#include "search/operands.h"

#include <cstring>

#include "core/helpers.h"

namespace pled {
namespace {

// Columns are counted to the end of the line buffer until bounds are given.
constexpr int kNoRightBound = LINE_BUFFER;

bool starts_with_all(const char* word) {
    return upper_case(word[0]) == 'A' && upper_case(word[1]) == 'L' && upper_case(word[2]) == 'L';
}

void store_string(char* into, int* length, const char* text) {
    const size_t size = strnlen(text, LINE_BUFFER);
    std::memcpy(into, text, size);
    into[size] = '\0';
    *length = static_cast<int>(size);
}

// The fields every option parse starts from.
void reset_options(SearchState& s) {
    s.labelFrom[0] = s.labelTo[0] = '\0';
    s.lineFilter = FILTER_ALL_LINES;
    s.excludeHits = s.backward = s.blankString = s.wordOnly = s.asis = s.singleColumn = false;
    s.leftColumn = 0;
    s.rightColumn = kNoRightBound;
}

void store_label(char* into, const char* word) {
    // One character more than a label holds is kept, so that a longer
    // operand never matches.
    size_t length = strnlen(word, LABEL_OPERAND_SIZE - 1);
    std::memcpy(into, word, length);
    into[length] = '\0';
}

// Decimal digits only and above 0; values past the longest line count as it.
bool parse_column(const char* word, int* value) {
    long number = 0;
    for (const char* p = word; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (number <= MAX_LINE) number = number * 10 + (*p - '0');
    }
    if (number <= 0) return false;
    *value = number > MAX_LINE ? MAX_LINE : static_cast<int>(number);
    return true;
}

// The search string holds nothing but blanks (a picture: blanks and '=').
bool blank_search_string(const SearchState& s) {
    for (int i = 0; i < s.searchLength; ++i) {
        const char c = s.searchText[i];
        if (c != ' ' && !(s.searchPicture && c == '=')) return false;
    }
    return true;
}

// Does a label operand name this label? Each character of the operand must
// agree, and the label must end where the operand ends.
bool label_is(const char* labelText, const char* operand) {
    constexpr size_t kLabel = sizeof(LineCommand::labelText);
    size_t i = 0;
    for (; operand[i]; ++i) {
        if (i >= kLabel || upper_case(labelText[i]) != operand[i]) return false;
    }
    return i == kLabel || labelText[i] == ' ';
}

// True when `line` is `target` or lies above it.
bool at_or_above(const TextLine* line, const TextLine* target) {
    for (const TextLine* walk = line; walk; walk = walk->next) {
        if (walk == target) return true;
    }
    return false;
}

}  // namespace

void clear_search_start() {
    SearchState& s = editor.search;
    s.startAtFirst = s.startAtLast = s.allHits = s.excludeAll = s.changeSeen = false;
}

MessageId parse_search_string(char** cursor, int which, bool allowAll) {
    SearchState& s = editor.search;
    char* p = *cursor;
    while (*p == ' ') ++p;
    bool picture = false;
    if ((p[0] == 'P' || p[0] == 'p') && (p[1] == '\'' || p[1] == '"')) {
        picture = true;
        ++p;
    }
    char* token = p;
    char* rest = p;
    const int kind = next_token(&token, &rest, 0);
    *cursor = rest;
    if (kind == TOKEN_BAD_QUOTE) return MSG_INVALID_PARAMETERS;
    const bool quoted = kind == TOKEN_QUOTED;

    if (!quoted && std::strcmp(token, "*") == 0) return MSG_NONE;  // the previous string stays
    if (allowAll && !quoted && starts_with_all(token)) {
        s.excludeAll = true;
        return MSG_NONE;
    }
    if (token[0] == '\0') {
        // Only a quoted plain replacement may be empty: it changes the hit
        // into nothing.
        if (which != STRING_REPLACE || !quoted || picture) return MSG_INVALID_PARAMETERS;
    }
    if (which == STRING_REPLACE) {
        store_string(s.replaceText, &s.replaceLength, token);
        s.replacePicture = picture;
        s.haveReplace = true;
        return MSG_NONE;
    }
    store_string(s.searchText, &s.searchLength, token);
    for (int i = 0; i <= s.searchLength; ++i) s.searchUpper[i] = upper_case(s.searchText[i]);
    s.searchPicture = picture;
    s.haveSearch = true;
    return MSG_NONE;
}

MessageId parse_search_options(char* rest, bool fullCheck, int kind) {
    SearchState& s = editor.search;
    reset_options(s);
    editor.searchWrapPending = 0;

    int labels = 0;
    int heldColumn = 0;  // the first number of a pair, until its partner comes
    char* cursor = rest;
    for (;;) {
        char* word = cursor;
        const int token = next_token(&word, &cursor, TOKEN_UPPER);
        if (word[0] == '\0' && token == TOKEN_PLAIN) break;
        if (token != TOKEN_PLAIN) return MSG_INVALID_PARAMETERS;
        if (std::strcmp(word, "X") == 0) {
            s.lineFilter = FILTER_EXCLUDED_ONLY;
        } else if (std::strcmp(word, "NX") == 0) {
            s.lineFilter = FILTER_SHOWN_ONLY;
        } else if (std::strcmp(word, "ALL") == 0) {
            if (s.excludeAll) return MSG_INVALID_PARAMETERS;
            s.allHits = s.startAtFirst = true;
        } else if (std::strcmp(word, "FIRST") == 0) {
            s.startAtFirst = true;
        } else if (std::strcmp(word, "LAST") == 0) {
            s.startAtLast = s.backward = true;
        } else if (std::strcmp(word, "PREV") == 0) {
            s.backward = true;
        } else if (std::strcmp(word, "WORD") == 0) {
            s.wordOnly = true;
        } else if (std::strcmp(word, "ASIS") == 0) {
            s.asis = true;
        } else if (word[0] == '.' && labels < 2) {
            store_label(labels == 0 ? s.labelFrom : s.labelTo, word);
            ++labels;
        } else {
            // A third label is taken for a number, and refused as one.
            int column = 0;
            if (!parse_column(word, &column)) return MSG_INVALID_PARAMETERS;
            if (heldColumn) {
                s.leftColumn = heldColumn - 1;
                s.rightColumn = column;
                heldColumn = 0;
            } else {
                heldColumn = column;
            }
        }
    }
    if (heldColumn) {
        // A number alone: the hit must begin exactly in that column.
        s.leftColumn = heldColumn - 1;
        s.singleColumn = true;
    }

    if (((s.startAtFirst || s.allHits) && s.backward) || s.leftColumn >= s.rightColumn) {
        reset_options(s);
        return MSG_INVALID_PARAMETERS;
    }
    if (!fullCheck) return MSG_NONE;

    // A search typed and sent with the repeat key finds only the next hit.
    if (editor.displayFlags & FKEY_COMMAND) s.allHits = false;
    if (s.haveSearch && !(s.singleColumn && !s.allHits && !s.backward) && blank_search_string(s)) {
        s.blankString = true;
        if (kind == SEARCH_CHANGE && s.allHits && s.haveReplace && s.replaceLength == 0) {
            return MSG_ALL_BLANKS_TO_NULLS;
        }
        if (!s.singleColumn && s.rightColumn == kNoRightBound && (s.backward || s.allHits)) {
            return MSG_MUST_SPECIFY_BOUNDS;
        }
    }
    if (s.rightColumn == kNoRightBound) s.rightColumn = MAX_LINE;
    return MSG_NONE;
}

LabelRange find_label_range(const char* first, const char* second, const TextLine* start, TextLine** before,
                            TextLine** after) {
    RingItem* item = editor.currentItem;
    *before = item->topLine;
    *after = item->bottomLine;
    if (!first[0] || !second[0]) {
        if (first[0]) return RANGE_ONE_LABEL;
        return start ? RANGE_HOLDS_START : RANGE_NO_LABELS;
    }
    int matches = 0;
    for (const LineCommand* record = item->lineCommands; record && matches < 2; record = record->next) {
        if (record->labelText[0] != '.') continue;
        TextLine* line = record->line;
        for (const char* label : {first, second}) {
            if (matches == 2 || !label_is(record->labelText, label)) continue;
            if (++matches == 1) {
                *before = line->prev ? line->prev : line;
            } else {
                *after = line->next ? line->next : line;
            }
        }
    }
    if (matches < 2) {
        *before = item->topLine;
        *after = item->bottomLine;
        return RANGE_LABEL_NOT_FOUND;
    }
    if (!start) return RANGE_HOLDS_START;
    if (start == *before) return RANGE_AFTER_START;
    if (start == *after) return RANGE_BEFORE_START;
    if (at_or_above(start, *before)) return RANGE_AFTER_START;
    if (at_or_above(*after, start)) return RANGE_BEFORE_START;
    return RANGE_HOLDS_START;
}

TextLine* locate_label_line(const char* word) {
    constexpr size_t kLabel = sizeof(LineCommand::labelText);
    for (const LineCommand* record = editor.currentItem->lineCommands; record; record = record->next) {
        if (record->labelText[0] != '.') continue;
        bool agrees = true;
        for (size_t i = 1; word[i] && i < kLabel && agrees; ++i) agrees = upper_case(record->labelText[i]) == word[i];
        if (agrees) return record->line;
    }
    return nullptr;
}

}  // namespace pled
