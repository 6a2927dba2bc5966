#include "files/listing.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/helpers.h"
#include "core/limits.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/lines.h"
#include "text/replace.h"

namespace pled {
namespace {

// The not-found row: this text, blanks up to the path column, the name.
const char kNotFound[] = "------- File Not Found ---->";
static_assert(sizeof kNotFound - 1 < ROW_PATH_COLUMN);

// The largest size the size columns show in digits: all nines.
constexpr uint64_t largest_shown_size() {
    uint64_t largest = 0;
    for (int digit = 0; digit < ROW_SIZE_WIDTH; ++digit) largest = largest * 10 + 9;
    return largest;
}
constexpr uint64_t kLargestShownSize = largest_shown_size();

// The paths already listed in the item, so that overlapping patterns list an
// entry once; a set, so that a folder of many entries is no quadratic walk.
using PathSet = std::unordered_set<std::string_view>;

struct Listing {
    RingItem* item;
    PathSet* listed;
    std::string row;  // the row being built; its path starts at ROW_PATH_COLUMN
};

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The columns of an entry's row before its path: type, attributes, size and time.
void write_columns(char* row, const FileStatus& status) {
    std::memset(row, ' ', ROW_PATH_COLUMN);
    row[0] = status.kind == KIND_DIRECTORY ? 'd' : '-';
    row[1] = status.readOnly ? 'r' : '-';
    row[2] = status.hidden ? 'h' : '-';
    row[3] = status.system ? 's' : '-';
    // A folder's size says nothing about what it holds. A size too large for
    // the columns shows as nines and a plus.
    const uint64_t size = status.kind == KIND_DIRECTORY ? 0 : status.size;
    if (size > kLargestShownSize) {
        std::memset(row + ROW_SIZE_COLUMN, '9', ROW_SIZE_WIDTH - 1);
        row[ROW_SIZE_COLUMN + ROW_SIZE_WIDTH - 1] = '+';
    } else {
        format_number(row + ROW_SIZE_COLUMN, static_cast<unsigned long>(size), ROW_SIZE_WIDTH, false);
    }
    const LocalTime when = local_time(status.modified);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", when.year % 10000, when.month, when.day,
                  when.hour, when.minute);
    std::memcpy(row + ROW_TIME_COLUMN, stamp, ROW_TIME_WIDTH);
}

// Appends the row of one entry: `prefix` (the folder part of the name as
// typed) and the entry's name make its path. `named` says the name was given
// exactly, not found by a pattern: such an entry is listed even when hidden
// or a system file, since the user asked for it by name.
MessageId add_entry(Listing& listing, std::string_view prefix, std::string_view name, const FileStatus& status,
                    bool named) {
    if (name == ".") return MSG_NONE;
    if (!named) {
        if (status.hidden && !(editor.optionFlags & INCFILES_HIDDEN)) return MSG_NONE;
        if (status.system && !(editor.optionFlags & INCFILES_SYSTEM)) return MSG_NONE;
    }
    std::string& row = listing.row;
    row.assign(ROW_PATH_COLUMN, ' ');
    row.append(prefix);
    row.append(name);
    if (status.kind == KIND_DIRECTORY && !is_path_separator(row.back())) row.push_back(path_separator());
    // A path too long for a line could not be kept whole: it is not listed
    // rather than listed cut, since a cut path names another file.
    if (row.size() > static_cast<size_t>(MAX_LINE)) return MSG_NONE;
    const std::string_view path(row.data() + ROW_PATH_COLUMN, row.size() - ROW_PATH_COLUMN);
    if (listing.listed->count(path)) return MSG_NONE;
    write_columns(row.data(), status);

    TextLine* after = listing.item->bottomLine->prev;
    if (insert_line_after(after, row.data(), row.size(), LINE_FLIST_ENTRY)) return MSG_RAN_OUT_OF_MEMORY;
    const TextLine* added = after->next;
    listing.listed->insert(std::string_view(added->text + ROW_PATH_COLUMN, row.size() - ROW_PATH_COLUMN));
    return MSG_NONE;
}

MessageId add_not_found_row(Listing& listing, std::string_view name) {
    std::string& row = listing.row;
    row.assign(kNotFound);
    row.resize(ROW_PATH_COLUMN, ' ');
    row.append(name);
    if (row.size() > static_cast<size_t>(MAX_LINE)) row.resize(MAX_LINE);
    TextLine* after = listing.item->bottomLine->prev;
    return insert_line_after(after, row.data(), row.size(), LINE_FLIST_ENTRY);
}

// The rows of one name.
MessageId list_name(Listing& listing, const std::string& name) {
    const size_t folder = path_folder_length(name.c_str(), name.size());
    std::string prefix = name.substr(0, folder);
    std::string last = name.substr(folder);

    // A folder named with a trailing separator, or as `.`, lists all its
    // entries; `..` lists the entries of the folder above.
    if (last.empty() || last == ".") {
        last = "*";
    } else if (last == "..") {
        prefix = name + path_separator();
        last = "*";
    }

    // A save in place that was cut off is finished before the sizes are read:
    // a name given exactly is looked up by its file, a pattern by the records
    // of the folder.
    if (!has_wildcards(last)) {
        const std::string path = prefix + last;
        finish_interrupted_save(path.c_str(), false);
        const FileStatus status = file_status(path.c_str());
        if (status.kind == KIND_MISSING) return add_not_found_row(listing, name);
        return add_entry(listing, prefix, last, status, true);
    }

    finish_interrupted_saves_in(prefix.c_str(), last.c_str());
    DirectorySearch* search = nullptr;
    const int opened = directory_open(prefix.empty() ? "." : prefix.c_str(), &search);
    if (opened == DIRECTORY_MISSING) return add_not_found_row(listing, name);
    if (opened != DIRECTORY_OPENED) return MSG_READ_FROM_FILE_ERROR;
    bool foundAny = false;
    MessageId result = MSG_NONE;
    for (;;) {
        DirectoryEntry entry{};
        const int next = directory_next(search, last.c_str(), &entry);
        if (next == 0) break;
        if (next < 0) {
            result = MSG_READ_FROM_FILE_ERROR;
            break;
        }
        foundAny = true;
        if ((result = add_entry(listing, prefix, entry.name, entry.status, false))) break;
    }
    directory_close(search);
    if (result == MSG_NONE && !foundAny) result = add_not_found_row(listing, name);
    return result;
}

MessageId list_all(RingItem* item, char* names) {
    PathSet listed;
    for (TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        if (line->flags == LINE_FLIST_ENTRY && std::strlen(line->text) > static_cast<size_t>(ROW_PATH_COLUMN)) {
            listed.insert(std::string_view(line->text + ROW_PATH_COLUMN));
        }
    }
    Listing listing{item, &listed, {}};
    listing.row.reserve(LINE_BUFFER);
    char* cursor = names;
    while (*cursor) {
        char* rest = nullptr;
        // The DOS program lists every name in capitals, as DOS names its files.
        next_token(&cursor, &rest, DOS_PROGRAM ? TOKEN_UPPER : 0);
        char* token = cursor;
        cursor = rest;
        if (trim_blanks(token) || std::strlen(token) > static_cast<size_t>(MAX_LISTED_NAME)) continue;
        spell_separators(token);
        if (MessageId failed = list_name(listing, token)) return failed;
    }
    return MSG_NONE;
}

}  // namespace

