#include "input/typing.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "core/state.h"
#include "input/cursor.h"
#include "input/place.h"
#include "linecmds/prefix.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/characters.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr int kPrefixTyped = PREFIX_WIDTH - 1;  // the seventh prefix column takes no character

bool inserting() { return editor.displayFlags & INSERT_MODE; }

// insert_char in the given mode: `insert` chooses inserting over overtyping.
int put_char(char* buffer, int limit, int position, char character, bool insert) {
    const bool longLineAllowed = editor.optionFlags & ALLOW_LONG_LINE;
    if (position >= limit && !longLineAllowed) return INSERT_BEYOND_LIMIT;
    // Typing beyond the end of a text extends it with blanks.
    for (int i = position - 1; i >= 0 && buffer[i] == '\0'; --i) buffer[i] = ' ';

    const RingItem* item = editor.currentItem;
    const bool inPrefix = item && cursor_in_prefix(*item);
    if (insert && !inPrefix) {
        int length = static_cast<int>(std::strlen(buffer));
        if (length >= limit) {
            length = limit;
            buffer[length] = '\0';
            // A full text makes room by dropping its last blank; a blank left
            // of the position cannot be dropped without moving the text under
            // the cursor, so then the text grows instead.
            if (buffer[limit - 1] == ' ' && limit - 1 >= position) {
                buffer[--length] = '\0';
            } else if (!longLineAllowed) {
                warning_beep();
                return INSERT_FULL;
            }
        }
        std::memmove(buffer + position + 1, buffer + position, static_cast<size_t>(length - position));
        buffer[length + 1] = '\0';
    } else if (!inPrefix && buffer[position] == '\0') {
        buffer[position + 1] = '\0';
    }
    buffer[position] = character;
    return INSERT_DONE;
}

// Why the text of the cursor line refuses typed characters; 0 when it takes them.
MessageId text_refusal(const RingItem& item, const TextLine& line) {
    if (item.listSpec) return MSG_NOT_OPTION_OF_FLIST;
    if (!(item.itemFlags & ITEM_EDIT)) return MSG_NOT_OPTION_OF_BROWSE;
    if (!line_takes_text(line)) return MSG_NOT_VALID_ON_THIS_LINE;
    return MSG_NONE;
}

// The title row shows the message, and an error beeps with it.
int refuse_with(MessageId id) {
    editor.messageId = id;
    draw_title();
    return 1;
}

int refuse_with_beep() {
    warning_beep();
    return 1;
}

// Deleting and erasing change the text in place, over text lines and the
// TABS line of an EDIT item only.
bool may_change_text(const RingItem& item) {
    return item_in_edit_mode(item) && line_takes_text(*item.cursorLine);
}

// The cursor's row is drawn again after a change in place, and the cursor shown.
void redraw_cursor_row() {
    RingItem& item = *editor.currentItem;
    if (cursor_on_command_row(item)) {
        draw_command_row(true);
        return;
    }
    if (editor.displayFlags & REDRAW_ALL) return;
    TextLine* line = item.cursorLine;
    // show_cursor draws text lines and file-list rows itself; other lines
    // (the TABS line, INFO lines) are drawn here.
    const bool drawnByShow = (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) && !(line->flags & LINE_EXCLUDED);
    if (!drawnByShow) draw_row(&line, item.cursorRow, false);
    show_cursor();
}

// True when a blank stands left of `column`, counting the empty columns past
// the end of the text, which typing there fills with blanks.
bool blank_left_of(const char* text, int column) {
    for (int i = column - 1; i >= 0; --i) {
        if (text[i] == ' ' || text[i] == '\0') return true;
    }
    return false;
}

// Takes back a character just typed at `column` of the edit buffer.
void untype(char* text, int column, char overtyped, bool wasInserted) {
    if (wasInserted) {
        delete_char(text, LINE_BUFFER, column);
    } else {
        text[column] = overtyped;
    }
}

