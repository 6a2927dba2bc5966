// The editor in a pseudo-terminal as a user works with it: typing, function
// keys, Alt chords and codes, stacked commands, paging, pastes, saving and
// quitting, with the keys as real terminals send them.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;

const char kTwoLines[] = "alpha\r\nbeta\r\n";

using test::contains;
using test::read_file;

// pled32 started on a.txt in a fresh folder, with the panel drawn.
class Editing : public testing::Test {
protected:
    bool open(const std::string& content, const RunOptions& options = {}, int timeoutMs = 5000) {
        session.write_file("a.txt", content);
        if (!session.start({"a.txt"}, options)) return false;
        const bool drawn = session.wait_until(
            [&] { return contains(session.row_text(options.rows - 1), ":TLines"); }, timeoutMs);
        session.settle(30);
        return drawn;
    }
    // Sends keys and waits until the screen has had time to follow them.
    void keys(const std::string& bytes) {
        session.send(bytes);
        session.settle(40);
    }
    bool wait_for_row(int row, const std::string& text, int timeoutMs = 3000) {
        return session.wait_until([&] { return contains(session.row_text(row), text); }, timeoutMs);
    }
    bool cursor_at(int column, int row) {
        return session.wait_until([&] { return session.cursor_column() == column && session.cursor_row() == row; },
                                  3000);
    }
    std::string file(const std::string& name = "a.txt") const { return read_file(session.folder() + "/" + name); }
    // From the command row to text column 0 of the first line.
    void to_first_line() { keys(DOWN + DOWN + TAB); }
    std::string title() const { return session.row_text(0); }

    PtySession session;
};

TEST_F(Editing, TypesInOvertypeAndInsertModeSavesWithF2AndQuitsWithF3) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    to_first_line();
    EXPECT_TRUE(cursor_at(7, 3));
    keys("XY");
    EXPECT_TRUE(wait_for_row(3, "------ XYpha "));
    keys(INSERT + "12");
    EXPECT_TRUE(wait_for_row(3, "------ XY12pha "));
    EXPECT_TRUE(wait_for_row(24, "INSERT"));
    EXPECT_EQ(session.cursor_shape(), SHAPE_BLOCK);

    session.send(F2);
    ASSERT_TRUE(wait_for_row(0, "FILE SAVED")) << session.screen_text();
    EXPECT_EQ(file(), "XY12pha\r\nbeta\r\n");

    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(file(), "XY12pha\r\nbeta\r\n");
}

TEST_F(Editing, FunctionKeysRunTheirSlotWithShiftAndCtrl) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    keys("UP" + ENTER);
    keys("DOWN" + ENTER);
    // F1 recalls older command lines, Shift+F1 newer ones.
    session.send(F1);
    ASSERT_TRUE(wait_for_row(1, "Cmd==> DOWN ")) << session.screen_text();
    session.send(F1);
    ASSERT_TRUE(wait_for_row(1, "Cmd==> UP ")) << session.screen_text();
    session.send(SHIFT_F1);
    ASSERT_TRUE(wait_for_row(1, "Cmd==> DOWN ")) << session.screen_text();

    // Ctrl+F3 and Ctrl+Shift+F3 (Shift's slot) have no command: they must
    // not act as F3, which ends the unchanged file.
    keys(ESC);
    keys(CTRL_F3 + CTRL_SHIFT_F3 + SHIFT_F3);
    EXPECT_TRUE(wait_for_row(1, "Cmd==>  "));
    EXPECT_FALSE(session.wait_for_exit(300)) << "a key without a command ended the program";
    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
}

TEST_F(Editing, AltWithUpAndDownGoesToTheIndentationInEveryForm) {
    ASSERT_TRUE(open("first\r\n    second\r\nthird\r\n")) << session.screen_text();
    to_first_line();
    keys(RIGHT + RIGHT + ALT_DOWN);
    EXPECT_TRUE(cursor_at(7 + 4, 4));
    keys(ALT_DOWN);
    EXPECT_TRUE(cursor_at(7, 5));
    // ESC before the sequence, as rxvt sends Alt.
    keys("\x1b\x1b[A");
    EXPECT_TRUE(cursor_at(7 + 4, 4));
    // Alt with a key of no chord changes nothing.
    keys(alt('x') + alt('q'));
    EXPECT_TRUE(wait_for_row(4, "------     second "));
    EXPECT_EQ(session.cursor_column(), 7 + 4);
}

