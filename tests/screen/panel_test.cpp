// The title row with its messages, the command row and the status row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/helpers.h"
#include "screen/panel.h"
#include "screen_support.h"

namespace pled::test {
namespace {

// The count must not be negative: the cast would turn it into an enormous length.
std::string dashes(int count) { return std::string(static_cast<size_t>(count), '-'); }

TEST(TitleRow, ShowsModeNameBlankAndDashes) {
    fixture("abc\n", "short.txt");
    struct Case {
        std::vector<std::string> args;
        bool fileList;
        const char* mode;
    } cases[] = {
        {{"short.txt"}, false, "EDIT:  "},
        {{"-B", "short.txt"}, false, "BRWS:  "},
        {{"short.txt"}, true, "FLIST: "},
    };
    for (const Case& c : cases) {
        EditorDriver ed{c.args};
        RingItem* item = ed.item();
        if (c.fileList) {
            // Giving the item a list text by hand is enough to make the title say FLIST, although
            // the item still holds an ordinary file.
            ASSERT_EQ(copy_text("*", &item->listSpec), MSG_NONE);
        }
        view_from_top();
        redraw_all();
        // The 17 columns before the dashes are 7 for the mode, 9 for "short.txt" and 1 for the
        // blank.
        EXPECT_EQ(ed.screen_row(0), std::string(c.mode) + "short.txt " + dashes(80 - 17)) << c.mode;
        EXPECT_EQ(attribute_runs(ed, 0), (std::vector<CellRun>{{0, 80, kTrim}})) << c.mode;
        if (c.fileList) {
            // The text was allocated by copy_text above. It is released and the pointer cleared so
            // that the item does not keep the address of freed memory when the driver ends.
            release(item->listSpec);
            item->listSpec = nullptr;
        }
    }
}

TEST(TitleRow, NameLongerThanTheTextAreaShowsItsEnd) {
    const std::string name = std::string(60, 'a') + "-the-end-of-a-long-name.txt";  // 87 characters
    fixture("x\n", name);
    EditorDriver ed{{name}};
    redraw_all();
    // The mode takes 7 of the 80 columns and leaves 73, so the first 14 of the 87 characters are
    // dropped. No blank or dash follows the name.
    EXPECT_EQ(ed.screen_row(0), "EDIT:  " + name.substr(name.size() - 73));
}

TEST(TitleRow, MessagesStandAtTheRightEdgeWithTheirNumbers) {
    // A counted message starts with a blank and a number set to the right in seven columns; an
    // eighth digit makes the message one column longer. The HEX_ASCII message shows one value
    // twice, so 'A' appears as 41 and as 65.
    struct Case {
        MessageId id;
        int value;
        const char* shown;
    } cases[] = {
        {MSG_CURSOR_LINE_NUMBER, 1234, "    1234 :CURSOR LINE NUMBER"},
        {MSG_CHARS_FOUND, 7, "       7 :CHAR(S) FOUND"},
        {MSG_CHARS_CHANGED, 9999999, " 9999999 :CHAR(S) CHANGED"},
        // A count of more digits than the x's is written whole.
        {MSG_CHARS_CHANGED, 12345678, " 12345678 :CHAR(S) CHANGED"},
        {MSG_CURSOR_LINE_NUMBER, 2147483647, " 2147483647 :CURSOR LINE NUMBER"},
        {MSG_HEX_ASCII, 'A', " 41 :Hex,  65 :ASCII"},
        {MSG_HEX_ASCII, 0xFE, " FE :Hex, 254 :ASCII"},
        {MSG_BLOCK_EXIT_REFUSED, 0, " BLOCK EXIT SET"},
        {MSG_BLOCK_EXIT_SET, 0, " BLOCK EXIT SET"},
        {MSG_RAN_OUT_OF_MEMORY, 0, " RAN OUT OF MEMORY"},
    };
    EditorDriver ed{{fixture("abc\n")}};
    for (const Case& c : cases) {
        ed.state().messageId = c.id;
        ed.state().messageValue = c.value;
        const int beepsBefore = ed.beeps();
        draw_title();
        const std::string shown = c.shown;
        // The message ends in the last column, so its length fixes where it starts. " BLOCK EXIT
        // SET" has 15 characters and starts at column 65; the name part takes 19, which leaves 46
        // dashes between them.
        const int start = 80 - static_cast<int>(shown.size());
        // The message is drawn over the right part; the name stays on the left.
        EXPECT_EQ(ed.screen_row(0), "EDIT:  fixture.txt " + dashes(start - 19) + shown) << c.id;
        EXPECT_EQ(attribute_runs(ed, 0), (std::vector<CellRun>{{0, start, kTrim}, {start, 80, kMessage}})) << c.id;
        EXPECT_EQ(ed.beeps(), beepsBefore) << c.id;  // drawing a message never beeps
    }
}

TEST(TitleRow, HeldMessageShowsWhenThereIsNoOther) {
    EditorDriver ed{{fixture("abc\n")}};
    // The held message gives way to a current one and shows when messageId is MSG_NONE. Both must
    // be cleared before the dashes run to the right edge again.
    ed.state().heldMessageId = MSG_FILE_SAVED;
    ed.state().messageId = MSG_NONE;
    draw_title();
    EXPECT_EQ(ed.screen_row(0).substr(80 - 11), " FILE SAVED");

    ed.state().messageId = MSG_STRING_NOT_FOUND;
    draw_title();
    EXPECT_EQ(ed.screen_row(0).substr(80 - 17), " STRING NOT FOUND");

    ed.state().messageId = ed.state().heldMessageId = MSG_NONE;
    draw_title();
    EXPECT_EQ(ed.screen_row(0), "EDIT:  fixture.txt " + dashes(61));
}

TEST(TitleRow, MessageLongerThanTheScreenStartsAtColumnZero) {
    EditorDriver ed{{fixture("abc\n")}, ConsoleSetup{20, 25}};
    const int beepsBefore = ed.beeps();
    show_message("--------<< BUSY >>--------", MSG_NONE);
    // With its leading blank the text has 27 characters, so ending at the right edge would mean
    // starting at column -7. It starts at column 0 instead, and the last 7 characters are cut off.
    EXPECT_EQ(ed.screen_row(0), " --------<< BUSY >>-");
    EXPECT_EQ(attribute_runs(ed, 0), (std::vector<CellRun>{{0, 20, kMessage}}));
    EXPECT_EQ(ed.beeps(), beepsBefore);
}

TEST(MessageBeep, ErrorsBeepAndNoticesDoNot) {
    // The two block exit messages look the same on the screen, and the beep is what tells the
    // refusal from the success.
    const struct {
        MessageId id;
        int beeps;
    } cases[] = {
        {MSG_RAN_OUT_OF_MEMORY, 1}, {MSG_BLOCK_EXIT_REFUSED, 1}, {MSG_BLOCK_EXIT_SET, 0},
        {MSG_MESSAGE_IN_RECALL, 0}, {MSG_NONE, 0},
    };
    EditorDriver ed{{fixture("abc\n")}};
    for (const auto& c : cases) {
        // Sounding once with no message set gives each case the same start, whatever message the
        // case before it left behind.
        ed.state().messageId = MSG_NONE;
        sound_message_beep();
        const int beepsBefore = ed.beeps();
        ed.state().messageId = c.id;
        sound_message_beep();
        EXPECT_EQ(ed.beeps() - beepsBefore, c.beeps) << c.id;
    }
    ed.state().optionFlags |= BEEP_OFF;
    ed.state().messageId = MSG_NONE;
    sound_message_beep();
    const int beepsBefore = ed.beeps();
    // This message beeps when the option is not set, as the start-up test below shows, so silence
    // here comes from BEEP_OFF.
    ed.state().messageId = MSG_FILE_NOT_FOUND;
    sound_message_beep();
    EXPECT_EQ(ed.beeps(), beepsBefore);
}

// The beep belongs to the event that set the message: redrawing the panel
// (a resize, a continue after a stop) does not sound it again, and the same
// error set again by a later command does.
TEST(MessageBeep, SoundsForTheEventThatSetTheMessageOnly) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    ASSERT_EQ(ed.beeps(), 0);
    ed.type("NOPE");
    ed.press(VK_RETURN);
    ASSERT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_EQ(ed.beeps(), 1);
    ed.resize(80, 25);
    ed.resize(100, 30);
    redraw_all();
    EXPECT_EQ(ed.beeps(), 1);
    EXPECT_THAT(ed.screen_row(0), testing::EndsWith(" INVALID PRIMARY COMMAND"));
    // The refused command is still on the command line, so Enter runs it again. The message is the
    // same as before but comes from a new event, and beeps again.
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.message(), MSG_INVALID_PRIMARY_COMMAND);
    EXPECT_EQ(ed.beeps(), 2);
    ed.press(VK_END);  // a key takes the message away
    EXPECT_EQ(ed.beeps(), 2);
    ed.type(" ");
    ed.press(VK_RETURN);
    EXPECT_EQ(ed.beeps(), 3);
}

