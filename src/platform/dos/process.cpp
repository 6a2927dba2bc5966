// Starting programs from the DOS program: DSC runs its commands through the
// command processor COMSPEC names (EXEC with /C). The word of a %1% mark is
// handed to the command processor apart from the command, never as text of
// it. The DOS program starts no program by itself (no RAP, no SAA, no
// associated program).
#include "platform/process.h"

#include <cstring>
#include <string>

#include "platform/dos/dos_calls.h"
#include "platform/files.h"

namespace pled {
namespace {

const char kDefaultProcessor[] = "C:\\COMMAND.COM";

}  // namespace

const char* clear_screen_command() { return "cls"; }

int run_shell_command(const char* commandLine) { return run_shell_command(commandLine, nullptr, nullptr); }

int run_shell_command(const char* commandLine, const char* mark, const char* word) {
    const char* processor = environment_value("COMSPEC");
    if (!processor || !*processor) processor = kDefaultProcessor;
    std::string tail;
    try {
        tail = std::string("/C ") + commandLine;
    } catch (...) {
        return -1;
    }
    pc::ExecBlock block{tail.c_str(), mark, word};
    pc::Registers r;
    r.set_al(0x00);
    r.dsdx = const_cast<char*>(processor);
    r.esbx = &block;
    r = dos::call(0x4B, r);
    if (r.carry) return -1;
    const pc::Registers code = dos::call(0x4D, pc::Registers{});
    return code.al();
}

int start_program(const char*) { return -1; }
int start_program(const char*, const char*, const char*) { return -1; }
int open_with_associated_program(const char*) { return -1; }

// DOS options begin with a slash, which no file name holds.
const char* name_argument_prefix(const char*) { return ""; }

}  // namespace pled
