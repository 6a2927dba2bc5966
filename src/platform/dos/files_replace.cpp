// Replacing a file's text on DOS (platform/files.h). DOS renames onto no
// existing name, so the new text cannot simply be renamed over the target;
// a save goes by steps, each of which leaves the old text or the new one at
// the target's name, or a state the next opening or listing finishes:
//
// 1. the whole new text goes to a new file ~PLmmxxx.TMP beside the target
//    (mm the target's mark, common/save_names.h), made with create-new so
//    that it never takes over another file, gathered into large writes and
//    committed to the disk;
// 2. a record ~PLmmyyy.REC beside it, committed, names the target, the new
//    file and the name the old text is to have. Its lines:
//
//        PLED16 SAVE
//        target C:\FOLDER\NAME.EXT
//        new ~PLmmxxx.TMP
//        old ~PLmmzzz.TMP        (empty where there was no target)
//        end
//
// 3. the target is renamed to the old name; 4. the new file to the target;
// 5. the old text is deleted; 6. the record. DOS's buffers are written to
// the disk after each rename, so that a power cut finds the steps in order.
//
// Before a file is opened or listed, a complete record of it is finished:
// a target that is missing gets the new file (reported finished); a target
// still there whose old name is free was never touched, and the new file
// goes; once the new file is in place the old text goes. A target that is
// there although it was renamed away was made since: the new text is kept
// and named each time, until the file is saved again. A record without its
// end was cut off while it was written, before the target changed: it goes,
// and so does every marked file of the target that no complete record names.
//
// A read-only, hidden or system target, or a folder, is refused before
// anything is written, as DOS's own open for writing would refuse it; no
// attribute is changed.
#include <cstdio>
#include <cstring>

#include "platform/common/gathering.h"
#include "platform/common/save_names.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pled {
namespace {

using dos::PATH_ROOM;

// The new text is gathered into blocks of this size before it is written.
constexpr size_t kBlock = 32 * 1024;
constexpr int kNameTries = 64;
constexpr char kFirstLine[] = "PLED16 SAVE";
constexpr char kRecordExtension[] = "REC";
// The records of one mark that one look handles; more are left to the next.
constexpr int kRecordsALook = 8;

// A record as read: what it names, full paths ("" for no old text).
struct Record {
    char path[PATH_ROOM];
    char target[PATH_ROOM];
    char fresh[PATH_ROOM];
    char old[PATH_ROOM];
};

// What a replacement needs, held from start-up: a save must work when memory
// has run out.
struct SaveRoom {
    char block[kBlock];
    char target[PATH_ROOM];  // the target's canonical name
    char folder[PATH_ROOM];  // its folder, with the separator
    char fresh[PATH_ROOM];   // the new text
    char old[PATH_ROOM];     // the name the old text gets
    char record[PATH_ROOM];
    char text[4 * PATH_ROOM + 64];  // the record's lines
    char full[PATH_ROOM];           // a target looked at
    char finished[PATH_ROOM];       // the file a listing finished, told again at its opening
    char found[PATH_ROOM];          // a name a search found, with its folder
    Record records[kRecordsALook];
    uint8_t dta[dos::DTA_SIZE];
};
SaveRoom room;
unsigned nameCounter = 0;

enum : uint8_t { ATTR_READ_ONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04, ATTR_DIRECTORY = 0x10 };

}  // namespace

struct FileReplacement {
    bool exists;
    int fresh;
    Gathering out;  // into the new file, in room.block
};

