// pled32 starting in a pseudo-terminal: memory that runs out at any
// allocation of the start, +N and - among the names, and the terminal's
// settings from the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

#ifdef PLED32_ALLOC_FAILURE_PATH
struct Outcome {
    bool panel = false;     // the panel came up
    bool ended = false;
    int code = -1;
    int signal = 0;
    std::string place;      // of the out-of-memory report
    bool restored = false;  // the terminal's modes and main screen are back
};

// Runs the build of pled32 whose allocations fail as each setting says, a
// few programs at a time, and ends each from the panel if the panel comes up.
std::vector<Outcome> run_failing(const std::vector<std::string>& settings) {
    std::vector<std::unique_ptr<PtySession>> sessions;
    std::vector<Outcome> outcomes(settings.size());
    for (const std::string& setting : settings) {
        auto session = std::make_unique<PtySession>();
        session->write_file("a.txt", "one\ntwo\n");
        RunOptions options;
        options.program = PLED32_ALLOC_FAILURE_PATH;
        options.environment = {{"PLED_FAIL_ALLOCATION", setting}};
        session->start({"a.txt"}, options);
        sessions.push_back(std::move(session));
    }
    for (size_t i = 0; i < settings.size(); ++i) {
        PtySession& session = *sessions[i];
        Outcome& outcome = outcomes[i];
        const bool forGood = settings[i].back() == '+';
        session.wait_until([&] { return session.exited() || session.screen_text().find("Bottom Line") != std::string::npos; });
        outcome.panel = !session.exited();
        // Memory that never comes back leaves no command to run: SIGTERM ends
        // the program then. A single failure may meet the command: it is given again.
        for (int tries = 0; outcome.panel && tries < 3 && !session.exited(); ++tries) {
            if (forGood) {
                session.send_signal(SIGTERM);
            } else {
                session.send("CANCEL ALL\r");
            }
            session.wait_for_exit(1000);
        }
        outcome.ended = session.wait_for_exit();
        outcome.code = session.exit_code();
        outcome.signal = session.exit_signal();
        const std::string& output = session.output();
        const std::string report = "RAN OUT OF MEMORY\r\nWhile Processing : '";
        const size_t at = output.find(report);
        if (at != std::string::npos) {
            const size_t from = at + report.size();
            outcome.place = output.substr(from, output.find('\'', from) - from);
        }
        outcome.restored =
            !session.alternate_screen() && session.current_modes().c_lflag == session.initial_modes().c_lflag;
    }
    return outcomes;
}

// Every allocation of the start, one at a time and from there on for good,
// the C++ runtime's included: the panel comes up, or the report names the
// step, the program ends with exit code 1 and the terminal is as it was.
TEST(StartUpMemory, EveryFailedAllocationIsReportedWithItsPlace) {
    const std::set<std::string> places = {"OpenConsole", "InitEditor", "File Names", "ProfileFile", "FileList"};
    std::set<std::string> seen;
    int panels = 0;
    constexpr long kBatch = 12;
    for (long from = 1;; from += kBatch) {
        ASSERT_LT(from, 5000);
        std::vector<std::string> settings;
        for (long nth = from; nth < from + kBatch; ++nth) {
            settings.push_back(std::to_string(nth));
            if (nth % 5 == 1) settings.push_back(std::to_string(nth) + "+");
        }
        const std::vector<Outcome> outcomes = run_failing(settings);
        // Past the start, every single failure leaves the panel up.
        bool past = true;
        for (size_t i = 0; i < settings.size(); ++i) {
            SCOPED_TRACE(settings[i]);
            const Outcome& o = outcomes[i];
            const bool forGood = settings[i].back() == '+';
            ASSERT_TRUE(o.ended);
            ASSERT_TRUE(o.restored);
            if (o.panel) {
                ++panels;
                EXPECT_EQ(o.signal, forGood ? SIGTERM : 0);
                if (!forGood) {
                    EXPECT_EQ(o.code, 0);
                }
            } else {
                ASSERT_EQ(o.signal, 0);
                ASSERT_EQ(o.code, 1);
                ASSERT_EQ(places.count(o.place), 1u) << o.place;
                seen.insert(o.place);
            }
            if (!forGood && !o.panel) past = false;
        }
        if (past) break;
    }
    EXPECT_EQ(seen, places);
    EXPECT_GT(panels, 0);
}
#endif


// `pled32 -` with a pipe as standard input: the piped text is shown, the keys
// come from the terminal, and the text is saved only under a name.
TEST(StandardInput, APipedTextIsEditedFromTheTerminalAndSavedUnderAName) {
    PtySession session;
    RunOptions options;
    options.pipedInput = true;
    options.input = std::string("alpha\tone\r\nbeta\r\n\xe9t\xe9\r\n");
    ASSERT_TRUE(session.start({"-"}, options));
    ASSERT_TRUE(session.wait_for_text("Bottom Line")) << session.screen_text();
    EXPECT_EQ(session.row_text(0).rfind("EDIT:  (standard input) ", 0), 0u) << session.row_text(0);
    EXPECT_NE(session.row_text(3).find("alpha   one"), std::string::npos) << session.screen_text();
    EXPECT_NE(session.row_text(4).find("beta"), std::string::npos);

    // SAVE without a name is refused and writes nothing.
    session.send("SAVE\r");
    ASSERT_TRUE(session.wait_for_text("FILE NAME PROBLEM")) << session.screen_text();
    EXPECT_NE(session.screen_text().find("Text-Has-No-File-Name"), std::string::npos);
    session.send("RESET\r");
    session.settle(40);
    // Keys typed in the text reach it: from the command row to line 2.
    session.send(keys::DOWN + keys::DOWN + keys::DOWN + keys::TAB + "B");
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(4).find("Beta") != std::string::npos; }))
        << session.screen_text();
    session.send(keys::SHIFT_HOME);  // back to the command row
    session.send("SAVE out.txt\r");
    ASSERT_TRUE(session.wait_for_text("FILE SAVED")) << session.screen_text();
    EXPECT_EQ(test::read_file(session.folder() + "/out.txt"), "alpha\tone\r\nBeta\r\n\xe9t\xe9\r\n");
    EXPECT_FALSE(std::filesystem::exists(session.folder() + "/-"));
    EXPECT_NE(session.row_text(0).find("out.txt"), std::string::npos);
    session.send("QUIT\r");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_FALSE(session.alternate_screen());
}


// With the terminal itself as standard input, the text is typed before the
// panel comes, up to Ctrl+D at the start of a line, as other programs read it.
TEST(StandardInput, FromTheTerminalItIsTypedUpToCtrlD) {
    PtySession session;
    ASSERT_TRUE(session.start({"-"}));
    session.settle(100);
    session.send("typed line\r\x04");
    ASSERT_TRUE(session.wait_for_text("Bottom Line")) << session.screen_text();
    EXPECT_NE(session.row_text(3).find("typed line"), std::string::npos) << session.screen_text();
    session.send("CANCEL\r");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
}

}  // namespace
}  // namespace pled::e2e
