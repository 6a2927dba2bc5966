// Text shown as UTF-8: the panel shows characters with filler cells, the
// cursor steps over whole characters, typing puts in and overtypes whole
// characters, and the profile's CHARSET= chooses the display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/input_keys.h"
#include "input/typing.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/characters.h"

namespace pled::test {
namespace {

constexpr ConsoleSetup kUtf8Terminal{.charset = CHARSET_UTF8};

const std::string kE = "\xC3\xA9";             // e acute: 2 bytes, 1 cell
const std::string kSun = "\xE6\x97\xA5";       // CJK: 3 bytes, 2 cells
const std::string kSmile = "\xF0\x9F\x98\x80";  // emoji: 4 bytes, 2 cells
const std::string kAcute = "\xCC\x81";          // combining: shown as its bytes

// The PC's key code of a character that comes as the bytes of its text.
constexpr uint16_t kPacketKey = 0xE7;

// A text typed as a terminal sends it: printable ASCII as keys, every other
// byte as a key of its own.
void type_text(EditorDriver& ed, const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) {
            ed.type(std::string(1, c));
        } else {
            ed.press(kPacketKey, 0, c);
        }
    }
}

void global_profile(const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(test_folder()) / "PLED-Ref");
    fixture(content, "PLED-Ref/PLED-Gbl");
}

// The shapes of the text cells of a screen row (CellShape letters).
std::string text_shapes(const EditorDriver& ed, int row, int count) {
    return ed.console().row_shapes(row).substr(PREFIX_WIDTH, static_cast<size_t>(count));
}

TEST(Utf8Display, CharactersShowInTheirFirstCellsAndEveryByteKeepsItsColumn) {
    const std::string line = "a" + kE + kSun + kSmile + kAcute + "x\xFEz" + "\xE6\x97";
    EditorDriver ed{{"-E", fixture(line + "\n")}, kUtf8Terminal};
    // Each byte keeps its cell: the row holds the bytes of the line.
    EXPECT_EQ(ed.screen_row(3).substr(PREFIX_WIDTH, line.size()), line);
    EXPECT_EQ(text_shapes(ed, 3, 19), ".C_W__W___" + std::string(9, '.'));
    EXPECT_EQ(ed.screen_row(3).substr(0, PREFIX_WIDTH), "------ ");
}

TEST(Utf8Display, TheCodePageShowsEveryByteAsItsGlyph) {
    for (const char* profile : {"", "CHARSET=PC\n"}) {
        SCOPED_TRACE(profile);
        global_profile(profile);
        const ConsoleSetup console = *profile ? kUtf8Terminal : ConsoleSetup{};
        EditorDriver ed{{"-E", fixture("a" + kE + kSun + "\n")}, console};
        EXPECT_FALSE(ed.state().charsetUtf8);
        EXPECT_EQ(text_shapes(ed, 3, 6), "......");
    }
}

TEST(Utf8Display, CharsetUtf8OfTheProfileWhereTheConsoleCanShowIt) {
    global_profile("charset=utf8\n");
    {
        EditorDriver ed{{"-E", fixture("a" + kE + "\n")}};
        EXPECT_TRUE(ed.state().charsetUtf8);
        EXPECT_EQ(text_shapes(ed, 3, 3), ".C_");
    }
    // The Windows console shows the code page only.
    EditorDriver ed{{"-E", fixture("a" + kE + "\n")}, ConsoleSetup{.charset = CHARSET_CODE_PAGE_ONLY}};
    EXPECT_FALSE(ed.state().charsetUtf8);
    EXPECT_EQ(text_shapes(ed, 3, 3), "...");
}

TEST(Utf8Display, AViewThatBeginsInsideACharacterShowsItsRestAsFiller) {
    EditorDriver ed{{"-E", fixture("ab" + kSmile + "c\n")}, kUtf8Terminal};
    ed.item()->columnOffset = 3;  // inside the emoji
    ed.state().displayFlags |= REDRAW_ALL;
    ed.press(VK_SHIFT);
    EXPECT_EQ(text_shapes(ed, 3, 4), "___.");
    EXPECT_EQ(ed.screen_row(3).substr(PREFIX_WIDTH, 4), kSmile.substr(1) + "c");
}

