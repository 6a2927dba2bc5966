// LOCATE, RESET, TAB, CRSR, LINENUM, HEXVAL, BLOCK, SELECT, MSG and BEEP.
#include <cstring>

#include "commands/enter.h"
#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "input/cursor.h"
#include "input/typing.h"
#include "platform/console.h"
#include "screen/panel.h"
#include "search/operands.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled {
namespace {

constexpr int kTabStop = 8;
// The lines that have a number in LOCATE and LINENUM. Both rely on the item's lineCount counting
// the same kinds.
constexpr uint32_t kCountedLine = LINE_TEXT | LINE_FLIST_ENTRY;
// The lines that RESET deletes outright when special lines are among its parts.
constexpr uint32_t kSpecialLine = LINE_INFO | LINE_TABS | LINE_COLS;

// ---- LOCATE -------------------------------------------------------------------------

// The walk starts from the nearer end of the item, since the item knows how
// many lines it counts: the last line of a long file is as near as the first.
TextLine* line_by_number(long number) {
    RingItem* item = editor.currentItem;
    // A number past the end gives the bottom marker.
    if (number > item->lineCount) return item->bottomLine;
    if (number > item->lineCount / 2) {
        // Starts one above the count because it is lowered before the test: with 10 lines and
        // number 8, the counted lines met going up are 10, 9 and 8, and the third is returned.
        long counted = item->lineCount + 1;
        for (TextLine* line = item->bottomLine->prev; line && line != item->topLine; line = line->prev) {
            if (!(line->flags & kCountedLine)) continue;
            if (--counted <= number) return line;
        }
    }
    long counted = 0;
    for (TextLine* line = item->topLine->next; line && line != item->bottomLine; line = line->next) {
        if (!(line->flags & kCountedLine)) continue;
        // Number 0 is met by the first counted line, since 1 >= 0.
        if (++counted >= number) return line;
    }
    return item->bottomLine;
}

// The number of a line among the counted ones (0 above the first), walked
// towards both ends at once so that it costs the way to the nearer one.
long number_of_line(const TextLine* line) {
    const RingItem* item = editor.currentItem;
    long before = 0;  // counted lines from the top up to `line`, itself among them
    long after = 0;   // counted lines after it
    const TextLine* up = line;
    const TextLine* down = line->next;
    for (;;) {
        // The top was reached first, so the lines counted on the way up are the number.
        if (!up) return before;
        if (up->flags & kCountedLine) ++before;
        up = up->prev;
        // The bottom was reached first: with 100 counted lines and 3 of them below, the number is
        // 97.
        if (!down) return item->lineCount - after;
        if (down->flags & kCountedLine) ++after;
        down = down->next;
    }
}

// The column of the line's first non-blank; a blank line takes the
// indentation of the line above, or else of the line below.
int indentation_near(const TextLine* line) {
    // A negative result stands for a blank text, and the neighbours are asked only then. The top
    // and bottom lines lack one neighbour, hence the null tests.
    int column = first_nonblank(line->text);
    if (column < 0 && line->prev) column = first_nonblank(line->prev->text);
    if (column < 0 && line->next) column = first_nonblank(line->next->text);
    return column < 0 ? 0 : column;
}

// ---- RESET --------------------------------------------------------------------------

enum ResetParts : int { RESET_COMMANDS = 1, RESET_EXCLUDED = 2, RESET_LABELS = 4, RESET_SPECIAL = 8 };

// Turns the operand words into ResetParts bits, looking at the first letter of each word only.
// Several words add up, so "C L" gives commands and labels.
int reset_parts(char* operand) {
    char* cursor = operand;
    int parts = 0;
    bool any = false;
    for (;;) {
        char* word = cursor;
        next_token(&word, &cursor, TOKEN_UPPER);
        if (!word[0]) break;
        any = true;
        switch (word[0]) {
            case 'A': parts |= RESET_COMMANDS | RESET_EXCLUDED | RESET_LABELS | RESET_SPECIAL; break;
            case 'C': parts |= RESET_COMMANDS; break;
            case 'E':
            case 'X': parts |= RESET_EXCLUDED; break;
            case 'L': parts |= RESET_LABELS; break;
            case 'S': parts |= RESET_SPECIAL; break;
            default: break;
        }
    }
    // Without an operand the labels are kept. A word that matches no letter still counts as an
    // operand, so the default set is not used then.
    return any ? parts : RESET_COMMANDS | RESET_EXCLUDED | RESET_SPECIAL;
}

void reset_item(int parts) {
    RingItem* item = editor.currentItem;
    if (parts & (RESET_COMMANDS | RESET_LABELS)) {
        LineCommand* record = item->lineCommands;
        while (record) {
            // Taken first, because the record may be released below.
            LineCommand* next = record->next;
            if (parts & RESET_LABELS) {
                record->labelText[0] = ' ';
                if (record->prefixText[0] == '.') {
                    release_line_command(record);
                    record = next;
                    // Skips the release below, so that a label record is not released twice when
                    // labels and commands are both reset.
                    continue;
                }
            }
            if (parts & RESET_COMMANDS) release_line_command(record);
            record = next;
        }
        // A "MOVE/COPY PENDING" notice goes with its commands.
        if (parts & RESET_COMMANDS) editor.heldMessageId = MSG_NONE;
    }
    if (parts & (RESET_SPECIAL | RESET_EXCLUDED)) {
        // An open line edit is finished before lines are deleted, so that it is not left pointing
        // at one that has gone.
        if (parts & RESET_SPECIAL) commit_line_edit();
        TextLine* line = item->topLine;
        while (line) {
            TextLine* next = line->next;
            if ((parts & RESET_SPECIAL) && (line->flags & kSpecialLine)) {
                delete_line(line);
            } else if ((parts & RESET_EXCLUDED) && (line->flags & LINE_EXCLUDED)) {
                // Clears the excluded flag and sets none. It is an else branch because a line just
                // deleted must not be touched again.
                set_line_flags(line, 0, LINE_EXCLUDED);
            }
            line = next;
        }
    }
    // Done for every RESET, whatever its operands.
    drop_marking_in_current_item();
    editor.displayFlags |= REDRAW_ALL;
}

// ---- TAB ----------------------------------------------------------------------------

// Blanks that end at a tab stop become one tab; with `leadingOnly` only the
// blanks before the first non-blank. Returns the new length.
size_t compress_blanks(const char* text, char* out, bool leadingOnly) {
    // Columns are counted per character, so the text must hold no tabs yet; cmd_tab expands them
    // before this runs. The result is never longer than the input.
    size_t length = 0;
    size_t blanksAtEnd = 0;  // blanks copied since the last non-blank or tab
    bool compressing = true;
    for (size_t column = 0; text[column]; ++column) {
        const char c = text[column];
        // Never switched on again, so with leadingOnly the blanks after the first non-blank are
        // copied unchanged.
        if (c != ' ' && leadingOnly) compressing = false;
        if (compressing && c == ' ' && column % kTabStop == kTabStop - 1) {
            // The blanks already copied are taken back in favour of the tab. In "ab", six blanks,
            // "c", the blank at column 7 finds five copied ones, the length drops from 7 to 2, and
            // "ab", tab, "c" results.
            length -= blanksAtEnd;
            out[length++] = '\t';
            blanksAtEnd = 0;
            continue;
        }
        out[length++] = c;
        blanksAtEnd = c == ' ' ? blanksAtEnd + 1 : 0;
    }
    out[length] = '\0';
    return length;
}

MessageId compress_tabs(bool leadingOnly) {
    RingItem* item = editor.currentItem;
    char* out = editor.scratchBuffer;
    for (TextLine* line = item->topLine; line; line = line->next) {
        if (!(line->flags & LINE_TEXT)) continue;
        const size_t length = compress_blanks(line->text, out, leadingOnly);
        // Lines that come out the same are not replaced.
        if (std::strcmp(out, line->text) == 0) continue;
        // The first failure ends the walk; lines before it stay compressed.
        if (MessageId failed = replace_line_text(line, out, length)) return failed;
    }
    return MSG_NONE;
}

// ---- HEXVAL -------------------------------------------------------------------------

unsigned char code_at_cursor() {
    const RingItem* item = editor.currentItem;
    if (item->cursorRow <= 1) {
        const int at = editor.commandCursor;
        if (at < 0 || at >= WORK_BUFFER_SIZE) return 0;
        return static_cast<unsigned char>(editor.commandLine[at]);
    }
    const TextLine* line = item->cursorLine;
    if (item->cursorX < PREFIX_WIDTH) {
        // A line without a line command record answers with a dash for its whole prefix.
        if (!line_command(line)) return '-';
        return static_cast<unsigned char>(line_command(line)->prefixText[item->cursorX]);
    }
    const size_t length = strnlen(line->text, LINE_BUFFER);
    const size_t column = item->cursorColumn < 0 ? 0 : static_cast<size_t>(item->cursorColumn);
    // Past the end of the text the cursor stands on nothing stored, which counts as a blank.
    return column < length ? static_cast<unsigned char>(line->text[column]) : ' ';
}

}  // namespace

