// The DOS part of platform/session.h, on the file services of files.h
// alone. One program runs at a time, so a name that is free stays free
// until it is made, and nothing else holds a file; nothing ends the program
// from outside, so there is no last write; the console does not run the
// waiting work, so the recovery files are written before every key that
// changes.
#include <cstdlib>

#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/session.h"

namespace pled {
namespace {

// What each recovery file open for writing holds so far: DOS writes where
// the last write ended, which is where the next one goes.
struct Written {
    FileHandle file;
    uint64_t end;
};
Written written[8] = {};

Written* written_of(FileHandle file) {
    Written* free = nullptr;
    for (Written& entry : written) {
        if (entry.file == file && file != NO_FILE) return &entry;
        if (!free && entry.file == 0) free = &entry;
    }
    if (free) *free = Written{file, 0};
    return free;
}

}  // namespace

// The program's memory is one block that DOS takes back whole.
[[noreturn]] void end_process_now(int status) { std::exit(status); }

void catch_crashes() {}

FileHandle held_file_create(const char* name) {
    if (fault_due(FAULT_RECOVERY)) return NO_FILE;
    if (file_status(name).kind != KIND_MISSING) return NO_FILE;
    const FileHandle file = file_create(name, RIGHTS_PRIVATE);
    if (file == NO_FILE) return NO_FILE;
    // A handle DOS gives again is a new file: nothing of it is written yet.
    Written* entry = written_of(file);
    if (!entry) {
        file_close(file);
        file_delete(name);
        return NO_FILE;
    }
    entry->end = 0;
    return file;
}

FileHandle held_file_open(const char* name, HeldOpen* result) {
    ReadOpen details{};
    const FileHandle file = file_open_read(name, &details);
    *result = file != NO_FILE ? HELD_OPENED : details.failure == OPEN_NO_SUCH_FILE ? HELD_MISSING : HELD_REFUSED;
    return file;
}

int file_write_at(FileHandle file, const void* bytes, size_t size, uint64_t offset) {
    if (fault_due(FAULT_RECOVERY)) return -1;
    Written* entry = written_of(file);
    if (!entry || entry->end != offset || file_write(file, bytes, size) != 0) return -1;
    entry->end += size;
    return 0;
}

const char* temporary_folder() {
    if (const char* folder = environment_value("TEMP")) return folder;
    if (const char* folder = environment_value("TMP")) return folder;
    return ".";
}

int remove_empty_folder(const char*) { return -1; }

}  // namespace pled