TEST(MessageBeep, AStartUpErrorBeepsWhenItsItemIsShown) {
    // The first name's item is current at the start; the second keeps its own
    // message until it is shown, when the first item is closed.
    {
        EditorDriver ed{{"a-missing.txt", fixture("abc\n")}};  // names open in path order
        EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
        EXPECT_EQ(ed.beeps(), 1);
        ed.resize(80, 25);
        EXPECT_EQ(ed.beeps(), 1);
    }
    // Here the existing file comes first in path order, so the missing one waits behind it and its
    // message is not yet shown or sounded.
    EditorDriver second{{fixture("abc\n"), "missing.txt"}};
    EXPECT_EQ(second.message(), MSG_NONE);
    EXPECT_EQ(second.beeps(), 0);
    // F3 runs END, which closes the first item and not the editor, because another item is left.
    second.press(VK_F3);
    ASSERT_TRUE(second.running());
    EXPECT_EQ(second.message(), MSG_FILE_NOT_FOUND);
    EXPECT_EQ(second.beeps(), 1);
    second.resize(80, 25);
    EXPECT_EQ(second.beeps(), 1);
}

TEST(CommandRow, CaptionTextFromTheOffsetAndTheMarkedColumns) {
    EditorDriver ed{{fixture("abc\n")}};
    view_from_top();
    std::strcpy(ed.state().commandLine, "FIND something");
    ed.state().commandOffset = 2;
    // Offset 2 hides "FI". The cursor at character 5 therefore stands at column 7 + 5 - 2 = 10,
    // after the caption of 7 columns.
    ed.state().commandCursor = 5;
    draw_command_row(true);
    EXPECT_EQ(ed.screen_row(1), padded("Cmd==> ND something"));
    EXPECT_EQ(attribute_runs(ed, 1), (std::vector<CellRun>{{0, 7, kTrim}, {7, 80, kCommand}}));
    EXPECT_EQ(ed.item()->cursorX, 10);
    EXPECT_EQ(ed.cursor_column(), 10);
    EXPECT_EQ(ed.cursor_row(), 1);

    // A marked area in the command line: its columns in the highlight.
    ed.state().markedItem = ed.item();
    ed.state().markKind = MARK_COMMAND_LINE;
    ed.state().markLeft = 5;
    // Both ends of the mark belong to it. Characters 5 to 8 less the offset of 2 are columns 10 to
    // 13, and the highlighted run ends before column 14.
    ed.state().markRight = 8;
    draw_command_row(false);
    EXPECT_EQ(attribute_runs(ed, 1),
              (std::vector<CellRun>{{0, 7, kTrim}, {7, 10, kCommand}, {10, 14, kHighlight}, {14, 80, kCommand}}));
    // The mark was set by hand and is taken away again before the driver ends.
    ed.state().markedItem = nullptr;
    ed.state().markKind = MARK_STREAM;
}

