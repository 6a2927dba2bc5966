// The recovery file where the temporary folder is named by TMPDIR, as on
// POSIX systems: when the reference folder takes no file, the changes go
// beside the file or there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/input_keys.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/recovery_files.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void enter(EditorDriver& ed, int line, const char* entry) {
    type_in_prefix(ed, row_of(line), entry);
    ed.press(VK_RETURN);
}

// Where the reference folder takes no file (here a file stands in its
// place) the changes go beside the file; where every name there is taken,
// to the temporary folder; the title row says so. Where none of them takes
// a file it says that, and the editing goes on as before.
TEST(Recovery, GoesElsewhereWhenTheReferenceFolderTakesNoFile) {
    const std::string temporary = in_test_folder("tmp");
    fs::create_directory(temporary);
    const std::string beside = in_test_folder(".fixture.txt.pled-rcv");
    const std::string inTemporary = temporary + "/" + fs::path(recovery_name()).filename().string();
    const struct {
        int besideTaken;     // names beside the file already taken
        bool noTemporary;    // the temporary folder does not exist
        MessageId message;
        std::string kept;    // the recovery file
    } cases[] = {
        {0, false, MSG_RECOVERY_BESIDE_FILE, beside},
        {4, false, MSG_RECOVERY_IN_TEMP_FOLDER, inTemporary},
        {4, true, MSG_RECOVERY_NOT_WRITTEN, ""},
    };
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    write_bytes(in_test_folder("PLED-Ref"), "a file, not the folder\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        setenv("TMPDIR", (c.noTemporary ? temporary + "/none" : temporary).c_str(), 1);
        for (int slot = 1; slot <= c.besideTaken; ++slot) {
            write_bytes(beside + (slot > 1 ? "-" + std::to_string(slot) : ""), "taken");
        }
        EditorDriver ed{{"-E", fixture("a\nb\nc\n")}};
        const int beeps = ed.beeps();
        enter(ed, 1, "d");
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_THAT(ed.screen_row(0), HasSubstr(std::string(message_text(c.message))));
        if (c.message == MSG_RECOVERY_NOT_WRITTEN) EXPECT_GT(ed.beeps(), beeps);
        ed.pause();
        if (!c.kept.empty()) EXPECT_TRUE(fs::exists(c.kept));
        // Nothing of it touches the file itself, and the editing goes on.
        EXPECT_EQ(ed.read_file("fixture.txt"), "a\nb\nc\n");
        enter(ed, 1, "d");
        run(ed, "UNDO 2");
        EXPECT_EQ(texts(ed), "a|b|c|");
        run(ed, "CANCEL");
        if (!c.kept.empty()) EXPECT_FALSE(fs::exists(c.kept));
    }
    before ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
}

}  // namespace
}  // namespace pled::test
