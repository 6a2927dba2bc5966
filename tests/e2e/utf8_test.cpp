// UTF-8 text in a terminal of a UTF-8 locale: shown as its characters, edited
// by whole characters, saved byte for byte; and in a locale of another
// character set, shown with the code page's one-byte glyphs.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;
using test::contains;
using test::read_file;

const std::string kFiller = "\xC2\xB7";

const std::string kText =
    "Latin: caf\xC3\xA9\n"
    "Greek: \xCE\xB1\xCE\xB2\n"
    "CJK: \xE6\x97\xA5\xE6\x9C\xAC\n"
    "Emoji: \xF0\x9F\x98\x80!\n"
    "Bad: \xFE\xC3(\xED\xA0\x80\xC0\xAF\n"
    "Combining: e\xCC\x81\n";

class Utf8Terminal : public testing::Test {
protected:
    bool open(const std::string& locale) {
        session.write_file("a.txt", kText);
        RunOptions options;
        options.environment = {{"LC_ALL", locale}};
        if (!session.start({"a.txt"}, options)) return false;
        const bool drawn = session.wait_until([&] { return contains(session.row_text(24), ":TLines"); });
        session.settle(30);
        return drawn;
    }
    void keys(const std::string& bytes) {
        session.send(bytes);
        session.settle(40);
    }
    bool row_begins(int row, const std::string& text) {
        return session.wait_until([&] { return session.row_text(row).rfind(text, 0) == 0; }, 3000);
    }
    bool cursor_at(int column, int row) {
        return session.wait_until([&] { return session.cursor_column() == column && session.cursor_row() == row; },
                                  3000);
    }
    std::string file() const { return read_file(session.folder() + "/a.txt"); }

    PtySession session;
};

TEST_F(Utf8Terminal, ShowsCharactersEditsThemWholeAndSavesTheBytesMeant) {
    ASSERT_TRUE(open("C.UTF-8")) << session.screen_text();
    // A character in its first cell, a dim filler for each further byte; a
    // wide character takes two cells. What forms no character, and a
    // combining character, shows as the code page's glyphs.
    EXPECT_TRUE(row_begins(3, "------ Latin: caf\xC3\xA9" + kFiller + " ")) << session.screen_text();
    EXPECT_TRUE(row_begins(4, "------ Greek: \xCE\xB1" + kFiller + "\xCE\xB2" + kFiller + " "));
    EXPECT_TRUE(row_begins(5, "------ CJK: \xE6\x97\xA5" + kFiller + "\xE6\x9C\xAC" + kFiller + " "));
    EXPECT_EQ(session.cell(12, 5).text, "\xE6\x97\xA5");
    EXPECT_EQ(session.cell(13, 5).text, "");
    EXPECT_EQ(session.cell(14, 5).text, kFiller);
    EXPECT_EQ(session.cell(15, 5).text, "\xE6\x9C\xAC");
    EXPECT_EQ(session.cell(17, 5).text, kFiller);
    EXPECT_EQ(session.cell(18, 5).text, " ");
    EXPECT_EQ(session.cell(14, 6).text, "\xF0\x9F\x98\x80");
    EXPECT_EQ(session.cell(16, 6).text + session.cell(17, 6).text, kFiller + kFiller);
    EXPECT_EQ(session.cell(18, 6).text, "!");
    // FE, C3, '(', ED A0 80 (a surrogate), C0 AF (overlong): one glyph each.
    EXPECT_TRUE(row_begins(7, "------ Bad: \xE2\x96\xA0\xE2\x94\x9C(\xCF\x86\xC3\xA1\xC3\x87\xE2\x94\x94\xC2\xBB "));
    EXPECT_TRUE(row_begins(8, "------ Combining: e\xE2\x95\xA0\xC3\xBC "));

    // Latin line: End, Left onto the e acute, overtype it with x.
    keys(DOWN + DOWN + TAB + END);
    EXPECT_TRUE(cursor_at(7 + 12, 3));
    keys(LEFT);
    EXPECT_TRUE(cursor_at(7 + 10, 3));
    keys("x");
    EXPECT_TRUE(row_begins(3, "------ Latin: cafx "));
    // CJK line: from column 11 (its end) Left onto the second character,
    // Backspace takes the first whole; Insert, type e acute, Delete the rest.
    keys(DOWN + DOWN);
    keys(LEFT);
    EXPECT_TRUE(cursor_at(7 + 8, 5));
    keys("\x7f");
    EXPECT_TRUE(cursor_at(7 + 5, 5));
    keys(INSERT + "\xC3\xA9");
    EXPECT_TRUE(cursor_at(7 + 7, 5));
    keys("\x1b[3~");
    EXPECT_TRUE(row_begins(5, "------ CJK: \xC3\xA9" + kFiller + " "));
    // Emoji line: Down lands on the emoji, Right steps over it at once.
    keys(DOWN);
    EXPECT_TRUE(cursor_at(7 + 7, 6));
    keys(RIGHT);
    EXPECT_TRUE(cursor_at(7 + 11, 6));
    keys("\xCE\xA9");

    session.send(F2);
    ASSERT_TRUE(session.wait_until([&] { return contains(session.row_text(0), "FILE SAVED"); }))
        << session.screen_text();
    EXPECT_EQ(file(),
              "Latin: cafx\n"
              "Greek: \xCE\xB1\xCE\xB2\n"
              "CJK: \xC3\xA9\n"
              "Emoji: \xF0\x9F\x98\x80\xCE\xA9!\n"
              "Bad: \xFE\xC3(\xED\xA0\x80\xC0\xAF\n"
              "Combining: e\xCC\x81\n");

    // FIND of e acute finds it, on the CJK line, and highlights its cells.
    keys(SHIFT_HOME + "f \xC3\xA9");
    EXPECT_TRUE(contains(session.row_text(1), "Cmd==> f \xC3\xA9" + kFiller + " "));
    keys(ENTER);
    EXPECT_TRUE(cursor_at(7 + 5, 5)) << session.screen_text();
    const ScreenCell plain = session.cell(7 + 2, 5);
    const ScreenCell found = session.cell(7 + 5, 5);
    EXPECT_NE(found.background, plain.background);
    EXPECT_EQ(session.cell(7 + 6, 5).background, found.background);

    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_code(), 0);
}

TEST_F(Utf8Terminal, ALocaleOfAnotherCharacterSetShowsTheCodePage) {
    ASSERT_TRUE(open("C"));
    // C3 A9 as the code page shows them.
    EXPECT_TRUE(row_begins(3, "------ Latin: caf\xE2\x94\x9C\xE2\x8C\x90 ")) << session.screen_text();
    EXPECT_EQ(session.cell(12, 5).text, "\xC2\xB5");  // E6
    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(file(), kText);
}

}  // namespace
}  // namespace pled::e2e
