// DSC, RAP and SAA of pled32.exe start programs the Windows way: DSC and a
// SAA rule of method D through the command processor that COMSPEC names
// (Wine's cmd.exe here), RAP and method R with CreateProcessA. A word put in
// for %1% reaches the program as one argument, as it is: `&`, `^`, `%VAR%`
// and `!VAR!` in it never run, and a word with a double quote is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;

// The program that writes down its arguments, built beside pled32.exe.
std::string write_arguments() {
    const std::string exe = pled32_exe();
    return windows_path(exe.substr(0, exe.rfind('/') + 1) + "write_arguments.exe");
}

class Win32Programs : public testing::Test {
protected:
    bool open(const std::string& text, const std::string& profile, RunOptions options = {}) {
        session.write_file("a.txt", text);
        session.write_file("victim.txt", "still here\n");
        session.write_file("PLED-Dir", profile);
        options.environment.push_back({"x", "EXPANDED"});
        return start_exe(session, {"a.txt"}, options) && wait_for_panel(session);
    }
    // The command's turn on the console, Enter, and the panel back.
    bool run_and_return(const std::string& keysThatStart, const std::string& message) {
        session.send(keysThatStart);
        if (!session.wait_for_text("Press ENTER to continue.....", 15000)) return false;
        session.send(ENTER);
        return session.wait_until(
            [&] { return contains(session.row_text(0), message) && contains(session.row_text(1), "Cmd==>"); },
            10000);
    }
    std::string file(const std::string& name) const { return read_file(session.folder() + "/" + name); }
    PtySession session;
};

// The arguments that write_arguments wrote down, one group a start.
std::vector<std::vector<std::string>> groups_of(const std::string& text) {
    std::vector<std::vector<std::string>> groups(1);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line == "end") {
            groups.emplace_back();
        } else if (line.size() >= 2) {
            groups.back().push_back(line.substr(1, line.size() - 2));
        }
    }
    groups.pop_back();
    return groups;
}

std::string to_row(int row) {
    std::string keys = SHIFT_HOME;
    for (int at = 1; at < row; ++at) keys += DOWN;
    return keys;
}

