// The key words of the keyboard BIOS and what the DOS program does with them.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/dos_driver.h"
#include "platform/dos/keys.h"

namespace pled::test {
namespace {

constexpr uint8_t SHIFT = shift::SHIFT;
constexpr uint8_t CTRL = shift::CTRL;
constexpr uint8_t ALT = shift::ALT;
constexpr uint8_t NUM = shift::NUM_LOCK;
constexpr uint16_t NOTHING = 0;  // a key that only clears the message

struct KeyCase {
    uint16_t word;
    uint8_t shift;
    uint16_t virtualKey;  // as the key map takes it
    uint32_t modifiers;   // MOD_ENHANCED left out
    uint8_t character;
};

constexpr uint32_t S = MOD_SHIFT;
constexpr uint32_t C = MOD_LEFT_CTRL;
constexpr uint32_t A = MOD_LEFT_ALT;

// Every row of the table, in its order.
constexpr KeyCase kKeys[] = {
    {0x0F09, SHIFT, VK_TAB, S, 9},            // Tab with the shift byte
    {0x011B, 0, VK_ESCAPE, 0, 27},
    {0x0E08, 0, VK_BACK, 0, 8},
    {0x0E7F, CTRL, VK_BACK, C, 8},            // Ctrl+Backspace
    {0x1205, CTRL, 'E', C, 5},                // erase to the end
    {0x1C0D, 0, VK_RETURN, 0, 13},
    {0xE00D, 0, VK_RETURN, 0, 13},            // the keypad's Enter
    {0x2C1A, CTRL, 'Z', C, 0x1A},             // erase and go to the next line
    {0x2D18, CTRL, 'F', A, 0},                // Ctrl+X cuts as Alt+F
    {0x2E03, CTRL, 'C', A, 0},                // Ctrl+C copies as Alt+C
    {0x2F16, CTRL, 'P', A, 0},                // Ctrl+V pastes as Alt+P
    {0x2F16, CTRL | SHIFT, 'P', A | S, 0},    // with the Shift variant
    {0x1E01, CTRL, NOTHING, 0, 0},            // any other Ctrl key
    {0x1C0A, CTRL, NOTHING, 0, 0},            // Ctrl+Enter among them
    {0x001A, 0, NOTHING, 0, 0},               // character 1Ah
    {0x1E61, 0, VK_OEM_102, 0, 'a'},          // a character is typed as it came
    {0x1E41, SHIFT, VK_OEM_102, S, 'A'},
    {0x0082, ALT, VK_OEM_102, 0, 0x82},       // entered with Alt and the keypad
    {0x48E0, SHIFT, VK_UP, S, 0},             // the cursor keys take the shift byte
    {0x4800, 0, VK_UP, 0, 0},
    {0x8DE0, CTRL, VK_UP, C, 0},
    {0x9800, ALT, VK_UP, A, 0},
    {0x50E0, 0, VK_DOWN, 0, 0},
    {0x91E0, CTRL, VK_DOWN, C, 0},
    {0xA000, ALT, VK_DOWN, A, 0},
    {0x4BE0, SHIFT, VK_LEFT, S, 0},
    {0x73E0, CTRL, VK_LEFT, C, 0},
    {0x4DE0, 0, VK_RIGHT, 0, 0},
    {0x74E0, CTRL, VK_RIGHT, C, 0},
    {0x47E0, 0, VK_HOME, 0, 0},
    {0x77E0, CTRL, VK_HOME, C, 0},
    {0x4FE0, 0, VK_END, 0, 0},
    {0x75E0, CTRL, VK_END, C, 0},
    {0x49E0, SHIFT, VK_PRIOR, S, 0},
    {0x84E0, CTRL, VK_PRIOR, C, 0},
    {0x51E0, 0, VK_NEXT, 0, 0},
    {0x76E0, CTRL, VK_NEXT, C, 0},
    {0x52E0, 0, VK_INSERT, 0, 0},
    {0x53E0, 0, VK_DELETE, 0, 0},
    {0x0F00, SHIFT, VK_TAB, S, 0},            // Shift+Tab
    {0x9000, CTRL, VK_ADD, C, 0},             // Ctrl with the keypad's plus
    {0x3B00, 0, VK_F1, 0, 0},                 // slot 0
    {0x4400, 0, VK_F10, 0, 0},                // slot 9
    {0x8500, 0, VK_F11, 0, 0},                // slot 10
    {0x8600, 0, VK_F12, 0, 0},                // slot 11
    {0x5400, SHIFT, VK_F1, S, 0},             // slot 12
    {0x5D00, SHIFT, VK_F10, S, 0},            // slot 21
    {0x8700, SHIFT, VK_F11, S, 0},            // slot 22
    {0x8800, SHIFT, VK_F12, S, 0},            // slot 23
    {0x5E00, CTRL, VK_F1, C, 0},              // slot 24
    {0x6000, CTRL | SHIFT, VK_F3, C, 0},      // Ctrl+Shift+F3: the BIOS gives Ctrl's code, slot 26
    {0x6700, CTRL, VK_F10, C, 0},             // slot 33
    {0x8900, CTRL, VK_F11, C, 0},             // slot 34
    {0x8A00, CTRL, VK_F12, C, 0},             // slot 35
    {0x6A00, ALT, NOTHING, 0, 0},             // Alt+F3 does nothing
    {0x8B00, ALT, NOTHING, 0, 0},             // Alt+F11 too
    {0x3200, ALT | SHIFT, 'M', A | S, 0},     // mark, with the shift byte
    {0x1600, ALT, 'U', A, 0},
    {0x2E00, ALT, 'C', A, 0},
    {0x2100, ALT, 'F', A, 0},
    {0x2F00, ALT, 'V', A, 0},
    {0x2000, ALT, 'D', A, 0},
    {0x3000, ALT, 'B', A, 0},
    {0x1900, ALT | SHIFT, 'P', A | S, 0},     // the pastes take the shift byte
    {0x1800, ALT, 'O', A, 0},
    {0x1700, ALT, 'I', A, 0},
    {0x7A00, ALT | SHIFT, '3', A | S, 0},     // Alt+Shift+3: LINENUM
    {0x7A00, ALT, NOTHING, 0, 0},             // without Shift, nothing
    {0x9B00, ALT, NOTHING, 0, 0},             // any other extended key
    {0x0000, 0, NOTHING, 0, 0},               // the word of Ctrl-Break
};

TEST(DosKeys, EveryKeyWordBecomesTheEventOfItsAction) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(testing::Message() << std::hex << "word " << c.word << " shift " << int{c.shift});
        const InputEvent event = event_of_key_word(c.word, c.shift);
        EXPECT_EQ(event.kind, EVENT_KEY);
        EXPECT_TRUE(event.keyDown);
        EXPECT_EQ(event.virtualKey, c.virtualKey);
        EXPECT_EQ(event.modifiers & ~static_cast<uint32_t>(MOD_ENHANCED), c.modifiers);
        if (c.virtualKey != NOTHING) {
            EXPECT_EQ(event.character, c.character);
        }
    }
}

