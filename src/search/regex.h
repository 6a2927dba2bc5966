#pragma once
// The regular expressions of the search (R'...'), behind one small interface:
// the build links either the PCRE2 engine (search/regex_pcre2.cpp) or a
// stand-in without regular expressions (search/regex_none.cpp). One
// expression is compiled at a time: the search string's.

namespace pled {

// \0 (the whole match) to \9.
inline constexpr int REGEX_GROUPS = 10;

// Byte offsets of a match or group; both -1 for a group that took no part.
struct RegexSpan {
    int start;
    int end;
};

enum RegexOutcome : int {
    REGEX_NO_MATCH = 0,
    REGEX_MATCHED = 1,
    // The match limit was reached (the expression backtracks without end).
    REGEX_TOO_COMPLEX = 2,
};

// Why an expression was refused: 0-based byte offset in it, and the reason.
struct RegexFault {
    int offset;
    char text[128];
};

// False in a build without regular expressions.
bool regex_available();

// Compiles the expression; it becomes the one matched until the next one
// compiles. On failure the previous one stays and *fault tells why.
bool regex_compile(const char* pattern, int length, RegexFault* fault);

// The first match of the compiled expression in text[0, length) that begins
// at `from` or later (exactly at `from` when `anchored`). The text before
// `from` counts for look-behinds and \b.
RegexOutcome regex_match(const char* text, int length, int from, bool anchored);

// Group g (0 = the whole match, up to REGEX_GROUPS - 1) of the last match.
RegexSpan regex_group(int g);

}  // namespace pled
