// The line commands that insert, delete, repeat, copy and move whole lines,
// and those that act on one line's role: MD, LR and LEX.
#include <cstring>

#include "core/command_queue.h"
#include "core/helpers.h"
#include "linecmds/handlers.h"
#include "linecmds/insert.h"
#include "linecmds/schedule.h"
#include "linecmds/table.h"
#include "text/lines.h"

namespace pled {
namespace {

void release_record_of(TextLine* line) { release_line_command(line_command(line)); }

// A handler that reports a problem on a line puts the cursor on it.
int problem_on(TextLine* line, MessageId id) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    item->cursorX = 0;
    return id;
}

void cursor_to_prefix_of(TextLine* line) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    item->cursorX = 0;
}

// Copies of the lines first to last, in order, go behind `after`; a copy has
// the text and the flags of its line. *lastCopy is the last copy made (after
// itself when none was). A failed insertion ends the copying: the copies made
// so far stay.
MessageId copy_lines_after(TextLine* first, TextLine* last, TextLine* after, TextLine** lastCopy) {
    *lastCopy = after;
    for (TextLine* line = first;; line = line->next) {
        if (MessageId failed = insert_line_after(*lastCopy, line->text, line->flags)) return failed;
        *lastCopy = (*lastCopy)->next;
        if (line == last) return MSG_NONE;
    }
}

bool lies_in(TextLine* line, TextLine* first, TextLine* last) {
    for (TextLine* walk = first;; walk = walk->next) {
        if (walk == line) return true;
        if (walk == last) return false;
    }
}

// C, CC, M and MM: to the first destination pending in the item.
int copy_or_move(TextLine* first, TextLine* last, bool move) {
    TextLine* destination = nullptr;
    const DestinationKind kind = find_destination(&destination);
    if (kind == DEST_NONE) return MSG_MOVE_COPY_PENDING;
    if (kind == DEST_OVERLAY || kind == DEST_OVERLAY_BLOCK) return overlay_lines(first, last, destination, kind, move);

    TextLine* end = last;
    skip_excluded_group(&end, false);
    // Nothing goes inside a run of excluded lines.
    TextLine* point = kind == DEST_AFTER ? destination : destination->prev;
    skip_excluded_group(&point, false);
    // A destination hidden inside the lines themselves (an excluded run that
    // was hidden over it) would make the lines their own neighbours.
    if (point != end && lies_in(point, first, end)) return problem_on(destination, MSG_LINE_COMMAND_CONFLICT);

    release_record_of(first);
    release_record_of(last);
    release_record_of(destination);
    if (!move) {
        TextLine* lastCopy = nullptr;
        const MessageId failed = copy_lines_after(first, end, point, &lastCopy);
        cursor_to_prefix_of(lastCopy);
        return failed ? failed : LC_TEXT_CHANGED;
    }
    if (point != end) move_lines_after(first, end, point);
    cursor_to_prefix_of(end);
    return LC_TEXT_CHANGED;
}

}  // namespace

int lc_nothing(TextLine*, TextLine*, int) { return LC_NOTHING; }


int lc_insert(TextLine* line, TextLine*, int count) {
    release_record_of(line);
    TextLine* firstNew = nullptr;
    int indent = 0;
    const MessageId failed = insert_empty_lines(line, count > 0 ? count : 1, &firstNew, &indent);
    if (firstNew) {
        // The cursor goes there once the command of the command line is done,
        // if this item is still the one shown.
        editor.insertCursorPlace = {editor.currentItem, firstNew, indent};
    }
    return failed ? failed : LC_TEXT_CHANGED;
}

int lc_delete(TextLine* first, TextLine* last, int) {
    skip_excluded_group(&last, false);
    delete_range(first, last);
    return LC_TEXT_CHANGED;
}

int lc_repeat(TextLine* first, TextLine* last, int count) {
    const int firstCount = line_command(first) ? line_command(first)->count : 0;
    const int lastCount = line_command(last) ? line_command(last)->count : 0;
    if (firstCount && lastCount && firstCount != lastCount) return problem_on(first, MSG_LINE_COMMAND_CONFLICT);
    release_record_of(first);
    release_record_of(last);
    skip_excluded_group(&last, false);
    const int times = lastCount ? lastCount : count ? count : 1;
    TextLine* point = last;
    MessageId failed = MSG_NONE;
    for (int i = 0; i < times && !failed; ++i) failed = copy_lines_after(first, last, point, &point);
    cursor_to_prefix_of(last->next);
    return failed ? failed : LC_TEXT_CHANGED;
}

int lc_copy(TextLine* first, TextLine* last, int) { return copy_or_move(first, last, false); }

int lc_move(TextLine* first, TextLine* last, int) { return copy_or_move(first, last, true); }

int lc_make_data(TextLine* line, TextLine*, int) {
    release_record_of(line);
    if (line->flags & ~(LINE_INFO | LINE_TABS)) return problem_on(line, MSG_NOT_VALID_ON_THIS_LINE);
    if (line->flags & LINE_TABS) {
        RingItem* item = editor.currentItem;
        TextLine* above = line->prev;
        if (MessageId failed = insert_line_after(above, item->tabsText ? item->tabsText : "", LINE_TEXT)) return failed;
        TextLine* fresh = above->next;
        // The new line takes the TABS line's place, also as the first line shown.
        delete_line(line);
        cursor_to_prefix_of(fresh);
        return LC_TEXT_CHANGED;
    }
    set_line_flags(line, LINE_TEXT, LINE_INFO);
    return LC_TEXT_CHANGED;
}

int lc_line_recall(TextLine* line, TextLine*, int count) {
    RingItem* item = editor.currentItem;
    release_record_of(line);
    // The INFO lines go behind the whole excluded run, as every line the
    // commands insert does.
    skip_excluded_group(&line, false);
    const int wanted = count > 0 ? count : 1;
    // Newest first, each directly under the LR line: the newest ends lowest.
    HistoryNode* slot = item->lineHistory->prev;
    MessageId failed = MSG_NONE;
    for (int read = 0, inserted = 0; read < HISTORY_SLOTS && inserted < wanted; ++read, slot = slot->prev) {
        if (!slot->text || !slot->text[0]) break;
        if ((failed = insert_line_after(line, slot->text, LINE_INFO)) != MSG_NONE) break;
        ++inserted;
    }
    editor.displayFlags |= REDRAW_ALL;
    return failed ? failed : LC_NOTHING;
}

int lc_line_execute(TextLine* line, TextLine*, int) {
    release_record_of(line);
    const int start = first_nonblank(line->text);
    if (start < 0) return LC_DISPLAY_CHANGED;
    // Carried out in this same Enter, after the command being taken now and
    // before the ones that follow it: the delimiter behind the text keeps its
    // last command from taking the rest of the command line as its operand.
    char queued[WORK_BUFFER_SIZE];
    const size_t length = strnlen(line->text + start, MAX_LINE);
    std::memcpy(queued, line->text + start, length);
    queued[length] = editor.delimiter;
    queued[length + 1] = '\0';
    if (MessageId failed = queue_command_text(queued)) return failed;
    return LC_DISPLAY_CHANGED;
}

}  // namespace pled
