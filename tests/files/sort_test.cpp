// SORT: the comparison, the keys and their operands, the ranges, and the
// keys of a file list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "files/sort.h"
#include "text/lines.h"
#include "linecmds/line_keys.h"
#include "support/driver.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const EditorDriver& ed) {
    std::vector<std::string> out;
    for (int n = 1; n <= ed.line_count(); ++n) out.push_back(ed.text_of_line(n));
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Sort, OrdersByTheKeysAndKeepsEqualLinesInOrder) {
    struct Case {
        const char* operands;
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        // Blanks past the end of the shorter line never decide: in columns
        // 1-2 "a x" and "a" are equal and keep their order.
        {"1 2", {"b", "a x", "a"}, {"a x", "a", "b"}},
        {"1 2 D", {"a", "a x", "c"}, {"c", "a", "a x"}},
        {"D", {"b", "a", "c"}, {"c", "b", "a"}},
        // Lines too short for the key keep their order, before longer ones.
        {"5", {"zzzzB", "yy", "xxxxA", "w", "vvvv"}, {"yy", "w", "vvvv", "xxxxA", "zzzzB"}},
        // Without CI capitals come first; with CI case does not count.
        {"", {"apple", "Banana"}, {"Banana", "apple"}},
        {"CI", {"Banana", "apple"}, {"apple", "Banana"}},
        {"D CI", {"apple", "Banana"}, {"Banana", "apple"}},
        // Bytes from 128 sort before the plain characters, with CI after them.
        {"", {"a", "\xe9t\xe9"}, {"\xe9t\xe9", "a"}},
        {"CI", {"\xe9t\xe9", "a"}, {"a", "\xe9t\xe9"}},
        // Two keys: columns 1-2 descending, then 3-4 ascending.
        {"1 2 D 3 4", {"aa22", "bb11", "aa11"}, {"bb11", "aa11", "aa22"}},
        {"3 4 A 1 1 D", {"a1", "b1", "c0"}, {"c0", "b1", "a1"}},
        {"0", {"b", "a"}, {"a", "b"}},
        // Twenty-two numbers make ten two-column keys; the rest is not read.
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 JUNK",
         {"ab", "aa"}, {"aa", "ab"}},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture(joined(c.in))}};
        run(ed, std::string("SORT ") + c.operands);
        EXPECT_EQ(ed.message(), MSG_NONE) << c.operands;
        EXPECT_EQ(lines_of(ed), c.out) << c.operands;
        EXPECT_EQ((ed.item()->itemFlags & ITEM_MODIFIED) != 0, c.in != c.out) << c.operands;
    }
}

// Thousands of short lines with many ties (case, blanks past the end of a
// key in the shorter line, bytes from 128, control bytes) go through every
// merge and must come out as a plain stable sort by the same comparison puts
// them.
TEST(Sort, ManyLinesSortStablyByTheKeys) {
    struct Case {
        const char* operands;
        std::vector<SortKey> keys;
        bool caseless;
        std::string alphabet;
    } cases[] = {
        {"", {{0, SORT_WHOLE_LINE, false}}, false, "aAbB \xe9"},
        {"D CI", {{0, SORT_WHOLE_LINE, true}}, true, "aAbB \xe9"},
        {"2 3 D 1 1", {{1, 3, true}, {0, 1, false}}, false, "aAbB \xe9\x01"},
        {"2 2 CI", {{1, 2, false}}, true, "aAbB \xe9\x01"},
    };
    for (const Case& c : cases) {
        std::mt19937 random(7);
        std::vector<std::string> in;
        for (int i = 0; i < 3000; ++i) {
            std::string line;
            for (int length = 1 + static_cast<int>(random() % 5); length > 0; --length) {
                line += c.alphabet[random() % c.alphabet.size()];
            }
            // Loading drops blanks at the ends of lines.
            while (line.size() > 1 && line.back() == ' ') line.pop_back();
            in.push_back(line == " " ? "c" : line);
        }
        EditorDriver ed{{"-E", fixture(joined(in))}};
        run(ed, std::string("SORT ") + c.operands);
        std::vector<std::string> expected = in;
        std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
            return compare_by_keys(a.c_str(), b.c_str(), c.keys.data(), static_cast<int>(c.keys.size()),
                                   c.caseless) < 0;
        });
        EXPECT_EQ(lines_of(ed), expected) << c.operands;
    }
}

// Splits every sort of the test into runs of that many lines, as a large
// item is split, so that the runs are merged as there.
struct ForcedRuns {
    explicit ForcedRuns(size_t lines) { force_sort_run_lines(lines); }
    ~ForcedRuns() { force_sort_run_lines(0); }
};

