// The README and docs/DESIGN.md name every folder of the sources, so that a
// new folder cannot be left out of the description of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_text.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

TEST(Documents, TheReadmeAndTheDesignNameEveryFolderOfTheSources) {
    const fs::path source = fs::path(PLED_REF_DIR).parent_path();
    const std::string readme = read_file((source / "README.md").string());
    const std::string design = read_file((source / "docs" / "DESIGN.md").string());
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(design.empty());
    int folders = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / "src")) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string() + "/";
        EXPECT_TRUE(contains(readme, folder)) << "README.md: " << folder;
        EXPECT_TRUE(contains(design, folder)) << "docs/DESIGN.md: " << folder;
        ++folders;
    }
    EXPECT_GT(folders, 10);
}

}  // namespace
}  // namespace pled::test
