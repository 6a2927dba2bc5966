// pled_sort_file IN OUT: the editor reads IN, sorts it with SORT and saves it
// as OUT, each as the user's command; the whole process is timed from outside
// beside GNU sort (farm-bench --vs).
#include <cstdio>
#include <cstring>
#include <string>

#include "support/driver.h"

namespace {

void run(pled::test::EditorDriver& ed, const std::string& command) {
    std::memset(pled::editor.commandLine, 0, pled::WORK_BUFFER_SIZE);
    std::memcpy(pled::editor.commandLine, command.data(), command.size());
    ed.press(pled::VK_RETURN);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pled_sort_file IN OUT (absolute paths)\n");
        return 2;
    }
    pled::test::EditorDriver ed{{"-F", "."}};
    pled::editor.optionFlags |= pled::NO_SIZE_LIMIT;
    run(ed, std::string("EDIT '") + argv[1] + "'");
    run(ed, "SORT");
    if (pled::editor.messageId != pled::MSG_NONE) return 1;
    run(ed, std::string("SAVE '") + argv[2] + "'");
    return pled::editor.messageId == pled::MSG_FILE_SAVED ? 0 : 1;
}
