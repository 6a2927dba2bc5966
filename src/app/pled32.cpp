// pled32: the full editor.
#include "app/startup.h"
#include "app/usage.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const int printed = pled::print_program_info("pled32", argv[1]);
        if (printed >= 0) return printed;
    }
    // The lines live in heap blocks: huge pages filled only after a few
    // seconds idle cost far more than the page faults they save.
    return pled::run_editor(argc, argv);
}