// A character typed at the right edge with RCWRAP, or at the last column:
// the word being typed, and everything after it, goes to a new line below
// under the indentation of the line above or below.
int wrap_word(RingItem& item, char character) {
    char* text = item.editBuffer;
    const int column = item.cursorColumn;
    const char overtyped = text[column];
    const bool wasInserted = inserting();
    const bool blankTyped = character == ' ';

    // The line may reach 8100 characters for the moment.
    editor.optionFlags |= ALLOW_LONG_LINE;
    insert_char(text, MAX_LINE, column, character);
    editor.optionFlags &= ~ALLOW_LONG_LINE;

    int blank = column;
    while (blank >= 0 && text[blank] != ' ') --blank;
    int moveFrom = column;  // no blank at all: the line is cut at the cursor
    int cutAt = column;
    if (blank >= 0) {
        int lastWord = blank - 1;
        while (lastWord >= 0 && text[lastWord] == ' ') --lastWord;
        if (lastWord < 0 && column < MAX_LINE) {
            // Only blanks before the word: there is nothing to carry over.
            item.itemFlags |= ITEM_MODIFIED;
            cursor_right(0);
            return 0;
        }
        moveFrom = blank + 1;
        cutAt = lastWord + 1;
    }
    // The cursor ends up after the typed character within the moved word.
    int advance = column - moveFrom;
    if (advance < 0) advance = 0;
    if (!blankTyped) advance += 1;

    TextLine* oldLine = item.cursorLine;
    if (insert_line_after(oldLine, " ", LINE_TEXT) != MSG_NONE) {
        untype(text, column, overtyped, wasInserted);
        return refuse_with(MSG_RAN_OUT_OF_MEMORY);
    }
    TextLine* newLine = oldLine->next;
    if (commit_line_edit() != MSG_NONE) {
        delete_line(newLine);
        untype(text, column, overtyped, wasInserted);
        return 1;
    }
    const char* oldText = oldLine->text;
    const int oldLength = static_cast<int>(std::strlen(oldText));

    step_down(MOVE_NEXT_LINE);
    TextLine* below = newLine->next;
    if (first_plain_line(&below) == 0) {
        const int indent = first_nonblank(below->text);
        if (indent > item.cursorColumn) item.cursorColumn = indent;
    }
    if (cutAt == 0 || oldLength - moveFrom + item.cursorColumn >= MAX_LINE) {
        item.cursorColumn = 0;
        item.columnOffset = 0;
    }
    const int indent = item.cursorColumn;

    if (begin_line_edit(newLine) != MSG_NONE) return 1;
    char* fresh = item.editBuffer;
    std::memset(fresh, ' ', static_cast<size_t>(indent) + 1);
    if (oldLength > column + (blankTyped ? 1 : 0)) {
        int moved = oldLength - moveFrom;
        if (indent + moved > MAX_LINE) moved = MAX_LINE - indent;
        std::memcpy(fresh + indent, oldText + moveFrom, static_cast<size_t>(moved));
    }
    if (replace_line_text(oldLine, oldText, static_cast<size_t>(cutAt)) != MSG_NONE) {
        // The old line keeps its text, so the moved part must not stand twice.
        std::memset(fresh + indent, '\0', static_cast<size_t>(LINE_BUFFER - indent));
        editor.displayFlags |= REDRAW_ALL;
        return 1;
    }

    item.cursorColumn += advance;
    keep_column_in_view(VIEW_APPLY);
    keep_line_in_view();
    item.itemFlags |= ITEM_MODIFIED;
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

// Ctrl+Backspace: the cursor line and its excluded group are deleted, as the
// D line command deletes them.
int delete_cursor_line(RingItem& item) {
    if (!item_in_edit_mode(item)) return refuse_with_beep();
    TextLine* first = item.cursorLine;
    if (first->flags & (LINE_TOP | LINE_BOTTOM)) return refuse_with_beep();
    if (commit_line_edit() != MSG_NONE) return 1;
    TextLine* last = first;
    skip_excluded_group(&last, false);
    delete_range(first, last);
    editor.messageId = MSG_NONE;
    editor.displayFlags |= REDRAW_ALL;
    return 0;
}

// Esc in the prefix area: the entry and its label are blanked, and the
// blank entry is released.
void blank_prefix_entry(RingItem& item) {
    TextLine* line = item.cursorLine;
    if (LineCommand* record = line_command(line)) {
        std::memset(record->prefixText, ' ', sizeof record->prefixText);
        std::memset(record->labelText, ' ', sizeof record->labelText);
        scan_prefix();
        if (line_command(line)) release_line_command(line_command(line));
    }
    item.cursorX = 0;
}

// A tab in a paste types blanks up to the next tab stop from where it
// lands, as loading expands the tabs of a file; in the prefix area no
// further than its last column that takes a character.
int type_pasted_tab(const RingItem& item) {
    int column;
    int stop;
    if (cursor_in_prefix(item)) {
        column = item.cursorX;
        stop = column < kPrefixTyped ? kPrefixTyped : column + 1;
    } else {
        column = cursor_on_command_row(item) ? editor.commandCursor : item.cursorColumn;
        stop = (column / TAB_STOP + 1) * TAB_STOP;
    }
    for (; column < stop; ++column) {
        if (type_character(' ')) return 1;
    }
    return 0;
}

// A pasted byte is typed as a key would type it: no control byte is typed
// (no key types one), and a tab becomes blanks.
int type_pasted_byte(char character) {
    const unsigned char byte = static_cast<unsigned char>(character);
    if (byte == '\t') return type_pasted_tab(*editor.currentItem);
    if (byte < 0x20 || byte == 0x7F) return 0;
    return type_character(character);
}

// ---- a paste of several lines --------------------------------------------------------

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The length of the line break at text[i]: CR LF and LF CR are one, as in a
// file; 0 when none stands there.
int line_break_length(const char* text, int length, int i) {
    if (!is_line_break(text[i])) return 0;
    const char other = text[i] == '\r' ? '\n' : '\r';
    return i + 1 < length && text[i + 1] == other ? 2 : 1;
}

int first_line_break(const char* text, int length) {
    int i = 0;
    while (i < length && !is_line_break(text[i])) ++i;
    return i;
}

// The texts of the lines a paste makes, one after the other, and where each
// one ends; what the cursor line held before and after the cursor goes
// round the pasted text.
struct PastedLines {
    std::string texts;
    std::vector<size_t> ends;
    int lastColumn = 0;  // where the pasted text ends on the last line
};

// A pasted byte as it goes into a line that so far holds texts[lineStart..]:
// no control byte goes in, and a tab gives blanks up to the next tab stop,
// as loading expands the tabs of a file.
void append_pasted_byte(std::string& texts, size_t lineStart, char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
        const size_t column = texts.size() - lineStart;
        texts.append(TAB_STOP - column % TAB_STOP, ' ');
    } else if (byte >= 0x20 && byte != 0x7F) {
        texts.push_back(c);
    }
}

