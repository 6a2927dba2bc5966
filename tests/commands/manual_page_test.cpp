// The manual page pled32(1) names every primary command and every line
// command the editor knows, so that a new command cannot be left out of it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/table.h"
#include "linecmds/table.h"

namespace pled::test {
namespace {

// True when `name` stands in the text as a word of its own: the characters
// around it are not of its kind (letters and digits, or the same sign).
bool names_word(const std::string& text, std::string_view name) {
    auto joins = [](char outside, char inside) {
        const bool wordy = std::isalnum(static_cast<unsigned char>(inside)) || inside == '_';
        return wordy ? std::isalnum(static_cast<unsigned char>(outside)) || outside == '_' : outside == inside;
    };
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !joins(text[at - 1], name.front())) && (end == text.size() || !joins(text[end], name.back()))) {
            return true;
        }
    }
    return false;
}

TEST(ManualPage, NamesEveryCommand) {
    std::ifstream in(std::string(PLED_REF_DIR) + "/../docs/pled32.1");
    ASSERT_TRUE(in) << "docs/pled32.1";
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int row = 0; primaryCommandTable[row].handler; ++row) {
        EXPECT_TRUE(names_word(page, primaryCommandTable[row].name)) << primaryCommandTable[row].name;
    }
    for (int row = 1; row <= ROW_SAA; ++row) {
        EXPECT_TRUE(names_word(page, lineCommandTable[row].name)) << lineCommandTable[row].name;
    }
}

}  // namespace
}  // namespace pled::test