TEST_F(Editing, AltCodesAreTypedAtTheNextKeyOrAfterASecond) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    to_first_line();
    // Alt+6, Alt+5 (the keypad's 5 without Num Lock), then x: A, then x.
    keys(alt('6') + "\x1b[1;3E" + "x");
    EXPECT_TRUE(wait_for_row(3, "------ Axpha ")) << session.screen_text();
    // Alt+6, Alt+6 and nothing more: B comes after a second.
    const auto sent = std::chrono::steady_clock::now();
    session.send(alt('6') + alt('6'));
    session.settle(300);
    EXPECT_TRUE(wait_for_row(3, "------ Axpha ")) << "typed before the wait was over";
    ASSERT_TRUE(wait_for_row(3, "------ AxBha ", 2000)) << session.screen_text();
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(900));
}

TEST_F(Editing, WithKeyReleasesAltCodesFollowTheAltKey) {
    RunOptions options;
    options.keyboardProtocol = true;
    ASSERT_TRUE(open(kTwoLines, options)) << session.screen_text();
    EXPECT_EQ(session.keyboard_flags(), 31);
    to_first_line();
    const std::string altDown = protocol_key(PROTOCOL_LEFT_ALT, PROTOCOL_ALT);
    const std::string altUp = protocol_key(PROTOCOL_LEFT_ALT, 1, true);
    auto tap = [](int code, int modifiers) {
        return protocol_key(code, modifiers) + protocol_key(code, modifiers, true);
    };
    // Alt held, keypad 6 and 5 without Num Lock, Alt released: A.
    keys(altDown + tap(PROTOCOL_KEYPAD_RIGHT, PROTOCOL_ALT) + tap(PROTOCOL_KEYPAD_BEGIN, PROTOCOL_ALT));
    EXPECT_TRUE(wait_for_row(3, "------ alpha ")) << "typed before Alt was released";
    keys(altUp);
    EXPECT_TRUE(wait_for_row(3, "------ Alpha ")) << session.screen_text();
    // With Num Lock the keypad gives its own keys, which end the code.
    keys(altDown + tap('6', PROTOCOL_ALT) + tap(PROTOCOL_KEYPAD_6, PROTOCOL_ALT_NUM_LOCK) + altUp);
    keys(protocol_key('z'));
    EXPECT_TRUE(wait_for_row(3, "------ Azpha ")) << session.screen_text();

    session.send(F3);  // END refuses the changed file; CANCEL then leaves
    ASSERT_TRUE(wait_for_row(0, "WARNING: EDIT DATA MODIFIED"));
    keys(SHIFT_HOME + "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.keyboard_pushes(), 0u);
}

TEST_F(Editing, StackedCommandsRunInTurnAndAFailureStaysOnTheRow) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    to_first_line();
    keys("Q" + SHIFT_HOME + "BOGUS!END" + ENTER);
    ASSERT_TRUE(wait_for_row(0, "INVALID PRIMARY COMMAND")) << session.screen_text();
    EXPECT_TRUE(wait_for_row(1, "Cmd==> BOGUS!END "));
    EXPECT_EQ(file(), kTwoLines);

    keys(ESC);  // clears the command row
    session.send("SAVE!END" + ENTER);
    ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_EQ(file(), "Qlpha\r\nbeta\r\n");
}

std::string numbered_lines(int count) {
    std::string text;
    char line[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "line %03d\r\n", i);
        text += line;
    }
    return text;
}

std::string shown_line(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "------ line %03d ", number);
    return text;
}

TEST_F(Editing, PagingKeysScrollByAPageOrByTheTypedAmount) {
    ASSERT_TRUE(open(numbered_lines(100))) << session.screen_text();
    // 25 rows: 22 text rows, a page of 21 lines.
    const struct {
        std::string typed;
        std::string key;
        int firstLine;  // shown on the first text row, 0: the top marker
    } steps[] = {
        {"", PGDN, 21},  {"5", PGDN, 26}, {"", SHIFT_PGDN, 36}, {"", PGUP, 15},
        {"10", PGUP, 5}, {"", PGUP, 0},   {"M", PGDN, 80},      {"", CTRL_PGUP, 0},
        {"", CTRL_PGDN, 80},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "typed '" << step.typed << "' then " << testing::PrintToString(step.key));
        keys(step.typed + step.key);
        if (step.firstLine == 0) {
            EXPECT_TRUE(wait_for_row(2, "Top Line")) << session.screen_text();
        } else {
            EXPECT_TRUE(wait_for_row(2, shown_line(step.firstLine))) << session.screen_text();
        }
        EXPECT_EQ(session.row_text(1).substr(0, 10), "Cmd==>    ");  // the amount was used up
    }
    EXPECT_TRUE(wait_for_row(23, "Bottom Line"));
}

