// A user's day with the editor, in a pseudo-terminal, with the keys a
// terminal sends: from a file list into two files, find and change, line
// commands, a paste and a global move between them, a sort, both saved, the
// global profile edited to rebind a key that is then used, and out again;
// then every file on disk is what the day made of it, and nothing else was
// written.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"
#include "support/file_text.h"

namespace pled::e2e {
namespace {

using namespace keys;

using test::contains;
using test::read_file;

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

class Day : public testing::Test {
protected:
    // The prefix area of a panel row: Shift+Home to the command row, down to
    // the row, then Home (to the text's start) and Home again (to the prefix).
    static std::string prefix_of_row(int row) {
        std::string bytes = SHIFT_HOME;
        for (int i = 1; i < row; ++i) bytes += DOWN;
        return bytes + HOME + HOME;
    }
    bool row_shows(int row, const std::string& text) {
        return session.wait_until([&] { return contains(session.row_text(row), text); });
    }
    // The text rows from the first one down to the row before the bottom marker.
    std::string text_rows() const {
        std::string rows;
        for (int row = 2; row < session.rows() - 1; ++row) {
            const std::string text = session.row_text(row);
            rows += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
            if (contains(text, "===== Bottom")) break;
        }
        return rows;
    }
    bool shows_lines(const std::string& expected) {
        return session.wait_until([&] { return text_rows() == expected; });
    }
    // The list row of a path, empty if none shows it.
    std::string list_row(const std::string& path) const {
        for (int row = 2; row < session.rows() - 1; ++row) {
            const std::string text = session.row_text(row);
            if (text.size() > 37 && text.compare(37, path.size() + 1, path + " ") == 0) return text;
        }
        return {};
    }
    std::string file(const std::string& name) const { return read_file(session.folder() + "/" + name); }

