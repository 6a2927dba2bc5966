// The ring of items: stepping, finding by name, moving; and HELP and VER.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/driver.h"

namespace pled::test {
namespace {

using ::testing::HasSubstr;

// Follows next from the current item until it meets the same pointer again, so the list has to be
// circular or the loop would not end. The check comes after the body, so a ring of one item still
// gives its one name.
std::vector<std::string> ring_from_current(const EditorDriver& ed) {
    std::vector<std::string> names;
    RingItem* item = ed.item();
    do {
        names.emplace_back(item->fileName);
        item = item->next;
    } while (item != ed.item());
    return names;
}

// Items a (current), then b and c opened after it: c b a from c rightwards.
struct ThreeItems {
    ThreeItems() : ed{{fixture("a\n", "a.txt")}} {
        // The driver is built with a.txt before this body runs, and b.txt and c.txt are written
        // before the EDIT commands that name them. An opened item becomes the current one, so
        // c.txt is current at the end.
        fixture("b\n", "b.txt");
        fixture("c\n", "c.txt");
        run(ed, "EDIT b.txt");
        run(ed, "EDIT c.txt");
    }
    EditorDriver ed;
};

TEST(Ring, NewItemsStandLeftAndRingrAndRinglStep) {
    ThreeItems three;
    EditorDriver& ed = three.ed;
    ASSERT_EQ(ring_from_current(ed), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    run(ed, "RINGR");
    EXPECT_STREQ(ed.item()->fileName, "b.txt");
    run(ed, "RINGL");
    EXPECT_STREQ(ed.item()->fileName, "c.txt");
    // Each item keeps its own message; RINGR C shows the next one without it.
    ed.item()->next->savedMessageId = MSG_FILE_SAVED;
    run(ed, "RINGR C");
    EXPECT_EQ(ed.message(), MSG_NONE);
}

TEST(Ring, FindsByNameOrNicknameAndReturnsWithR) {
    ThreeItems three;
    EditorDriver& ed = three.ed;
    run(ed, "RING F A.T");
    EXPECT_STREQ(ed.item()->fileName, "a.txt");
    // All three names contain .TXT, so the search has to begin to the right of the current item a
    // and wrap round to c, instead of stopping at a again.
    run(ed, "RING F .TXT");  // the next one to the right
    EXPECT_STREQ(ed.item()->fileName, "c.txt");
    // R goes back to the item left last and remembers the one it leaves, so two in a row go from c
    // to a and back to c.
    run(ed, "RING R");
    EXPECT_STREQ(ed.item()->fileName, "a.txt");
    run(ed, "RING R");
    EXPECT_STREQ(ed.item()->fileName, "c.txt");
    run(ed, "RING N notes");
    run(ed, "RINGR");
    // The nickname belongs to c while b is current. No file name contains the word, so the match
    // can come only from the nickname, and its case does not count.
    run(ed, "RING F NOTES");
    EXPECT_STREQ(ed.item()->fileName, "c.txt");
    run(ed, "RING F nowhere");
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    // The four refused forms are no operand, an unknown letter, two letters run together, and F
    // without a name to look for.
    for (const char* bad : {"RING", "RING X", "RING AB", "RING F"}) {
        run(ed, bad);
        EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS) << bad;
    }
}

TEST(Ring, MoveTakesAnItemAfterOrBeforeAnother) {
    ThreeItems three;
    EditorDriver& ed = three.ed;  // c b a
    run(ed, "RING M");
    EXPECT_EQ(ed.message(), MSG_RING_MOVE_PENDING);
    run(ed, "RINGL");  // a
    // The step left from c wrapped round to a. The waiting item c goes in right after a, and a
    // stays current, so the walk reads a, c, b.
    run(ed, "RING A");
    EXPECT_THAT(ed.screen_row(0), HasSubstr("RING ITEM MOVED"));
    EXPECT_EQ(ring_from_current(ed), (std::vector<std::string>{"a.txt", "c.txt", "b.txt"}));
    run(ed, "RING M");  // a
    run(ed, "RINGR");   // c
    run(ed, "RING B");
    EXPECT_EQ(ring_from_current(ed), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    // The walk above follows next alone; this checks that the prev links were kept in step by the
    // move.
    EXPECT_STREQ(ed.item()->prev->fileName, "a.txt");
}

TEST(Help, OpensTheHelpFileWithTheReminderOnce) {
    EditorDriver ed{{fixture("text\n")}};
    run(ed, "HELP");
    ASSERT_THAT(ed.item()->fileName, HasSubstr("PLED-Help.txt"));
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_EQ(ed.screen_row(0).substr(0, 7), "BRWS:  ");
    EXPECT_THAT(ed.screen_row(2), HasSubstr("** Hi, Please consider a Donation."));
    RingItem* help = ed.item();
    run(ed, "RINGR");
    run(ed, "help h");
    EXPECT_EQ(ed.item(), help);
    EXPECT_EQ(ed.message(), MSG_ITEM_ALREADY_IN_RING);
    int reminders = 0;
    // The whole help text is counted after the second HELP, so a reminder put in again would make
    // this 2.
    for (TextLine* line = help->topLine; line; line = line->next) {
        if (line->flags & LINE_INFO) ++reminders;
    }
    EXPECT_EQ(reminders, 1);
    run(ed, "HELP O");
    EXPECT_THAT(ed.item()->fileName, HasSubstr("PLED-OVue.txt"));
    run(ed, "HELP Q");
    EXPECT_EQ(ed.message(), MSG_HELP_FILE_NOT_FOUND);
}

TEST(Help, DonateDOpensWithoutTheReminder) {
    EditorDriver ed{{fixture("text\n")}};
    ed.state().donateFlags |= 0x01;
    run(ed, "HELP L");
    ASSERT_THAT(ed.item()->fileName, HasSubstr("LICENSE.txt"));
    // topLine is the marker above the text, so the line after it is where the reminder would
    // stand.
    EXPECT_FALSE(ed.item()->topLine->next->flags & LINE_INFO);
}

TEST(Version, ShowsTheBannerAsInfoLinesThatAreNeverSaved) {
    for (const char* word : {"VER", "VERSION", "LICENSE"}) {
        EditorDriver ed{{"-E", fixture("text\n")}};
        run(ed, word);
        EXPECT_THAT(ed.screen_row(0), HasSubstr("READ THE INFO MESSAGES"));
        EXPECT_THAT(ed.screen_row(2), HasSubstr("** Hi, Please consider a Donation."));
        EXPECT_EQ(ed.screen_row(3).substr(7, 67), std::string(67, '-'));
        EXPECT_THAT(ed.screen_row(4), HasSubstr("version " PLED_VERSION));
        int info = 0;
        for (TextLine* line = ed.item()->topLine; line; line = line->next) info += (line->flags & LINE_INFO) != 0;
        EXPECT_EQ(info, 31) << word;
        // The INFO lines are still in the line list when F2 saves, so the unchanged file shows
        // that saving passes over them.
        ed.press(VK_F2);
        EXPECT_EQ(ed.read_file("fixture.txt"), "text\n");
    }
    EditorDriver ed{{"-E", fixture("text\n")}};
    ed.state().donateFlags |= 0x01;
    run(ed, "VER");
    EXPECT_EQ(ed.screen_row(2).substr(7, 67), std::string(67, '-'));
}


// The INFO lines of the current item, top to bottom.
std::vector<std::string> info_lines(const EditorDriver& ed) {
    std::vector<std::string> texts;
    for (TextLine* line = ed.item()->topLine; line; line = line->next) {
        if (line->flags & LINE_INFO) texts.emplace_back(line->text);
    }
    return texts;
}

// A file changed behind the editor's back is told of when the ring comes to
// its item, once for each load or save; nothing is looked at while the user
// stays on an item.
TEST(Ring, ComingBackToAnItemWhoseFileChangedTellsOnce) {
    const std::vector<std::string> told{"*>*>*> File-Changed-On-Disk-Since-It-Was-Loaded-Or-Saved."};
    ThreeItems three;
    EditorDriver& ed = three.ed;
    fixture("b changed\n", "b.txt");
    fixture("c changed\n", "c.txt");
    ed.press(VK_F10);  // RINGR: c b a, from c rightwards
    ASSERT_STREQ(ed.item()->fileName, "b.txt");
    EXPECT_EQ(info_lines(ed), told);
    EXPECT_THAT(ed.screen_row(2), HasSubstr(told[0]));
    ed.press(VK_F10);
    EXPECT_TRUE(info_lines(ed).empty()) << "a.txt did not change";
    ed.press(VK_F10);
    ASSERT_STREQ(ed.item()->fileName, "c.txt");
    EXPECT_EQ(info_lines(ed), told) << "changed while it was current, told when the ring came back to it";
    ed.press(VK_F10);
    run(ed, "RESET");
    ed.press(VK_F9);   // RINGL
    ed.press(VK_F10);
    ASSERT_STREQ(ed.item()->fileName, "b.txt");
    EXPECT_TRUE(info_lines(ed).empty()) << "told once";
    // Closing the item in front comes to the next one.
    fixture("a changed\n", "a.txt");
    ed.press(VK_F3);   // END
    ASSERT_STREQ(ed.item()->fileName, "a.txt");
    EXPECT_EQ(info_lines(ed), told);
    // After a save the file is the item's again; a later change is told anew.
    run(ed, "RESET");
    ed.press(VK_F2);
    ASSERT_EQ(ed.message(), MSG_CONFIRM_ACTION);
    ed.press(VK_RETURN);
    ASSERT_EQ(ed.message(), MSG_FILE_SAVED);
    ed.press(VK_F10);
    ed.press(VK_F10);
    EXPECT_TRUE(info_lines(ed).empty()) << "nothing changed since the save";
    fixture("a changed again\n", "a.txt");
    ed.press(VK_F10);
    ed.press(VK_F10);
    EXPECT_EQ(info_lines(ed), told);
}

}  // namespace
}  // namespace pled::test
