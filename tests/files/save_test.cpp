#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "platform/files.h"
#include "support/driver.h"
#include "text/lines.h"
#include "text/save.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

fs::path in_folder(const std::string& name) { return fs::path(test_folder()) / name; }

void run(EditorDriver& ed, const std::string& command) {
    std::memset(ed.state().commandLine, 0, WORK_BUFFER_SIZE);
    std::memcpy(ed.state().commandLine, command.data(), command.size());
    ed.press(VK_RETURN);
}

MessageId save_item(EditorDriver& ed, const std::string& name) {
    return write_file(name.c_str(), ed.item()->topLine, ed.item()->bottomLine);
}

unsigned mode_of(const std::string& name) {
    struct stat info {};
    if (stat(in_folder(name).c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// The names in the test folder, so that a left-over temporary file shows.
std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(test_folder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Root may write any file, so what a read-only file or folder does is seen
// only by an ordinary user: the body runs in a child process as one, and its
// result is the child's exit code (0 when all went as expected).
int as_ordinary_user(const std::function<int()>& body) {
    fs::permissions(test_folder(), fs::perms::all);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        {"a\rb\r", "a\nb\n"},
        {"abc", "abc\n"},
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
    EXPECT_EQ(ed.read_file("new.txt"), "new\n");
}

TEST(WriteFile, TextLinesAreWrittenWithoutTrailingBlanks) {
    EditorDriver ed{{"-E", fixture("1\n2\n3\n4\n5\n6\n")}};
    RingItem* item = ed.item();
    // Loading cuts trailing blanks and expands tabs, so the texts are set here.
    const char* texts[] = {"abc   ", "    ", "x\t", "  lead", "hidden  ", "last"};
    TextLine* line = item->topLine->next;
    for (const char* text : texts) {
        replace_line_text(line, text, std::strlen(text));
        line = line->next;
    }
    TextLine* hidden = item->bottomLine->prev->prev;
    set_line_flags(hidden, LINE_EXCLUDED, 0);
    ASSERT_EQ(insert_line_after(item->topLine, "info", LINE_INFO), MSG_NONE);
    ASSERT_EQ(insert_line_after(item->topLine->next->next, "cols", LINE_COLS), MSG_NONE);
    ASSERT_EQ(insert_line_after(item->bottomLine->prev, "tabs", LINE_TABS), MSG_NONE);
    ASSERT_EQ(save_item(ed, "out.txt"), MSG_NONE);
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
    EXPECT_EQ(ed.read_file("empty.txt"), "");
}

TEST(WriteFile, PermissionBitsOfTheTargetAreKept) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::permissions(in_folder("fixture.txt"), fs::perms(0640));
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fixture.txt"), 0640u);
    fs::permissions(in_folder("fixture.txt"), fs::perms(0775));
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fixture.txt"), 0775u);
    // A new file is made as any new file is.
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_EQ(save_item(ed, "fresh.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fresh.txt"), 0666u & ~mask);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "fresh.txt"}));
}

TEST(WriteFile, SymbolicLinkIsWrittenThrough) {
    fixture("old\n", "target.txt");
    fs::create_directory(in_folder("sub"));
    fs::create_symlink("../target.txt", in_folder("sub/link.txt"));
    EditorDriver ed{{"-E", "sub/link.txt"}};
    ASSERT_EQ(ed.text_of_line(1), "old");
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_END);
    ed.type("er");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.read_file("target.txt"), "older\n");
    EXPECT_TRUE(fs::is_symlink(in_folder("sub/link.txt")));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"sub", "target.txt"}));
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
        {"flush to disk", FAULT_SYNC, 1, MSG_WRITE_TO_FILE_ERROR},
        {"close", FAULT_CLOSE, 1, MSG_WRITE_TO_FILE_ERROR},
        {"rename", FAULT_RENAME, 1, MSG_WRITE_TO_FILE_ERROR},
    };
    // More than one block of output, so that writes happen more than once.
    std::string content;
    for (int i = 0; i < 40000; ++i) content += "line " + std::to_string(i) + " of some text to fill the file\n";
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
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::create_directory(in_folder("folder"));
    EXPECT_EQ(save_item(ed, "folder"), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(save_item(ed, "missing/x.txt"), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(save_item(ed, "/dev/null"), MSG_UNABLE_TO_SAVE);
    // No new file can be made and there is no old one to write over.
    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(save_item(ed, "new.txt"), MSG_UNABLE_TO_SAVE);
    EXPECT_FALSE(ed.file_exists("new.txt"));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "folder"}));
}

TEST(WriteFile, FolderWithoutRoomForANewFileIsWrittenInPlace) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::permissions(in_folder("fixture.txt"), fs::perms(0604));
    replace_line_text(ed.item()->topLine->next, "changed", 7);
    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(ed.read_file("fixture.txt"), "changed\n");
    EXPECT_EQ(mode_of("fixture.txt"), 0604u);
}

TEST(WriteFile, ReadOnlyFilesAndFoldersForAnOrdinaryUser) {
    EditorDriver ed{{"-E", fixture("abc\n", "locked.txt")}};
    fs::create_directory(in_folder("sub"));
    fixture("free\n", "sub/free.txt");
    fs::permissions(in_folder("locked.txt"), fs::perms(0444));
    fs::permissions(in_folder("sub"), fs::perms(0555));
    fs::permissions(in_folder("sub/free.txt"), fs::perms(0666));
    const int result = as_ordinary_user([&] {
        replace_line_text(ed.item()->topLine->next, "changed", 7);
        if (save_item(ed, "locked.txt") != MSG_UNABLE_TO_SAVE) return 1;
        if (ed.read_file("locked.txt") != "abc\n") return 2;
        // The folder takes no new file, but the file in it may be written.
        if (save_item(ed, "sub/free.txt") != MSG_NONE) return 3;
        if (ed.read_file("sub/free.txt") != "changed\n") return 4;
        if (save_item(ed, "sub/new.txt") != MSG_UNABLE_TO_SAVE) return 5;
        return 0;
    });
    fs::permissions(in_folder("sub"), fs::perms::all);
    EXPECT_EQ(result, 0);
}

TEST(WriteFile, OutOfMemoryWritesNothing) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    inject_allocation_failure(1);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_RAN_OUT_OF_MEMORY);
    inject_allocation_failure(0);
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"fixture.txt"});
}

}  // namespace
}  // namespace pled::test