// Sorted in runs at once and merged, lines come out as a plain stable sort
// puts them, for every kind of key, with equal keys (blanks past the end,
// case, bytes from 128, control bytes) on both sides of every run boundary
// and counts that no run length divides; UNDO gives every line its text
// back and REDO the sorted one.
TEST(Sort, RunsSortedAtOnceMergeStablyByEveryKeyAndAreUndoneExactly) {
    struct Keys {
        const char* operands;
        std::vector<SortKey> keys;
        bool caseless;
    } kinds[] = {
        {"", {{0, SORT_WHOLE_LINE, false}}, false},
        {"D", {{0, SORT_WHOLE_LINE, true}}, false},
        {"CI", {{0, SORT_WHOLE_LINE, false}}, true},
        {"2 3", {{1, 3, false}}, false},
        {"2 3 D 1 1 CI", {{1, 3, true}, {0, 1, false}}, true},
    };
    std::mt19937 random(5);
    for (const size_t runLines : {1, 3, 7, 64}) {
        for (const int count : {2, 3, 17, 1001}) {
            std::vector<std::string> in;
            for (int i = 0; i < count; ++i) {
                // Half share their first eight bytes, past what a prefix decides.
                std::string line = random() % 2 ? "aAb aAb " : "";
                for (int c = static_cast<int>(random() % 11); c > 0; --c) line += "aAb  \xe9\x01"[random() % 7];
                while (!line.empty() && line.back() == ' ') line.pop_back();  // as a line is read
                in.push_back(line);
            }
            ForcedRuns forced(runLines);
            for (const Keys& kind : kinds) {
                SCOPED_TRACE(std::string(kind.operands) + " in runs of " + std::to_string(runLines) + " of " +
                             std::to_string(count));
                EditorDriver ed{{"-E", fixture(joined(in))}};
                run(ed, std::string("SORT ") + kind.operands);
                ASSERT_EQ(ed.message(), MSG_NONE);
                std::vector<std::string> expected = in;
                std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
                    return compare_by_keys(a.c_str(), b.c_str(), kind.keys.data(),
                                           static_cast<int>(kind.keys.size()), kind.caseless) < 0;
                });
                EXPECT_EQ(lines_of(ed), expected);
                run(ed, "UNDO");
                EXPECT_EQ(lines_of(ed), in);
                run(ed, "REDO");
                EXPECT_EQ(lines_of(ed), expected);
            }
        }
    }
}

// In runs, a range between labels and the excluded lines sort among
// themselves as they do in one, and UNDO gives the lines back with their
// states even when the exclusions changed since.
TEST(Sort, RunsKeepToTheRangeAndTheFilter) {
    ForcedRuns forced(2);
    EditorDriver ed{{"-E", fixture("z\ne\nd\nc\nb\na\ny\n")}};
    type_in_prefix(ed, 7, ".B");  // line 5 (b)
    type_in_prefix(ed, 4, ".A");  // line 2 (e)
    ed.press(VK_RETURN);
    run(ed, "SORT .a .b");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"z", "b", "c", "d", "e", "a", "y"}));
    EXPECT_EQ(std::string(line_command(ed.item()->topLine->next->next)->labelText, 2), ".A");
    type_in_prefix(ed, 3, "X");  // z
    type_in_prefix(ed, 5, "X");  // c
    type_in_prefix(ed, 9, "X");  // y
    ed.press(VK_RETURN);
    run(ed, "SORT NX D");
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"z", "e", "c", "d", "b", "a", "y"}));
    run(ed, "RESET");
    run(ed, "UNDO");
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"z", "b", "c", "d", "e", "a", "y"}));
    run(ed, "REDO");
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"z", "e", "c", "d", "b", "a", "y"}));
}

// Memory running out at any allocation of a sort in runs, the journal's
// among them, leaves every line as it was and the item unchanged.
TEST(Sort, RunningOutOfMemoryLeavesTheLinesAsTheyWere) {
    ForcedRuns forced(2);
    const std::vector<std::string> in{"d", "b", "e", "a", "c", "b", "f"};
    int failures = 0;
    for (long nth = 1; nth <= 16; ++nth) {
        SCOPED_TRACE(nth);
        EditorDriver ed{{"-E", fixture(joined(in))}};
        type_in_prefix(ed, 3, "X");  // the lines taking part are marked too
        ed.press(VK_RETURN);
        inject_allocation_failure(nth);
        run(ed, "SORT NX");
        inject_allocation_failure(0);
        if (ed.message() != MSG_RAN_OUT_OF_MEMORY) {
            EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"d", "a", "b", "b", "c", "e", "f"}));
            continue;
        }
        ++failures;
        EXPECT_EQ(lines_of(ed), in);
        EXPECT_EQ(ed.item()->itemFlags & ITEM_MODIFIED, 0);
    }
    EXPECT_GE(failures, 10) << "the entries, the order, the marks, the workers' parts and the journal's";
}

