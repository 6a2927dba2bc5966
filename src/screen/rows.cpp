// The text rows of the panel: one row per line, or per run of excluded lines.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/helpers.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "screen/rows.h"
#include "text/characters.h"
#include "text/lines.h"

namespace pled {
namespace {

// Screen row of a corner line that is not in view: above or below it. The
// below value lies past any console, however tall.
constexpr int kAboveView = 0;
constexpr int kBelowView = 1 << 30;

constexpr char kExcludedPrefix[] = "-XCLD- ";
constexpr char kColsPrefix[] = "-COLS- ";
constexpr char kTabsPrefix[] = "-TABS- ";
constexpr char kInfoPrefix[] = ">INFO> ";
constexpr char kPlainPrefix[] = "------ ";
constexpr char kExcludedCount[] = " 0000000 Line(s) Excluded ";
constexpr int kExcludedCountLength = sizeof kExcludedCount - 1;
constexpr int kExcludedCountDigits = 7;

// Where the marked area stood when it was last located, and for which view.
struct MarkRows {
    RingItem* item;
    TextLine* firstShown;
    TextLine* firstLine;
    TextLine* lastLine;
    int firstRow;
    int lastRow;
    uint32_t forgetCount;
};
MarkRows markRows{};

// Where the marked area stood against the first shown line when it was
// last located. The ordering of lines does not change while an area is
// marked (deleting or moving lines drops the marking), so a later view only
// has to walk as far as that line to know its own place.
struct MarkPlace {
    RingItem* item;
    TextLine* firstLine;
    TextLine* lastLine;
    TextLine* shown;
    bool firstAbove;
    bool lastAbove;
    uint32_t forgetCount;
};
MarkPlace markPlace{};

bool mark_in_text() {
    return editor.markedItem && editor.markedItem == editor.currentItem &&
           editor.markKind != MARK_COMMAND_LINE;
}

TextLine* mark_first_line() { return editor.markCorners[editor.markFirst & 1].line; }
TextLine* mark_last_line() { return editor.markCorners[editor.markLast & 1].line; }

bool mark_rows_current() {
    const RingItem* item = editor.currentItem;
    return markRows.forgetCount == editor.forgetCount && markRows.item == item &&
           markRows.firstShown == item->firstShown && markRows.firstLine == mark_first_line() &&
           markRows.lastLine == mark_last_line();
}

// Does the marked area begin above the first shown line, or lie above it
// entirely? Walk away from that line in both directions at once until a
// corner line, or the line shown first when the area was last located, is
// met: the walk costs the distance to the nearest of them, not the length
// of the file. Going up, the last corner met first means the whole area lies
// above; the first corner that it begins above. Going down, the first corner
// means it begins in or below the view; the last corner that it begins above.
void find_mark_place(RingItem* item, bool* firstAbove, bool* lastAbove) {
    TextLine* first = mark_first_line();
    TextLine* last = mark_last_line();
    TextLine* shown = item->firstShown;
    const bool known = markPlace.forgetCount == editor.forgetCount && markPlace.item == item &&
                       markPlace.firstLine == first && markPlace.lastLine == last;
    TextLine* shownBefore = known ? markPlace.shown : nullptr;
    *firstAbove = *lastAbove = false;
    TextLine* up = shown ? shown->prev : nullptr;
    TextLine* down = shown;
    while (up || down) {
        if (up) {
            if (up == last) {
                *firstAbove = *lastAbove = true;
                break;
            }
            if (up == first) {
                *firstAbove = true;
                break;
            }
            if (up == shownBefore) {
                *firstAbove = markPlace.firstAbove;
                *lastAbove = markPlace.lastAbove;
                break;
            }
            up = up->prev;
        }
        if (down) {
            if (down == first) break;
            if (down == last) {
                *firstAbove = true;
                break;
            }
            if (down == shownBefore) {
                *firstAbove = markPlace.firstAbove;
                *lastAbove = markPlace.lastAbove;
                break;
            }
            down = down->next;
        }
    }
    markPlace = MarkPlace{item, first, last, shown, *firstAbove, *lastAbove, editor.forgetCount};
}

// True when `target` is one of the lines from `first` to `last` (a row).
bool row_holds(TextLine* first, TextLine* last, TextLine* target) {
    if (target == first || target == last) return true;
    // Only an excluded line can lie inside a run of excluded lines.
    if (first == last || !target || !(target->flags & LINE_EXCLUDED)) return false;
    for (TextLine* line = first; line && line != last; line = line->next) {
        if (line == target) return true;
    }
    return false;
}

void fill_blanks(char* out, int count) {
    if (count > 0) std::memset(out, ' ', static_cast<size_t>(count));
}

void compose_prefix(char* out, const TextLine* line, const char* fallback) {
    if (line_command(line)) {
        const char* typed = line_command(line)->prefixText;
        for (int i = 0; i < PREFIX_WIDTH; ++i) out[i] = typed[i] ? typed[i] : ' ';
    } else {
        std::memcpy(out, fallback, PREFIX_WIDTH);
    }
}

// Column numbers that are multiples of 10 show their tens digit, other
// multiples of 5 a plus sign, all others a dash.
void compose_ruler(char* out, int width, int offset) {
    for (int i = 0; i < width; ++i) {
        const long column = static_cast<long>(offset) + i + 1;
        if (column % 10 == 0) {
            out[i] = static_cast<char>('0' + (column / 10) % 10);
        } else if (column % 5 == 0) {
            out[i] = '+';
        } else {
            out[i] = '-';
        }
    }
}

// A dash at every third column and the count of the run at the right end;
// a count of more digits than the label's zeros is written whole, the
// label growing to the left.
void compose_excluded(char* out, int width, int count) {
    for (int i = 0; i < width; ++i) out[i] = i % 3 == 0 ? '-' : ' ';
    const unsigned long lines = static_cast<unsigned long>(count < 0 ? 0 : count);
    const int digits = std::max(count_digits(lines), kExcludedCountDigits);
    char label[kExcludedCountLength + 16];
    label[0] = ' ';
    format_number(label + 1, lines, digits, false);
    std::memcpy(label + 1 + digits, kExcludedCount + 1 + kExcludedCountDigits,
                kExcludedCountLength - 1 - kExcludedCountDigits);
    const int length = kExcludedCountLength + digits - kExcludedCountDigits;
    const int start = width - length;
    for (int i = 0; i < length; ++i) {
        if (start + i >= 0) out[start + i] = label[i];
    }
}

// The span of the marked area on `row`; none when the row lies outside it.
int mark_spans(int row, HighlightSpan* spans, int offset) {
    if (!mark_in_text()) return 0;
    if (!mark_rows_current()) locate_mark_rows();
    if (row < markRows.firstRow || row > markRows.lastRow) return 0;
    const long unbounded = static_cast<long>(offset) + editor.textWidth;
    long from = 0;
    long to = unbounded;
    const bool singleLine = markRows.firstLine == markRows.lastLine;
    if (editor.markKind == MARK_RECTANGLE || singleLine) {
        from = editor.markLeft;
        to = editor.markRight;
    } else {
        const bool onFirst = row == markRows.firstRow;
        const bool onLast = row == markRows.lastRow;
        if (onFirst && !onLast) from = editor.markCorners[editor.markFirst & 1].column;
        if (onLast && !onFirst) to = editor.markCorners[editor.markLast & 1].column;
    }
    spans[0] = text_columns_span(from, to, offset);
    return 1;
}

int found_spans(const RingItem* item, const TextLine* line, HighlightSpan* spans, int offset) {
    if (!item->foundLine || item->foundLine != line || item->foundLength <= 0) return 0;
    spans[0] = text_columns_span(item->foundColumn,
                                 static_cast<long>(item->foundColumn) + item->foundLength - 1, offset);
    return 1;
}

// The shapes of the cells of the row being written: which cells of the text
// area begin a character shown as such, and which are its filler.
std::vector<uint8_t> rowShapes;

// Works out the shapes of the text area of rowBuffer, whose first `lead`
// cells continue a character begun left of the view. False when every cell
// shows its byte's glyph anyway (a row of ASCII), or there is no room for
// the shapes (memory ran out: the row shows its bytes).
bool shape_text_area(int lead) {
    const int width = editor.screenWidth;
    const char* buffer = editor.rowBuffer;
    int i = PREFIX_WIDTH + lead;
    // ASCII, eight bytes at a time.
    for (uint64_t word = 0; i + 8 <= width; i += 8) {
        std::memcpy(&word, buffer + i, sizeof word);
        if (word & 0x8080808080808080u) break;
    }
    while (i < width && static_cast<unsigned char>(buffer[i]) < 0x80) ++i;
    if (i >= width && lead == 0) return false;
    try {
        if (rowShapes.size() < static_cast<size_t>(width)) rowShapes.resize(static_cast<size_t>(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // rowBuffer holds the bytes after the row, up to a zero: a character
    // cut by the right edge is known.
    return shape_cells(buffer + PREFIX_WIDTH, width - PREFIX_WIDTH, lead, rowShapes.data() + PREFIX_WIDTH);
}

}  // namespace

int continued_bytes(const char* text, int offset) {
    if (!editor.charsetUtf8 || !text || offset <= 0 || !text[offset]) return 0;
    const int start = character_start(text, offset + 1, offset);
    return start < offset ? start + shown_character(text + start).length - offset : 0;
}

int copy_from_offset(char* out, int width, const char* text, int offset) {
    int filled = 0;
    int lead = 0;
    if (text) {
        int skipped = 0;
        while (skipped < offset && text[skipped]) ++skipped;
        if (skipped == offset) {
            const char* from = text + offset;
            while (filled < width && from[filled]) {
                out[filled] = from[filled];
                ++filled;
            }
            lead = continued_bytes(text, offset);
            // The bytes of a character cut by the right edge; rowBuffer has
            // room for them and a terminating zero.
            int after = 0;
            if (filled == width) {
                for (; after < 3 && from[filled + after]; ++after) out[width + after] = from[filled + after];
            }
            out[width + after] = '\0';
        }
    }
    if (filled < width) out[width] = '\0';
    fill_blanks(out + filled, width - filled);
    return lead;
}

HighlightSpan text_columns_span(long first, long last, int offset) {
    long from = first - offset + PREFIX_WIDTH;
    long to = last - offset + PREFIX_WIDTH + 1;
    if (from < PREFIX_WIDTH) from = PREFIX_WIDTH;
    if (to > editor.screenWidth) to = editor.screenWidth;
    if (to <= from) return {0, 0};
    return {static_cast<int>(from), static_cast<int>(to)};
}

void write_composed_row(int row, ColourElement prefixFg, ColourElement prefixBg, ColourElement baseFg,
                        ColourElement baseBg, HighlightSpan* spans, int spanCount, int lead) {
    const char* buffer = editor.rowBuffer;
    const int width = editor.screenWidth;
    write_cells(0, row, buffer, PREFIX_WIDTH < width ? PREFIX_WIDTH : width, prefixFg, prefixBg);
    const uint8_t* shapes = editor.charsetUtf8 && shape_text_area(lead) ? rowShapes.data() : nullptr;
    auto write_run = [&](int from, int to, ColourElement fg, ColourElement bg) {
        if (shapes) {
            write_shaped_cells(from, row, buffer + from, shapes + from, to - from, fg, bg);
        } else {
            write_cells(from, row, buffer + from, to - from, fg, bg);
        }
    };
    // Highlights may overlap (a found string inside the marked area): order
    // them and join the overlapping ones, so every cell is written once. A
    // highlight covers the whole of every character it touches.
    int count = 0;
    for (int i = 0; i < spanCount; ++i) {
        HighlightSpan span = spans[i];
        if (span.to <= span.from) continue;
        if (shapes) {
            while (span.from > PREFIX_WIDTH && shapes[span.from] == CELL_FILLER) --span.from;
            while (span.to < width && shapes[span.to] == CELL_FILLER) ++span.to;
        }
        spans[count++] = span;
    }
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && spans[j].from < spans[j - 1].from; --j) {
            HighlightSpan swap = spans[j];
            spans[j] = spans[j - 1];
            spans[j - 1] = swap;
        }
    }
    int column = PREFIX_WIDTH;
    for (int i = 0; i < count; ++i) {
        int from = spans[i].from;
        int to = spans[i].to;
        while (i + 1 < count && spans[i + 1].from <= to) {
            if (spans[i + 1].to > to) to = spans[i + 1].to;
            ++i;
        }
        if (from < column) from = column;
        if (to <= from) continue;
        if (from > column) write_run(column, from, baseFg, baseBg);
        write_run(from, to, TXHIFG, TXHIBG);
        column = to;
    }
    if (column < width) write_run(column, width, baseFg, baseBg);
}

void locate_mark_rows() {
    RingItem* item = editor.currentItem;
    markRows = MarkRows{};
    if (!item || !mark_in_text()) {
        markPlace = MarkPlace{};
        return;
    }
    markRows.item = item;
    markRows.forgetCount = editor.forgetCount;
    markRows.firstShown = item->firstShown;
    markRows.firstLine = mark_first_line();
    markRows.lastLine = mark_last_line();
    markRows.firstRow = markRows.lastRow = kBelowView;
    TextLine* first = markRows.firstLine;
    TextLine* last = markRows.lastLine;

    bool firstAbove = false;
    bool lastAbove = false;
    find_mark_place(item, &firstAbove, &lastAbove);
    if (lastAbove) {
        markRows.firstRow = markRows.lastRow = kAboveView;
        return;
    }
    if (firstAbove) markRows.firstRow = kAboveView;

    // The rows of the corner lines that are drawn, walking the rows as
    // drawing does (a run of excluded lines is one row).
    const uint8_t seen = editor.displayFlags & CURSOR_LINE_SEEN;
    TextLine* line = item->firstShown;
    for (int row = 2; row < editor.lastRow && line; ++row) {
        TextLine* end = line;
        skip_excluded_group(&end, false);
        if (markRows.firstRow == kBelowView && row_holds(line, end, first)) markRows.firstRow = row;
        if (row_holds(line, end, last)) {
            markRows.lastRow = row;
            break;
        }
        line = end->next;
    }
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~CURSOR_LINE_SEEN) | seen);
}

