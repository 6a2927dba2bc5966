// The console of the DOS program on the PC: the video mode and its refusals,
// the rows from the font service, the cursor shapes, the screen left at the
// end, the chirp, Ctrl-Break and the critical errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "dos/dos_driver.h"

namespace pled::test {
namespace {

using pc::Adapter;

// Compared with the whole of the captured output, so an extra line or a missing line end fails the
// case as well.
const char kRefused[] = "Sorry! 40 wide display or graphics not supported.\n";

// The fields up to `fixed` set up the machine, the rest is what the test expects of it. A case
// with `opens` false is left before the later fields are read, so its zeros say nothing.
struct ModeCase {
    const char* what;
    Adapter adapter;
    uint8_t mode;
    int rows;
    // Goes into `modeFixed`. The two VGA rows with mode 13h differ only in this flag: false opens
    // in colour text, true is refused.
    bool fixed;
    bool opens;
    uint16_t segment;
    bool monochrome;
    // Counted from 0, so 50 rows give 49.
    int lastRow;
    uint16_t normalShape, insertShape;
};

constexpr ModeCase kModes[] = {
    {"VGA colour text", pc::ADAPTER_VGA, 3, 25, false, true, 0xB800, false, 24, 0x0507, 0x0307},
    {"VGA 80 x 50, the 8-line font", pc::ADAPTER_VGA, 3, 50, false, true, 0xB800, false, 49, 0x0507, 0x0307},
    {"EGA 80 x 43", pc::ADAPTER_EGA, 3, 43, false, true, 0xB800, false, 42, 0x0507, 0x0307},
    {"CGA: no font service, 25 rows", pc::ADAPTER_CGA, 3, 25, false, true, 0xB800, false, 24, 0x0507, 0x0307},
    {"mode 2: monochrome on B800h", pc::ADAPTER_CGA, 2, 25, false, true, 0xB800, true, 24, 0x0507, 0x0307},
    {"monochrome adapter, mode 7", pc::ADAPTER_MDA, 7, 25, false, true, 0xB000, true, 24, 0x0A0C, 0x060C},
    {"mode 7 on an EGA: shapes from the 14-line font", pc::ADAPTER_EGA, 7, 25, false, true, 0xB000, true, 24,
     0x0C0E, 0x060E},
    {"VGA graphics mode set to text", pc::ADAPTER_VGA, 0x13, 25, false, true, 0xB800, false, 24, 0x0507, 0x0307},
    {"CGA graphics mode set to text", pc::ADAPTER_CGA, 4, 25, false, true, 0xB800, false, 24, 0x0507, 0x0307},
    {"40 columns, mode 1", pc::ADAPTER_CGA, 1, 25, false, false, 0, false, 0, 0, 0},
    {"40 columns, mode 0", pc::ADAPTER_VGA, 0, 25, false, false, 0, false, 0, 0, 0},
    {"a graphics mode the BIOS does not leave", pc::ADAPTER_VGA, 0x13, 25, true, false, 0, false, 0, 0, 0},
};

TEST(DosConsole, TakesTheVideoModeOrRefusesIt) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so that each case has its own PC: the driver goes before the
        // folder it uses, and the machine is off before the next case switches one on.
        DosFolder folder;
        folder.write("a.txt", "one\n");
        pc::Machine machine;
        machine.adapter = c.adapter;
        machine.mode = c.mode;
        machine.rows = c.rows;
        machine.modeFixed = c.fixed;
        // The capture has to surround the constructor, because that is where the editor starts and
        // may print its refusal.
        testing::internal::CaptureStdout();
        DosDriver ed(folder, {"a.txt"}, machine);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (!c.opens) {
            EXPECT_EQ(ed.exit_code(), 1);
            EXPECT_EQ(printed, kRefused);
            // Nothing was drawn.
            EXPECT_EQ(ed.row(0).find("EDIT"), std::string::npos);
            // A refused case has no editor to ask about rows, colours or cursor.
            continue;
        }
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(printed, "");
        EXPECT_EQ(pc::video_segment(), c.segment);
        EXPECT_EQ(editor.monochrome, c.monochrome);
        EXPECT_EQ(editor.lastRow, c.lastRow);
        EXPECT_EQ(ed.row(0).substr(0, 4), "EDIT");
        EXPECT_EQ(pc::cursor_shape(), c.normalShape);
        // Insert is a toggle: the first press must change the shape and the second bring the
        // normal one back.
        ed.key(word::INSERT);
        EXPECT_EQ(pc::cursor_shape(), c.insertShape);
        ed.key(word::INSERT);
        EXPECT_EQ(pc::cursor_shape(), c.normalShape);
    }
}

