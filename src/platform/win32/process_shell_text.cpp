// The texts that hand a word to cmd.exe or to a program on Windows.
#include "platform/win32/command_text.h"

#include <cstring>
#include <new>

namespace pled {

std::string word_before_quote(const char* word) {
    std::string text = word;
    size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
    text.append(backslashes, '\\');
    return text;
}

bool cmd_text_with_word(const char* command, const char* mark, const char* word, std::string& text) {
    text.clear();
    if (!command || !mark || !*mark) return false;
    if (!word) word = "";
    if (std::strchr(word, '"')) return false;
    const size_t markLength = std::strlen(mark);
    const bool endsInBackslash = *word && word[std::strlen(word) - 1] == '\\';
    // cmd.exe reads a command a second time, taking carets away, only when
    // it holds a `!`: without a reference to the word and a `!` of its own
    // the command keeps its carets and `!` as written.
    const bool readTwice = std::strchr(command, '!') || (*word && std::strstr(command, mark));
    const auto reference = [&](bool closedByQuote) {
        text += '!';
        text += closedByQuote && endsInBackslash ? kWordBeforeQuoteVariable : kWordVariable;
        text += '!';
    };
    try {
        bool quoted = false;  // inside double quotes, where cmd.exe takes `^` as text
        for (const char* at = command; *at;) {
            if (std::strncmp(at, mark, markLength) == 0) {
                at += markLength;
                if (!*word) {
                    if (!quoted) text += "\"\"";
                } else if (quoted) {
                    reference(*at == '"');
                } else {
                    text += '"';
                    reference(true);
                    text += '"';
                }
                continue;
            }
            const char c = *at++;
            if (c == '"') {
                quoted = !quoted;
                text += c;
            } else if (!readTwice) {
                // A caret before a mark would take the quotes put there.
                if (c != '^' || quoted || std::strncmp(at, mark, markLength) != 0) text += c;
            } else if (c == '!') {
                // Delayed expansion reads the text once more after the
                // carets outside quotes were taken away.
                text += quoted ? "^!" : "^^!";
            } else if (c == '^' && quoted) {
                text += "^^";
            } else if (c == '^') {
                // A caret before a mark would take the quote put there.
                if (std::strncmp(at, mark, markLength) == 0) continue;
                if (!*at) {
                    text += c;
                } else {
                    const char escaped = *at++;
                    if (escaped == '!' || escaped == '^') text += "^^^";
                    else text += '^';
                    text += escaped;
                }
            } else {
                text += c;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool program_line_with_word(const char* command, const char* mark, const char* word, std::string& line) {
    line.clear();
    if (!command || !mark || !*mark) return false;
    if (!word) word = "";
    if (std::strchr(word, '"')) return false;
    const size_t markLength = std::strlen(mark);
    try {
        const std::string closed = word_before_quote(word);
        bool quoted = false;
        size_t backslashes = 0;  // the run of backslashes just written
        for (const char* at = command; *at;) {
            if (std::strncmp(at, mark, markLength) == 0) {
                at += markLength;
                if (quoted) {
                    line += *at == '"' ? closed : std::string(word);
                } else {
                    line += '"';
                    line += closed;
                    line += '"';
                }
                backslashes = 0;
                continue;
            }
            const char c = *at++;
            // A quote after an odd run of backslashes is a quote as text.
            if (c == '"' && backslashes % 2 == 0) quoted = !quoted;
            backslashes = c == '\\' ? backslashes + 1 : 0;
            line += c;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace pled
