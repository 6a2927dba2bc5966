#include "win32_system/system_fixture.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "support/environment.h"

namespace pled::test {
namespace {

// Takes away every attribute that would stop a delete, then the folder.
void remove_tree(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    const HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(path + "\\");
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

void SystemTest::SetUp() {
    char temporary[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temporary, temporary), 0u);
    for (unsigned tries = 0;; ++tries) {
        ASSERT_LT(tries, 100u);
        char name[MAX_PATH + 32];
        std::snprintf(name, sizeof name, "%spled-w32-%lu-%lu\\", temporary,
                      static_cast<unsigned long>(GetCurrentProcessId()), static_cast<unsigned long>(GetTickCount() + tries));
        if (CreateDirectoryA(name, nullptr)) {
            folder_ = name;
            break;
        }
    }
    char here[MAX_PATH];
    GetCurrentDirectoryA(sizeof here, here);
    startFolder_ = here;
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    if (const char* profile = std::getenv("USERPROFILE")) {
        hadProfile_ = true;
        startProfile_ = profile;
    }
    set_environment("USERPROFILE", folder_.substr(0, folder_.size() - 1));
}

void SystemTest::TearDown() {
    clear_file_faults();
    inject_file_kill(0);
    SetCurrentDirectoryA(startFolder_.c_str());
    if (hadProfile_) {
        set_environment("USERPROFILE", startProfile_);
    } else {
        unset_environment("USERPROFILE");
    }
    if (!folder_.empty()) remove_tree(folder_);
}

void SystemTest::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << name;
}

std::string SystemTest::read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SystemTest::exists(const std::string& name) const { return attributes(name) != INVALID_FILE_ATTRIBUTES; }

unsigned long SystemTest::attributes(const std::string& name) const {
    return GetFileAttributesA(path(name).c_str());
}

void SystemTest::set_attributes(const std::string& name, unsigned long attributes) const {
    ASSERT_TRUE(SetFileAttributesA(path(name).c_str(), attributes)) << name;
}

void SystemTest::make_folder(const std::string& name) const {
    ASSERT_TRUE(CreateDirectoryA(path(name).c_str(), nullptr)) << name;
}

void SystemTest::set_write_time(const std::string& name, int year, int month, int day, int hour, int minute,
                                int second) const {
    const SYSTEMTIME universal{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                               static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
    FILETIME written{};
    ASSERT_TRUE(SystemTimeToFileTime(&universal, &written));
    const HANDLE file = CreateFileA(path(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

std::vector<std::string> SystemTest::names(const std::string& in) const {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry{};
    const HANDLE find = FindFirstFileA(path(in.empty() ? "*" : in + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") found.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> SystemTest::left_overs(const std::string& in) const {
    std::vector<std::string> found;
    for (const std::string& name : names(in)) {
        if (name.size() == 12 && name.rfind("~PL", 0) == 0 && name.substr(8) == ".TMP") found.push_back(name);
    }
    return found;
}

FileLock::FileLock(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}

FileLock::~FileLock() {
    if (held()) CloseHandle(handle_);
}

bool FileLock::held() const { return handle_ != INVALID_HANDLE_VALUE; }

bool held_without_sharing(const std::string& path) {
    const HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (other != INVALID_HANDLE_VALUE) {
        CloseHandle(other);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

long time_zone_bias() {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    return zone.Bias;
}

unsigned long run_this_program(const char* variable, const std::string& value) {
    char program[MAX_PATH];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return ~0ul;
    SetEnvironmentVariableA(variable, value.c_str());
    std::string line = std::string("\"") + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // Starting a process is not what is tested: under a busy Wine a start
    // may fail now and then, and is tried again.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int tries = 0; !started && tries < 3; ++tries) {
        started = CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
        startError = GetLastError();
        if (!started) Sleep(100);
    }
    SetEnvironmentVariableA(variable, nullptr);
    if (!started) {
        ADD_FAILURE() << "the program could not be started again: error " << startError;
        return ~0ul;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = ~DWORD{0};
    if (!GetExitCodeProcess(child.hProcess, &code)) ADD_FAILURE() << "no exit code: error " << GetLastError();
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}

}  // namespace pled::test
