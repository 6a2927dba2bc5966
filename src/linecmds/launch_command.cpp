// SAA: a word of a text line, or the file of a file-list row, handed to the
// program the launch rules choose for it.
#include <cstring>

#include "files/launch.h"
#include "linecmds/handlers.h"
#include "text/lines.h"

namespace pled {
namespace {

// The nth word of a text: words are separated by blanks; one that begins
// with a quote runs to the next quote of its kind (the quotes are not part
// of it) or to the end. False when the text has fewer words.
bool nth_word(const char* text, int n, const char** word, size_t* length) {
    const char* at = text;
    for (int found = 0;;) {
        while (*at == ' ') ++at;
        if (!*at) return false;
        const char* start = at;
        size_t size;
        if (*at == '"' || *at == '\'') {
            const char quote = *at++;
            start = at;
            while (*at && *at != quote) ++at;
            size = static_cast<size_t>(at - start);
            if (*at) ++at;  // the closing quote
        } else {
            while (*at && *at != ' ') ++at;
            size = static_cast<size_t>(at - start);
        }
        if (++found == n) {
            *word = start;
            *length = size;
            return true;
        }
    }
}

}  // namespace

int lc_start_application(TextLine* line, TextLine*, int count) {
    RingItem* item = editor.currentItem;
    const char* word = nullptr;
    size_t length = 0;
    bool any = false;
    if (line->flags == LINE_FLIST_ENTRY && line->text[0] == '-' &&
        strnlen(line->text, LINE_BUFFER) >= static_cast<size_t>(ROW_PATH_COLUMN)) {
        word = line->text + ROW_PATH_COLUMN;
        length = std::strlen(word);
        any = true;
    } else if (line->flags == LINE_TEXT) {
        any = true;
        if (!nth_word(line->text, count > 0 ? count : 1, &word, &length)) word = nullptr;
    }
    if (!any || !word || length == 0) {
        item->cursorLine = line;
        item->cursorX = 0;
        return any ? MSG_INVALID_PARAMETERS : MSG_NOT_VALID_ON_THIS_LINE;
    }
    char chosen[LINE_BUFFER + 1];
    std::memcpy(chosen, word, length);
    chosen[length] = '\0';
    release_line_command(line_command(line));
    const MessageId result = launch_for_word(chosen);
    if (result != MSG_APPLICATION_LAUNCHED) item->cursorLine = line;
    return result;
}

}  // namespace pled
