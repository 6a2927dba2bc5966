#pragma once
// The handlers of the line-command table, called by the scheduler as
// handler(first line, last line, count). Used inside the linecmds folder.

#include "core/state.h"

namespace pled {

// Destinations and labels: they do nothing themselves and stay pending.
int lc_nothing(TextLine* first, TextLine* last, int count);
// A row whose command is not part of the editor yet.

// Inserting, deleting, repeating, copying and moving lines.
int lc_insert(TextLine* first, TextLine* last, int count);
int lc_delete(TextLine* first, TextLine* last, int count);
int lc_repeat(TextLine* first, TextLine* last, int count);
int lc_copy(TextLine* first, TextLine* last, int count);
int lc_move(TextLine* first, TextLine* last, int count);
int lc_make_data(TextLine* first, TextLine* last, int count);
int lc_line_recall(TextLine* first, TextLine* last, int count);
int lc_line_execute(TextLine* first, TextLine* last, int count);

// Excluding and showing lines.
int lc_exclude(TextLine* first, TextLine* last, int count);
int lc_show_first(TextLine* first, TextLine* last, int count);
int lc_show_last(TextLine* first, TextLine* last, int count);
int lc_show_column(TextLine* first, TextLine* last, int count);
int lc_exclude_up(TextLine* first, TextLine* last, int count);
int lc_exclude_down(TextLine* first, TextLine* last, int count);

// File lists: DEL and DDEL, V and VV, E and EE.
int lc_file_delete(TextLine* first, TextLine* last, int count);
int lc_file_browse(TextLine* first, TextLine* last, int count);
int lc_file_edit(TextLine* first, TextLine* last, int count);

// Reshaping lines: text flow, join, split, case, shifts, TABS and COLS.
int lc_text_flow(TextLine* first, TextLine* last, int count);
int lc_text_flow_full(TextLine* first, TextLine* last, int count);
int lc_join(TextLine* first, TextLine* last, int count);
int lc_text_split(TextLine* first, TextLine* last, int count);
int lc_lower_case(TextLine* first, TextLine* last, int count);
int lc_upper_case(TextLine* first, TextLine* last, int count);
int lc_shift_right(TextLine* first, TextLine* last, int count);
int lc_shift_left(TextLine* first, TextLine* last, int count);
int lc_tabs_line(TextLine* first, TextLine* last, int count);
int lc_cols_line(TextLine* first, TextLine* last, int count);

// SAA: a word of the line started with the program of its launch rule.
int lc_start_application(TextLine* first, TextLine* last, int count);

// The copy and move of lines onto an overlay destination (O or OO).
int overlay_lines(TextLine* first, TextLine* last, TextLine* destination, int kind, bool move);

}  // namespace pled
