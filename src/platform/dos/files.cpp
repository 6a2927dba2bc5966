// The file services of the DOS program (platform/files.h) on DOS: handles
// opened, read and written through INT 21h, names made canonical by DOS
// itself, folders searched with find-first and find-next, and the file
// times DOS keeps (its local date and time, shown as they are).
#include "platform/files.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/wildcards.h"
#include "platform/dos/dos_calls.h"
#include "platform/file_faults.h"
#include "platform/paths.h"

namespace pled {
namespace {

using dos::PATH_ROOM;

// Bounds the table of names: a handle from 20 up has no place in it.
constexpr int kHandles = 20;
// The canonical name each open handle was opened by, for its identity.
char handleNames[kHandles][PATH_ROOM];

uint16_t lastError = 0;

enum : uint8_t { ATTR_READ_ONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04, ATTR_DIRECTORY = 0x10 };
// The attributes a search asks for besides plain files: every kind, the
// listing above decides what it shows.
constexpr uint8_t kEveryEntry = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

// Records every result it is given, so a success puts lastError back to 0. Code that must keep an
// earlier error calls the DOS function without it.
bool failed(uint16_t error) {
    lastError = error;
    return error != 0;
}

// Days from 1970-01-01 to a civil date.
int64_t days_from_civil(int year, int month, int day) {
    // The year is counted from March, which puts the leap day at its very end; January and
    // February belong to the year before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // The days before the month, with March as month 0, plus the day. 1 January gives (153 * 10 +
    // 2) / 5 + 0 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days, and 719468 is the day number of 1970-01-01 in this
    // count. 1980-01-01 has era 4 and day 138732 of it: 584388 + 138732 - 719468 = 3652.
    return era * 146097 + dayOfEra - 719468;
}

// DOS keeps the local time of a file; the editor's seconds count it as it
// is, so that local_time gives it back unchanged.
int64_t seconds_of(uint16_t date, uint16_t time) {
    // The date word holds 7 bits of years since 1980, 4 of month and 5 of day: 0x0021 is
    // 1980-01-01.
    const int year = 1980 + (date >> 9);
    const int month = (date >> 5) & 0x0F;
    const int day = date & 0x1F;
    // A month or day field of 0 names no real date and is taken as 1, which keeps the day count in
    // range.
    const int64_t days = days_from_civil(year, month ? month : 1, day ? day : 1);
    // The time word holds 5 bits of hours, 6 of minutes and 5 of two-second units: 0xBF7D is 23,
    // 59 and 29, so 23:59:58. Odd seconds cannot be told.
    return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
}

// The whole attribute byte is also kept as the permissions, in the form file_set_permissions
// takes.
FileStatus status_of(const dos::FoundEntry& entry) {
    FileStatus status{};
    status.kind = (entry.attributes & ATTR_DIRECTORY) ? KIND_DIRECTORY : KIND_REGULAR;
    status.readOnly = entry.attributes & ATTR_READ_ONLY;
    status.hidden = entry.attributes & ATTR_HIDDEN;
    status.system = entry.attributes & ATTR_SYSTEM;
    status.permissions = entry.attributes;
    status.size = entry.size;
    status.modified = seconds_of(entry.date, entry.time);
    return status;
}

bool has_wildcards(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

// The status of one name: the root of a drive is a folder; anything else
// is found by a search for that very name.
FileStatus look_at(const char* name, char* canonical) {
    FileStatus status{};
    // A name with wildcards is turned away first, since the search below would answer with the
    // first file that matches it. In that case `canonical` is left unwritten.
    if (has_wildcards(name) || failed(dos::true_name(name, canonical))) return status;
    // A canonical name of three characters is a root such as "C:\\". A root has no directory entry
    // of its own, so a search for it would find nothing.
    if (std::strlen(canonical) == 3) {
        status.kind = KIND_DIRECTORY;
        return status;
    }
    uint8_t dta[dos::DTA_SIZE];
    if (failed(dos::find_first(canonical, kEveryEntry, dta))) return status;
    return status_of(dos::found_entry(dta));
}

// The 64-bit FNV-1a hash: each byte is XORed in before the multiplication. Different names can in
// principle share a value.
uint64_t name_hash(const char* name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* p = name; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    return hash;
}

// DOS gives a file no inode number, so the drive letter serves as the device and the hash of the
// canonical name as the inode. The identity therefore belongs to the name: a renamed file gets
// another one.
void identity_from(const char* canonical, const FileStatus& status, FileIdentity* out) {
    *out = FileIdentity{};
    out->kind = status.kind;
    // This test must come before `canonical` is read, because look_at may have returned without
    // filling it.
    if (status.kind == KIND_MISSING) return;
    out->device = static_cast<uint64_t>(canonical[0]);
    out->inode = name_hash(canonical);
    out->size = status.size;
    out->modified = status.modified;
    out->permissions = status.permissions;
}

// Reads in pieces that fit the 16-bit count: a request of 100000 bytes becomes 65024 and then
// 34976. The result is smaller than `size` when the file ends early. An error gives -1 even if
// earlier pieces had arrived.
long read_into(int handle, void* buffer, size_t size) {
    size_t total = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (total < size) {
        const size_t piece = size - total < dos::TRANSFER_LIMIT ? size - total : dos::TRANSFER_LIMIT;
        uint16_t done = 0;
        if (failed(dos::read_file(handle, bytes + total, static_cast<uint16_t>(piece), &done))) return -1;
        total += done;
        if (done < piece) break;
    }
    return static_cast<long>(total);
}

}  // namespace

// The _Exit ends the program if raise returns, and runs no atexit handlers.
void kill_this_process() { std::raise(SIGKILL); std::_Exit(137); }
void set_injected_error() { lastError = pc::DOS_GENERAL_FAILURE; }

// Opens by the canonical name, then rules out devices, measures the size and records the name
// under the handle. `details` may be null; otherwise it is filled on every way out.
FileHandle file_open_read(const char* name, ReadOpen* details) {
    count_call();
    ReadOpen result{OPEN_REFUSED, 0};
    auto refuse = [&](OpenFailure failure) {
        result.failure = failure;
        if (details) *details = result;
        return NO_FILE;
    };
    if (fault_due(FAULT_OPEN_READ)) return refuse(OPEN_REFUSED);
    char canonical[PATH_ROOM];
    if (failed(dos::true_name(name, canonical))) return refuse(OPEN_NO_SUCH_FILE);
    int handle = -1;
    if (const uint16_t error = dos::open_file(canonical, 0x00, &handle)) {
        lastError = error;
        if (error == pc::DOS_FILE_NOT_FOUND || error == pc::DOS_PATH_NOT_FOUND) return refuse(OPEN_NO_SUCH_FILE);
        uint8_t attributes = 0;
        // DOS refuses to open a folder as a file, so the attributes are asked to tell that case
        // from other refusals. This call bypasses failed(), so lastError keeps the error of the
        // open.
        if (dos::get_attributes(canonical, &attributes) == 0 && (attributes & ATTR_DIRECTORY)) {
            return refuse(OPEN_DIRECTORY);
        }
        return refuse(OPEN_REFUSED);
    }
    // A device (CON, NUL, PRN, ...) is no file: reading it could wait for ever.
    bool device = false;
    dos::is_device(handle, &device);
    // A handle beyond the table could not have its name kept. In both cases the handle is closed
    // again before refusing, or it would stay taken.
    if (device || handle >= kHandles) {
        dos::close_file(handle);
        return refuse(OPEN_NOT_A_FILE);
    }
    uint32_t size = 0;
    // Seeking to the end yields the size; the second seek goes back to the start, where the
    // caller's first file_read begins.
    dos::seek_file(handle, 2, 0, &size);
    dos::seek_file(handle, 0, 0, nullptr);
    std::memcpy(handleNames[handle], canonical, PATH_ROOM);
    result = ReadOpen{OPEN_DONE, size};
    if (details) *details = result;
    return handle;
}

long file_read(FileHandle file, void* buffer, size_t size) {
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    return read_into(static_cast<int>(file), buffer, size);
}

// Reads at `offset` and puts the file position back afterwards, so that a sequence of file_read
// calls is not disturbed.
long file_read_at(FileHandle file, void* buffer, size_t size, uint64_t offset) {
    count_call();
    if (fault_due(FAULT_READ)) return -1;
    const int handle = static_cast<int>(file);
    uint32_t before = 0;
    // DOS file positions are 32 bits wide, so a larger offset fails here instead of being cut to a
    // wrong one.
    if (offset > 0xFFFFFFFFu || failed(dos::seek_file(handle, 1, 0, &before))) return -1;
    if (failed(dos::seek_file(handle, 0, static_cast<int32_t>(static_cast<uint32_t>(offset)), nullptr))) return -1;
    const long got = read_into(handle, buffer, size);
    // Done after a failed read too, and without failed(), so that the error of the read stays in
    // lastError.
    dos::seek_file(handle, 0, static_cast<int32_t>(before), nullptr);
    return got;
}

int file_close(FileHandle file) {
    count_call();
    // The fault is looked up first but answered last: the handle is really closed even when a
    // failure is reported.
    const bool injected = fault_due(FAULT_CLOSE);
    const int handle = static_cast<int>(file);
    if (handle >= 0 && handle < kHandles) handleNames[handle][0] = '\0';
    if (failed(dos::close_file(handle))) return -1;
    return injected ? -1 : 0;
}

// An existing file of this name is emptied. A handle beyond the table is still returned, but
// file_identity_of cannot answer for it.
FileHandle file_create(const char* name, FileRights) {
    count_call();
    if (fault_due(FAULT_CREATE)) return NO_FILE;
    char canonical[PATH_ROOM];
    int handle = -1;
    if (failed(dos::true_name(name, canonical)) || failed(dos::create_file(canonical, false, &handle))) return NO_FILE;
    if (handle < kHandles) std::memcpy(handleNames[handle], canonical, PATH_ROOM);
    return handle;
}

// Succeeds only if every byte was taken; after a failure, part of the data may already be in the
// file. For a size of 0 the loop makes no DOS call, which matters because DOS takes a write of
// zero bytes as an order to set the file's length to the current position.
int file_write(FileHandle file, const void* buffer, size_t size) {
    count_call();
    if (fault_due(FAULT_WRITE)) return -1;
    const auto* bytes = static_cast<const char*>(buffer);
    size_t total = 0;
    while (total < size) {
        const size_t piece = size - total < dos::TRANSFER_LIMIT ? size - total : dos::TRANSFER_LIMIT;
        uint16_t done = 0;
        if (failed(dos::write_file(static_cast<int>(file), bytes + total, static_cast<uint16_t>(piece), &done))) {
            return -1;
        }
        // Fewer bytes than asked: the disk is full.
        if (done < piece) {
            // DOS reports a short write without an error, so failed() has just stored 0; a code is
            // put in its place.
            lastError = pc::DOS_ACCESS_DENIED;
            return -1;
        }
        total += done;
    }
    return 0;
}

int file_sync(FileHandle file) {
    count_call();
    if (fault_due(FAULT_SYNC)) return -1;
    return failed(dos::commit_file(static_cast<int>(file))) ? -1 : 0;
}

// DOS does not replace an existing file: if `to` is already there, the rename fails.
int file_rename(const char* from, const char* to) {
    count_call();
    if (fault_due(FAULT_RENAME)) return -1;
    return failed(dos::rename_file(from, to)) ? -1 : 0;
}

int file_delete(const char* name) {
    count_call();
    return failed(dos::delete_file(name)) ? -1 : 0;
}

FileStatus file_status(const char* name) {
    count_call();
    char canonical[PATH_ROOM];
    return look_at(name, canonical);
}

int file_set_permissions(const char* name, unsigned permissions) {
    count_call();
    if (fault_due(FAULT_ATTRIBUTES)) return -1;
    // The mask lets through read-only, hidden, system and archive. The directory bit, which
    // status_of copies into the permissions, must not be handed to DOS as an attribute to set:
    // 0x31 becomes 0x21.
    return failed(dos::set_attributes(name, static_cast<uint8_t>(permissions & 0x27))) ? -1 : 0;
}

// The DOS program changes no attribute of a file it saves: HIDEPROF= is
// read and leaves a saved directory profile as it is.
int file_set_hidden(const char*, bool) { return 1; }

// `out` is filled in either case; for a name not found it holds only the missing kind.
int file_identity(const char* name, FileIdentity* out) {
    count_call();
    char canonical[PATH_ROOM];
    const FileStatus status = look_at(name, canonical);
    identity_from(canonical, status, out);
    return status.kind == KIND_MISSING ? -1 : 0;
}

// Looks up the name recorded at opening, not the handle itself, so the answer describes whatever
// bears that name now. After file_close the record is empty and the answer is -1.
int file_identity_of(FileHandle file, FileIdentity* out) {
    const int handle = static_cast<int>(file);
    if (handle < 0 || handle >= kHandles || !handleNames[handle][0]) {
        *out = FileIdentity{};
        return -1;
    }
    return file_identity(handleNames[handle], out);
}

// Compares the canonical names, so different spellings of one path agree. If DOS cannot resolve
// either of them, the names are compared as written. lastError is not touched.
bool same_file(const char* first, const char* second) {
    char a[PATH_ROOM];
    char b[PATH_ROOM];
    if (dos::true_name(first, a) != 0 || dos::true_name(second, b) != 0) return same_written_name(first, second);
    return std::strcmp(a, b) == 0;
}

// DOS changes the folder of the drive named in the path; the current drive stays the same.
int change_directory(const char* path) { return failed(dos::change_folder(path)) ? -1 : 0; }

int working_directory(char* out, size_t size) {
    const pc::Registers drive = dos::call(0x19, pc::Registers{});
    char folder[64 + 1] = {};
    pc::Registers r;
    r.set_dl(0);
    r.dssi = folder;
    r = dos::call(0x47, r);
    if (r.carry) return -1;
    // DOS returns the folder without drive and leading backslash, so three characters are added in
    // front. For "WORK" the length is 7, the buffer needs 8 bytes, and the copy below moves 7 - 2
    // = 5, the terminator included.
    const size_t length = 3 + std::strlen(folder);
    if (length + 1 > size) return -1;
    out[0] = static_cast<char>('A' + drive.al());
    out[1] = ':';
    out[2] = '\\';
    std::memcpy(out + 3, folder, length - 2);
    return 0;
}

// The strings lie one after another and an empty one ends them. The test for '=' keeps PATH from
// matching PATHX=. Letters must match exactly, and the result points into the environment itself.
const char* environment_value(const char* name) {
    const size_t length = std::strlen(name);
    for (const char* entry = dos::environment_block(); *entry; entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, name, length) == 0 && entry[length] == '=') return entry + length + 1;
    }
    return nullptr;
}