// The keypad's plus goes to the next line when Shift and Num Lock agree.
TEST(DosKeys, TheKeypadPlusGoesToTheNextLineOrTypesAPlus) {
    struct PlusCase {
        uint8_t shift;
        bool typesPlus;
    };
    for (const PlusCase& c : {PlusCase{0, false}, PlusCase{NUM, true}, PlusCase{SHIFT, true},
                              PlusCase{SHIFT | NUM, false}}) {
        SCOPED_TRACE(int{c.shift});
        DosFolder folder;
        folder.write("a.txt", "one\ntwo\n");
        DosDriver ed(folder, {"a.txt"});
        ed.key(0x4E2B, c.shift);
        EXPECT_STREQ(editor.commandLine, c.typesPlus ? "+" : "");
        // The next line from the command row is the first row of the text.
        EXPECT_EQ(pc::cursor_row(), c.typesPlus ? 1 : 2);
    }
}

// A file whose function keys run commands no table has: the command stays
// on the command row, naming its slot.
std::string slot_profile() {
    std::string profile;
    for (int n = 1; n <= 12; ++n) {
        profile += "FKEY" + std::to_string(n) + "=SLOT" + std::to_string(n - 1) + "\n";
        profile += "SFKEY" + std::to_string(n) + "=SLOT" + std::to_string(n + 11) + "\n";
        profile += "CFKEY" + std::to_string(n) + "=SLOT" + std::to_string(n + 23) + "\n";
    }
    return profile;
}

TEST(DosKeys, FunctionKeysRunTheirSlotsAndAltWithThemNothing) {
    struct SlotCase {
        uint16_t word;
        uint8_t shift;
        const char* commandRow;
    };
    constexpr SlotCase kSlots[] = {
        {0x3D00, 0, "SLOT2"},  {0x5600, SHIFT, "SLOT14"}, {0x6000, CTRL | SHIFT, "SLOT26"},
        {0x8A00, CTRL, "SLOT35"}, {0x6A00, ALT, ""},
    };
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.commandRow);
        DosFolder folder;
        folder.write("a.txt", "one\n");
        folder.write("PLED-Dir", slot_profile());
        DosDriver ed(folder, {"a.txt"});
        ed.key(c.word, c.shift);
        EXPECT_STREQ(editor.commandLine, c.commandRow);
    }
}

TEST(DosKeys, AKeyWithoutActionTakesTheMessageAway) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("NOSUCHCOMMAND");
    ASSERT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    ed.key(0x1E01, CTRL);
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_STREQ(editor.commandLine, "NOSUCHCOMMAND");
}

TEST(DosKeys, CtrlCCopiesAndCtrlVPastes) {
    DosFolder folder;
    folder.write("a.txt", "first\n");
    DosDriver ed(folder, {"a.txt"});
    ed.type("hello world");
    ed.key(word::HOME);
    ed.key(0x3200, ALT);  // Alt+M: the mark begins
    for (int i = 0; i < 4; ++i) ed.key(word::RIGHT);
    ed.key(0x3200, ALT);  // and ends
    ed.key(0x2E03, CTRL);  // Ctrl+C: copy
    ASSERT_NE(editor.clipboard, nullptr);
    EXPECT_STREQ(editor.clipboard, "hello");
    ed.key(word::END);
    ed.key(0x2F16, CTRL);  // Ctrl+V: paste
    EXPECT_STREQ(editor.commandLine, "hello worldhello");
}

TEST(DosKeys, ACharacterEnteredByItsCodeIsTyped) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.key(0x0082);
    EXPECT_STREQ(editor.commandLine, "\x82");
}

TEST(DosKeys, AltShiftThreeShowsTheLineNumber) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.key(0x7A00, ALT | SHIFT);
    EXPECT_EQ(ed.message(), MSG_CURSOR_LINE_NUMBER);
}

}  // namespace
}  // namespace pled::test