// The comparison is one order for any bytes: a control byte or (without CI)
// a byte from 128 compares below the blank that a shorter line is read with,
// so "a", "a\xc3\xa9" and "a b" by column 2 cannot go in a circle. SORT 2 2
// gives the same result from every order of the input, equal lines apart.
TEST(Sort, BytesBelowTheBlankStillGiveOneOrder) {
    const struct {
        const char* operands;
        std::vector<std::vector<std::string>> groups;  // in order; the lines of a group are equal
    } cases[] = {
        {"2 2", {{"a\xc3\xa9"}, {"a b", "a"}}},
        {"2 2 CI", {{"a\x01"}, {"a b", "a"}}},
        {"", {{"a\x01"}, {"a"}, {"a b"}}},
        {"D", {{"a b"}, {"a"}, {"a\x01"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> in;
        for (const auto& group : c.groups) in.insert(in.end(), group.begin(), group.end());
        std::sort(in.begin(), in.end());
        do {
            // Equal lines keep the order they came in.
            std::vector<std::string> expected;
            for (const auto& group : c.groups) {
                for (const std::string& line : in) {
                    if (std::find(group.begin(), group.end(), line) != group.end()) expected.push_back(line);
                }
            }
            EditorDriver ed{{"-E", fixture(joined(in))}};
            run(ed, std::string("SORT ") + c.operands);
            EXPECT_EQ(lines_of(ed), expected) << c.operands;
        } while (std::next_permutation(in.begin(), in.end()));
    }
}

// The rules as they read, for a single key: where no byte of either line
// compares below a blank, the comparison must agree with them.
int by_the_rules(const std::string& a, const std::string& b, const SortKey& key, bool caseless) {
    const auto fold = [caseless](unsigned char c) {
        if (!caseless) return static_cast<int>(static_cast<signed char>(c));
        return static_cast<int>(c >= 'a' && c <= 'z' ? c - 32 : c);
    };
    const auto blanks_from = [&key](const std::string& text, size_t from) {
        for (size_t i = from; i < text.size() && i < static_cast<size_t>(key.end); ++i) {
            if (text[i] != ' ') return false;
        }
        return true;
    };
    const size_t first = static_cast<size_t>(key.first);
    int result = 0;
    if (a.size() <= first && b.size() <= first) return 0;
    size_t i = first;
    for (; i < static_cast<size_t>(key.end) && i < a.size() && i < b.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            result = fold(a[i]) < fold(b[i]) ? -1 : 1;
            break;
        }
    }
    if (!result && i < static_cast<size_t>(key.end) && a.size() != b.size()) {
        const bool aShorter = a.size() < b.size();
        if (!blanks_from(aShorter ? b : a, i)) result = aShorter ? -1 : 1;
    }
    return key.descending ? -result : result;
}

TEST(Sort, TheComparisonIsATotalOrderThatKeepsTheRules) {
    const std::string alphabet = "\x01\x1f aAbBz\x80\xc3\xff";
    std::mt19937 random(11);
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (int round = 0; round < 60; ++round) {
        std::vector<SortKey> keys(1 + random() % 2);
        for (SortKey& key : keys) {
            key.first = static_cast<int>(random() % 4);
            key.end = random() % 4 == 0 ? SORT_WHOLE_LINE : key.first + 1 + static_cast<int>(random() % 4);
            key.descending = random() % 2 == 0;
        }
        const bool caseless = random() % 2 == 0;
        std::vector<std::string> texts;
        for (int i = 0; i < 30; ++i) {
            std::string text;
            for (int length = static_cast<int>(random() % 7); length > 0; --length) {
                text += alphabet[random() % alphabet.size()];
            }
            texts.push_back(text);
        }
        const auto compare = [&](const std::string& a, const std::string& b) {
            return compare_by_keys(a.c_str(), b.c_str(), keys.data(), static_cast<int>(keys.size()), caseless);
        };
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                const int ab = compare(a, b);
                ASSERT_EQ(sign(ab), -sign(compare(b, a))) << "[" << a << "] [" << b << "]";
                const bool plain = std::all_of((a + b).begin(), (a + b).end(), [caseless](char c) {
                    return static_cast<unsigned char>(c) >= ' ' && (caseless || static_cast<unsigned char>(c) < 128);
                });
                if (plain && keys.size() == 1) {
                    ASSERT_EQ(sign(ab), sign(by_the_rules(a, b, keys[0], caseless))) << "[" << a << "] [" << b << "]";
                }
                if (ab > 0) continue;
                for (const std::string& c : texts) {
                    if (compare(b, c) <= 0) {
                        ASSERT_LE(compare(a, c), 0) << "[" << a << "] [" << b << "] [" << c << "]";
                    }
                }
            }
        }
    }
}

