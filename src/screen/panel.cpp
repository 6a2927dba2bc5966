// The panel as a whole: title row with its message, command row, the text
// rows from the first shown line, and the status row.
#include "screen/panel.h"

#include <cstring>

#include "core/helpers.h"
#include "screen/console_ops.h"
#include "screen/rows.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr char kCommandCaption[] = "Cmd==> ";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kMessageCountDigits = 7;  // the x's of a message that shows a count

// Status row fields: their first columns.
constexpr int kInsertColumn = 7;
constexpr int kCursorColumnCaption = 21;
constexpr int kLineCountCaption = 39;
constexpr int kScrollField = 50;

// A counted field of the status row: its first column and its digits, and
// the first column it may reach when a count has more digits, over the
// blanks before it, one blank still standing after the field before.
struct CountField {
    int column;
    int digits;
    int reach;
};
constexpr CountField kCursorColumnCount{17, 4, 14};
constexpr CountField kLineCount{32, 7, 29};
constexpr CountField kScrollCount{kScrollField, 4, 47};
constexpr int kLongestCountSpan = 16;
static_assert(kLineCount.column + kLineCount.digits - kLineCount.reach <= kLongestCountSpan);

const char* mode_caption(const RingItem* item) {
    if (item->listSpec) return "FLIST: ";
    return item->itemFlags & ITEM_EDIT ? "EDIT:  " : "BRWS:  ";
}

bool insert_mode() { return editor.displayFlags & INSERT_MODE; }

// Puts `length` characters at `column` of a row `width` wide, cut at its end.
void put_field(char* out, int width, int column, const char* text, int length) {
    for (int i = 0; i < length && column + i < width; ++i) out[column + i] = text[i];
}

// The cells of a counted field from its reach to its end: blanks, then the
// count, whole while the cells hold its digits, else abbreviated. Returns
// how many cells that is.
int compose_count(char* cells, const CountField& field, long value) {
    const unsigned long count = static_cast<unsigned long>(value < 0 ? 0 : value);
    const int span = field.column + field.digits - field.reach;
    int columns = count_digits(count);
    if (columns < field.digits) columns = field.digits;
    if (columns > span) columns = span;
    std::memset(cells, ' ', static_cast<size_t>(span - columns));
    format_count(cells + span - columns, count, columns);
    return span;
}

void put_count(char* out, int width, const CountField& field, long value) {
    char cells[kLongestCountSpan];
    const int span = compose_count(cells, field, value);
    put_field(out, width, field.reach, cells, span);
}

void draw_cursor_column() {
    const RingItem* item = editor.currentItem;
    if (!item || !editor.rowBuffer) return;
    char cells[kLongestCountSpan];
    const int span = compose_count(cells, kCursorColumnCount, static_cast<long>(item->cursorColumn) + 1);
    write_cells(kCursorColumnCount.reach, editor.lastRow, cells, span, TRIMFG, TRIMBG);
}

}  // namespace

void redraw_all() {
    if (!editor.currentItem || !editor.rowBuffer) return;
    draw_title();
    draw_command_row(true);
    draw_text_rows();
    draw_status_row();
}

void draw_title() {
    const RingItem* item = editor.currentItem;
    if (!item || !editor.rowBuffer) return;
    char* out = editor.rowBuffer;
    const int width = editor.screenWidth;
    std::memset(out, '-', static_cast<size_t>(width));
    put_field(out, width, 0, mode_caption(item), PREFIX_WIDTH);
    // A name longer than the text area shows its end, where the file's own
    // name stands.
    // An item without a file name holds the text read from standard input.
    const char* name = item->fileName && item->fileName[0] ? item->fileName : "(standard input)";
    int length = static_cast<int>(std::strlen(name));
    int lead = 0;
    if (length > editor.textWidth) {
        lead = continued_bytes(name, length - editor.textWidth);
        name += length - editor.textWidth;
        length = editor.textWidth;
    }
    put_field(out, width, PREFIX_WIDTH, name, length);
    put_field(out, width, PREFIX_WIDTH + length, " ", 1);
    // The name ends the row or is followed by the title's dashes.
    out[width] = '\0';
    write_composed_row(0, TRIMFG, TRIMBG, TRIMFG, TRIMBG, nullptr, 0, lead);

    const MessageId id = editor.messageId ? editor.messageId : editor.heldMessageId;
    if (id) show_message(message_text(id).data(), id);
}

