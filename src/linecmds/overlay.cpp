// Copy and move onto an overlay destination: the source lines are laid over
// the target lines, filling only the blanks of the targets and the columns
// past their ends.
#include <cstring>

#include "linecmds/handlers.h"
#include "linecmds/schedule.h"
#include "linecmds/table.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr uint32_t kPlainLine = LINE_TEXT | LINE_EXCLUDED;

bool is_plain(const TextLine* line) { return !(line->flags & ~kPlainLine); }

bool lies_in(const TextLine* line, TextLine* first, TextLine* last) {
    for (TextLine* walk = first;; walk = walk->next) {
        if (walk == line) return true;
        if (walk == last) return false;
    }
}

// The source lines taken in turn, and from the first one again as often as
// the targets need them; lines other than text lines are passed over.
struct SourceWalk {
    TextLine* first;
    TextLine* last;
    TextLine* next;  // null: past the last line
    TextLine* lastUsed;
    bool restarted;
};

TextLine* next_source(SourceWalk& walk) {
    for (;;) {
        if (!walk.next) {
            walk.restarted = true;
            walk.next = walk.first;
        }
        TextLine* line = walk.next;
        walk.next = line == walk.last ? nullptr : static_cast<TextLine*>(line->next);
        if (is_plain(line)) return walk.lastUsed = line;
        // A source without a single text line has nothing to lay over.
        if (line == walk.last && !walk.lastUsed) return nullptr;
    }
}

// Every source character lands where the target holds a blank or has ended;
// the other target characters stay.
MessageId lay_over(TextLine* source, TextLine* target, bool move) {
    if (move && begin_line_edit(source) != MSG_NONE) return MSG_RAN_OUT_OF_MEMORY;
    if (begin_line_edit(target) != MSG_NONE) return MSG_RAN_OUT_OF_MEMORY;
    RingItem* item = editor.currentItem;
    char* text = item->editBuffer;
    // The source is read from its own copy: it may be the line under edit.
    const char* from = source->text;
    const size_t length = strnlen(from, MAX_LINE);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == ' ' || text[i] == '\0') text[i] = from[i];
    }
    return commit_line_edit();
}

}  // namespace

int overlay_lines(TextLine* first, TextLine* last, TextLine* destination, int kind, bool move) {
    RingItem* item = editor.currentItem;
    TextLine* targetEnd = nullptr;
    const MessageId found = kind == DEST_OVERLAY
                                ? extend_by_count(destination, line_command(destination)->count, &targetEnd)
                                : find_block_end(destination, &targetEnd);
    if (found) return found;

    TextLine* partner = targetEnd;
    TextLine* sourceEnd = last;
    skip_excluded_group(&sourceEnd, false);
    skip_excluded_group(&targetEnd, false);
    // Lines hidden in a run can bring the two ranges together; then no line
    // may be laid over itself.
    if (lies_in(destination, first, sourceEnd) || lies_in(first, destination, targetEnd)) {
        item->cursorLine = destination;
        item->cursorX = 0;
        return MSG_LINE_COMMAND_CONFLICT;
    }
    release_line_command(line_command(first));
    release_line_command(line_command(last));
    release_line_command(line_command(destination));
    release_line_command(line_command(partner));
    const bool single = destination == targetEnd;

    SourceWalk walk{first, sourceEnd, first, nullptr, false};
    MessageId failed = MSG_NONE;
    bool overlaid = false;
    bool textChanged = false;
    for (TextLine* target = destination;; target = target->next) {
        const bool takes = !(target->flags & ~(kPlainLine | LINE_TABS)) && (single || !(target->flags & LINE_TABS));
        if (takes) {
            TextLine* source = next_source(walk);
            if (!source) break;
            if ((failed = lay_over(source, target, move)) != MSG_NONE) break;
            overlaid = true;
            // The tab positions change without the file being changed.
            if (!(target->flags & LINE_TABS)) textChanged = true;
        }
        if (target == targetEnd) break;
    }

    if (move && overlaid) {
        TextLine* deleteTo = walk.restarted ? sourceEnd : walk.lastUsed;
        for (TextLine* line = first;;) {
            TextLine* next = line->next;
            const bool end = line == deleteTo;
            delete_line(line);
            if (end) break;
            line = next;
        }
        textChanged = true;
    }
    item->cursorLine = targetEnd;
    item->cursorX = 0;
    if (failed) return failed;
    return textChanged ? LC_TEXT_CHANGED : LC_DISPLAY_CHANGED;
}

}  // namespace pled
