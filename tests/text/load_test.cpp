#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "support/driver.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/store.h"
#include "text_checks.h"

namespace pled::test {
namespace {

using Lines = std::vector<std::string>;

struct Loaded {
    MessageId result;
    MessageId message;
    Lines lines;
    uint8_t itemFlags;
    uint8_t lineEnds;
    std::string info;  // the INFO line the next drawing shows
};

// Opens `bytes` as a new item of a running editor, takes down what the load
// gave, and closes the item again.
Loaded load(const std::string& bytes, bool editMode = true) {
    fixture(bytes, "case.txt");
    RingItem* before = editor.currentItem;
    Loaded loaded{};
    loaded.result = open_item("case.txt", editMode, false);
    loaded.message = editor.messageId;
    RingItem* item = editor.currentItem;
    EXPECT_NE(item, before);
    if (item == before) return loaded;
    expect_sound_list(item);
    loaded.lines = text_lines(item);
    loaded.itemFlags = item->itemFlags;
    loaded.lineEnds = item->lineEnds;
    if (item->pendingInfo) loaded.info = item->pendingInfo;
    close_item(CLOSE_PLAIN);
    EXPECT_EQ(editor.currentItem, before);
    return loaded;
}

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct LoadCase {
    const char* name;
    std::string bytes;
    Lines lines;
    MessageId message;
};

// Each case read in blocks of each size, and in parts of a few sizes.
void expect_cases(const std::vector<LoadCase>& cases, std::initializer_list<size_t> readSizes) {
    const auto expect_all = [&](const std::string& how) {
        for (const LoadCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            const Loaded loaded = load(c.bytes);
            EXPECT_EQ(loaded.lines, c.lines);
            EXPECT_EQ(loaded.message, c.message);
        }
    };
    for (size_t readSize : readSizes) {
        ReadSize reads{readSize};
        expect_all("reads of " + std::to_string(readSize));
    }
    for (size_t partSize : {1, 3, 4000}) {
        PartSize parts{partSize};
        expect_all("parts of " + std::to_string(partSize));
    }
}

TEST(Loading, LineEndsAndSpecialBytes) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    const std::vector<LoadCase> cases = {
        {"empty file", "", {}, MSG_NONE},
        {"LF", "a\nb\n", {"a", "b"}, MSG_NONE},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, MSG_NONE},
        {"LF CR", "a\n\rb", {"a", "b"}, MSG_NONE},
        {"CR alone", "a\rb\r", {"a", "b"}, MSG_NONE},
        {"CR CR", "a\r\rb", {"a", "", "b"}, MSG_NONE},
        {"LF LF", "a\n\nb\n", {"a", "", "b"}, MSG_NONE},
        {"CR LF CR LF", "a\r\n\r\nb", {"a", "", "b"}, MSG_NONE},
        {"trailing blanks cut at a line end", "ab  \ncd \r\n", {"ab", "cd"}, MSG_NONE},
        {"last line keeps its blanks", "ab\ncd  ", {"ab", "cd  "}, MSG_NONE},
        {"Ctrl-Z after CR LF is a line", "a\r\n\x1a", {"a", "\x1a"}, MSG_NONE},
        {"Ctrl-Z begins the next line", "ab\x1a" "cd\n", {"ab", "\x1a" "cd"}, MSG_UNPRINTABLE_DATA},
        {"Ctrl-Z at a line start ends nothing", "\x1a" "a\n\x1a", {"\x1a" "a", "\x1a"}, MSG_NONE},
        {"Ctrl-Z after a Ctrl-Z ends a line", "\x1a\x1a\n", {"\x1a", "\x1a"}, MSG_UNPRINTABLE_DATA},
        {"255 is a blank", "a\xff" "b\xff\xff\n", {"a b"}, MSG_UNPRINTABLE_DATA},
        {"zero bytes", std::string("a\0b\n", 4), {"a.b"}, MSG_UNPRINTABLE_DATA},
        {"other bytes stay", "\x01\x7f\x80\xfe\x1b\n", {"\x01\x7f\x80\xfe\x1b"}, MSG_NONE},
        {"tabs are expanded", "\tx\nab\tc\n", {"        x", "ab      c"}, MSG_TABS_EXPANDED},
        {"tabs with zero bytes stay", std::string("a\tb\0\n", 5), {"a\tb."}, MSG_UNPRINTABLE_DATA},
        {"blank lines only", "  \n\t\n", {"", ""}, MSG_TABS_EXPANDED},
    };
    expect_cases(cases, {0, 1, 2, 7});
}

