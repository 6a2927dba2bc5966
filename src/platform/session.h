#pragma once
// What the editor asks of the system to keep the work of a session between
// saves: work done while the console waits for a key, one last write when
// the program is ended from outside or crashes, and the files that hold the
// changes made since a save. The registries are shared by every platform
// (common/session.cpp); the console layer runs the waiting work, the
// platform's handlers the last write.

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace pled {

// ---- Work while waiting for a key ----------------------------------------------

// The editor's work between keys. Returns in how many milliseconds it wants
// to run again (0: as soon as it may), or -1 when it has nothing to do until
// it is asked again.
using IdleWork = int (*)();
void set_idle_work(IdleWork work);
// The work is to run within `milliseconds` from now: while the console waits
// for the next event, or before it hands over one that came meanwhile. An
// earlier request is never put off by a later one.
void ask_for_idle_work(int milliseconds);
// For the console layers, with the time now in milliseconds of a steady
// clock: how long a wait for an event may last before the work is due (-1:
// as long as it takes), and the work run when it is due.
int idle_work_wait(int64_t now);
void run_idle_work_if_due(int64_t now);
// Runs the work until it has nothing left to do (the tests' pause).
void run_idle_work();

// ---- The last write --------------------------------------------------------------

// Runs once when the program is about to be ended from outside (hangup,
// termination, interrupt, the terminal lost) or by a crash the system lets
// it catch, with the program stopped wherever it was. It may only write
// what is ready, with file_write_at, and allocates nothing.
using LastWrite = void (*)();
void set_last_write(LastWrite write);
// For the platform's own handlers: runs the last write, at most once.
void run_last_write();
// Catches the crashes that can be caught (and, where the console layer
// does not, the ending from outside), so that the last write runs first.
void catch_crashes();

// ---- The end of the program ------------------------------------------------------

// Ends the program at once with `status`, once the console is given back and
// every file that must be is written and closed: nothing the process holds is
// given back one piece at a time. On POSIX the system takes the memory back
// after the process has ended, so that whoever waits for the end (a shell, a
// terminal) does not wait for that; a build with the address sanitizer ends
// as a return from main does, its leak check among it.
[[noreturn]] void end_process_now(int status);

// ---- Files that hold the changes ---------------------------------------------------

// Makes a new file for writing under a name that nothing has yet (a link
// there counts), readable by the user alone, and holds it while it is open:
// held_file_open of another handle fails with HELD_ELSEWHERE, also in
// another process, and the hold ends with the handle, also when the program
// is killed. NO_FILE when the name is taken or the folder takes no file.
// Fails as FAULT_RECOVERY.
FileHandle held_file_create(const char* name);

enum HeldOpen : uint8_t {
    HELD_OPENED = 0,
    HELD_MISSING,     // nothing of that name
    HELD_ELSEWHERE,   // another handle holds it (another copy of the editor)
    HELD_REFUSED,     // no regular file of this user's own, or it cannot be read
};
// Opens an existing file of the user's own for reading and holds it as
// held_file_create does.
FileHandle held_file_open(const char* name, HeldOpen* result);

// Writes all `size` bytes at `offset` without moving the file's position;
// safe in the last write. Returns 0 or -1. Fails as FAULT_RECOVERY.
int file_write_at(FileHandle file, const void* bytes, size_t size, uint64_t offset);

// The folder of the user's temporary files.
const char* temporary_folder();

// Removes a folder that holds nothing. Returns 0, or -1 when it holds
// something or cannot be removed.
int remove_empty_folder(const char* name);

}  // namespace pled
