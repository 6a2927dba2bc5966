// pled_sort_file IN OUT: the editor reads IN, sorts it with SORT and saves it
// as OUT, each as the user's command; the whole process is timed from outside
// beside GNU sort (farm-bench --vs).
#include <cstdio>
#include <string>

#include "support/driver.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pled_sort_file IN OUT (absolute paths)\n");
        return 2;
    }
    pled::test::EditorDriver ed{{"-F", "."}};
    pled::editor.optionFlags |= pled::NO_SIZE_LIMIT;
    pled::test::run(ed, std::string("EDIT '") + argv[1] + "'");
    pled::test::run(ed, "SORT");
    if (pled::editor.messageId != pled::MSG_NONE) return 1;
    pled::test::run(ed, std::string("SAVE '") + argv[2] + "'");
    return pled::editor.messageId == pled::MSG_FILE_SAVED ? 0 : 1;
}
