// The name of a save's new file on Windows: a plain text rule, checked here
// on every system.
#include <gtest/gtest.h>

#include <cctype>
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

// The first letters of a new file's name tell whose it is, so that the next
// save of that target knows what a killed save of it left, and nothing else.
TEST(Win32SaveName, TheMarkOfATargetKnowsItsLeftOversAndNoOtherName) {
    unsigned mark[UNIQUE_PART_LENGTH] = {0, 0, 7, 8, 9};
    target_mark("C:\\Work\\Notes.txt", mark);
    char own[32];
    ASSERT_TRUE(unique_name("", mark, own, sizeof own));
    unsigned same[UNIQUE_PART_LENGTH] = {};
    target_mark("c:/work/NOTES.TXT", same);
    EXPECT_EQ(same[0], mark[0]);
    EXPECT_EQ(same[1], mark[1]);
    unsigned other[UNIQUE_PART_LENGTH] = {};
    target_mark("C:\\Work\\Notes2.txt", other);
    EXPECT_TRUE(other[0] != mark[0] || other[1] != mark[1]);

    std::string lower = own;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string head = std::string(own).substr(0, 5);
    const struct {
        std::string name;
        bool leftOver;
    } cases[] = {
        {own, true},
        {lower, true},
        {head + "ZZZ.TMP", true},
        {head + "ZZ.TMP", false},
        {head + "ZZZZ.TMP", false},
        {head + "Z_Z.TMP", false},
        {head + "ZZZ.TXT", false},
        {"~PX" + std::string(own).substr(3), false},
        {std::string(own) + "x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_left_over_of(c.name.c_str(), mark), c.leftOver) << c.name;
    // Another extension (a record of DOS's save) is told apart.
    char record[32];
    ASSERT_TRUE(unique_name("", mark, record, sizeof record, "REC"));
    EXPECT_EQ(std::string(record).substr(0, 8), std::string(own).substr(0, 8));
    EXPECT_TRUE(is_left_over_of(record, mark, "REC")) << record;
    EXPECT_FALSE(is_left_over_of(record, mark)) << record;
    EXPECT_FALSE(is_left_over_of(own, mark, "REC")) << own;
    // Another target's mark in the name: not its left-over.
    char others[32];
    ASSERT_TRUE(unique_name("", other, others, sizeof others));
    EXPECT_FALSE(is_left_over_of(others, mark)) << others;
}

}  // namespace
}  // namespace pled
