// The Windows part of platform/session.h, the smallest that keeps the
// changes: the console's close, logoff and shutdown events and a crash run
// the last write; the held files are shared for reading only (and held
// with the right to write, so that two holders exclude each other); the
// temporary folder is the system's. The console runs the waiting work while
// it waits for a record (console.cpp).
#include <cstdio>

#include "platform/file_faults.h"
#include "platform/session.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace pled {
namespace {

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

BOOL WINAPI console_event(DWORD event) {
    switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: run_last_write(); return FALSE;
    default: return FALSE;
    }
}

LONG WINAPI crashed(EXCEPTION_POINTERS*) {
    run_last_write();
    return EXCEPTION_CONTINUE_SEARCH;
}

char temporaryFolder[MAX_PATH + 1] = "";

}  // namespace

[[noreturn]] void end_process_now(int status) {
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
}

void catch_crashes() {
    SetConsoleCtrlHandler(console_event, TRUE);
    SetUnhandledExceptionFilter(crashed);
}

FileHandle held_file_create(const char* name) {
    count_call();
    if (fault_due(FAULT_RECOVERY)) return NO_FILE;
    // Others may read it; no other handle may write or delete it while it is open.
    const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? NO_FILE : reinterpret_cast<FileHandle>(handle);
}

FileHandle held_file_open(const char* name, HeldOpen* result) {
    count_call();
    // Asked with the right to write, which the holder of the file shares
    // with no one: a second holder is refused as it would be by the maker,
    // while others may still read it. Nothing is written through it.
    const HANDLE handle = CreateFileA(name, GENERIC_READ | FILE_WRITE_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? HELD_MISSING
                  : error == ERROR_SHARING_VIOLATION                            ? HELD_ELSEWHERE
                                                                                : HELD_REFUSED;
        return NO_FILE;
    }
    *result = HELD_OPENED;
    return reinterpret_cast<FileHandle>(handle);
}

int file_write_at(FileHandle file, const void* bytes, size_t size, uint64_t offset) {
    count_call();
    if (fault_due(FAULT_RECOVERY)) return -1;
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(offset);
        place.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), at, part, &written, &place) || written == 0) return -1;
        at += written;
        size -= written;
        offset += written;
    }
    return 0;
}

int remove_empty_folder(const char* name) {
    count_call();
    return RemoveDirectoryA(name) ? 0 : -1;
}

const char* temporary_folder() {
    if (!temporaryFolder[0]) {
        const DWORD length = GetTempPathA(sizeof temporaryFolder, temporaryFolder);
        if (length == 0 || length >= sizeof temporaryFolder) lstrcpyA(temporaryFolder, ".");
    }
    return temporaryFolder;
}

}  // namespace pled
