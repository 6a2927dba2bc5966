// The small line node: the numbers lines know each other by, what happens
// when they run out, and the side tables of prefix entries.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/line_nodes.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled::test {
namespace {

// While it lives, the numbers can name only the pages in use and `more`.
class NodeNumberLimit {
public:
    explicit NodeNumberLimit(size_t more) : before_(set_node_page_limit(node_pages_in_use() + more)) {}
    ~NodeNumberLimit() { set_node_page_limit(before_); }

private:
    size_t before_;
};

// More lines than two pages of numbers name.
std::string many_lines() {
    std::string text;
    for (uint32_t i = 0; i < 2 * kNodePageSize + 10; ++i) text += "x\n";
    return text;
}

std::string all_texts(const EditorDriver& ed) {
    std::string all;
    for (int n = 1; n <= ed.line_count(); ++n) all += ed.text_of_line(n) + "|";
    return all;
}

TEST(NodeNumbers, AReadBeyondThemTakesNoLineAndSaysSo) {
    fixture(many_lines(), "many.txt");
    for (const bool parts : {false, true}) {
        EditorDriver ed{{"-E", fixture("1\n2\n")}};
        // Read in parts on threads, or line by line.
        set_load_part_size(parts ? 64 * 1024 : 0);
        type_in_prefix(ed, 3, "A");
        {
            const NodeNumberLimit limit(1);
            run(ed, "COPY many.txt");
        }
        set_load_part_size(0);
        EXPECT_EQ(ed.message(), MSG_TOO_MANY_LINES) << parts;
        EXPECT_EQ(message_text(MSG_TOO_MANY_LINES), "TOO MANY LINES");
        EXPECT_EQ(all_texts(ed), "1|2|") << parts;
        EXPECT_FALSE(ed.item()->itemFlags & ITEM_MODIFIED);
        EXPECT_NE(line_command(ed.item()->topLine->next), nullptr) << "the A stays for another try";
        // With the numbers back, the same file comes in whole.
        run(ed, "COPY many.txt");
        EXPECT_EQ(ed.message(), MSG_NONE);
        EXPECT_EQ(ed.line_count(), static_cast<int>(2 * kNodePageSize + 12));
    }
}

TEST(NodeNumbers, ACountBeyondLineCountsRangeIsRefusedNotWrapped) {
    fixture("a\nb\nc\n", "three.txt");
    EditorDriver ed{{"-E", fixture("1\n2\n")}};
    RingItem* item = ed.item();
    // As if the item held all but one of the lines an int counts.
    item->lineCount = INT_MAX - 1;
    type_in_prefix(ed, 3, "A");
    run(ed, "COPY three.txt");
    EXPECT_EQ(ed.message(), MSG_TOO_MANY_LINES);
    EXPECT_EQ(item->lineCount, INT_MAX - 1);
    EXPECT_EQ(std::string(item->bottomLine->prev->text), "2");
    const LineSpan spans[] = {{"a", 1}, {"b", 1}};
    EXPECT_EQ(insert_lines_after(item->topLine, spans, 2, LINE_TEXT), MSG_TOO_MANY_LINES);
    EXPECT_EQ(insert_line_after(item->topLine, "a", LINE_TEXT), MSG_NONE);
    EXPECT_EQ(item->lineCount, INT_MAX);
    EXPECT_EQ(insert_line_after(item->topLine, "b", LINE_TEXT), MSG_TOO_MANY_LINES);
    // Special lines are not counted.
    EXPECT_EQ(insert_line_after(item->topLine, ">info", LINE_INFO), MSG_NONE);
    item->lineCount = 3;
}

TEST(NodeNumbers, AFileBeyondThemOpensEmptyAndCannotBeSavedOverIt) {
    EditorDriver ed{{"-E", fixture("1\n")}};
    const std::string name = fixture(many_lines(), "many.txt");
    {
        // A page for the new item's first nodes, and not the three the file needs.
        const NodeNumberLimit limit(2);
        run(ed, "EDIT many.txt");
    }
    EXPECT_EQ(ed.message(), MSG_TOO_MANY_LINES);
    EXPECT_EQ(ed.line_count(), 0);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_SAVE_BLOCKED);
    EXPECT_EQ(ed.read_file("many.txt"), many_lines());
}

