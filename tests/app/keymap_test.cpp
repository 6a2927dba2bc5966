// The key map: character codes typed with Alt, function-key slots, paging
// keys, Caps Lock, keypad +, the chords that do nothing, and pastes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/helpers.h"
#include "input/input_keys.h"

namespace pled::test {
namespace {

// Feeds made-up key and paste events to an editor opened on a small fixture, then reads back the
// text, cursor, messages and state they left. Where a test walks a table, each case opens an
// editor of its own, so no pending Alt number, message or scroll position reaches the next case.
// Row numbers follow from the screen: row 0 is the title, row 1 the command line and row 2 the Top
// Line, so before any scrolling line n stands on row n + 2.
constexpr uint32_t ALT = MOD_LEFT_ALT;

InputEvent alt_key(uint16_t key, uint32_t more = 0) { return key_down(key, ALT | more); }
// Relies on the virtual-key codes of the top-row digits being consecutive from VK_0, so `digit`
// must be 0 to 9.
InputEvent alt_digit(int digit) { return alt_key(static_cast<uint16_t>(VK_0 + digit)); }

TEST(AltCode, DigitsTypedWithAltGiveTheCharacterOfTheirCode) {
    struct Case {
        const char* what;
        std::vector<InputEvent> keys;
        std::string typed;
    };
    // The digits form a decimal number taken modulo 256: 6 and 5 give 65, "A"; 300 - 256 = 44 is a
    // comma; 201 is the byte C9. The cases that start over begin with a digit that would spoil the
    // result if it were kept: 3, 6, 5 would be 365, which wraps to 109, "m", instead of "A".
    const std::vector<Case> cases = {
        {"keypad 6 and 5 with Num Lock off", {alt_key(VK_RIGHT), alt_key(VK_CLEAR)}, "A"},
        {"top-row 6 and 5", {alt_digit(6), alt_digit(5)}, "A"},
        {"keypad * counts as 0", {alt_digit(6), alt_key(VK_MULTIPLY)}, "<"},
        {"a Num Lock keypad digit starts over",
         {alt_digit(3), alt_key(VK_NUMPAD5, MOD_NUM_LOCK), alt_digit(6), alt_digit(5)},
         "A"},
        {"an enhanced cursor key is no digit", {alt_digit(3), alt_key(VK_RIGHT, MOD_ENHANCED), alt_digit(6), alt_digit(5)}, "A"},
        {"Alt pressed again starts over", {alt_digit(9), alt_key(VK_MENU), alt_digit(6), alt_digit(5)}, "A"},
        {"256 wraps to 0 and types nothing", {alt_digit(2), alt_digit(5), alt_digit(6)}, ""},
        {"300 wraps to 44", {alt_digit(3), alt_digit(0), alt_digit(0)}, ","},
        {"Alt+Shift+3 starts no code", {alt_digit(6), alt_key(VK_0 + 3, MOD_SHIFT)}, ""},
        {"a code above 127 is typed as its byte", {alt_digit(2), alt_digit(0), alt_digit(1)}, "\xC9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The only line is empty, so its text afterwards is exactly what the chord typed.
        EditorDriver ed{{"-E", fixture("\n")}};
        cursor_to_line(ed, 1);
        alt_chord(ed, c.keys);
        EXPECT_EQ(ed.text_of_line(1), c.typed);
        // A number left behind would become the leading digits of the next Alt code.
        EXPECT_EQ(ed.state().altNumber, 0);
    }
}

TEST(AltCode, AltShiftThreeShowsTheCursorLineNumber) {
    EditorDriver ed{{"-E", fixture("a\nb\nc\nd\n")}};
    cursor_to_line(ed, 3);
    alt_chord(ed, {alt_digit(6), alt_key(VK_0 + 3, MOD_SHIFT)});
    EXPECT_EQ(ed.message(), MSG_CURSOR_LINE_NUMBER);
    EXPECT_THAT(ed.screen_row(0), testing::EndsWith("      3 :CURSOR LINE NUMBER"));
    EXPECT_EQ(ed.text_of_line(3), "c") << "no code was typed";
    EXPECT_EQ(ed.state().altNumber, 0);
}

TEST(AltCode, AltReleasedWithoutDigitsTypesNothing) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    // With no digits collected there is no code to type, neither for the empty chord nor for the
    // further release of Alt after it.
    alt_chord(ed, {});
    ed.release(VK_MENU);
    EXPECT_EQ(ed.text_of_line(1), "abc");
}

// Each slot runs RIGHT by its own number, so the column offset tells which ran.
TEST(FunctionKeys, ShiftAndCtrlChooseTheSlotAltDoesNot) {
    // Slots count from 0, so F3 is slot 2; Shift adds 12 (14) and Ctrl adds 24 (26). With both
    // held Shift wins, and Alt leaves the plain slot.
    struct Case {
        uint32_t modifiers;
        int slot;
    } const cases[] = {
        {0, 2}, {MOD_SHIFT, 14}, {MOD_LEFT_CTRL, 26}, {MOD_RIGHT_CTRL | MOD_SHIFT, 14}, {ALT, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EditorDriver ed{{"-E", fixture("abc\n")}};
        for (int slot : {2, 14, 26}) {
            // The slot's old text is let go before copy_text puts a new one in its place.
            release(ed.state().functionKeys[slot]);
            ASSERT_EQ(copy_text(("RIGHT " + std::to_string(slot)).c_str(), &ed.state().functionKeys[slot]), 0);
        }
        ed.press(VK_F1 + 2, c.modifiers);
        EXPECT_EQ(ed.item()->columnOffset, c.slot);
    }
}

TEST(PagingKeys, PgUpAndPgDnScrollWithHalfAndMaxVariants) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "L" + std::to_string(i) + "\n";
    struct Case {
        uint16_t key;
        uint32_t modifiers;
        bool fromTheEnd;
        const char* firstRow;
    } const cases[] = {
        {VK_NEXT, 0, false, "L21"},
        {VK_NEXT, MOD_SHIFT, false, "L10"},
        {VK_NEXT, MOD_LEFT_CTRL, false, "L80"},
        {VK_NEXT, MOD_LEFT_CTRL | MOD_SHIFT, false, "L80"},
        {VK_PRIOR, 0, true, "L59"},
        {VK_PRIOR, MOD_SHIFT, true, "L70"},
        {VK_PRIOR, MOD_RIGHT_CTRL, true, "===== Top Line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow);
        EditorDriver ed{{"-E", fixture(text)}};
        if (c.fromTheEnd) ed.press(VK_NEXT, MOD_LEFT_CTRL);
        ed.press(c.key, c.modifiers);
        // Skips the seven columns before the line's text and compares only as many characters as
        // the expected text has.
        EXPECT_EQ(ed.screen_row(2).substr(7, std::string(c.firstRow).size()), c.firstRow);
    }
}

TEST(KeyMap, EveryKeyButAModifierAloneClearsTheMessage) {
    struct Case {
        const char* what;
        InputEvent key;
        bool cleared;
    };
    const Case cases[] = {
        {"Shift alone", key_down(VK_SHIFT, MOD_SHIFT), false},
        {"Caps Lock alone", key_down(VK_CAPITAL, MOD_CAPS_LOCK), false},
        {"a key release", key_up(VK_RIGHT), false},
        {"an empty function key", key_down(VK_F2, MOD_SHIFT), true},
        {"an Alt chord that does nothing", key_down('Q', ALT), true},
        {"a cursor key", key_down(VK_RIGHT), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{"-E", fixture("abc\n")}};
        cursor_to_line(ed, 1);
        ed.state().messageId = MSG_STRING_NOT_FOUND;
        // Set along with the message because a key has to clear both or leave both; the cursor
        // line serves as any line that is not null.
        ed.item()->foundLine = ed.item()->cursorLine;
        ed.send(c.key);
        EXPECT_EQ(ed.message() == MSG_NONE, c.cleared);
        EXPECT_EQ(ed.item()->foundLine == nullptr, c.cleared);
    }
}

TEST(KeyMap, HeldMessageSurvivesKeys) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    // Held messages have a field apart from messageId, so typing, which clears an ordinary
    // message, must not touch this one.
    ed.state().heldMessageId = MSG_MOVE_COPY_PENDING;
    ed.type("x");
    EXPECT_EQ(ed.state().heldMessageId, MSG_MOVE_COPY_PENDING);
}

TEST(KeyMap, CapsLockChangesOnlyLetters) {
    // `produced` is the character that arrives with the key event and `typed` the one expected in
    // the text. They differ where Caps Lock acted on a key that is not a letter: the 1 key with
    // Shift arrives as "1" and has to be typed as "!".
    struct Case {
        const char* what;
        uint16_t key;
        uint32_t modifiers;
        char produced;
        char typed;
    };
    const Case cases[] = {
        {"Shift+1 gives !", VK_0 + 1, MOD_SHIFT, '1', '!'},
        {"Shift and the slash key give ?", VK_OEM_2, MOD_SHIFT, '/', '?'},
        {"the semicolon key without Shift gives its own character", VK_OEM_1, 0, ':', ';'},
        {"a letter keeps what Caps Lock made of it", VK_A, 0, 'A', 'A'},
        {"a keypad digit is kept", VK_NUMPAD5, MOD_NUM_LOCK, '5', '5'},
        {"a byte of a character without a key is kept", 0xE7, 0, '\xC3', '\xC3'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{"-E", fixture("\n")}};
        cursor_to_line(ed, 1);
        // Caps Lock is added here for all cases, so the table lists only the other modifiers.
        ed.press(c.key, c.modifiers | MOD_CAPS_LOCK, c.produced);
        EXPECT_EQ(ed.text_of_line(1), std::string(1, c.typed));
    }
}

TEST(KeyMap, KeypadPlusTypesWithNumLockAndMovesWithout) {
    EditorDriver ed{{"-E", fixture("abc\n    def\nghi\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_ADD, MOD_NUM_LOCK, '+');
    EXPECT_EQ(ed.text_of_line(1), "+bc");

    // Without Num Lock: the next line, at its indentation.
    ed.press(VK_ADD, 0, '+');
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(text_column(ed), 4);
    // The event still carried a "+", so the unchanged text shows that the key only moved the
    // cursor.
    EXPECT_EQ(ed.text_of_line(1), "+bc");

    // With Ctrl: the next line's prefix area.
    ed.press(VK_ADD, MOD_LEFT_CTRL, '+');
    EXPECT_EQ(ed.cursor_row(), 5);
    EXPECT_EQ(ed.cursor_column(), 0);
}

TEST(KeyMap, ChordsOutsideTheTablesChangeNothing) {
    // VK_CLEAR is here without Alt; with Alt held it is the keypad 5 of a character code.
    const InputEvent chords[] = {
        key_down('Q', ALT),           key_down('Q', MOD_LEFT_CTRL), key_down('W', ALT | MOD_SHIFT),
        key_down(VK_PAUSE),           key_down(VK_CLEAR),
    };
    for (const InputEvent& chord : chords) {
        SCOPED_TRACE(chord.virtualKey);
        EditorDriver ed{{"-E", fixture("abc\n")}};
        cursor_to_line(ed, 1);
        ed.send(chord);
        EXPECT_EQ(ed.text_of_line(1), "abc");
        EXPECT_EQ(ed.beeps(), 0);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
    }
}

TEST(KeyMap, AltUpAndDownGoToTheIndentation) {
    EditorDriver ed{{"-E", fixture("  one\n\n      three\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_DOWN, ALT | MOD_ENHANCED);  // a blank line takes the line before it
    EXPECT_EQ(ed.cursor_row(), 4);
    EXPECT_EQ(text_column(ed), 2);
    ed.press(VK_DOWN, ALT | MOD_ENHANCED);
    EXPECT_EQ(text_column(ed), 6);
    ed.press(VK_UP, ALT | MOD_ENHANCED);
    EXPECT_EQ(text_column(ed), 2);
}

TEST(Paste, OnTheCommandRowStopsAtTheFirstLineBreak) {
    // The cursor is not moved to a text line first, so the paste goes to the command row.
    EditorDriver ed{{"-E", fixture("abc\n")}};
    const std::string text = "DOWN 1\nDOWN 2\n";
    ed.send(paste_event(text));
    // The blank after the 1 shows that nothing of the second pasted line was joined on.
    EXPECT_EQ(ed.screen_row(1).substr(0, 14), "Cmd==> DOWN 1 ");
    EXPECT_EQ(ed.item()->firstShown, ed.item()->topLine);  // not carried out
}

TEST(Paste, InTheTextEachLineBreakStartsANewLine) {
    EditorDriver ed{{"-E", fixture("abc\nlast\n")}};
    cursor_to_line(ed, 1);
    ed.press(VK_END);
    // The length 10 is given because the text ends in a zero byte, which a plain literal would
    // lose. CR LF counts as one line break, so the three breaks add three lines to the two of the
    // file.
    const std::string text = std::string("12\r\n34\n\n5\x00", 10);
    ed.send(paste_event(text));
    EXPECT_EQ(ed.line_count(), 5);
    EXPECT_EQ(ed.text_of_line(1), "abc12");
    EXPECT_EQ(ed.text_of_line(2), "34");
    EXPECT_EQ(ed.text_of_line(3), "");
    EXPECT_EQ(ed.text_of_line(4), "5");
    EXPECT_EQ(ed.text_of_line(5), "last");
    EXPECT_EQ(ed.cursor_row(), 6);
    // The cursor stands right after the "5", so the zero byte took up no column.
    EXPECT_EQ(text_column(ed), 1);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
}

TEST(Paste, RefusedInBrowseModeWithOneMessage) {
    EditorDriver ed{{"-B", fixture("abc\n")}};
    cursor_to_line(ed, 1);
    const std::string text = "xyz\nmore";
    ed.send(paste_event(text));
    EXPECT_EQ(ed.text_of_line(1), "abc");
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.message(), MSG_NOT_OPTION_OF_BROWSE);
    // The paste holds eight characters over two lines, yet the refusal beeps once, not for each
    // character or line.
    EXPECT_EQ(ed.beeps(), 1);
}

}  // namespace
}  // namespace pled::test