    PtySession session;
};

TEST_F(Day, FromAFileListThroughTwoFilesAndTheGlobalProfileAndOut) {
    session.write_file("notes.txt", "teh first note\r\nsecond note\r\nteh third note\r\nfourth note\r\n");
    session.write_file("todo.txt", "pear\r\napple\r\nmango\r\nbanana\r\n");
    session.write_file("keep.txt", "untouched\r\n");

    // Without names the list of the folder comes first.
    ASSERT_TRUE(session.start({}));
    ASSERT_TRUE(session.wait_until([&] {
        return contains(session.row_text(24), ":TLines") && contains(session.row_text(7), "Bottom Of File-List");
    })) << session.screen_text();
    EXPECT_TRUE(contains(session.row_text(0), "FLIST: " + session.folder()));
    ASSERT_TRUE(contains(session.row_text(4), "notes.txt")) << session.screen_text();
    ASSERT_TRUE(contains(session.row_text(5), "todo.txt")) << session.screen_text();
    EXPECT_EQ(list_row("notes.txt").substr(0, 19), "------ ----      58");

    // E on both rows opens them; the first opened is shown.
    session.send(prefix_of_row(4) + "E" + prefix_of_row(5) + "E");
    ASSERT_TRUE(row_shows(5, "E      ----")) << session.screen_text();
    session.send(ENTER);
    ASSERT_TRUE(row_shows(0, "EDIT:  notes.txt ")) << session.screen_text();
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------ teh first note\n"
                            "------ second note\n"
                            "------ teh third note\n"
                            "------ fourth note\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();

    // Find and change.
    session.send(SHIFT_HOME + "FIND fourth" + ENTER);
    ASSERT_TRUE(row_shows(0, "1 :CHAR(S) FOUND")) << session.screen_text();
    EXPECT_EQ(session.cursor_row(), 6);
    session.send(SHIFT_HOME + "CHANGE teh the ALL" + ENTER);
    ASSERT_TRUE(row_shows(0, "2 :CHAR(S) CHANGED")) << session.screen_text();

    // Line commands: repeat the second line, delete the fourth.
    session.send(prefix_of_row(4) + "R" + prefix_of_row(6) + "D");
    ASSERT_TRUE(row_shows(6, "D      fourth note")) << session.screen_text();
    session.send(ENTER);
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------ the first note\n"
                            "------ second note\n"
                            "------ second note\n"
                            "------ the third note\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();

    // Mark "first" with Alt+M at both ends, copy it with Alt+C, go right in
    // the ring (F10) and paste it with Alt+P after "pear ".
    session.send(prefix_of_row(3) + TAB + RIGHT + RIGHT + RIGHT + RIGHT + alt('m') + RIGHT + RIGHT + RIGHT + RIGHT +
                 alt('m') + alt('c'));
    session.send(F10);
    ASSERT_TRUE(row_shows(0, "EDIT:  todo.txt ")) << session.screen_text();
    session.send(prefix_of_row(3) + TAB + END + " " + alt('p'));
    ASSERT_TRUE(row_shows(3, "------ pear first ")) << session.screen_text();

    // A global move: GM on "mango" waits for its other half ...
    session.send(prefix_of_row(5) + "GM");
    ASSERT_TRUE(row_shows(5, "GM     mango")) << session.screen_text();
    session.send(ENTER);
    ASSERT_TRUE(row_shows(0, "MOVE/COPY PENDING")) << session.screen_text();
    // ... which GA gives in the other file, after its first line.
    session.send(F9);
    ASSERT_TRUE(row_shows(0, "EDIT:  notes.txt ")) << session.screen_text();
    session.send(prefix_of_row(3) + "GA");
    ASSERT_TRUE(row_shows(3, "GA     the first note")) << session.screen_text();
    session.send(ENTER);
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------ the first note\n"
                            "------ mango\n"
                            "------ second note\n"
                            "------ second note\n"
                            "------ the third note\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();
    session.send(F10);
    ASSERT_TRUE(row_shows(0, "EDIT:  todo.txt ")) << session.screen_text();
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------ pear first\n"
                            "------ apple\n"
                            "------ banana\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();

    // Sort, then save both with F2.
    session.send(SHIFT_HOME + "SORT" + ENTER);
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------ apple\n"
                            "------ banana\n"
                            "------ pear first\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();
    session.send(F2);
    ASSERT_TRUE(row_shows(0, "FILE SAVED")) << session.screen_text();
    EXPECT_EQ(file("todo.txt"), "apple\r\nbanana\r\npear first\r\n");
    session.send(F9);
    ASSERT_TRUE(row_shows(0, "EDIT:  notes.txt ")) << session.screen_text();
    session.send(F2);
    ASSERT_TRUE(row_shows(0, "FILE SAVED")) << session.screen_text();
    EXPECT_EQ(file("notes.txt"), "the first note\r\nmango\r\nsecond note\r\nsecond note\r\nthe third note\r\n");

    // Before the profile says otherwise, F5 repeats the last FIND.
    session.send(F5);
    ASSERT_TRUE(row_shows(0, "STRING NOT FOUND")) << session.screen_text();

    // Ctrl+F1 begins a new global profile in $HOME/PLED-Ref; one line
    // rebinds F5 to PWD, and SAVE applies it at once.
    const std::string profile = session.folder() + "/PLED-Ref/PLED-Gbl";
    session.send(CTRL_F1);
    ASSERT_TRUE(row_shows(0, "EDIT:  " + profile + " ")) << session.screen_text();
    EXPECT_TRUE(contains(session.row_text(0), "FILE NOT FOUND"));
    ASSERT_TRUE(shows_lines("------ ===== Top Line ============\n"
                            "------\n"
                            "------ ===== Bottom Line =========\n"))
        << session.screen_text();
    EXPECT_EQ(session.cursor_row(), 3);
    session.send("FKEY5=PWD");
    ASSERT_TRUE(row_shows(3, "------ FKEY5=PWD ")) << session.screen_text();
    session.send(F2);
    ASSERT_TRUE(row_shows(0, "EDITOR PROFILE UPDATED")) << session.screen_text();
    // A new file has this system's line ends; the others kept theirs.
    EXPECT_EQ(file("PLED-Ref/PLED-Gbl"), "FKEY5=PWD\n");

    // F3 closes the profile; F5 now shows the folder as an INFO line.
    session.send(F3);
    ASSERT_TRUE(row_shows(0, "EDIT:  notes.txt ")) << session.screen_text();
    session.send(F5);
    ASSERT_TRUE(row_shows(2, ">INFO> =PWD=> " + session.folder())) << session.screen_text();

    // Out with F3 on each item: nothing is left unsaved, and the INFO line
    // is no change to the file.
    session.send(F3);
    ASSERT_TRUE(row_shows(0, "EDIT:  todo.txt ")) << session.screen_text();
    session.send(F3);
    ASSERT_TRUE(row_shows(0, "FLIST: ")) << session.screen_text();
    // Listed again, the rows show the new sizes and the new folder.
    session.send(SHIFT_HOME + "REFRESH" + ENTER);
    ASSERT_TRUE(session.wait_until([&] { return contains(session.screen_text(), " PLED-Ref/"); }))
        << session.screen_text();
    EXPECT_EQ(list_row("notes.txt").substr(0, 19), "------ ----      65");
    EXPECT_EQ(list_row("todo.txt").substr(0, 19), "------ ----      27");
    EXPECT_EQ(list_row("keep.txt").substr(0, 19), "------ ----      11");
    EXPECT_EQ(list_row("PLED-Ref/").substr(0, 19), "------ d---       0");
    session.send(F3);
    ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_FALSE(session.alternate_screen());

    EXPECT_EQ(file("notes.txt"), "the first note\r\nmango\r\nsecond note\r\nsecond note\r\nthe third note\r\n");
    EXPECT_EQ(file("todo.txt"), "apple\r\nbanana\r\npear first\r\n");
    EXPECT_EQ(file("keep.txt"), "untouched\r\n");
    EXPECT_EQ(file("PLED-Ref/PLED-Gbl"), "FKEY5=PWD\n");
    EXPECT_EQ(entries(session.folder()), (std::set<std::string>{"PLED-Ref", "keep.txt", "notes.txt", "todo.txt"}));
    EXPECT_EQ(entries(session.folder() + "/PLED-Ref"), std::set<std::string>{"PLED-Gbl"});
}

}  // namespace
}  // namespace pled::e2e
