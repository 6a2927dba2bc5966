// DSC, RAP and the SAA line command, started as a user starts them. No test
// opens anything on the desktop: the opener is a recording script, and the
// shell runs only harmless commands inside the test folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/helpers.h"
#include "linecmds/line_keys.h"
#include "platform/posix/process_testing.h"
#include "support/driver.h"
#include "text/lines.h"

namespace pled::test {
namespace {

// The exact order of console calls that a DSC command is expected to leave behind. Tests compare
// the whole list, so a missing or doubled handover fails as well.
const std::vector<std::string> kHandedOver = {"suspend", "wait:Press ENTER to continue.....", "resume"};

std::string path_in_folder(const std::string& name) { return test_folder() + "/" + name; }

// A file that cannot be opened yields an empty string, the same as an empty file, so a missing
// output shows up as a failed comparison.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void make_script(const std::string& name, const std::string& body) {
    // The stream is a temporary and closes at the end of the next statement, so the script is
    // complete before it is made executable. An existing script is overwritten, which lets a test
    // replace bin/clear.
    const std::string path = path_in_folder(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

// A program that writes its arguments, each ended by a zero byte, into
// <name>.args (whole, once it is done).
std::string make_recorder(const std::string& name) {
    // The rename makes the file appear under its final name only when it is complete, because
    // arguments_of() takes its mere existence as the signal to read. Started without arguments,
    // the script still writes one zero byte, which reads back as one empty word.
    make_script(name, "printf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"");
    return path_in_folder(name);
}

// The arguments a recorder got, once it has run (it runs on by itself).
std::vector<std::string> arguments_of(const std::string& recorder) {
    const std::string file = recorder + ".args";
    struct stat info {};
    // Polls for about 3 seconds (300 times 10 ms). After that the missing file gives an empty list
    // and the caller's comparison fails instead of hanging.
    for (int i = 0; i < 300 && stat(file.c_str(), &info) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> words;
    const std::string all = read_all(file);
    // With "--name" and "NOTES.txt" recorded, the zero bytes are at 6 and 16: the words start at 0
    // and 7, and start then becomes 17, the size, which ends the loop.
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        words.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The launch rules are the editor's; each test gives back those it made
// before the editor ends.
struct Rules {
    // Empties both lists completely. Declare Rules after the EditorDriver in a test: locals are
    // destroyed in reverse order, so the rules go first. The list head moves on before the rule is
    // released, as next is part of the released memory.
    ~Rules() {
        for (LaunchRule** list : {&editor.launchRulesBegin, &editor.launchRulesEnd}) {
            while (LaunchRule* rule = *list) {
                *list = rule->next;
                release(rule->key);
                release(rule->command);
                release(rule);
            }
        }
    }
    // Puts the rule at the front, so the one added last is the first in its list. In these tests
    // method 'D' goes through the shell and 'R' starts the program directly.
    void add(LaunchRule** list, char method, const char* key, const std::string& command) {
        LaunchRule* rule = nullptr;
        // ASSERT_EQ leaves only this method, not the calling test, and needs the method to return
        // void.
        ASSERT_EQ(allocate_zeroed(&rule), MSG_NONE);
        rule->method = method;
        copy_text(key, &rule->key);
        copy_text(command.c_str(), &rule->command);
        rule->next = *list;
        *list = rule;
    }
};

class Launch : public testing::Test {
protected:
    void SetUp() override {
        // `clear` of the test folder's bin/: the console of the tests is not a terminal.
        mkdir(path_in_folder("bin").c_str(), 0755);
        make_script("bin/clear", "exit 0");
        const char* path = std::getenv("PATH");
        // Copied before setenv() below, which may invalidate the pointer from getenv().
        savedPath = path ? path : "";
        // The test's bin/ comes first, so its clear is found ahead of the system's.
        setenv("PATH", (path_in_folder("bin") + ":" + savedPath).c_str(), 1);
        opener = make_recorder("opener");
        set_opener_program(opener.c_str());
    }
    void TearDown() override {
        set_opener_program(nullptr);
        setenv("PATH", savedPath.c_str(), 1);
    }
    // For commands that do not depend on a text row, since Shift+Home moves the cursor to the
    // command row.
    static void command(EditorDriver& ed, const std::string& text) {
        ed.press(VK_HOME, MOD_SHIFT);
        ed.type(text);
        ed.press(VK_RETURN);
    }
    std::string savedPath;
    std::string opener;
};

TEST_F(Launch, SaaOpensAWordOfTheLineAsOneArgument) {
    EditorDriver ed{{"-E", fixture("see \"my $(touch pwned) `touch pwned`; file.txt\" and;more\n")}};
    // The 2 selects the second word. Its double quotes hold the blanks and the semicolon together
    // and are not part of the argument.
    type_in_prefix(ed, row_of(1), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.state().heldMessageId, MSG_APPLICATION_LAUNCHED);
    EXPECT_EQ(arguments_of(opener), (std::vector<std::string>{"my $(touch pwned) `touch pwned`; file.txt"}));
    // If a shell had expanded the word, touch would have created this file.
    EXPECT_FALSE(ed.file_exists("pwned"));
    EXPECT_EQ(line_command(ed.item()->topLine->next), nullptr);
}

TEST_F(Launch, SaaWithoutAWordStaysInThePrefixArea) {
    {
        EditorDriver ed{{"-E", fixture("two words\n")}};
        type_in_prefix(ed, row_of(1), "saa3");
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
        ASSERT_NE(line_command(ed.item()->topLine->next), nullptr);
        EXPECT_EQ(ed.screen_row(row_of(1)).substr(0, 4), "SAA3");
    }
    {
        EditorDriver info{{"-E", fixture("text\n")}};
        insert_line_after(info.item()->topLine, "an info line", LINE_INFO);
        // The line was inserted without a keystroke, so the screen has to be told to redraw.
        info.state().displayFlags |= REDRAW_ALL;
        type_in_prefix(info, row_of(1), "saa");
        info.press(VK_RETURN);
        EXPECT_EQ(info.message(), MSG_NOT_VALID_ON_THIS_LINE);
    }
}

TEST_F(Launch, RulesChooseTheProgramByTheBeginningOrTheEndOfTheWord) {
    const std::string started = make_recorder("started");
    const std::string byBegin = make_recorder("by-begin");
    EditorDriver ed{{"-E", fixture("open NOTES.txt now\nsee doc-a.txt\nrun x.sh\n")}};
    Rules rules;
    rules.add(&editor.launchRulesEnd, 'R', ".TXT", started + " --name %1%");
    // doc-a.txt fits this rule and also the .TXT rule above; the test expects the one for the
    // beginning to win. The keys are in upper case, yet match words in lower case.
    rules.add(&editor.launchRulesBegin, 'R', "DOC-", byBegin + " %1%");
    rules.add(&editor.launchRulesEnd, 'R', ".SH", "/no/such/program %1%");
    type_in_prefix(ed, row_of(1), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(arguments_of(started), (std::vector<std::string>{"--name", "NOTES.txt"}));
    type_in_prefix(ed, row_of(2), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(arguments_of(byBegin), (std::vector<std::string>{"doc-a.txt"}));

    // A rule whose program does not exist.
    type_in_prefix(ed, row_of(3), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    // The cursor is expected on the third line, where the failed command was typed.
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->bottomLine->prev);
}

TEST_F(Launch, SaaWithADscRuleRunsTheShellOnTheWord) {
    // ${IFS} stands in for a blank, so the line still splits into two words while a shell would
    // read a complete touch command.
    EditorDriver ed{{"-E", fixture("take a;$(touch${IFS}pwned)\nsee a$(touch${IFS}pwned)\n")}};
    Rules rules;
    rules.add(&editor.launchRulesBegin, 'D', "A", "printf %s %1% > out");
    type_in_prefix(ed, row_of(1), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(read_all(path_in_folder("out")), "a;$(touch${IFS}pwned)");
    EXPECT_FALSE(ed.file_exists("pwned"));
    EXPECT_EQ(ed.console().handovers, kHandedOver);

    // Inside a command substitution within double quotes the word is still data.
    rules.add(&editor.launchRulesBegin, 'D', "A", "printf %s \"$(basename %1%)\" > out");
    type_in_prefix(ed, row_of(2), "saa2");
    ed.press(VK_RETURN);
    EXPECT_EQ(read_all(path_in_folder("out")), "a$(touch${IFS}pwned)");
    EXPECT_FALSE(ed.file_exists("pwned"));
}

TEST_F(Launch, FileListRowsReachTheCommandAsDataAndNeverAsOptions) {
    // Both files must exist before the driver below lists the folder.
    fixture("dollar\n", "$(touch PWNED)");
    fixture("dash\n", "-n");
    const std::string started = make_recorder("started");
    EditorDriver ed{{"-F", "."}};
    const auto row_named = [&](const std::string& name) {
        // Row 2 holds the top marker, so the first listed line is on row 3. Lines that are not
        // entries are counted too, as they take up a row.
        int row = 3;
        for (const TextLine* line = ed.item()->topLine->next; line != ed.item()->bottomLine; line = line->next, ++row) {
            // The name starts at offset 30 of an entry's text; the length check keeps the
            // comparison inside the string.
            if (line->flags == LINE_FLIST_ENTRY && std::strlen(line->text) > 30 && name == line->text + 30) return row;
        }
        return 0;
    };
    const auto on_row = [&](const std::string& name) {
        const int row = row_named(name);
        ASSERT_NE(row, 0) << name;
        // From the command row, row 1, it takes row - 1 steps down: two for row 3.
        ed.press(VK_HOME, MOD_SHIFT);
        for (int i = 1; i < row; ++i) ed.press(VK_DOWN);
    };
    const auto dsc = [&](const std::string& text) {
        ed.state().displayFlags |= REDRAW_ALL;
        // Written straight into the command line because typing it would move the cursor off the
        // row that supplies the file name.
        std::strcpy(ed.state().commandLine, text.c_str());
        ed.press(VK_RETURN);
    };
    on_row("$(touch PWNED)");
    dsc("dsc printf %s \"$(basename %1%)\" > out");
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    EXPECT_EQ(read_all(path_in_folder("out")), "$(touch PWNED)");
    EXPECT_FALSE(ed.file_exists("PWNED"));

    on_row("-n");
    dsc("dsc cat %1% > out");
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    // Taken as an option, -n would make cat read its standard input instead of this file.
    EXPECT_EQ(read_all(path_in_folder("out")), "dash\n");
    on_row("-n");
    dsc("rap " + started + " %1%");
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    EXPECT_EQ(arguments_of(started), (std::vector<std::string>{"./-n"}));
}

TEST_F(Launch, DscRunsTheCommandWithTheFileNameAndGivesTheTerminalBack) {
    // The apostrophe matters: it would end a plain single-quoted string and expose the rest of the
    // name to the shell.
    EditorDriver ed{{"-E", fixture("x\n", "it's $(touch pwned).txt")}};
    command(ed, "dsc printf %s %1% > out");
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    EXPECT_EQ(read_all(path_in_folder("out")), std::string(ed.item()->fileName));
    EXPECT_FALSE(ed.file_exists("pwned"));
    EXPECT_EQ(ed.console().handovers, kHandedOver);

    // -C and the character after it are dropped.
    command(ed, "dsc -c printf done > out");
    EXPECT_EQ(read_all(path_in_folder("out")), "done");
}

TEST_F(Launch, AFailedDscStillTakesTheTerminalAgain) {
    EditorDriver ed{{"-E", fixture("x\n")}};
    // A non-zero exit status counts as failure, but the terminal must still be taken back and the
    // editor keep running.
    command(ed, "dsc exit 3");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_EQ(ed.console().handovers, kHandedOver);
    EXPECT_TRUE(ed.running());

    // The clearing failed: the command does not run.
    make_script("bin/clear", "exit 1");
    // The list grows with each handover, so it is emptied before the next one is compared.
    ed.console().handovers.clear();
    command(ed, "dsc touch made");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    EXPECT_FALSE(ed.file_exists("made"));
    EXPECT_EQ(ed.console().handovers, kHandedOver);

    // A command text that would pass 8100 characters starts nothing.
    ed.console().handovers.clear();
    ed.state().displayFlags |= REDRAW_ALL;
    // "dsc echo %1%" has 12 characters, so the x's fill the line to exactly MAX_LINE before the
    // file name replaces %1%.
    std::strcpy(ed.state().commandLine, ("dsc echo %1%" + std::string(MAX_LINE - 12, 'x')).c_str());
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
    // The refusal comes before the terminal is handed over, unlike the failed clearing above.
    EXPECT_TRUE(ed.console().handovers.empty());
}

TEST_F(Launch, RapStartsWithoutAShellAndWithoutWaiting) {
    const std::string started = make_recorder("started");
    EditorDriver ed{{"-E", fixture("x\n", "a b;c.txt")}};
    command(ed, "rap " + started + " %1% ;ls");
    EXPECT_EQ(ed.message(), MSG_APPLICATION_LAUNCHED);
    // The blank and semicolon in the file name do not split it, and ;ls arrives as an ordinary
    // argument because no shell reads the line.
    EXPECT_EQ(arguments_of(started), (std::vector<std::string>{ed.item()->fileName, ";ls"}));
    EXPECT_TRUE(ed.console().handovers.empty());

    // Although RAP does not wait for the program, a failure to start it is still reported.
    command(ed, "rap pled-no-such-program-anywhere x");
    EXPECT_EQ(ed.message(), MSG_COMMAND_FAILED);
}

}  // namespace
}  // namespace pled::test