void split_paste(PastedLines& lines, const char* old, int column, const char* text, int length) {
    const int oldLength = static_cast<int>(std::strlen(old));
    lines.texts.append(old, static_cast<size_t>(column < oldLength ? column : oldLength));
    if (column > oldLength) lines.texts.append(static_cast<size_t>(column - oldLength), ' ');
    size_t lineStart = 0;
    for (int i = 0; i < length;) {
        if (const int breakLength = line_break_length(text, length, i)) {
            lines.ends.push_back(lines.texts.size());
            lineStart = lines.texts.size();
            i += breakLength;
            continue;
        }
        append_pasted_byte(lines.texts, lineStart, text[i]);
        ++i;
    }
    lines.lastColumn = static_cast<int>(lines.texts.size() - lineStart);
    if (column < oldLength) lines.texts.append(old + column);
    lines.ends.push_back(lines.texts.size());
}

// A paste that holds line breaks, over the text: the cursor line is split
// at the cursor, the first pasted line ends its head, the last one begins
// its tail, and the lines between come between them, whatever the insert
// mode. It goes in whole or, when a line would be too long or memory ran
// out, not at all.
int paste_lines(RingItem& item, const char* text, int length) {
    TextLine* line = item.cursorLine;
    MessageId refusal = text_refusal(item, *line);
    // The TABS line is one line: it cannot be split.
    if (!refusal && (line->flags & LINE_TABS)) refusal = MSG_NOT_VALID_ON_THIS_LINE;
    if (refusal) return refuse_with(refusal);
    if (!may_leave_line()) return 1;

    PastedLines lines;
    std::vector<LineSpan> spans;
    try {
        split_paste(lines, line->text, item.cursorColumn, text, length);
        spans.reserve(lines.ends.size());
        size_t from = 0;
        for (const size_t end : lines.ends) {
            size_t to = end;
            while (to > from && lines.texts[to - 1] == ' ') --to;
            if (to - from > static_cast<size_t>(MAX_LINE)) return refuse_with(MSG_LINE_WOULD_BE_TOO_BIG);
            spans.push_back({lines.texts.data() + from, to - from});
            from = end;
        }
    } catch (const std::bad_alloc&) {
        return refuse_with(MSG_RAN_OUT_OF_MEMORY);
    }

    // The new lines first: until they are in, the cursor line keeps its tail.
    TextLine* following = line->next;
    if (insert_lines_after(line, spans.data() + 1, spans.size() - 1, LINE_TEXT) != MSG_NONE) {
        return refuse_with(MSG_RAN_OUT_OF_MEMORY);
    }
    item.itemFlags |= ITEM_MODIFIED;
    editor.displayFlags |= REDRAW_ALL;
    // The cursor line's old text goes into the line history, as typing over it puts it there.
    if (begin_line_edit(line) == MSG_NONE) {
        std::memset(item.editBuffer, '\0', EDIT_BUFFER_SIZE);
        std::memcpy(item.editBuffer, spans[0].text, spans[0].length);
        commit_line_edit();
    }
    item.cursorLine = following->prev;
    item.cursorColumn = lines.lastColumn < MAX_LINE ? lines.lastColumn : MAX_LINE;
    keep_column_in_view(VIEW_APPLY);
    keep_line_in_view_from_below();
    return editor.messageId == MSG_NONE ? 0 : refuse_with(editor.messageId);
}

