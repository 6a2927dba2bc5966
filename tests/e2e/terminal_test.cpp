// pled32 in a pseudo-terminal: what the user sees, and the terminal it leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "e2e/pty_harness.h"

namespace pled::e2e {
namespace {

// The count must not be negative: as a size_t it would become huge and the string's constructor
// would throw. The same holds for blanks, and so for padded when the text is longer than the
// width.
std::string dashes(int count) { return std::string(static_cast<size_t>(count), '-'); }
std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }
// The width counts bytes, not screen cells, so a row with multi-byte glyphs needs a larger one.
std::string padded(const std::string& text, int width) { return text + blanks(width - static_cast<int>(text.size())); }

// Built in the form it is compared with in screen_text(): every row at full width, each followed
// by a newline, the last one too.
std::string blank_screen(int columns, int rows) {
    std::string screen;
    for (int row = 0; row < rows; ++row) screen += blanks(columns) + "\n";
    return screen;
}

// The status row: cursor column, line count, and the scroll field.
std::string status_row(int cursorColumn, int lines, int width) {
    // With a cursor column of up to four digits and up to 9999999 lines the text is 59 characters
    // long, which fits the buffer with its end and leaves one blank on the narrowest terminal used
    // here, 60 columns.
    char text[64];
    std::snprintf(text, sizeof text, "%17s%4d:CsrCol%4s%7d:TLines%4sCRSR:Scrl", "", cursorColumn, "", lines, "");
    return padded(text, width);
}

// The literal is cut into pieces because b and c are hex digits: written in one piece, \x01b and
// \xb3c would be read as longer escapes. The file has two lines, which is the count the status row
// must show.
const char kSmallFile[] = "first line\nsecond a\x01" "b\xb3" "c\n";

// Starts `pled32 a.txt` on the small file and waits for the whole panel.
bool start_on_small_file(PtySession& session, const RunOptions& options = {}) {
    // The file must exist before the program starts, as its name is the only argument. False means
    // that the program did not start or that the panel did not come up in time.
    session.write_file("a.txt", kSmallFile);
    if (!session.start({"a.txt"}, options)) return false;
    // Both texts are awaited because they stand in different parts of the panel: the status row on
    // the last row of the chosen size, the bottom line right below the text. One of them alone
    // could belong to a panel drawn only in part.
    const bool drawn = session.wait_until([&] {
        return session.row_text(options.rows - 1).find(":TLines") != std::string::npos &&
               session.screen_text().find("Bottom Line") != std::string::npos;
    });
    session.settle(50);
    return drawn;
}

// Rows and columns count from 0, and both from and to are included. The checks do not stop at the
// first wrong cell, so a failure lists the whole stretch that is off.
void expect_colours(const PtySession& session, int row, int from, int to, int foreground, int background) {
    for (int column = from; column <= to; ++column) {
        const ScreenCell cell = session.cell(column, row);
        EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << column;
        EXPECT_EQ(cell.background, background) << "row " << row << " column " << column;
    }
}

TEST(Terminal, DrawsThePanelInTheDefaultColours) {
    // The palette of the terminal, then the exact 24-bit colours of the table.
    for (const char* colourTerm : {"", "truecolor"}) {
        SCOPED_TRACE(std::string("COLORTERM=") + colourTerm);
        PtySession session;
        RunOptions options;
        if (*colourTerm) options.environment = {{"COLORTERM", colourTerm}};
        ASSERT_TRUE(start_on_small_file(session, options)) << session.screen_text();

        // The title before the dashes, "EDIT:  a.txt ", is 13 characters long, and the dashes fill
        // the row up to its last column.
        EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));
        EXPECT_EQ(session.row_text(1), padded("Cmd==> ", 80));
        EXPECT_EQ(session.row_text(2), padded("------ ===== Top Line ============", 80));
        EXPECT_EQ(session.row_text(3), padded("------ first line", 80));
        // Every byte keeps its own cell: the control byte and the line-drawing
        // byte show as their PC glyphs.
        EXPECT_EQ(session.row_text(4), padded("------ second a\u263Ab\u2502c", 80 + 4));
        EXPECT_EQ(session.row_text(5), padded("------ ===== Bottom Line =========", 80));
        for (int row = 6; row < 24; ++row) EXPECT_EQ(session.row_text(row), blanks(80)) << row;
        // The cursor stands in screen column 7, right behind "Cmd==> ", and the status row calls
        // that column 1: it counts from the start of the field, not from the edge of the screen.
        EXPECT_EQ(session.row_text(24), status_row(1, 2, 80));

