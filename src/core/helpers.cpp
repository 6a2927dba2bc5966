/*
 * Supplies zeroed memory, cuts and trims command text, lays out numbers in fixed fields, and moves
 * messages between the editor and a ring item. Allocation passes through allocate_zeroed, on which
 * copy_text is built, so a failure set up with inject_allocation_failure reaches both. The token
 * and trimming routines change the caller's buffer in place, and the number routines fill exactly
 * the width given without adding a terminator.
 */
#include "core/helpers.h"

#include <cstdlib>
#include <cstring>

#include "core/state.h"

namespace pled {
namespace {
// Allocations left until the one that is made to fail; 0 means none will be.
long allocationCountdown = 0;
}

void inject_allocation_failure(long nth) { allocationCountdown = nth; }

// With the countdown at 3, two calls return false and the third returns true. The count is then 0,
// so later allocations go ahead normally.
bool allocation_should_fail() {
    if (allocationCountdown <= 0) return false;
    return --allocationCountdown == 0;
}

MessageId allocate_zeroed(size_t size, void** out) {
    *out = nullptr;
    if (allocation_should_fail()) return MSG_RAN_OUT_OF_MEMORY;
    // A size of 0 still asks for one byte, because calloc may return null for 0 and that would
    // look like a lack of memory.
    void* block = std::calloc(1, size ? size : 1);
    if (!block) return MSG_RAN_OUT_OF_MEMORY;
    *out = block;
    return MSG_NONE;
}

void release(void* block) { std::free(block); }

// Takes the length from the caller, so the source need not be terminated. The block is two bytes
// longer than the text: "abc" gets five, the last two zero.
MessageId copy_text(const char* text, size_t length, char** out) {
    char* block = nullptr;
    if (MessageId result = allocate_zeroed(&block, length + 2)) {
        *out = nullptr;
        return result;
    }
    std::memcpy(block, text, length);
    block[length] = '\0';
    *out = block;
    return MSG_NONE;
}

MessageId copy_text(const char* text, char** out) { return copy_text(text, std::strlen(text), out); }

// Cuts the next token out of the buffer by writing terminators into it, so the text must be
// writable. For 'a b' c with TOKEN_UPPER, cursor ends on A B without its quotes, rest on c, and
// the result is TOKEN_QUOTED.
int next_token(char** cursor, char** rest, int options) {
    char* p = *cursor;
    while (*p == ' ') ++p;
    *cursor = p;
    *rest = p;
    if (*p == '\0') return TOKEN_PLAIN;

    char quote = 0;
    if (*p == '"' || *p == '\'') quote = *p;
    const bool upper = options & TOKEN_UPPER;
    const bool keepQuotes = options & TOKEN_KEEP_QUOTES;

    char* scan = quote ? p + 1 : p;
    if (quote && !keepQuotes) *cursor = scan;
    int result = TOKEN_PLAIN;
    if (quote) {
        while (*scan && *scan != quote) {
            if (upper) *scan = upper_case(*scan);
            ++scan;
        }
        if (*scan != quote) {
            *rest = scan;  // unclosed: the token runs to the end
            return TOKEN_BAD_QUOTE;
        }
        result = TOKEN_QUOTED;
        if (keepQuotes) {
            ++scan;  // the closing quote stays in the token
        } else {
            *scan++ = '\0';
        }
        // Whatever follows the closing quote ends the token; anything but a
        // blank there makes the quoting bad.
        if (*scan && *scan != ' ') result = TOKEN_BAD_QUOTE;
    } else {
        while (*scan && *scan != ' ') {
            if (upper) *scan = upper_case(*scan);
            ++scan;
        }
    }
    // At the end of the text scan stays on the terminator, so rest becomes an empty string and a
    // further call finds no token.
    if (*scan) {
        *scan++ = '\0';
        while (*scan == ' ') ++scan;
    }
    *rest = scan;
    return result;
}

// True means nothing but blanks was there. For two blanks, "ab" and one blank, start is 2 and the
// length 4 - 2 = 2; memmove is needed because the two places can overlap.
bool trim_blanks(char* text) {
    int start = first_nonblank(text);
    if (start < 0) {
        text[0] = '\0';
        return true;
    }
    int length = trimmed_length(text) - start;
    std::memmove(text, text + start, static_cast<size_t>(length));
    text[length] = '\0';
    return false;
}

int first_nonblank(const char* text) {
    for (int i = 0; text[i]; ++i) {
        if (text[i] != ' ') return i;
    }
    return -1;
}

int trimmed_length(const char* text) {
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

// Digits are written from the right, and those that do not fit are lost: 1234 in width 3 shows
// 234. Use count_digits first where that matters.
void format_number(char* field, uint64_t value, int width, bool keepZeros) {
    for (int i = width - 1; i >= 0; --i) {
        field[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    if (!keepZeros) {
        // The last column is left out, so a value of 0 still shows one 0.
        for (int i = 0; i < width - 1 && field[i] == '0'; ++i) field[i] = ' ';
    }
}

int count_digits(uint64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

// Divides by 1000, rounding down, until number and unit fit. 12345 in width 4 becomes 12 with unit
// K, shown as a blank and 12K.
void format_count(char* field, uint64_t value, int width) {
    if (width <= 0) return;
    constexpr char kUnits[] = "KMGTPE";
    uint64_t shown = value;
    char unit = '\0';
    for (const char* next = kUnits; count_digits(shown) + (unit ? 1 : 0) > width; ++next) {
        // Below 1000 another division would leave 0, so the loop gives up: 123456 in width 2 gets
        // to 123K and then shows 9+.
        if (!*next || shown < 1000) {
            // Not even the largest unit fits (a field of one or two columns):
            // as many nines as fit, and a plus sign for "more".
            std::memset(field, '9', static_cast<size_t>(width - 1));
            field[width - 1] = '+';
            return;
        }
        shown /= 1000;
        unit = *next;
    }
    const int digits = width - (unit ? 1 : 0);
    format_number(field, shown, digits, false);
    if (unit) field[width - 1] = unit;
}

// Has to cover the same three fields as load_messages_from, or a message would be lost or mixed
// with another item's.
void save_messages_in(RingItem* item) {
    item->savedMessageId = editor.messageId;
    item->savedHeldMessageId = editor.heldMessageId;
    item->savedMessageValue = editor.messageValue;
}

void load_messages_from(const RingItem* item) {
    editor.messageId = item->savedMessageId;
    editor.heldMessageId = item->savedHeldMessageId;
    editor.messageValue = item->savedMessageValue;
}

}  // namespace pled
