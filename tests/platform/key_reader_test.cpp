// The key stream over time: the wait for the rest of a sequence, character
// codes typed with Alt, bracketed pastes, the answers of the start, and the
// Linux console's modifier state.
#include "platform/posix/key_reader.h"
#include "platform/posix/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/key_events.h"

namespace pled {
namespace {

using test::drain;
using test::Ev;
using test::feed;
using test::pasted;
using test::up;

constexpr uint32_t ALT = MOD_LEFT_ALT;
const Ev kAltRelease = up(VK_MENU, 0, 0);

class KeyReaderTest : public testing::Test {
protected:
    void start(KeyReaderSetup setup = {}) { key_reader_start(reader, setup); }
    ReadStep step(int64_t now) { return key_reader_next(reader, now, &event); }
    KeyReader reader;
    InputEvent event{};
};

// ESCDELAY sets the lone ESC's wait; the sequences begun keep theirs.
TEST_F(KeyReaderTest, EscDelaySetsTheWaitOfALoneEsc) {
    const struct {
        const char* setting;
        int wait;
    } cases[] = {{"300", 300}, {"0", 0}, {"10000", 10000}, {nullptr, ESCAPE_WAIT_MS}, {"", ESCAPE_WAIT_MS},
                 {"-5", ESCAPE_WAIT_MS}, {"12ms", ESCAPE_WAIT_MS}, {"10001", ESCAPE_WAIT_MS},
                 {"99999999999", ESCAPE_WAIT_MS}};
    for (const auto& c : cases) EXPECT_EQ(escape_wait_from(c.setting), c.wait) << (c.setting ? c.setting : "unset");

    KeyReaderSetup setup;
    setup.escapeWaitMs = 300;
    start(setup);
    feed(reader, "\x1b", 100);
    ReadStep waiting = step(100 + ESCAPE_WAIT_MS);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.wakeAt, 400);
    ASSERT_TRUE(step(400).ready);
    EXPECT_EQ(test::ev_of(event), (Ev{VK_ESCAPE, 27, 0}));
    feed(reader, "\x1b[1;", 500);
    EXPECT_EQ(step(510).wakeAt, 500 + SEQUENCE_WAIT_MS);
}

TEST_F(KeyReaderTest, ALoneEscIsEscOnlyAfterAShortWait) {
    start();
    feed(reader, "\x1b", 100);
    ReadStep waiting = step(110);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.wakeAt, 100 + ESCAPE_WAIT_MS);
    ASSERT_TRUE(step(100 + ESCAPE_WAIT_MS).ready);
    EXPECT_EQ(test::ev_of(event), (Ev{VK_ESCAPE, 27, 0}));

    // The rest of a sequence that comes within the wait makes one key.
    feed(reader, "\x1b[1;", 200);
    EXPECT_FALSE(step(210).ready);
    feed(reader, "5A", 215);
    EXPECT_EQ(drain(reader, 216), (std::vector<Ev>{{VK_UP, 0, MOD_ENHANCED | MOD_LEFT_CTRL}}));
    EXPECT_EQ(step(217).wakeAt, -1);  // nothing more to wait for
}

TEST_F(KeyReaderTest, ASequenceBegunWaitsLongForItsRest) {
    start();
    // A paste mark whose rest comes later, as over a network, is still a paste.
    feed(reader, "\x1b[20", 100);
    const ReadStep waiting = step(140);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.wakeAt, 100 + SEQUENCE_WAIT_MS);
    feed(reader, "0~CANCEL\r\n", 400);
    feed(reader, PASTE_END_MARK, 420);
    EXPECT_EQ(drain(reader, 420), (std::vector<Ev>{pasted("CANCEL\r\n")}));

    // A sequence that never ends is dropped when the wait is over.
    feed(reader, "\x1b[1;", 1000);
    EXPECT_EQ(drain(reader, 1000 + SEQUENCE_WAIT_MS - 1), std::vector<Ev>{});
    EXPECT_EQ(drain(reader, 1000 + SEQUENCE_WAIT_MS), std::vector<Ev>{});
    feed(reader, "x", 3000);
    EXPECT_EQ(drain(reader, 3000), (std::vector<Ev>{{'X', 'x', 0}}));
}

