/*
 * Checks the path helpers against fixed strings, mostly through tables of inputs and expected
 * results. Splitting, cutting, joining and comparing are tested on text alone, with `/` as the
 * separator. The helpers that write into a caller's buffer are also tried at its exact size limit.
 * Only the expansion test touches state shared by the process, the environment, and it puts HOME
 * back before it ends.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"

namespace pled {
namespace {

// How a name splits into its folder part and the rest, and whether it leads
// from the root: `/` alone separates, `\` and `:` are ordinary characters.
TEST(Paths, FolderPartAndRootByTheSlashAlone) {
    const struct {
        const char* name;
        const char* folder;
        bool absolute;
    } cases[] = {
        {"notes.txt", "", false},
        {"sub/notes.txt", "sub/", false},
        {"/etc/passwd", "/etc/", true},
        {"/", "/", true},
        {"a//b", "a//", false},
        {"dir/", "dir/", false},
        {"../x", "../", false},
        {"C:notes", "", false},
        {"C:\\dir\\notes", "", false},
        {"~/x", "~/", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        // The length counts the trailing slash, so "sub/notes.txt" gives 4 and the prefix "sub/";
        // a name without a slash gives 0.
        EXPECT_EQ(name.substr(0, path_folder_length(c.name, name.size())), c.folder) << c.name;
        EXPECT_EQ(path_is_absolute(c.name), c.absolute) << c.name;
    }
    // Only the given length is looked at.
    EXPECT_EQ(path_folder_length("a/b/c", 3), 2u);
    EXPECT_EQ(path_separator(), '/');
    EXPECT_TRUE(is_path_separator('/'));
    EXPECT_FALSE(is_path_separator('\\'));
    char mixed[] = "a\\b/c";
    spell_separators(mixed);
    EXPECT_STREQ(mixed, "a\\b/c");
}

TEST(Paths, CutLastNameKeepsTheRoot) {
    const struct {
        const char* path;
        // True does not mean that the path got shorter: "/" gives true and stays "/", so a loop
        // that climbs until false would never end at the root.
        bool cut;
        const char* left;
    } cases[] = {
        {"/usr/local/bin", true, "/usr/local"},
        {"/usr", true, "/"},
        {"/", true, "/"},
        {"bin", false, "bin"},
        {"a/b", true, "a"},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(cut_last_name(path.data()), c.cut) << c.path;
        // The cut is made inside the string's own buffer and leaves its size() as it was, so the
        // result is compared as a C string, up to the new terminator.
        EXPECT_STREQ(path.c_str(), c.left) << c.path;
    }
}

TEST(Paths, JoinPutsOneSeparatorAndRefusesWhatDoesNotFit) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/home/u", "PLED-Ref", "/home/u/PLED-Ref"},
        {"/home/u/", "PLED-Ref", "/home/u/PLED-Ref"},
        {"/", "x", "/x"},
        {"..", "PLED-Dir", "../PLED-Dir"},
        {"", "x", "x"},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_EQ(join_path(c.folder, c.name, out, sizeof out), 0) << c.folder;
        EXPECT_STREQ(out, c.joined);
    }
    // "ab/cd" is five characters and a terminator, so six bytes are just enough and five are
    // refused.
    char exact[6];
    EXPECT_EQ(join_path("ab", "cd", exact, sizeof exact), 0);
    EXPECT_STREQ(exact, "ab/cd");
    char small[5];
    EXPECT_EQ(join_path("ab", "cd", small, sizeof small), -1);
}

TEST(Paths, WrittenNamesAreTheSameALeadingDotSlashAside) {
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"./PLED-Dir", "PLED-Dir", true},
        {"PLED-Dir", "./PLED-Dir", true},
        {"PLED-Dir", "pled-dir", false},  // letter case tells files apart
        {"../PLED-Dir", "PLED-Dir", false},
        {".//x", "/x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(same_written_name(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST(Paths, ExpansionFillsTheRoomAndNoMore) {
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; after that `home` only
    // tells whether HOME was set at all.
    const std::string startHome = home ? home : "";
    setenv("PLED_PATHS_VALUE", "abcd", 1);
    setenv("HOME", "/home/tester", 1);
    char out[8];
    EXPECT_EQ(expand_name("$PLED_PATHS_VALUE.x", out, 8), 0);  // seven characters and the terminator
    EXPECT_STREQ(out, "abcd.x");
    EXPECT_EQ(expand_name("%PLED_PATHS_VALUE%123", out, 8), 0);
    EXPECT_STREQ(out, "abcd123");
    // "abcd1234" is eight characters and needs nine bytes with its terminator.
    EXPECT_EQ(expand_name("%PLED_PATHS_VALUE%1234", out, 8), -1);
    EXPECT_EQ(expand_name("~", out, 8), -1);  // "/home/tester" does not fit
    char room[32];
    EXPECT_EQ(expand_name("~/${PLED_PATHS_VALUE}", room, sizeof room), 0);
    EXPECT_STREQ(room, "/home/tester/abcd");
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
    unsetenv("PLED_PATHS_VALUE");
    if (home) {
        setenv("HOME", startHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

TEST(Paths, ANameThatLooksLikeAnOptionGetsDotSlash) {
    // Only a dash at the very start counts; in "notes-1" and "/tmp/-x" it comes later, so the
    // prefix is empty.
    EXPECT_STREQ(name_argument_prefix("-rf"), "./");
    EXPECT_STREQ(name_argument_prefix("notes-1"), "");
    EXPECT_STREQ(name_argument_prefix("/tmp/-x"), "");
    EXPECT_STREQ(name_argument_prefix(""), "");
}

}  // namespace
}  // namespace pled
