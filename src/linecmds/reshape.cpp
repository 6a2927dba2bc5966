// The line commands that change the shape of text: text flow (TF, TFF),
// join (J), split (TS), lower and upper case, the shifts, and the TABS and
// COLS lines.
#include <cctype>
#include <cstring>

#include "core/helpers.h"
#include "linecmds/handlers.h"
#include "linecmds/table.h"
#include "screen/panel.h"
#include "text/lines.h"

namespace pled {
namespace {

// A text line: only LINE_TEXT, possibly excluded.
bool is_text_line(const TextLine* line) { return (line->flags & LINE_TEXT) && !(line->flags & ~(LINE_TEXT | LINE_EXCLUDED)); }

int problem_on(TextLine* line, MessageId id) {
    RingItem* item = editor.currentItem;
    item->cursorLine = line;
    item->cursorX = 0;
    return id;
}

int length_of(const char* text) { return static_cast<int>(strnlen(text, LINE_BUFFER)); }

// The next line after `line` that is not a special line; null at the bottom.
TextLine* next_plain_line(TextLine* line) {
    TextLine* next = line->next;
    if (!next || first_plain_line(&next)) return nullptr;
    return next;
}

// A line beginning with one of these in its first column ends a paragraph.
bool ends_paragraph(const char* text) {
    return text[0] != '\0' && std::strchr(".:&#!</*\f", text[0]) != nullptr;
}

// A source text of flow_words: a writable copy of a line's text.
struct Source {
    char text[LINE_BUFFER + 1];
};

void load_source(Source& source, const char* text) {
    const int length = length_of(text);
    std::memcpy(source.text, text, static_cast<size_t>(length));
    source.text[length] = '\0';
}

// Moves as many words of the source as fit onto the end of the line under
// edit; true when the source is used up. No output line gets longer than
// the width unless one word alone is; words are joined by one blank, two
// after a sentence end, and blanks inside a moved piece stay.
bool flow_words(Source& source, int indent, int width, bool firstLine) {
    char* out = editor.currentItem->editBuffer;
    char* src = source.text;
    int sourceLength = length_of(src);
    while (sourceLength > 1 && src[sourceLength - 1] == ' ') --sourceLength;
    src[sourceLength] = '\0';

    int outLength = length_of(out);
    if (outLength > 0) {
        while (outLength > 0 && out[outLength - 1] == ' ') --outLength;
        if (outLength > 0) {
            const char last = out[outLength - 1];
            out[outLength++] = ' ';
            const bool sentenceEnd = last == '.' || last == '!' || last == ';' || last == '?';
            if (sentenceEnd && !(editor.startFlags & TFSPACE)) out[outLength++] = ' ';
        }
        out[outLength] = '\0';
    }

    int lead = 0;
    while (src[lead] == ' ') ++lead;
    const char* words = src + lead;
    const int wordsLength = sourceLength - lead;

    bool fresh = false;
    if (outLength == 0) {
        const int blanks = wordsLength == 0 ? 0 : firstLine ? lead : indent;
        std::memset(out, ' ', static_cast<size_t>(blanks));
        outLength = blanks;
        out[outLength] = '\0';
        fresh = true;
    }
    if (width > MAX_LINE) width = MAX_LINE;

    // No output line may pass the length limit, so the scan stops there.
    int column = outLength;
    int scanned = 0;
    int lastBreak = -1;
    while (scanned < wordsLength && column < MAX_LINE) {
        if (words[scanned] == ' ') {
            if (column > width) break;
            lastBreak = scanned;
        }
        ++scanned;
        ++column;
    }
    int moved;
    if (column <= width) {
        moved = scanned;
    } else if (lastBreak >= 0) {
        moved = lastBreak;
    } else {
        moved = fresh ? scanned : 0;
    }
    std::memcpy(out + outLength, words, static_cast<size_t>(moved));
    out[outLength + moved] = '\0';
    if (moved >= wordsLength) return true;

    int rest = moved;
    if (words[rest] == ' ') ++rest;
    std::memmove(src, words + rest, static_cast<size_t>(wordsLength - rest + 1));
    return false;
}

// The text flow of TF: the paragraph that starts at `line` is flowed into new
// lines of at most `width` characters. *firstOutput receives the first of them.
int text_flow(TextLine* line, int width, TextLine** firstOutput) {
    RingItem* item = editor.currentItem;
    *firstOutput = nullptr;
    if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;

    int indent = -1;
    if (TextLine* next = next_plain_line(line)) indent = first_nonblank(next->text);
    if (indent < 0) indent = first_nonblank(line->text);
    if (indent < 0) return LC_NOTHING;
    if (indent > width) width = indent + 1;

    if (MessageId failed = insert_line_after(line->prev, "", LINE_TEXT)) return failed;
    TextLine* output = line->prev;
    if (item->firstShown == line) item->firstShown = output;
    *firstOutput = output;

    // The sources are deleted when the flow is done: until then the line
    // under edit stays the output line.
    Source source;
    TextLine* current = line;
    TextLine* lastUsed = nullptr;
    load_source(source, current->text);
    bool firstLine = true;
    MessageId failed = MSG_NONE;
    for (;;) {
        if ((failed = begin_line_edit(output)) != MSG_NONE) break;
        const bool usedUp = flow_words(source, indent, width, firstLine);
        firstLine = false;
        if (!usedUp) {
            if ((failed = insert_line_after(output, "", LINE_TEXT)) != MSG_NONE) break;
            output = output->next;
            continue;
        }
        lastUsed = current;
        TextLine* next = next_plain_line(current);
        if (!next || first_nonblank(next->text) != indent || ends_paragraph(next->text)) break;
        current = next;
        load_source(source, current->text);
    }
    if (commit_line_edit() && !failed) failed = MSG_RAN_OUT_OF_MEMORY;
    // What was not flowed when memory ran out stays in its line.
    if (failed && current != lastUsed) replace_line_text(current, source.text, static_cast<size_t>(length_of(source.text)));

    // The flowed lines go; special lines among them stay where they are.
    if (lastUsed) {
        for (TextLine* walk = line;;) {
            TextLine* next = walk->next;
            const bool done = walk == lastUsed;
            if (walk->flags < LINE_SPECIAL_FROM) delete_line(walk);
            if (done) break;
            walk = next;
        }
    }
    if (failed) return failed;

    item->cursorLine = *firstOutput;
    const int column = first_nonblank((*firstOutput)->text);
    item->cursorColumn = column < 0 ? 0 : column;
    item->cursorX = 0;
    return LC_TEXT_CHANGED;
}

// Each line from first to last gets its text changed by `change`, which
// returns false when the text stays as it is. The old texts do not enter
// the line history.
template <class Change>
MessageId change_lines(TextLine* first, TextLine* last, Change change) {
    if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    char changed[LINE_BUFFER + 1];
    for (TextLine* line = first; line; line = line->next) {
        if (!(line->flags & (LINE_TOP | LINE_BOTTOM))) {
            int length = 0;
            if (change(line, changed, &length)) {
                if (MessageId failed = replace_line_text(line, changed, static_cast<size_t>(length))) return failed;
            }
        }
        if (line == last) break;
    }
    return MSG_NONE;
}

int change_case(TextLine* first, TextLine* last, bool upper) {
    release_line_command(line_command(first));
    release_line_command(line_command(last));
    const MessageId failed = change_lines(first, last, [upper](TextLine* line, char* out, int* length) {
        const char* text = line->text;
        *length = length_of(text);
        bool any = false;
        for (int i = 0; i < *length; ++i) {
            const char c = text[i];
            char to = c;
            if (upper && c >= 'a' && c <= 'z') to = static_cast<char>(c - 'a' + 'A');
            if (!upper && c >= 'A' && c <= 'Z') to = static_cast<char>(c - 'A' + 'a');
            any |= to != c;
            out[i] = to;
        }
        return any;
    });
    return failed ? failed : LC_TEXT_CHANGED;
}

int shift(TextLine* first, TextLine* last, bool right) {
    const int firstCount = line_command(first) ? line_command(first)->count : 0;
    const int lastCount = line_command(last) ? line_command(last)->count : 0;
    if (firstCount && lastCount && firstCount != lastCount) return problem_on(first, MSG_LINE_COMMAND_CONFLICT);
    const int amount = lastCount ? lastCount : firstCount ? firstCount : 1;
    release_line_command(line_command(first));
    release_line_command(line_command(last));
    skip_excluded_group(&last, false);
    // No text is ever lost: a left shift removes blanks only, a right shift
    // stops at the line length limit.
    const MessageId failed = change_lines(first, last, [right, amount](TextLine* line, char* out, int* length) {
        if (!(line->flags & LINE_TEXT)) return false;
        const char* text = line->text;
        int textLength = length_of(text);
        while (textLength > 0 && text[textLength - 1] == ' ') --textLength;
        if (textLength == 0) return false;
        if (right) {
            int blanks = MAX_LINE - textLength;
            if (blanks > amount) blanks = amount;
            if (blanks <= 0) return false;
            std::memset(out, ' ', static_cast<size_t>(blanks));
            std::memcpy(out + blanks, text, static_cast<size_t>(textLength));
            *length = blanks + textLength;
            return true;
        }
        int removed = 0;
        while (removed < amount && text[removed] == ' ') ++removed;
        if (removed == 0) return false;
        *length = textLength - removed;
        std::memcpy(out, text + removed, static_cast<size_t>(*length));
        return true;
    });
    return failed ? failed : LC_TEXT_CHANGED;
}

}  // namespace

int lc_text_flow(TextLine* line, TextLine*, int count) {
    if (!is_text_line(line)) return problem_on(line, MSG_NOT_VALID_ON_THIS_LINE);
    release_line_command(line_command(line));
    TextLine* firstOutput = nullptr;
    return text_flow(line, count > 0 ? count : editor.textWidth - 1, &firstOutput);
}

int lc_text_flow_full(TextLine* line, TextLine*, int count) {
    if (!is_text_line(line)) return problem_on(line, MSG_NOT_VALID_ON_THIS_LINE);
    release_line_command(line_command(line));
    // One word a line first, so that the second flow sees single blanks.
    TextLine* firstOutput = nullptr;
    const int result = text_flow(line, 2, &firstOutput);
    if (result != LC_TEXT_CHANGED) return result;
    return text_flow(firstOutput, count > 0 ? count : editor.textWidth - 1, &firstOutput);
}

int lc_join(TextLine* line, TextLine*, int) {
    if (!is_text_line(line) || (line->next->flags & LINE_BOTTOM)) return problem_on(line, MSG_NOT_VALID_ON_THIS_LINE);
    TextLine* next = next_plain_line(line);
    if (!next) return LC_NOTHING;  // stays pending
    if (line_command(next) && line_command(next)->prefixText[0] != '.') return problem_on(line, MSG_LINE_COMMAND_CONFLICT);
    release_line_command(line_command(line));
    if (MessageId failed = begin_line_edit(line)) return failed;
    Source source;
    load_source(source, next->text);
    const bool usedUp = flow_words(source, 0, LINE_BUFFER, true);
    if (MessageId failed = commit_line_edit()) return failed;
    if (usedUp) {
        delete_line(next);
    } else if (MessageId failed = replace_line_text(next, source.text, static_cast<size_t>(length_of(source.text)))) {
        return failed;
    }
    return LC_TEXT_CHANGED;
}

int lc_text_split(TextLine* line, TextLine*, int) {
    RingItem* item = editor.currentItem;
    if (!is_text_line(line)) return problem_on(line, MSG_NOT_VALID_ON_THIS_LINE);
    if (item->cursorRow < 2 || item->cursorX < PREFIX_WIDTH) return problem_on(line, MSG_CURSOR_NOT_IN_TEXT_AREA);
    release_line_command(line_command(line));
    if (commit_line_edit()) return MSG_RAN_OUT_OF_MEMORY;
    const int column = item->cursorColumn;
    const char* text = line->text;
    const int length = length_of(text);
    if (column >= length) {
        const MessageId failed = insert_line_after(line, "", LINE_TEXT);
        return failed ? failed : LC_TEXT_CHANGED;
    }
    int indent = first_nonblank(text);
    if (indent < 0) indent = 0;
    if (TextLine* next = next_plain_line(line)) {
        const int nextIndent = first_nonblank(next->text);
        if (nextIndent > indent) indent = nextIndent;
    }
    int from = column;
    while (from < length && text[from] == ' ') ++from;
    const int restLength = length - from;
    if (indent + restLength > MAX_LINE) indent = MAX_LINE - restLength;
    char fresh[LINE_BUFFER + 1];
    std::memset(fresh, ' ', static_cast<size_t>(indent));
    std::memcpy(fresh + indent, text + from, static_cast<size_t>(restLength));
    if (MessageId failed = insert_line_after(line, fresh, static_cast<size_t>(indent + restLength), line->flags)) {
        return failed;
    }
    if (MessageId failed = replace_line_text(line, line->text, static_cast<size_t>(column))) return failed;
    return LC_TEXT_CHANGED;
}

int lc_lower_case(TextLine* first, TextLine* last, int) { return change_case(first, last, false); }

int lc_upper_case(TextLine* first, TextLine* last, int) { return change_case(first, last, true); }

int lc_shift_right(TextLine* first, TextLine* last, int) { return shift(first, last, true); }

int lc_shift_left(TextLine* first, TextLine* last, int) { return shift(first, last, false); }

int lc_tabs_line(TextLine* line, TextLine*, int) {
    RingItem* item = editor.currentItem;
    release_line_command(line_command(line));
    if (MessageId failed = insert_line_after(line->prev, "", LINE_TABS)) return failed;
    item->cursorLine = line->prev;
    item->cursorX = 0;
    return LC_NOTHING;
}

int lc_cols_line(TextLine* line, TextLine*, int) {
    RingItem* item = editor.currentItem;
    release_line_command(line_command(line));
    if (MessageId failed = insert_line_after(line->prev, "", LINE_COLS)) return failed;
    // On the first row the ruler takes the line's place, so that it is seen.
    if (item->firstShown == line) item->firstShown = line->prev;
    editor.displayFlags |= REDRAW_ALL;
    return LC_NOTHING;
}

}  // namespace pled