        expect_colours(session, 0, 0, 79, YELLOW, BLACK);
        // Columns 0 to 6 hold the seven characters of "Cmd==> " here and of "------ " in the rows
        // below, so the input field and the text both begin at column 7.
        expect_colours(session, 1, 0, 6, YELLOW, BLACK);
        expect_colours(session, 1, 7, 79, LRED, BLACK);
        for (int row = 2; row <= 5; ++row) expect_colours(session, row, 0, 6, CYAN, BLACK);
        expect_colours(session, 2, 7, 79, YELLOW, BLACK);
        expect_colours(session, 3, 7, 79, LGREEN, BLACK);
        expect_colours(session, 4, 7, 79, LGREEN, BLACK);
        expect_colours(session, 5, 7, 79, YELLOW, BLACK);
        expect_colours(session, 6, 0, 79, BLACK, BLACK);
        expect_colours(session, 24, 0, 79, YELLOW, BLACK);
        // Only the pass that sets COLORTERM may use direct colours; the colour checks above are
        // the same for both passes.
        EXPECT_EQ(session.cell(0, 0).direct, *colourTerm != 0);

        EXPECT_TRUE(session.alternate_screen());
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_EQ(session.cursor_row(), 1);
        EXPECT_EQ(session.cursor_column(), 7);
        EXPECT_EQ(session.cursor_shape(), SHAPE_UNDERLINE);  // overtype
    }
}

// The loading title and BUSY stand while the editor works, before it waits
// for a key again: they reach the terminal at once, not only with the panel
// that follows.
TEST(Terminal, LoadingAndBusyReachTheScreenBeforeTheWork) {
    PtySession session;
    ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
    // The raw output is searched because the finished panel has already replaced the loading title
    // on the screen. The name must follow the output as it grows: the second half of the test
    // looks through it for bytes that come later.
    const std::string& out = session.output();
    const size_t loading = out.find(" <<-- LOADING <<<");
    ASSERT_NE(loading, std::string::npos);
    EXPECT_LT(loading, out.find("Bottom Line"));
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));

    // The search for BUSY starts here, so nothing written during the start can satisfy it.
    const size_t before = out.size();
    session.send("UP\r");
    session.settle(50);
    EXPECT_NE(out.find(" --------<< BUSY >>--------", before), std::string::npos);
    // BUSY was only passing: once the command is done, the title row is the ordinary one again.
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));
}

TEST(Terminal, WithNoColorThePanelHasNoColours) {
    PtySession session;
    RunOptions options;
    // COLORTERM asks for full colour at the same time, so the test also shows that NO_COLOR wins
    // over it.
    options.environment = {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}};
    ASSERT_TRUE(start_on_small_file(session, options)) << session.screen_text();
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));
    EXPECT_EQ(session.row_text(3), padded("------ first line", 80));
    // The monochrome defaults are light grey on black: the terminal's own
    // colours, plain.
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const ScreenCell cell = session.cell(column, row);
            // These checks end the test at the first wrong cell; otherwise a panel in colour could
            // report each of its 2000 cells.
            ASSERT_EQ(cell.foreground, TERMINAL_DEFAULT) << row << "," << column;
            ASSERT_EQ(cell.background, TERMINAL_DEFAULT) << row << "," << column;
            ASSERT_FALSE(cell.bold || cell.reverse) << row << "," << column;
        }
    }
}