TEST(Loading, LongLinesAreCutAsIfReadALineBufferAtATime) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    const std::string x8099(MAX_LINE, 'x');
    const std::string letters(10000, 'q');
    // Words of 7 letters and a blank: the first 8100 bytes end inside a word,
    // so the line ends with the last word that ends before them.
    const std::string words = repeat("abcdefg ", 1125);
    const size_t lastWordEnd = 8100 / 8 * 8 - 1;
    std::string wordsRest = words.substr(lastWordEnd + 1);
    wordsRest.pop_back();
    const std::vector<LoadCase> cases = {
        {"10000 letters", letters, {letters.substr(0, 8099), letters.substr(8099)}, MSG_WRAPPED_LONG_LINES},
        {"10000 letters and a line end", letters + "\n", {letters.substr(0, 8099), letters.substr(8099)},
         MSG_WRAPPED_LONG_LINES},
        {"8100 letters and a line end", std::string(8100, 'l') + "\n", {std::string(8099, 'l'), "l"},
         MSG_WRAPPED_LONG_LINES},
        {"20000 letters", std::string(20000, 'z'),
         {std::string(8099, 'z'), std::string(8099, 'z'), std::string(3802, 'z')}, MSG_WRAPPED_LONG_LINES},
        {"a long line after a short one", "abc\n" + letters,
         {"abc", letters.substr(0, 8099), letters.substr(8099)}, MSG_WRAPPED_LONG_LINES},
        {"9000 with blanks", words + "\n", {words.substr(0, lastWordEnd), wordsRest}, MSG_WRAPPED_LONG_LINES},
        {"blanks at the start only", "   " + std::string(9000, 'b'),
         {"   " + std::string(8096, 'b'), std::string(904, 'b')}, MSG_WRAPPED_LONG_LINES},
        {"8099 characters and a line end", x8099 + "\n" + "y\n", {x8099, "y"}, MSG_NONE},
        {"CR LF split between chunks", x8099 + "\r\n" + "y\n", {x8099, "y"}, MSG_NONE},
        {"LF CR split between chunks", x8099 + "\n\r" + "y", {x8099, "y"}, MSG_NONE},
        {"CR CR split between chunks", x8099 + "\r\r" + "y", {x8099, "", "y"}, MSG_NONE},
        {"a whole CR LF ends a chunk", std::string(8098, 'x') + "\r\n\ry",
         {std::string(8098, 'x'), "", "y"}, MSG_NONE},
    };
    expect_cases(cases, {0, 1, 5, 8099, 8100, 8101, 16384});
}

// Loading as the rules say it, one line buffer at a time, for comparison with
// the loader, which reads large blocks and works out where those reads end.
struct Model {
    Lines lines;
    MessageId message = MSG_NONE;
};


