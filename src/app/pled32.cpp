// pled32: the full editor.
#include "app/startup.h"
#include "app/usage.h"
#include "platform/memory.h"
#include "text/store.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const int printed = pled::print_program_info("pled32", argv[1]);
        if (printed >= 0) return printed;
    }
    // Big files load much faster into blocks the system backs with huge pages.
    pled::set_block_source({pled::obtain_large_block, pled::give_back_large_block});
    return pled::run_editor(argc, argv);
}
