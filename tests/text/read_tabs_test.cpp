// Files read with tabs: shown expanded, and saved with the tabs given back to
// every line the user did not change, and to the indentation of those changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/helpers.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/load.h"
#include "text/store.h"
#include "text_checks.h"

namespace pled::test {
namespace {

// A Makefile, with a tab after the text of one rule line, a tab inside a
// line without indentation, and blanks before a tab.
constexpr char kMakefile[] =
    "all: prog\n"
    "\tcc -o prog main.c\n"
    "\n"
    "clean:\n"
    "\trm -f prog\t# tidy\n"
    "x = a\tb\n"
    "   \tmixed\n";

std::string saved(EditorDriver& ed, const std::string& name = "Makefile") {
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    return ed.read_file(name);
}

// Overtypes the character at `column` of the text of line `line`.
void overtype(EditorDriver& ed, int line, int column, char c) {
    type_in_prefix(ed, row_of(line), "");
    ed.press(VK_TAB);
    while (ed.cursor_column() < PREFIX_WIDTH + column) ed.press(VK_RIGHT);
    ed.type(std::string(1, c));
    ed.press(VK_HOME, MOD_SHIFT);
}

TEST(ReadTabs, LoadingShowsThemExpandedAndSavingGivesBackTheUnchangedLines) {
    EditorDriver ed{{"-E", fixture(kMakefile, "Makefile")}};
    EXPECT_EQ(ed.message(), MSG_TABS_EXPANDED);
    EXPECT_EQ(texts(ed),
              "all: prog|        cc -o prog main.c||clean:|        rm -f prog      # tidy|x = a   b|        mixed|");
    EXPECT_EQ(saved(ed), kMakefile);
    // The texts were not touched by saving: a second save is the same.
    EXPECT_EQ(saved(ed), kMakefile);
}

TEST(ReadTabs, AChangedLineKeepsItsIndentationAsTabsAndTheRestAsBlanks) {
    EditorDriver ed{{"-E", fixture(kMakefile, "Makefile")}};
    overtype(ed, 2, 8, 'g');                   // typed: cc becomes gc
    run(ed, "C rm del");                       // CHANGE on a line with a tab after its text
    run(ed, "C x y");                          // a tab inside, none in the indentation
    overtype(ed, 7, 3, ' ');                   // blanks before the tab: still its indentation
    overtype(ed, 7, 8, 'M');
    EXPECT_EQ(saved(ed),
              "all: prog\n"
              "\tgc -o prog main.c\n"
              "\n"
              "clean:\n"
              "\tdel -f prog      # tidy\n"
              "y = a   b\n"
              "\tMixed\n");
}

TEST(ReadTabs, LineCommandsThatChangeALineKeepOnlyTheTabsOfItsIndentation) {
    const struct {
        const char* command;
        const char* file;
    } cases[] = {
        {"uc", "\tCC -O PROG      X\n"},
        {")2", "\t  cc -o prog      x\n"},
        {"(8", "cc -o prog      x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EditorDriver ed{{"-E", fixture("\tcc -o prog\tx\n", "Makefile")}};
        type_in_prefix(ed, row_of(1), c.command);
        ed.press(VK_RETURN);
        EXPECT_EQ(saved(ed), c.file);
    }
}

TEST(ReadTabs, ALineTypedBackAsItWasIsUnchanged) {
    EditorDriver ed{{"-E", fixture(kMakefile, "Makefile")}};
    overtype(ed, 5, 8, 'r');                   // the same character again
    overtype(ed, 6, 0, 'x');
    EXPECT_EQ(saved(ed), kMakefile);
}

TEST(ReadTabs, TabsaveBWritesBlanksEverywhereAndTheTabsComeBackWithoutIt) {
    EditorDriver ed{{"-E", fixture(kMakefile, "Makefile")}};
    overtype(ed, 2, 8, 'g');
    run(ed, "SETPROF TABSAVE=B");
    EXPECT_EQ(saved(ed),
              "all: prog\n"
              "        gc -o prog main.c\n"
              "\n"
              "clean:\n"
              "        rm -f prog      # tidy\n"
              "x = a   b\n"
              "        mixed\n");
    run(ed, "SETPROF TABSAVE=T");
    EXPECT_EQ(saved(ed),
              "all: prog\n"
              "\tgc -o prog main.c\n"
              "\n"
              "clean:\n"
              "\trm -f prog\t# tidy\n"
              "x = a\tb\n"
              "   \tmixed\n");
}

// The lines a command moves or copies are saved as the lines they came from.
TEST(ReadTabs, SortMoveAndCopyKeepWhatTheLinesWereReadWith) {
    const struct {
        const char* what;
        const char* prefix1;  // line commands on lines 1 and 3, or a primary command
        const char* prefix3;
        const char* command;
        const char* file;
    } cases[] = {
        {"sort", nullptr, nullptr, "SORT", "\ta\tx\n\tb\nc\td\n"},
        {"move", "m", "a", nullptr, "\ta\tx\nc\td\n\tb\n"},
        {"copy", "c", "a", nullptr, "\tb\n\ta\tx\nc\td\n\tb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDriver ed{{"-E", fixture("\tb\n\ta\tx\nc\td\n", "Makefile")}};
        if (c.command) {
            run(ed, c.command);
        } else {
            type_in_prefix(ed, row_of(1), c.prefix1);
            type_in_prefix(ed, row_of(3), c.prefix3);
            ed.press(VK_RETURN);
        }
        EXPECT_EQ(saved(ed), c.file);
    }
    // A copy that is changed keeps the tabs of its indentation.
    EditorDriver ed{{"-E", fixture("\tb\tx\n", "Makefile")}};
    type_in_prefix(ed, row_of(1), "r");
    ed.press(VK_RETURN);
    overtype(ed, 2, 8, 'B');
    EXPECT_EQ(saved(ed), "\tb\tx\n\tB       x\n");
}

TEST(ReadTabs, AGlobalCopyIsSavedAsItsLineWasRead) {
    EditorDriver ed{{"-E", fixture("\tone\tx\n", "a.txt"), fixture("b\n", "b.txt")}};
    RingItem* a = ed.item();
    ASSERT_STREQ(a->fileName, "a.txt");
    type_in_prefix(ed, row_of(1), "gc");
    ed.press(VK_RETURN);
    run(ed, "RINGR");
    ASSERT_STREQ(ed.item()->fileName, "b.txt");
    type_in_prefix(ed, row_of(1), "ga");
    ed.press(VK_RETURN);
    EXPECT_EQ(texts(ed), "b|        one     x|");
    EXPECT_EQ(saved(ed, "b.txt"), "b\n\tone\tx\n");
}

TEST(ReadTabs, TheLastLineWithoutALineEndAndALoadInPartsGiveBackTheirBytes) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += (i % 3 ? "\tline\t" : "plain ") + std::to_string(i) + "\n";
    text += "\tlast\t ";
    PartSize parts(512);
    EditorDriver ed{{"-E", fixture(text, "Makefile")}};
    EXPECT_GT(load_parts_used(), 1);
    EXPECT_EQ(ed.message(), MSG_TABS_EXPANDED);
    EXPECT_EQ(saved(ed), text + "\n");
}

// Memory: only lines read with tabs have records, and a file without tabs
// has none and no table for them.
TEST(ReadTabs, OnlyLinesReadWithTabsCostMore) {
    std::string plain;
    for (int i = 0; i < 2000; ++i) plain += "line " + std::to_string(i) + " of a file without tabs\n";
    EditorDriver ed{{"-E", fixture(plain, "plain.txt")}};
    const size_t plainBytes = store_bytes(ed.item()->store);
    EXPECT_FALSE(store_has_records(ed.item()->store));

    // The same file with a tab in every tenth line.
    std::string tabbed;
    for (int i = 0; i < 2000; ++i) tabbed += (i % 10 ? "line " : "\tline ") + std::to_string(i) + " of a file without tabs\n";
    run(ed, "EDIT " + fixture(tabbed, "tabbed.txt"));
    ASSERT_STREQ(ed.item()->fileName, "tabbed.txt");
    EXPECT_TRUE(store_has_records(ed.item()->store));
    EXPECT_LT(store_bytes(ed.item()->store), plainBytes + plainBytes / 4);
}

// The table of records, through many records given, taken and dropped with
// their texts in a mixed order: every text keeps exactly its own record.
TEST(ReadTabs, EveryTextKeepsItsOwnRecordThroughManyChanges) {
    EditorDriver ed{{"-E", fixture("a\n")}};
    LineStore* store = ed.item()->store;
    constexpr int kTexts = 3000;
    std::vector<char*> texts(kTexts);
    std::vector<std::string> records(kTexts);  // "" none, "*" the mark, else a kept text
    for (int i = 0; i < kTexts; ++i) texts[i] = store_copy_text(store, "text", 4);
    uint64_t seed = 7;
    auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
    for (int step = 0; step < 20000; ++step) {
        const int i = static_cast<int>(next() % kTexts);
        switch (next() % 4) {
            case 0: {
                const std::string kept = "kept " + std::to_string(step);
                ASSERT_EQ(store_set_record(store, texts[i], store_copy_text(store, kept.c_str(), kept.size())), MSG_NONE);
                records[i] = kept;
                break;
            }
            case 1:
                ASSERT_EQ(store_set_record(store, texts[i], kMarkRecord), MSG_NONE);
                records[i] = "*";
                break;
            case 2:
                if (char* record = store_take_record(store, texts[i]); record && record != kMarkRecord) {
                    store_free_text(store, record);
                }
                records[i].clear();
                break;
            default:
                // The text goes, and its record with it; a new text takes its place.
                store_free_text(store, texts[i]);
                texts[i] = store_copy_text(store, "text", 4);
                records[i].clear();
                break;
        }
    }
    for (int i = 0; i < kTexts; ++i) {
        const char* record = store_record(store, texts[i]);
        const std::string got = !record ? "" : record == kMarkRecord ? "*" : record;
        ASSERT_EQ(got, records[i]) << "text " << i;
    }
}

TEST(ReadTabs, RunningOutOfMemoryWhileLoadingIsReportedAndLeavesASoundItem) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\tline " + std::to_string(i) + "\n";
    const std::string name = fixture(text, "Makefile");
    EditorDriver ed{{"-E", fixture("other\n", "other.txt")}};
    bool failedOnce = false;
    for (long nth = 1; nth < 40; ++nth) {
        RingItem* before = editor.currentItem;
        inject_allocation_failure(nth);
        const MessageId result = open_item(name.c_str(), true, false);
        inject_allocation_failure(0);
        if (editor.currentItem == before) continue;  // no item was made
        if (editor.messageId == MSG_RAN_OUT_OF_MEMORY) failedOnce = true;
        expect_sound_list(editor.currentItem);
        if (result == MSG_TABS_EXPANDED) {
            EXPECT_EQ(saved(ed), text);
        }
        close_item(CLOSE_PLAIN);
    }
    EXPECT_TRUE(failedOnce);
}

}  // namespace
}  // namespace pled::test
