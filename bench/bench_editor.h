#pragma once
// The one editor of the benchmark program. Every benchmark shares it: starting
// a second editor would reset the editor state under the first one's items.

#include "core/state.h"
#include "support/driver.h"

namespace pled::bench {

inline constexpr int kSmallLines = 1000;
inline constexpr int kLargeLines = 10000000;

struct GeneratedItems {
    RingItem* small;       // kSmallLines numbered lines of about 60 characters
    RingItem* large;       // kLargeLines of them
    TextLine* smallMiddle; // the line in the middle of each
    TextLine* largeMiddle;
};

// The editor (in EDIT mode), made on first use and ended at program exit.
test::EditorDriver& bench_editor();

// The two generated items, made on first use; the small one is current after.
GeneratedItems& generated_items();

// The generated item of that many lines made current, its middle line shown
// first and the cursor line.
RingItem* middle_of(int lines);

// The entry typed into the prefix area of `line` and checked as the cursor
// leaves it; the program stops when the check refuses it.
void type_entry(RingItem* item, TextLine* line, const char* entry);

// The pending line commands carried out; the program stops unless all of
// them ran without a message.
void run_entries(RingItem* item);

}  // namespace pled::bench
