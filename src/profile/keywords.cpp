// The keyword table of the profile and the parsing of one profile line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/helpers.h"
#include "platform/console.h"
#include "profile/colours.h"
#include "profile/function_keys.h"
#include "profile/help_files.h"
#include "profile/launch_rules.h"
#include "profile/profile.h"

namespace pled {
namespace {

constexpr int kKeyCount = 12;        // F1 to F12 in each of the three sets
constexpr uint64_t kLargestScroll = 1000000000;  // as the SCROLL command keeps it
constexpr uint64_t kSmallestLimit = 500000;
constexpr uint64_t kLargestLimit = 500000000;

// A yes/no letter value: its first character upper-cased, T standing for Y.
char yes_letter(const char* value) {
    const char c = upper_case(value[0]);
    return c == 'T' ? 'Y' : c;
}

// The leading decimal number of a text, held at `largest` however long it is;
// *end receives the first character after the digits.
uint64_t leading_number(const char* text, uint64_t largest, const char** end) {
    uint64_t value = 0;
    for (; is_digit(*text); ++text) value = std::min(value * 10 + static_cast<uint64_t>(*text - '0'), largest);
    *end = text;
    return value;
}

void set_flag(uint8_t& flags, uint8_t bit, bool on) {
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

using KeywordHandler = MessageId (*)(char* value, int number);

MessageId kw_editmode(char* value, int) {
    set_flag(editor.displayFlags, OPEN_IN_EDIT, yes_letter(value) == 'Y');
    return MSG_NONE;
}

MessageId kw_sortdir(char* value, int) {
    const char c = yes_letter(value);
    const uint8_t order = c == 'M' ? 0 : c == 'Y' ? SORTDIR_Y : SORTDIR_DEFAULT;
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~(SORTDIR_DEFAULT | SORTDIR_Y)) | order);
    return MSG_NONE;
}

MessageId kw_delim(char* value, int) {
    if (value[0] && std::strchr("!#$%;", value[0])) editor.delimiter = value[0];
    return MSG_NONE;
}

MessageId kw_fkey(char* value, int number) { return set_key_text(&editor.functionKeys[number - 1], value, false); }
MessageId kw_sfkey(char* value, int number) {
    return set_key_text(&editor.functionKeys[kKeyCount + number - 1], value, false);
}
MessageId kw_cfkey(char* value, int number) {
    return set_key_text(&editor.functionKeys[2 * kKeyCount + number - 1], value, false);
}

MessageId kw_scroll(char* value, int) {
    const char* end = nullptr;
    editor.scrollAmount = static_cast<int>(leading_number(value, kLargestScroll, &end));
    return MSG_NONE;
}

MessageId kw_rcwrap(char* value, int) {
    const char c = yes_letter(value);
    set_flag(editor.optionFlags, RCWRAP_DEFAULT, c == 'Y' || c == '\0');
    return MSG_NONE;
}

MessageId kw_incfiles(char* value, int) {
    const unsigned char code = static_cast<unsigned char>(value[0]);
    set_flag(editor.optionFlags, INCFILES_HIDDEN, code & 1);
    set_flag(editor.optionFlags, INCFILES_SYSTEM, code & 2);
    return MSG_NONE;
}

MessageId kw_option(char* value, int) { return set_colours(COLOURS_OPTION, value); }

MessageId kw_gpcode(char* value, int) {
    const size_t length = std::min(std::strlen(value), sizeof editor.passcode - 1);
    std::memcpy(editor.passcode, value, length);
    editor.passcode[length] = '\0';
    return MSG_NONE;
}

MessageId kw_helpfile(char* value, int) { return register_help_file(value); }

MessageId kw_tabset(char* value, int) { return set_key_text(&editor.tabsetText, value, true); }

MessageId kw_setbeep(char* value, int) {
    const char c = value[0] ? upper_case(value[1]) : '\0';
    if (c == 'N') editor.optionFlags &= static_cast<uint8_t>(~BEEP_OFF);
    if (c == 'F') editor.optionFlags |= BEEP_OFF;
    return MSG_NONE;
}

MessageId kw_saab(char* value, int) { return add_launch_rule(value, &editor.launchRulesBegin); }
MessageId kw_saae(char* value, int) { return add_launch_rule(value, &editor.launchRulesEnd); }

MessageId kw_tfspace(char* value, int) {
    set_flag(editor.startFlags, TFSPACE, value[0] == '1');
    return MSG_NONE;
}

// Read on every system; only a system with a hidden attribute acts on it when
// a directory profile is saved.
MessageId kw_hideprof(char* value, int) {
    const uint8_t state = value[0] == '1' ? HIDEPROF_ONE : HIDEPROF_OTHER;
    editor.startFlags = static_cast<uint8_t>((editor.startFlags & ~(HIDEPROF_ONE | HIDEPROF_OTHER)) | state);
    return MSG_NONE;
}

MessageId kw_dpaste(char* value, int) {
    set_flag(editor.optionFlags, DPASTE, upper_case(value[0]) == 'Y');
    return MSG_NONE;
}

// X lifts the limit; a number with K or M sets it, and one outside the range
// (or none) gives the default. A number never brings a lifted limit back.
MessageId kw_filsizlmt(char* value, int) {
    if (upper_case(value[0]) == 'X') {
        editor.optionFlags |= NO_SIZE_LIMIT;
        return MSG_NONE;
    }
    const char* end = nullptr;
    // Held above the largest limit, so that any longer number stays out of range.
    uint64_t limit = leading_number(value, kLargestLimit + 1, &end);
    const char suffix = upper_case(*end);
    if (suffix == 'K') limit *= 1000;
    if (suffix == 'M') limit *= 1000000;
    if (end == value || limit < kSmallestLimit || limit > kLargestLimit) limit = DEFAULT_FILE_SIZE_LIMIT;
    editor.fileSizeLimit = static_cast<uint32_t>(limit);
    return MSG_NONE;
}

// B: blanks are saved as blanks everywhere, as they are shown; anything else:
// lines keep the tabs they were read with.
MessageId kw_tabsave(char* value, int) {
    set_flag(editor.optionFlags, TABS_SAVED_AS_BLANKS, upper_case(value[0]) == 'B');
    return MSG_NONE;
}

MessageId kw_donate(char* value, int) {
    if (upper_case(value[0]) == 'D') editor.donateFlags |= 0x01;
    return MSG_NONE;
}

// UTF8 (or UTF-8): the text is shown by its UTF-8 characters, where the
// console can show them; PC: every byte as its code-page glyph. Anything
// else keeps what the console's character set chose.
MessageId kw_charset(char* value, int) {
    const char c = upper_case(value[0]);
    if (c == 'U') editor.charsetUtf8 = editor.consoleCharset != CHARSET_CODE_PAGE_ONLY;
    if (c == 'P') editor.charsetUtf8 = false;
    return MSG_NONE;
}

struct KeywordRow {
    const char* keyword;  // '#' stands for a key number 1 to 12
    KeywordHandler handler;
    bool keepLeadingBlanks;
};

// Tried in this order; the first whose keyword begins the line applies it.
constexpr KeywordRow kKeywords[] = {
    {"EDITMODE=", kw_editmode, false}, {"SORTDIR=", kw_sortdir, false}, {"DELIM=", kw_delim, false},
    {"FKEY#=", kw_fkey, false},        {"SFKEY#=", kw_sfkey, false},    {"CFKEY#=", kw_cfkey, false},
    {"SCROLL=", kw_scroll, false},     {"RCWRAP=", kw_rcwrap, false},   {"INCFILES=", kw_incfiles, false},
    {"OPTION=", kw_option, false},     {"GPCODE=", kw_gpcode, false},   {"HELPFILE=", kw_helpfile, false},
    {"TABSET=", kw_tabset, true},      {"SETBEEP=", kw_setbeep, false}, {"SAAB=", kw_saab, false},
    {"SAAE=", kw_saae, false},         {"TFSPACE=", kw_tfspace, false}, {"HIDEPROF=", kw_hideprof, false},
    {"DPASTE=", kw_dpaste, false},     {"FILSIZLMT=", kw_filsizlmt, false}, {"DONATE=", kw_donate, false},
    {"TABSAVE=", kw_tabsave, false},   {"CHARSET=", kw_charset, false},
};
static_assert(std::size(kKeywords) == 23);

// The text after the keyword's '=' when the line begins with the keyword
// (letters compared upper-cased, no blank before '='), else null.
char* match_keyword(char* line, const char* keyword, int* number) {
    char* p = line;
    for (const char* k = keyword; *k; ++k) {
        if (*k != '#') {
            if (upper_case(*p) != *k) return nullptr;
            ++p;
            continue;
        }
        if (!is_digit(*p)) return nullptr;
        const char* end = nullptr;
        const uint64_t value = leading_number(p, kKeyCount + 1, &end);
        if (value < 1 || value > kKeyCount) return nullptr;
        *number = static_cast<int>(value);
        p += end - p;
    }
    return p;
}

}  // namespace

MessageId apply_profile_line(char* line) { return apply_profile_line(line, nullptr); }

MessageId apply_profile_line(char* line, bool* recognised) {
    if (recognised) *recognised = false;
    for (char* p = line; *p; ++p) {
        if (*p == '\t' || *p == '\r') *p = ' ';
        if (*p == '\n') {
            while (p > line && p[-1] == ' ') --p;
            *p = '\0';
            break;
        }
    }
    while (*line == ' ') ++line;
    for (const KeywordRow& row : kKeywords) {
        int number = 0;
        char* value = match_keyword(line, row.keyword, &number);
        if (!value) continue;
        if (!row.keepLeadingBlanks) {
            while (*value == ' ') ++value;
        }
        if (recognised) *recognised = true;
        return row.handler(value, number) ? MSG_RAN_OUT_OF_MEMORY : MSG_NONE;
    }
    return MSG_NONE;
}

}  // namespace pled
