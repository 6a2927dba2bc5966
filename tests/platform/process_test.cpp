/*
 * Runs real child processes to check word splitting, shell commands, directly started programs and
 * the opener. Shell commands are waited for and give an exit status, while started programs run
 * detached, so their effects are watched for as files in a temporary folder made anew for each
 * ProcessTest. Several tests end with waitpid to show that no child is left.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/command_words.h"
#include "platform/posix/process_testing.h"

namespace pled {
namespace {

// Quotes join with the text around them, so x"y z"w is the one word xy zw, and '' still counts as
// an empty word. Within double quotes a backslash goes before a quote or another backslash but
// stays before n.
TEST(CommandWords, SplitLikeAShellWithoutExpanding) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog \t a  ", {"prog", "a"}},
        {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}},
        {"prog a\\ b", {"prog", "a b"}},
        {"prog 'it''s'", {"prog", "its"}},
        {"prog \"say \\\"hi\\\" \\\\ \\n\"", {"prog", "say \"hi\" \\ \\n"}},
        {"prog 'a\\b'", {"prog", "a\\b"}},
        {"prog '' \"\"", {"prog", "", ""}},
        {"prog x\"y z\"w", {"prog", "xy zw"}},
        {"prog $HOME ~ *.txt ;ls", {"prog", "$HOME", "~", "*.txt", ";ls"}},
        {"prog a\\\nb", {"prog", "ab"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> words;
        EXPECT_TRUE(split_command_line(c.line, words));
        EXPECT_EQ(words, c.words);
    }
    // An unclosed quote of either kind makes the split fail.
    std::vector<std::string> words;
    EXPECT_FALSE(split_command_line("prog 'open", words));
    EXPECT_FALSE(split_command_line("prog \"open", words));
}

class ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/pled-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    // Polls up to 200 times, 10 ms apart, so a detached program has about two seconds to make its
    // file.
    static bool appears_soon(const std::string& name) {
        struct stat info {};
        for (int i = 0; i < 200; ++i) {
            if (stat(name.c_str(), &info) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string folder;
};

TEST_F(ProcessTest, ShellCommandsRunAndReportTheirExitStatus) {
    EXPECT_EQ(run_shell_command("exit 0"), 0);
    EXPECT_EQ(run_shell_command("exit 3"), 3);
    // The shell kills itself here, as $$ is its own process id; a death by signal is reported as
    // 128 plus the signal number, 143 for SIGTERM.
    EXPECT_EQ(run_shell_command("kill -TERM $$"), 128 + SIGTERM);
    const std::string file = folder + "/made by sh";
    EXPECT_EQ(run_shell_command(("echo hi > '" + file + "'").c_str()), 0);
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0);
}

TEST_F(ProcessTest, StartedProgramsGetTheirWordsAndLeaveNoChildBehind) {
    const std::string file = folder + "/a b";
    const std::string line = "touch '" + file + "'";
    ASSERT_EQ(start_program(line.c_str()), 0);
    EXPECT_TRUE(appears_soon(file));
    // The program is not the editor's child: nothing is left to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD means there is no child at all; one still running would make waitpid return 0
    // instead.
    EXPECT_EQ(errno, ECHILD);

    // No shell runs: a semicolon is an ordinary argument.
    const std::string marker = folder + "/marker";
    const std::string unsafe = "true ; touch '" + marker + "'";
    EXPECT_EQ(start_program(unsafe.c_str()), 0);
    // A file that must not appear can't be polled for, so the test waits a fixed time before
    // looking.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    struct stat info {};
    EXPECT_NE(stat(marker.c_str(), &info), 0);
}

TEST_F(ProcessTest, AProgramThatCannotStartIsAFailure) {
    EXPECT_EQ(start_program("/no/such/program x"), -1);
    EXPECT_EQ(start_program("pled-no-such-program-anywhere"), -1);
    EXPECT_EQ(start_program("   "), -1);
    EXPECT_EQ(start_program("prog 'unclosed"), -1);
    // A failed start must not leave a child to reap either.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(ProcessTest, TheOpenerGetsThePathAsOneArgument) {
    const std::string opener = folder + "/opener";
    {
        FILE* script = std::fopen(opener.c_str(), "w");
        ASSERT_NE(script, nullptr);
        // Writes the argument count and then each argument, all followed by a bar. The rename at
        // the end makes the .args file appear complete, so the polling test can't read it half
        // written.
        std::fprintf(script, "#!/bin/sh\nprintf '%%s|' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        std::fclose(script);
        chmod(opener.c_str(), 0755);
    }
    set_opener_program(opener.c_str());
    const struct {
        const char* path;
        const char* seen;
    } cases[] = {
        {"a b; $(touch x)", "1|a b; $(touch x)|"},
        {"-n", "1|./-n|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Output left from the previous case would end the wait at once and be compared in place
        // of the new one.
        std::remove((opener + ".args").c_str());
        ASSERT_EQ(open_with_associated_program(c.path), 0);
        ASSERT_TRUE(appears_soon(opener + ".args"));
        FILE* in = std::fopen((opener + ".args").c_str(), "r");
        char seen[256] = {};
        ASSERT_NE(in, nullptr);
        (void)!std::fread(seen, 1, sizeof seen - 1, in);
        std::fclose(in);
        EXPECT_STREQ(seen, c.seen);
    }
    // TearDown deletes the script, so its path must not stay set for later tests.
    set_opener_program(nullptr);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace pled
