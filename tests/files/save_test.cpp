#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "files/save_support.h"
#include "platform/files.h"
#include "support/driver.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/save.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

TEST(WriteFile, LineEndOfTheLoadedFileIsKeptWhenAllAgree) {
    struct Case {
        std::string content;
        std::string saved;
    };
    const Case cases[] = {
        {"a\nb\n", "a\nb\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},  // mixed: the most used one
        {"a\rb\r", "a\rb\r"},
        {"a\n\rb\n\r", "a\n\rb\n\r"},
        {"abc", std::string("abc") + new_file_line_end()},  // no line end to keep
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(c.content)}};
        run(ed, "SAVE");
        EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
        EXPECT_EQ(ed.read_file("fixture.txt"), c.saved) << c.content;
    }
    // A new file gets the line end of the platform; it opens with the cursor
    // on its one empty line.
    EditorDriver ed{{"-E", "new.txt"}};
    ed.type("new");
    run(ed, "SAVE");
    EXPECT_EQ(ed.read_file("new.txt"), std::string("new") + new_file_line_end());
}

TEST(WriteFile, TextLinesAreWrittenWithoutTrailingBlanks) {
    EditorDriver ed{{"-E", fixture("1\n2\n3\n4\n5\n6\n")}};
    RingItem* item = ed.item();
    // Loading cuts trailing blanks and expands tabs, so the texts are set here.
    const char* texts[] = {"abc   ", "    ", "x\t", "  lead", "hidden  ", "last"};
    // There are as many texts as lines in the file, six, so the walk ends with the last text line.
    TextLine* line = item->topLine->next;
    for (const char* text : texts) {
        replace_line_text(line, text, std::strlen(text));
        line = line->next;
    }
    // Before bottomLine stands "last", and before that "hidden  ". Excluding a line takes it off
    // the display, but it must still be saved.
    TextLine* hidden = item->bottomLine->prev->prev;
    set_line_flags(hidden, LINE_EXCLUDED, 0);
    ASSERT_EQ(insert_line_after(item->topLine, "info", LINE_INFO), MSG_NONE);
    // The info line is now first after the top, so next->next is "abc" and the cols line lands
    // between two text lines. None of the three inserted lines may reach the file.
    ASSERT_EQ(insert_line_after(item->topLine->next->next, "cols", LINE_COLS), MSG_NONE);
    ASSERT_EQ(insert_line_after(item->bottomLine->prev, "tabs", LINE_TABS), MSG_NONE);
    ASSERT_EQ(save_item(ed, "out.txt"), MSG_NONE);
    // Only blanks are cut, not the tab after x, and the line of four blanks stays as an empty
    // line.
    EXPECT_EQ(ed.read_file("out.txt"), "abc\n\nx\t\n  lead\nhidden\nlast\n");
    // The lines keep the shortened texts.
    EXPECT_EQ(ed.text_of_line(1), "abc");
    EXPECT_EQ(ed.text_of_line(2), "");
    EXPECT_EQ(ed.text_of_line(5), "hidden");
}

TEST(WriteFile, EmptyItemGivesAnEmptyFile) {
    EditorDriver ed{{"-E", fixture("")}};
    ASSERT_EQ(ed.line_count(), 0);
    ASSERT_EQ(save_item(ed, "empty.txt"), MSG_NONE);
    EXPECT_TRUE(ed.file_exists("empty.txt"));
    // With no text line there is no line end to write either, so the file has no bytes at all.
    EXPECT_EQ(ed.read_file("empty.txt"), "");
}

// The text goes out in blocks, several of them in hand at a time: lines
// that cross from one block into the next, long and short, and the part
// block at the end all arrive in order.
TEST(WriteFile, ALargeTextArrivesWholeAndInOrder) {
    std::string content;
    // Within the size the editor reads without asking.
    for (int i = 0; content.size() < 4800000; ++i) {
        content += std::to_string(i) + std::string(static_cast<size_t>(i * 7919 % 8000), 'a' + i % 26) + "\n";
    }
    EditorDriver ed{{"-E", fixture(content)}};
    replace_line_text(ed.item()->topLine->next, "changed", 7);
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_TRUE(ed.read_file("fixture.txt") == "changed" + content.substr(content.find('\n')));
    ASSERT_EQ(save_item(ed, "copy.txt"), MSG_NONE);
    EXPECT_TRUE(ed.read_file("copy.txt") == ed.read_file("fixture.txt"));
}

TEST(WriteFile, AFailureLeavesTheOldFileAndNoNewOne) {
    struct Case {
        const char* name;
        FaultPoint fault;
        int nth;
        MessageId message;
    };
    const Case cases[] = {
        {"full disk", FAULT_WRITE, 1, MSG_WRITE_TO_FILE_ERROR},
        {"full disk after the first block", FAULT_WRITE, 2, MSG_WRITE_TO_FILE_ERROR},
        // The blocks are written behind the gathering of the next ones: a
        // failure with several of them in hand still fails the save.
        {"full disk after several blocks", FAULT_WRITE, 4, MSG_WRITE_TO_FILE_ERROR},
        {"flush to disk", FAULT_SYNC, 1, MSG_WRITE_TO_FILE_ERROR},
        {"close", FAULT_CLOSE, 1, MSG_WRITE_TO_FILE_ERROR},
        {"rename", FAULT_RENAME, 1, MSG_WRITE_TO_FILE_ERROR},
    };
    // Many blocks of output, so that writes happen more than once, and more
    // blocks than are gathered at a time.
    std::string content;
    for (int i = 0; i < 100000; ++i) content += "line " + std::to_string(i) + " of some text to fill the file\n";
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(content)}};
        replace_line_text(ed.item()->topLine->next, "changed", 7);
        inject_file_fault(c.fault, c.nth);
        EXPECT_EQ(save_item(ed, "fixture.txt"), c.message) << c.name;
        clear_file_faults();
        EXPECT_EQ(ed.read_file("fixture.txt"), content) << c.name;
        EXPECT_EQ(folder_names(), std::vector<std::string>{"fixture.txt"}) << c.name;
    }
}

TEST(WriteFile, TargetsThatCannotBeWritten) {
    // The journal's recovery file would make the reference folder, which
    // the replacement could then fall back on.
    set_journal_enabled(false);
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::create_directory(in_folder("folder"));
    EXPECT_EQ(save_item(ed, "folder"), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(save_item(ed, "missing/x.txt"), MSG_UNABLE_TO_SAVE);
    // No new file can be made and there is no old one to write over.
    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(save_item(ed, "new.txt"), MSG_UNABLE_TO_SAVE);
    EXPECT_FALSE(ed.file_exists("new.txt"));
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "folder"}));
}

// Saving takes no memory of its own: it works when memory has run out.
TEST(WriteFile, OutOfMemoryStillSaves) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::create_hard_link(in_folder("fixture.txt"), in_folder("other.txt"));
    for (const char* name : {"fixture.txt", "new.txt"}) {
        for (long nth = 1; nth <= 3; ++nth) {
            inject_allocation_failure(nth);
            EXPECT_EQ(save_item(ed, name), MSG_NONE) << name << " " << nth;
            inject_allocation_failure(0);
        }
    }
    EXPECT_EQ(ed.read_file("other.txt"), "abc\n");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "new.txt", "other.txt"}));
}

}  // namespace
}  // namespace pled::test