TEST(DosConsole, Fifty_rowsShowFortySevenTextRows) {
    DosFolder folder;
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    folder.write("a.txt", text);
    pc::Machine machine;
    machine.rows = 50;
    DosDriver ed(folder, {"a.txt"}, machine);
    EXPECT_NE(ed.row(2).find("Top Line"), std::string::npos);
    EXPECT_EQ(ed.row(48).substr(7, 8), "line 46 ");
    EXPECT_EQ(ed.row(49).find("line 47"), std::string::npos);
}

TEST(DosConsole, MonochromeDefaultsInModesTwoAndSeven) {
    // The driver ends with the lambda, so the machines compared are never on together; only the
    // attribute byte outlives them.
    auto title_attribute = [](Adapter adapter, uint8_t mode) {
        DosFolder folder;
        folder.write("a.txt", "one\n");
        pc::Machine machine;
        machine.adapter = adapter;
        machine.mode = mode;
        DosDriver ed(folder, {"a.txt"}, machine);
        return ed.attribute(0, 0);
    };
    const uint8_t colour = title_attribute(pc::ADAPTER_VGA, 3);
    EXPECT_EQ(title_attribute(pc::ADAPTER_CGA, 2), title_attribute(pc::ADAPTER_MDA, 7));
    EXPECT_NE(title_attribute(pc::ADAPTER_CGA, 2), colour);
}

TEST(DosConsole, CellsAndCursorAreTheVideoMemoryAndTheBiosCursor) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    DosDriver ed(folder, {"a.txt"});
    // The text of the first line, in its colour, beside the prefix area.
    EXPECT_EQ(ed.row(3).substr(0, 12), "------ hello");
    // "Cmd==> " takes columns 0 to 6 of row 1, so typing starts at column 7, and two characters
    // move the cursor to 9.
    EXPECT_EQ(pc::cursor_row(), 1);
    EXPECT_EQ(pc::cursor_column(), 7);
    ed.type("ab");
    EXPECT_EQ(ed.row(1).substr(0, 9), "Cmd==> ab");
    EXPECT_EQ(pc::cursor_column(), 9);
}

TEST(DosConsole, TheEndLeavesABlankScreenAndTheCursorTopLeft) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    DosDriver ed(folder, {"a.txt"});
    // Insert is switched on first so that the program ends from the tall cursor; otherwise the
    // last check could not tell a restored shape from an untouched one.
    ed.key(word::INSERT);
    ed.key(word::F3);
    ASSERT_FALSE(ed.running());
    EXPECT_EQ(ed.exit_code(), 0);
    // The program is over, but the PC stays on until the driver is destroyed, so its video memory
    // can still be read.
    const uint8_t* cells = pc::screen_cells();
    const int size = pc::screen_columns() * pc::screen_rows();
    // A cell is a character byte followed by its attribute byte. The counter kept in the lambda
    // tells them apart: even bytes must be blanks, odd ones 07h, light grey on black.
    EXPECT_TRUE(std::all_of(cells, cells + size * 2, [&, i = 0](uint8_t byte) mutable {
        return (i++ % 2 == 0) ? byte == ' ' : byte == 0x07;
    }));
    EXPECT_EQ(pc::cursor_row(), 0);
    EXPECT_EQ(pc::cursor_column(), 0);
    EXPECT_EQ(pc::cursor_shape(), 0x0507);
}

