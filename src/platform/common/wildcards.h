#pragma once
// The match of a name against a pattern of the file lists (`*` any run of
// characters, the dot included; `?` any one character), the same walk on
// every platform; whether letter case tells names apart is the platform's.

namespace pled {

inline bool wildcard_match(const char* pattern, const char* name, bool caseless) {
    const auto same = [caseless](char a, char b) {
        if (!caseless) return a == b;
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    };
    // The usual greedy walk: a `*` remembers where to try again.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            retry = name;
        } else if (*pattern == '?' || same(*pattern, *name)) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            name = ++retry;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

}  // namespace pled
