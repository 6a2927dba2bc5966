// The name of a save's new file on Windows: a plain text rule, checked here
// on every system.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/win32/files_save.h"

namespace pled {
namespace {

// A name valid where names are short: at most eight characters, a dot and
// at most three, each a capital, a digit or one of the marks 8.3 names take.
bool valid_short_name(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    for (const std::string& part : {base, extension}) {
        for (const char c : part) {
            if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && !std::strchr("!#$%&'()-@^_`{}~", c)) {
                return false;
            }
        }
    }
    return true;
}

TEST(Win32SaveName, EveryRandomPartGivesAValidShortNameInTheTargetsFolder) {
    const struct {
        const char* folder;
        unsigned random[UNIQUE_PART_LENGTH];
    } cases[] = {
        {"", {0, 0, 0, 0, 0}},
        {"C:\\dir\\", {35, 35, 35, 35, 35}},
        {"C:", {36, 71, 10, 9, 1}},
        {"sub/", {0xFFFFFFFFu, 0x80000000u, 12345u, 7u, 99u}},
    };
    for (const auto& c : cases) {
        char name[64];
        ASSERT_TRUE(unique_name(c.folder, c.random, name, sizeof name)) << c.folder;
        const size_t folder = std::strlen(c.folder);
        EXPECT_EQ(std::string(name, folder), c.folder);
        const std::string own = name + folder;
        EXPECT_TRUE(valid_short_name(own)) << own;
        EXPECT_EQ(own.substr(0, 3), "~PL") << own;
        EXPECT_EQ(own.substr(3 + UNIQUE_PART_LENGTH), ".TMP") << own;
    }
}

TEST(Win32SaveName, EachLetterOfTheRandomPartTakesAllItsValues) {
    std::set<std::string> names;
    for (unsigned value = 0; value < UNIQUE_LETTER_COUNT; ++value) {
        const unsigned random[UNIQUE_PART_LENGTH] = {value, 0, 0, 0, 0};
        char name[16];
        ASSERT_TRUE(unique_name("", random, name, sizeof name));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(UNIQUE_LETTER_COUNT));
}

TEST(Win32SaveName, ANameThatDoesNotFitIsRefused) {
    const unsigned random[UNIQUE_PART_LENGTH] = {1, 2, 3, 4, 5};
    char name[32];
    EXPECT_FALSE(unique_name("C:\\dir\\", random, name, 7 + 12));  // no room for the final '\0'
    EXPECT_TRUE(unique_name("C:\\dir\\", random, name, 7 + 13));
    EXPECT_STREQ(name, "C:\\dir\\~PL12345.TMP");
}

}  // namespace
}  // namespace pled
