// Hiding lines (X, XX, XU, XD) and showing some of a hidden run again (F, L, S).
#include "core/helpers.h"
#include "linecmds/handlers.h"
#include "linecmds/schedule.h"
#include "linecmds/table.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr uint32_t kShowable = LINE_TEXT | LINE_EXCLUDED | LINE_FLIST_ENTRY;

void put_cursor_on(TextLine* line) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    item->cursorX = 0;
}

// F and L stop at a pending command and at the end of the run.
bool shows(const TextLine* line) { return (line->flags & LINE_EXCLUDED) && !holds_command(line); }

int leading_blanks(const char* text) {
    int blanks = 0;
    while (text[blanks] == ' ') ++blanks;
    return blanks;
}

// XU and XD: the walk stops at the line whose first non-blank stands in the
// same column, unless that line begins with '#' and the starting one does not.
int exclude_to_matching(TextLine* line, bool upwards) {
    const int indent = first_nonblank(line->text);
    if (indent < 0) {
        put_cursor_on(line);
        return MSG_NOT_VALID_ON_THIS_LINE;
    }
    const char mark = line->text[indent];
    TextLine* stop = upwards ? line->prev : line->next;
    for (; !(stop->flags & (LINE_TOP | LINE_BOTTOM)); stop = upwards ? stop->prev : stop->next) {
        const char* text = stop->text;
        const int blanks = leading_blanks(text);
        if (blanks == indent && text[blanks] != '\0' && (text[blanks] != '#' || mark == '#')) break;
        if (holds_command(stop)) {
            put_cursor_on(stop);
            return MSG_LINE_COMMAND_CONFLICT;
        }
    }
    release_line_command(line_command(line));

    RingItem* item = editor.currentItem;
    bool shownInside = item->firstShown == stop;
    for (TextLine* walk = upwards ? line->prev : line->next; walk != stop; walk = upwards ? walk->prev : walk->next) {
        if (walk == item->firstShown) shownInside = true;
        set_line_flags(walk, LINE_EXCLUDED, 0);
    }
    if (shownInside) {
        TextLine* from = upwards ? stop : line;
        item->firstShown = from->prev ? from->prev : from;
    }
    return LC_DISPLAY_CHANGED;
}

}  // namespace

int lc_exclude(TextLine* first, TextLine* last, int) {
    release_line_command(line_command(first));
    for (TextLine* line = first;; line = line->next) {
        set_line_flags(line, LINE_EXCLUDED, 0);
        if (line == last) break;
    }
    release_line_command(line_command(last));
    return LC_DISPLAY_CHANGED;
}

int lc_show_first(TextLine* line, TextLine*, int count) {
    release_line_command(line_command(line));
    put_cursor_on(line);
    for (int n = count > 0 ? count : 1; n > 0 && shows(line); --n, line = line->next) {
        set_line_flags(line, 0, LINE_EXCLUDED);
    }
    return LC_DISPLAY_CHANGED;
}

int lc_show_last(TextLine* line, TextLine*, int count) {
    release_line_command(line_command(line));
    skip_excluded_group(&line, false);
    put_cursor_on(line);
    for (int n = count > 0 ? count : 1; n > 0 && shows(line); --n, line = line->prev) {
        set_line_flags(line, 0, LINE_EXCLUDED);
    }
    return LC_DISPLAY_CHANGED;
}

int lc_show_column(TextLine* line, TextLine*, int count) {
    release_line_command(line_command(line));
    put_cursor_on(line);
    if (!(line->flags & LINE_EXCLUDED)) return LC_DISPLAY_CHANGED;
    TextLine* end = line;
    skip_excluded_group(&end, false);

    int column = count > MAX_LINE ? MAX_LINE : count;
    bool emptyMatches = false;
    if (column == 0) {
        // One more than the smallest indentation of the run's non-blank lines.
        int smallest = -1;
        for (TextLine* walk = line;; walk = walk->next) {
            const int indent = (walk->flags & ~kShowable) ? -1 : first_nonblank(walk->text);
            if (indent >= 0 && (smallest < 0 || indent < smallest)) smallest = indent;
            if (walk == end) break;
        }
        column = smallest + 1;
        if (smallest < 0) {
            column = 1;
            emptyMatches = true;
        }
    }
    for (TextLine* walk = line;;) {
        TextLine* next = walk->next;
        const bool isEnd = walk == end;
        if (!(walk->flags & ~kShowable)) {
            const char* text = walk->text;
            const bool empty = text[0] == '\0';
            // Blank lines are never shown; empty ones only when nothing else could be.
            const bool matches = empty ? emptyMatches : first_nonblank(text) == column - 1;
            if (matches) set_line_flags(walk, 0, LINE_EXCLUDED);
        }
        if (isEnd) break;
        walk = next;
    }
    return LC_DISPLAY_CHANGED;
}

int lc_exclude_up(TextLine* line, TextLine*, int) { return exclude_to_matching(line, true); }

int lc_exclude_down(TextLine* line, TextLine*, int) { return exclude_to_matching(line, false); }

}  // namespace pled