Model load_by_chunks(std::string file, uint64_t limit) {
    Model model;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto add = [&](const char* from, const char* to, bool cut) {
        while (cut && to > from && blank(to[-1])) --to;
        model.lines.emplace_back(from, to);
    };
    std::string buffer(LINE_BUFFER + 1, '\0');
    size_t data = 0;
    size_t filePos = 0;
    uint64_t total = 0;
    char pending = 0;
    bool zero = false;
    bool changed = false;
    bool cut = false;
    for (;;) {
        const size_t want = LINE_BUFFER - data;
        const size_t got = std::min(want, file.size() - filePos);
        std::copy_n(file.begin() + static_cast<long>(filePos), got, buffer.begin() + static_cast<long>(data));
        filePos += got;
        const bool full = got == want;
        if (full) total += got;
        const size_t end = data + got;
        buffer[end] = '\0';
        char* b = buffer.data();
        size_t lineStart = 0;
        size_t i = data;
        if (pending && got > 0 && (b[i] == '\r' || b[i] == '\n') && b[i] != pending) lineStart = ++i;
        pending = 0;
        for (; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c == 255) {
                b[i] = ' ';
                changed = true;
            } else if (c == 0) {
                b[i] = '.';
                zero = true;
            } else if (c == '\n' || c == '\r') {
                add(b + lineStart, b + i, true);
                lineStart = i + 1;
                const char other = c == '\n' ? '\r' : '\n';
                if (i + 1 < end && b[i + 1] == other) {
                    lineStart = ++i + 1;
                } else if (i + 1 == end) {
                    pending = static_cast<char>(c);
                }
            } else if (c == 26 && i != lineStart) {
                changed = true;
                add(b + lineStart, b + i, true);
                lineStart = i;
            }
        }
        if (!full) {
            if (lineStart < end) add(b + lineStart, b + end, false);
            break;
        }
        if (lineStart == 0) {
            cut = true;
            size_t last = end;
            while (last > 0 && !blank(b[last - 1])) --last;
            size_t run = last > 0 ? last - 1 : 0;
            while (run > 0 && blank(b[run - 1])) --run;
            if (last > 0 && run > 0) {
                add(b, b + run, false);
                lineStart = last;
            } else {
                add(b, b + MAX_LINE, false);
                lineStart = MAX_LINE;
            }
        }
        if (total > limit) {
            model.message = MSG_FILE_TRUNCATED;
            return model;
        }
        data = end - lineStart;
        std::memmove(b, b + lineStart, data);
    }
    if (zero || changed) {
        model.message = MSG_UNPRINTABLE_DATA;
    } else if (cut) {
        model.message = MSG_WRAPPED_LONG_LINES;
    }
    return model;
}

// Text with every byte that matters, in runs of lines and in long runs
// without a line end. Plain text has neither the long runs nor a Ctrl-Z inside
// a line, and none of the bytes its lines end with can be told from the
// chunks it was read in: it may be read in parts at once.
std::string random_bytes(uint32_t seed, bool plain = false) {
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state);
    };
    static constexpr char kBytes[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbbbbbbbbb           \n\n\n\n\n\r\r\r\t\t\x1a\xff\xff\x01";
    std::string file;
    const size_t size = seed % 8 == 0 ? 150000 : 1000 + next() % 30000;
    while (file.size() < size) {
        if (!plain && next() % 8 == 0) {
            // A long run without a line end, with or without blanks.
            const size_t run = 7000 + next() % 12000;
            const bool blanks = next() % 2;
            for (size_t i = 0; i < run; ++i) file += blanks && next() % 9 == 0 ? ' ' : 'w';
        } else {
            for (int i = 0; i < 200; ++i) {
                const uint32_t pick = next() % 200;
                char byte = pick == 0 ? '\0' : kBytes[pick % (sizeof kBytes - 1)];
                if (plain && byte == '\x1a' && !file.empty() && file.back() != '\n') byte = '\n';
                file += byte;
            }
        }
    }
    return file;
}

TEST(Loading, LargeReadsGiveTheLinesOfLineBufferReads) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const bool plain = seed % 2 == 0;
        const std::string bytes = random_bytes(seed, plain);
        const bool limited = seed % 3 == 0;
        const uint64_t limit = limited ? 12000 : UINT32_MAX;
        const Model expected = load_by_chunks(bytes, limit);
        const auto expect_model = [&](const std::string& how) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + how);
            editor.fileSizeLimit = static_cast<uint32_t>(limit);
            editor.displayFlags |= KEEP_TABS_ONCE;
            const Loaded loaded = load(bytes);
            EXPECT_EQ(loaded.message, expected.message);
            ASSERT_EQ(loaded.lines.size(), expected.lines.size());
            EXPECT_TRUE(loaded.lines == expected.lines);
        };
        for (size_t readSize : {0, 3, 64, 100, 8100, 8101}) {
            ReadSize reads{readSize};
            expect_model("reads of " + std::to_string(readSize));
        }
        // Parts of any size, many of them on a small file; plain text that
        // the limit does not stop is read in parts, the rest line by line.
        for (size_t partSize : {1, 2, 63, 1000, 9000, 100000}) {
            PartSize parts{partSize};
            expect_model("parts of " + std::to_string(partSize));
            if (plain && bytes.size() <= limit) {
                EXPECT_EQ(load_parts_used(), static_cast<int>(std::min<size_t>(4096, (bytes.size() + partSize - 1) / partSize)));
            } else {
                EXPECT_EQ(load_parts_used(), 0);
            }
        }
    }
}

