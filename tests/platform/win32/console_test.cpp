// The console of pled32 on the Windows console, above a console of plain
// values: how it opens, fails, draws, follows the window and gives the
// console away and back.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_console_api.h"
#include "platform/win32/console_records.h"

namespace pled {
namespace {

namespace fake = wincon::fake;

wincon::Record buffer_size(int columns, int rows) {
    wincon::Record record{};
    record.kind = wincon::RECORD_BUFFER_SIZE;
    record.columns = columns;
    record.rows = rows;
    return record;
}

wincon::Record other() {
    wincon::Record record{};
    record.kind = wincon::RECORD_OTHER;
    return record;
}

wincon::Record key_down(uint16_t vk, uint8_t character, uint32_t state, uint16_t repeats = 1) {
    wincon::Record record{};
    record.kind = wincon::RECORD_KEY;
    record.key = wincon::KeyRecord{true, repeats, vk, 0, character, state};
    return record;
}

struct Win32Console : ::testing::Test {
    void SetUp() override { fake::reset(); }
    void TearDown() override { console_close(); }
};

TEST_F(Win32Console, EachStartUpFailureHasItsReasonAndLeavesTheConsoleAsItWas) {
    const struct {
        wincon::OpenStep step;
        ConsoleFailure failure;
    } cases[] = {
        {wincon::OPEN_NO_CONSOLE, CONSOLE_NO_TERMINAL},
        {wincon::OPEN_MODE_REFUSED, CONSOLE_MODE_REFUSED},
        {wincon::OPEN_NO_BUFFER_INFO, CONSOLE_SETUP_FAILED},
        {wincon::OPEN_NO_CURSOR_INFO, CONSOLE_CURSOR_UNKNOWN},
    };
    for (const auto& c : cases) {
        fake::reset().openResult = c.step;
        ConsoleInfo info{};
        EXPECT_EQ(console_open(info), c.failure) << int(c.step);
        EXPECT_STRNE(console_failure_detail(), "") << int(c.step);
        EXPECT_FALSE(fake::console().opened);
    }
    // The layers above the failed steps give back what they took.
    fake::reset().facts = wincon::ScreenFacts{9000, 40, 9000, 40, 0x07};
    ConsoleInfo info{};
    EXPECT_EQ(console_open(info), CONSOLE_SETUP_FAILED);
    EXPECT_NE(std::string(console_failure_detail()).find("9000 columns"), std::string::npos);
    EXPECT_FALSE(fake::console().opened);
    fake::reset().panelBufferWorks = false;
    EXPECT_EQ(console_open(info), CONSOLE_SETUP_FAILED);
    EXPECT_FALSE(fake::console().opened);
    // And a later start works.
    fake::reset();
    EXPECT_EQ(console_open(info), CONSOLE_OPENED);
    EXPECT_STREQ(console_failure_detail(), "");
}

TEST_F(Win32Console, ThePanelIsTheWindowNotTheScrollBack) {
    fake::Console& console = fake::console();
    console.facts = wincon::ScreenFacts{120, 9001, 120, 30, 0x1E};
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    EXPECT_EQ(info.columns, 120);
    EXPECT_EQ(info.rows, 30);
    EXPECT_EQ(info.startAttribute, 0x1E);
    EXPECT_FALSE(info.monochrome);
    EXPECT_EQ(console.panelColumns, 120);
    EXPECT_EQ(console.panelRows, 30);
}

TEST_F(Win32Console, RowsAreWrittenWithinThePanelAndClearedInTheAttribute) {
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    fake::Console& console = fake::console();
    console_clear(0x07);
    console_write(75, 3, "ABCDEFGH", 8, 0x1F);  // runs past the right edge
    console_write(0, 25, "X", 1, 0x1F);         // below the last row
    EXPECT_EQ(console.cells[3].substr(73), "  ABCDE");
    EXPECT_EQ(console.attributes[3][79], '\x1F');
    EXPECT_EQ(console.attributes[3][74], '\x07');
    EXPECT_EQ(console.cells[24], std::string(80, ' '));
    console_place_cursor(7, 2, 50);
    EXPECT_EQ(console.cursorColumn, 7);
    EXPECT_EQ(console.cursorRow, 2);
    EXPECT_EQ(console.cursorSize, 50);
    // The warning is the system's sound, and only while the panel is up.
    console_beep();
    EXPECT_EQ(console.beeps, 1);
    console_close();
    console_beep();
    EXPECT_EQ(console.beeps, 1);
}

TEST_F(Win32Console, InputRecordsOfEveryKind) {
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    fake::Console& console = fake::console();
    console.records = {other(), key_down('C', 0x03, 0x08)};
    EXPECT_EQ(console_read_event().kind, EVENT_OTHER);  // mouse, focus, menu
    const InputEvent key = console_read_event();
    EXPECT_EQ(key.kind, EVENT_KEY);
    EXPECT_EQ(key.virtualKey, 'C');
    EXPECT_EQ(key.modifiers, uint32_t{MOD_LEFT_CTRL});
    console.windowColumns = 100;
    console.windowRows = 40;
    console.records = {buffer_size(100, 40), buffer_size(100, 40)};
    const InputEvent resized = console_read_event();
    EXPECT_EQ(resized.kind, EVENT_RESIZE);
    EXPECT_EQ(resized.columns, 100);
    EXPECT_EQ(resized.rows, 40);
    // The same size again (the buffer fitted to its window) is no resize.
    EXPECT_EQ(console_read_event().kind, EVENT_OTHER);
    // A window larger than a panel can be gives the largest panel.
    console.windowRows = PANEL_MAX_ROWS + 500;
    console.records = {buffer_size(100, PANEL_MAX_ROWS + 500)};
    const InputEvent tall = console_read_event();
    EXPECT_EQ(tall.kind, EVENT_RESIZE);
    EXPECT_EQ(tall.rows, PANEL_MAX_ROWS);
}

// Windows sends no record when the window is made smaller than its buffer:
// the next record of any kind shows the new size, which comes first.
TEST_F(Win32Console, AWindowMadeSmallerIsFollowedAtTheNextRecordOfAnyKind) {
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    fake::Console& console = fake::console();
    for (const wincon::Record& record : {key_down('A', 'a', 0), other()}) {
        console.windowColumns -= 10;
        console.windowRows -= 5;
        console.records = {record, key_down('B', 'b', 0)};
        const InputEvent resized = console_read_event();
        EXPECT_EQ(resized.kind, EVENT_RESIZE);
        EXPECT_EQ(resized.columns, console.windowColumns);
        EXPECT_EQ(resized.rows, console.windowRows);
        const InputEvent held = console_read_event();
        EXPECT_EQ(held.kind, record.kind == wincon::RECORD_KEY ? EVENT_KEY : EVENT_OTHER);
        if (held.kind == EVENT_KEY) {
            EXPECT_EQ(held.virtualKey, 'A');
        }
        EXPECT_EQ(console_read_event().virtualKey, 'B');
    }
}

TEST_F(Win32Console, ARecordOfAKeyPressedSeveralTimesIsEachPress) {
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    fake::Console& console = fake::console();
    wincon::Record released = key_down(VK_DOWN, 0, 0x100, 1);
    released.key.keyDown = false;
    released.key.repeatCount = 3;  // a release is one, whatever its count
    console.records = {key_down(VK_DOWN, 0, 0x100, 3), released, key_down('x', 'x', 0)};
    for (int press = 0; press < 3; ++press) {
        const InputEvent event = console_read_event();
        EXPECT_EQ(event.kind, EVENT_KEY);
        EXPECT_TRUE(event.keyDown);
        EXPECT_EQ(event.virtualKey, VK_DOWN);
        EXPECT_EQ(event.modifiers, uint32_t{MOD_ENHANCED});
    }
    EXPECT_FALSE(console_read_event().keyDown);
    EXPECT_EQ(console_read_event().virtualKey, 'x');
}

TEST_F(Win32Console, TheConsoleIsGivenAwayAndTakenBackWithItsNewSize) {
    ConsoleInfo info{};
    ASSERT_EQ(console_open(info), CONSOLE_OPENED);
    fake::Console& console = fake::console();
    console_suspend();
    EXPECT_TRUE(console.givenBack);
    EXPECT_EQ(console_read_event().kind, EVENT_NONE);  // no input while it is away
    console.windowColumns = 132;
    console_resume();
    EXPECT_FALSE(console.givenBack);
    const InputEvent resized = console_read_event();
    EXPECT_EQ(resized.kind, EVENT_RESIZE);
    EXPECT_EQ(resized.columns, 132);
    console_close();
    EXPECT_FALSE(console.opened);
}

}  // namespace
}  // namespace pled