TEST(Terminal, AnEndingSignalGivesTheTerminalBack) {
    // Each signal ends the program, so each needs a session of its own.
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        PtySession session;
        ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
        session.send_signal(signal);
        ASSERT_TRUE(session.wait_for_exit());
        // The program must die of the signal itself and not leave with an exit code, so that
        // whoever started it can see what ended it.
        EXPECT_EQ(session.exit_signal(), signal);
        EXPECT_FALSE(session.alternate_screen());
        // Nothing was written to the main screen before the panel came up, so giving it back means
        // an empty screen with the cursor in the top left corner.
        EXPECT_EQ(session.screen_text(), blank_screen(80, 25));
        EXPECT_EQ(session.cursor_row(), 0);
        EXPECT_EQ(session.cursor_column(), 0);
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_EQ(session.cursor_shape(), SHAPE_BLOCK);  // the terminal's own
        const struct termios now = session.current_modes();
        // The local, input and output flags are compared one by one with those from before the
        // start; a flag left changed would disturb whatever uses the terminal next.
        EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
        EXPECT_EQ(now.c_iflag, session.initial_modes().c_iflag);
        EXPECT_EQ(now.c_oflag, session.initial_modes().c_oflag);
    }
}

TEST(Terminal, ResizingRedrawsThePanelAtTheNewSize) {
    PtySession session;
    ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
    session.resize(100, 30);
    // The status row is awaited on row 29, the last of the new size, where the old panel of 25
    // rows could not have put it.
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(29).find(":TLines") != std::string::npos; }))
        << session.screen_text();
    session.settle(50);
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(100 - 13));
    EXPECT_EQ(session.row_text(3), padded("------ first line", 100));
    // Row 24 held the status row before the terminal grew; it must be blank now, with no trace of
    // the old panel.
    EXPECT_EQ(session.row_text(24), blanks(100));
    EXPECT_EQ(session.row_text(29), status_row(1, 2, 100));
    expect_colours(session, 0, 0, 99, YELLOW, BLACK);

    // Shrinking is tried after growing, in the same session, so the panel has to give up both rows
    // and columns it was using.
    session.resize(60, 12);
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(11).find(":TLines") != std::string::npos; }))
        << session.screen_text();
    session.settle(50);
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(60 - 13));
    EXPECT_EQ(session.row_text(11), status_row(1, 2, 60));
}

// A terminal of three rows shows one text row (the status row is beyond its
// edge): the cursor stays on it, and on its line once the terminal grows.
TEST(Terminal, OnThreeRowsTheCursorStaysInTheText) {
    PtySession session;
    ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
    // Three times down leads from the command row, row 1, to row 4, which holds the file's second
    // line.
    session.send("\x1b[B\x1b[B\x1b[B\t");
    session.settle(50);
    ASSERT_EQ(session.cursor_row(), 4);
    session.resize(80, 3);
    // Title and command row take rows 0 and 1, so row 2 is the only one left for text. The second
    // line must move there, because the cursor is on it.
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(2).find("second") != std::string::npos; }))
        << session.screen_text();
    session.settle(50);
    EXPECT_EQ(session.cursor_row(), 2);
    EXPECT_EQ(session.cursor_column(), 7);
    session.resize(80, 25);
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(24).find(":TLines") != std::string::npos; }))
        << session.screen_text();
    session.settle(50);
    // The letter typed shows where the cursor really is: it replaces the s of "second" only if the
    // cursor kept both its line and its column through the two resizes.
    session.send("Q");
    ASSERT_TRUE(session.wait_for_text("------ Qecond")) << session.screen_text();
    EXPECT_EQ(session.row_text(session.cursor_row()).substr(0, 13), "------ Qecond");
}