TEST(NodeNumbers, InsertingBeyondThemLinksNothingAndSaysSo) {
    EditorDriver ed{{"-E", fixture("1\n")}};
    RingItem* item = ed.item();
    const NodeNumberLimit limit(0);
    int inserted = 0;
    MessageId result = MSG_NONE;
    // The nodes left in the item's blocks are used up first.
    for (int i = 0; i < 100000 && !result; ++i) {
        result = insert_line_after(item->topLine, "new", LINE_TEXT);
        if (!result) ++inserted;
    }
    EXPECT_EQ(result, MSG_TOO_MANY_LINES);
    EXPECT_EQ(item->lineCount, inserted + 1);
    const LineSpan spans[] = {{"a", 1}, {"b", 1}};
    EXPECT_EQ(insert_lines_after(item->topLine, spans, 2, LINE_TEXT), MSG_TOO_MANY_LINES);
    EXPECT_EQ(item->lineCount, inserted + 1);
    int linked = 0;
    for (TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) ++linked;
    EXPECT_EQ(linked, inserted + 1);
    EXPECT_EQ(std::string(item->bottomLine->prev->text), "1");
}

// The label on a line, as its prefix entry holds it ("" without one).
std::string label_of(const EditorDriver& ed, const std::string& text) {
    for (TextLine* line = ed.item()->topLine->next; line != ed.item()->bottomLine; line = line->next) {
        if (text != static_cast<const char*>(line->text)) continue;
        const LineCommand* record = line_command(line);
        return record ? std::string(record->labelText, 2) : "";
    }
    return "no such line";
}

int lines_with_entries(const EditorDriver& ed) {
    int count = 0;
    for (TextLine* line = ed.item()->topLine; line; line = line->next) count += line_command(line) != nullptr;
    return count;
}

TEST(PrefixEntries, ALabelStaysWithItsLineAndGoesWithIt) {
    EditorDriver ed{{"-E", fixture("d\nc\nb\na\ne\n")}};
    type_in_prefix(ed, row_of(2), ".x");
    ed.press(VK_RETURN);
    ASSERT_EQ(label_of(ed, "c"), ".X");
    struct Step {
        const char* what;
        void (*act)(EditorDriver& ed);
        const char* lines;
    };
    const Step steps[] = {
        {"another line deleted",
         [](EditorDriver& ed) {
             type_in_prefix(ed, row_of(1), "d");
             ed.press(VK_RETURN);
         },
         "c|b|a|e|"},
        {"its line moved",
         [](EditorDriver& ed) {
             type_in_prefix(ed, row_of(1), "m     ");  // over the label
             type_in_prefix(ed, row_of(3), "a");
             ed.press(VK_RETURN);
         },
         "b|a|c|e|"},
        {"the lines sorted", [](EditorDriver& ed) { run(ed, "SORT"); }, "a|b|c|e|"},
    };
    for (const Step& step : steps) {
        step.act(ed);
        EXPECT_EQ(all_texts(ed), step.lines) << step.what;
        EXPECT_EQ(label_of(ed, "c"), ".X") << step.what;
        EXPECT_EQ(lines_with_entries(ed), 1) << step.what;
    }

    // Deleting the line takes the label along; the node used again for a
    // new line has none.
    type_in_prefix(ed, row_of(3), "d     ");
    ed.press(VK_RETURN);
    EXPECT_EQ(all_texts(ed), "a|b|e|");
    EXPECT_EQ(lines_with_entries(ed), 0);
    EXPECT_EQ(ed.item()->lineCommands, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(insert_line_after(ed.item()->topLine, "new", LINE_TEXT), MSG_NONE);
    EXPECT_EQ(lines_with_entries(ed), 0);
    run(ed, "L .x");
    EXPECT_EQ(ed.message(), MSG_LINE_LABEL_NOT_FOUND);
}

}  // namespace
}  // namespace pled::test