TEST(Utf8Display, ACharacterCutByTheRightEdgeShowsInTheCellsThatAreLeft) {
    // 20 columns: 13 of text. A wide character on the last text column
    // finds one cell: it is filler there; a narrow one shows.
    for (const std::string& last : {kE, kSun}) {
        SCOPED_TRACE(last);
        EditorDriver ed{{"-E", fixture(std::string(12, 'a') + last + "z\n")}, ConsoleSetup{.columns = 20,
                                                                                             .charset = CHARSET_UTF8}};
        EXPECT_EQ(ed.console().row_shapes(3).substr(19), last == kE ? "C" : "_");
        EXPECT_EQ(ed.screen_row(3).substr(19), last.substr(0, 1));
    }
}

TEST(Utf8Display, TheTitleAndTheCommandRowShowCharactersToo) {
    // Made by the editor's own file calls: a name beyond ASCII is a name of
    // the system's own code page (Windows: the OEM one), as the editor sees it.
    const std::string name = "caf" + kE + ".txt";
    const FileHandle file = file_create((test_folder() + path_separator() + name).c_str(), RIGHTS_OF_A_NEW_FILE);
    ASSERT_NE(file, NO_FILE);
    ASSERT_EQ(file_write(file, "x\n", 2), 0);
    ASSERT_EQ(file_close(file), 0);
    EditorDriver ed{{"-E", name}, kUtf8Terminal};
    const std::string title = ed.screen_row(0);
    const size_t at = title.find("caf" + kE + ".txt");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(ed.console().row_shapes(0).substr(at, 6), "...C_.");
    type_text(ed, "F " + kSun);
    EXPECT_EQ(text_shapes(ed, 1, 5), "..W__");
    EXPECT_EQ(ed.state().commandCursor, 5);
}

TEST(Utf8Display, AFoundStringIsHighlightedOverAllItsCells) {
    EditorDriver ed{{"-E", fixture("ab" + kE + "cd\n")}, kUtf8Terminal};
    run(ed, "F " + kE);
    EXPECT_EQ(ed.item()->cursorColumn, 2);
    const uint8_t plain = ed.attribute(PREFIX_WIDTH + 1, 3);
    EXPECT_NE(ed.attribute(PREFIX_WIDTH + 2, 3), plain);
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 3, 3), ed.attribute(PREFIX_WIDTH + 2, 3));
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 4, 3), plain);
}

TEST(Utf8Display, AHitOfSomeBytesOfACharacterShowsAndPlacesOnTheWholeCharacter) {
    EditorDriver ed{{"-E", fixture("ab" + kSun + "cd\n")}, kUtf8Terminal};
    run(ed, "F " + kSun.substr(1, 1));  // its second byte
    EXPECT_EQ(ed.item()->foundColumn, 3);
    EXPECT_EQ(ed.item()->cursorColumn, 2);
    const uint8_t plain = ed.attribute(PREFIX_WIDTH + 1, 3);
    for (int column = 2; column < 5; ++column) EXPECT_NE(ed.attribute(PREFIX_WIDTH + column, 3), plain) << column;
    EXPECT_EQ(ed.attribute(PREFIX_WIDTH + 5, 3), plain);
}