// The bytes of a UTF-8 sequence typed so far, one key each, and how many it has.
struct TypedSequence {
    char bytes[5];
    int length;
    int expected;
};
TypedSequence typedSequence{};

// Puts a typed character of `count` bytes (a whole UTF-8 sequence, or one
// byte) into a text at `position`, as insert_char puts a byte; in overtype
// mode it takes the place of the whole character under the cursor. The text
// stays as it was when the character does not fit.
int put_unit(char* buffer, int limit, int position, const char* bytes, int count) {
    const RingItem* item = editor.currentItem;
    const bool overtype = !inserting() && !(item && cursor_in_prefix(*item));
    const int length = static_cast<int>(std::strlen(buffer));
    const int replaced = overtype && position < length ? unit_length(buffer, length, position) : 0;
    if (count == 1 && replaced <= 1) return put_char(buffer, limit, position, bytes[0], inserting());
    if (position >= limit) return INSERT_BEYOND_LIMIT;
    const int end = position > length ? position : length;
    const int grown = end - replaced + count;
    if (grown > limit && !(editor.optionFlags & ALLOW_LONG_LINE)) {
        warning_beep();
        return INSERT_FULL;
    }
    // Typing beyond the end of a text extends it with blanks.
    if (position > length) std::memset(buffer + length, ' ', static_cast<size_t>(position - length));
    std::memmove(buffer + position + count, buffer + position + replaced, static_cast<size_t>(end - position - replaced));
    std::memcpy(buffer + position, bytes, static_cast<size_t>(count));
    if (grown < end) std::memset(buffer + grown, '\0', static_cast<size_t>(end - grown));
    buffer[grown] = '\0';
    return INSERT_DONE;
}

// After a character of `count` bytes was typed at `from`, the cursor goes
// past all of them.
void advance_past(int from, int count, const int& cursor) {
    while (cursor < from + count) {
        const int before = cursor;
        cursor_right(0);
        if (cursor <= before) break;
    }
}

int type_unit(const char* bytes, int count) {
    RingItem& item = *editor.currentItem;

    if (cursor_on_command_row(item)) {
        item.itemFlags &= ~ITEM_CONFIRM_PENDING;
        const int position = editor.commandCursor;
        const int result = put_unit(editor.commandLine, MAX_LINE, position, bytes, count);
        if (result == INSERT_BEYOND_LIMIT) return refuse_with_beep();
        if (result != INSERT_DONE) return 1;
        advance_past(position, count, editor.commandCursor);
        if (inserting()) draw_command_row(true);
        return 0;
    }

    if (cursor_in_prefix(item)) {
        if (item.cursorX >= kPrefixTyped) return refuse_with_beep();
        if (create_line_command(item.cursorLine) != MSG_NONE) {
            editor.displayFlags |= REDRAW_ALL;
            return 1;
        }
        // The prefix area always overtypes.
        insert_char(line_command(item.cursorLine)->prefixText, kPrefixTyped, item.cursorX, bytes[0]);
        cursor_right(0);
        return 0;
    }

    TextLine* line = item.cursorLine;
    if (MessageId refusal = text_refusal(item, *line)) return refuse_with(refusal);
    if (begin_line_edit(line) != MSG_NONE) return 1;
    const bool tabsLine = line->flags & LINE_TABS;
    const int column = item.cursorColumn;
    bool wraps = false;
    // A word wraps at a blank or a one-byte character typed at the edge; a
    // character of several bytes goes in where it is typed.
    if ((item.itemFlags & ITEM_WRAP) && column >= editor.textWidth - 1 && !tabsLine && count == 1) {
        wraps = bytes[0] == ' ' || blank_left_of(item.editBuffer, column);
    }
    if ((column < MAX_LINE && !wraps) || tabsLine || count > 1) {
        if (put_unit(item.editBuffer, MAX_LINE, column, bytes, count) != INSERT_DONE) {
            return refuse_with(MSG_LINE_WOULD_BE_TOO_BIG);
        }
        item.itemFlags |= ITEM_MODIFIED;
        advance_past(column, count, item.cursorColumn);
        return 0;
    }
    return wrap_word(item, bytes[0]);
}

