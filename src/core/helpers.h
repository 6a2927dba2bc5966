#pragma once
// Small helpers every part of the editor uses. Operations that can fail
// return 0 or a MessageId (1 = ran out of memory).

#include <cstddef>
#include <cstdint>

#include "core/messages.h"

namespace pled {

// A block of `size` zero bytes in *out; 0, or 1 when memory ran out.
MessageId allocate_zeroed(size_t size, void** out);

template <class T>
MessageId allocate_zeroed(T** out, size_t size = sizeof(T)) {
    void* block = nullptr;
    MessageId result = allocate_zeroed(size, &block);
    *out = static_cast<T*>(block);
    return result;
}

// Frees a block of allocate_zeroed or copy_text; null is allowed.
void release(void* block);

// An owned copy of a text, in a block of its length + 2 bytes.
MessageId copy_text(const char* text, char** out);
MessageId copy_text(const char* text, size_t length, char** out);

enum TokenOptions : int { TOKEN_UPPER = 1, TOKEN_KEEP_QUOTES = 2 };
enum TokenResult : int { TOKEN_PLAIN = 0, TOKEN_QUOTED = 1, TOKEN_BAD_QUOTE = 8 };

// Splits the next blank-separated (or quoted) token off a writable text.
// *cursor points at the text on entry and at the token on return; *rest at
// what follows it.
int next_token(char** cursor, char** rest, int options);

// The capital of a letter a-z; every other byte as it is. Command words,
// options and keywords are compared after this.
constexpr char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Removes leading and trailing blanks in place; true when nothing is left.
bool trim_blanks(char* text);

// Index of the first character that is not a blank, -1 when there is none.
int first_nonblank(const char* text);

// Length without the trailing blanks.
int trimmed_length(const char* text);

// Writes value as exactly `width` digits into field (higher digits dropped);
// unless keepZeros, leading zeros but the last become blanks. No terminator.
void format_number(char* field, uint64_t value, int width, bool keepZeros);

// The number of decimal digits of a value (1 for 0).
int count_digits(uint64_t value);

// Writes a count into exactly `width` columns, leading blanks before it:
// whole when its digits fit, else rounded down to thousands, millions, ...
// with the letter of the unit (K, M, G, T, P, E), so that a count too big
// for its field never loses its high digits. No terminator.
void format_count(char* field, uint64_t value, int width);

struct RingItem;

// Each ring item keeps its own message while another is current: the editor's
// messageId, heldMessageId and messageValue go into the item's saved fields,
// and come back from them when the item is current again.
void save_messages_in(RingItem* item);
void load_messages_from(const RingItem* item);

// Test-only: make the nth allocation from now fail (0 switches this off).
void inject_allocation_failure(long nth);

// True when the allocation being made now is to fail (consumes the countdown).
bool allocation_should_fail();

}  // namespace pled