TEST(CommandRow, CursorBeyondTheShownTextScrollsTheCommandText) {
    EditorDriver ed{{fixture("abc\n")}};
    view_from_top();
    std::memset(ed.state().commandLine, 'x', 100);
    ed.state().commandOffset = 0;
    ed.state().commandCursor = 90;
    draw_command_row(true);
    // The row shows 73 characters of the command. Scrolling right goes 4 further than the cursor
    // needs, to offset 21, so the cursor lands at column 76 with three columns free on its right.
    EXPECT_EQ(ed.state().commandOffset, 90 - 73 + 4);
    EXPECT_EQ(ed.cursor_column(), 90 - 21 + 7);

    ed.state().commandCursor = 3;  // left of the shown text
    draw_command_row(true);
    // Going left leaves no such margin: the character under the cursor becomes the first one
    // shown.
    EXPECT_EQ(ed.state().commandOffset, 3);
    EXPECT_EQ(ed.cursor_column(), 7);
}

// The status row as the layout puts it, for a screen 80 columns wide.
std::string status(const char* insert, const char* column, const char* lines, const char* scroll) {
    // The arguments must come padded to the full width of their fields: 6 characters for insert, 4
    // for column, 7 for lines and 4 for scroll. The fields then start at columns 7, 17, 32 and 50.
    return padded(std::string(7, ' ') + insert + "    " + column + ":CsrCol    " + lines + ":TLines    " + scroll +
                  ":Scrl");
}