const char* new_file_line_end() { return "\r\n"; }

// ---- Directory search ----

struct DirectorySearch {
    bool used;
    char pattern[PATH_ROOM];  // the folder's search; empty until the first entry is asked for
    char folder[PATH_ROOM];
    // DOS keeps its place in the search here, so the bytes must stay unchanged between two steps.
    uint8_t dta[dos::DTA_SIZE];
    bool started;
    bool ended;
    // Room for eight characters, a dot, three more and the terminator.
    char name[13];
};

namespace {
// The searches are held from start-up: a listing needs no memory for them.
DirectorySearch searches[4];
}  // namespace

// Takes a free slot and notes the folder without asking DOS, so a folder that does not exist still
// opens and then lists nothing. With all four slots in use the open fails; a slot comes back only
// through directory_close.
int directory_open(const char* folder, DirectorySearch** out) {
    count_call();
    *out = nullptr;
    if (fault_due(FAULT_DIRECTORY_OPEN)) return DIRECTORY_UNREADABLE;
    DirectorySearch* search = nullptr;
    for (DirectorySearch& free : searches) {
        if (!free.used) {
            search = &free;
            break;
        }
    }
    if (!search) return DIRECTORY_UNREADABLE;
    *search = DirectorySearch{};
    // Must follow the reset above, which clears the flag.
    search->used = true;
    const size_t length = std::strlen(folder);
    if (length + 1 > sizeof search->folder) {
        // A folder name too long for the slot opens as a search already at its end.
        search->ended = true;
    } else {
        std::memcpy(search->folder, folder, length + 1);
    }
    *out = search;
    return DIRECTORY_OPENED;
}