// A file of a few megabytes is read in parts on the cores there are, one
// core or many, and gives the lines of a line-wise read.
TEST(Loading, LargeFilesAreReadInPartsWhereTheCoresAre) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    editor.optionFlags |= NO_SIZE_LIMIT;
    std::string bytes;
    for (int i = 0; bytes.size() < 3000000; ++i) {
        bytes += "line " + std::to_string(i) + (i % 7 ? " of words  \n" : "\tand a tab\r\n");
    }
    const Loaded parts = load(bytes);
    EXPECT_EQ(load_parts_used() > 1, parallel_workers() > 1);
    ReadSize reads{65536};
    const Loaded lineWise = load(bytes);
    EXPECT_EQ(load_parts_used(), 0);
    EXPECT_EQ(parts.message, MSG_TABS_EXPANDED);
    EXPECT_EQ(parts.message, lineWise.message);
    EXPECT_EQ(parts.lineEnds, lineWise.lineEnds);
    EXPECT_TRUE(parts.lines == lineWise.lines);
}

// A line without a blank cut at the longest line is ended where it lies, as
// others are (the bytes after it move up for the terminator), so such a file
// costs its size in memory, not twice that; read whole or in parts.
TEST(Loading, LinesCutWithoutABlankStayWhereTheyWereRead) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    editor.optionFlags |= NO_SIZE_LIMIT;
    const std::string bytes(20000000, 'q');
    fixture(bytes, "long.txt");
    for (size_t partSize : {0, 100000}) {
        SCOPED_TRACE(partSize);
        PartSize parts{partSize};
        ASSERT_EQ(open_item("long.txt", true, false), MSG_WRAPPED_LONG_LINES);
        const Lines lines = text_lines(editor.currentItem);
        ASSERT_EQ(lines.size(), bytes.size() / MAX_LINE + 1);
        EXPECT_EQ(lines.front(), std::string(MAX_LINE, 'q'));
        EXPECT_EQ(lines.back(), std::string(bytes.size() % MAX_LINE, 'q'));
        EXPECT_LT(store_bytes(editor.currentItem->store), bytes.size() * 13 / 10);
        close_item(CLOSE_PLAIN);
    }
}

// A file of empty lines is cut on all cores too: every line end that does
// not follow the other kind of line end begins a line, whatever came before.
TEST(Loading, EmptyLinesAreReadInParts) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    PartSize parts{100};
    for (const char* end : {"\n", "\r", "\r\n", "\n\r"}) {
        SCOPED_TRACE(end[1] ? "pairs" : "single");
        const Loaded loaded = load(repeat(end, 3000));
        EXPECT_EQ(load_parts_used(), static_cast<int>(3000 * std::strlen(end) / 100));
        EXPECT_TRUE(loaded.lines == Lines(3000, ""));
    }
}

// With small reads every room of text holds about 16 KB, so these files need
// every count of rooms up to 40, the powers of two among them: the store must
// keep the range of each room, the last one included.
TEST(Loading, FilesThatNeedManyRoomsOfText) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    editor.optionFlags |= NO_SIZE_LIMIT;
    const std::string line = "0123456789abcd\n";
    for (size_t readSize : {1, 4096}) {
        ReadSize reads{readSize};
        for (int rooms = 1; rooms <= (readSize == 1 ? 10 : 40); ++rooms) {
            SCOPED_TRACE(std::to_string(rooms) + " rooms, reads of " + std::to_string(readSize));
            const int count = rooms * 16352 / static_cast<int>(line.size());
            const Loaded loaded = load(repeat(line, count));
            ASSERT_EQ(loaded.lines.size(), static_cast<size_t>(count));
            EXPECT_EQ(loaded.lines.back(), "0123456789abcd");
        }
    }
}

