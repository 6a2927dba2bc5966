// The DOS program's memory is the block DOS leaves it: more than that gives
// "RAN OUT OF MEMORY", and the editor goes on with everything as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/dos_driver.h"
#include "platform/dos/heap.h"

namespace pled::test {
namespace {

std::string lines_of(size_t bytes) {
    std::string text;
    for (int n = 0; text.size() < bytes; ++n) text += "line " + std::to_string(n) + " of a file too large for DOS\n";
    return text;
}

TEST(DosMemory, TheHeapIsTheBlockDosGives) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    pc::Machine machine;
    machine.programMemory = 300 * 1024;
    DosDriver ed(folder, {"a.txt"}, machine);
    EXPECT_EQ(heap_size(), 300u * 1024);
    EXPECT_GT(heap_in_use(), 0u);
    EXPECT_LT(heap_in_use(), heap_size());
}

TEST(DosMemory, AFileTooLargeForTheHeapIsKeptFromBeingSavedOverAndNothingElseChanges) {
    DosFolder folder;
    folder.write("a.txt", "one\ntwo\n");
    const std::string big = lines_of(600 * 1024);
    folder.write("big.txt", big);
    folder.write("small.txt", "small\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("E big.txt");
    EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY);
    ASSERT_TRUE(ed.running());
    EXPECT_LE(heap_in_use(), heap_size());
    // The item holds what memory took of the file, and is never saved over it.
    EXPECT_STREQ(editor.currentItem->fileName, "BIG.TXT");
    EXPECT_TRUE(editor.currentItem->itemFlags & ITEM_SAVE_BLOCKED);
    ed.command("SAVE");
    EXPECT_NE(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(folder.read("big.txt"), big);
    // Closed, it gives its memory back; the other item is as it was.
    std::memset(editor.commandLine, 0, WORK_BUFFER_SIZE);
    ed.key(word::F3);
    // The file list EDIT made on the way goes too.
    while (ed.running() && editor.currentItem->listSpec) ed.key(word::F3);
    ASSERT_TRUE(ed.running());
    EXPECT_STREQ(editor.currentItem->fileName, "A.TXT");
    EXPECT_EQ(ed.line(2), "two");
    ed.command("E small.txt");
    EXPECT_EQ(ed.line(1), "small");
    ed.key(word::F3);
    while (ed.running() && editor.currentItem->listSpec) ed.key(word::F3);
    ASSERT_TRUE(ed.running());
    ed.to_first_line();
    ed.type("X");
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(folder.read("a.txt"), "Xne\ntwo\n");
}

TEST(DosMemory, LinesAddedUntilMemoryRunsOutLeaveAConsistentItem) {
    DosFolder folder;
    folder.write("a.txt", std::string(900, 'a') + "\n");
    DosDriver ed(folder, {"a.txt"});
    ed.key(word::DOWN);
    ed.key(word::DOWN);
    MessageId message = MSG_NONE;
    for (int round = 0; round < 40 && message != MSG_RAN_OUT_OF_MEMORY; ++round) {
        ed.type("R500");
        ed.key(word::ENTER);
        message = ed.message();
        ed.key(word::HOME);
    }
    EXPECT_EQ(message, MSG_RAN_OUT_OF_MEMORY);
    ASSERT_TRUE(ed.running());
    // Every line the item counts is there, and each is the line repeated.
    int lines = 0;
    for (TextLine* line = editor.currentItem->topLine->next; line != editor.currentItem->bottomLine;
         line = line->next) {
        ++lines;
        ASSERT_EQ(std::string(line->text), std::string(900, 'a'));
    }
    EXPECT_EQ(lines, editor.currentItem->lineCount);
    EXPECT_GT(lines, 1);
    EXPECT_LE(heap_in_use(), heap_size());
    ed.command("CANCEL");
    EXPECT_FALSE(ed.running());
}

TEST(DosMemory, TooLittleMemoryToStartIsTold) {
    DosFolder folder;
    folder.write("a.txt", "one\n");
    pc::Machine machine;
    machine.programMemory = 16 * 1024;
    testing::internal::CaptureStdout();
    DosDriver ed(folder, {"a.txt"}, machine);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ed.exit_code(), 1);
    EXPECT_NE(printed.find("RAN OUT OF MEMORY"), std::string::npos) << printed;
}

}  // namespace
}  // namespace pled::test