void cmd_locate(char* operand) {
    RingItem* item = editor.currentItem;
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    TextLine* line = nullptr;
    if (word[0] == '.') {
        line = locate_label_line(word);
        if (!line) {
            editor.messageId = MSG_LINE_LABEL_NOT_FOUND;
            editor.displayFlags |= REDRAW_ALL;
            return;
        }
        // An excluded line is brought back into view, as the cursor is about to be put on it.
        set_line_flags(line, 0, LINE_EXCLUDED);
    } else {
        long number = 0;
        // Reading stops at the first character that is not a digit, so a word without leading
        // digits counts as 0.
        for (const char* p = word; *p >= '0' && *p <= '9'; ++p) {
            if (number < 1000000000L) number = number * 10 + (*p - '0');
        }
        line = line_by_number(number);
        // LOCATE 0 goes to the first line without showing it.
        if (number != 0) set_line_flags(line, 0, LINE_EXCLUDED);
    }
    // The found line becomes the first one shown, and the cursor goes to row 2, the first row
    // below the command line.
    item->firstShown = item->cursorLine = line;
    item->cursorRow = 2;
    item->cursorX = PREFIX_WIDTH;
    // Set before the view is fitted, since the indentation may lie outside the columns now shown.
    item->cursorColumn = indentation_near(line);
    keep_column_in_view(VIEW_APPLY);
    editor.displayFlags |= REDRAW_ALL;
}