// DOS searches preselect: a last component without a dot is searched as
// NAME.* so that names with and without an extension are found, and each
// entry must then match the pattern as typed. The search ends at its first
// failure, whatever it is.
int directory_next(DirectorySearch* search, const char* pattern, DirectoryEntry* entry) {
    count_call();
    for (;;) {
        if (search->ended) return 0;
        uint16_t error = 0;
        if (fault_due(FAULT_DIRECTORY_READ)) {
            error = pc::DOS_GENERAL_FAILURE;
        } else if (!search->started) {
            // Only the pattern of the first call reaches DOS. Later calls continue that search,
            // and their pattern acts through name_matches alone.
            search->started = true;
            const size_t folderLength = std::strlen(search->folder);
            // No backslash is added after a colon, because "C:" means the drive's current folder
            // while "C:\\" is its root.
            const bool separated = folderLength == 0 || is_path_separator(search->folder[folderLength - 1]) ||
                                   search->folder[folderLength - 1] == ':';
            // Folder "C:\\WORK" with pattern "A*" gives "C:\\WORK\\A*.*"; "*.TXT" has its dot and
            // stays as it is.
            const int written = std::snprintf(search->pattern, sizeof search->pattern, "%s%s%s%s", search->folder,
                                              separated ? "" : "\\", pattern, std::strchr(pattern, '.') ? "" : ".*");
            // A pattern that was cut short counts as an error, since searching for it could list
            // the wrong files.
            error = written < 0 || static_cast<size_t>(written) >= sizeof search->pattern
                        ? uint16_t{pc::DOS_PATH_NOT_FOUND}
                        : dos::find_first(search->pattern, kEveryEntry, search->dta);
        } else {
            error = dos::find_next(search->dta);
        }
        if (error) {
            search->ended = true;
            return 0;
        }
        const dos::FoundEntry found = dos::found_entry(search->dta);
        if (!name_matches(pattern, found.name)) continue;
        // Copied out of the transfer area into the slot. The entry's name thus stays valid until
        // the next entry is fetched from the same search.
        std::memcpy(search->name, found.name, sizeof search->name - 1);
        search->name[sizeof search->name - 1] = '\0';
        entry->name = search->name;
        entry->status = status_of(found);
        return 1;
    }
}

