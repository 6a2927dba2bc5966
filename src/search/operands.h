#pragma once
// The operand language shared by FIND, CHANGE, X, RFIND, RCHANGE and DELETE:
// the search and replacement strings, the option words, the column bounds and
// the label ranges. Everything is kept in editor.search.

#include "core/state.h"

namespace pled {

enum SearchKind : int { SEARCH_FIND = 0, SEARCH_CHANGE = 1 };
enum SearchStringKind : int { STRING_SEARCH = 0, STRING_REPLACE = 1 };

// The flags every FIND, CHANGE, X, RFIND, RCHANGE and DELETE clears before it
// reads its operand: where to start, ALL, X ALL and the first change seen.
void clear_search_start();

// Takes one string off the operand at *cursor (which then points at the rest)
// and stores it as the search string or the replacement. `allowAll` lets a
// word beginning with ALL stand for X ALL. Returns 0 or 15.
MessageId parse_search_string(char** cursor, int which, bool allowAll);

// Sets the option fields from the words of `rest`. Without `fullCheck` (DELETE)
// only the words and the combinations are checked. `kind` tells whether the
// command changes text. Returns 0 or 15, 17 or 21.
MessageId parse_search_options(char* rest, bool fullCheck, int kind);

// What find_label_range makes of the two labels and the start line.
enum LabelRange : int {
    RANGE_LABEL_NOT_FOUND = 0,  // the labels were not both found
    RANGE_ONE_LABEL = 1,        // only the first label is given
    RANGE_NO_LABELS = 2,        // no labels, and no start line was given
    RANGE_HOLDS_START = 3,      // the range holds the start line, or no start line was given
    RANGE_AFTER_START = 4,      // the start line lies before the range
    RANGE_BEFORE_START = 5,     // the start line lies after the range
};

// The lines between two labels. *before and *after are the lines just
// outside the range (the markers when there are no labels).
LabelRange find_label_range(const char* first, const char* second, const TextLine* start, TextLine** before,
                            TextLine** after);

// The first line, in line order, whose label begins with `word` (a '.' and
// what follows, upper-cased); null when none has.
TextLine* locate_label_line(const char* word);

}  // namespace pled