MessageId list_files(const char* spec) {
    RingItem* item = editor.currentItem;
    char* names = nullptr;
    if (copy_text(spec, &names)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    MessageId result = MSG_NONE;
    try {
        result = list_all(item, names);
    } catch (const std::bad_alloc&) {
        result = MSG_RAN_OUT_OF_MEMORY;
    }
    release(names);
    if (result) editor.messageId = result;
    return result;
}

MessageId current_directory_text(char** out) {
    *out = nullptr;
    char directory[MAX_DIRECTORY + 1];
    if (working_directory(directory, sizeof directory)) return MSG_RAN_OUT_OF_MEMORY;
    char text[PWD_PREFIX_LENGTH + sizeof directory];
    std::snprintf(text, sizeof text, "=PWD=> %s", directory);
    return copy_text(text, out);
}

bool is_list_row(const TextLine& line) {
    if (line.flags != LINE_FLIST_ENTRY) return false;
    const char* text = line.text;
    if (std::strlen(text) <= static_cast<size_t>(ROW_PATH_COLUMN)) return false;
    if (text[0] != '-' && text[0] != 'd') return false;
    if (text[ROW_PATH_COLUMN - 1] != ' ') return false;
    // The not-found row has its words where an entry's row has the blank
    // before its time (in the DOS program's narrower row).
    return text[ROW_TIME_COLUMN - 1] == ' ' || std::strncmp(text, kNotFound, sizeof kNotFound - 1) == 0;
}

bool is_file_row(const TextLine& line) { return line.text && line.text[0] == '-' && !(line.flags & LINE_INFO); }

}  // namespace pled
