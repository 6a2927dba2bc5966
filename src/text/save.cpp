#include "text/save.h"

#include <cstring>

#include "platform/files.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/replace.h"
#include "text/store.h"
#include "text/tabs.h"

namespace pled {
namespace {

// The INFO line of a write in place that failed: the path follows it.
constexpr char kCopyKeptInfo[] = "*>*>*> Write-In-Place-Failed, Complete-Text-Kept-In: ";

// The lines go to the replacement, which gathers them into large writes.
struct Output {
    FileReplacement* to;
    bool failed;
};

void put(Output& out, const char* bytes, size_t count) {
    if (!out.failed && replacement_write(out.to, bytes, count) != 0) out.failed = true;
}

// A line read with tabs in its indentation: its leading blanks go out as
// tabs, at the stops the load expanded them to.
void put_leading_tabs(Output& out, const char* text, size_t length) {
    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const LeadingTabs leading = leading_tabs(text, length);
    for (size_t tabs = leading.tabs; tabs;) {
        const size_t piece = tabs < sizeof kTabs - 1 ? tabs : sizeof kTabs - 1;
        put(out, kTabs, piece);
        tabs -= piece;
    }
    put(out, text + leading.restAt, length - leading.restAt);
}

// Writes the text lines of the range; the trailing blanks of each are cut off
// the line itself first. A line unchanged since it was read with tabs goes
// out as it was read (text/tabs.h), unless TABSAVE=B asks for blanks.
// True when the replacement took every byte.
bool write_lines(Output& out, TextLine* first, TextLine* last, const char* lineEnd) {
    const size_t endLength = std::strlen(lineEnd);
    const RingItem* item = editor.currentItem;
    const LineStore* records = item && !(editor.optionFlags & TABS_SAVED_AS_BLANKS) && store_has_records(item->store)
                                   ? item->store
                                   : nullptr;
    // After SORT the texts lie scattered: those a few lines ahead are asked
    // for early, so that the walk does not wait for each one in turn.
    TextLine* ahead = first;
    for (int i = 0; i < 8 && ahead; ++i) ahead = ahead->next;
    for (TextLine* line = first; line && !out.failed; line = line->next) {
        if (ahead) {
            __builtin_prefetch(ahead->text);
            if (records) store_prefetch_record(records, ahead->text);
            ahead = ahead->next;
        }
        if (line->flags & LINE_TEXT) {
            char* text = line->text;
            const char* read = records && line != item->editLine ? store_record(records, text) : nullptr;
            if (read && read != kReadWithLeadingTabs) {
                put(out, read, std::strlen(read));
            } else {
                size_t length = std::strlen(text);
                while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
                if (read) {
                    put_leading_tabs(out, text, length);
                } else {
                    put(out, text, length);
                }
            }
            put(out, lineEnd, endLength);
        }
        if (line == last) break;
    }
    return !out.failed;
}

// Writing in place failed after the target had changed; the user is told
// where the complete text is, by its full path, on an INFO line. Opening the
// file again finishes the write.
MessageId note_kept_copy(const char* kept) {
    const char* text = kept_copy_info(kCopyKeptInfo, kept);
    if (editor.currentItem) set_pending_info(editor.currentItem, text);
    return MSG_WRITE_TO_FILE_ERROR;
}

}  // namespace

const char* line_end_of(const RingItem* item) {
    return line_end_bytes(item ? item->lineEnds : uint8_t{LINE_END_NONE});
}

MessageId write_file(const char* fileName, TextLine* first, TextLine* last) {
    // Nothing is allocated: what a save needs is held from start-up.
    FileReplacement* replacement = replacement_begin(fileName);
    if (!replacement) return MSG_UNABLE_TO_SAVE;
    Output out{replacement, false};
    if (!write_lines(out, first, last, line_end_of(editor.currentItem))) {
        replacement_abandon(replacement);
        return MSG_WRITE_TO_FILE_ERROR;
    }
    const char* kept = nullptr;
    switch (replacement_commit(replacement, &kept)) {
    case REPLACEMENT_DONE: return MSG_NONE;
    case REPLACEMENT_REFUSED: return MSG_UNABLE_TO_SAVE;
    case REPLACEMENT_CUT_OFF: return note_kept_copy(kept);
    case REPLACEMENT_FAILED: break;
    }
    return MSG_WRITE_TO_FILE_ERROR;
}

}  // namespace pled