TEST_F(Editing, APasteIsTypedAndNeverActsAsEnter) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    // On the command row the paste stops at its first line break.
    keys("\x1b[200~END\r\nQUIT\x1b[201~");
    EXPECT_TRUE(wait_for_row(1, "Cmd==> END "));
    EXPECT_FALSE(contains(session.row_text(1), "QUIT"));
    EXPECT_FALSE(session.exited());
    keys(ESC);

    // In the text, lines split the cursor line at the cursor, in overtype
    // mode too: the pasted lines stand between its head and its tail.
    to_first_line();
    keys(RIGHT);
    keys("\x1b[200~one\r\ntwo\tx\nthree\x1b[201~");
    EXPECT_TRUE(wait_for_row(3, "------ aone ")) << session.screen_text();
    EXPECT_TRUE(wait_for_row(4, "------ two     x "));
    EXPECT_TRUE(wait_for_row(5, "------ threelpha "));
    EXPECT_TRUE(wait_for_row(6, "------ beta "));
    EXPECT_TRUE(wait_for_row(24, "4:TLines"));
    EXPECT_TRUE(cursor_at(12, 5));
    // Within one line a paste is typed, here over what stands there.
    keys("\x1b[200~LP\x1b[201~");
    EXPECT_TRUE(wait_for_row(5, "------ threeLPha "));
    session.send(F2);
    ASSERT_TRUE(wait_for_row(0, "FILE SAVED")) << session.screen_text();
    EXPECT_EQ(file(), "aone\r\ntwo     x\r\nthreeLPha\r\nbeta\r\n");
}

TEST_F(Editing, APasteWhoseStartMarkComesSplitIsStillAPaste) {
    ASSERT_TRUE(open(kTwoLines)) << session.screen_text();
    to_first_line();
    // The rest of the mark comes well after the wait of a lone ESC, as over ssh.
    session.send("\x1b[20");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    keys("0~one\r\nCANCEL\r\n\x1b[201~");
    EXPECT_TRUE(wait_for_row(3, "------ one ")) << session.screen_text();
    EXPECT_TRUE(wait_for_row(4, "------ CANCEL "));
    EXPECT_TRUE(wait_for_row(5, "------ alpha "));
    EXPECT_TRUE(wait_for_row(6, "------ beta "));
    EXPECT_FALSE(session.exited());
}

// Names in the folder other than the given ones.
std::set<std::string> other_entries(const std::string& folder, const std::set<std::string>& known) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !known.count(name)) names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

TEST_F(Editing, KillingTheProgramDuringASaveLeavesTheOldOrTheNewFile) {
    // Just under the default size limit, so that the file is read whole.
    std::string original;
    char line[64];
    int lines = 0;
    while (original.size() < 4900u * 1000) {
        std::snprintf(line, sizeof line, "%08d the quick brown fox jumps over\r\n", lines++);
        original += line;
    }
    std::string changed = original;
    changed[0] = 'X';
    ASSERT_TRUE(open(original, {}, 20000)) << session.screen_text();
    ASSERT_TRUE(contains(session.row_text(24), std::to_string(lines) + ":TLines")) << "not read whole: "
                                                                                   << session.row_text(24);
    to_first_line();
    keys("X");

    // The kill comes as soon as the save shows in the folder: a new file,
    // or the file itself changing.
    struct stat before {};
    stat((session.folder() + "/a.txt").c_str(), &before);
    session.send(F2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool saving = false;
    while (!saving && std::chrono::steady_clock::now() < deadline) {
        struct stat now {};
        stat((session.folder() + "/a.txt").c_str(), &now);
        saving = !other_entries(session.folder(), {"a.txt"}).empty() || now.st_size != before.st_size ||
                 now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
        if (!saving) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    session.send_signal(SIGKILL);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_TRUE(saving) << "no save began";
    EXPECT_EQ(session.exit_signal(), SIGKILL);

    const std::string onDisk = file();
    EXPECT_TRUE(onDisk == original || onDisk == changed)
        << "a file of " << onDisk.size() << " bytes, neither the old " << original.size() << " nor the new one";
}

}  // namespace
}  // namespace pled::e2e