// ---- the chirp ----

struct Tone {
    // The timer's clock of about 1.19 MHz is divided by this, so a smaller divisor sounds higher:
    // 1024 gives about 1165 Hz, 736 about 1621 Hz.
    uint16_t divisor;
    int steps;  // changes of the top five bits of timer channel 0 while it sounds
};

// The tones the port writes program, each with the steps its latches of
// the timer saw.
std::vector<Tone> tones_of(const std::vector<pc::PortWrite>& writes) {
    std::vector<Tone> tones;
    int lastTop = -1;
    for (size_t i = 0; i < writes.size(); ++i) {
        const pc::PortWrite& w = writes[i];
        // B6h on port 43h prepares timer channel 2 for a divisor, low byte first. The next two
        // writes are taken as its bytes, 00h and 04h making 1024; the bound on i keeps both inside
        // the log.
        if (w.port == 0x43 && w.value == 0xB6 && i + 2 < writes.size()) {
            tones.push_back(Tone{static_cast<uint16_t>(writes[i + 1].value | (writes[i + 2].value << 8)), 0});
            // Forgets the last latch, so the first one within the new tone is only a starting
            // point and not a step.
            lastTop = -1;
        } else if (w.port == 0x43 && w.value == 0x00 && !tones.empty()) {
            // Writing 00h to port 43h latches channel 0. Shifting by 11 leaves a value from 0 to
            // 31: a latch of 0x17FF gives 2, 0x1800 gives 3.
            const int top = w.latched >> 11;
            // Any difference counts as one step, so the wrap between 0 and 31 needs no special
            // case.
            if (lastTop >= 0 && top != lastTop) ++tones.back().steps;
            lastTop = top;
        }
    }
    return tones;
}

TEST(DosConsole, TheWarningIsARisingChirpOfThreeTonesOfFortySteps) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    pc::Machine machine;
    machine.steppedTimer = true;
    DosDriver ed(folder, {"a.txt"}, machine);
    // Drops whatever was written while the program started, so that the first entry of the log
    // belongs to the warning.
    pc::clear_port_writes();
    ed.command("NOSUCHCOMMAND");
    ASSERT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    const std::vector<pc::PortWrite>& writes = pc::port_writes();
    ASSERT_GE(writes.size(), 2u);
    // The speaker goes on first and off last.
    EXPECT_EQ(writes.front().port, 0x61);
    // Bit 0 of port 61h opens the gate of timer channel 2 and bit 1 lets it through to the
    // speaker; a tone needs both.
    EXPECT_EQ(writes.front().value & 0x03, 0x03);
    EXPECT_EQ(writes.back().port, 0x61);
    EXPECT_EQ(writes.back().value & 0x03, 0x00);
    const std::vector<Tone> tones = tones_of(writes);
    ASSERT_EQ(tones.size(), 3u);
    const uint16_t divisors[] = {1024, 880, 736};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].divisor, divisors[i]);
        EXPECT_EQ(tones[i].steps, 40);
    }
    // The bell is counted when the speaker goes on, so three tones within one warning are still
    // one bell.
    EXPECT_EQ(ed.bells(), 1);
}

TEST(DosConsole, NoChirpWhenTheBeepIsOff) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    // Must be in the folder before the driver is made, as the constructor already starts the
    // program.
    folder.write("PLED-Dir", "SETBEEP=OFF\n");
    DosDriver ed(folder, {"a.txt"});
    pc::clear_port_writes();
    ed.command("NOSUCHCOMMAND");
    ASSERT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_TRUE(pc::port_writes().empty());
}

// ---- Ctrl-Break and critical errors ----

