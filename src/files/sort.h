#pragma once
// Sorting the lines of an item by up to ten column keys. Only the texts move:
// each line keeps its place, its flags, its label and its prefix entry, and
// takes the text that sorts into its place.

#include <cstddef>

#include "core/messages.h"
#include "core/state.h"

namespace pled {

inline constexpr int SORT_MAX_KEYS = 10;
inline constexpr int SORT_WHOLE_LINE = LINE_BUFFER;  // the end of a key that runs to the end of any line

struct SortKey {
    int first;        // first column, from 0
    int end;          // the column after the last
    bool descending;
};

enum SortFilter : int { SORT_ALL_LINES = 0, SORT_EXCLUDED_ONLY = 1, SORT_SHOWN_ONLY = 2 };

struct SortRequest {
    SortKey keys[SORT_MAX_KEYS];
    int keyCount;
    bool caseless;
    int filter;          // SortFilter
    TextLine* first;     // the range, both included; the whole item when null
    TextLine* last;
};

// Sorts the lines of the range that are text lines or file-list rows
// (excluded or not, as the filter says); INFO, TABS and COLS lines and the
// markers keep their texts. Equal lines keep their order. The item is marked
// modified when a line got another text. Returns 0 or 1 (memory ran out: the
// lines are as they were).
MessageId sort_lines(const SortRequest& request);

// Test-only: runs of `lines` lines (at most 65536; 0: as many), so that a
// sort of a few lines is split and merged as a large one is.
void force_sort_run_lines(size_t lines);

// The keys of a file-list sort: the folders first, last or mixed as SORTDIR
// says, then the date, the size, and always the path; all without regard to
// case. `descending` turns all but the folder key.
void file_list_keys(SortRequest* request, bool byDate, bool bySize, bool descending);

// A file list sorted by path, as it is when it is made.
MessageId sort_file_list();

// Compares two texts by the keys: below 0 when a sorts before b, 0 when the
// keys see no difference, above 0 after. A text that ends within a key is
// compared as if blanks followed it, so the comparison is one consistent
// order whatever bytes the texts hold.
int compare_by_keys(const char* a, const char* b, const SortKey* keys, int keyCount, bool caseless);

}  // namespace pled
