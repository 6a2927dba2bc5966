/*
 * Runs operand strings through normalise_file_name and checks the message, the name stored and
 * where the cursor stops. The helper gives each call its own writable text and destination and
 * returns copies, so the tests share only the environment. The fixture sets that environment
 * before each test, since some tests change it. A table covers quoting, references and refusals;
 * the other tests need a different environment, wildcards allowed or lengths tied to MAX_NAME.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/limits.h"
#include "files/names.h"
#include "support/driver.h"
#include "support/environment.h"

namespace pled::test {
namespace {

struct Result {
    MessageId message;
    std::string name;
    std::string rest;  // what the operand cursor points at afterwards
};

Result normalise(const std::string& operand, bool noWildcards = true) {
    std::string text = operand;
    char* cursor = text.data();
    // Room for MAX_NAME characters and the terminator. The filling makes an untouched destination
    // read back as a long run of z, so an expected empty name also proves that a terminator was
    // written.
    std::string destination(MAX_NAME + 1, 'z');
    MessageId message = normalise_file_name(destination.data(), &cursor, noWildcards);
    return {message, destination.c_str(), cursor};
}

class FileNames : public ::testing::Test {
protected:
    void SetUp() override {
        set_environment("PLED_DIR", spelled("/data/pled"));  // a folder as the system writes it
        // Set but empty differs from unset: "$PLED_EMPTY/x" gives "/x", while "$PLED_UNSET/x" is
        // refused.
        set_environment("PLED_EMPTY", "");
        unset_environment("PLED_UNSET");
    }
    void TearDown() override {
        unset_environment("PLED_DIR");
        unset_environment("PLED_EMPTY");
    }

private:
    // Constructed before SetUp and destroyed after TearDown, so it spans a test that unsets HOME
    // itself.
    ScopedEnvironment home_{"HOME", "/home/tester"};
};

TEST_F(FileNames, NormalisedAsTheRulesSay) {
    struct Case {
        const char* operand;
        MessageId message;
        const char* name;
        const char* rest;  // after a name that was taken
    };
    // An unquoted name ends at a blank, so in "a%b c%" the first percent sign finds no partner and
    // "c%" is left over. Single quotes keep references literal; double quotes still expand them.
    const Case cases[] = {
        {"a.txt", MSG_NONE, "a.txt", ""},
        {"  a.txt   b.txt", MSG_NONE, "a.txt", "b.txt"},
        {"'my file.txt' rest", MSG_NONE, "my file.txt", "rest"},
        {"\" spaced \"", MSG_NONE, "spaced", ""},
        {"dir/sub\\name", MSG_NONE, "dir/sub\\name", ""},
        {"%PLED_DIR%/x", MSG_NONE, "/data/pled/x", ""},
        {"'$PLED_DIR/%PLED_DIR%'", MSG_NONE, "$PLED_DIR/%PLED_DIR%", ""},
#ifndef _WIN32
        // The shell's references are POSIX's; Windows names take %NAME% alone.
        {"$PLED_DIR/x", MSG_NONE, "/data/pled/x", ""},
        {"${PLED_DIR}x", MSG_NONE, "/data/pledx", ""},
        {"\"$PLED_DIR/a b\"", MSG_NONE, "/data/pled/a b", ""},
        {"~/notes", MSG_NONE, "/home/tester/notes", ""},
        {"~", MSG_NONE, "/home/tester", ""},
        {"~other/notes", MSG_NONE, "~other/notes", ""},
        {"a~/b", MSG_NONE, "a~/b", ""},
        {"$PLED_EMPTY/x", MSG_NONE, "/x", ""},
        {"$1.txt", MSG_NONE, "$1.txt", ""},
        {"$PLED_UNSET/x", MSG_FILE_NAME_PROBLEM, "", ""},
        {"${PLED_UNSET}", MSG_FILE_NAME_PROBLEM, "", ""},
        {"${PLED_DIR", MSG_FILE_NAME_PROBLEM, "", ""},
        {"${}", MSG_FILE_NAME_PROBLEM, "", ""},
        {"$PLED_EMPTY", MSG_FILE_NAME_PROBLEM, "", ""},
#endif
        // What is no reference stays as it is.
        {"100%.txt", MSG_NONE, "100%.txt", ""},
        {"a%b c%", MSG_NONE, "a%b", "c%"},
        {"cost$", MSG_NONE, "cost$", ""},
        // A reference that cannot be expanded makes the name unusable.
        {"%PLED_UNSET%", MSG_FILE_NAME_PROBLEM, "", ""},
        // Empty names and wildcards where one file is meant.
        {"", MSG_INVALID_FILENAME, "", ""},
        {"   ", MSG_INVALID_FILENAME, "", ""},
        {"''", MSG_INVALID_FILENAME, "", ""},
        {"*.txt", MSG_INVALID_FILENAME, "", ""},
        {"a?.txt", MSG_INVALID_FILENAME, "", ""},
    };
    for (const Case& c : cases) {
        const Result r = normalise(c.operand);
        EXPECT_EQ(r.message, c.message) << c.operand;
        EXPECT_EQ(r.name, spelled(c.name)) << c.operand;
        // After a refusal the cursor's place is not checked, so the empty rest in those rows
        // promises nothing.
        if (c.message == MSG_NONE) {
            EXPECT_EQ(r.rest, c.rest) << c.operand;
        }
    }
}

#ifndef _WIN32
TEST_F(FileNames, HomeThatIsNotSetIsAProblem) {
    unset_environment("HOME");
    EXPECT_EQ(normalise("~/x").message, MSG_FILE_NAME_PROBLEM);
}
#endif

// The table refuses "*.txt" because noWildcards defaults to true; with false the star passes and
// references are still expanded.
TEST_F(FileNames, WildcardsAreKeptForPatterns) {
    const Result r = normalise("%PLED_DIR%/*.c", false);
    EXPECT_EQ(r.message, MSG_NONE);
    EXPECT_EQ(r.name, spelled("/data/pled/*.c"));
}

TEST_F(FileNames, LengthLimits) {
    const std::string longest(MAX_NAME, 'n');
    EXPECT_EQ(normalise(longest).message, MSG_NONE);
    EXPECT_EQ(normalise(longest).name, longest);
    EXPECT_EQ(normalise(longest + "n").message, MSG_INVALID_FILENAME);
    EXPECT_EQ(normalise(std::string(10000, 'n')).message, MSG_INVALID_FILENAME);
    // A name that only grows too long by its expansion cannot be used.
    const std::string nearly(MAX_NAME - 10, 'n');  // with the reference just the longest name
    // These 15 characters replace a reference of 10, giving MAX_NAME + 5. The fixture's
    // "/data/pled" has 10 itself, so the name would still fit.
    set_environment("PLED_DIR", "/data/pled/more");
    EXPECT_EQ(normalise(nearly + "%PLED_DIR%").message, MSG_FILE_NAME_PROBLEM);
    EXPECT_EQ(normalise(nearly + "%PLED_DIR%").name, "");
    // Here the value alone is too long, though the operand is short.
    set_environment("PLED_DIR", std::string(20000, 'v'));
    EXPECT_EQ(normalise("%PLED_DIR%").message, MSG_FILE_NAME_PROBLEM);
}

}  // namespace
}  // namespace pled::test