// The bell belongs to the command that failed, not to the drawing: the
// panel drawn again after a resize or a continue does not ring it again.
TEST(Terminal, ARedrawDoesNotRingTheBellAgain) {
    PtySession session;
    ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
    const std::string& out = session.output();
    // Bells are counted from here on, so one rung during the start would not matter.
    const size_t start = out.size();
    session.send("NOPE\r");
    ASSERT_TRUE(session.wait_for_text("INVALID PRIMARY COMMAND")) << session.screen_text();
    session.settle(50);
    // Each call counts again from the same place, so the result is a running total: it is 1 after
    // the failed command and must still be 1 after the redraws.
    const auto bells = [&] { return std::count(out.begin() + static_cast<long>(start), out.end(), '\a'); };
    EXPECT_EQ(bells(), 1);
    const size_t before = out.size();
    session.resize(100, 30);
    ASSERT_TRUE(session.wait_until([&] { return session.row_text(29).find(":TLines") != std::string::npos; }));
    session.settle(50);
    // The program was not stopped; the signal alone is meant to make it draw the panel again, as
    // after a real stop.
    session.send_signal(SIGCONT);
    session.settle(100);
    // New output proves that something was drawn after the resize; without it, an unchanged number
    // of bells would say nothing.
    EXPECT_GT(out.size(), before);
    EXPECT_NE(session.row_text(0).find("INVALID PRIMARY COMMAND"), std::string::npos);
    EXPECT_EQ(bells(), 1);
}

TEST(Terminal, ASilentTerminalDelaysTheStartOnlyBriefly) {
    PtySession session;
    RunOptions options;
    options.answerQueries = false;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(start_on_small_file(session, options)) << session.screen_text();
    // The time covers the whole start, the drawing and the settling in start_on_small_file, not
    // just the wait for answers.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    // Without answers it is a terminal without the extra keyboard modes.
    EXPECT_EQ(session.output().find("\x1b[>31u"), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[>4;2m"), std::string::npos);
    // The plain arrow sequences and Tab must work without the extra modes: the x lands on the f of
    // "first" and replaces it.
    session.send("\x1b[B\x1b[B\tx");
    ASSERT_TRUE(session.wait_for_text("------ xirst line"));
}

// The file is read and shown while the answers to the keyboard queries
// travel; they are taken when they come, within the wait counted from the
// queries, and one that comes later is dropped. Neither is typed, and keys
// typed before the answer work.
TEST(Terminal, ThePanelDoesNotWaitForTheTerminalsAnswer) {
    // Three timings: the answers come at once, they are held until the panel is up, or they are
    // held for 300 ms more, well past the wait.
    const struct {
        bool hold;
        int releaseAfterPanelMs;
    } cases[] = {{false, 0}, {true, 0}, {true, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hold << " " << c.releaseAfterPanelMs);
        PtySession session;
        session.write_file("a.txt", kSmallFile);
        RunOptions options;
        options.holdAnswers = c.hold;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(session.start({"a.txt"}, options));
        ASSERT_TRUE(session.wait_until([&] {
            return session.row_text(24).find(":TLines") != std::string::npos &&
                   session.screen_text().find("Bottom Line") != std::string::npos;
        })) << session.screen_text();
        // These keys are sent before held answers are released, so the program meets typed keys
        // first and the answers behind them.
        session.send("\x1b[B\x1b[B\tx");
        if (c.releaseAfterPanelMs) session.settle(c.releaseAfterPanelMs, c.releaseAfterPanelMs);
        // The clock was started before the program, so this is no less than the time that has
        // passed since its queries. Between 70 and 130 ms the test does not check whether the
        // modes were taken.
        const auto released = std::chrono::steady_clock::now() - started;
        session.release_answers();
        ASSERT_TRUE(session.wait_for_text("------ xirst line")) << session.screen_text();
        // A second key after the answers must land right behind the first, giving "xyrst"; bytes
        // of an answer taken for typing would stand between them or move the cursor.
        session.send("y");
        ASSERT_TRUE(session.wait_for_text("------ xyrst line")) << session.screen_text();
        session.settle(50);
        // The title and the command row must be untouched too, since bytes taken for keys could
        // also end up there or raise a message.
        EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));
        EXPECT_EQ(session.row_text(1), padded("Cmd==> ", 80));
        const std::string& out = session.output();
        const size_t modes = out.find("\x1b[>4;2m");
        // The wait ends 100 ms after the queries were sent; the figures keep
        // clear of that edge on a busy machine.
        if (released < std::chrono::milliseconds(70)) {
            ASSERT_NE(modes, std::string::npos);
            EXPECT_GT(modes, out.find("Bottom Line"));  // the panel came first
        } else if (released > std::chrono::milliseconds(130)) {
            EXPECT_EQ(modes, std::string::npos);
        }
    }
}