// Delete and Backspace take away the whole character at `position`.
void delete_unit(char* buffer, int limit, int position) {
    const int length = static_cast<int>(std::strlen(buffer));
    for (int count = unit_length(buffer, length, position); count > 0; --count) delete_char(buffer, limit, position);
}

int type_each_byte(const TypedSequence& sequence) {
    for (int i = 0; i < sequence.length; ++i) {
        if (type_unit(sequence.bytes + i, 1)) return 1;
    }
    return 0;
}

}  // namespace

// ---- buffers ------------------------------------------------------------------------

int insert_char(char* buffer, int limit, int position, char character) {
    return put_char(buffer, limit, position, character, inserting());
}


void delete_char(char* buffer, int limit, int position) {
    for (int i = position; i < limit && buffer[i] != '\0'; ++i) buffer[i] = buffer[i + 1];
}

// ---- typing -----------------------------------------------------------------------------

int type_character(char character) {
    RingItem* current = editor.currentItem;
    // A zero byte would end the text where it is typed.
    if (!current || character == '\0') return 1;
    if (!editor.charsetUtf8 || cursor_in_prefix(*current)) return type_unit(&character, 1);
    // The terminal sends a character as the bytes of its UTF-8 sequence, one
    // key each: they are gathered and typed as one character.
    const auto byte = static_cast<uint8_t>(character);
    if (typedSequence.length > 0) {
        if (is_continuation_byte(byte)) {
            typedSequence.bytes[typedSequence.length++] = character;
            if (typedSequence.length < typedSequence.expected) return 0;
            TypedSequence whole = typedSequence;
            typedSequence = TypedSequence{};
            if (sequence_length(whole.bytes) == whole.length) return type_unit(whole.bytes, whole.length);
            return type_each_byte(whole);
        }
        // A sequence cut short: its bytes are typed as they came.
        TypedSequence cut = typedSequence;
        typedSequence = TypedSequence{};
        if (type_each_byte(cut)) return 1;
    }
    if (const int expected = sequence_length_of_lead(byte)) {
        typedSequence = TypedSequence{{character}, 1, expected};
        return 0;
    }
    return type_unit(&character, 1);
}

int type_pasted_text(const char* text, int length) {
    RingItem* current = editor.currentItem;
    if (!current || !text) return 1;
    const int firstBreak = first_line_break(text, length);
    if (firstBreak < length && cursor_over_text(*current)) return paste_lines(*current, text, length);
    // Within one line the paste is typed. The command row and the prefix area
    // take only its first line: a paste never acts as Enter.
    for (int i = 0; i < firstBreak; ++i) {
        // A refused character ends the paste: the rest would be refused too.
        if (type_pasted_byte(text[i])) return 1;
    }
    return 0;
}

// ---- deleting and erasing ------------------------------------------------------------------

int backspace_key(uint32_t modifiers) {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    const bool ctrl = ctrl_held(modifiers);
    if (cursor_on_command_row(item)) {
        if (editor.commandCursor == 0 || ctrl) return refuse_with_beep();
        unshow_cursor();
        const char* command = editor.commandLine;
        set_command_cursor(previous_unit(command, static_cast<int>(std::strlen(command)), editor.commandCursor),
                           COMMAND_PLACE | COMMAND_MARGIN);
        return delete_key();
    }
    if (ctrl) return delete_cursor_line(item);
    if (cursor_in_prefix(item)) {
        if (item.cursorX == 0) return refuse_with_beep();
        item.cursorX -= 1;
        return delete_key();
    }
    // Lines are not joined: at the first column Backspace only beeps.
    if (item.cursorColumn == 0) return refuse_with_beep();
    const char* text = shown_text(item, item.cursorLine);
    item.cursorColumn = previous_unit(text, static_cast<int>(std::strlen(text)), item.cursorColumn);
    keep_column_in_view(VIEW_APPLY);
    return delete_key();
}

