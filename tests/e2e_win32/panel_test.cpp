// The panel of pled32.exe on Wine's console: the same cells and colours as
// the Linux program draws for the same file, the cursor where it belongs,
// and exit code 0 when the last file is closed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/xterm_keys.h"
#include "e2e_win32/wine_session.h"

namespace pled::e2e::win32 {
namespace {

using namespace keys;

const char kFile[] = "first line\nsecond line with more words\n  and blanks\n";

struct Cells {
    std::string text;
    std::vector<std::pair<int, int>> colours;  // foreground, background of each cell
};

Cells row_cells(const PtySession& session, int row) {
    Cells cells{session.row_text(row), {}};
    for (int column = 0; column < session.columns(); ++column) {
        const ScreenCell cell = session.cell(column, row);
        cells.colours.emplace_back(shown_foreground(cell), shown_background(cell));
    }
    return cells;
}

TEST(Win32Panel, IsDrawnAtTheCellsAndInTheColoursOfTheLinuxProgram) {
    SKIP_WITHOUT_PLED32_EXE();
    PtySession windows;
    PtySession linux;
    windows.write_file("a.txt", kFile);
    linux.write_file("a.txt", kFile);
    ASSERT_TRUE(start_exe(windows, {"a.txt"}));
    ASSERT_TRUE(linux.start({"a.txt"}));
    ASSERT_TRUE(wait_for_panel(windows)) << windows.screen_text();
    ASSERT_TRUE(wait_for_panel(linux)) << linux.screen_text();

    EXPECT_EQ(windows.row_text(0).substr(0, 14), "EDIT:  a.txt -");
    EXPECT_EQ(windows.row_text(1).substr(0, 7), "Cmd==> ");
    EXPECT_EQ(windows.row_text(2).substr(0, 26), "------ ===== Top Line ====");
    EXPECT_EQ(windows.row_text(3).substr(0, 18), "------ first line ");
    EXPECT_EQ(windows.row_text(5).substr(0, 20), "------   and blanks ");
    EXPECT_TRUE(contains(windows.row_text(24), "3:TLines"));
    for (int row = 0; row < 25; ++row) {
        const Cells shown = row_cells(windows, row);
        const Cells wanted = row_cells(linux, row);
        EXPECT_EQ(shown.text, wanted.text) << "row " << row;
        for (int column = 0; column < 80; ++column) {
            EXPECT_EQ(shown.colours[column], wanted.colours[column]) << "row " << row << " column " << column;
        }
    }
    // The prefix area is cyan, the text light green, the command row's
    // field light red: the default colours, at their cells.
    EXPECT_EQ(windows.cell(0, 3).foreground, CYAN);
    EXPECT_EQ(windows.cell(7, 3).foreground, LGREEN);
    EXPECT_EQ(windows.cell(7, 1).foreground, LRED);
    EXPECT_EQ(windows.cursor_row(), 1);
    EXPECT_EQ(windows.cursor_column(), 7);

    windows.send(F3);
    linux.send(F3);
    ASSERT_TRUE(windows.wait_for_exit(10000)) << windows.screen_text();
    EXPECT_EQ(windows.exit_code(), 0);
    EXPECT_EQ(read_file(windows.folder() + "/a.txt"), kFile);
}

// The panel is as large as the console's window.
TEST(Win32Panel, TakesTheSizeOfTheWindow) {
    SKIP_WITHOUT_PLED32_EXE();
    for (const auto& [columns, rows] : {std::pair{120, 40}, std::pair{60, 12}}) {
        Twins twins;
        twins.write_file("a.txt", kFile);
        RunOptions options;
        options.columns = columns;
        options.rows = rows;
        ASSERT_TRUE(twins.start({"a.txt"}, options)) << twins.both();
        EXPECT_TRUE(twins.same_after("")) << columns << "x" << rows << "\n" << twins.both();
        EXPECT_TRUE(contains(twins.windows.row_text(rows - 1), "3:TLines")) << twins.windows.screen_text();
        EXPECT_EQ(twins.windows.row_text(0).size(), static_cast<size_t>(columns));
    }
}

}  // namespace
}  // namespace pled::e2e::win32
