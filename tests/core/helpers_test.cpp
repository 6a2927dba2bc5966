/*
 * Feeds small literal inputs to the text helpers, the allocation wrapper and the message table,
 * and compares what comes back with fixed expectations. The token, number and count tests run over
 * tables, so a new edge case is one more row. Two habits recur: helpers that change text in place
 * get a writable buffer, and the number formatters write into a field of '#' bytes that betrays a
 * write past its width. The tests share no data of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/helpers.h"
#include "core/messages.h"

namespace pled {
namespace {

// One call of next_token: the input and option bits, then the token, the rest and the result it
// must give. The rest begins at the next token, with the blanks between skipped.
struct TokenCase {
    const char* input;
    int options;
    const char* token;
    const char* rest;
    int result;
};

TEST(NextToken, SplitsPlainAndQuotedTokens) {
    const TokenCase cases[] = {
        {"  abc def", 0, "abc", "def", TOKEN_PLAIN},
        {"\"a b\" c", 0, "a b", "c", TOKEN_QUOTED},
        {"\"a b\"c", 0, "a b", "", TOKEN_BAD_QUOTE},
        {"\"a b", 0, "a b", "", TOKEN_BAD_QUOTE},
        {"", 0, "", "", TOKEN_PLAIN},
        {"   ", 0, "", "", TOKEN_PLAIN},
        {"'x y' z", TOKEN_KEEP_QUOTES, "'x y'", "z", TOKEN_QUOTED},
        {"abc  def  ghi", TOKEN_UPPER, "ABC", "def  ghi", TOKEN_PLAIN},
        {"'mixed Case' tail", TOKEN_UPPER, "MIXED CASE", "tail", TOKEN_QUOTED},
        {"last", 0, "last", "", TOKEN_PLAIN},
        {"it's", 0, "it's", "", TOKEN_PLAIN},
    };
    for (const TokenCase& c : cases) {
        // The token must end in a null where the input had a blank or quote, so each case works on
        // its own writable copy of the literal.
        std::string buffer = c.input;
        char* cursor = buffer.data();
        char* rest = nullptr;
        int result = next_token(&cursor, &rest, c.options);
        EXPECT_STREQ(cursor, c.token) << c.input;
        EXPECT_STREQ(rest, c.rest) << c.input;
        EXPECT_EQ(result, c.result) << c.input;
    }
}

// The rest of one call is the start of the next, and an empty rest ends the loop. After "c" it
// stands at the quote of 'a b', so the blank inside the quotes does not split that token.
TEST(NextToken, WalksAWholeOperandLine) {
    std::string buffer = "c 'a b'  \"x\" end";
    char* rest = buffer.data();
    std::string tokens;
    while (*rest) {
        char* cursor = rest;
        next_token(&cursor, &rest, TOKEN_UPPER);
        tokens += std::string("[") + cursor + "]";
    }
    EXPECT_EQ(tokens, "[C][A B][X][END]");
}

// A value too wide for its field loses its high digits: 12345678 in seven columns gives 2345678.
TEST(FormatNumber, WritesFixedWidthDigits) {
    struct Case {
        uint64_t value;
        int width;
        bool keepZeros;
        const char* expected;
    } cases[] = {
        {42, 7, false, "     42"}, {42, 7, true, "0000042"}, {0, 7, false, "      0"},
        {12345678, 7, false, "2345678"}, {5, 1, false, "5"}, {1234, 4, false, "1234"},
    };
    for (const Case& c : cases) {
        char field[16];
        std::memset(field, '#', sizeof field);
        format_number(field, c.value, c.width, c.keepZeros);
        // The field gets no terminating null, so the string is built from its width.
        EXPECT_EQ(std::string(field, static_cast<size_t>(c.width)), c.expected) << c.value;
        EXPECT_EQ(field[c.width], '#') << "nothing after the field is written";
    }
}

// A count that does not fit its field is shown in a bigger unit, rounded
// down, and never with its high digits dropped.
TEST(FormatCount, WholeWhileItFitsThenInThousandsOrMillions) {
    // 4294967295 in four columns fits neither as 4294967K nor as 4294M, so it becomes 4G. Where no
    // unit fits, 9+ stands for more: 100 in two columns is less than 1K.
    const struct {
        uint64_t value;
        int width;
        const char* expected;
    } cases[] = {
        {0, 4, "   0"},
        {9999, 4, "9999"},
        {10000, 4, " 10K"},
        {999999, 4, "999K"},
        {1000000, 4, "  1M"},
        {4294967295ul, 4, "  4G"},
        {9999999, 7, "9999999"},
        {10000000, 7, " 10000K"},
        {100000000, 7, "100000K"},
        {1000000000, 7, "  1000M"},
        {4294967295ul, 7, "  4294M"},
        {4294967295ul, 10, "4294967295"},
        {UINT64_MAX, 3, "18E"},
        {UINT64_MAX, 2, "9+"},
        {100, 2, "9+"},
        {1000, 2, "1K"},
    };
    for (const auto& c : cases) {
        char field[16];
        std::memset(field, '#', sizeof field);
        format_count(field, c.value, c.width);
        EXPECT_EQ(std::string(field, static_cast<size_t>(c.width)), c.expected) << c.value;
        EXPECT_EQ(field[c.width], '#') << "nothing after the field is written";
    }
}

TEST(BlankHelpers, TrimAndMeasure) {
    EXPECT_EQ(trimmed_length(""), 0);
    EXPECT_EQ(trimmed_length("ab  "), 2);
    EXPECT_EQ(trimmed_length("    "), 0);
    EXPECT_EQ(first_nonblank("   x"), 3);
    EXPECT_EQ(first_nonblank("   "), -1);
    EXPECT_EQ(first_nonblank(""), -1);

    // Trimming happens in place, with the text moved to the front of the array. The result is true
    // when nothing but blanks was there.
    char text[] = "  a b  ";
    EXPECT_FALSE(trim_blanks(text));
    EXPECT_STREQ(text, "a b");
    char blank[] = "   ";
    EXPECT_TRUE(trim_blanks(blank));
    EXPECT_STREQ(blank, "");
}

// The count is that of the allocation to fail: the first copy succeeds, the second reports the
// error and leaves its pointer null, so one release is enough.
TEST(Allocation, InjectedFailureReportsOutOfMemory) {
    inject_allocation_failure(2);
    char* first = nullptr;
    char* second = nullptr;
    EXPECT_EQ(copy_text("one", &first), MSG_NONE);
    EXPECT_EQ(copy_text("two", &second), MSG_RAN_OUT_OF_MEMORY);
    EXPECT_EQ(second, nullptr);
    EXPECT_STREQ(first, "one");
    release(first);
}

TEST(Messages, TableTextsAndBeepRule) {
    EXPECT_EQ(message_text(MSG_NONE), " ");
    EXPECT_EQ(message_text(MSG_RAN_OUT_OF_MEMORY), "RAN OUT OF MEMORY");
    // Two numbers may share a text and still differ in the beep, as the block exit pair does, so
    // the beep cannot be derived from the text.
    EXPECT_EQ(message_text(MSG_FILE_NOT_FOUND_24), message_text(MSG_FILE_NOT_FOUND));
    EXPECT_EQ(message_text(MSG_BLOCK_EXIT_REFUSED), message_text(MSG_BLOCK_EXIT_SET));
    EXPECT_EQ(message_text(MSG_MESSAGE_IN_RECALL), "MESSAGE IN CMD RECALL BFR");
    EXPECT_TRUE(message_beeps(MSG_BLOCK_EXIT_REFUSED));
    EXPECT_FALSE(message_beeps(MSG_BLOCK_EXIT_SET));
    EXPECT_FALSE(message_beeps(MSG_NONE));
}

}  // namespace
}  // namespace pled
