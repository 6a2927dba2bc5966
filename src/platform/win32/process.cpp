// Starting outside programs on Windows: commands through the command
// processor named by COMSPEC, programs with CreateProcessA without waiting,
// and files with the program the shell associates with them.
#include "platform/process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/win32/command_text.h"

namespace pled {
namespace {

// While the editor waits for a command, Ctrl+C and Ctrl+Break are the
// command's, not the editor's. A handler is set rather than the console's
// ignore flag, which the command would inherit.
BOOL WINAPI break_taken(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

struct BreakIgnored {
    BreakIgnored() { SetConsoleCtrlHandler(break_taken, TRUE); }
    ~BreakIgnored() { SetConsoleCtrlHandler(break_taken, FALSE); }
    BreakIgnored(const BreakIgnored&) = delete;
    BreakIgnored& operator=(const BreakIgnored&) = delete;
};

// A variable of the editor's own environment set for the programs it starts
// and put back as it was afterwards.
class VariableForChild {
public:
    VariableForChild(const char* name, const char* value) : name_(name) {
        const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
        if (length > 0) {
            had_ = true;
            before_.resize(length);
            GetEnvironmentVariableA(name, before_.data(), length);
        }
        set_ = SetEnvironmentVariableA(name, value) != 0;
    }
    ~VariableForChild() { SetEnvironmentVariableA(name_, had_ ? before_.data() : nullptr); }
    VariableForChild(const VariableForChild&) = delete;
    VariableForChild& operator=(const VariableForChild&) = delete;
    bool set() const { return set_; }

private:
    const char* name_;
    bool had_ = false;
    bool set_ = false;
    std::vector<char> before_;
};

// Starts the command line; with `wait`, returns the program's exit code,
// else 0 once it runs. -1 when it could not be started.
int create_process(std::string line, bool wait) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    int result = 0;
    if (wait) {
        DWORD code = 0;
        result = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                         GetExitCodeProcess(process.hProcess, &code)
                     ? static_cast<int>(code)
                     : -1;
    }
    CloseHandle(process.hProcess);
    return result;
}

// The command processor: COMSPEC, else the system's own.
std::string command_processor() {
    const char* named = std::getenv("COMSPEC");
    return named && *named ? named : "cmd.exe";
}

}  // namespace

const char* clear_screen_command() { return "cls"; }

int run_shell_command(const char* commandLine) {
    if (!commandLine) return -1;
    const BreakIgnored ignored;
    // system() runs the text through the processor that COMSPEC names.
    return std::system(commandLine);
}

int run_shell_command(const char* commandLine, const char* mark, const char* word) {
    if (!mark) return run_shell_command(commandLine);
    try {
        std::string text;
        if (!cmd_text_with_word(commandLine, mark, word, text)) return -1;
        const std::string value = word ? word : "";
        const VariableForChild asIs(kWordVariable, value.c_str());
        const VariableForChild beforeQuote(kWordBeforeQuoteVariable, word_before_quote(value.c_str()).c_str());
        if (!asIs.set() || !beforeQuote.set()) return -1;
        // /v:on expands !NAME! after the command was read, /s keeps the text
        // between the outer quotes as it is.
        std::string line = "\"";
        line.append(command_processor()).append("\" /v:on /s /c \"").append(text).append("\"");
        const BreakIgnored ignored;
        return create_process(line, true);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int start_program(const char* commandLine) {
    if (!commandLine || !*commandLine) return -1;
    try {
        return create_process(commandLine, false);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int start_program(const char* commandLine, const char* mark, const char* word) {
    if (!mark) return start_program(commandLine);
    try {
        std::string line;
        if (!program_line_with_word(commandLine, mark, word, line) || line.empty()) return -1;
        return create_process(line, false);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int open_with_associated_program(const char* path) {
    if (!path) return -1;
    const HINSTANCE result = ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32 ? 0 : -1;
}

// Windows programs take options after `-` (and `/`, which no name of a file
// in a folder begins with).
const char* name_argument_prefix(const char* name) { return name[0] == '-' ? ".\\" : ""; }

}  // namespace pled