namespace {

FileReplacement replacement{};

// DOS's buffers onto the disk (disk reset): a rename is there before the next.
void flush_buffers() { dos::call(0x0D, pc::Registers{}); }

bool exists(const char* name) {
    uint8_t attributes = 0;
    return dos::get_attributes(name, &attributes) == 0;
}

// The folder part of a canonical name, its separator included, into `out`.
bool folder_of(const char* name, char* out) {
    const size_t length = path_folder_length(name, std::strlen(name));
    if (length + 1 > PATH_ROOM) return false;
    std::memcpy(out, name, length);
    out[length] = '\0';
    return true;
}

// The random part of the next name, after the target's mark.
void next_random(unsigned (&random)[UNIQUE_PART_LENGTH]) {
    if (nameCounter == 0) {
        // A start that differs from run to run: the timer's count.
        pc::port_out(0x43, 0x00);
        nameCounter = pc::port_in(0x40);
        nameCounter |= static_cast<unsigned>(pc::port_in(0x40)) << 8;
        nameCounter |= 1;
    }
    for (int letter = TARGET_MARK_LENGTH; letter < UNIQUE_PART_LENGTH; ++letter) {
        nameCounter = (nameCounter * 1103515245u + 12345u) & 0x7FFFFFFF;
        random[letter] = nameCounter >> 16;
    }
}

// A new file of the target's mark beside it (room.folder), into `name`;
// the handle, or -1 when none could be made. Fails as FAULT_CREATE.
int create_marked(const char* extension, char* name) {
    unsigned random[UNIQUE_PART_LENGTH];
    target_mark(room.target, random);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        next_random(random);
        if (!unique_name(room.folder, random, name, PATH_ROOM, extension)) return -1;
        count_call();
        if (fault_due(FAULT_CREATE)) return -1;
        int handle = -1;
        const uint16_t error = dos::create_file(name, true, &handle);
        if (error == 0) return handle;
        if (error != pc::DOS_FILE_EXISTS) return -1;
    }
    return -1;
}

// A marked name beside the target that nothing has, for the old text.
bool free_marked_name(char* name) {
    unsigned random[UNIQUE_PART_LENGTH];
    target_mark(room.target, random);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        next_random(random);
        if (!unique_name(room.folder, random, name, PATH_ROOM)) return false;
        count_call();
        if (!exists(name)) return true;
    }
    return false;
}

const char* last_part(const char* name) { return name + path_folder_length(name, std::strlen(name)); }

// The record of this save, on the disk; false when it could not be made.
bool write_record(bool withOld) {
    const int length = std::snprintf(room.text, sizeof room.text, "%s\r\ntarget %s\r\nnew %s\r\nold %s\r\nend\r\n",
                                     kFirstLine, room.target, last_part(room.fresh),
                                     withOld ? last_part(room.old) : "");
    if (length <= 0 || static_cast<size_t>(length) >= sizeof room.text) return false;
    const int handle = create_marked(kRecordExtension, room.record);
    if (handle < 0) return false;
    const bool written = file_write(handle, room.text, static_cast<size_t>(length)) == 0 && file_sync(handle) == 0;
    if (file_close(handle) == 0 && written) return true;
    file_delete(room.record);
    return false;
}

// Reads the record `path` into `out`; false when it is incomplete or not
// one of this layer (then it goes, its files with the marked left-overs).
bool read_record(const char* path, Record* out) {
    if (read_small_file(path, room.text, sizeof room.text) < 0) return false;
    std::memcpy(out->path, path, std::strlen(path) + 1);
    char* line = room.text;
    const char* keys[] = {kFirstLine, "target ", "new ", "old "};
    char* values[] = {nullptr, out->target, out->fresh, out->old};
    char folder[PATH_ROOM] = "";
    for (int index = 0; index < 4; ++index) {
        char* end = std::strstr(line, "\r\n");
        if (!end) return false;
        *end = '\0';
        const size_t keyLength = std::strlen(keys[index]);
        if (std::strncmp(line, keys[index], keyLength) != 0) return false;
        const char* value = line + keyLength;
        if (!values[index]) {
            if (*value) return false;
        } else if (index == 1) {
            if (std::strlen(value) + 1 > PATH_ROOM || !folder_of(value, folder)) return false;
            std::memcpy(values[index], value, std::strlen(value) + 1);
        } else if (!*value) {
            values[index][0] = '\0';
        } else {
            const int written = std::snprintf(values[index], PATH_ROOM, "%s%s", folder, value);
            if (written <= 0 || static_cast<size_t>(written) >= PATH_ROOM) return false;
        }
        line = end + 2;
    }
    return std::strcmp(line, "end\r\n") == 0 && out->fresh[0];
}