void cmd_reset(char* operand) { reset_item(reset_parts(operand)); }

void cmd_tab(char* operand) {
    RingItem* item = editor.currentItem;
    char* word = operand;
    char* rest = nullptr;
    next_token(&word, &rest, TOKEN_UPPER);
    const bool in = std::strcmp(word, "IN") == 0;
    const bool lead = std::strcmp(word, "LEAD") == 0;
    if (!in && !lead && std::strcmp(word, "OUT") != 0) {
        editor.messageId = MSG_INVALID_PARAMETERS;
        return;
    }
    if (in || lead) item->itemFlags |= ITEM_MODIFIED;
    // Tabs are expanded for IN and LEAD as well, so that compress_tabs starts from plain blanks
    // and its tab stops fall on the right columns.
    const MessageId expanded = tab_out();
    // Wrapped long lines are no failure, so the compression still goes on after that message.
    if (expanded != MSG_NONE && expanded != MSG_WRAPPED_LONG_LINES) return;
    if (in || lead) {
        if (MessageId failed = compress_tabs(lead)) editor.messageId = failed;
    }
    editor.displayFlags |= REDRAW_ALL;
}

void cmd_crsr(char* operand) {
    switch (upper_case(operand[0])) {
        case 'H': cursor_home(0); break;
        case 'E': cursor_end(0); break;
        case 'U': cursor_up(0); break;
        case 'D': cursor_down(0); break;
        case 'L': cursor_left(0); break;
        case 'R': cursor_right(0); break;
        // Only the second character is looked at: "T-" acts as Tab with Shift held, while "TAB-"
        // is a plain Tab.
        case 'T': tab_key(operand[1] == '-' ? static_cast<uint32_t>(MOD_SHIFT) : 0u); break;
        case '>': erase_to_end(); break;
        case '<': erase_to_cursor(); break;
        default: editor.messageId = MSG_INVALID_PARAMETERS; break;
    }
}

void cmd_linenum(char*) {
    RingItem* item = editor.currentItem;
    // From the command line the cursor first moves to the first line shown, or to the top line if
    // there is none, so that there is a line to number.
    if (item->cursorRow <= 1) {
        item->cursorLine = item->firstShown ? item->firstShown : item->topLine;
        item->cursorRow = 2;
        item->cursorX = 0;
    }
    editor.messageValue = static_cast<int>(number_of_line(item->cursorLine));
    editor.messageId = MSG_CURSOR_LINE_NUMBER;
    editor.displayFlags |= REDRAW_ALL;
}

void cmd_hexval(char*) {
    const unsigned char code = code_at_cursor();
    // A zero code, as at the end of the command line, is reported as a blank, 32.
    editor.messageValue = code == 0 ? ' ' : code;
    editor.messageId = MSG_HEX_ASCII;
}

// Any operand beginning with O unblocks, ON included.
void cmd_block(char* operand) {
    RingItem* item = editor.currentItem;
    if (upper_case(operand[0]) == 'O') {
        item->itemFlags &= ~ITEM_EXIT_BLOCKED;
        return;
    }
    item->itemFlags |= ITEM_EXIT_BLOCKED;
    editor.messageId = MSG_BLOCK_EXIT_SET;
}

void cmd_msg(char* operand) {
    // A non-zero result ends the command without the message about recall.
    if (record_command("MSG ", operand)) return;
    editor.messageId = MSG_MESSAGE_IN_RECALL;
}

void cmd_beep(char* operand) {
    if (operand[0] == '\0') {
        editor.optionFlags &= ~BEEP_OFF;
        return;
    }
    // ON and OFF differ in their second letter, so that one decides. A lone "O" matches neither
    // and leaves the setting alone, whereas no operand at all turns the beep on.
    const char second = operand[1] ? upper_case(operand[1]) : '\0';
    if (second == 'N') editor.optionFlags &= ~BEEP_OFF;
    if (second == 'F') editor.optionFlags |= BEEP_OFF;
}

}  // namespace pled