void show_message(const char* text, MessageId id) {
    if (!text || !editor.rowBuffer) return;
    char* out = editor.rowBuffer;
    const int width = editor.screenWidth;
    // The message is a blank and the text, standing against the right edge;
    // one longer than the row shows its beginning from column 0.
    const unsigned long value = static_cast<unsigned long>(static_cast<unsigned>(editor.messageValue));
    const bool counted = id >= MSG_CURSOR_LINE_NUMBER && id <= MSG_CHARS_CHANGED;
    // A count of more digits than its x's is written whole: the message grows.
    const int countDigits = counted ? count_digits(value) : 0;
    const int grown = countDigits > kMessageCountDigits ? countDigits - kMessageCountDigits : 0;
    const int length = 1 + grown + static_cast<int>(std::strlen(text));
    const int shown = length < width ? length : width;
    out[0] = ' ';
    std::memset(out + 1, ' ', static_cast<size_t>(grown < shown - 1 ? grown : shown - 1));
    if (shown > 1 + grown) std::memcpy(out + 1 + grown, text, static_cast<size_t>(shown - 1 - grown));

    char digits[kMessageCountDigits + 16];
    if (counted) {
        format_number(digits, value, kMessageCountDigits + grown, false);
        put_field(out, shown, 1, digits, kMessageCountDigits + grown);
    } else if (id == MSG_HEX_ASCII) {
        const char hex[2] = {kHexDigits[(value >> 4) & 0x0F], kHexDigits[value & 0x0F]};
        put_field(out, shown, 1, hex, 2);
        format_number(digits, value, 3, false);
        put_field(out, shown, 10, digits, 3);
    }
    write_cells(length > width ? 0 : width - length, 0, out, shown, TMSGFG, TRIMBG);
    // The loading title and BUSY (a text of its own) stand while the work
    // they announce is done, before the editor waits for a key again.
    if (id == MSG_LOADING || id == MSG_NONE) show_now();
}

void sound_message_beep() {
    const MessageId id = editor.currentItem ? editor.messageId : MSG_NONE;
    if (message_beeps(id) && id != editor.messageSounded) warning_beep();
    editor.messageSounded = id;
}

void draw_command_row(bool placeCursor) {
    if (!editor.rowBuffer || !editor.commandLine) return;
    keep_command_cursor_in_view();
    char* out = editor.rowBuffer;
    const int width = editor.screenWidth;
    put_field(out, width, 0, kCommandCaption, PREFIX_WIDTH);
    const int lead = copy_from_offset(out + PREFIX_WIDTH, editor.textWidth, editor.commandLine, editor.commandOffset);

    HighlightSpan spans[1];
    int spanCount = 0;
    if (editor.markedItem && editor.markKind == MARK_COMMAND_LINE) {
        spans[spanCount++] = text_columns_span(editor.markLeft, editor.markRight, editor.commandOffset);
    }
    write_composed_row(1, TRIMFG, TRIMBG, PCMDFG, TRIMBG, spans, spanCount, lead);

    RingItem* item = editor.currentItem;
    if (placeCursor && item && item->cursorRow <= 1) {
        item->cursorX = editor.commandCursor - editor.commandOffset + PREFIX_WIDTH;
        place_cursor(item->cursorX, 1, insert_mode());
    }
}

void draw_text_rows() {
    RingItem* item = editor.currentItem;
    if (!item || !editor.rowBuffer) return;
    if (!item->firstShown) item->firstShown = item->topLine;
    skip_excluded_group(&item->firstShown, true);
    if (item->cursorLine) skip_excluded_group(&item->cursorLine, true);

    if (item->pendingInfo) {
        char* info = item->pendingInfo;
        item->pendingInfo = nullptr;
        insert_info_line(info);
        release(info);
    }

    locate_mark_rows();

    const bool cursorOnText = item->cursorRow >= 2;
    bool cursorRowSet = false;
    editor.displayFlags &= ~CURSOR_LINE_SEEN;
    int row = 2;
    for (TextLine* line = item->firstShown; row < editor.lastRow && line; line = line->next, ++row) {
        if (line == item->cursorLine) editor.displayFlags |= CURSOR_LINE_SEEN;
        const bool asCursorLine =
            cursorOnText && line == item->cursorLine && !(line->flags & LINE_EXCLUDED);
        draw_row(&line, row, asCursorLine);
        if (cursorOnText && !cursorRowSet && (editor.displayFlags & CURSOR_LINE_SEEN)) {
            item->cursorRow = row;
            cursorRowSet = true;
        }
    }
    blank_text_rows(row);

    if (!cursorOnText) return;
    if (!(editor.displayFlags & CURSOR_LINE_SEEN)) {
        // The cursor line is out of view: the cursor goes to the command row.
        const bool commandScrolled = editor.commandOffset != 0;
        item->cursorRow = 1;
        item->cursorX = PREFIX_WIDTH;
        editor.commandOffset = editor.commandCursor = 0;
        if (commandScrolled) draw_command_row(false);
    }
    show_cursor();
}

