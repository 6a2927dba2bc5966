// The terminfo reader against the terminal library's own reading of the same
// database, and the parameters of capabilities.
#include <curses.h>
#include <term.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/posix/terminfo.h"

namespace pled {
namespace {

// What the terminal library gives for each capability the terminal layer
// reads (standard and extended), and the formatting of parameters.
TEST(Terminfo, ReadsWhatTheTerminalLibraryReads) {
    const char* flags[] = {"am", "xenl", "bce", "RGB"};
    const char* numbers[] = {"cols", "lines", "colors"};
    const char* strings[] = {"bel",  "clear", "cup",  "civis", "cnorm", "cvvis", "bold", "smcup", "rev",
                             "sgr0", "rmcup", "smam", "rmam",  "setaf", "setab", "Ss",   "Ms"};
    int compared = 0;
    use_env(FALSE);  // the sizes of the entries, not of the terminal the tests run on
    for (const char* type : {"xterm-256color", "xterm", "linux", "screen-256color", "tmux-256color", "vt100",
                             "rxvt-unicode-256color", "kitty", "xterm-direct", "putty", "st-256color", "dumb"}) {
        SCOPED_TRACE(type);
        int status = 0;
        // A type the system's database lacks is skipped; the count checked at the end keeps the
        // test from passing with next to nothing compared.
        if (setupterm(type, 1, &status) != OK || status != 1) continue;
        ASSERT_EQ(terminfo_load(type, 1), TERMINFO_LOADED);
        ++compared;
        // tigetflag gives 0 for an absent flag and -1 for a name that is no flag; both count as
        // false.
        for (const char* name : flags) EXPECT_EQ(terminfo_flag(name), tigetflag(name) > 0) << name;
        // tigetnum tells an absent number (-1) from a name that is no number (-2); the reader
        // gives -1 for both.
        for (const char* name : numbers) EXPECT_EQ(terminfo_number(name), tigetnum(name) < 0 ? -1 : tigetnum(name)) << name;
        for (const char* name : strings) {
            const char* theirs = tigetstr(name);
            // The library returns null for an absent string and the pointer value -1 for a name
            // that is no string capability. The latter must never be read as text.
            const bool absent = !theirs || theirs == reinterpret_cast<char*>(-1);
            const std::string ours = terminfo_string(name);
            if (absent) {
                EXPECT_EQ(ours, "") << name;
                continue;
            }
            // Padding delays are left out of what is sent.
            if (std::string(theirs).find("$<") == std::string::npos) {
                EXPECT_EQ(ours, theirs) << name;
            }
            // Where the library's text has delays the two differ by design, so only the presence
            // of some text is checked.
            EXPECT_FALSE(ours.empty()) << name;
        }
        // The colours 3, 12 and 200 are chosen to reach the different branches that a 256-colour
        // entry has for them. The second parameter means nothing to capabilities that take one.
        for (const auto& [name, first, second] : {std::tuple{"cup", 0, 0}, std::tuple{"cup", 24, 79},
                                                  std::tuple{"setaf", 3, 0}, std::tuple{"setaf", 12, 0},
                                                  std::tuple{"setab", 200, 0}, std::tuple{"Ss", 3, 0}}) {
            const std::string capability = terminfo_string(name);
            if (capability.empty()) continue;
            const char* theirs = tiparm(capability.c_str(), first, second);
            EXPECT_EQ(terminfo_format(capability, first, second), theirs ? theirs : "")
                << name << " " << first << " " << second;
        }
        // Both sides drop their entry, so the next type is not answered from this one.
        del_curterm(cur_term);
        terminfo_unload();
    }
    EXPECT_GE(compared, 3);
}

TEST(Terminfo, FormatsTheParameterLanguage) {
    // %i adds one to both parameters, so 4 and 9 print as 5;10. In the colour case 12 is not below
    // 8 but is below 16, so it prints 9 and then 12 - 8, giving 94; 200 falls through to the last
    // branch.
    const struct {
        const char* capability;
        int first, second;
        const char* expected;
    } cases[] = {
        {"\x1b[%i%p1%d;%p2%dH", 4, 9, "\x1b[5;10H"},
        {"%p1%02d|%p2%:-3d|%p1%x|%p2%X|%p1%o", 7, 255, "07|255|7|FF|7"},
        {"%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;", 12, 0, "94"},
        {"%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;", 200, 0, "38;5;200"},
        {"%p1%Pa%ga%ga%*%d %'A'%c %{10}%{3}%m%d %p1%!%d%p1%~%d", 5, 0, "25 A 1 0-6"},
        {"%?%p1%t%?%p2%tboth%eone%;%eneither%;", 1, 0, "one"},
        {"100%%", 0, 0, "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminfo_format(c.capability, c.first, c.second), c.expected) << c.capability;
}

TEST(Terminfo, ATypeIsANameNeverAPath) {
    // Empty names, dots and paths get the same answer as a name that is not in the database, even
    // where the path could lead to a real entry.
    for (const char* type : {"", "../x/xterm", "/usr/share/terminfo/x/xterm", ".", "..", "pled-no-such-terminal"}) {
        EXPECT_EQ(terminfo_load(type, 1), TERMINFO_UNKNOWN) << type;
        // Looking up a capability after a failed load is allowed and gives an empty string.
        EXPECT_EQ(terminfo_string("cup"), "") << type;
    }
}

}  // namespace
}  // namespace pled
