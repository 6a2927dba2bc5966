// Windows' rules of writing a path. They are plain text work, checked here
// on every system.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/environment.h"

namespace pled {
namespace {

TEST(Win32Paths, BothSeparatorsAndTheDriveEndAFolderPart) {
    const struct {
        const char* name;
        size_t folder;      // path_folder_length
        bool absolute;
        const char* cut;    // after cut_last_name, null when it has no folder part
    } cases[] = {
        {"C:\\dir\\file.txt", 7, true, "C:\\dir"},
        {"C:/dir/file.txt", 7, true, "C:/dir"},
        {"C:\\dir/sub\\x", 11, true, "C:\\dir/sub"},
        {"C:\\file", 3, true, "C:\\"},
        {"C:\\", 3, true, "C:\\"},
        {"C:file", 2, true, "C:"},
        {"C:", 2, true, "C:"},
        {"\\dir\\x", 5, true, "\\dir"},
        {"\\x", 1, true, "\\"},
        {"dir\\x", 4, false, "dir"},
        {"file", 0, false, nullptr},
        {"1:x", 0, false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_folder_length(c.name, std::strlen(c.name)), c.folder) << c.name;
        EXPECT_EQ(path_is_absolute(c.name), c.absolute) << c.name;
        char path[64];
        // cut_last_name shortens the path in place, so it gets a copy and not the literal.
        std::strcpy(path, c.name);
        EXPECT_EQ(cut_last_name(path), c.cut != nullptr) << c.name;
        if (c.cut) {
            EXPECT_STREQ(path, c.cut) << c.name;
        }
    }
}

// A backslash after a bare C: would turn the drive's current folder into its root, so the result
// is C:x. A slash already there is kept.
TEST(Win32Paths, JoinsWithABackslashExceptAfterASeparatorOrADriveAlone) {
    const struct {
        const char* folder;
        const char* joined;
    } cases[] = {
        {"C:\\dir", "C:\\dir\\x"}, {"C:\\dir\\", "C:\\dir\\x"}, {"C:/dir/", "C:/dir/x"},
        {"C:", "C:x"},             {"", "x"},                   {"dir", "dir\\x"},
    };
    for (const auto& c : cases) {
        char out[32];
        ASSERT_EQ(join_path(c.folder, "x", out, sizeof out), 0) << c.folder;
        EXPECT_STREQ(out, c.joined) << c.folder;
    }
    // The joined name has 8 characters and needs 9 bytes with its terminator.
    char small[5];
    EXPECT_EQ(join_path("C:\\dir", "x", small, sizeof small), -1);

    char name[] = "C:/a/b\\c";
    spell_separators(name);
    EXPECT_STREQ(name, "C:\\a\\b\\c");
}

TEST(Win32Paths, WrittenNamesIgnoreLetterCaseAndTheKindOfSeparator) {
    EXPECT_TRUE(same_written_name("C:\\Dir\\File.TXT", "c:/dir/file.txt"));
    EXPECT_TRUE(same_written_name(".\\notes.txt", "NOTES.txt"));
    EXPECT_TRUE(same_written_name("./notes.txt", "notes.txt"));
    EXPECT_FALSE(same_written_name("notes.txt", "notes.tx"));
    EXPECT_FALSE(same_written_name("a\\b", "ab"));
}

// A percent sign that opens no reference stays as text: in "50% of %PLED_TEST_DIR%" the first is
// kept and the second still starts the reference. A reference to an unset variable refuses the
// whole name.
TEST(Win32Paths, PercentReferencesAreExpandedAndAMissingOneRefusesTheName) {
    const test::ScopedEnvironment dir("PLED_TEST_DIR", "C:\\Users\\me");
    const test::ScopedEnvironment programs("ProgramFiles(x86)", "C:\\PF");
    // Cleared so that a value from the surrounding environment cannot turn the refusal into an
    // expansion.
    test::unset_environment("PLED_TEST_UNSET");
    const struct {
        const char* name;
        const char* expanded;  // null: refused
    } cases[] = {
        {"%PLED_TEST_DIR%\\notes.txt", "C:\\Users\\me\\notes.txt"},
        {"%ProgramFiles(x86)%\\x", "C:\\PF\\x"},
        {"50% of %PLED_TEST_DIR%", "50% of C:\\Users\\me"},
        {"100%", "100%"},
        {"%1%", "%1%"},
        {"a%%b", "a%%b"},
        {"$HOME\\~", "$HOME\\~"},
        {"%PLED_TEST_UNSET%\\x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        char out[64];
        const int result = expand_name(c.name, out, sizeof out);
        if (!c.expanded) {
            EXPECT_EQ(result, -1) << c.name;
            continue;
        }
        ASSERT_EQ(result, 0) << c.name;
        EXPECT_STREQ(out, c.expanded) << c.name;
    }
    char small[11];  // the value and its terminator need 12
    EXPECT_EQ(expand_name("%PLED_TEST_DIR%", small, sizeof small), -1);
}

TEST(Win32Paths, TheUsersFolderIsUserProfile) {
    {
        const test::ScopedEnvironment profile("USERPROFILE", "C:\\Users\\me");
        ASSERT_NE(home_folder(), nullptr);
        EXPECT_STREQ(home_folder(), "C:\\Users\\me");
        test::unset_environment("USERPROFILE");
        // A value remembered from the earlier calls would fail here.
        EXPECT_EQ(home_folder(), nullptr);
    }
    EXPECT_EQ(path_separator(), '\\');
    EXPECT_TRUE(is_path_separator('/'));
}

TEST(Win32Paths, TheSystemFolderIsTheRootOfTheProcessorsDrive) {
    char joined[32];
    const test::ScopedEnvironment shell("COMSPEC", "D:\\WINDOWS\\system32\\cmd.exe");
    ASSERT_EQ(join_path(system_folder(), "PLED-Ref", joined, sizeof joined), 0);
    EXPECT_STREQ(joined, "D:\\PLED-Ref");
    test::unset_environment("COMSPEC");
    EXPECT_STREQ(system_folder(), "C:\\");
}

}  // namespace
}  // namespace pled
