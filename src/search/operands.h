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

// The lines between two labels. Result: 0 the labels were not both found,
// 1 only the first label is given, 2 no labels (no start line), 3 the range
// holds the start line or no start line was given, 4 the start line lies
// before the range, 5 after it. *before and *after are the lines just outside
// the range (the markers when there are no labels).
int find_label_range(const char* first, const char* second, const TextLine* start, TextLine** before,
                     TextLine** after);

// The first line, in line order, whose label begins with `word` (a '.' and
// what follows, upper-cased); null when none has.
TextLine* locate_label_line(const char* word);

}  // namespace pled