TEST(Terminal, KeyboardModesAreTakenOnTheAlternateScreenAndGivenBack) {
    // Each case pairs the sequence that takes a keyboard mode with the one that gives it back;
    // whether the terminal offers the keyboard protocol decides which pair is used.
    const struct {
        bool keyboardProtocol;
        const char* on;
        const char* off;
    } cases[] = {
        {true, "\x1b[>31u", "\x1b[<u"},       // the keyboard protocol's flags pushed and popped
        {false, "\x1b[>4;2m", "\x1b[>4m"},    // xterm's modified keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        PtySession session;
        RunOptions options;
        options.keyboardProtocol = c.keyboardProtocol;
        ASSERT_TRUE(start_on_small_file(session, options)) << session.screen_text();
        const std::string& out = session.output();
        const size_t alternate = out.find("\x1b[?1049h");
        ASSERT_NE(alternate, std::string::npos);
        EXPECT_GT(out.find(c.on), alternate);
        EXPECT_GT(out.find("\x1b[?2004h"), alternate);  // bracketed paste
        if (c.keyboardProtocol) {
            // 31 is 1 + 2 + 4 + 8 + 16, all five flags of the protocol. The other case has no such
            // flags to look at.
            EXPECT_EQ(session.keyboard_flags(), 31);
        }
        session.send_signal(SIGTERM);
        ASSERT_TRUE(session.wait_for_exit());
        // The last switch to the main screen counts. The keyboard mode must be given back before
        // it, because terminals with the protocol keep separate flags for each screen, and a pop
        // after the switch would miss those of the alternate one.
        const size_t main = out.rfind("\x1b[?1049l");
        ASSERT_NE(main, std::string::npos);
        EXPECT_LT(out.rfind(c.off), main);
        EXPECT_GT(out.rfind(c.off), out.rfind(c.on));
        EXPECT_GT(out.rfind("\x1b[?2004l"), out.rfind("\x1b[?2004h"));
        // Every push must have been popped, or the shell would receive keys in a form it does not
        // expect.
        EXPECT_EQ(session.keyboard_pushes(), 0u);
    }
}

// The program runs in a process group of its own session, which no job
// control stops: the stop signal gives the terminal back and the editor
// takes it again at once, as after a continue.
TEST(Terminal, AStopSignalGivesTheTerminalBackUntilTheProgramContinues) {
    PtySession session;
    ASSERT_TRUE(start_on_small_file(session)) << session.screen_text();
    session.send("\x1b[B\x1b[B\tZ");
    ASSERT_TRUE(session.wait_for_text("------ Zirst line"));
    // The start has already written the sequence that enters the alternate screen, so only output
    // after this point may count.
    const size_t before = session.output().size();
    session.send_signal(SIGTSTP);
    // The order matters: first the main screen is given back, then the alternate one is taken
    // again behind it, and the status row shows that the panel has been drawn anew.
    ASSERT_TRUE(session.wait_until([&] {
        const size_t given = session.output().find("\x1b[?1049l", before);
        return given != std::string::npos && session.output().find("\x1b[?1049h", given) != std::string::npos &&
               session.row_text(24).find(":TLines") != std::string::npos;
    })) << session.screen_text();
    session.settle(50);
    EXPECT_TRUE(session.alternate_screen());
    EXPECT_EQ(session.row_text(3), padded("------ Zirst line", 80));
    EXPECT_EQ(session.row_text(0), "EDIT:  a.txt " + dashes(80 - 13));
    // Line input and echo must be off again, or keys would reach the program only after Enter and
    // the terminal would print them over the panel.
    EXPECT_EQ(session.current_modes().c_lflag & (ICANON | ECHO), 0u);
    // The keys go on where they were.
    session.send("Y");
    // Y stands right behind Z, so the cursor's place survived along with the changed text.
    ASSERT_TRUE(session.wait_for_text("------ ZYrst line"));
}