void draw_status_row() {
    const RingItem* item = editor.currentItem;
    if (!item || !editor.rowBuffer) return;
    char* out = editor.rowBuffer;
    const int width = editor.screenWidth;
    std::memset(out, ' ', static_cast<size_t>(width));
    if (insert_mode()) put_field(out, width, kInsertColumn, "INSERT", 6);
    put_count(out, width, kCursorColumnCount, static_cast<long>(item->cursorColumn) + 1);
    put_field(out, width, kCursorColumnCaption, ":CsrCol", 7);
    put_count(out, width, kLineCount, item->lineCount);
    put_field(out, width, kLineCountCaption, ":TLines", 7);
    put_field(out, width, kScrollField, "CRSR:Scrl", 9);
    if (editor.scrollAmount != 0) put_count(out, width, kScrollCount, editor.scrollAmount);
    write_cells(0, editor.lastRow, out, width, TRIMFG, TRIMBG);
}

void show_cursor() {
    RingItem* item = editor.currentItem;
    if (!item) return;
    TextLine* line = item->cursorLine;
    if (item->cursorRow >= 2 && line && (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) &&
        !(line->flags & LINE_EXCLUDED)) {
        draw_row(&line, item->cursorRow, true);
    }
    place_cursor(item->cursorX, item->cursorRow, insert_mode());
    draw_cursor_column();
}

void unshow_cursor() {
    RingItem* item = editor.currentItem;
    // A panel that is drawn whole before the next key needs no row now.
    if (!item || (editor.displayFlags & REDRAW_ALL)) return;
    if (item->cursorRow >= 2) {
        TextLine* line = item->cursorLine;
        if (line) draw_row(&line, item->cursorRow, false);
        return;
    }
    if (editor.markedItem && editor.markKind == MARK_COMMAND_LINE) {
        draw_command_row(false);
        return;
    }
    // The cell under the cursor is written again, so that a terminal that
    // marks the cursor cell shows it plain; a character of several bytes
    // is written with the row.
    if (item->cursorX < PREFIX_WIDTH || !editor.commandLine) return;
    if (editor.charsetUtf8) {
        draw_command_row(false);
        return;
    }
    const int index = editor.commandOffset + item->cursorX - PREFIX_WIDTH;
    char shown = ' ';
    if (index < WORK_BUFFER_SIZE && index < static_cast<int>(std::strlen(editor.commandLine))) {
        shown = editor.commandLine[index];
    }
    write_cells(item->cursorX, 1, &shown, 1, PCMDFG, TRIMBG);
}

MessageId insert_info_line(const char* text) {
    RingItem* item = editor.currentItem;
    if (!item || !text) return MSG_NONE;
    if (!item->firstShown) item->firstShown = item->topLine;
    skip_excluded_group(&item->firstShown, true);
    TextLine* after = item->firstShown;
    if (after->flags & LINE_BOTTOM) {
        after = after->prev;
    } else {
        // A run of excluded lines shown first stays whole: the INFO line goes
        // after it, and the run's row is scrolled out of view with it.
        skip_excluded_group(&after, false);
    }
    // Showing an INFO line is no outcome of its own: the message that came
    // with it stays.
    const MessageId message = editor.messageId;
    if (MessageId result = insert_line_after(after, text, LINE_INFO)) return result;
    editor.messageId = message;
    item->firstShown = after->next;
    return MSG_NONE;
}

}  // namespace pled
