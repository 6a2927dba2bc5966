// pled32 --help and --version: told on standard output, the console never opened.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"

namespace pled::e2e {
namespace {

TEST(ProgramInfo, HelpAndVersionArePrintedWithoutTheConsole) {
    const PlainRun version = run_without_terminal({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "pled32 " PLED_VERSION "\n");

    const PlainRun help = run_without_terminal({"--help", "ignored.txt"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("Usage: pled32 [options] [names]\n", 0), 0u) << help.output;
    for (const char* part : {"-P folder", "  -F ", "  -FB ", "  -A ", "file list", "--version", "F2 saves", "README"}) {
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
    }

    // On a terminal nothing but the text is written: no panel, no modes.
    PtySession session;
    ASSERT_TRUE(session.start({"--help"}));
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
    EXPECT_EQ(session.row_text(0).rfind("Usage: pled32", 0), 0u);
}

TEST(ProgramInfo, OnlyTheExactWordsAsFirstArgumentAreTaken) {
    // Anything else is a name as before: the editor tries to open its console.
    for (const auto& args : {std::vector<std::string>{"--HELP"}, std::vector<std::string>{"-help"},
                             std::vector<std::string>{"--versions"},
                             std::vector<std::string>{"a.txt", "--help"}}) {
        const PlainRun run = run_without_terminal(args);
        EXPECT_EQ(run.exitCode, 8) << args[0];
        EXPECT_EQ(run.output, "[001] Unable to open window for editor!\n") << args[0];
    }
}

}  // namespace
}  // namespace pled::e2e
