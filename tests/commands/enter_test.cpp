/*
 * Checks what happens to the command line when Enter, a paging key or a function key is pressed.
 * The line is split at the delimiter ! and its commands run in turn until one fails; the kind of
 * failure decides how much of the line stays. A key with a text of its own puts that text after
 * the first typed command, with the rest of the line joined behind it. Many tests use SCROLL n as
 * a probe, because scrollAmount starts at 0 and afterwards shows which command ran last. Others
 * follow the cursor between the command row, the prefix area and the text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/enter.h"
#include "core/helpers.h"
#include "app/startup.h"
#include "support/driver.h"

namespace pled::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;


std::string command_line(const EditorDriver& ed) { return ed.state().commandLine; }

// Slots count from 0, so F5 is slot 4 and Shift+F5 is slot 16, twelve further on. The old text is
// released before copy_text() overwrites the pointer. A failed ASSERT leaves only this helper, not
// the test that called it.
void bind_key(EditorDriver& ed, int slot, const std::string& text) {
    release(ed.state().functionKeys[slot]);
    ASSERT_EQ(copy_text(text.c_str(), &ed.state().functionKeys[slot]), MSG_NONE);
}

TEST(SplitCommand, WordOperandAndRestWithQuotesAndDelimiter) {
    struct Case {
        const char* line;
        const char* word;
        const char* operand;
        const char* rest;
    };
    // The first ! outside a quoted operand ends the command, and the blanks around it are dropped.
    // Quotes protect the operand only: 'a!b' stays whole after F, but a quote that begins the
    // command word does not stop the split, as the last row shows.
    const Case cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"  FIND abc!C x y", "FIND", "abc", "C x y"},
        {"F 'a!b'", "F", "'a!b'", ""},
        {"F \"x ! y\" !NEXT", "F", "\"x ! y\"", "NEXT"},
        {"UP!DOWN", "UP", "", "DOWN"},
        {"SAVE   name   ", "SAVE", "name", ""},
        {"F !C x", "F", "", "C x"},
        {"'quoted!word rest", "'quoted", "", "word rest"},
    };
    EditorDriver ed{{"-E", fixture("x\n")}};
    for (const Case& c : cases) {
        // split_command() takes a writable buffer, so the literal is copied first. Lines added to
        // the table must fit into 64 characters with their terminating null.
        char text[64];
        std::strcpy(text, c.line);
        char *word, *operand, *rest;
        split_command(text, &word, &operand, &rest);
        EXPECT_STREQ(word, c.word) << c.line;
        EXPECT_STREQ(operand, c.operand) << c.line;
        EXPECT_STREQ(rest, c.rest) << c.line;
    }
}

TEST(Enter, StackedCommandsRunInTurnAndTheLastMessageStands) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("SCROLL 5!SAVE");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.state().scrollAmount, 5);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_THAT(ed.screen_row(0), EndsWith(" FILE SAVED"));
    EXPECT_EQ(command_line(ed), "");

    // A command after a notice starts from no message.
    ed.type("SAVE!SCROLL 7");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.state().scrollAmount, 7);
}

TEST(Enter, MessageClassDecidesWhatStaysOnTheCommandLine) {
    // scrollAmount tells how far the line was carried out. In "SCROLL 2!bogus x!SCROLL 3" the
    // first command sets 2, the second is refused, and the last never runs: the amount is still 2
    // and the line keeps "bogus x!SCROLL 3".
    struct Case {
        const char* typed;
        bool modify;           // the item has changes (END refuses)
        MessageId message;
        const char* left;      // the command line afterwards
        int scrollAmount;
    };
    const Case cases[] = {
        // A word not in the table is a refusal: it stays with all after it, as typed.
        {"BOGUS!SCROLL 3", false, MSG_INVALID_PRIMARY_COMMAND, "BOGUS!SCROLL 3", 0},
        {"SCROLL 2!bogus x!SCROLL 3", false, MSG_INVALID_PRIMARY_COMMAND, "bogus x!SCROLL 3", 2},
        {"SAVE a*b!SCROLL 3", false, MSG_INVALID_FILENAME, "SAVE a*b!SCROLL 3", 0},
        // An error drops the failing command and keeps the ones after it.
        {"END!SCROLL 6", true, MSG_EDIT_DATA_MODIFIED, "SCROLL 6", 0},
        {"SAVE %PLED_NOT_SET_ANYWHERE%!SCROLL 4", false, MSG_FILE_NAME_PROBLEM, "SCROLL 4", 0},
        // Names are compared exactly after upper-casing; no abbreviations.
        {"scroll 9", false, MSG_NONE, "", 9},
        {"SCROL 9", false, MSG_INVALID_PRIMARY_COMMAND, "SCROL 9", 0},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("abc\n")}};
        // The flag alone makes END refuse; the text need not change.
        if (c.modify) ed.item()->itemFlags |= ITEM_MODIFIED;
        ed.type(c.typed);
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.message(), c.message) << c.typed;
        EXPECT_EQ(command_line(ed), c.left) << c.typed;
        EXPECT_EQ(ed.state().scrollAmount, c.scrollAmount) << c.typed;
        EXPECT_TRUE(ed.running()) << c.typed;
    }
}

TEST(Enter, ModeRefusalKeepsTheLineAndPutsTheCursorOnTheCommandRow) {
    EditorDriver ed{{"-B", fixture("abc\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    // The cursor is set in the middle of the text so that its move is visible: row 1, column 7 is
    // the place just behind "Cmd==> ".
    ed.item()->cursorRow = 3;
    ed.item()->cursorX = 9;
    set_command_line(ed, "SAVE!SCROLL 4");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    EXPECT_THAT(ed.screen_row(0), EndsWith("NOT AN OPTION OF BROWSE MODE"));
    EXPECT_EQ(command_line(ed), "SAVE!SCROLL 4");
    EXPECT_EQ(ed.state().scrollAmount, 0);
    EXPECT_EQ(ed.item()->cursorRow, 1);
    EXPECT_EQ(ed.item()->cursorX, 7);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
}

TEST(Enter, RefusedCommandsBeepAndNoticesDoNot) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    const int before = ed.beeps();
    ed.type("SAVE");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.beeps(), before);
    ed.type("NOPE");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.beeps(), before + 1);
}

TEST(Enter, ScrollAmountWaitsForAPagingKey) {
    EditorDriver ed{{"-E", fixture(numbered_lines(100))}};
    // Alone it is no command and stays.
    ed.type("12");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_EQ(command_line(ed), "12");
    // With PgDn it becomes DOWN's operand.
    ed.press(VK_NEXT);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(command_line(ed), "");
    EXPECT_THAT(ed.screen_row(2), HasSubstr("line 12"));
    ed.type("m");
    ed.press(VK_PRIOR);
    EXPECT_THAT(ed.screen_row(2), HasSubstr("===== Top Line"));
    // C is CHANGE without an operand, which is no command: with PgDn it is
    // scrolling by the cursor, here a full page since the cursor is on the
    // command row.
    ed.type("C");
    ed.press(VK_NEXT);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_THAT(ed.screen_row(2), HasSubstr("line 21"));
}

TEST(Enter, PagingKeyFollowsTheFirstTypedCommandAndTakesTheRestAsOperand) {
    EditorDriver ed{{"-E", fixture(numbered_lines(100))}};
    ed.type("SCROLL 3!SCROLL 9");
    ed.press(VK_NEXT);
    // SCROLL 3 ran, then DOWN with the operand "SCROLL 9", which has no number
    // and so takes the scroll amount 3; SCROLL 9 itself never ran.
    EXPECT_EQ(ed.state().scrollAmount, 3);
    EXPECT_THAT(ed.screen_row(2), HasSubstr("line 3"));
    EXPECT_EQ(command_line(ed), "");
    // Shift and Ctrl give the key its own operand.
    ed.press(VK_NEXT, MOD_SHIFT);
    EXPECT_THAT(ed.screen_row(2), HasSubstr("line 13"));
    ed.press(VK_NEXT, MOD_LEFT_CTRL | MOD_SHIFT);
    EXPECT_THAT(ed.screen_row(23), HasSubstr("===== Bottom Line"));
    ed.press(VK_PRIOR, MOD_RIGHT_CTRL);
    EXPECT_THAT(ed.screen_row(2), HasSubstr("===== Top Line"));
}

TEST(Enter, FunctionKeyTextRunsAfterTheFirstTypedCommand) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    bind_key(ed, 4, "SCROLL 8");
    ed.type("SCROLL 2!SCROLL 5");
    ed.press(VK_F5);
    // SCROLL 2, then the key's SCROLL 8, then "SCROLL 5" joined behind the key's
    // text as its operand: the key's command takes only the number it has.
    EXPECT_EQ(ed.state().scrollAmount, 8);
    EXPECT_EQ(command_line(ed), "");
    // With an empty command line the key's commands run alone; the delimiter
    // stacks them.
    bind_key(ed, 16, "SCROLL 4!SAVE");
    // Set so that the cleared flag below proves that the SAVE in the key's text ran.
    ed.item()->itemFlags |= ITEM_MODIFIED;
    ed.press(VK_F5, MOD_SHIFT);
    EXPECT_EQ(ed.state().scrollAmount, 4);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
}

// END fails with an error because of the changes: it is dropped and the key's SCROLL 8 still runs,
// which also clears the message. BOGUS is a refusal: it stays on the line and the key's text is
// given up, so the amount stays 8 and does not become 3.
TEST(Enter, QueuedCommandRunsAfterAnErrorButNotAfterARefusal) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    bind_key(ed, 4, "SCROLL 8");
    ed.item()->itemFlags |= ITEM_MODIFIED;
    ed.type("END");
    ed.press(VK_F5);
    EXPECT_EQ(ed.state().scrollAmount, 8);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_TRUE(ed.running());

    ed.type("BOGUS");
    bind_key(ed, 4, "SCROLL 3");
    ed.press(VK_F5);
    EXPECT_EQ(ed.state().scrollAmount, 8);
    EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_EQ(command_line(ed), "BOGUS");
}

TEST(Enter, FunctionKeyTextThatWouldOverflowTheCommandLineRunsNothing) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // After SCROLL 2 has run, 8009 characters of typed text are left, and the key's 109 would have
    // to go in front of them. That is too long, so neither SCROLL 9 nor SCROLL 6 runs, and the
    // typed rest stays on the line unchanged.
    const std::string rest = "SCROLL 6!" + std::string(8000, 'x');
    bind_key(ed, 4, "SCROLL 9 " + std::string(100, 'y'));
    set_command_line(ed, "SCROLL 2!" + rest);
    ed.press(VK_F5);
    EXPECT_EQ(ed.message(), MSG_COMMAND_BUFFER_OVERFLOW);
    EXPECT_THAT(ed.screen_row(0), EndsWith("COMMAND BUFFER OVERFLOW"));
    EXPECT_EQ(ed.state().scrollAmount, 2);
    EXPECT_EQ(command_line(ed), rest);
}

TEST(Enter, CommandLineOfTheLongestLengthIsRefusedWhole) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // Five characters for "SAVE " and MAX_LINE - 5 for the name fill the line exactly. It must
    // come back uncut after the refusal.
    const std::string longName = "SAVE " + std::string(MAX_LINE - 5, 'n');
    set_command_line(ed, longName);
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_INVALID_FILENAME);
    EXPECT_EQ(command_line(ed), longName);

    const std::string word(MAX_LINE, 'w');
    set_command_line(ed, word);
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_EQ(command_line(ed), word);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
}

TEST(Enter, RecallWalksBackThroughTheLast49LinesAndForwardToAnEmptyLine) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    for (int i = 1; i <= 60; ++i) {
        ed.type("SCROLL " + std::to_string(i));
        ed.press(VK_RETURN);
    }
    // From 60 down to 12 makes 49 lines. The lines before SCROLL 12 have been overwritten, and a
    // further F1 stays on the oldest line instead of going round to the newest.
    for (int i = 60; i >= 12; --i) {
        ed.press(VK_F1);
        ASSERT_EQ(command_line(ed), "SCROLL " + std::to_string(i));
    }
    ed.press(VK_F1);
    EXPECT_EQ(command_line(ed), "SCROLL 12");
    EXPECT_EQ(ed.item()->cursorRow, 1);
    for (int i = 13; i <= 60; ++i) {
        ed.press(VK_F1, MOD_SHIFT);
        ASSERT_EQ(command_line(ed), "SCROLL " + std::to_string(i));
    }
    ed.press(VK_F1, MOD_SHIFT);
    EXPECT_EQ(command_line(ed), "");
    ed.press(VK_F1, MOD_SHIFT);
    EXPECT_EQ(command_line(ed), "");
    // Empty command lines are not recorded; Enter goes back to the newest.
    ed.press(VK_RETURN);
    ed.press(VK_F1);
    EXPECT_EQ(command_line(ed), "SCROLL 60");
}

TEST(Enter, RecallKeyActsAtOnceWithoutEnter) {
    EditorDriver ed{{"-E", fixture("abc\ndef\n")}};
    ed.type("SCROLL 3");
    ed.press(VK_RETURN);
    ed.type("NOPE");
    ed.press(VK_RETURN);
    ASSERT_EQ(command_line(ed), "NOPE");
    // A probe: an Enter that is carried out counts this down, so a value still at 2 shows that F1
    // did not go through Enter. The first F1 brings back NOPE, as refused lines are recorded too.
    ed.state().searchWrapPending = 2;
    ed.press(VK_F1);
    // Nothing was carried out: NOPE would have been refused again and
    // searchWrapPending counted down.
    EXPECT_EQ(command_line(ed), "NOPE");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(ed.state().searchWrapPending, 2);
    ed.press(VK_F1);
    EXPECT_EQ(command_line(ed), "SCROLL 3");
    // From the text the cursor goes to the command row, and the line it left
    // is drawn as any other line.
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_F1, MOD_SHIFT);
    EXPECT_EQ(ed.cursor_row(), 1);
    EXPECT_EQ(ed.cursor_column(), 7);
    // The cursor was in row 3 and never in row 4, so equal attributes mean that no highlight of
    // the cursor line is left behind.
    EXPECT_EQ(ed.attribute(8, 3), ed.attribute(8, 4));
}

TEST(Enter, EnterOverTheTextOfAnEditItemOpensAnIndentedLine) {
    EditorDriver ed{{"-E", fixture("    one\ntwo\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_RIGHT);  // from prefix column 0 ...
    // With the press above this makes eight columns: seven for the prefix area and one into the
    // text.
    for (int i = 0; i < 7; ++i) ed.press(VK_RIGHT);
    ASSERT_EQ(ed.item()->cursorX, 8);
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.line_count(), 3);
    EXPECT_EQ(ed.text_of_line(1), "    one");
    // The line is not split at the cursor. An empty one follows it, and the indentation of "
    // one" is kept only as the cursor position: column 4 of the text, column 11 of the screen.
    EXPECT_EQ(ed.text_of_line(2), "");
    EXPECT_EQ(ed.text_of_line(3), "two");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(ed.item()->cursorColumn, 4);
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(ed.cursor_column(), 11);
}

TEST(Enter, EnterElsewhereOpensNoLine) {
    // From the command row, two presses of Down reach the only text line and three the bottom
    // marker. Seven presses of Right then cross the prefix area, so each row of the table lacks
    // just one condition for opening a line: the place, the mode or a real line.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int downs;       // Down presses from the command row
        bool toText;     // then Right out of the prefix area
        MessageId message;
    };
    const Case cases[] = {
        {"command row", {"-E"}, 0, false, MSG_NONE},
        {"prefix area", {"-E"}, 2, false, MSG_NONE},
        {"browse item", {"-B"}, 2, true, MSG_NONE},
        {"bottom marker", {"-E"}, 3, true, MSG_NOT_VALID_ON_THIS_LINE},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(fixture("one\n"));
        EditorDriver ed{args};
        for (int i = 0; i < c.downs; ++i) ed.press(VK_DOWN);
        if (c.toText) {
            for (int i = 0; i < 7; ++i) ed.press(VK_RIGHT);
        }
        ed.press(VK_RETURN);
        EXPECT_EQ(ed.line_count(), 1) << c.name;
        EXPECT_EQ(ed.message(), c.message) << c.name;
    }
}

TEST(Enter, EnterOnTheLastTextRowScrollsTheNewLineIntoView) {
    EditorDriver ed{{"-E", fixture(numbered_lines(40))}};
    for (int i = 0; i < 22; ++i) ed.press(VK_DOWN);
    for (int i = 0; i < 7; ++i) ed.press(VK_RIGHT);
    ASSERT_EQ(ed.item()->cursorRow, 23);
    ASSERT_EQ(std::string(ed.item()->cursorLine->text), std::string("line 21"));
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.text_of_line(22), "");
    EXPECT_EQ(std::string(ed.item()->cursorLine->text), std::string(""));
    EXPECT_EQ(ed.cursor_row(), 23);
    EXPECT_THAT(ed.screen_row(22), HasSubstr("line 21"));
}

TEST(Enter, LineCommandEntryOfTheCommandLine) {
    EditorDriver ed{{"-E", fixture("one\n")}};
    // On the command row the cursor is not beside any line.
    ed.type(":X 5!SCROLL 2");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_CURSOR_NOT_IN_TEXT_AREA);
    EXPECT_EQ(command_line(ed), ":X 5!SCROLL 2");
    EXPECT_EQ(ed.state().scrollAmount, 0);
    // Beside a line the word and its operand fill the prefix area, and the
    // command is carried out in the same Enter.
    ed.press(VK_ESCAPE);
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    // The entry comes from a function key because the cursor must stay beside the line, where
    // typed characters would not go to the command line. The count of 5 is more than the file has
    // lines, and is accepted.
    bind_key(ed, 6, ":X 5");
    ed.press(VK_F7);
    EXPECT_TRUE(ed.item()->topLine->next->flags & LINE_EXCLUDED);
    EXPECT_THAT(ed.screen_row(3), StartsWith("-XCLD- -"));
    EXPECT_EQ(command_line(ed), "");
    // An entry that is no command stays for correction.
    bind_key(ed, 7, ":Q");
    ed.press(VK_F8);
    EXPECT_EQ(ed.message(), MSG_INVALID_LINE_COMMAND);
    EXPECT_THAT(ed.screen_row(3), StartsWith("Q      -"));
}

TEST(Enter, ConfirmationSurvivesOnlyAnEnterThatAsksForIt) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // One command that runs, one that is refused and an empty line: the pending confirmation is
    // dropped after each of them.
    for (const char* typed : {"SCROLL 1", "NOPE", ""}) {
        ed.item()->itemFlags |= ITEM_CONFIRM_PENDING;
        set_command_line(ed, typed);
        ed.press(VK_RETURN);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_CONFIRM_PENDING) << typed;
    }
}

TEST(FunctionKeys, DefaultTexts) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // The index is the slot: the first twelve are the plain keys F1 to F12, the next twelve the
    // same keys with Shift. A null entry means that the key has no text.
    const char* expected[FUNCTION_KEY_COUNT] = {
        "RECALLBKWD", "SAVE", "END", ":TS", "RFIND", "RCHANGE", "LEFT", "RIGHT", "RINGL", "RINGR",
        "CRSR2TXT", "CRSR2CMD",
        "RECALLFWD", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr,
        "SG_PROF", "SD_PROF", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "REFRESH", nullptr,
    };
    for (int slot = 0; slot < FUNCTION_KEY_COUNT; ++slot) {
        const char* text = ed.state().functionKeys[slot];
        if (expected[slot]) {
            EXPECT_STREQ(text, expected[slot]) << "slot " << slot;
        } else {
            EXPECT_EQ(text, nullptr) << "slot " << slot;
        }
    }
}

TEST(FunctionKeys, KeyWithoutTextDoesNothing) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("SCROLL 4");
    // Shift+F2 is slot 13, which has no default text. The typed command is neither run nor
    // cleared.
    ed.press(VK_F2, MOD_SHIFT);
    EXPECT_EQ(command_line(ed), "SCROLL 4");
    EXPECT_EQ(ed.state().scrollAmount, 0);
}

TEST(FunctionKeys, CursorKeysMoveBetweenTextAndCommandRowAtOnce) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    // Seven presses cross the prefix area and two more reach text column 2, so F11 has to come
    // back to screen column 7 + 2 = 9.
    for (int i = 0; i < 9; ++i) ed.press(VK_RIGHT);
    ASSERT_EQ(ed.item()->cursorColumn, 2);
    ed.press(VK_F12);
    EXPECT_EQ(ed.cursor_row(), 1);
    ed.press(VK_F11);
    EXPECT_EQ(ed.cursor_row(), 3);
    EXPECT_EQ(ed.cursor_column(), 9);
}

TEST(Enter, CancelAllEndsTheProgramAtOnce) {
    EditorDriver ed{{"-E", fixture("abc\n"), fixture("def\n", "second.txt")}};
    // Changes stop END, but they do not stop CANCEL ALL, nor does the second item in the ring keep
    // the program running.
    ed.item()->itemFlags |= ITEM_MODIFIED;
    ed.type("CANCEL ALL!SAVE");
    ed.press(VK_RETURN);
    EXPECT_FALSE(ed.running());
    EXPECT_EQ(ed.exit_code(), 0);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
}

TEST(Enter, BusyTextShowsWhileCommandsRun) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ed.type("SCROLL 1");
    ed.state().displayFlags &= ~REDRAW_ALL;
    // The key is queued by hand and the loop stepped once, so that row 0 can be read after the
    // command has run and before the panel is drawn over the busy text.
    ed.console().events.push_back(key_down(VK_RETURN, 0, '\r'));
    // One turn of the loop carries out the Enter; the panel is not redrawn yet.
    ASSERT_TRUE(editor_step());
    EXPECT_THAT(ed.screen_row(0), EndsWith(" --------<< BUSY >>--------"));
}

}  // namespace
}  // namespace pled::test
