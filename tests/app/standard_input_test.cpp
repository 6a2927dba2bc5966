#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Standard input of the process is a file holding the text while the editor
// starts, and what it was afterwards.
class PipedText {
public:
    explicit PipedText(const std::string& text) {
        const std::string name = fixture(text, ".piped-input");
        saved_ = dup(STDIN_FILENO);
        const int file = open((fs::path(test_folder()) / name).c_str(), O_RDONLY);
        dup2(file, STDIN_FILENO);
        close(file);
        fs::remove(fs::path(test_folder()) / name);
    }
    ~PipedText() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    PipedText(const PipedText&) = delete;
    PipedText& operator=(const PipedText&) = delete;

private:
    int saved_ = -1;
};

// The names in the test folder, hidden ones included.
std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(test_folder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StandardInput, TheTextIsAnUnnamedEditItemSavedOnlyUnderAName) {
    PipedText piped("one\r\ntwo\r\n");
    EditorDriver ed{{"-"}};
    ASSERT_TRUE(ed.running());
    EXPECT_STREQ(ed.item()->fileName, "");
    EXPECT_EQ(ed.item()->next, ed.item()) << "no folder list behind it";
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_THAT(ed.screen_row(0), StartsWith("EDIT:  (standard input) ---"));
    EXPECT_EQ(texts(ed), "one|two|");

    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_END);
    ed.type("1");
    EXPECT_EQ(ed.text_of_line(1), "one1");
    // Nothing to save over or to read again; QUIT keeps the changed text.
    for (const char* refused : {"SAVE", "RELOAD", "RELOAD"}) {
        run(ed, refused);
        EXPECT_EQ(ed.message(), MSG_FILE_NAME_PROBLEM) << refused;
        EXPECT_THAT(ed.screen_row(2), StartsWith(">INFO> *>*>*> Text-Has-No-File-Name: Use-SAVE-With-A-Name"));
        run(ed, "RESET");
    }
    run(ed, "QUIT");
    EXPECT_EQ(ed.message(), MSG_EDIT_DATA_MODIFIED);
    EXPECT_EQ(folder_names(), std::vector<std::string>{});
    EXPECT_EQ(texts(ed), "one1|two|");

    // SAVE name writes the text as read (its line ends) and the item takes the name.
    run(ed, "SAVE out.txt");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.read_file("out.txt"), "one1\r\ntwo\r\n");
    EXPECT_EQ(fs::path(ed.item()->fileName).filename(), "out.txt");
    EXPECT_THAT(ed.screen_row(0), HasSubstr("out.txt"));
    ed.type("2");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.read_file("out.txt"), "one12\r\ntwo\r\n");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"out.txt"});
    run(ed, "QUIT");
    EXPECT_FALSE(ed.running());
}

// The bytes of standard input go by the rules of a file's.
TEST(StandardInput, TheLoadingRulesOfAFileApply) {
    struct Case {
        const char* name;
        std::string text;
        MessageId message;
        bool blocked;
        std::string first;
    } cases[] = {
        {"tabs", "a\tb\n", MSG_TABS_EXPANDED, false, "a       b"},
        {"zero byte", std::string("a\0b\n", 4), MSG_UNPRINTABLE_DATA, true, "a.b"},
        {"long line", std::string(9000, 'x'), MSG_WRAPPED_LONG_LINES, true, std::string(MAX_LINE, 'x')},
        {"size limit", std::string(600000, 'y') + "\n", MSG_FILE_TRUNCATED, true, ""},
        {"empty", "", MSG_NONE, false, "<none>"},
    };
    fixture("FILSIZLMT=500000\n", "PLED-Dir");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipedText piped(c.text);
        EditorDriver ed{{"-"}};
        ASSERT_TRUE(ed.running());
        EXPECT_EQ(ed.message(), c.message);
        EXPECT_EQ((ed.item()->itemFlags & ITEM_SAVE_BLOCKED) != 0, c.blocked);
        if (!c.first.empty()) EXPECT_EQ(ed.text_of_line(1).substr(0, c.first.size()), c.first);
        // A blocked text may still be written under a name, which it then has.
        if (c.blocked) run(ed, "EDIT");
        run(ed, "SAVE copy.txt");
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
        EXPECT_TRUE(ed.file_exists("copy.txt"));
        fs::remove(fs::path(test_folder()) / "copy.txt");
    }
}

TEST(StandardInput, BrowseLineAndOtherNames) {
    fixture("named\n", "a.txt");
    {
        PipedText piped("x\n");
        EditorDriver ed{{"-B", "-"}};
        ASSERT_TRUE(ed.running());
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
        EXPECT_THAT(ed.screen_row(0), StartsWith("BRWS:  (standard input)"));
    }
    {
        // The piped text is shown, the named file is behind it in the ring.
        PipedText piped("1\n2\n3\n");
        EditorDriver ed{{"+2", "-", "a.txt"}};
        ASSERT_TRUE(ed.running());
        EXPECT_STREQ(ed.item()->fileName, "");
        EXPECT_STREQ(ed.item()->cursorLine->text, "2");
        RingItem* other = ed.item()->next;
        ASSERT_NE(other, ed.item());
        EXPECT_EQ(fs::path(other->fileName).filename(), "a.txt");
        // Coming back to it says nothing about a file changed on disk.
        run(ed, "RINGR");
        run(ed, "RINGL");
        EXPECT_STREQ(ed.item()->fileName, "");
        EXPECT_EQ(ed.item()->pendingInfo, nullptr);
        EXPECT_THAT(ed.screen_row(2), Not(HasSubstr("INFO")));
    }
}

}  // namespace
}  // namespace pled::test