// DOS holds nothing open for a search, so freeing the slot is enough. Null is accepted.
void directory_close(DirectorySearch* search) {
    if (search) search->used = false;
}

// Letters exactly.
bool name_matches(const char* pattern, const char* name) { return wildcard_match(pattern, name, false); }

// The reverse of seconds_of, with no time zone applied; the seconds within the minute are dropped.
LocalTime local_time(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a correction: -1 gives day 0 and rest
    // -1, which becomes day -1 and 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // The civil date of a day count from 1970-01-01.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. Day 3652 becomes 723120, which is era 4 and
    // day 138732; (138732 - 95 + 3 - 0) / 365 gives year 379 of the era.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 306 of the year gives index 10, hence January, day 1, and
    // the year moves up by one: 379 + 1600 + 1 = 1980.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    return LocalTime{year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60)};
}

// ---- Standard input, folders, the program ----

int read_standard_input(char** bytes, size_t* size) { return read_whole_stream(0, bytes, size); }
// The pointer must be one that free() accepts, as it is passed on unchanged.
void release_standard_input(char* bytes) { std::free(bytes); }

int make_directory(const char* name) { return failed(dos::make_folder(name)) ? -1 : 0; }

// The program's own name follows the environment strings and a count.
int program_folder(char* out, size_t size) {
    const char* entry = dos::environment_block();
    while (*entry) entry += std::strlen(entry) + 1;
    // The loop stops on the empty string that ends the block; its zero byte and the two-byte count
    // are skipped to reach the program's path.
    const char* program = entry + 3;
    const size_t folder = path_folder_length(program, std::strlen(program));
    // A path without a folder part, or a buffer with no room for the terminator, gives -1 and
    // leaves `out` untouched.
    if (folder == 0 || folder + 1 > size) return -1;
    std::memcpy(out, program, folder);
    out[folder] = '\0';
    return 0;
}

}  // namespace pled
