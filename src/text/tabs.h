#pragma once
// Tabs read from a file, and what saving gives back of them.
//
// A load expands the tabs of a file (stops every 8 columns). Saving gives
// back what the user did not change, by the record each expanded text gets
// (text/store.h):
// - kReadWithLeadingTabs: the line had tabs in its indentation; saving writes
//   its leading blanks as tabs at the stops (leading_tabs). A line read with
//   nothing but its indentation in tabs is given back as it was read by this
//   rule, so it needs no more than this mark.
// - any other line read with tabs keeps the text it was read with, and while
//   its text is unchanged, saving writes that.
// A change to a text ends that: the new text of a line that was read with
// tabs in its indentation gets kReadWithLeadingTabs, any other new text is
// saved as it is. The line operations of text/ hand the records on; a text
// moved from one line to another (SORT) keeps its record, and a copy of a
// text gets a copy of its record.

#include <cstddef>

#include "core/state.h"
#include "text/store.h"

namespace pled {

inline char* const kReadWithLeadingTabs = kMarkRecord;

// Expands the tabs of the text lines of the current item that a load has
// just read; the others stay as they are. Returns 0 or a MessageId (10 when
// lines were carried over, which then lose what they were read with; 1 out
// of memory).
MessageId expand_read_tabs();

// The leading blanks of a text of `length` characters as saving writes them
// for kReadWithLeadingTabs: `tabs` tabs, then the text from `restAt` on.
struct LeadingTabs {
    size_t tabs;
    size_t restAt;
};
LeadingTabs leading_tabs(const char* text, size_t length);

// For the line operations: `record` belonged to the text a line had, and
// `text` (a new text of the store) takes its place. The record goes to the
// new text when it reads the same, becomes kReadWithLeadingTabs when the line
// was read with tabs in its indentation, and is given back otherwise.
void pass_read_tabs(LineStore* store, char* record, char* text);

// The record a changed text gets from `record`, that of the text it was
// changed from (as pass_read_tabs gives it): kReadWithLeadingTabs or none.
char* record_after_change(const char* record);

// `copy` (a text of `to`) was made of `text` (a text of `from`): it gets a
// copy of the record of `text`, if any. Returns 0, or 1 when memory ran out
// (the copy is then without record).
MessageId copy_read_tabs(const LineStore* from, const char* text, LineStore* to, char* copy);

}  // namespace pled