TEST(Loading, SizeLimitStopsAfterTheFullChunkThatPassesIt) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    // Lines of 70 bytes: the first chunk ends inside line 116, so the second
    // one runs from the start of that line, 8050, to 16150, which passes the
    // limit; the 230 lines that end before it stay.
    const std::string bytes = repeat(std::string(69, 'a') + "\n", 500);
    for (size_t readSize : {0, 1, 4096, 8100}) {
        SCOPED_TRACE("reads of " + std::to_string(readSize));
        ReadSize reads{readSize};
        editor.fileSizeLimit = 10000;
        editor.optionFlags &= ~NO_SIZE_LIMIT;
        Loaded limited = load(bytes);
        EXPECT_EQ(limited.message, MSG_FILE_TRUNCATED);
        EXPECT_EQ(limited.lines.size(), 230u);
        EXPECT_FALSE(limited.itemFlags & ITEM_EDIT);
        EXPECT_TRUE(limited.itemFlags & ITEM_SAVE_BLOCKED);

        editor.optionFlags |= NO_SIZE_LIMIT;
        Loaded whole = load(bytes);
        EXPECT_EQ(whole.message, MSG_NONE);
        EXPECT_EQ(whole.lines.size(), 500u);
        EXPECT_TRUE(whole.itemFlags & ITEM_EDIT);
    }
    // A CR LF split between chunks: the next chunk begins at the LF, so it
    // ends at 16200, which is not over the limit; the one after it, from the
    // start of the unfinished line at 16191, is.
    editor.optionFlags &= ~NO_SIZE_LIMIT;
    editor.fileSizeLimit = 16200;
    for (size_t readSize : {0, 3, 8100}) {
        SCOPED_TRACE("reads of " + std::to_string(readSize));
        ReadSize reads{readSize};
        const Loaded split = load(std::string(MAX_LINE, 'x') + "\r\n" + repeat("123456789\n", 2000));
        EXPECT_EQ(split.message, MSG_FILE_TRUNCATED);
        EXPECT_EQ(split.lines.size(), 1620u);
    }
    // A last chunk that is not full adds nothing to the count.
    editor.fileSizeLimit = 8100;
    EXPECT_EQ(load(repeat(std::string(69, 'a') + "\n", 200)).message, MSG_NONE);
}

TEST(Loading, TabsAreExpandedUnlessKeptOnce) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    editor.displayFlags |= KEEP_TABS_ONCE;
    Loaded kept = load("a\tb\n");
    EXPECT_EQ(kept.lines, Lines{"a\tb"});
    EXPECT_EQ(kept.message, MSG_NONE);
    EXPECT_FALSE(editor.displayFlags & KEEP_TABS_ONCE);
    EXPECT_EQ(load("a\tb\n").lines, Lines{"a       b"});

    // A line that grows past the longest line is carried over at a blank.
    const std::string wide = repeat("ab\t", 1100);
    Loaded carried = load(wide + "\n");
    EXPECT_EQ(carried.message, MSG_WRAPPED_LONG_LINES);
    ASSERT_EQ(carried.lines.size(), 2u);
    EXPECT_EQ(carried.lines[0], repeat("ab      ", 1012) + "ab");
    EXPECT_EQ(carried.lines[1], repeat("ab      ", 86) + "ab");
}

TEST(Loading, MissingFileIsANewFileWithOneEmptyLine) {
    EditorDriver ed{{"new.txt"}};
    ASSERT_TRUE(ed.running());
    EXPECT_EQ(ed.message(), MSG_FILE_NOT_FOUND);
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.text_of_line(1), "");
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->topLine->next);

    EXPECT_EQ(open_item("other.txt", false, false), MSG_FILE_NOT_FOUND);
    EXPECT_FALSE(ed.item()->itemFlags & ITEM_EDIT);
    EXPECT_EQ(ed.line_count(), 1);
    EXPECT_EQ(ed.item()->cursorLine, ed.item()->topLine->next);
    EXPECT_EQ(ed.item()->cursorRow, 2);
    EXPECT_EQ(ed.item()->cursorX, PREFIX_WIDTH);
}

