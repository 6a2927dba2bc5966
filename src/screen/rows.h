#pragma once
// Composing and writing the rows of the panel; used inside the screen folder.

#include "core/state.h"

namespace pled {

// A run of screen columns [from, to) drawn in the highlight colours.
struct HighlightSpan {
    int from;
    int to;
};

// Writes the row composed in rowBuffer: the prefix area in its colours, the
// rest in the base colours except the highlighted spans. One write per run.
// Where the text is shown as UTF-8, the text area's characters are shown as
// such (its first `lead` cells continue a character begun left of the view),
// and a highlight covers whole characters.
void write_composed_row(int row, ColourElement prefixFg, ColourElement prefixBg, ColourElement baseFg,
                        ColourElement baseBg, HighlightSpan* spans, int spanCount, int lead);

// The span of screen columns that shows text columns first to last (both
// included) when the text area starts at text column `offset`; clipped to
// the text area, empty when nothing of it is visible.
HighlightSpan text_columns_span(long first, long last, int offset);

// `width` characters of `text` from index `offset`, blanks past its end, for
// the text area of rowBuffer; the bytes that follow stand after them, so that
// a character cut by the right edge is still known. Returns how many of the
// first cells continue a character that begins before `offset` (0 where the
// text is not shown as UTF-8).
int copy_from_offset(char* out, int width, const char* text, int offset);

// How many bytes from text[offset] continue a character that begins before
// it (0 where the text is not shown as UTF-8); `text` holds `offset` bytes
// or more.
int continued_bytes(const char* text, int offset);

// Works out where the marked area of the current item stands against the
// view: above it, below it, or on which rows its corner lines are drawn.
void locate_mark_rows();

// Fills the text rows from `row` to the last text row with blanks.
void blank_text_rows(int row);

}  // namespace pled
