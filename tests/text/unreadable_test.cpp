// Names that exist but cannot be read as a file are never taken for new files,
// so that a save cannot replace what the editor never read; and loading
// never waits on a pipe or a device.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/driver.h"
#include "text/load.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& name) {
    std::ifstream in(fs::path(test_folder()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Unreadable, ExistingNamesThatCannotBeReadAreRefusedAndNeverSaved) {
    fixture("keep me\n", "base.txt");
    fs::create_directory(fs::path(test_folder()) / "folder");
    struct Case {
        const char* name;
        int failOpen;  // make the nth open fail (0: none), as a file without rights does
    };
    std::vector<Case> cases = {{"folder", 0}, {"base.txt", 1}};
#ifndef _WIN32
    // A named pipe and the devices of /dev are POSIX's kinds of names.
    ASSERT_EQ(mkfifo((fs::path(test_folder()) / "pipe").c_str(), 0600), 0);
    cases.insert(cases.end(), {{"pipe", 0}, {"/dev/null", 0}, {"/dev/zero", 0}, {"/dev/tty", 0}});
#else
    // Windows' null device, which every folder names.
    cases.insert(cases.end(), {{"NUL", 0}, {"folder\\NUL", 0}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", "base.txt"}};
        if (c.failOpen) inject_file_fault(FAULT_OPEN_READ, c.failOpen);
        EXPECT_EQ(open_item(c.name, true, false), MSG_NONE);
        clear_file_faults();
        EXPECT_EQ(ed.message(), MSG_READ_FROM_FILE_ERROR);
        EXPECT_EQ(ed.line_count(), 0);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
        // Even in EDIT mode, SAVE under its own name is refused.
        ed.item()->itemFlags |= ITEM_EDIT;
        run(ed, "SAVE");
        EXPECT_EQ(ed.message(), MSG_SAVE_IS_BLOCKED);
    }
    EXPECT_EQ(contents("base.txt"), "keep me\n");
}

TEST(Unreadable, OnlyANameThatDoesNotExistIsANewFile) {
    fixture("text\n", "base.txt");
    for (const char* name : {"new.txt", "no-folder/new.txt", "base.txt/new.txt"}) {
        SCOPED_TRACE(name);
        EditorDriver ed{{"-E", "base.txt"}};
        EXPECT_EQ(open_item(name, true, false), MSG_FILE_NOT_FOUND);
        EXPECT_EQ(ed.line_count(), 1);
        EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    }
}

}  // namespace
}  // namespace pled::test
