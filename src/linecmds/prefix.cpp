#include "linecmds/prefix.h"

#include <cstring>
#include <string_view>

#include "core/helpers.h"
#include "linecmds/handlers.h"
#include "linecmds/table.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr int kPrefixRead = PREFIX_WIDTH;     // characters of the entry that are read
constexpr int kPrefixShown = PREFIX_WIDTH - 1;  // room for a name and its count

struct PrefixEntry {
    char name[kPrefixRead + 1];
    int length;
    int count;
};

// Blanks are dropped and letters upper-cased; the first digit starts the
// count, unless the entry is a label, and ends the name: d 5 is D with the
// count 5, while .a1 is the label .A1.
PrefixEntry read_entry(const char* prefixText) {
    PrefixEntry entry{};
    for (int i = 0; i < kPrefixRead; ++i) {
        const char c = prefixText[i];
        if (c == ' ' || c == '\0') continue;
        if (is_digit(c) && !(entry.length > 0 && entry.name[0] == '.')) {
            for (; i < kPrefixRead && is_digit(prefixText[i]); ++i) entry.count = entry.count * 10 + (prefixText[i] - '0');
            break;
        }
        entry.name[entry.length++] = upper_case(c);
    }
    return entry;
}

// Equal names: the stored one holds the same characters and ends (a blank)
// where the new one ends.
bool same_label(const char* stored, const char* name, int length) {
    return std::memcmp(stored, name, static_cast<size_t>(length)) == 0 &&
           (length >= static_cast<int>(sizeof LineCommand::labelText) || stored[length] == ' ');
}

void set_prefix_text(LineCommand* record, const char* text, int length) {
    std::memset(record->prefixText, ' ', sizeof record->prefixText);
    std::memcpy(record->prefixText, text, static_cast<size_t>(length));
}

int refuse(LineCommand* record, MessageId id) {
    std::memset(record->checkedText, 0, sizeof record->checkedText);
    editor.messageId = id;
    editor.currentItem->cursorX = 0;
    editor.displayFlags |= REDRAW_ALL;
    return 1;
}

// LEX and SAA act on the text of one text line, one of each per item.
MessageId check_single_use(const LineCommand& record, int row) {
    if (MessageId refusal = check_mode(row)) return refusal;
    if (record.line->flags & ~(LINE_TEXT | LINE_FLIST_ENTRY)) return MSG_NOT_VALID_ON_THIS_LINE;
    for (const LineCommand* other = editor.currentItem->lineCommands; other; other = other->next) {
        if (other != &record && other->command == row) return MSG_MULTIPLE_NOT_ALLOWED;
    }
    return MSG_NONE;
}

}  // namespace

int scan_prefix() {
    RingItem* item = editor.currentItem;
    if (!item || item->cursorRow < 2 || !item->cursorLine) return 0;
    LineCommand* record = line_command(item->cursorLine);
    if (!record) return 0;
    item->itemFlags |= ITEM_PREFIX_TOUCHED;
    const PrefixEntry entry = read_entry(record->prefixText);

    if (entry.length == 0) {
        // Blanking a label removes it; blanking a command typed over a label
        // gives the label back.
        if (record->entryKind == 'L') record->labelText[0] = ' ';
        release_line_command(record);
        return 0;
    }

    if (entry.name[0] == '.' && entry.length >= 2) {
        for (const LineCommand* other = item->lineCommands; other; other = other->next) {
            if (other != record && other->labelText[0] == '.' && same_label(other->labelText, entry.name, entry.length)) {
                return refuse(record, MSG_DUPLICATE_LABEL);
            }
        }
        set_prefix_text(record, entry.name, entry.length);
        std::memcpy(record->labelText, record->prefixText, sizeof record->labelText);
        std::memset(record->checkedText, 0, sizeof record->checkedText);
        record->entryKind = 'L';
        record->command = ROW_LABEL;
        return 0;
    }

    // The count of O, CC and the other rows that do not show it is not in
    // the prefix area any more once the entry was accepted: as long as the
    // entry stands as it was accepted, the count read then holds.
    const bool unchanged = record->entryKind == 'C' &&
                           std::memcmp(record->checkedText, record->prefixText, sizeof record->prefixText) == 0;
    if (!unchanged) record->count = entry.count;
    record->entryKind = 'C';
    const int row = find_line_command(std::string_view(entry.name, static_cast<size_t>(entry.length)));
    if (row < 0) return refuse(record, MSG_INVALID_LINE_COMMAND);
    if (!valid_on_line(*record, row)) return refuse(record, MSG_NOT_VALID_ON_THIS_LINE);
    if (row == ROW_LEX || row == ROW_SAA) {
        if (MessageId refusal = check_single_use(*record, row)) return refuse(record, refusal);
    }

    record->command = row;
    char shown[kPrefixShown + 1];
    int length = entry.length;
    std::memcpy(shown, entry.name, static_cast<size_t>(length));
    if ((lineCommandTable[row].flags & LC_SHOW_COUNT) && record->count != 0) {
        char digits[12];
        int digitCount = 0;
        for (int value = record->count; value > 0; value /= 10) digits[digitCount++] = static_cast<char>('0' + value % 10);
        // The count is shown only where it fits whole.
        if (length + digitCount <= kPrefixShown) {
            while (digitCount > 0) shown[length++] = digits[--digitCount];
        }
    }
    set_prefix_text(record, shown, length > kPrefixShown ? kPrefixShown : length);
    std::memcpy(record->checkedText, record->prefixText, sizeof record->checkedText);
    return 0;
}

TextLine* find_label_line(const char* name) {
    const RingItem* item = editor.currentItem;
    if (!item || name[0] != '.') return nullptr;
    const int length = static_cast<int>(strnlen(name, sizeof LineCommand::labelText));
    for (const LineCommand* record = item->lineCommands; record; record = record->next) {
        if (record->labelText[0] == '.' && same_label(record->labelText, name, length)) return record->line;
    }
    return nullptr;
}

}  // namespace pled
