#include "search/operands.h"

#include <cstdio>
#include <cstring>

#include "core/helpers.h"
#include "screen/panel.h"
#include "search/regex.h"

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

// The kinds of string, by the letter before the quote.
enum StringForm : int { FORM_PLAIN, FORM_PICTURE, FORM_REGEX, FORM_BYTES };

StringForm string_form(char letter) {
    switch (upper_case(letter)) {
        case 'P': return FORM_PICTURE;
        case 'R': return FORM_REGEX;
        case 'X': return FORM_BYTES;
        default: return FORM_PLAIN;
    }
}

// A string refused for what it holds: INVALID PARAMETER(S), and an INFO
// line that names the fault and its column (1 = the first character between
// the quotes).
MessageId refuse_string(const char* kind, int column, const char* why) {
    char info[200];
    std::snprintf(info, sizeof info, "%s, COLUMN %d: %s", kind, column, why);
    insert_info_line(info);
    return MSG_INVALID_PARAMETERS;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char u = upper_case(c);
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// X'...': pairs of hexadecimal digits, each a byte. The bytes replace the
// digits in `token`; their number, or -1 when refused (the message is set).
int take_bytes(char* token, MessageId* refused) {
    const int digits = static_cast<int>(std::strlen(token));
    for (int i = 0; i < digits; ++i) {
        if (hex_digit(token[i]) < 0) {
            char why[64];
            std::snprintf(why, sizeof why, "'%c' IS NO HEXADECIMAL DIGIT", token[i]);
            *refused = refuse_string("HEX STRING", i + 1, why);
            return -1;
        }
    }
    if (digits % 2) {
        *refused = refuse_string("HEX STRING", digits, "AN ODD NUMBER OF DIGITS");
        return -1;
    }
    for (int i = 0; i < digits; i += 2) {
        const char byte = static_cast<char>(hex_digit(token[i]) * 16 + hex_digit(token[i + 1]));
        // A line never holds a zero byte: it could match nothing, and
        // written into a line it would cut it off.
        if (byte == 0) {
            *refused = refuse_string("HEX STRING", i + 1, "00 IS NO CHARACTER OF A LINE");
            return -1;
        }
        token[i / 2] = byte;
    }
    token[digits / 2] = '\0';
    return digits / 2;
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
    StringForm form = FORM_PLAIN;
    if (p[0] && (p[1] == '\'' || p[1] == '"')) {
        form = string_form(p[0]);
        if (form != FORM_PLAIN) ++p;
    }
    const bool picture = form == FORM_PICTURE;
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
        if (which != STRING_REPLACE || !quoted || form != FORM_PLAIN) return MSG_INVALID_PARAMETERS;
    }
    // The letter before a quote makes a kind of string only of a quoted one.
    if (!quoted) form = FORM_PLAIN;
    MessageId refused = MSG_NONE;
    const int byteCount = form == FORM_BYTES ? take_bytes(token, &refused) : 0;
    if (refused) return refused;
    if (which == STRING_REPLACE) {
        // A replacement is plain text (naming the groups of an expression),
        // a picture or bytes; an expression replaces nothing.
        if (form == FORM_REGEX) return MSG_INVALID_PARAMETERS;
        if (form == FORM_BYTES) {
            std::memcpy(s.replaceText, token, static_cast<size_t>(byteCount) + 1);
            s.replaceLength = byteCount;
        } else {
            store_string(s.replaceText, &s.replaceLength, token);
        }
        s.replacePicture = picture;
        s.replaceBytes = form == FORM_BYTES;
        s.haveReplace = true;
        return MSG_NONE;
    }
    if (form == FORM_REGEX) {
        if (!regex_available()) {
            insert_info_line("THIS BUILD OF THE EDITOR HAS NO REGULAR EXPRESSIONS (R'...')");
            return MSG_INVALID_PARAMETERS;
        }
        RegexFault fault;
        if (!regex_compile(token, static_cast<int>(strnlen(token, LINE_BUFFER)), &fault)) {
            return refuse_string("REGULAR EXPRESSION", fault.offset + 1, fault.text);
        }
    }
    if (form == FORM_BYTES) {
        std::memcpy(s.searchText, token, static_cast<size_t>(byteCount) + 1);
        s.searchLength = byteCount;
    } else {
        store_string(s.searchText, &s.searchLength, token);
    }
    for (int i = 0; i <= s.searchLength; ++i) s.searchUpper[i] = upper_case(s.searchText[i]);
    s.searchPicture = picture;
    s.searchRegex = form == FORM_REGEX;
    s.searchBytes = form == FORM_BYTES;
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
    if (s.haveSearch && !s.searchRegex && !(s.singleColumn && !s.allHits && !s.backward) && blank_search_string(s)) {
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