TEST_F(KeyReaderTest, AStringGoesWholeHoweverItIsCutAndIsOverAtItsTimeOrLimit) {
    start();
    // Cut inside, and between the ESC and the backslash of its end.
    feed(reader, "a\x1b]11;rgb:00", 0);
    EXPECT_EQ(drain(reader, 0), (std::vector<Ev>{{'A', 'a', 0}}));
    feed(reader, "00/ff\x1b", 50);
    EXPECT_EQ(drain(reader, 60), std::vector<Ev>{});
    feed(reader, "\\b", 120);
    EXPECT_EQ(drain(reader, 120), (std::vector<Ev>{{'B', 'b', 0}}));

    // Never ended: what comes within its time is part of it, what comes
    // after is keys again.
    feed(reader, "\x1bP1$r", 1000);
    EXPECT_EQ(drain(reader, 1000), std::vector<Ev>{});
    feed(reader, "more", 1500);
    const ReadStep waiting = step(1500);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.wakeAt, 1000 + SEQUENCE_WAIT_MS);
    feed(reader, "c", 1000 + SEQUENCE_WAIT_MS);
    EXPECT_EQ(drain(reader, 1000 + SEQUENCE_WAIT_MS), (std::vector<Ev>{{'C', 'c', 0}}));

    // Longer than the limit: it is over there, and the byte after it is a key.
    feed(reader, "\x1b_", 5000);
    std::vector<Ev> events;
    for (size_t sent = 0; sent < CONTROL_STRING_LIMIT; sent += 1000) {
        feed(reader, std::string(std::min<size_t>(1000, CONTROL_STRING_LIMIT - sent), 'z'), 5000);
        for (const Ev& ev : drain(reader, 5000)) events.push_back(ev);
    }
    feed(reader, "d", 5000);
    for (const Ev& ev : drain(reader, 5000)) events.push_back(ev);
    EXPECT_EQ(events, (std::vector<Ev>{{'D', 'd', 0}}));
}

TEST_F(KeyReaderTest, WithoutReleasesTheAltCodeEndsAtTheNextKeyOrAfterASecond) {
    start();
    // Alt+6, Alt+5, then x: the code is typed before the x.
    feed(reader, "\x1b" "6\x1b" "5x", 0);
    EXPECT_EQ(drain(reader, 100),
              (std::vector<Ev>{{'6', '6', ALT}, {'5', '5', ALT}, kAltRelease, {'X', 'x', 0}}));

    // With nothing after the digits the release comes a second after the last one.
    feed(reader, "\x1b" "6", 1000);
    EXPECT_EQ(drain(reader, 1000), (std::vector<Ev>{{'6', '6', ALT}}));
    feed(reader, "\x1b" "5", 1500);
    EXPECT_EQ(drain(reader, 1500), (std::vector<Ev>{{'5', '5', ALT}}));
    const ReadStep waiting = step(2000);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.wakeAt, 1500 + ALT_CODE_WAIT_MS);
    EXPECT_EQ(drain(reader, 1500 + ALT_CODE_WAIT_MS), (std::vector<Ev>{kAltRelease}));
    EXPECT_EQ(drain(reader, 5000), std::vector<Ev>{});
}

TEST_F(KeyReaderTest, AltCodeDigitsAreTheDigitKeysAndTheKeypadWithoutNumLock) {
    const struct {
        const char* name;
        std::string bytes;
        bool digit;
    } cases[] = {
        {"digit row", "\x1b" "7", true},
        {"keypad 5 without Num Lock", "\x1b[1;3E", true},
        {"keypad Home without Num Lock", "\x1b\x1b[1~", false},  // the same bytes as the cursor block's Home
        {"cursor block Up", "\x1b[1;3A", false},
        {"Alt+Shift+3", "\x1b#", false},
        {"keypad digit with Num Lock", "\x1b\x1bOw", false},
    };
    KeyReaderSetup setup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // After Alt+1, the key either goes on with the code or ends it.
        const std::vector<Ev> events = test::events_of("\x1b" "1" + c.bytes, setup);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[1] == kAltRelease, !c.digit) << testing::PrintToString(events);
    }
    // Shift or Ctrl pressed alone, as the keyboard protocol reports them, do not end it.
    setup.mode.keyboardFlags = KEYBOARD_DISAMBIGUATE | KEYBOARD_ALL_KEYS;
    EXPECT_EQ(test::events_of("\x1b[54;3u\x1b[57441;4u\x1b[53;3u\x1b[57442;7u\x1b[120u", setup),
              (std::vector<Ev>{{'6', '6', ALT},
                               {VK_SHIFT, 0, ALT | MOD_SHIFT},
                               {'5', '5', ALT},
                               {VK_CONTROL, 0, ALT | MOD_LEFT_CTRL},
                               kAltRelease,
                               {'X', 'x', 0}}));
}

TEST_F(KeyReaderTest, RealReleasesArePassedAndNoneIsMadeUp) {
    KeyReaderSetup setup;
    setup.mode.keyboardFlags = KEYBOARD_FLAGS_WANTED;
    setup.reportsReleases = true;
    start(setup);
    // Alt down, 6, 5 (each with its release), x while Alt is still down, Alt up.
    feed(reader, "\x1b[57443;3u\x1b[54;3u\x1b[54;3:3u\x1b[53;3u\x1b[120;3u\x1b[57443;1:3u", 0);
    EXPECT_EQ(drain(reader, 5000), (std::vector<Ev>{{VK_MENU, 0, ALT},
                                                    {'6', '6', ALT},
                                                    up('6', '6', ALT),
                                                    {'5', '5', ALT},
                                                    {'X', 'x', ALT},
                                                    up(VK_MENU, 0, 0)}));
}