TEST(DosConsole, CtrlBreakIsSwallowed) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    pc::Machine machine;
    machine.breakChecking = true;
    DosDriver ed(folder, {"a.txt"}, machine);
    pc::press_ctrl_break();
    // Carries out whatever the press left in the keyboard buffer before the command is typed.
    ed.run_keys();
    // The next DOS call hands the break to INT 23h, whose handler returns.
    ed.command("FLIST *");
    // Exactly one break shows that it did arrive; with no termination and the file list open, the
    // command went on after it.
    EXPECT_EQ(pc::happenings().breaksRaised, 1);
    EXPECT_EQ(pc::happenings().terminations, 0);
    ASSERT_TRUE(ed.running());
    EXPECT_TRUE(editor.currentItem->listSpec);
}

TEST(DosConsole, DiskErrorsAreAnsweredWithIgnoreAndToldInTheEditorsWords) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    DosDriver ed(folder, {"a.txt"});
    ed.to_first_line();
    // Typed over the first character, so "one" becomes "Xne" and there is a change to save.
    ed.type("X");
    // The drive is not ready: every access fails until it is again.
    pc::inject_critical_error(pc::EVERY_ACCESS, 0x00, 0x02);
    // The file cannot be looked at: it seems changed, and the save asks to
    // be confirmed; confirmed, it cannot be written.
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_UNABLE_TO_SAVE);
    EXPECT_GT(pc::happenings().criticalErrors, 0);
    // Answer 0 to INT 24h is Ignore. The default handler's count of 0 shows that the editor's own
    // handler gave it.
    EXPECT_EQ(pc::happenings().lastCriticalAnswer, 0);
    EXPECT_EQ(pc::happenings().defaultCriticalHandler, 0);
    ASSERT_TRUE(ed.running());
    // Read through the host's file system, which the injected error does not touch: the failed
    // save left the old text whole.
    EXPECT_EQ(folder.read("a.txt"), "one\n");
    pc::inject_critical_error(0);
    ed.key(word::F2);
    // The test allows for a second question here and passes with or without it.
    if (ed.message() == MSG_CONFIRM_ACTION) ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(folder.read("a.txt"), "Xne\n");
}

TEST(DosConsole, OtherCriticalErrorsGoToThePreviousHandler) {
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    DosDriver ed(folder, {"a.txt"});
    // Just one access fails, so both counts must be exactly 1: the error came once and was handed
    // on, where the disk errors above leave the default handler at 0.
    pc::inject_critical_error(1, 0x80, 0x0C);
    ed.command("E a.txt");
    EXPECT_EQ(pc::happenings().criticalErrors, 1);
    EXPECT_EQ(pc::happenings().defaultCriticalHandler, 1);
    EXPECT_TRUE(ed.running());
}

// ---- the keyboard ----

TEST(DosConsole, AnEnhancedKeyboardIsTestedWithAStoredKeyWord) {
    const std::vector<TypedKey> typedAhead = {typed_key('x')};
    DosFolder folder;
    folder.write("a.txt", "hello\n");
    // No command has this name, so it stays on the command row and shows that the key ran its
    // slot.
    folder.write("PLED-Dir", "FKEY11=SLOT10\n");
    {
        // The enhanced BIOS: the key typed ahead goes with the test; F11 runs slot 10.
        DosDriver ed(folder, {"a.txt"}, pc::Machine{}, typedAhead);
        EXPECT_STREQ(editor.commandLine, "");
        ed.key(word::F11);
        EXPECT_STREQ(editor.commandLine, "SLOT10");
    }
    {
        // The old BIOS keeps the key; its read service drops F11.
        pc::Machine machine;
        machine.enhancedKeyboard = false;
        DosDriver ed(folder, {"a.txt"}, machine, typedAhead);
        // The same key typed ahead now reaches the command row, and F11 after it must leave that
        // text as it is.
        EXPECT_STREQ(editor.commandLine, "x");
        ed.key(word::F11);
        EXPECT_STREQ(editor.commandLine, "x");
    }
}

}  // namespace
}  // namespace pled::test
