// pled32: the full editor.
#include "app/startup.h"
#include "platform/memory.h"
#include "text/store.h"

int main(int argc, char** argv) {
    // Big files load much faster into blocks the system backs with huge pages.
    pled::set_block_source({pled::obtain_large_block, pled::give_back_large_block});
    return pled::run_editor(argc, argv);
}