// The names of the files in `folder` (with its separator) that `pattern`
// finds, each with the folder, into `out` (at most `room` of them).
int search(const char* folder, const char* pattern, char (*out)[PATH_ROOM], int most) {
    const int written = std::snprintf(room.found, sizeof room.found, "%s%s", folder, pattern);
    if (written <= 0 || static_cast<size_t>(written) >= sizeof room.found) return 0;
    int count = 0;
    for (uint16_t error = dos::find_first(room.found, 0, room.dta); error == 0 && count < most;
         error = dos::find_next(room.dta)) {
        const int length = std::snprintf(out[count], PATH_ROOM, "%s%s", folder, dos::found_entry(room.dta).name);
        if (length > 0 && static_cast<size_t>(length) < PATH_ROOM) ++count;
    }
    return count;
}

// Reads the complete records of the mark of `target` into room.records
// (incomplete ones are deleted); their count.
int records_of_mark(const char* target, const char* folder) {
    unsigned random[UNIQUE_PART_LENGTH] = {};
    target_mark(target, random);
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "~PL%c%c???.%s", UNIQUE_LETTERS[random[0]], UNIQUE_LETTERS[random[1]],
                  kRecordExtension);
    static char names[kRecordsALook][PATH_ROOM];
    const int found = search(folder, pattern, names, kRecordsALook);
    int complete = 0;
    for (int index = 0; index < found; ++index) {
        if (read_record(names[index], &room.records[complete])) {
            ++complete;
        } else {
            file_delete(names[index]);
        }
    }
    return complete;
}

// Deletes the marked files of `target` in `folder` that none of the first
// `kept` records names: what saves killed before their record left.
void delete_left_overs(const char* target, const char* folder, int kept) {
    unsigned random[UNIQUE_PART_LENGTH] = {};
    target_mark(target, random);
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "~PL%c%c???.TMP", UNIQUE_LETTERS[random[0]], UNIQUE_LETTERS[random[1]]);
    static char names[16][PATH_ROOM];
    const int found = search(folder, pattern, names, 16);
    for (int index = 0; index < found; ++index) {
        bool named = false;
        for (int r = 0; r < kept && !named; ++r) {
            named = std::strcmp(names[index], room.records[r].fresh) == 0 ||
                    std::strcmp(names[index], room.records[r].old) == 0;
        }
        if (!named) file_delete(names[index]);
    }
}

struct Listener {
    InterruptedReport report;
    void* context;
};

// Carries the save of a complete record on from where it stopped. True when
// the record is done with (deleted).
bool finish_record(const Record& record, bool opening, const Listener& listener) {
    const bool target = exists(record.target);
    const bool fresh = exists(record.fresh);
    const bool old = record.old[0] && exists(record.old);
    if (fresh && target) {
        if (old) {
            // Made since the target was renamed away: the new text is kept.
            if (listener.report) listener.report(INTERRUPTED_CHANGED, record.fresh, listener.context);
            return false;
        }
        // The target was never touched: it holds the old text.
        file_delete(record.fresh);
        file_delete(record.path);
        return true;
    }
    if (fresh) {
        if (file_rename(record.fresh, record.target) != 0) {
            if (listener.report) listener.report(INTERRUPTED_CHANGED, record.fresh, listener.context);
            return false;
        }
        flush_buffers();
        if (old) file_delete(record.old);
        file_delete(record.path);
        if (!opening) std::memcpy(room.finished, record.target, std::strlen(record.target) + 1);
        if (listener.report) listener.report(INTERRUPTED_FINISHED, nullptr, listener.context);
        return true;
    }
    // The new text was in place already.
    if (old) file_delete(record.old);
    file_delete(record.path);
    return true;
}

// Finishes the records of `target` and deletes what killed saves of it
// left; with `dropAll` (after a save of it) a record that keeps a text goes
// too, with its files.
void look_after(const char* target, bool opening, const Listener& listener, bool dropAll) {
    char folder[PATH_ROOM];
    if (!folder_of(target, folder)) return;
    const int count = records_of_mark(target, folder);
    int kept = 0;
    for (int index = 0; index < count; ++index) {
        const Record& record = room.records[index];
        bool done = false;
        if (std::strcmp(record.target, target) != 0) {
            done = false;
        } else if (dropAll) {
            file_delete(record.fresh);
            if (record.old[0]) file_delete(record.old);
            file_delete(record.path);
            done = true;
        } else {
            done = finish_record(record, opening, listener);
        }
        // A record still there keeps its files from the sweep below.
        if (!done && kept != index) room.records[kept] = record;
        if (!done) ++kept;
    }
    delete_left_overs(target, folder, kept);
}

}  // namespace

