#include "linecmds/global.h"

#include <string_view>

#include "linecmds/schedule.h"
#include "linecmds/table.h"
#include "text/lines.h"
#include "text/tabs.h"

namespace pled {
namespace {

// The line-list operations and the mode check work on the current item. The
// other item of a transfer is made current for them while they run; the item
// in which Enter was pressed is current again when the guard goes.
class KeepCurrentItem {
public:
    KeepCurrentItem() : kept_(editor.currentItem) {}
    explicit KeepCurrentItem(RingItem* item) : kept_(editor.currentItem) { editor.currentItem = item; }
    ~KeepCurrentItem() { editor.currentItem = kept_; }
    KeepCurrentItem(const KeepCurrentItem&) = delete;
    KeepCurrentItem& operator=(const KeepCurrentItem&) = delete;

private:
    RingItem* kept_;
};

// The global family: a name beginning with G; its second letter is the role,
// A the destination, C a copy, M a move.
char global_role(int row) {
    const std::string_view name = lineCommandTable[row].name;
    return name.size() >= 2 && name[0] == 'G' ? name[1] : '\0';
}
bool is_global(int row) { return global_role(row) != '\0'; }
bool is_global_target(int row) { return global_role(row) == 'A'; }
bool is_global_source(int row) { return is_global(row) && !is_global_target(row); }

struct Partner {
    RingItem* item = nullptr;
    LineCommand* record = nullptr;
};

// The ring from the current item rightwards round to it again, each item's
// entries in line order; the first that fits ends the search.
Partner find_partner(bool (*fits)(int row)) {
    RingItem* start = editor.currentItem;
    RingItem* item = start;
    do {
        for (LineCommand* record = item->lineCommands; record; record = record->next) {
            if (fits(record->command)) return {item, record};
        }
        item = item->next;
    } while (item != start);
    return {};
}

bool lies_in(const TextLine* line, const TextLine* first, const TextLine* last) {
    for (const TextLine* walk = first;; walk = walk->next) {
        if (walk == line) return true;
        if (walk == last) return false;
    }
}

int problem_on(RingItem* item, TextLine* line, MessageId id) {
    item->cursorLine = line;
    item->cursorX = 0;
    return id;
}

// A file-list row that goes into a text becomes a text line; every other flag
// goes with the line, its exclusion too.
uint32_t flags_in(const RingItem* target, uint32_t flags) {
    if (target->listSpec || !(flags & LINE_FLIST_ENTRY)) return flags;
    return (flags & ~LINE_FLIST_ENTRY) | LINE_TEXT;
}

// The lines first to last of `source` go behind `destination` (the GA line)
// of `target`; with `move` they leave the source. Each line leaves only once
// its copy stands in the target, so that a failed copy ends the move with
// every line in exactly one of the two items.
int transfer(RingItem* source, TextLine* first, TextLine* last, bool move, RingItem* target,
             TextLine* destination) {
    KeepCurrentItem keep;
    if (target->listSpec && !source->listSpec) return MSG_TEXT_TO_FLIST_INVALID;

    editor.currentItem = source;
    if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    TextLine* end = last;
    skip_excluded_group(&end, false);
    editor.currentItem = target;
    if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    // Nothing goes inside a run of excluded lines.
    TextLine* point = destination;
    skip_excluded_group(&point, false);
    // A GA hidden in an excluded run among the lines themselves would make
    // them their own neighbours.
    if (source == target && point != end && lies_in(point, first, end)) {
        return problem_on(target, destination, MSG_LINE_COMMAND_CONFLICT);
    }

    editor.displayFlags |= REDRAW_ALL;
    editor.currentItem = source;
    drop_marking_in_current_item();
    source->cursorX = 0;
    source->savedHeldMessageId = MSG_NONE;
    if (move) source->itemFlags |= ITEM_MODIFIED;
    release_line_command(line_command(first));
    release_line_command(line_command(last));

    editor.currentItem = target;
    drop_marking_in_current_item();
    target->cursorX = 0;
    target->savedHeldMessageId = MSG_NONE;
    target->itemFlags |= ITEM_MODIFIED;
    release_line_command(line_command(destination));
    target->cursorLine = point;

    if (move && source == target) {
        // Within one item the lines are relinked, labels and all, as MM does.
        if (point != end) move_lines_after(first, end, point);
        target->cursorLine = end;
        return LC_DISPLAY_CHANGED;
    }

    TextLine* inserted = point;
    MessageId failed = MSG_NONE;
    for (TextLine* line = first;;) {
        const bool atEnd = line == end;
        TextLine* next = line->next;
        editor.currentItem = target;
        failed = insert_line_after(inserted, line->text, flags_in(target, line->flags));
        if (!failed && source != target) {
            // The copy is saved as its line would be in the file it came from.
            failed = copy_read_tabs(source->store, line->text, target->store, inserted->next->text);
            if (failed) delete_line(inserted->next);
        }
        if (failed) break;
        inserted = inserted->next;
        if (move) {
            editor.currentItem = source;
            delete_line(line);
        }
        if (atEnd) break;
        line = next;
    }
    target->cursorLine = inserted;
    return failed ? failed : LC_DISPLAY_CHANGED;
}

}  // namespace

int lc_global_source(TextLine* first, TextLine* last, int) {
    const bool move = global_role(line_command(first)->command) == 'M';
    const Partner target = find_partner(is_global_target);
    if (!target.record) return MSG_MOVE_COPY_PENDING;
    TextLine* destination = target.record->line;
    {
        KeepCurrentItem seen(target.item);
        if (MessageId refusal = check_mode(target.record->command)) {
            return problem_on(target.item, destination, refusal);
        }
    }
    return transfer(editor.currentItem, first, last, move, target.item, destination);
}

int lc_global_target(TextLine* line, TextLine*, int) {
    const Partner source = find_partner(is_global_source);
    if (!source.record) return MSG_MOVE_COPY_PENDING;
    const int row = source.record->command;
    TextLine* first = source.record->line;
    TextLine* last = nullptr;
    {
        KeepCurrentItem seen(source.item);
        if (MessageId refusal = check_mode(row)) return problem_on(source.item, first, refusal);
        const MessageId broken = row_shape(row) == SHAPE_BLOCK ? find_block_end(first, &last)
                                                               : extend_by_count(first, source.record->count, &last);
        if (broken) return broken;
    }
    return transfer(source.item, first, last, global_role(row) == 'M', editor.currentItem, line);
}

void clear_global_commands() {
    editor.heldMessageId = MSG_NONE;
    RingItem* start = editor.currentItem;
    if (!start) return;
    KeepCurrentItem keep;
    RingItem* item = start;
    do {
        editor.currentItem = item;
        bool cleared = false;
        for (LineCommand* record = item->lineCommands; record;) {
            LineCommand* next = record->next;
            if (is_global(record->command)) {
                // A command typed over a label gives the label back.
                release_line_command(record);
                cleared = true;
            }
            record = next;
        }
        if (cleared) {
            item->itemFlags |= ITEM_PREFIX_TOUCHED;
            item->savedHeldMessageId = any_line_commands() ? MSG_LINE_COMMAND_PENDING : MSG_NONE;
        }
        item = item->next;
    } while (item != start);
    editor.displayFlags |= REDRAW_ALL;
}

}  // namespace pled