TEST(Terminal, AStartUpFailureIsReportedOnTheMainScreen) {
    PtySession session;
    ASSERT_TRUE(session.start({"-P", "/no/such/dir", "x"}));
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 1);
    EXPECT_FALSE(session.alternate_screen());
    const std::string report =
        "\r\n\r\nParm -d : Directory Path Not Found\r\nWhile Processing : 'Start_Up_Procedure'\r\n"
        "Program Terminated!\r\n\r\n";
    // Stops the test before the subtraction below, which would wrap around if the output were
    // shorter than the report.
    ASSERT_GE(session.output().size(), report.size());
    EXPECT_EQ(session.output().substr(session.output().size() - report.size()), report);
    // The report opens with two line ends, which leave rows 0 and 1 blank and put its first line
    // on row 2.
    EXPECT_EQ(session.row_text(2), padded("Parm -d : Directory Path Not Found", 80));
    EXPECT_EQ(session.row_text(3), padded("While Processing : 'Start_Up_Procedure'", 80));
    EXPECT_EQ(session.row_text(4), padded("Program Terminated!", 80));
    EXPECT_EQ(session.current_modes().c_lflag, session.initial_modes().c_lflag);
}

TEST(Terminal, UnusableDisplayTypesAreRefused) {
    // The third name contains the control bytes ESC and BEL. The report shows each as a question
    // mark, since printed as they are they would form the sequence that sets the window's title.
    const struct {
        const char* term;
        const char* report;
    } cases[] = {
        {"dumb", "\r\nSorry. This display type not supported!\r\n"
                 "TERM=dumb cannot place the cursor: try TERM=xterm-256color\r\n"},
        {"pled-no-such-terminal",
         "\r\nThe display type/mode cannot be determined!\r\n\r\nSorry. This display type not supported!\r\n"
         "TERM=pled-no-such-terminal is not in the terminfo database: try TERM=xterm-256color\r\n"},
        {"x\x1b]0;t\ayz", "\r\nThe display type/mode cannot be determined!\r\n\r\nSorry. This display type not supported!\r\n"
                      "TERM=x?]0;t?yz is not in the terminfo database: try TERM=xterm-256color\r\n"},
        {"", "\r\nThe display type/mode cannot be determined!\r\n\r\nSorry. This display type not supported!\r\n"
             "TERM is not set: try TERM=xterm-256color\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtySession session;
        session.write_file("a.txt", kSmallFile);
        RunOptions options;
        options.term = c.term;
        ASSERT_TRUE(session.start({"a.txt"}, options));
        ASSERT_TRUE(session.wait_for_exit());
        EXPECT_EQ(session.exit_code(), 1);
        // The whole output is compared, so a refused terminal must get the report and nothing
        // else, not even the switch to the alternate screen.
        EXPECT_EQ(session.output(), c.report);
        EXPECT_EQ(session.current_modes().c_lflag, session.initial_modes().c_lflag);
    }
}

TEST(Terminal, WithoutATerminalTheWindowCannotOpen) {
    const PlainRun run = run_without_terminal({"a.txt"});
    // The code differs from the 1 with which the failed starts above end, so a caller can tell a
    // missing terminal from those.
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(run.output, "[001] Unable to open window for editor!\n");
}

}  // namespace
}  // namespace pled::e2e