TEST(Sort, BadOperandsChangeNothing) {
    struct Case {
        const char* operands;
        MessageId message;
    } cases[] = {
        {"Q", MSG_INVALID_PARAMETERS},     {".", MSG_INVALID_PARAMETERS},
        {".a", MSG_INVALID_PARAMETERS},    {".a .b .c", MSG_INVALID_PARAMETERS},
        {"8101", MSG_INVALID_PARAMETERS},  {"5 3", MSG_INVALID_PARAMETERS},
        {"1 99999999", MSG_INVALID_PARAMETERS},
        {".a .b", MSG_LINE_LABEL_NOT_FOUND}, {"DATE", MSG_NOT_OPTION_OF_EDIT},
        {"FILE", MSG_NOT_OPTION_OF_EDIT},
    };
    for (const Case& c : cases) {
        EditorDriver ed{{"-E", fixture("b\na\n")}};
        run(ed, std::string("SORT ") + c.operands);
        EXPECT_EQ(ed.message(), c.message) << c.operands;
        EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"b", "a"})) << c.operands;
    }
    EditorDriver browse{{"-B", fixture("b\na\n")}};
    run(browse, "SORT");
    EXPECT_EQ(browse.message(), MSG_NOT_OPTION_OF_BROWSE);
}

TEST(Sort, ExcludedOrShownLinesSortAmongThemselves) {
    EditorDriver ed{{"-E", fixture("d\nc\nb\na\n")}};
    // Exclude lines 1 and 3 (d and b).
    type_in_prefix(ed, 3, "X");
    type_in_prefix(ed, 5, "X");
    ed.press(VK_RETURN);
    run(ed, "SORT X");
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"b", "c", "d", "a"}));
    run(ed, "SORT NX");
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"b", "a", "d", "c"}));
    EXPECT_TRUE(ed.item()->topLine->next->flags & LINE_EXCLUDED) << "the positions keep their state";
}

TEST(Sort, BetweenLabelsOnlyAndTheLabelsStayInPlace) {
    EditorDriver ed{{"-E", fixture("e\nd\nc\nb\na\n")}};
    type_in_prefix(ed, 6, ".B");  // line 4 (b)
    type_in_prefix(ed, 4, ".A");  // line 2 (d)
    ed.press(VK_RETURN);
    run(ed, "SORT .b .a");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(lines_of(ed), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
    TextLine* second = ed.item()->topLine->next->next;
    ASSERT_NE(line_command(second), nullptr);
    EXPECT_EQ(std::string(line_command(second)->labelText, 2), ".A");
}

TEST(Sort, FileListKeysGroupFoldersAsSortdirSays) {
    const fs::path folder(test_folder());
    fixture(std::string(30, 'x'), "big");
    fixture(std::string(10, 'x'), "mid");
    fixture(std::string(10, 'x'), "also");
    fs::create_directory(folder / "dir");
    EditorDriver ed{{"-F", "."}};
    auto paths = [&] {
        std::vector<std::string> out;
        for (const std::string& row : lines_of(ed)) out.push_back(row.substr(30));
        return out;
    };
    EXPECT_EQ(paths(), spelled_each({"also", "big", "mid", "../", "dir/"}));
    ed.state().displayFlags = static_cast<uint8_t>((ed.state().displayFlags & ~SORTDIR_DEFAULT) | SORTDIR_Y);
    run(ed, "SORT SIZE D");
    // Folders first, then the largest file; equal sizes in path order, descending too.
    EXPECT_EQ(paths(), spelled_each({"dir/", "../", "big", "mid", "also"}));
    ed.state().displayFlags &= ~(SORTDIR_DEFAULT | SORTDIR_Y);
    run(ed, "SORT FILE");
    EXPECT_EQ(paths(), spelled_each({"../", "also", "big", "dir/", "mid"}));
    run(ed, "SORT 31 31 D");
    EXPECT_EQ(ed.message(), MSG_NONE);
    EXPECT_EQ(paths(), spelled_each({"mid", "dir/", "big", "also", "../"}));
}

}  // namespace
}  // namespace pled::test
