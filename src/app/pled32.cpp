// pled32: the full editor.
#include "core/startup.h"

int main(int argc, char** argv) {
    // The lines live in heap blocks: huge pages filled only after a few
    // seconds idle cost far more than the page faults they save.
    return pled::run_editor(argc, argv);
}