TEST(Loading, RecordsHowTheLinesWereEnded) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    const struct {
        const char* bytes;
        uint8_t kind;
        const char* mixed;  // the line end the INFO line names; null: none shown
    } cases[] = {
        {"a\nb\n", LINE_END_LF, nullptr},
        {"a\r\nb", LINE_END_CRLF, nullptr},
        {"a\rb\r", LINE_END_CR, nullptr},
        {"a\n\rb\n\r", LINE_END_LFCR, nullptr},
        {"ab", LINE_END_NONE, nullptr},
        {"", LINE_END_NONE, nullptr},
        // Mixed: the most used one, LF first on a tie.
        {"a\r\nb\r\nc\n", LINE_END_CRLF, "CR-LF."},
        {"a\nb\r\n", LINE_END_LF, "LF."},
        {"a\rb\rc\n", LINE_END_CR, "CR."},
        {"a\n\rb\n\rc\r", LINE_END_LFCR, "LF-CR."},
    };
    for (size_t blocks : {0, 1, 2, 1001, 1003}) {
        // Reads of 0 to 2 bytes, or parts of 1 and 3.
        ReadSize reads{blocks < 1000 ? blocks : 0};
        PartSize parts{blocks < 1000 ? 0 : blocks - 1000};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.bytes) + ", reads or parts " + std::to_string(blocks));
            const Loaded loaded = load(c.bytes);
            EXPECT_EQ(loaded.lineEnds, c.kind);
            if (c.mixed) {
                EXPECT_TRUE(loaded.info.starts_with("*>*>*> Mixed-Line-Ends-In-File: SAVE-Ends-Every-Line-With-"));
                EXPECT_TRUE(loaded.info.ends_with(std::string("-") + c.mixed)) << loaded.info;
            } else {
                EXPECT_EQ(loaded.info, "");
            }
        }
    }
    // A file without a line end is saved with the line end of a new file.
    EXPECT_STREQ(line_end_bytes(LINE_END_NONE), new_file_line_end());
    EXPECT_STREQ(line_end_bytes(LINE_END_CRLF), "\r\n");
    EXPECT_STREQ(line_end_bytes(LINE_END_CR), "\r");
    EXPECT_STREQ(line_end_bytes(LINE_END_LFCR), "\n\r");
}

// A file of more lines than an item holds (here a limit of 4) shows the lines
// that fit, cannot be saved over, and says why; one that just fits is whole.
TEST(Loading, MoreLinesThanAnItemHoldsAreCutWithAnInfoLine) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    struct LineLimit {
        LineLimit() { set_load_line_limit(4); }
        ~LineLimit() { set_load_line_limit(0); }
    } limit;
    const struct {
        std::string bytes;
        MessageId message;
    } cases[] = {
        {"1\n2\n3\n4\n", MSG_NONE},
        {"1\n2\n3\n4", MSG_NONE},
        {"1\n2\n3\n4\n5", MSG_FILE_TRUNCATED},
        {"1\n2\n3\n4\n5\n" + repeat("more\n", 3000), MSG_FILE_TRUNCATED},
        {repeat("\n", 5000), MSG_FILE_TRUNCATED},
    };
    for (const auto& c : cases) {
        for (size_t readSize : {0, 1, 3}) {
            for (size_t partSize : {0, 1, 7}) {
                if (readSize && partSize) continue;
                SCOPED_TRACE(c.bytes.substr(0, 12) + ", reads of " + std::to_string(readSize) + ", parts of " +
                             std::to_string(partSize));
                ReadSize reads{readSize};
                PartSize parts{partSize};
                const Loaded loaded = load(c.bytes);
                EXPECT_EQ(loaded.message, c.message);
                ASSERT_EQ(loaded.lines.size(), 4u);
                if (c.bytes[0] == '1') EXPECT_EQ(loaded.lines, (Lines{"1", "2", "3", "4"}));
                if (c.message == MSG_NONE) {
                    EXPECT_TRUE(loaded.info.empty());
                    continue;
                }
                EXPECT_FALSE(loaded.itemFlags & ITEM_EDIT);
                EXPECT_TRUE(loaded.itemFlags & ITEM_SAVE_BLOCKED);
                EXPECT_EQ(loaded.info, "*>*>*> File-Has-More-Lines-Than-An-Item-Holds: The-First-4-Are-Shown.");
            }
        }
    }
}

