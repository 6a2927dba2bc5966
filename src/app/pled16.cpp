// pled16: the editor built for DOS, run on the PC of platform/dos/pc/: the
// machine is switched on, DOS hands the program its command line, and the
// program takes its heap from DOS before it starts.
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/usage.h"
#include "platform/dos/heap.h"
#include "platform/dos/pc/host.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const int printed = pled::print_program_info("pled16", argv[1]);
        if (printed >= 0) return printed;
    }
    std::vector<std::string> arguments;
    if (!pled::pc::power_on_for_program(argc, argv, &arguments)) return 1;
    std::vector<char*> words;
    for (std::string& argument : arguments) words.push_back(argument.data());
    words.push_back(nullptr);
    pled::take_heap_from_dos();
    return pled::run_editor(static_cast<int>(arguments.size()), words.data());
}
