// pled16 has no regular expressions: an R'...' string is refused and says
// why; hexadecimal strings work as in pled32.
#include <gtest/gtest.h>

#include <string>

#include "dos/dos_driver.h"

namespace pled::test {
namespace {

TEST(DosBuild, RegularExpressionsAreRefusedAndHexStringsWork) {
    DosFolder folder;
    folder.write("a.txt", "key=12\n");
    DosDriver ed(folder, {"a.txt"});
    ed.command("C X'3D' X'3A' ALL");
    EXPECT_EQ(ed.message(), MSG_CHARS_CHANGED);
    EXPECT_EQ(ed.line(1), "key:12");
    ed.command("C R'(\\w+):(\\d+)' '\\2=\\1' ALL");
    EXPECT_EQ(ed.message(), MSG_INVALID_PARAMETERS);
    bool told = false;
    for (TextLine* line = editor.currentItem->topLine->next; line; line = line->next) {
        if ((line->flags & LINE_INFO) && std::string(line->text).find("NO REGULAR EXPRESSIONS") != std::string::npos) {
            told = true;
        }
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(ed.line(1), "key:12");
}

}  // namespace
}  // namespace pled::test