// A file that another program writes while it is read: the read goes on to
// the end it finds, the first panel says the file changed, and SAVE over it
// has to be given twice, so the lines written after the read are not lost.
TEST(Loading, FileThatGrowsWhileItIsReadIsToldOf) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    static bool grown;
    const auto grow = [] {
        if (grown) return;
        grown = true;
        std::FILE* file = std::fopen((test_folder() + "/case.txt").c_str(), "ab");
        std::fputs("grown 1\ngrown 2\n", file);
        std::fclose(file);
    };
    Lines whole;
    for (int i = 0; i < 300; ++i) whole.push_back("line " + std::to_string(i));
    std::string bytes;
    for (const std::string& line : whole) bytes += line + "\n";
    whole.insert(whole.end(), {"grown 1", "grown 2"});
    for (size_t readSize : {0, 16}) {
        for (size_t partSize : {0, 100}) {
            if (readSize && partSize) continue;
            SCOPED_TRACE("reads of " + std::to_string(readSize) + ", parts of " + std::to_string(partSize));
            ReadSize reads{readSize};
            PartSize parts{partSize};
            grown = false;
            set_load_read_hook(grow);
            const Loaded loaded = load(bytes);
            set_load_read_hook(nullptr);
            EXPECT_TRUE(grown);
            EXPECT_EQ(loaded.message, MSG_NONE);
            EXPECT_TRUE(loaded.lines == whole);
            EXPECT_EQ(loaded.info, "*>*>*> File-Changed-On-Disk-Since-It-Was-Loaded-Or-Saved.");
        }
    }
    // SAVE over the changed file waits for a second SAVE.
    grown = false;
    fixture(bytes, "case.txt");
    set_load_read_hook(grow);
    open_item("case.txt", true, false);
    set_load_read_hook(nullptr);
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_CONFIRM_ACTION);
}

TEST(Loading, ReadFaultsLeaveAnEmptyBrowseItem) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    const std::string bytes = repeat("line\n", 50);
    const struct {
        FaultPoint point;
        int nth;
        size_t readSize;
        MessageId message;
    } cases[] = {
        {FAULT_READ, 1, 0, MSG_READ_FROM_FILE_ERROR},
        {FAULT_READ, 3, 16, MSG_READ_FROM_FILE_ERROR},
        {FAULT_CLOSE, 1, 0, MSG_READ_FROM_FILE_ERROR},
        {FAULT_READ, 5, 0, MSG_READ_FROM_FILE_ERROR},  // read in parts, below
        {FAULT_OPEN_READ, 1, 0, MSG_READ_FROM_FILE_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nth);
        ReadSize reads{c.readSize};
        PartSize parts{c.nth == 5 ? 16u : 0u};
        inject_file_fault(c.point, c.nth);
        const Loaded loaded = load(bytes);
        clear_file_faults();
        EXPECT_EQ(loaded.message, c.message);
        EXPECT_EQ(loaded.result, MSG_NONE);
        EXPECT_TRUE(loaded.lines.empty());
        EXPECT_FALSE(loaded.itemFlags & ITEM_EDIT);
        EXPECT_TRUE(loaded.itemFlags & ITEM_SAVE_BLOCKED);
    }
}

// Read line by line, and in parts as a large file is.
TEST(Loading, RunningOutOfMemoryAnywhereLeavesASoundRing) {
    EditorDriver ed{{fixture("base\n", "base.txt")}};
    fixture("one\ntwo\tx\nthree\n", "case.txt");
    RingItem* base = editor.currentItem;
    for (size_t partSize : {0, 1}) {
        PartSize parts{partSize};
        bool loadedWhole = false;
        for (int nth = 1; nth < 60 && !loadedWhole; ++nth) {
            SCOPED_TRACE(std::to_string(nth) + ", parts of " + std::to_string(partSize));
            inject_allocation_failure(nth);
            const MessageId result = open_item("case.txt", true, false);
            inject_allocation_failure(0);
            if (editor.currentItem == base) {
                // The item could not be made: the ring is as it was.
                EXPECT_EQ(result, MSG_RAN_OUT_OF_MEMORY);
                EXPECT_EQ(base->next, base);
                continue;
            }
            RingItem* item = editor.currentItem;
            expect_sound_list(item);
            if (editor.messageId == MSG_RAN_OUT_OF_MEMORY) {
                EXPECT_EQ(item->lineCount, 0);
                EXPECT_FALSE(item->itemFlags & ITEM_EDIT);
                EXPECT_TRUE(item->itemFlags & ITEM_SAVE_BLOCKED);
            } else {
                EXPECT_EQ(editor.messageId, MSG_TABS_EXPANDED);
                EXPECT_EQ(text_lines(item), (Lines{"one", "two     x", "three"}));
                // Where a read in parts could not begin, the file is read line
                // by line; the failures go on until the parts were read.
                loadedWhole = partSize == 0 || load_parts_used() > 1;
            }
            close_item(CLOSE_PLAIN);
            EXPECT_EQ(editor.currentItem, base);
        }
        EXPECT_TRUE(loadedWhole);
    }
}

}  // namespace
}  // namespace pled::test