void blank_text_rows(int row) {
    fill_blanks(editor.rowBuffer, editor.screenWidth);
    for (; row < editor.lastRow; ++row) write_cells(0, row, editor.rowBuffer, editor.screenWidth, TRIMBG, TRIMBG);
}

void draw_row(TextLine** reference, int row, bool asCursorLine) {
    RingItem* item = editor.currentItem;
    if (!item || !editor.rowBuffer || row < 2 || row >= editor.lastRow) return;
    TextLine* line = reference ? *reference : nullptr;
    char* out = editor.rowBuffer;
    const int width = editor.textWidth;
    char* text = out + PREFIX_WIDTH;
    const int offset = item->columnOffset;
    if (!line) {
        fill_blanks(out, editor.screenWidth);
        write_cells(0, row, out, editor.screenWidth, TRIMBG, TRIMBG);
        return;
    }

    HighlightSpan spans[2];
    int spanCount = 0;
    int lead = 0;
    ColourElement prefixFg = LCHIFG;
    ColourElement textFg = TRIMFG;
    const uint32_t flags = line->flags;
    if (flags & LINE_EXCLUDED) {
        // One row for the whole run; the reference moves to its last line so
        // that the caller goes on after the run.
        TextLine* end = line;
        const int count = skip_excluded_group(&end, false);
        if (!asCursorLine && reference) *reference = end;
        compose_prefix(out, line, kExcludedPrefix);
        compose_excluded(text, width, count);
        spanCount = mark_spans(row, spans, offset);
    } else if (flags & LINE_COLS) {
        compose_prefix(out, line, kColsPrefix);
        compose_ruler(text, width, offset);
        spanCount = mark_spans(row, spans, offset);
    } else if (flags & LINE_TABS) {
        compose_prefix(out, line, kTabsPrefix);
        lead = copy_from_offset(text, width, item->tabsText, offset);
    } else if (flags & LINE_INFO) {
        compose_prefix(out, line, kInfoPrefix);
        lead = copy_from_offset(text, width, line->text, offset);
        spanCount = mark_spans(row, spans, offset);
        spanCount += found_spans(item, line, spans + spanCount, offset);
    } else if (flags & (LINE_TOP | LINE_BOTTOM)) {
        // The markers are not scrolled with the text.
        if (!line_command(line)) prefixFg = LCMDFG;
        compose_prefix(out, line, kPlainPrefix);
        lead = copy_from_offset(text, width, line->text, 0);
    } else {
        if (!line_command(line)) prefixFg = LCMDFG;
        compose_prefix(out, line, kPlainPrefix);
        lead = copy_from_offset(text, width, line->text, offset);
        if (asCursorLine) {
            textFg = LCHIFG;
        } else {
            textFg = flags & LINE_FLIST_ENTRY ? FLSTFG : TEXTFG;
        }
        spanCount = mark_spans(row, spans, offset);
        spanCount += found_spans(item, line, spans + spanCount, offset);
    }
    write_composed_row(row, prefixFg, LCMDBG, textFg, TEXTBG, spans, spanCount, lead);
}

}  // namespace pled