TEST(Utf8Cursor, LeftAndRightStepOverWholeCharacters) {
    EditorDriver ed{{"-E", fixture("a" + kE + kSun + kSmile + kAcute + "b\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    // A combining character shows as its bytes: the cursor steps over each.
    const int right[] = {1, 3, 6, 10, 11, 12, 13};
    for (int column : right) {
        ed.press(VK_RIGHT);
        EXPECT_EQ(text_column(ed), column);
    }
    const int left[] = {12, 11, 10, 6, 3, 1, 0};
    for (int column : left) {
        ed.press(VK_LEFT);
        EXPECT_EQ(text_column(ed), column);
    }
}

TEST(Utf8Cursor, UpDownAndTabStopsNeverLandInsideACharacter) {
    EditorDriver ed{{"-E", fixture("abcdefgh\n1234567" + kSun + "xy\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    press_times(ed, 8, VK_RIGHT);
    ed.press(VK_DOWN);  // column 8 is the second byte of the CJK character
    EXPECT_EQ(ed.item()->cursorColumn, 7);
    EXPECT_EQ(text_column(ed), 7);
    ed.press(VK_HOME);
    ed.press(VK_TAB);  // the stop at 8 lies inside it: Tab goes past it
    EXPECT_EQ(ed.item()->cursorColumn, 10);
    ed.press(VK_TAB, MOD_SHIFT);  // back to 8, inside: its start
    EXPECT_EQ(ed.item()->cursorColumn, 7);
}

TEST(Utf8Cursor, BackspaceAndDeleteTakeWholeCharacters) {
    EditorDriver ed{{"-E", fixture("a" + kE + kSun + "b\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    press_times(ed, 3, VK_RIGHT);  // on b
    ed.press(VK_BACK);
    EXPECT_EQ(ed.text_of_line(1), "a" + kE + "b");
    EXPECT_EQ(ed.item()->cursorColumn, 3);
    ed.press(VK_LEFT);
    ed.press(VK_DELETE);
    EXPECT_EQ(ed.text_of_line(1), "ab");
    // On the command row too.
    ed.press(VK_HOME, MOD_SHIFT);
    type_text(ed, "x" + kSmile + "y");
    ed.press(VK_LEFT);
    ed.press(VK_BACK);
    EXPECT_EQ(std::string(ed.state().commandLine), "xy");
}

TEST(Utf8Typing, ACharacterGoesInWholeAndOvertypesWholeCharacters) {
    EditorDriver ed{{"-E", fixture(kSun + kE + "cd\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    type_text(ed, kE);  // overtypes the CJK character
    EXPECT_EQ(ed.text_of_line(1), kE + kE + "cd");
    EXPECT_EQ(ed.item()->cursorColumn, 2);
    type_text(ed, "x");  // an ASCII key over a character replaces all its bytes
    EXPECT_EQ(ed.text_of_line(1), kE + "xcd");
    type_text(ed, kSmile);  // and a character over ASCII takes one column's byte
    EXPECT_EQ(ed.text_of_line(1), kE + "x" + kSmile + "d");
    EXPECT_EQ(ed.item()->cursorColumn, 7);
    ed.press(VK_INSERT);
    ed.press(VK_HOME);
    ed.press(VK_HOME);
    ed.press(VK_TAB);
    type_text(ed, kSun + kAcute);
    EXPECT_EQ(ed.text_of_line(1), kSun + kAcute + kE + "x" + kSmile + "d");
    EXPECT_EQ(ed.item()->cursorColumn, 5);
    EXPECT_EQ(text_shapes(ed, 3, 8), "W__..C_.");
}

TEST(Utf8Typing, EraseToTheCursorBlanksTheCharacterUnderItWhole) {
    EditorDriver ed{{"-E", fixture("a" + kSun + "b\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    ed.press(VK_RIGHT);
    ASSERT_EQ(erase_to_cursor(), 0);
    EXPECT_EQ(std::string(ed.item()->editBuffer), "    b");
}

TEST(Utf8Typing, BytesThatFormNoCharacterAreTypedAsTheyCame) {
    EditorDriver ed{{"-E", fixture("abcdef\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    // A lead byte followed by ASCII, an overlong form, a lone continuation byte.
    type_text(ed, "\xC3" "X" "\xC0\xAF" "\xA9");
    EXPECT_EQ(ed.text_of_line(1), "\xC3X\xC0\xAF\xA9" "f");
    EXPECT_EQ(ed.item()->cursorColumn, 5);
}

TEST(Utf8Typing, ACharacterThatDoesNotFitLeavesTheLineAsItWas) {
    const std::string full(MAX_LINE - 1, 'a');
    EditorDriver ed{{"-E", fixture(full + "\n")}, kUtf8Terminal};
    cursor_to_line(ed, 1);
    ed.press(VK_INSERT);
    type_text(ed, kSun);
    EXPECT_EQ(ed.text_of_line(1), full);
    EXPECT_EQ(ed.message(), MSG_LINE_WOULD_BE_TOO_BIG);
}

TEST(Utf8Marking, AMarkedAreaTakesTheWholeCharactersItShows) {
    EditorDriver ed{{"-E", fixture("a" + kSun + "b" + kE + "\nxy" + kSmile + "z\nabcdef\n")}, kUtf8Terminal};
    auto mark = [&](int line, int rights, uint32_t modifiers = 0) {
        ed.press(VK_HOME, MOD_SHIFT);
        cursor_to_line(ed, line);
        press_times(ed, rights, VK_RIGHT);
        ed.press('M', MOD_LEFT_ALT | modifiers);
    };
    mark(1, 1);  // on the CJK character
    mark(1, 3);  // on the e acute
    ed.press('C', MOD_LEFT_ALT);
    EXPECT_EQ(std::string(ed.state().clipboard), kSun + "b" + kE);
    // A rectangle of one column takes the emoji on its line whole.
    mark(2, 2);
    mark(3, 2, MOD_SHIFT);
    ed.press('C', MOD_LEFT_ALT);
    EXPECT_EQ(std::string(ed.state().clipboard), kSmile + "\nc");
    // Deleting one takes all its bytes.
    ed.press('U', MOD_LEFT_ALT);
    mark(2, 2);
    ed.press('D', MOD_LEFT_ALT);
    EXPECT_EQ(ed.text_of_line(2), "xyz");
}

TEST(Utf8BadInput, RandomBytesKeepTheirColumnsAndTheCursorRestsOnlyOnCharacters) {
    // Every byte value but those loading changes (line ends, zero, FF, tab, Ctrl-Z).
    std::string content;
    uint32_t seed = 12345;
    for (int line = 0; line < 20; ++line) {
        for (int i = 0; i < 200; ++i) {
            seed = seed * 1103515245 + 12345;
            const auto byte = static_cast<unsigned char>(seed >> 16);
            if (byte == '\n' || byte == '\r' || byte == 0 || byte == 0xFF || byte == '\t' || byte == 0x1A) continue;
            content += static_cast<char>(byte);
        }
        content += '\n';
    }
    const std::string name = fixture(content);
    EditorDriver ed{{"-E", name}, kUtf8Terminal};
    for (int n = 1; n <= 20; ++n) {
        const std::string text = ed.text_of_line(n);
        EXPECT_EQ(ed.screen_row(2 + n).substr(PREFIX_WIDTH), text.substr(0, 73)) << n;
    }
    cursor_to_line(ed, 1);
    const std::string first = ed.text_of_line(1);
    const int length = static_cast<int>(first.size());
    for (int step = 0; step < 200 && ed.item()->cursorColumn < length; ++step) {
        ed.press(VK_RIGHT);
        const int column = ed.item()->cursorColumn;
        ASSERT_EQ(character_start(first.c_str(), length, column), column);
        ASSERT_EQ(text_column(ed), column - ed.item()->columnOffset);
    }
    run(ed, "SAVE");
    EXPECT_EQ(ed.read_file(name), content);
}

TEST(Utf8BadInput, ASequenceCutByTheLineLimitShowsAsBytesAndOneCutByALoadChunkStaysWhole) {
    {
        EditorDriver ed{{"-E", fixture(std::string(MAX_LINE - 1, 'a') + kSun + "b\n")}, kUtf8Terminal};
        ASSERT_EQ(ed.text_of_line(2), kSun.substr(1) + "b");
        EXPECT_EQ(text_shapes(ed, 4, 4), "....");
        ed.item()->columnOffset = MAX_LINE - 10;
        ed.state().displayFlags |= REDRAW_ALL;
        ed.press(VK_SHIFT);
        EXPECT_EQ(ed.screen_row(3).substr(PREFIX_WIDTH + 9, 2), kSun.substr(0, 1) + " ");
        EXPECT_EQ(text_shapes(ed, 3, 11), "...........");
    }
    // The CJK character stands across the end of the first read of 8100 bytes.
    EditorDriver ed{{"-E", fixture(std::string(LINE_BUFFER - 2, 'a') + "\n" + kSun + "z\n")}, kUtf8Terminal};
    EXPECT_EQ(ed.text_of_line(2), kSun + "z");
    EXPECT_EQ(text_shapes(ed, 4, 4), "W__.");
}

}  // namespace
}  // namespace pled::test