TEST_F(KeyReaderTest, APasteIsOneEventOfItsBytes) {
    start();
    const std::string text = "first\r\nsecond \x1b[A\tthird\n";
    feed(reader, std::string("a") + PASTE_BEGIN_MARK + text + PASTE_END_MARK + "b", 0);
    EXPECT_EQ(drain(reader, 0), (std::vector<Ev>{{'A', 'a', 0}, pasted(text), {'B', 'b', 0}}));

    // Split anywhere, the end mark too, it is still one paste; an Alt code
    // pending before it is typed first.
    feed(reader, "\x1b" "6", 100);
    feed(reader, std::string(PASTE_BEGIN_MARK) + "one \x1b", 100);
    EXPECT_EQ(drain(reader, 100), (std::vector<Ev>{{'6', '6', ALT}, kAltRelease}));
    feed(reader, "[20", 110);
    EXPECT_EQ(drain(reader, 5000), std::vector<Ev>{});  // a paste waits for its end however long
    feed(reader, "1", 120);
    feed(reader, "~two", 130);
    EXPECT_EQ(drain(reader, 130), (std::vector<Ev>{pasted("one "), {'T', 't', 0}, {'W', 'w', 0}, {'O', 'o', 0}}));

    // A paste bigger than the reader's buffer.
    std::string big(20000, 'x');
    big[7777] = '\n';
    feed(reader, PASTE_BEGIN_MARK, 200);
    std::vector<Ev> events;
    for (size_t at = 0; at < big.size(); at += 1000) {
        feed(reader, big.substr(at, 1000), 200);
        for (const Ev& ev : drain(reader, 200)) events.push_back(ev);
    }
    feed(reader, PASTE_END_MARK, 200);
    for (const Ev& ev : drain(reader, 200)) events.push_back(ev);
    EXPECT_EQ(events, (std::vector<Ev>{pasted(big)}));
}

TEST_F(KeyReaderTest, TheAnswersOfTheStartAreTakenOutAndKeysStay) {
    start();
    feed(reader, "a\x1b[?31u\x1b[Bb\x1b[?62;22c\x1b[", 0);
    key_reader_take_answers(reader);
    EXPECT_EQ(reader.keyboardFlagsAnswer, 31);
    EXPECT_TRUE(reader.deviceAnswered);
    feed(reader, "C", 1);
    EXPECT_EQ(drain(reader, 500),
              (std::vector<Ev>{{'A', 'a', 0}, {VK_DOWN, 0, MOD_ENHANCED}, {'B', 'b', 0}, {VK_RIGHT, 0, MOD_ENHANCED}}));
}

uint32_t fake_console_state(void* context) { return *static_cast<uint32_t*>(context); }

TEST_F(KeyReaderTest, OnTheLinuxConsoleTheConsoleTellsModifiersAndLocks) {
    uint32_t state = 0;
    KeyReaderSetup setup;
    setup.consoleState = fake_console_state;
    setup.context = &state;
    const struct {
        const char* name;
        uint32_t state;
        std::string bytes;
        Ev event;
    } cases[] = {
        {"Ctrl+Left", MOD_LEFT_CTRL | MOD_NUM_LOCK, "\x1b[D", {VK_LEFT, 0, MOD_ENHANCED | MOD_LEFT_CTRL | MOD_NUM_LOCK}},
        {"Ctrl+F1", MOD_LEFT_CTRL, "\x1b[[A", {VK_F1, 0, MOD_LEFT_CTRL}},
        {"Shift+F1 comes as F11", MOD_SHIFT, "\x1b[23~", {VK_F1, 0, MOD_SHIFT}},
        {"Shift+F2 comes as F12", MOD_SHIFT, "\x1b[24~", {VK_F1 + 1, 0, MOD_SHIFT}},
        {"F11", 0, "\x1b[23~", {VK_F1 + 10, 0, 0}},
        {"Alt+Up", MOD_LEFT_ALT, "\x1b[A", {VK_UP, 0, MOD_ENHANCED | MOD_LEFT_ALT}},
        {"Caps Lock", MOD_CAPS_LOCK, "1", {'1', '1', MOD_CAPS_LOCK}},
        {"Ctrl+H is no Ctrl+Backspace", MOD_LEFT_CTRL, "\x08", {VK_BACK, 8, 0}},
        {"Num Lock off", 0, "\x1bOk", {VK_ADD, '+', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state = c.state;
        EXPECT_EQ(test::events_of(c.bytes, setup), std::vector<Ev>{c.event});
    }
}

}  // namespace
}  // namespace pled
