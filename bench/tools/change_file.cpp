// pled_change_file IN OUT [CHANGE]: the editor reads IN, carries out the
// change (C value amount ALL unless another is given) and saves the item as
// OUT, each as the user's command; the whole process is timed from outside
// beside a peer editor (farm-bench --vs). With FIND in place of OUT it runs
// the command given and checks only its message.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/driver.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: pled_change_file IN OUT|FIND [COMMAND] (absolute paths)\n");
        return 2;
    }
    const bool findOnly = std::strcmp(argv[2], "FIND") == 0;
    const std::string command = argc == 4 ? argv[3] : "C value amount ALL";
    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    // Each part's time goes to the error output, for seeing where it goes.
    auto lap = [&mark](const char* what) {
        const auto now = Clock::now();
        std::fprintf(stderr, "%s %.3f s\n", what, std::chrono::duration<double>(now - mark).count());
        mark = now;
    };
    pled::test::EditorDriver ed{{"-F", "."}};
    pled::editor.optionFlags |= pled::NO_SIZE_LIMIT;
    pled::test::run(ed, std::string("EDIT '") + argv[1] + "'");
    lap("load");
    pled::test::run(ed, command);
    lap("command");
    std::printf("%d %d\n", static_cast<int>(pled::editor.messageId), pled::editor.messageValue);
    if (findOnly) return 0;
    if (pled::editor.messageId != pled::MSG_CHARS_CHANGED) return 1;
    pled::test::run(ed, std::string("SAVE '") + argv[2] + "'");
    lap("save");
    return pled::editor.messageId == pled::MSG_FILE_SAVED ? 0 : 1;
}
