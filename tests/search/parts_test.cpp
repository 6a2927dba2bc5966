// Searches over items long enough to be walked in parts on several threads:
// each must leave exactly what the walk line by line leaves (texts, flags,
// message, count, cursor, the hit shown, UNDO), also where a change stops
// half way, where memory runs out, and in the recovery file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "search/engine.h"
#include "search/search_support.h"
#include "support/file_text.h"
#include "text/recovery.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// More lines than a walk goes through one by one: hits lie before and
// after that many, "head" only near the top, "tail" only near the bottom,
// and one line of q's that a doubling of every q makes too long.
constexpr int kLines = 70000;
constexpr int kLongLine = 41000;

std::string long_file(bool tabs = false) {
    static const char* const kWords[] = {"the", "box", "of", "Value", "and", "values", "q", "to", "six"};
    std::string text;
    uint32_t seed = 12345;
    for (int i = 1; i <= kLines; ++i) {
        std::string line;
        if (i == 10) line += "head ";
        if (i == kLines - 5) line += "tail ";
        if (i == kLongLine) {
            line += std::string(5000, 'q');
        } else {
            for (int w = 0; w < 6; ++w) {
                seed = seed * 1103515245 + 12345;
                line += w == 0 && i % 3 == 0 ? "value" : kWords[(seed >> 16) % 9];
                line += ' ';
            }
            // Some lines end in the string, some in blanks.
            if (i % 7 == 0) line += "value";
            if (i % 11 == 0) line += "   ";
            // Lines read with tabs are saved with them while unchanged.
            if (tabs && i % 5 == 0) line = "\t" + line;
            if (tabs && i % 13 == 0) line = "a\tb " + line;
        }
        text += line + "\n";
    }
    return text;
}

// Everything a search leaves that the user can meet.
struct Outcome {
    std::string texts;
    std::string excluded;
    MessageId message;
    int value;
    long cursorLine;
    int cursorColumn;
    int columnOffset;
    long foundLine;
    int foundColumn;
    int foundLength;
    bool modified;
    std::string saved;
    std::string undone;
};

long number_of(const RingItem* item, const TextLine* wanted) {
    long n = 0;
    for (const TextLine* line = item->topLine; line; line = line->next, ++n) {
        if (line == wanted) return n;
    }
    return -1;
}

std::string all_texts(const RingItem* item, std::string* excluded = nullptr) {
    std::string all;
    for (const TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        if (line->flags >= LINE_SPECIAL_FROM) continue;  // the INFO lines
        all += line->text;
        all += '\n';
        if (excluded) *excluded += (line->flags & LINE_EXCLUDED) ? 'x' : '.';
    }
    return all;
}

void label_the_range(EditorDriver& ed) {
    label_line(ed, 1000, ".A");
    label_line(ed, 48000, ".B");
}

Outcome search(const std::string& file, const std::string& setup, const std::string& command, bool inParts) {
    set_search_in_parts(inParts);
    EditorDriver ed{{"-E", fixture(file)}};
    label_the_range(ed);
    if (!setup.empty()) run(ed, setup);
    run(ed, command);
    RingItem* item = ed.item();
    Outcome o{};
    o.texts = all_texts(item, &o.excluded);
    o.message = ed.message();
    o.value = editor.messageValue;
    o.cursorLine = number_of(item, item->cursorLine);
    o.cursorColumn = item->cursorColumn;
    o.columnOffset = item->columnOffset;
    o.foundLine = number_of(item, item->foundLine);
    o.foundColumn = item->foundColumn;
    o.foundLength = item->foundLength;
    o.modified = item->itemFlags & ITEM_MODIFIED;
    run(ed, "SAVE 'saved.txt'");
    o.saved = read_file(test_folder() + "/saved.txt");
    run(ed, "UNDO");
    o.undone = all_texts(item);
    set_search_in_parts(true);
    return o;
}

