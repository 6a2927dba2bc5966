// The installed program finds its reference folder: run by the install test
// (tests/install/install_test.sh), which installs into a temporary prefix,
// puts a global profile into the installed data folder and names the
// installed pled32 in PLED_E2E_PROGRAM. Without it there is nothing to test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using test::contains;

TEST(InstalledProgram, ReadsTheProfileOfItsDataFolder) {
    const char* dataFolder = std::getenv("PLED_INSTALLED_DATA");
    if (!std::getenv("PLED_E2E_PROGRAM") || !dataFolder) GTEST_SKIP() << "run by the install test";
    PtySession session;  // HOME is the session's folder: no PLED-Ref of the user's
    session.write_file("a.txt", "abc\n");
    ASSERT_TRUE(session.start({"a.txt"}));
    ASSERT_TRUE(session.wait_for_text(":TLines"));
    session.settle(30);
    // The installed profile colours the text yellow.
    EXPECT_EQ(session.cell(8, 3).foreground, YELLOW) << session.screen_text();

    // SG_PROF opens the profile where it was found.
    session.send("SG_PROF" + keys::ENTER);
    const std::string profile = std::string(dataFolder) + "/PLED-Gbl";
    EXPECT_TRUE(session.wait_until([&] {
        return contains(session.row_text(0), profile) && contains(session.row_text(3), "OPTION=TEXTFG:YELLOW");
    })) << session.screen_text();
    session.send("CANCEL ALL" + keys::ENTER);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
}

}  // namespace
}  // namespace pled::e2e