FileReplacement* replacement_begin(const char* fileName) {
    count_call();
    if (dos::true_name(fileName, room.target) != 0 || !folder_of(room.target, room.folder)) return nullptr;
    uint8_t attributes = 0;
    const uint16_t error = dos::get_attributes(room.target, &attributes);
    const bool exists = error == 0;
    if (!exists && error != pc::DOS_FILE_NOT_FOUND) return nullptr;
    if (exists && (attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY))) return nullptr;
    const int handle = create_marked("TMP", room.fresh);
    if (handle < 0) return nullptr;
    replacement = FileReplacement{exists, handle, Gathering{handle, room.block, kBlock, 0, false}};
    return &replacement;
}

int replacement_write(FileReplacement* to, const void* bytes, size_t size) {
    out_text(to->out, static_cast<const char*>(bytes), size);
    return to->out.failed ? -1 : 0;
}

void replacement_abandon(FileReplacement* to) {
    file_close(to->fresh);
    file_delete(room.fresh);
}

ReplacementResult replacement_commit(FileReplacement* to, const char** keptCopy) {
    out_flush(to->out);
    bool failed = to->out.failed || file_sync(to->fresh) != 0;
    failed = file_close(to->fresh) != 0 || failed;
    if (failed || (to->exists && !free_marked_name(room.old)) || !write_record(to->exists)) {
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    if (to->exists && file_rename(room.target, room.old) != 0) {
        file_delete(room.record);
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    flush_buffers();
    if (file_rename(room.fresh, room.target) != 0) {
        // The old text back in its place, or else the record finishes the
        // save at the next opening.
        if (to->exists && file_rename(room.old, room.target) != 0) {
            if (keptCopy) *keptCopy = room.fresh;
            return REPLACEMENT_CUT_OFF;
        }
        file_delete(room.record);
        file_delete(room.fresh);
        return REPLACEMENT_FAILED;
    }
    flush_buffers();
    if (to->exists) file_delete(room.old);
    file_delete(room.record);
    // The target holds the newer text: what earlier saves of it left goes,
    // and a finish a listing found is no longer news.
    look_after(room.target, false, Listener{nullptr, nullptr}, true);
    if (std::strcmp(room.finished, room.target) == 0) room.finished[0] = '\0';
    return REPLACEMENT_DONE;
}

void replacement_finish_interrupted(const char* name, bool opening, InterruptedReport report, void* context) {
    if (dos::true_name(name, room.full) != 0) return;
    if (opening && room.finished[0] && std::strcmp(room.finished, room.full) == 0) {
        room.finished[0] = '\0';
        if (report) report(INTERRUPTED_FINISHED, nullptr, context);
    }
    look_after(room.full, opening, Listener{report, context}, false);
}

void replacement_finish_interrupted_in(const char* folder, const char* pattern, InterruptedReport report,
                                       void* context) {
    // The folder's canonical name, with its separator.
    char canonical[PATH_ROOM];
    if (dos::true_name(folder[0] ? folder : ".", canonical) != 0) return;
    size_t length = std::strlen(canonical);
    if (length == 0 || (canonical[length - 1] != '\\' && length + 2 > PATH_ROOM)) return;
    if (canonical[length - 1] != '\\') {
        canonical[length++] = '\\';
        canonical[length] = '\0';
    }
    static char names[kRecordsALook][PATH_ROOM];
    const int found = search(canonical, "~PL*.REC", names, kRecordsALook);
    const Listener listener{report, context};
    for (int index = 0; index < found; ++index) {
        Record& record = room.records[0];
        if (!read_record(names[index], &record)) continue;
        const char* name = last_part(record.target);
        if (static_cast<size_t>(name - record.target) == length &&
            std::strncmp(record.target, canonical, length) == 0 && name_matches(pattern, name)) {
            finish_record(record, false, listener);
        }
    }
}

}  // namespace pled
