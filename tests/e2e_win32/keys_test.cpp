// Keys as a terminal sends them, through Wine's console to pled32.exe as
// key records: letters, function keys with Shift, Ctrl and Alt, the cursor
// and paging keys, Enter, Backspace, Delete, and the Ctrl and Alt chords.
// Each does what the same key does in the Linux program. Wine gives the grey
// cursor keys no enhanced-key bit, so that Alt with one of them is Alt with
// a digit of the numeric keypad there: Alt+Up and Alt+Down are left to the
// tests of the built records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;

std::string numbered_lines(int count) {
    std::string text;
    char line[32];
    for (int number = 1; number <= count; ++number) {
        std::snprintf(line, sizeof line, "line %02d\n", number);
        text += line;
    }
    return text;
}

void quit(PtySession& session) {
    keys(session, SHIFT_HOME + "CANCEL" + ENTER);
    ASSERT_TRUE(session.wait_for_exit(10000)) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
}

TEST(Win32Keys, FunctionKeysAloneAndWithShiftCtrlAndAlt) {
    SKIP_WITHOUT_PLED32_EXE();
    // Each of the 36 keys locates a line of its own; Alt+Fn is Fn.
    std::string profile;
    for (int key = 1; key <= 12; ++key) {
        profile += "FKEY" + std::to_string(key) + "=LOCATE " + std::to_string(key + 1) + "\n";
        profile += "SFKEY" + std::to_string(key) + "=LOCATE " + std::to_string(key + 13) + "\n";
        profile += "CFKEY" + std::to_string(key) + "=LOCATE " + std::to_string(key + 25) + "\n";
    }
    Twins twins;
    twins.write_file("PLED-Dir", profile);
    twins.write_file("a.txt", numbered_lines(40));
    ASSERT_TRUE(twins.start({"a.txt"})) << twins.both();
    // The xterm sequences: F1 to F4 end in P to S, F5 to F12 are numbered.
    const char* finals[] = {"P", "Q", "R", "S", "15~", "17~", "18~", "19~", "20~", "21~", "23~", "24~"};
    struct Modifier {
        const char* what;
        int parameter;  // xterm's 1 + Shift 1, Alt 2, Ctrl 4
        int offset;     // the line the slot locates, less the key's number
    };
    const Modifier modifiers[] = {{"alone", 1, 1}, {"Shift", 2, 13}, {"Ctrl", 5, 25}, {"Alt", 3, 1}};
    for (const Modifier& modifier : modifiers) {
        for (int key = 1; key <= 12; ++key) {
            const std::string final = finals[key - 1];
            std::string sequence;
            if (modifier.parameter == 1) {
                sequence = key <= 4 ? "\x1bO" + final : "\x1b[" + final;
            } else if (key <= 4) {
                sequence = "\x1b[1;" + std::to_string(modifier.parameter) + final;
            } else {
                sequence = "\x1b[" + final.substr(0, 2) + ";" + std::to_string(modifier.parameter) + "~";
            }
            char wanted[32];
            std::snprintf(wanted, sizeof wanted, "------ line %02d", key + modifier.offset);
            EXPECT_TRUE(twins.same_after(sequence)) << modifier.what << "+F" << key << "\n" << twins.both();
            EXPECT_TRUE(contains(twins.windows.row_text(2), wanted)) << modifier.what << "+F" << key << "\n"
                                                                      << twins.windows.screen_text();
        }
    }
    quit(twins.windows);
}

TEST(Win32Keys, CursorPagingEditingKeysAndChordsDoWhatTheyDoOnLinux) {
    SKIP_WITHOUT_PLED32_EXE();
    Twins twins;
    twins.write_file("a.txt", numbered_lines(60));
    ASSERT_TRUE(twins.start({"a.txt"})) << twins.both();
    const struct {
        const char* what;
        std::string keys;
    } steps[] = {
        {"Down, Down, Tab: the text of the first line", DOWN + DOWN + TAB},
        {"End", END},
        {"Home", HOME},
        {"Right, Right, Left", RIGHT + RIGHT + LEFT},
        {"letters in overtype", "XYz"},
        {"Delete", "\x1b[3~"},
        {"Backspace (the DEL byte)", "\x7f"},
        {"Insert, then letters", INSERT + "ab"},
        {"Enter", ENTER},
        {"typed on the new line", "new"},
        {"Ctrl+E erases to the line's end", DOWN + HOME + RIGHT + RIGHT + "\x05"},
        {"PgDn", PGDN},
        {"Shift+PgDn", SHIFT_PGDN},
        {"PgUp", PGUP},
        {"Ctrl+PgUp", CTRL_PGUP},
        {"Ctrl+PgDn", CTRL_PGDN},
        {"Ctrl+PgUp again", CTRL_PGUP},
        // Ctrl+C and Ctrl+Z reach no program under Wine as keys (its
        // console leaves them the terminal's signals); Alt+C copies as well.
        {"Alt+M twice marks, Alt+C copies", DOWN + DOWN + TAB + alt('m') + RIGHT + RIGHT + alt('m') + alt('c')},
        {"Ctrl+V pastes", DOWN + "\x16"},
        {"Alt+U drops the mark", alt('u')},
        {"Alt+Shift+3 shows the line number", alt('#')},
        {"Shift+Home: the command row, and a command", SHIFT_HOME + "LOCATE 30" + ENTER},
        {"Ctrl+E on the located line", DOWN + DOWN + TAB + RIGHT + "\x05"},
        {"an entry the prefix area does not know", SHIFT_HOME + DOWN + DOWN + "ZZ" + ENTER},
        {"Esc takes it away", ESC},
        {"F2 saves", F2},
    };
    for (const auto& step : steps) EXPECT_TRUE(twins.same_after(step.keys)) << step.what << "\n" << twins.both();
    EXPECT_TRUE(contains(twins.windows.row_text(0), "FILE SAVED")) << twins.windows.row_text(0);
    EXPECT_EQ(twins.windows_file("a.txt"), twins.linux_file("a.txt"));
    EXPECT_EQ(twins.windows_file("a.txt").substr(0, 8), "lXYab01\n");
    // Ctrl+C, which Wine's console makes the break, does not end the editor.
    twins.windows.send("\x03");
    EXPECT_TRUE(twins.same_after("X")) << twins.both();
    EXPECT_FALSE(twins.windows.exited());
    quit(twins.windows);
}

}  // namespace
}  // namespace pled::e2e::win32
