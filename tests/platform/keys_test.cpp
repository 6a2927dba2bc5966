// What the keys of each terminal family send, and the key events they give.
#include "platform/posix/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/key_reader.h"
#include "platform/key_events.h"

namespace pled {
namespace {

using test::Ev;
using test::up;

constexpr uint32_t ENH = MOD_ENHANCED;
constexpr uint32_t SH = MOD_SHIFT;
constexpr uint32_t ALT = MOD_LEFT_ALT;
constexpr uint32_t CTL = MOD_LEFT_CTRL;
constexpr uint32_t NUM = MOD_NUM_LOCK;

KeyboardMode legacy() { return KeyboardMode{}; }
KeyboardMode protocol() { return KeyboardMode{KEYBOARD_FLAGS_WANTED}; }

struct FamilyCase {
    const char* family;
    std::string bytes;
    KeyboardMode mode;
    std::vector<Ev> events;
};

TEST(KeyDecoder, EachTerminalFamilysBytesGiveThePcKeys) {
    const FamilyCase cases[] = {
        // Plain bytes in raw mode.
        {"plain", "a", legacy(), {{'A', 'a', 0}}},
        {"plain", "Z", legacy(), {{'Z', 'Z', SH}}},
        {"plain", "7#", legacy(), {{'7', '7', 0}, {'3', '#', SH}}},
        {"plain", ";:|\"", legacy(),
         {{VK_OEM_1, ';', 0}, {VK_OEM_1, ':', SH}, {VK_OEM_5, '|', SH}, {VK_OEM_7, '"', SH}}},
        {"plain", " \r\t", legacy(), {{VK_SPACE, ' ', 0}, {VK_RETURN, 13, 0}, {VK_TAB, 9, 0}}},
        // Backspace as DEL or BS; BS is also Ctrl+H, so never Ctrl+Backspace.
        {"plain", "\x7f\x08", legacy(), {{VK_BACK, 8, 0}, {VK_BACK, 8, 0}}},
        {"plain", "\x03\x1a", legacy(), {{'C', 3, CTL}, {'Z', 26, CTL}}},
        // The bytes of a UTF-8 character, each typed as it came.
        {"plain", "\xc3\xa9", legacy(), {{VK_PACKET, 0xC3, 0}, {VK_PACKET, 0xA9, 0}}},

        // Alt as ESC before the key.
        {"ESC-Alt", "\x1bx", legacy(), {{'X', 'x', ALT}}},
        {"ESC-Alt", "\x1b#", legacy(), {{'3', '#', ALT | SH}}},
        {"ESC-Alt", "\x1b\x1b[A", legacy(), {{VK_UP, 0, ENH | ALT}}},
        {"ESC-Alt", "\x1b\x1b", legacy(), {{VK_ESCAPE, 27, 0}, {VK_ESCAPE, 27, 0}}},

        // xterm: CSI and SS3 with the ;mod parameter.
        {"xterm", "\x1b[A\x1bOB", legacy(), {{VK_UP, 0, ENH}, {VK_DOWN, 0, ENH}}},
        {"xterm", "\x1b[1;3A\x1b[1;5D\x1b[1;2C", legacy(),
         {{VK_UP, 0, ENH | ALT}, {VK_LEFT, 0, ENH | CTL}, {VK_RIGHT, 0, ENH | SH}}},
        {"xterm", "\x1b[H\x1b[F\x1b[1~\x1b[4~", legacy(),
         {{VK_HOME, 0, ENH}, {VK_END, 0, ENH}, {VK_HOME, 0, ENH}, {VK_END, 0, ENH}}},
        {"xterm", "\x1b[2~\x1b[3;5~\x1b[5~\x1b[6;2~", legacy(),
         {{VK_INSERT, 0, ENH}, {VK_DELETE, 0, ENH | CTL}, {VK_PRIOR, 0, ENH}, {VK_NEXT, 0, ENH | SH}}},
        {"xterm", "\x1bOP\x1bOQ\x1b[1;2R\x1b[1;5S", legacy(),
         {{VK_F1, 0, 0}, {VK_F1 + 1, 0, 0}, {VK_F1 + 2, 0, SH}, {VK_F1 + 3, 0, CTL}}},
        {"xterm", "\x1b[15~\x1b[17;5~\x1b[21~\x1b[24;6~", legacy(),
         {{VK_F1 + 4, 0, 0}, {VK_F1 + 5, 0, CTL}, {VK_F1 + 9, 0, 0}, {VK_F12, 0, CTL | SH}}},
        {"xterm", "\x1bO2P\x1b[Z\x1b[1;9A", legacy(), {{VK_F1, 0, SH}, {VK_TAB, 9, SH}, {VK_UP, 0, ENH | ALT}}},
        // The keypad in application mode, and its 5 without Num Lock.
        {"keypad", "\x1bOr\x1bOk\x1bOj\x1bOM", legacy(),
         {{VK_NUMPAD0 + 2, '2', NUM}, {VK_ADD, '+', NUM}, {VK_MULTIPLY, '*', NUM}, {VK_RETURN, 13, ENH}}},
        {"keypad", "\x1b[E\x1b[1;3E", legacy(), {{VK_CLEAR, 0, 0}, {VK_CLEAR, 0, ALT}}},

        // The Linux console: F1-F5, Shift+F3 to Shift+F10 as F13 to F20, keypad 5.
        {"linux", "\x1b[[A\x1b[[E\x1b[25~\x1b[34~\x1b[G", legacy(),
         {{VK_F1, 0, 0}, {VK_F1 + 4, 0, 0}, {VK_F1 + 2, 0, SH}, {VK_F1 + 9, 0, SH}, {VK_CLEAR, 0, 0}}},

        // xterm's modifyOtherKeys.
        {"modifyOtherKeys", "\x1b[27;5;99~\x1b[27;3;120~", legacy(), {{'C', 3, CTL}, {'X', 'x', ALT}}},
        {"modifyOtherKeys", "\x1b[27;5;127~\x1b[27;5;13~", legacy(), {{VK_BACK, 8, CTL}, {VK_RETURN, 13, CTL}}},
        {"modifyOtherKeys", "\x1b[27;6;33~\x1b[27;4;35~", legacy(), {{'1', 0, CTL | SH}, {'3', '#', ALT | SH}}},
        {"modifyOtherKeys", "\x1b[27;5;49~", legacy(), {{'1', 0, CTL}}},

        // CSI key;mod u, as tmux sends its extended keys.
        {"tmux", "\x1b[97;5u\x1b[9;5u\x1b[13;2u\x1b[127;5u", legacy(),
         {{'A', 1, CTL}, {VK_TAB, 9, CTL}, {VK_RETURN, 13, SH}, {VK_BACK, 8, CTL}}},
        {"tmux", "\x1b[65;6u\x1b[104;5u", legacy(), {{'A', 1, CTL | SH}, {'H', 8, CTL}}},

        // The keyboard protocol: text, shifted keys, releases, locks.
        {"kitty", "\x1b[97;;97u\x1b[97;1:3u", protocol(), {{'A', 'a', 0}, up('A', 'a', 0)}},
        {"kitty", "\x1b[97:65;2;65u", protocol(), {{'A', 'A', SH}}},
        {"kitty", "\x1b[49;2u", protocol(), {{'1', '!', SH}}},  // no text: the US layout's
        {"kitty", "\x1b[97;65u", protocol(), {{'A', 'A', MOD_CAPS_LOCK}}},
        {"kitty", "\x1b[97;5u\x1b[97;3u", protocol(), {{'A', 1, CTL}, {'A', 'a', ALT}}},
        {"kitty", "\x1b[233;;233u", protocol(), {{VK_PACKET, 0xC3, 0}, {VK_PACKET, 0xA9, 0}}},
        {"kitty", "\x1b[113;;8364u", protocol(),
         {{'Q', 0xE2, 0}, {VK_PACKET, 0x82, 0}, {VK_PACKET, 0xAC, 0}}},  // AltGr+q on a German layout
        {"kitty", "\x1b[57443;3u\x1b[57443;1:3u\x1b[57441;2u\x1b[57449;3u", protocol(),
         {{VK_MENU, 0, ALT}, up(VK_MENU, 0, 0), {VK_SHIFT, 0, SH}, {VK_MENU, 0, ALT | ENH}}},
        {"kitty", "\x1b[57405;129u\x1b[57418u\x1b[57413u\x1b[57413;129u", protocol(),
         {{VK_NUMPAD0 + 6, '6', NUM}, {VK_RIGHT, 0, 0}, {VK_ADD, '+', 0}, {VK_ADD, '+', NUM}}},
        {"kitty", "\x1b[1;1:3A\x1b[1;5:2D\x1b[13~\x1b[27u\x1b[13u", protocol(),
         {up(VK_UP, 0, ENH), {VK_LEFT, 0, ENH | CTL}, {VK_F1 + 2, 0, 0}, {VK_ESCAPE, 27, 0}, {VK_RETURN, 13, 0}}},
        {"kitty", "\x1b[24;129~\x1b[1;129P", protocol(), {{VK_F12, 0, NUM}, {VK_F1, 0, NUM}}},
        // Super and Hyper chords belong to the desktop.
        {"kitty", "\x1b[97;9u\x1b[1;17A", protocol(), {}},

        // Alt with a UTF-8 character is one chord of the whole character;
        // a lead byte alone is a character of its own, a broken one goes.
        {"ESC-Alt", "\x1b\xc3\xa9x", legacy(), {{VK_PACKET, 0xC3, ALT}, {VK_PACKET, 0xA9, ALT}, {'X', 'x', 0}}},
        {"ESC-Alt", "\x1b\xe2\x82\xac", legacy(),
         {{VK_PACKET, 0xE2, ALT}, {VK_PACKET, 0x82, ALT}, {VK_PACKET, 0xAC, ALT}}},
        {"ESC-Alt", "\x1b\xe9x", legacy(), {{VK_PACKET, 0xE9, ALT}, {'X', 'x', 0}}},
        {"ESC-Alt", "\x1b\xe2\x82x\x1b\xc0\x80x\x1b\xc3", legacy(), {{'X', 'x', 0}, {'X', 'x', 0}}},

        // Strings the editor did not ask for go whole, up to BEL or ESC \.
        {"string", "\x1b]11;rgb:0000/0000/0000\x07x", legacy(), {{'X', 'x', 0}}},
        {"string", "\x1bP1$r0m\x1b\\x\x1b_Gi=1;OK\x1b\\\x1b^note\x07\x1bXsos \xc3\xa9\x1b\\x", legacy(),
         {{'X', 'x', 0}, {'X', 'x', 0}}},
        // Cut off: by an ESC that begins the next key, by a control byte
        // (itself a key), or by the end of the bytes.
        {"string", "\x1b]0;cut\x1b[Ax\x1bPq#0\r", legacy(), {{VK_UP, 0, ENH}, {'X', 'x', 0}, {VK_RETURN, 13, 0}}},
        {"string", "\x1b]0;never ended", legacy(), {}},
        // Alone, or before what cannot begin a string, ESC and the
        // introducer are Alt with its character.
        {"string", "\x1bP", legacy(), {{'P', 'P', SH | ALT}}},
        {"string", "\x1b]\x1b[A\x1b_\r\x1bX\x1b", legacy(),
         {{VK_OEM_6, ']', ALT}, {VK_UP, 0, ENH}, {VK_OEM_MINUS, '_', SH | ALT}, {VK_RETURN, 13, 0},
          {'X', 'X', SH | ALT}, {VK_ESCAPE, 27, 0}}},

        // Unknown and malformed sequences go whole, never as text.
        {"unknown", "\x1b[99~x", legacy(), {{'X', 'x', 0}}},
        {"unknown", "\x1b[<0;5;7Mx", legacy(), {{'X', 'x', 0}}},      // a mouse report
        {"unknown", "\x1b[24;80Rx", legacy(), {{'X', 'x', 0}}},      // a cursor position report
        {"unknown", "\x1b[2$~x\x1b[1;2?Ax", legacy(), {{'X', 'x', 0}, {'X', 'x', 0}}},
        {"unknown", "\x1b[12\x1b[A", legacy(), {{VK_UP, 0, ENH}}},  // cut by the next ESC
        {"unknown", "\x1bOzx\x1b[[Zx", legacy(), {{'X', 'x', 0}, {'X', 'x', 0}}},
        {"unknown", "\x1bO1;2Px\x1bO $Px", legacy(), {{'X', 'x', 0}, {'X', 'x', 0}}},  // SS3 with parameters
        {"unknown", "\x1b[1$2~x\x1b[>1 2;3qx", legacy(), {{'X', 'x', 0}, {'X', 'x', 0}}},  // parameters after intermediates
        // ESC [ or ESC O before a byte that cannot go on with a sequence: Alt with [ or O.
        {"unknown", "\x1b[\x1b[B\x1bO\r", legacy(),
         {{VK_OEM_4, '[', ALT}, {VK_DOWN, 0, ENH}, {'O', 'O', SH | ALT}, {VK_RETURN, 13, 0}}},
        {"unknown", "\x1b[?1;2c\x1b[?31u\x1b[>1;2c\x1b[201~", legacy(), {}},  // answers and a stray end mark
        {"unknown", "\x1b[1;5", legacy(), {}},                                 // cut off at the end
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << testing::PrintToString(c.bytes));
        KeyReaderSetup setup;
        setup.mode = c.mode;
        setup.reportsReleases = true;  // no made-up Alt releases here
        EXPECT_EQ(test::events_of(c.bytes, setup), c.events);
    }
}

// What a key sends alone waits briefly; a sequence begun waits long.
TEST(KeyDecoder, ASequenceCutOffWaitsForItsRest) {
    const struct {
        const char* start;
        int wait;
    } cases[] = {
        {"\x1b", ESCAPE_WAIT_MS},         {"\x1b\x1b", ESCAPE_WAIT_MS},   {"\x1bO", ESCAPE_WAIT_MS},
        {"\x1bP", ESCAPE_WAIT_MS},        {"\x1b]\x1b", ESCAPE_WAIT_MS},  {"\x1b\x1bO", ESCAPE_WAIT_MS},
        {"\x1b[", SEQUENCE_WAIT_MS},      {"\x1b[20", SEQUENCE_WAIT_MS},  {"\x1b[1;5", SEQUENCE_WAIT_MS},
        {"\x1bO2", SEQUENCE_WAIT_MS},     {"\x1b[[", SEQUENCE_WAIT_MS},   {"\x1b\x1b[1", SEQUENCE_WAIT_MS},
        {"\x1b\xe2\x82", SEQUENCE_WAIT_MS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.start)));
        const KeyDecoding decoding =
            decode_key(reinterpret_cast<const uint8_t*>(c.start), std::char_traits<char>::length(c.start), false);
        EXPECT_EQ(decoding.kind, DECODED_INCOMPLETE);
        EXPECT_EQ(decoding.consumed, 0u);
        EXPECT_EQ(decoding.wait, c.wait);
    }
}

TEST(KeyDecoder, KeyCharacterIsTheUnshiftedUsCharacter) {
    const struct {
        uint16_t key;
        char character;
    } cases[] = {
        {'Q', 'q'}, {'5', '5'}, {VK_OEM_1, ';'}, {VK_OEM_PLUS, '='}, {VK_OEM_2, '/'},
        {VK_OEM_7, '\''}, {VK_OEM_102, '\\'}, {VK_NUMPAD0 + 7, '7'}, {VK_ADD, '+'},
        {VK_SPACE, ' '}, {VK_F1, 0}, {VK_LEFT, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(us_key_character(c.key), c.character) << c.key;
}

}  // namespace
}  // namespace pled
