/*
 * Checks the POSIX process layer with real processes and shells, judging it by what they leave
 * behind: exit statuses, created files and printed text. Splitting a command line is tested as
 * plain string work; the other tests use a fixture that gives each of them a fresh temporary
 * folder. The quoting test crosses a table of commands with a table of awkward words, runs the
 * arguments made for each accepted pair in a forked shell, and compares the output file with text
 * worked out from the same two tables. A file called PWNED in the folder would show that a word
 * had been run.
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
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/command_words.h"
#include "platform/posix/process_testing.h"
#include "platform/posix/shell_text.h"
#include "support/file_text.h"

namespace pled {
namespace {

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
        // Quotes only join text to the word around them, so x"y z"w is the single word "xy zw". An
        // empty line splits successfully into no words; turning down a blank command is expected
        // of start_program instead.
        EXPECT_TRUE(split_command_line(c.line, words));
        EXPECT_EQ(words, c.words);
    }
    std::vector<std::string> words;
    // A quote left open is the one kind of line refused here. What is then left in words is not
    // checked.
    EXPECT_FALSE(split_command_line("prog 'open", words));
    EXPECT_FALSE(split_command_line("prog \"open", words));

    // A mark stands for its word as it is, in quotes or not; a backslash
    // before it stays.
    const char* const word = "a 'b\" \\c";
    // The word holds a blank, both kinds of quote and a backslash, so filling it in before
    // splitting would break it up or leave a quote open. The last argument has the mark twice and
    // must give the word twice.
    EXPECT_TRUE(split_command_line("prog %1% x%1%y '%1%' \"<%1%>\" \\%1% %1%'%1%'", words, "%1%", word));
    const std::string w = word;
    EXPECT_EQ(words, (std::vector<std::string>{"prog", w, "x" + w + "y", w, "<" + w + ">", "\\" + w, w + w}));
}

// A word filled into a shell command reaches the command exactly as it is, in
// every quoting the command puts around it, and never runs: checked with the
// system's /bin/sh and with bash, which reads more of the text as special.
//
// What a command of the table prints for a word: '@' stands for the word.
// A command substitution takes away the newlines at the end of its output;
// in an evaluated place only a whole number is handed over.
enum Kind { AS_IS, NEWLINES_CUT, NUMBER_ONLY };

// The command holds the mark %1%, and printed is the expected output with '@' where the word
// belongs. In "${x:-'%1%'}" the single quotes are ordinary characters, because the expansion
// stands in double quotes, so they are expected in the output.
struct Context {
    const char* command;
    const char* printed;
    Kind kind;
};

// The rows with ${x:-...} count on x being unset or empty in the environment, or the default would
// not be used. The last row prints 43 because 42 is the one whole number among the words.
const Context kContexts[] = {
    {"printf %s %1%", "@", AS_IS},
    {"printf %s \"%1%\"", "@", AS_IS},
    {"printf %s '%1%'", "@", AS_IS},
    {"printf %s \"<%1%>\"", "<@>", AS_IS},
    {"printf %s x%1%y", "x@y", AS_IS},
    {"printf %s 'a'%1%'b'", "a@b", AS_IS},
    {"printf %s '%1%'\"%1%\"%1%", "@@@", AS_IS},
    {"printf %s --file=%1%", "--file=@", AS_IS},
    {"x=%1%; printf %s \"$x\"", "@", AS_IS},
    {"printf %s \\%1%", "\\@", AS_IS},
    {"printf %s \"\\%1%\"", "\\@", AS_IS},
    {"printf %s $%1%", "$@", AS_IS},
    {"printf %s \"$%1%\"", "$@", AS_IS},
    {"printf %s \\$%1%", "$@", AS_IS},
    {"printf %s \"${x:-%1%}\"", "@", AS_IS},
    {"printf %s ${x:-%1%}", "@", AS_IS},
    {"printf %s \"${x:-\"%1%\"}\"", "@", AS_IS},
    {"printf %s \"${x:-'%1%'}\"", "'@'", AS_IS},
    {"case %1% in *) printf %s %1% ;; esac", "@", AS_IS},
    {"printf %s \"$(printf %s %1%)\"", "@", NEWLINES_CUT},
    {"printf %s \"$(printf %s \"%1%\")\"", "@", NEWLINES_CUT},
    {"printf %s \"$(printf %s \"$(printf %s '%1%')\")\"", "@", NEWLINES_CUT},
    {"printf %s \"`printf %s %1%`\"", "@", NEWLINES_CUT},
    {"printf %s \"`printf %s \\\"%1%\\\"`\"", "@", NEWLINES_CUT},
    {"printf %s \"$(printf %s \"`printf %s \\$%1%`\")\"", "$@", NEWLINES_CUT},
    {"printf %s \"$((%1% + 1))\"", "43", NUMBER_ONLY},
};

// Each word is dangerous in a different place: some close a quote, some end in a backslash, some
// look like an option, a pattern or an array subscript. "%1%" shows that a word equal to the mark
// is printed like the others.
const char* const kWords[] = {
    "$(touch PWNED)",
    "`touch PWNED`",
    "a; touch PWNED",
    "it's",
    "say \"hi\"",
    "back\\slash",
    "ends in \\",
    "two\nlines; touch PWNED",
    "'$(touch PWNED)'x",
    "a' ; touch PWNED ; '",
    "a\" ; touch PWNED ; \"",
    "\\$(touch PWNED)",
    "$HOME ${IFS} $1",
    "$'\\x41' $\"x\"",
    "a[$(touch PWNED)]",
    "* ? [a]",
    "~ {a,b}",
    "-n",
    "  blanks\tand tabs  ",
    "",
    "line\n",
    "%1%",
    "\x01\x7f\xc3\xa9",
    "42",
};

std::string expected(const Context& context, const std::string& word) {
    std::string value = word;
    // Newlines are cut only from the end: "line\n" becomes "line", while the newline inside
    // "two\nlines; touch PWNED" stays.
    if (context.kind == NEWLINES_CUT) {
        while (!value.empty() && value.back() == '\n') value.pop_back();
    }
    std::string printed;
    // Walks the template and not the result, so the inserted word is never searched for '@'.
    for (const char* at = context.printed; *at; ++at) {
        if (*at == '@') printed += value;
        else printed += *at;
    }
    return printed;
}

// Runs a shell with the arguments in the folder, its output into "out".
int run_in(const std::string& folder, const char* shell, const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The shell gets the name sh whichever binary is run; bash started under that name follows
        // its POSIX mode.
        std::vector<char*> argv{const_cast<char*>("sh")};
        std::vector<std::string> own = arguments;
        // Element 1 is the command text, so at least two arguments are needed. The text is
        // extended before the pointers are taken below, since appending may move the string's
        // storage.
        own[1] += " > out";
        for (std::string& argument : own) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (chdir(folder.c_str()) == 0) execv(shell, argv.data());
        // Reached when chdir or execv fails. _exit skips the exit handlers and the buffered output
        // that the child copied from the test program.
        _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A shell killed by a signal gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pled-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    // Looks every 10 ms, up to 200 times, so it gives up after about two seconds. Needed because
    // start_program does not wait for the program's work to be done.
    static bool appears_soon(const std::string& name) {
        struct stat info {};
        for (int i = 0; i < 200; ++i) {
            if (stat(name.c_str(), &info) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool exists_in_folder(const std::string& name) const {
        struct stat info {};
        return stat((folder + "/" + name).c_str(), &info) == 0;
    }
    std::string folder;
};

TEST_F(ProcessTest, ShellCommandsRunAndReportTheirExitStatus) {
    EXPECT_EQ(run_shell_command("exit 0"), 0);
    EXPECT_EQ(run_shell_command("exit 3"), 3);
    // $$ is the shell's own process id, so the shell itself dies of the signal; SIGTERM is 15,
    // which makes the status 143.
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
    // ECHILD says there are no children at all. One still running would have made waitpid return 0
    // because of WNOHANG.
    EXPECT_EQ(errno, ECHILD);

    // No shell runs: a semicolon is an ordinary argument.
    const std::string marker = folder + "/marker";
    // true ignores its arguments, so the marker can only appear if the semicolon ended a command.
    const std::string unsafe = "true ; touch '" + marker + "'";
    EXPECT_EQ(start_program(unsafe.c_str()), 0);
    // Absence cannot be polled for, so a wrongly started touch gets a fixed time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    struct stat info {};
    EXPECT_NE(stat(marker.c_str(), &info), 0);
}

TEST_F(ProcessTest, AProgramThatCannotStartIsAFailure) {
    EXPECT_EQ(start_program("/no/such/program x"), -1);
    EXPECT_EQ(start_program("pled-no-such-program-anywhere"), -1);
    EXPECT_EQ(start_program("   "), -1);
    EXPECT_EQ(start_program("prog 'unclosed"), -1);
    // A failed start must not leave an unreaped child either.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(ProcessTest, TheOpenerGetsThePathAsOneArgument) {
    const std::string opener = folder + "/opener";
    {
        FILE* script = std::fopen(opener.c_str(), "w");
        ASSERT_NE(script, nullptr);
        // The doubled %% is for fprintf; the script prints its argument count and then each
        // argument, each followed by '|'. Writing to another name and renaming makes the .args
        // file appear complete, so the polling test cannot read half of it.
        std::fprintf(script, "#!/bin/sh\nprintf '%%s|' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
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
    // The leading 1 proves that blanks and semicolons did not split the path. "-n" must arrive as
    // "./-n", which a program cannot take for an option.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Removes the previous case's result, which would otherwise end the wait at once.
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
    // Later tests must not find the opener set to a script that disappears with this folder.
    set_opener_program(nullptr);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(ProcessTest, EveryWordReachesTheCommandAsItIsInEveryQuoting) {
    std::vector<const char*> shells{"/bin/sh"};
    // Stops at the first bash found, since both paths often lead to the same program.
    for (const char* bash : {"/bin/bash", "/usr/bin/bash"}) {
        if (access(bash, X_OK) == 0) {
            shells.push_back(bash);
            break;
        }
    }
    for (const Context& context : kContexts) {
        for (const char* word : kWords) {
            SCOPED_TRACE(std::string(context.command) + " with [" + word + "]");
            std::vector<std::string> arguments;
            const bool number = std::string(word) == "42";
            // In an evaluated place each word except 42 must be refused, and then there is nothing
            // to run.
            if (context.kind == NUMBER_ONLY && !number) {
                EXPECT_FALSE(shell_arguments(context.command, "%1%", word, arguments));
                continue;
            }
            ASSERT_TRUE(shell_arguments(context.command, "%1%", word, arguments));
            // The word has to travel outside the command text. An empty word would be found in any
            // string, so a character that occurs in neither table is searched for in its place.
            EXPECT_EQ(arguments[1].find(word[0] ? word : "\x02"), std::string::npos) << "the word is not in the text";
            for (const char* shell : shells) {
                SCOPED_TRACE(shell);
                // Without this, a shell that failed early could be judged by the output of the run
                // before.
                std::remove((folder + "/out").c_str());
                EXPECT_EQ(run_in(folder, shell, arguments), 0) << arguments[1];
                EXPECT_EQ(test::read_file(folder + "/out"), expected(context, word)) << arguments[1];
                EXPECT_FALSE(exists_in_folder("PWNED"));
            }
        }
    }
}

TEST_F(ProcessTest, TheProcessLayerRunsTheCommandWithItsWord) {
    const std::string out = folder + "/out";
    // The word has no slash, so basename returns it unchanged, and the outer quotes must print
    // that result without evaluating it again.
    EXPECT_EQ(run_shell_command(("printf %s \"$(basename %1%)\" > '" + out + "'").c_str(), "%1%", "$(touch PWNED)"), 0);
    EXPECT_EQ(test::read_file(out), "$(touch PWNED)");
    EXPECT_FALSE(exists_in_folder("PWNED"));
    // Without a mark the text runs as it is; a word in an evaluated place is refused.
    EXPECT_EQ(run_shell_command("exit 5", "%1%", "x"), 5);
    EXPECT_EQ(run_shell_command("exit $((%1%))", "%1%", "a[$(touch PWNED)]"), -1);
    // The offset in ${x:offset} is evaluated as arithmetic, just like the inside of $((...)), so
    // the same word is refused here.
    EXPECT_EQ(run_shell_command(": \"${x:%1%}\"", "%1%", "a[$(touch PWNED)]"), -1);
    EXPECT_EQ(run_shell_command("exit $((%1%))", "%1%", "3"), 3);
    EXPECT_FALSE(exists_in_folder("PWNED"));
}

}  // namespace
}  // namespace pled