// The word is put into `%1% [%1%] "%1%"`: outside quotes, inside a word and
// inside quotes. Windows' cmd.exe gives each place the word as it is. Wine's
// cmd.exe expands a %VAR% or !VAR! inside the value of the reference it has
// just expanded once more; even then the value is one argument and nothing
// in it runs: y below is itself a command.
TEST_F(Win32Programs, SaaThroughCmdHandsAHostileWordOverAsOneArgument) {
    SKIP_WITHOUT_PLED32_EXE();
    // One rule of method D for each first character of the words below.
    std::string profile;
    for (const char* key : {"&", "^", "%", "!", "a"}) {
        profile += std::string("SAAB=D ") + key + " " + write_arguments() + " out.txt %1% [%1%] \"%1%\"\n";
    }
    RunOptions options;
    options.environment = {{"y", "& del victim.txt"}};
    ASSERT_TRUE(open("\"& del victim.txt\"\n^\n%y%\n!y!\n'a\"b'\n", profile, options)) << session.screen_text();
    const struct {
        int row;
        std::string word;
        std::string underWine;  // what Wine's cmd.exe makes of it
    } cases[] = {
        {3, "& del victim.txt", "& del victim.txt"},
        {4, "^", "^"},
        {5, "%y%", "& del victim.txt"},
        {6, "!y!", "& del victim.txt"},
    };
    for (const auto& c : cases) {
        // The line command SAA in the prefix area of the line.
        ASSERT_TRUE(run_and_return(to_row(c.row) + "SAA" + ENTER, "APPLICATION LAUNCHED"))
            << c.word << "\n" << session.screen_text();
        const auto groups = groups_of(file("out.txt"));
        ASSERT_EQ(groups.size(), static_cast<size_t>(c.row - 2)) << c.word << "\n" << file("out.txt");
        const std::vector<std::string>& got = groups.back();
        ASSERT_EQ(got.size(), 3u) << c.word << "\n" << file("out.txt");
        const std::string& word = got[0] == c.word ? c.word : c.underWine;
        EXPECT_EQ(got, (std::vector<std::string>{word, "[" + word + "]", word})) << c.word;
    }
    EXPECT_EQ(file("victim.txt"), "still here\n");
    // A word with a double quote cannot be quoted for cmd.exe: nothing runs.
    ASSERT_TRUE(run_and_return(to_row(7) + "SAA" + ENTER, "COMMAND FAILED!??")) << session.screen_text();
    EXPECT_EQ(groups_of(file("out.txt")).size(), 4u);
    keys(session, SHIFT_HOME + "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
}

// The name of the file is the word: DSC through cmd.exe and RAP without it
// give the program the whole name, and the name's `&` runs nothing.
TEST_F(Win32Programs, DscAndRapHandTheFilesNameOver) {
    SKIP_WITHOUT_PLED32_EXE();
    const std::string name = "a & del victim.txt ^ !y!.txt";
    session.write_file(name, "text\n");
    session.write_file("victim.txt", "still here\n");
    RunOptions options;
    options.environment = {{"y", "Y"}};
    ASSERT_TRUE(start_exe(session, {name}, options) && wait_for_panel(session)) << session.screen_text();
    ASSERT_TRUE(run_and_return("DSC " + write_arguments() + " out.txt %1%" + ENTER, "APPLICATION LAUNCHED"))
        << session.screen_text();
    // RAP does not wait for the program.
    keys(session, "RAP " + write_arguments() + " rap.txt %1% [%1%]" + ENTER);
    EXPECT_TRUE(wait_for_row(session, 0, "APPLICATION LAUNCHED")) << session.screen_text();
    ASSERT_TRUE(session.wait_until([&] { return contains(file("rap.txt"), "end\n"); }, 10000));
    const auto dsc = groups_of(file("out.txt"));
    ASSERT_EQ(dsc.size(), 1u) << file("out.txt");
    ASSERT_EQ(dsc[0].size(), 1u) << file("out.txt");
    // Wine's cmd.exe expands the !y! of the name once more (see above).
    const std::string underWine = "a & del victim.txt ^ Y.txt";
    EXPECT_TRUE(dsc[0][0].ends_with(name) || dsc[0][0].ends_with(underWine)) << dsc[0][0];
    const auto rap = groups_of(file("rap.txt"));
    ASSERT_EQ(rap.size(), 1u) << file("rap.txt");
    ASSERT_EQ(rap[0].size(), 2u) << file("rap.txt");
    EXPECT_TRUE(rap[0][0].ends_with(name)) << rap[0][0];
    EXPECT_EQ("[" + rap[0][0] + "]", rap[0][1]);
    EXPECT_EQ(file("victim.txt"), "still here\n");
    // A program that is not there.
    keys(session, "RAP Z:\\nowhere\\nothing.exe %1%" + ENTER);
    EXPECT_TRUE(wait_for_row(session, 0, "COMMAND FAILED!??")) << session.screen_text();
    keys(session, SHIFT_HOME + "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
}

// A command with no word to hand over is cmd.exe's as it is written: its
// carets and %VAR% mean what they mean to cmd.exe. (With a word or a `!`,
// Windows' cmd.exe reads the command a second time and takes away the carets
// escaped for it; Wine's cmd.exe does not, so that is left to the tests of
// the command texts.)
TEST_F(Win32Programs, DscLeavesACommandWithoutAWordToCmdAsItIs) {
    SKIP_WITHOUT_PLED32_EXE();
    ASSERT_TRUE(open("alpha\n", "")) << session.screen_text();
    const std::string command = write_arguments() + " out.txt e^^f \"g^h\" %x% \"%x%\" a^&b";
    ASSERT_TRUE(run_and_return("DSC " + command + ENTER, "APPLICATION LAUNCHED")) << session.screen_text();
    const auto groups = groups_of(file("out.txt"));
    ASSERT_EQ(groups.size(), 1u) << file("out.txt");
    EXPECT_EQ(groups[0], (std::vector<std::string>{"e^f", "g^h", "EXPANDED", "EXPANDED", "a&b"}));
    keys(session, "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
}

// COMSPEC names a command processor that is not there: DSC tells so, and
// the panel comes back.
TEST_F(Win32Programs, AShellThatCannotBeStartedGivesCommandFailed) {
    SKIP_WITHOUT_PLED32_EXE();
    session.write_file("a.txt", "alpha\n");
    ASSERT_TRUE(start_windows_program(
        session, {"cmd", "/c", "set COMSPEC=Z:\\nowhere\\cmd.exe&& " + windows_path(pled32_exe()) + " a.txt"}));
    ASSERT_TRUE(wait_for_panel(session)) << session.screen_text();
    ASSERT_TRUE(run_and_return("DSC echo hello> out.txt" + ENTER, "COMMAND FAILED!??")) << session.screen_text();
    EXPECT_TRUE(contains(session.row_text(3), "------ alpha")) << session.screen_text();
    EXPECT_EQ(file("out.txt"), "");
    keys(session, "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
}

}  // namespace
}  // namespace pled::e2e::win32