int delete_key() {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) {
        delete_unit(editor.commandLine, LINE_BUFFER, editor.commandCursor);
        draw_command_row(true);
        return 0;
    }
    if (cursor_in_prefix(item)) {
        if (LineCommand* record = line_command(item.cursorLine)) {
            delete_char(record->prefixText, PREFIX_WIDTH, item.cursorX);
        }
        redraw_cursor_row();
        return 0;
    }
    if (!may_change_text(item)) {
        redraw_cursor_row();
        return refuse_with_beep();
    }
    if (begin_line_edit(item.cursorLine) != MSG_NONE) return 1;
    char* text = item.editBuffer;
    if (text[item.cursorColumn] != '\0') {
        delete_unit(text, LINE_BUFFER, item.cursorColumn);
        item.itemFlags |= ITEM_MODIFIED;
    }
    redraw_cursor_row();
    return 0;
}

int escape_key() {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) {
        if (editor.markKind == MARK_COMMAND_LINE) {
            editor.markedItem = nullptr;
            editor.markKind = MARK_STREAM;
        }
        std::memset(editor.commandLine, '\0', std::strlen(editor.commandLine));
        editor.commandOffset = editor.commandCursor = 0;
        item.itemFlags &= ~ITEM_CONFIRM_PENDING;
        draw_command_row(true);
        return 0;
    }
    if (cursor_over_text(item) && commit_line_edit() != MSG_NONE) return 1;
    blank_prefix_entry(item);
    redraw_cursor_row();
    return 0;
}

int erase_to_end() {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (cursor_on_command_row(item)) {
        char* text = editor.commandLine;
        const size_t length = std::strlen(text);
        const size_t from = static_cast<size_t>(editor.commandCursor);
        if (from < length) std::memset(text + from, '\0', length - from);
        draw_command_row(true);
        return 0;
    }
    if (cursor_in_prefix(item) || !may_change_text(item)) return refuse_with_beep();
    if (begin_line_edit(item.cursorLine) != MSG_NONE) return 1;
    char* text = item.editBuffer;
    const int length = static_cast<int>(std::strlen(text));
    if (item.cursorColumn < length) {
        std::memset(text + item.cursorColumn, '\0', static_cast<size_t>(length - item.cursorColumn));
        item.itemFlags |= ITEM_MODIFIED;
    }
    redraw_cursor_row();
    return 0;
}

int erase_to_cursor() {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (!cursor_over_text(item) || !may_change_text(item)) return refuse_with_beep();
    if (begin_line_edit(item.cursorLine) != MSG_NONE) return 1;
    char* text = item.editBuffer;
    // Also the columns past the end of the text become blanks, until the
    // end of the edit drops them again.
    bool changed = false;
    // The character under the cursor is blanked whole.
    const int last = item.cursorColumn + unit_length(text, static_cast<int>(std::strlen(text)), item.cursorColumn) - 1;
    for (int i = 0; i <= last; ++i) {
        if (text[i] != ' ' && text[i] != '\0') changed = true;
        text[i] = ' ';
    }
    if (changed) item.itemFlags |= ITEM_MODIFIED;
    redraw_cursor_row();
    return 0;
}

int erase_and_next_line() {
    RingItem* current = editor.currentItem;
    if (!current) return 1;
    RingItem& item = *current;
    if (item.listSpec) return refuse_with(MSG_NOT_OPTION_OF_FLIST);
    if (!(item.itemFlags & ITEM_EDIT)) return refuse_with(MSG_NOT_OPTION_OF_BROWSE);
    if (!cursor_over_text(item)) return refuse_with(MSG_CURSOR_NOT_IN_TEXT_AREA);
    erase_to_end();
    return cursor_down(0);
}

int toggle_insert() {
    editor.displayFlags ^= INSERT_MODE;
    if (!editor.currentItem) return 0;
    // The cursor's shape shows the mode.
    show_cursor();
    draw_status_row();
    return 0;
}

}  // namespace pled
