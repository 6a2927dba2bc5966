// Turning the places marked for a word in a command into references to a
// positional parameter of /bin/sh, each fitting the quoting around it.
//
// The shell's reading of the command is followed as far as it decides how a
// reference must be written: single and double quotes, backslashes, $( ),
// backquotes (whose text is read again with one level of backslashes
// taken away), ${ } and arithmetic. Since the word itself never stands in the
// text, a place read wrongly can only hand over the word in another form; it
// can never make the word a command.
#include "platform/posix/shell_text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pled {
namespace {

constexpr int kMark = 256;
constexpr size_t kNone = static_cast<size_t>(-1);

// One character as a level of the shell reads it, with the part of the
// command it comes from: inside backquotes a character may stand for two, the
// backslash that quoted it and itself.
struct Cell {
    int c;
    size_t begin;
    size_t end;
};
using Cells = std::vector<Cell>;

enum Place { UNQUOTED, DOUBLE_QUOTED, SINGLE_QUOTED, EVALUATED };

// A mark found, with the part of the command it replaces: the mark and, when
// one stands just before it, a '$' or a backslash that would join the
// reference; that character then goes into the word, as the text meant it.
struct Spot {
    size_t begin;
    size_t end;
    Place place;
    char joined;
};

bool one_of(int c, const char* set) { return c > 0 && c < 128 && std::strchr(set, c) != nullptr; }

bool name_character(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class Scanner {
public:
    explicit Scanner(std::vector<Spot>& spots) : spots_(spots) {}

    // Reads from i up to the end of the cells or past `end` (a closing
    // character of the level, or 0); `quoted` within double quotes.
    size_t scan(const Cells& s, size_t i, bool quoted, int end) {
        const size_t n = s.size();
        while (i < n) {
            const int c = s[i].c;
            const int next = i + 1 < n ? s[i + 1].c : -1;
            if (c == kMark) {
                note(s, i, quoted ? DOUBLE_QUOTED : UNQUOTED, kNone);
                ++i;
                continue;
            }
            if (c == end) return i + 1;
            switch (c) {
                case '\\':
                    if (next == kMark) {
                        note(s, i + 1, quoted ? DOUBLE_QUOTED : UNQUOTED, i);
                        i += 2;
                    } else if (next != -1 && (!quoted || one_of(next, "$`\"\\\n"))) {
                        i += 2;
                    } else {
                        ++i;
                    }
                    break;
                case '\'':
                    i = quoted ? i + 1 : scan_single(s, i + 1);
                    break;
                case '"':  // outside quotes, or a quote of its own inside "${...}"
                    i = scan(s, i + 1, true, '"');
                    break;
                case '`':
                    i = scan_backquotes(s, i + 1, quoted);
                    break;
                case '$':
                    if (next == kMark) {
                        note(s, i + 1, quoted ? DOUBLE_QUOTED : UNQUOTED, i);
                        i += 2;
                    } else if (next == '(' && i + 2 < n && s[i + 2].c == '(') {
                        i = skip_evaluated(s, i + 3, '(', ')', 2);
                    } else if (next == '(') {
                        i = scan(s, i + 2, false, ')');
                    } else if (next == '{') {
                        i = scan_parameter(s, i + 2, quoted);
                    } else if (one_of(next, "$!#?*@-0123456789")) {
                        i += 2;
                    } else {
                        ++i;
                    }
                    break;
                default:
                    ++i;
            }
        }
        return n;
    }

private:
    size_t scan_single(const Cells& s, size_t i) {
        for (; i < s.size(); ++i) {
            if (s[i].c == kMark) note(s, i, SINGLE_QUOTED, kNone);
            if (s[i].c == '\'') return i + 1;
        }
        return s.size();
    }

    // The text up to the closing backquote, with the backslashes that quote
    // $ ` \ (and " within double quotes) taken away, is a command of its own.
    size_t scan_backquotes(const Cells& s, size_t i, bool quoted) {
        Cells inner;
        const size_t n = s.size();
        while (i < n && s[i].c != '`') {
            if (s[i].c == '\\' && i + 1 < n && (one_of(s[i + 1].c, "$`\\") || (quoted && s[i + 1].c == '"'))) {
                inner.push_back({s[i + 1].c, s[i].begin, s[i + 1].end});
                i += 2;
            } else {
                inner.push_back(s[i]);
                ++i;
            }
        }
        scan(inner, 0, false, 0);
        return i < n ? i + 1 : n;
    }

    // ${ name [subscript] operator word }: the word is read in the quoting
    // around the expansion; an offset, a length and a subscript are evaluated.
    size_t scan_parameter(const Cells& s, size_t i, bool quoted) {
        const size_t n = s.size();
        if (i + 1 < n && s[i].c == '#' && s[i + 1].c != '}') ++i;  // the length of the parameter
        if (i < n && s[i].c == kMark) {
            note(s, i, EVALUATED, kNone);
            ++i;
        } else if (i < n && one_of(s[i].c, "$!#?*@-")) {
            ++i;
        } else {
            while (i < n && name_character(s[i].c)) ++i;
        }
        if (i < n && s[i].c == '[') i = skip_evaluated(s, i + 1, '[', ']', 1);
        if (i >= n) return n;
        if (s[i].c == '}') return i + 1;
        if (s[i].c == ':' && !(i + 1 < n && one_of(s[i + 1].c, "-=?+"))) return skip_evaluated(s, i + 1, '{', '}', 1);
        return scan(s, s[i].c == ':' ? i + 2 : i + 1, quoted, '}');
    }

    // An expression up to the `close` that ends `depth` levels of nesting:
    // every mark in it is evaluated.
    size_t skip_evaluated(const Cells& s, size_t i, int open, int close, int depth) {
        for (; i < s.size(); ++i) {
            const int c = s[i].c;
            if (c == kMark) {
                note(s, i, EVALUATED, kNone);
            } else if (c == '\\') {
                ++i;
            } else if (c == open) {
                ++depth;
            } else if (c == close && --depth == 0) {
                return i + 1;
            }
        }
        return s.size();
    }

    void note(const Cells& s, size_t mark, Place place, size_t joined) {
        spots_.push_back({joined == kNone ? s[mark].begin : s[joined].begin, s[mark].end, place,
                          joined == kNone ? '\0' : static_cast<char>(s[joined].c)});
    }

    std::vector<Spot>& spots_;
};

bool whole_number(const std::string& text) {
    const size_t digits = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (text.size() == digits) return false;
    return std::all_of(text.begin() + static_cast<long>(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool shell_arguments(const char* command, const char* mark, const char* word, std::vector<std::string>& arguments) {
    try {
        arguments.clear();
        const size_t length = std::strlen(command);
        const size_t markLength = mark ? std::strlen(mark) : 0;
        Cells cells;
        cells.reserve(length);
        for (size_t i = 0; i < length;) {
            if (markLength && std::strncmp(command + i, mark, markLength) == 0) {
                cells.push_back({kMark, i, i + markLength});
                i += markLength;
            } else {
                cells.push_back({static_cast<unsigned char>(command[i]), i, i + 1});
                ++i;
            }
        }
        std::vector<Spot> spots;
        Scanner(spots).scan(cells, 0, false, 0);
        std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.begin < b.begin; });

        // The parameters: the word, and the word behind a '$' or a backslash
        // of the text that would have joined its reference.
        std::vector<std::string> parameters;
        std::string text;
        size_t copied = 0;
        for (const Spot& spot : spots) {
            std::string value = spot.joined ? std::string(1, spot.joined) + (word ? word : "") : std::string(word ? word : "");
            if (spot.place == EVALUATED && !whole_number(value)) return false;
            size_t number = std::find(parameters.begin(), parameters.end(), value) - parameters.begin();
            if (number == parameters.size()) parameters.push_back(std::move(value));
            const std::string n = std::to_string(number + 1);
            text.append(command + copied, spot.begin - copied);
            switch (spot.place) {
                case UNQUOTED:
                    text += "\"$" + n + "\"";
                    break;
                case SINGLE_QUOTED:  // the quote is closed around the reference and opened again
                    text += "'\"$" + n + "\"'";
                    break;
                case DOUBLE_QUOTED:  // no splitting within double quotes; the braces end the name
                case EVALUATED:
                    text += "${" + n + "}";
                    break;
            }
            copied = spot.end;
        }
        text.append(command + copied, length - copied);
        arguments.push_back("-c");
        arguments.push_back(std::move(text));
        arguments.push_back("sh");
        for (std::string& parameter : parameters) arguments.push_back(std::move(parameter));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pled
