// DOS (INT 21h) on the host's files: drives and folders, file handles,
// the search for files with the disk transfer area, the program's memory
// and environment, the interrupt vectors, the console device, EXEC of the
// command processor, and the Ctrl-Break and critical-error interrupts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/pc/names.h"
#include "platform/dos/pc/state.h"

namespace pled::pc {
namespace {

// DEVICE_NONE marks a host file reached through its descriptor. The other kinds are character
// devices, which the services answer without consulting the critical-error check.
enum DeviceKind : uint8_t { DEVICE_NONE = 0, DEVICE_INPUT, DEVICE_OUTPUT, DEVICE_NULL };

// One entry of the handle table, whose index is the DOS handle number. For an opened file the
// entry owns `fd` and closes it when the handle is closed or the power goes off; `drive` counts
// from 0 for A and names the drive in disk checks.
struct Handle {
    bool used = false;
    int fd = -1;
    uint8_t device = DEVICE_NONE;
    uint8_t drive = 0;
};

// The result of one find-first, listed in full at that moment, so files made or deleted later do
// not shift the entries still to be given. An id of 0 means the slot was never used, as ids are
// handed out from 1.
struct Search {
    std::vector<DosEntry> entries;
    size_t next = 0;
    uint32_t id = 0;
};

// An allocated stretch of the arena, measured in paragraphs of 16 bytes. `segment` is also what
// the program hands back in ES to free or resize it.
struct Block {
    uint16_t segment;
    uint16_t paragraphs;
};

// Handles 0 to 4 are taken from the start, which leaves 15 for files and devices the program
// opens.
constexpr int kHandles = 20;
constexpr int kSearches = 8;
// Segments, not bytes: the arena runs at most from 1000h to A000h, that is from 64K to 640K, or
// 576K in all.
constexpr uint16_t kArenaStart = 0x1000;
constexpr uint16_t kArenaLimit = 0xA000;
constexpr size_t kEnvironmentSize = 4096;
const char kProgramName[] = "C:\\PLED16.EXE";

// All that DOS remembers between calls apart from names and folders, which `names()` holds.
// `blocks` stays sorted by segment without overlaps; allocation and the search for free gaps both
// walk it in that order.
struct Dos {
    Handle handles[kHandles];
    uint8_t* dta = nullptr;
    Search searches[kSearches];
    uint32_t nextSearchId = 1;
    int nextSlot = 0;
    std::vector<Block> blocks;
    uint16_t arenaEnd = kArenaStart;
    uint16_t lastReturn = 0;
    int pendingScan = -1;  // the scan code of an extended key, given at the next console read
    std::vector<std::string> changedFolders;  // host folders whose entries changed since the last disk reset
};
Dos dos;

// Reports a failure the DOS way, with carry set and the code in AX. It overwrites AX, so any other
// result, such as the largest block in BX, has to go into another register.
void fail(Registers& r, uint16_t error) {
    r.carry = true;
    r.ax = error;
}

void ok(Registers& r) { r.carry = false; }

// A folder that already ends in a slash, such as the host's root, gets no second one.
std::string join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

const char* text_of(const void* pointer) { return pointer ? static_cast<const char*>(pointer) : ""; }

// The length is given apart from the text, so zero bytes are written like any others. Without a
// console hook from the host the text goes to standard output, and a failed write is ignored
// there.
void console_output(const char* text, size_t length) {
    const Host& host = state().machine.host;
    if (host.write_console) {
        host.write_console(text, length);
    } else {
        ssize_t ignored = write(1, text, length);
        (void)ignored;
    }
}

// ---- Ctrl-Break and critical errors ----

void terminate_program(int code) {
    State& s = state();
    ++s.happenings.terminations;
    s.happenings.lastExitCode = code;
    if (s.machine.host.terminate) s.machine.host.terminate(code);
}

// The handlers DOS itself puts in place: Ctrl-Break ends the program; a
// critical error asks the user, who here always answers Fail.
void default_break(Registers&) { terminate_program(0); }
// AL = 3 is the answer Fail, which `disk_access_allowed` turns into a refused access.
void default_critical(Registers& r) {
    ++state().happenings.defaultCriticalHandler;
    r.set_al(3);
}

// The pending mark is cleared before the handler runs; otherwise a DOS call made inside the
// handler could raise the same break again.
void raise_break() {
    State& s = state();
    s.breakPending = false;
    ++s.happenings.breaksRaised;
    Registers r;
    if (InterruptHandler handler = s.vectors[0x23]) handler(r);
}

// Returns null with the failure already set in the registers, so a caller only has to return. BX
// is checked against the table size before it is used as an index.
Handle* handle_of(Registers& r) {
    if (r.bx >= kHandles || !dos.handles[r.bx].used) {
        fail(r, DOS_INVALID_HANDLE);
        return nullptr;
    }
    return &dos.handles[r.bx];
}

// The search begins at 5, so the standard handles are never given out, not even as a fallback when
// the table is full.
int free_handle() {
    for (int i = 5; i < kHandles; ++i) {
        if (!dos.handles[i].used) return i;
    }
    return -1;
}

// Opens a device without touching the disk or the host's files. CON alone or with an extension is
// the console, so CON.TXT is too; another device name becomes the null device, which reads as
// empty and swallows writes.
void open_device(Registers& r, const std::string& name, bool input) {
    const int index = free_handle();
    if (index < 0) return fail(r, DOS_TOO_MANY_OPEN_FILES);
    Handle& handle = dos.handles[index];
    handle = Handle{true, -1, DEVICE_NULL, 0};
    if (name.compare(0, 3, "CON") == 0 && (name.size() == 3 || name[3] == '.')) {
        handle.device = input ? DEVICE_INPUT : DEVICE_OUTPUT;
    }
    r.ax = static_cast<uint16_t>(index);
    ok(r);
}

// Takes over `fd` in either case: it goes into the table, or it is closed here when no handle is
// free. The caller must not close it afterwards.
bool take_handle(Registers& r, int fd, uint8_t drive) {
    const int index = free_handle();
    if (index < 0) {
        close(fd);
        fail(r, DOS_TOO_MANY_OPEN_FILES);
        return false;
    }
    dos.handles[index] = Handle{true, fd, DEVICE_NONE, drive};
    r.ax = static_cast<uint16_t>(index);
    ok(r);
    return true;
}

// Looks up a path for a service; false (the failure set) when it cannot be.
bool look_up(Registers& r, const void* path, bool wildcards, Resolved* found) {
    *found = resolve(text_of(path), wildcards);
    if (found->error == 0) return true;
    // The services that take a path report a bad drive letter as a path not found; the code for an
    // invalid drive is kept for calls that name a drive by number.
    fail(r, found->error == DOS_INVALID_DRIVE ? uint16_t{DOS_PATH_NOT_FOUND} : static_cast<uint16_t>(found->error));
    return false;
}

// Asks whether an access to the drive goes through, which may run the program's critical-error
// handler. It stands before the host call it guards, so a refused access leaves the host's files
// as they were.
bool disk(Registers& r, bool writing, char drive) {
    if (disk_access_allowed(writing, static_cast<uint8_t>(drive - 'A'))) return true;
    fail(r, DOS_GENERAL_FAILURE);
    return false;
}

// ---- files ----

void open_file(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    // The low two bits of AL choose reading, writing or both; the sharing bits above them are
    // ignored.
    const uint8_t mode = r.al() & 0x03;
    // Device names are caught before the disk check and the test for existence, since a device has
    // no file behind it and can raise no critical error.
    if (!found.parts.empty() && is_device_name(found.parts.back())) return open_device(r, found.parts.back(), mode == 0);
    if (!disk(r, false, found.drive)) return;
    if (!found.exists) return fail(r, DOS_FILE_NOT_FOUND);
    const uint8_t attributes = found.entry.attributes;
    if (attributes & (ATTR_DIRECTORY | ATTR_SYSTEM)) return fail(r, DOS_ACCESS_DENIED);
    if (mode != 0 && (attributes & ATTR_READ_ONLY)) return fail(r, DOS_ACCESS_DENIED);
    const int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
    // O_NONBLOCK keeps the open from hanging on a host file such as a FIFO with nobody at the
    // other end. The flag is taken off again right after, so that later reads and writes wait as
    // usual.
    const int fd = open(found.hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(r, errno == ENOENT ? DOS_FILE_NOT_FOUND : DOS_ACCESS_DENIED);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    take_handle(r, fd, static_cast<uint8_t>(found.drive - 'A'));
}

// Create (3Ch) empties a file of that name; create new (5Bh) makes one only
// where there is none. Neither takes a folder, nor a read-only, hidden or
// system file.
void create_file(Registers& r, bool onlyNew) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    if (found.root) return fail(r, DOS_ACCESS_DENIED);
    const std::string& last = found.parts.back();
    if (is_device_name(last)) return open_device(r, last, false);
    if (!disk(r, true, found.drive)) return;
    int fd = -1;
    if (found.exists) {
        // The order matters here: create new reports that the file exists whatever its attributes
        // are, while plain create goes on to look at them before it empties the file.
        if (onlyNew) return fail(r, DOS_FILE_EXISTS);
        if (found.entry.attributes & (ATTR_DIRECTORY | ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM)) {
            return fail(r, DOS_ACCESS_DENIED);
        }
        fd = open(found.hostPath.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    } else {
        unsigned mode = 0;
        const std::string host = host_name_for_new(found.hostFolder, last, &mode);
        // O_EXCL covers a host file that appeared after the lookup: it is not overwritten, and the
        // open fails with EEXIST, which becomes DOS error 80.
        fd = open(join(found.hostFolder, host).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        // The mode is set on the open descriptor because the one given to `open` is cut down by
        // the process's umask. A mode of 0 leaves the file with the usual rights.
        if (fd >= 0 && mode) fchmod(fd, mode);
    }
    if (fd < 0) return fail(r, errno == EEXIST ? DOS_FILE_EXISTS : DOS_ACCESS_DENIED);
    take_handle(r, fd, static_cast<uint8_t>(found.drive - 'A'));
}

// Closing a standard handle succeeds but changes nothing, so handles 0 to 4 stay usable for the
// whole run and the host's own descriptors are not closed.
void close_file(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (handle->device == DEVICE_NONE && handle->fd >= 0 && r.bx >= 5) close(handle->fd);
    if (r.bx >= 5) *handle = Handle{};
    ok(r);
}

// Reads straight into the program's buffer at DS:DX, which must have room for CX bytes. AX = 0
// with carry clear is the end of the file, and also what the null device and console output give.
void read_file(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (handle->device == DEVICE_NULL || handle->device == DEVICE_OUTPUT) {
        r.ax = 0;
        return ok(r);
    }
    if (handle->device == DEVICE_NONE && !disk(r, false, static_cast<char>('A' + handle->drive))) return;
    const int fd = handle->device == DEVICE_INPUT ? 0 : handle->fd;
    ssize_t count;
    do {
        // A signal that interrupts the read before any byte arrived is not an error for the
        // program, so the read is simply tried again.
        count = read(fd, r.dsdx, r.cx);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return fail(r, DOS_ACCESS_DENIED);
    r.ax = static_cast<uint16_t>(count);
    ok(r);
}

// A write of 0 bytes sets the file's end at its position. A full disk
// takes what fits: fewer bytes written than asked is the sign.
void write_file(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (handle->device == DEVICE_OUTPUT || handle->device == DEVICE_INPUT) {
        console_output(static_cast<const char*>(r.dsdx), r.cx);
        r.ax = r.cx;
        return ok(r);
    }
    if (handle->device == DEVICE_NULL) {
        r.ax = r.cx;
        return ok(r);
    }
    if (!disk(r, true, static_cast<char>('A' + handle->drive))) return;
    if (r.cx == 0) {
        // The file is cut off at the current position, or lengthened to it when the position lies
        // past the end.
        const off_t at = lseek(handle->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(handle->fd, at) != 0) return fail(r, DOS_ACCESS_DENIED);
        r.ax = 0;
        return ok(r);
    }
    State& s = state();
    // The write is held to the space the machine's disk has left. With 512 bytes asked and 200
    // free, 200 are written and AX = 200 with carry clear; with none free AX is 0, still without
    // an error.
    const size_t wanted = std::min<uint64_t>(r.cx, s.machine.diskFree);
    size_t done = 0;
    while (done < wanted) {
        const ssize_t count = write(handle->fd, static_cast<const char*>(r.dsdx) + done, wanted - done);
        if (count < 0 && errno == EINTR) continue;
        // An error after some bytes were written ends the loop, and the bytes that got through are
        // reported as a short write. Only a write that achieved nothing though there was room
        // fails outright.
        if (count <= 0) break;
        done += static_cast<size_t>(count);
    }
    if (done == 0 && wanted > 0) return fail(r, DOS_ACCESS_DENIED);
    s.machine.diskFree -= done;
    r.ax = static_cast<uint16_t>(done);
    ok(r);
}

// A folder whose entries changed: its entries reach the disk at the next
// disk reset.
void folder_changed(const std::string& hostFolder) {
    // Each folder is kept once, so many deletes in one folder cost a single sync at the reset.
    std::vector<std::string>& changed = dos.changedFolders;
    if (std::find(changed.begin(), changed.end(), hostFolder) == changed.end()) changed.push_back(hostFolder);
}

// Disk reset (0Dh) writes DOS's buffers to the disk: here the entries of
// the folders that changed.
void disk_reset() {
    for (const std::string& folder : dos.changedFolders) {
        // On the host a folder's entries are flushed by an fsync of the folder itself. One that
        // can no longer be opened, for instance because it was removed, is passed over.
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        fsync(fd);
        close(fd);
    }
    dos.changedFolders.clear();
}

void delete_file(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    if (!disk(r, true, found.drive)) return;
    if (!found.exists || found.root) return fail(r, DOS_FILE_NOT_FOUND);
    if (found.entry.attributes & (ATTR_DIRECTORY | ATTR_READ_ONLY)) return fail(r, DOS_ACCESS_DENIED);
    struct stat info {};
    // The mode has to be read before the unlink, as afterwards there is no file to ask. If it
    // cannot be read, 0 is recorded and the delete goes ahead.
    const bool known = stat(found.hostPath.c_str(), &info) == 0;
    if (unlink(found.hostPath.c_str()) != 0) return fail(r, DOS_ACCESS_DENIED);
    names().deleted = Names::Deleted{found.hostFolder, found.parts.back(), found.entry.host,
                                     known ? static_cast<unsigned>(info.st_mode & 07777) : 0u, true};
        folder_changed(found.hostFolder);
    ok(r);
}

void rename_file(Registers& r) {
    Resolved from;
    Resolved to;
    // The old name comes in DS:DX and the new one in ES:DI. If the old one cannot be resolved, the
    // new one is not looked at and the first failure stands.
    if (!look_up(r, r.dsdx, false, &from) || !look_up(r, r.esdi, false, &to)) return;
    if (!disk(r, true, from.drive)) return;
    if (!from.exists || from.root) return fail(r, DOS_FILE_NOT_FOUND);
    // The host's rename would silently replace an existing target, so a name already taken is
    // refused here first.
    if (to.root || to.exists) return fail(r, DOS_ACCESS_DENIED);
    if (from.drive != to.drive) return fail(r, 17);  // not the same device
    unsigned mode = 0;
    const std::string host = host_name_for_new(to.hostFolder, to.parts.back(), &mode);
    const std::string target = join(to.hostFolder, host);
    struct stat info {};
    const bool known = stat(from.hostPath.c_str(), &info) == 0;
    if (rename(from.hostPath.c_str(), target.c_str()) != 0) return fail(r, DOS_ACCESS_DENIED);
    // The mode that came with the host name is applied only once the file bears its new name; 0
    // leaves the mode it had.
    if (mode) chmod(target.c_str(), mode);
    // The name it leaves is free as after a delete: a file DOS puts there
    // next takes its host name and mode.
    names().deleted = Names::Deleted{from.hostFolder, from.parts.back(), from.entry.host,
                                     known ? static_cast<unsigned>(info.st_mode & 07777) : 0u, true};
    folder_changed(from.hostFolder);
    folder_changed(to.hostFolder);
    ok(r);
}

void seek_file(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (handle->device != DEVICE_NONE) {
        r.ax = r.dx = 0;
        return ok(r);
    }
    // CX holds the high word and DX the low one. Read as signed, CX = FFFFh with DX = FFFEh is -2,
    // a step back from the current position or the end.
    const int32_t offset = static_cast<int32_t>((static_cast<uint32_t>(r.cx) << 16) | r.dx);
    const int origin = r.al() == 0 ? SEEK_SET : r.al() == 1 ? SEEK_CUR : SEEK_END;
    // From the start of the file the offset is unsigned instead, so CX = 8000h with DX = 0 means 2
    // GB and not a negative position. Any AL other than 0 or 1 counts from the end.
    const off_t at = lseek(handle->fd, r.al() == 0 ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset, origin);
    if (at < 0) return fail(r, 25);  // seek error
    r.ax = static_cast<uint16_t>(at);
    // The new position goes back in DX:AX, high word in DX. Position 12345h gives DX = 1 and AX =
    // 2345h.
    r.dx = static_cast<uint16_t>(static_cast<uint64_t>(at) >> 16);
    ok(r);
}

void file_attributes(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    if (!disk(r, r.al() == 1, found.drive)) return;
    if (!found.exists) return fail(r, DOS_FILE_NOT_FOUND);
    if (r.al() == 0) {
        r.cx = found.entry.attributes;
        return ok(r);
    }
    if (found.root || (found.entry.attributes & ATTR_DIRECTORY)) return fail(r, DOS_ACCESS_DENIED);
    struct stat info {};
    if (stat(found.hostPath.c_str(), &info) != 0) return fail(r, DOS_ACCESS_DENIED);
    mode_t mode = info.st_mode & 07777;
    // Read-only takes the write bits from everyone, while clearing it gives write back to the
    // owner alone. A file of mode 0664 becomes 0444 and then 0644, so the group's right to write
    // does not return.
    mode = (r.cx & ATTR_READ_ONLY) ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (chmod(found.hostPath.c_str(), mode) != 0) return fail(r, DOS_ACCESS_DENIED);
    // The attributes asked for are handed on for keeping as well, because the host's mode bits can
    // express only read-only.
    if (keep_attributes(found.hostPath, static_cast<uint8_t>(r.cx)) != 0) return fail(r, DOS_ACCESS_DENIED);
    ok(r);
}

// Bit 7 of DX tells a device from a file, and the low bits tell which device: 1 for console input,
// 2 for console output, 4 for the null device. For a file DX is just its drive number.
void device_information(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (r.al() != 0) return fail(r, 1);
    switch (handle->device) {
        case DEVICE_INPUT: r.dx = 0x80 | 0x01; break;
        case DEVICE_OUTPUT: r.dx = 0x80 | 0x02; break;
        case DEVICE_NULL: r.dx = 0x80 | 0x04; break;
        default: r.dx = handle->drive; break;
    }
    ok(r);
}

void file_stamp(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (r.al() != 0 || handle->device != DEVICE_NONE) return fail(r, 1);
    // A handle keeps no path, so the status is read through the host's link for the open
    // descriptor. That also works after the file has been renamed.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle->fd);
    DosEntry entry{"", "", 0, 0, 0, 0};
    read_status(link, entry);
    r.cx = entry.time;
    r.dx = entry.date;
    ok(r);
}

// Forces the data of one file to the host's disk. Devices have nothing to flush and succeed at
// once.
void commit_file(Registers& r) {
    Handle* handle = handle_of(r);
    if (!handle) return;
    if (handle->device == DEVICE_NONE) {
        if (!disk(r, true, static_cast<char>('A' + handle->drive))) return;
        if (fsync(handle->fd) != 0) return fail(r, DOS_ACCESS_DENIED);
    }
    ok(r);
}

// ---- folders and drives ----

std::string folder_text(const Resolved& found) {
    std::string folder;
    for (const std::string& part : found.parts) folder += "\\" + part;
    return folder;
}

void change_folder(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    if (!disk(r, false, found.drive)) return;
    if (!found.exists || !(found.entry.attributes & ATTR_DIRECTORY)) return fail(r, DOS_PATH_NOT_FOUND);
    const std::string folder = folder_text(found);
    // The limit is applied when the folder is set, because `current_folder` later copies the
    // stored text into the program's buffer without a length to check against.
    if (folder.size() > DOS_FOLDER_MAX) return fail(r, DOS_PATH_NOT_FOUND);
    // The folder of that drive; the current drive stays.
    names().drives[found.drive - 'A'].folder = folder;
    ok(r);
}

void make_folder(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, false, &found)) return;
    if (!disk(r, true, found.drive)) return;
    if (found.root || found.exists) return fail(r, DOS_ACCESS_DENIED);
    if (mkdir(join(found.hostFolder, found.parts.back()).c_str(), 0777) != 0) return fail(r, DOS_ACCESS_DENIED);
    ok(r);
}

void current_folder(Registers& r) {
    // DL = 0 means the current drive, 1 is A, 2 is B, while the table counts from 0.
    const int drive = r.dl() == 0 ? names().current : r.dl() - 1;
    if (drive < 0 || drive >= 26 || !names().drives[drive].mounted) return fail(r, DOS_INVALID_DRIVE);
    const std::string& folder = names().drives[drive].folder;
    char* out = static_cast<char*>(r.dssi);
    // The answer carries no leading backslash: `\SRC` is returned as `SRC`, and the root as an
    // empty string.
    const std::string text = folder.empty() ? "" : folder.substr(1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    ok(r);
}

// The canonical name needs no file nor folder behind it.
void true_name(Registers& r) {
    // Only the parsing has to succeed, so wildcards are let through and a lookup error such as a
    // missing folder does not matter.
    const Resolved found = resolve(text_of(r.dssi), true);
    if (!found.parsed) return fail(r, DOS_PATH_NOT_FOUND);
    const std::string canonical = found.canonical();
    std::memcpy(r.esdi, canonical.c_str(), canonical.size() + 1);
    ok(r);
}

// ---- the search for files ----

void put_entry(const DosEntry& entry, uint32_t id, uint32_t next) {
    // The first bytes of the transfer area, which DOS reserves for itself, hold a mark, the search
    // id and the index of the next entry. The search's position thus lives in the program's
    // memory, and several searches can run side by side with a transfer area each.
    uint8_t* dta = dos.dta;
    std::memset(dta, 0, 43);
    dta[0] = 'P';
    std::memcpy(dta + 1, &id, 4);
    std::memcpy(dta + 5, &next, 4);
    dta[0x15] = entry.attributes;
    dta[0x16] = static_cast<uint8_t>(entry.time);
    dta[0x17] = static_cast<uint8_t>(entry.time >> 8);
    dta[0x18] = static_cast<uint8_t>(entry.date);
    dta[0x19] = static_cast<uint8_t>(entry.date >> 8);
    for (int i = 0; i < 4; ++i) dta[0x1A + i] = static_cast<uint8_t>(entry.size >> (8 * i));
    // At most 12 characters are copied, enough for an 8.3 name with its dot. They end at offset
    // 41, so byte 42, cleared above, always closes the string.
    std::memcpy(dta + 0x1E, entry.name.c_str(), std::min<size_t>(entry.name.size(), 12));
}

void find_first(Registers& r) {
    Resolved found;
    if (!look_up(r, r.dsdx, true, &found)) return;
    if (!dos.dta) return fail(r, DOS_GENERAL_FAILURE);
    if (!disk(r, false, found.drive)) return;
    if (found.parts.empty()) return fail(r, DOS_NO_MORE_FILES);
    const std::string pattern = directory_form(found.parts.back());
    const uint8_t mask = static_cast<uint8_t>(r.cx);
    // The slots are used in turn, so a ninth search takes the place of the oldest. The new id
    // keeps a transfer area left from the old search from continuing in the new one.
    Search& search = dos.searches[dos.nextSlot];
    dos.nextSlot = (dos.nextSlot + 1) % kSearches;
    search = Search{};
    search.id = dos.nextSearchId++;
    // The root of a drive has no "." and "..".
    for (DosEntry& entry : list_host_folder(found.hostFolder, found.parts.size() > 1, true)) {
        // Hidden, system and folder entries appear only if CX asks for every one of those bits
        // they carry: a hidden folder is skipped when CX asks for folders alone. Read-only and
        // archive never keep an entry out.
        if (entry.attributes & ~mask & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY)) continue;
        if (!directory_match(pattern, entry.name)) continue;
        search.entries.push_back(std::move(entry));
    }
    if (search.entries.empty()) return fail(r, DOS_NO_MORE_FILES);
    put_entry(search.entries[0], search.id, 1);
    search.next = 1;
    r.ax = 0;
    ok(r);
}

void find_next(Registers& r) {
    if (!dos.dta || dos.dta[0] != 'P') return fail(r, DOS_NO_MORE_FILES);
    uint32_t id = 0;
    uint32_t next = 0;
    std::memcpy(&id, dos.dta + 1, 4);
    std::memcpy(&next, dos.dta + 5, 4);
    for (Search& search : dos.searches) {
        // The id is matched against all slots, and if the search's slot has since been reused,
        // none fits and the program is told there are no more files.
        if (search.id != id) continue;
        if (!disk(r, false, static_cast<char>('A' + names().current))) return;
        if (next >= search.entries.size()) return fail(r, DOS_NO_MORE_FILES);
        put_entry(search.entries[next], id, next + 1);
        r.ax = 0;
        return ok(r);
    }
    fail(r, DOS_NO_MORE_FILES);
}

// ---- memory ----

uint16_t largest_free() {
    uint16_t at = kArenaStart;
    uint16_t largest = 0;
    for (const Block& block : dos.blocks) {
        largest = std::max<uint16_t>(largest, static_cast<uint16_t>(block.segment - at));
        at = static_cast<uint16_t>(block.segment + block.paragraphs);
    }
    return std::max<uint16_t>(largest, static_cast<uint16_t>(dos.arenaEnd - at));
}

// First fit: the lowest gap that is large enough is taken from its bottom. Asking for FFFFh
// paragraphs can never succeed, as the arena is smaller, and so serves to learn the largest free
// size from BX.
void allocate_memory(Registers& r) {
    const uint16_t wanted = r.bx;
    uint16_t at = kArenaStart;
    size_t index = 0;
    for (; index <= dos.blocks.size(); ++index) {
        const uint16_t end = index < dos.blocks.size() ? dos.blocks[index].segment : dos.arenaEnd;
        if (end - at >= wanted && wanted > 0) break;
        if (index < dos.blocks.size()) at = static_cast<uint16_t>(dos.blocks[index].segment + dos.blocks[index].paragraphs);
    }
    if (index > dos.blocks.size() || wanted == 0) {
        r.bx = largest_free();
        return fail(r, DOS_NOT_ENOUGH_MEMORY);
    }
    // The index at which the gap was found is also the block's place in the order, so inserting
    // there keeps the list sorted by segment.
    dos.blocks.insert(dos.blocks.begin() + static_cast<long>(index), Block{at, wanted});
    r.ax = at;
    ok(r);
}

// ES must hold the exact segment the allocation returned; one inside a block is not recognised.
// The gap joins its free neighbours by itself, since free space is not recorded anywhere.
void free_memory(Registers& r) {
    for (size_t i = 0; i < dos.blocks.size(); ++i) {
        if (dos.blocks[i].segment == r.es) {
            dos.blocks.erase(dos.blocks.begin() + static_cast<long>(i));
            return ok(r);
        }
    }
    fail(r, 9);  // invalid memory block
}

void resize_memory(Registers& r) {
    for (size_t i = 0; i < dos.blocks.size(); ++i) {
        if (dos.blocks[i].segment != r.es) continue;
        // A block can grow only up to the next one or the arena's end, and it is never moved. If
        // that is too little, BX returns the largest size it could have and the block keeps its
        // old one.
        const uint16_t limit = i + 1 < dos.blocks.size() ? dos.blocks[i + 1].segment : dos.arenaEnd;
        if (dos.blocks[i].segment + r.bx > limit) {
            r.bx = static_cast<uint16_t>(limit - dos.blocks[i].segment);
            return fail(r, DOS_NOT_ENOUGH_MEMORY);
        }
        dos.blocks[i].paragraphs = r.bx;
        return ok(r);
    }
    fail(r, 9);
}

// ---- the command processor ----

bool names_command_processor(const char* program) {
    const Resolved found = resolve(program, false);
    return found.error == 0 && !found.parts.empty() && found.parts.back() == "COMMAND.COM";
}

void execute(Registers& r) {
    if (r.al() != 0) return fail(r, 1);
    const auto* block = static_cast<const ExecBlock*>(r.esbx);
    if (!block || !names_command_processor(text_of(r.dsdx))) return fail(r, DOS_FILE_NOT_FOUND);
    const char* tail = text_of(block->commandTail);
    while (*tail == ' ') ++tail;
    // Only the form that runs one command and returns is carried out; a tail without /C, which
    // would start an interactive shell, is refused.
    if (!(tail[0] == '/' && (tail[1] == 'C' || tail[1] == 'c'))) return fail(r, 1);
    tail += 2;
    while (*tail == ' ') ++tail;
    const Host& host = state().machine.host;
    // A negative result means that the command could not be started, and a host without the hook
    // is treated the same way.
    const int code = host.run_command ? host.run_command(tail, block->mark, block->word) : -1;
    if (code < 0) return fail(r, DOS_FILE_NOT_FOUND);
    // Only the low byte is kept, as DOS exit codes have eight bits. The high byte stays 0, which
    // stands for a normal end when the program asks with 4Dh.
    dos.lastReturn = static_cast<uint16_t>(code & 0xFF);
    ok(r);
}

// ---- the console ----

// Console input without echo: an extended key comes as 0, then its scan
// code. Ctrl+C is Ctrl-Break here, as DOS reads it.
void console_input(Registers& r) {
    // The second half of an extended key comes before any new key is taken. F1, with the key word
    // 3B00h, gives 0 on one call and 3Bh on the next.
    if (dos.pendingScan >= 0) {
        r.set_al(static_cast<uint8_t>(dos.pendingScan));
        dos.pendingScan = -1;
        return;
    }
    for (;;) {
        KeyEntry key{};
        if (!take_key(&key, false)) {
            // When no key can be had, Enter is returned, so a program waiting for an answer gets
            // one instead of looping here.
            r.set_al(0x0D);
            return;
        }
        const uint8_t character = static_cast<uint8_t>(key.word);
        if (key.word == 0 || character == 0x03) {
            raise_break();
            // If the break handler returns, the read starts over and waits for the next key; the
            // break itself is not delivered as a character.
            continue;
        }
        if (character == 0 || character == 0xE0) {
            dos.pendingScan = key.word >> 8;
            r.set_al(0);
        } else {
            r.set_al(character);
        }
        return;
    }
}

// Fills the environment block in the machine's memory as DOS lays it out: the variables each
// closed by a zero byte, one more zero, a count word, then the program's name.
void write_environment(const std::vector<std::string>& variables) {
    uint8_t* block = far_pointer(ENVIRONMENT_SEGMENT, 0);
    std::memset(block, 0, kEnvironmentSize);
    size_t at = 0;
    for (const std::string& variable : variables) {
        // Room is kept for the closing zero, the count and the program's name. The first variable
        // that does not fit ends the list, even if a shorter one after it would have fitted.
        if (at + variable.size() + 1 + sizeof kProgramName + 4 >= kEnvironmentSize) break;
        std::memcpy(block + at, variable.c_str(), variable.size() + 1);
        at += variable.size() + 1;
    }
    block[at++] = 0;
    block[at++] = 1;  // one string follows: the program's own name
    block[at++] = 0;
    std::memcpy(block + at, kProgramName, sizeof kProgramName);
}

}  // namespace

// Puts DOS into its starting state, dropping whatever was there before. It does not close
// descriptors still in the table, which is the work of `dos_power_off`, so that has to come first
// when files are open.
void dos_power_on() {
    dos = Dos{};
    names() = Names{};
    State& s = state();
    // The console handles stand for the host's standard input, output and error; 3 and 4, for
    // which this PC has no device, behave as the null device.
    for (int i = 0; i < 3; ++i) dos.handles[i] = Handle{true, i, i == 0 ? DEVICE_INPUT : DEVICE_OUTPUT, 0};
    dos.handles[3] = Handle{true, -1, DEVICE_NULL, 0};
    dos.handles[4] = Handle{true, -1, DEVICE_NULL, 0};
    s.vectors[0x23] = default_break;
    s.vectors[0x24] = default_critical;
    // Worked out in 32 bits and capped before it is narrowed to a segment. 512K of program memory
    // is 8000h paragraphs and ends at 9000h; 640K would end at B000h and is held to A000h.
    uint32_t end = kArenaStart + s.machine.programMemory / 16;
    dos.arenaEnd = static_cast<uint16_t>(std::min<uint32_t>(end, kArenaLimit));
    uint8_t* psp = far_pointer(PSP_SEGMENT, 0);
    psp[0] = 0xCD;  // INT 20h, as every program segment prefix begins
    psp[1] = 0x20;
    // The program finds its environment through this word at offset 2Ch of the prefix, stored low
    // byte first.
    psp[0x2C] = static_cast<uint8_t>(ENVIRONMENT_SEGMENT);
    psp[0x2D] = static_cast<uint8_t>(ENVIRONMENT_SEGMENT >> 8);
    write_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"});
}

// Closes the files the program left open. Handles below 5 are left out because their descriptors
// belong to the host process.
void dos_power_off() {
    for (int i = 5; i < kHandles; ++i) {
        if (dos.handles[i].used && dos.handles[i].device == DEVICE_NONE) close(dos.handles[i].fd);
    }
    dos = Dos{};
}

// Replaces the whole block, so COMSPEC and PATH from the power-on are gone unless the list names
// them again.
void set_environment(const std::vector<std::string>& variables) { write_environment(variables); }

// Decides whether an access meets a disk fault, and lets the program's critical-error handler
// answer it. With a countdown of 3 the first two accesses pass, the third faults, and those after
// it pass again; a negative countdown is not counted down, so every access faults.
bool disk_access_allowed(bool writing, uint8_t drive) {
    State& s = state();
    if (s.criticalCountdown == 0) return true;
    if (s.criticalCountdown > 0 && --s.criticalCountdown > 0) return true;
    Registers r;
    // Fail, retry and ignore are all allowed answers.
    r.set_ah(static_cast<uint8_t>(s.criticalFlags | (writing ? 0x01 : 0x00) | 0x38));
    // The handler gets the drive in AL, counted from 0 for A, and leaves its answer in the same
    // register.
    r.set_al(drive);
    r.di = s.criticalCode;
    ++s.happenings.criticalErrors;
    if (InterruptHandler handler = s.vectors[0x24]) handler(r);
    s.happenings.lastCriticalAnswer = r.al();
    switch (r.al()) {
        case 1: return s.criticalCountdown != EVERY_ACCESS;  // retried: it works unless the fault lasts
        case 2: terminate_program(2); return false;
        default: return false;  // ignored or failed: the call reports the failure
    }
}

// The entry of INT 21h: AH picks the service, and results and failures go back in the same
// registers.
void dos_services(Registers& r) {
    State& s = state();
    const uint8_t function = r.ah();
    // A pending Ctrl-Break is raised before the service is carried out. The character functions
    // 01h to 0Ch look for it in any case, the others only while break checking is on.
    if (s.breakPending && (s.machine.breakChecking || (function >= 0x01 && function <= 0x0C))) raise_break();
    switch (function) {
        case 0x02: {
            const char c = static_cast<char>(r.dl());
            console_output(&c, 1);
            break;
        }
        case 0x08: console_input(r); break;
        case 0x09: {
            const char* text = text_of(r.dsdx);
            // The text ends at a dollar sign, which is not printed, or at a zero byte if there is
            // none.
            console_output(text, std::strcspn(text, "$"));
            break;
        }
        case 0x0D: disk_reset(); break;
        case 0x0E:
            set_current_drive(static_cast<char>('A' + r.dl()));
            // AL tells how many drive letters there are, not how many drives are mounted.
            r.set_al(26);
            break;
        case 0x19: r.set_al(static_cast<uint8_t>(names().current)); break;
        // Only the pointer is kept, so the program's area must stay valid for as long as it
        // searches for files.
        case 0x1A: dos.dta = static_cast<uint8_t*>(r.dsdx); break;
        case 0x25: s.vectors[r.al()] = r.vector; break;
        case 0x30:
            r.ax = 0x1606;  // DOS 6.22
            r.bx = 0;
            break;
        case 0x33:
            if (r.al() == 0) r.set_dl(s.machine.breakChecking ? 1 : 0);
            if (r.al() == 1) s.machine.breakChecking = r.dl() != 0;
            break;
        case 0x35: r.vector = s.vectors[r.al()]; break;
        case 0x39: make_folder(r); break;
        case 0x3B: change_folder(r); break;
        case 0x3C: create_file(r, false); break;
        case 0x3D: open_file(r); break;
        case 0x3E: close_file(r); break;
        case 0x3F: read_file(r); break;
        case 0x40: write_file(r); break;
        case 0x41: delete_file(r); break;
        case 0x42: seek_file(r); break;
        case 0x43: file_attributes(r); break;
        case 0x44: device_information(r); break;
        case 0x47: current_folder(r); break;
        case 0x48: allocate_memory(r); break;
        case 0x49: free_memory(r); break;
        case 0x4A: resize_memory(r); break;
        case 0x4B: execute(r); break;
        case 0x4C: terminate_program(r.al()); break;
        case 0x4D: r.ax = dos.lastReturn; break;
        case 0x4E: find_first(r); break;
        case 0x4F: find_next(r); break;
        case 0x56: rename_file(r); break;
        case 0x57: file_stamp(r); break;
        case 0x5B: create_file(r, true); break;
        case 0x60: true_name(r); break;
        case 0x62: r.bx = PSP_SEGMENT; break;
        case 0x68: commit_file(r); break;
        default: fail(r, 1); break;  // invalid function
    }
}

}  // namespace pled::pc