TEST(StatusRow, FieldsAtTheirColumns) {
    // The cursor column is kept from zero and shown from one, so 8098 appears as 8099, and a
    // scroll amount of 0 is shown as CRSR. A narrow screen cuts the row without moving a field: at
    // 20 columns even the 1 of the cursor column is lost.
    struct Case {
        bool insert;
        int scrollAmount;
        int cursorColumn;
        int columns;
        std::string expected;
    } cases[] = {
        {false, 0, 0, 80, status("      ", "   1", "      3", "CRSR")},
        {true, 12, 8098, 80, status("INSERT", "8099", "      3", "  12")},
        {true, 0, 41, 40, status("INSERT", "  42", "      3", "CRSR").substr(0, 40)},
        {false, 0, 0, 20, status("      ", "   1", "      3", "CRSR").substr(0, 20)},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{fixture("a\nb\nc\n")}, ConsoleSetup{c.columns, 25}};
        view_from_top();
        if (c.insert) ed.state().displayFlags |= INSERT_MODE;
        ed.state().scrollAmount = c.scrollAmount;
        ed.item()->cursorColumn = c.cursorColumn;
        redraw_all();
        EXPECT_EQ(ed.screen_row(24), c.expected) << c.columns << " columns";
        EXPECT_EQ(attribute_runs(ed, 24), (std::vector<CellRun>{{0, c.columns, kTrim}}));
    }
}

// A count with more digits than its field takes the blanks before the
// field, one blank still standing after the field before; beyond them it is
// shown in thousands or millions, never with its high digits dropped.
TEST(StatusRow, ACountThatDoesNotFitIsNeverCut) {
    // The line count has 7 columns and may take 3 of the 4 blanks before it, enough for the ten
    // digits of 2147483647. The scroll amount has 4 and may also take 3. Eight digits are too
    // many, so 10000000 becomes 10000K; 1000000000 would be 1000000K, again eight characters, and
    // becomes 1000M.
    struct Case {
        long lineCount;
        int scrollAmount;
        const char* lines;   // columns 28 to 45
        const char* scroll;  // columns 46 to 58
    } cases[] = {
        {9999999, 9999, "    9999999:TLines", "    9999:Scrl"},
        {10000000, 10000, "   10000000:TLines", "   10000:Scrl"},
        {100000000, 9999999, "  100000000:TLines", " 9999999:Scrl"},
        {2147483647, 10000000, " 2147483647:TLines", "  10000K:Scrl"},
        {3, 1000000000, "          3:TLines", "   1000M:Scrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineCount);
        EditorDriver ed{{fixture("a\nb\nc\n")}};
        // The count is set by hand, while the text still has its three lines. The largest value in
        // the table just fits a 32-bit int.
        ed.item()->lineCount = static_cast<int>(c.lineCount);
        ed.state().scrollAmount = c.scrollAmount;
        redraw_all();
        const std::string row = ed.screen_row(24);
        // The field before must stay as it was, since the longer counts grow to the left towards
        // it.
        EXPECT_EQ(row.substr(17, 11), "   1:CsrCol");
        EXPECT_EQ(row.substr(28, 18), c.lines);
        EXPECT_EQ(row.substr(46, 13), c.scroll);
    }
}

}  // namespace
}  // namespace pled::test
