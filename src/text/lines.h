#pragma once
// The line list of a ring item. Every change to an item's lines goes through
// these operations; they keep lineCount, the marked area and the line-command
// list right, and a line they delete is first let go of by everything that
// holds it (forget_line). They work on the current item.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/state.h"

namespace pled {

extern const char kTopLineText[];
extern const char kBottomLineText[];
extern const char kTopListText[];
extern const char kBottomListText[];
// The text of a line-history slot that holds nothing yet; shared, never freed.
extern const char kNoHistoryText[4];

// The prefix entry of a line (a label or a pending line command), or null.
// Few lines have one: they stand in a table of the item's store, and a bit of
// the node says which lines are in it.
LineCommand* find_line_command(const TextLine* line);
inline LineCommand* line_command(const TextLine* line) {
    return line->has_line_command() ? find_line_command(line) : nullptr;
}
// Gives the line the entry (null: none). Returns 0, or 1 when memory ran out
// (the line then keeps what it had).
MessageId set_line_command(TextLine* line, LineCommand* record);

// The number the item's recovery file knows a line by (0: none). The numbers
// stand in tables of the store, one for each block of nodes, made when a line
// of that block first gets one, so that only journalled items pay for them.
uint32_t journal_id(const TextLine* line);
// False when memory ran out for the table.
bool set_journal_id(TextLine* line, uint32_t id);

MessageId insert_line_after(TextLine* line, const char* text, uint32_t flags);
// As insert_line_after with a text of known length (need not be terminated).
MessageId insert_line_after(TextLine* line, const char* text, size_t length, uint32_t flags);
// Inserts lines after `line` in the order given, all with the same flags, as
// one allocation: either all of them are linked or, when memory ran out, none.
struct LineSpan {
    const char* text;
    size_t length;
};
MessageId insert_lines_after(TextLine* line, const LineSpan* spans, size_t count, uint32_t flags);
int delete_line(TextLine* line);
// Adds `count` lines read into `item` to its lineCount; false (and nothing
// added) when the count would go beyond what lineCount can hold.
bool count_read_lines(RingItem* item, size_t count);
MessageId create_line_command(TextLine* line);
void release_line_command(LineCommand* record);
MessageId begin_line_edit(TextLine* line);
MessageId commit_line_edit();
int skip_excluded_group(TextLine** line, bool towardsTop);
int first_plain_line(TextLine** line);

// Gives a line a new text (a copy of `text`); the old one is freed. The line
// must not be under edit. Returns 0 or 1.
MessageId replace_line_text(TextLine* line, const char* text, size_t length);
// A change of many lines at once (CHANGE ALL) makes their new texts on
// other threads, in texts of the current item's store taken beforehand:
// room for a text of `length` bytes (texts given back are used again
// first), or null when memory ran out. A text taken and not used is given
// back with drop_made_text, its length told.
char* new_made_text(size_t length);
void drop_made_text(char* text, size_t length);
// False when texts of the current item carry read records (text/tabs.h),
// which a made text cannot take over: such a change goes line by line.
bool texts_can_be_made();
// `line` takes `text`, made in such a text, in place of its own, which goes
// back to the store. The journal's records of the change are made apart
// (journal_take_batch). The line must not be under edit.
void put_made_text(TextLine* line, char* text);
// A round of texts handed among lines of the current item, as SORT orders
// them: the lines of the round are the text lines from `first` on, `span` of
// them (lines of other kinds among them are passed over), all of them or
// those whose bit is set in `takesPart`; the k-th of them takes the text the
// from[k]-th had, so that `from` runs over every k once. Both arrays come
// from malloc: the journal keeps them for UNDO and REDO, or frees them.
struct TextRound {
    TextLine* first;
    size_t span;
    uint64_t* takesPart;  // span bits; null: every text line of the span
    uint32_t* from;       // count numbers
    size_t count;
};
// Hands the texts round: texts[k] is the text of the k-th line of the round
// now (the array is freed once they are given). The texts keep what they
// were read with. None of the lines may be under edit. Returns 0, or 1 when
// memory ran out: then no line changed, and the round's arrays are freed.
MessageId hand_texts_round(TextRound round, std::unique_ptr<char*[]> texts);
// Gives the k-th line of the round the text texts[from[k]], and nothing more.
void give_round_texts(const TextRound& round, char* const* texts);
// Calls visit(line) for each line of the round, in order.
template <class Visit>
void each_line_of_round(const TextRound& round, Visit visit) {
    TextLine* line = round.first;
    for (size_t i = 0; i < round.span; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;
        if (!round.takesPart || ((round.takesPart[i >> 6] >> (i & 63)) & 1)) visit(line);
        ++i;
    }
}

// Puts `text`, a text of the current item that another of its lines gave up,
// on `line` in place of its own, without copying it. Whoever hands texts
// round this way gives every text a line again (SORT). The line must not be
// under edit.
void give_line_text(TextLine* line, char* text);
// The INFO line put at the top of `item` when its rows are drawn next: a copy
// of `text`, in place of one still waiting. Returns 0 or 1.
MessageId set_pending_info(RingItem* item, const char* text);

// Sets or clears flag bits of a line, keeping lineCount right.
void set_line_flags(TextLine* line, uint32_t set, uint32_t clear);

// Deletes the lines from first to last as the D line command does: the text
// of the last one (a text line) becomes the newest entry of the line history,
// and when the bottom marker follows them the cursor goes to the line before it.
void delete_range(TextLine* first, TextLine* last);

// Unlinks the lines from first to last and links them in behind `after`
// (which lies outside them), with their texts, flags and prefix entries; the
// list of prefix entries stays in line order. When firstShown lies among them
// it becomes the line before first.
void move_lines_after(TextLine* first, TextLine* last, TextLine* after);

}  // namespace pled