TEST(SearchInParts, LeavesWhatTheWalkLineByLineLeaves) {
    struct Case {
        const char* setup;
        const char* command;
    };
    const Case cases[] = {
        {"", "C value amount ALL"},
        {"", "C VALUE Amount ALL"},
        {"", "C value amount ASIS ALL"},
        {"", "C value v WORD ALL"},
        {"", "C value amount 10 40 ALL"},
        {"", "C value amount 1 ALL"},
        {"", "C value ' ' ALL"},
        {"", "C value amount .A .B ALL"},
        {"", "C P'v@lue' P'>====' ALL"},
        {"", "C X'76616C7565' X'5641' ALL"},
        {"X box ALL", "C value amount ALL"},
        {"X box ALL", "C value amount X ALL"},
        {"X box ALL", "C value amount NX ALL"},
        {"", "C q qq ALL"},
        {"", "C tail TAIL"},
        {"", "C head HEAD LAST"},
        {"", "F tail"},
        {"", "F head LAST"},
        {"", "F zqxv FIRST"},
        {"", "F value ALL"},
        {"", "F value .A .B ALL"},
        {"X box ALL", "F value X ALL"},
        {"", "X value ALL"},
        {"X box ALL", "X tail"},
        {"tabs", "C value amount ALL"},
        {"tabs", "C q qq ALL"},
    };
    const std::string plain = long_file();
    const std::string withTabs = long_file(true);
    for (const Case& c : cases) {
        // The texts of a file read with tabs carry what they were read with.
        const bool tabs = std::string(c.setup) == "tabs";
        const std::string& file = tabs ? withTabs : plain;
        const std::string setup = tabs ? "" : c.setup;
        const Outcome one = search(file, setup, c.command, false);
        const Outcome parts = search(file, setup, c.command, true);
        const std::string what = std::string(c.setup) + " then " + c.command;
        EXPECT_TRUE(one.texts == parts.texts) << what;
        EXPECT_EQ(one.excluded, parts.excluded) << what;
        EXPECT_EQ(one.message, parts.message) << what;
        EXPECT_EQ(one.value, parts.value) << what;
        EXPECT_EQ(one.cursorLine, parts.cursorLine) << what;
        EXPECT_EQ(one.cursorColumn, parts.cursorColumn) << what;
        EXPECT_EQ(one.columnOffset, parts.columnOffset) << what;
        EXPECT_EQ(one.foundLine, parts.foundLine) << what;
        EXPECT_EQ(one.foundColumn, parts.foundColumn) << what;
        EXPECT_EQ(one.foundLength, parts.foundLength) << what;
        EXPECT_EQ(one.modified, parts.modified) << what;
        EXPECT_TRUE(one.saved == parts.saved) << what;
        EXPECT_TRUE(one.undone == parts.undone) << what;
    }
}

// The walks that the cases above must put to the test really change and
// stop where they should.
TEST(SearchInParts, AChangeThatGrowsALineTooLongKeepsTheChangesBeforeIt) {
    const std::string file = long_file();
    const Outcome o = search(file, "", "C q qq ALL", true);
    const Outcome untouched = search(file, "", "RESET", true);
    EXPECT_EQ(o.message, MSG_LINE_WOULD_BE_TOO_BIG);
    const size_t longLine = o.texts.find(std::string(5000, 'q'));
    ASSERT_NE(longLine, std::string::npos);
    // Every q before the long line is doubled, none after it.
    EXPECT_EQ(o.texts.substr(0, longLine).find(" q "), std::string::npos);
    EXPECT_NE(o.texts.substr(0, longLine).find(" qq "), std::string::npos);
    EXPECT_EQ(o.texts.substr(longLine + 5001).find(" qq "), std::string::npos);
    EXPECT_TRUE(o.undone == untouched.texts);
}

TEST(SearchInParts, MemoryRunningOutLeavesTheLinesAsTheyWere) {
    const std::string file = long_file();
    const std::string changed = search(file, "", "C value amount ALL", true).texts;
    const std::string loaded = search(file, "", "RESET", true).texts;
    int refused = 0;
    // The first allocations of the change, and some half way through the
    // texts its lines take.
    std::vector<long> failures;
    for (long nth = 1; nth <= 40; ++nth) failures.push_back(nth);
    for (long nth : {1000L, 10000L, 20000L}) failures.push_back(nth);
    for (long nth : failures) {
        EditorDriver ed{{"-E", fixture(file)}};
        set_command_line(ed, "C value amount ALL");
        inject_allocation_failure(nth);
        ed.press(VK_RETURN);
        inject_allocation_failure(0);
        // The recovery file that could not be kept is told after a later
        // key: not one of this test's.
        take_recovery_notice();
        const std::string now = all_texts(ed.item());
        if (nth >= 1000) {
            EXPECT_EQ(ed.message(), MSG_RAN_OUT_OF_MEMORY) << nth;
        }
        if (ed.message() == MSG_RAN_OUT_OF_MEMORY) {
            ++refused;
            EXPECT_TRUE(now == loaded) << nth;
        } else {
            EXPECT_TRUE(now == changed) << nth;
        }
    }
    EXPECT_GT(refused, 5);
}

// The recovery file's name is that of a POSIX path here.
#ifndef _WIN32
std::string recovery_name() {
    std::string path = test_folder() + "/fixture.txt";
    for (char& c : path) {
        if (c == '/') c = '%';
    }
    return test_folder() + "/PLED-Ref/PLED-Rcv/" + path + ".rcv";
}

TEST(SearchInParts, TheRecoveryFileBringsTheChangeBack) {
    const std::string file = long_file();
    std::string kept;
    std::string changed;
    {
        EditorDriver ed{{"-E", fixture(file)}};
        run(ed, "C value amount ALL");
        ASSERT_EQ(ed.message(), MSG_CHARS_CHANGED);
        changed = all_texts(ed.item());
        ed.pause();
        kept = read_file(recovery_name());
    }
    fs::create_directories(fs::path(recovery_name()).parent_path());
    std::ofstream(recovery_name(), std::ios::binary) << kept;
    EditorDriver ed{{"-E", "fixture.txt"}};
    run(ed, "RECOVER");
    EXPECT_EQ(ed.message(), MSG_CHANGES_RECOVERED);
    EXPECT_TRUE(all_texts(ed.item()) == changed);
}
#endif

}  // namespace
}  // namespace pled::test
