#pragma once
// The line list of a ring item. Every change to an item's lines goes through
// these operations; they keep lineCount, the marked area and the line-command
// list right, and a line they delete is first let go of by everything that
// holds it (forget_line). They work on the current item.

#include <cstddef>
#include <cstdint>

#include "core/state.h"

namespace pled {

extern const char kTopLineText[];
extern const char kBottomLineText[];
extern const char kTopListText[];
extern const char kBottomListText[];
// The text of a line-history slot that holds nothing yet; shared, never freed.
extern const char kNoHistoryText[4];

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
// Hands the texts of `count` lines of the current item round, as SORT orders
// them: lines[k] takes texts[k].text, the text lines[texts[k].from] had, so
// that `from` runs over every k once. The texts keep what they were read
// with. None of the lines may be under edit.
struct HandedText {
    char* text;
    uint32_t from;
};
void hand_texts_round(TextLine* const* lines, const HandedText* texts, size_t count);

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
