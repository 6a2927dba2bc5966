// The terminal's description, read from the compiled terminfo database and
// kept in plain storage: loading it and looking capabilities up never
// allocate, so memory that runs out at start-up cannot leave a half-made
// description behind.
#include "platform/posix/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pled {
namespace {

// Octal, stored low byte first: 0432 is 0x011a, so such an entry begins with the bytes 1a 01. The
// other magic marks entries whose numbers take four bytes instead of two.
constexpr int LEGACY_MAGIC = 0432;
constexpr int WIDE_NUMBERS_MAGIC = 01036;
// Serves both as a missing number and as a missing index; the lookups below reject negative
// indexes, so it can be passed straight on to them.
constexpr int ABSENT = -1;

// The capabilities the terminal layer asks for, at their places in the
// standard order of the compiled format.
struct StandardName {
    const char* name;
    int index;
};
// A name missing from these tables is looked for only among the extended capabilities, so a
// standard one has to be listed here before it can be found.
constexpr StandardName kFlags[] = {{"am", 1}, {"xenl", 4}, {"bce", 28}};
constexpr StandardName kNumbers[] = {{"cols", 0}, {"lines", 2}, {"colors", 13}};
constexpr StandardName kStrings[] = {
    {"bel", 1},     {"clear", 5},  {"cup", 10},    {"civis", 13},  {"cnorm", 16},
    {"cvvis", 20},  {"bold", 27},  {"smcup", 28},  {"dim", 30},    {"rev", 34},    {"sgr0", 39},
    {"rmcup", 40},  {"smam", 151}, {"rmam", 152},  {"setaf", 359}, {"setab", 360},
};

// One section of capabilities: where its values begin in the entry.
struct Section {
    int flags = 0, numbers = 0, strings = 0;
    // Offsets from the start of the entry's bytes, except tableSize, which is a length.
    size_t flagsAt = 0, numbersAt = 0, stringsAt = 0, tableAt = 0, tableSize = 0;
    size_t namesAt = 0;  // extended section: the offsets of the names
    // Counted from tableAt, unlike the other offsets.
    size_t nameTableAt = 0;
};

struct Description {
    bool loaded = false;
    bool wideNumbers = false;
    size_t length = 0;
    Section standard;
    Section extended;
    bool hasExtended = false;
    // Larger than the database's own limit for one entry.
    unsigned char bytes[65536];
};

// The one description, overwritten in place by each entry that is tried. Pointers into its bytes
// hold only until the next load, which is why the public functions hand out copies.
Description description;

int read_short(size_t at) {
    // Low byte first, with the sign restored: ff ff becomes -1 and fe ff becomes -2, the marks for
    // absent and cancelled capabilities. The caller must know that both bytes lie inside the
    // entry.
    const int value = description.bytes[at] | (description.bytes[at + 1] << 8);
    return value >= 0x8000 ? value - 0x10000 : value;
}

int read_number(size_t at) {
    if (!description.wideNumbers) return read_short(at);
    // The top byte is widened to unsigned before the shift, since shifting a set high bit into a
    // signed int would overflow.
    const uint32_t value = description.bytes[at] | (description.bytes[at + 1] << 8) |
                           (description.bytes[at + 2] << 16) | (static_cast<uint32_t>(description.bytes[at + 3]) << 24);
    return static_cast<int32_t>(value);
}

// Rounds up to a two-byte boundary: 73 becomes 74, and 74 stays.
size_t even(size_t at) { return at + (at & 1); }

// The text at `offset` of a string table, or null when the offset is
// outside it or the text has no end there.
const char* table_text(size_t tableAt, size_t tableSize, int offset) {
    if (offset < 0 || static_cast<size_t>(offset) >= tableSize) return nullptr;
    const char* text = reinterpret_cast<const char*>(description.bytes + tableAt + offset);
    // With an end found inside the table, callers can use strlen and strcmp on the text without
    // running past it.
    if (!std::memchr(text, '\0', tableSize - static_cast<size_t>(offset))) return nullptr;
    return text;
}

// Lays out one section from its counts; false when it does not fit the entry.
bool lay_out(Section& section, size_t at, int offsets, size_t tableSize) {
    // wideNumbers must be set before this. With two-byte numbers, 38 flags at 35 end at 73, so the
    // numbers start at 74; 15 of them put the offsets at 104, and 413 offsets put the table at
    // 930. `offsets` can exceed section.strings, because the extended section also stores the
    // offsets of its names there. Counts come from 16-bit values, so the sums cannot overflow.
    const size_t numberSize = description.wideNumbers ? 4 : 2;
    section.flagsAt = at;
    at = even(at + static_cast<size_t>(section.flags));
    section.numbersAt = at;
    at += static_cast<size_t>(section.numbers) * numberSize;
    section.stringsAt = at;
    at += static_cast<size_t>(offsets) * 2;
    section.tableAt = at;
    section.tableSize = tableSize;
    return at + tableSize <= description.length;
}

bool parse_entry() {
    Description& d = description;
    // The header is six two-byte values; a shorter entry cannot even be read for its counts.
    if (d.length < 12) return false;
    const int magic = read_short(0);
    if (magic != LEGACY_MAGIC && magic != WIDE_NUMBERS_MAGIC) return false;
    d.wideNumbers = magic == WIDE_NUMBERS_MAGIC;
    const int namesSize = read_short(2);
    d.standard.flags = read_short(4);
    d.standard.numbers = read_short(6);
    d.standard.strings = read_short(8);
    const int tableSize = read_short(10);
    // Must come before the casts to size_t, which would turn a negative count into a huge one.
    if (namesSize < 0 || d.standard.flags < 0 || d.standard.numbers < 0 || d.standard.strings < 0 || tableSize < 0) {
        return false;
    }
    if (!lay_out(d.standard, 12 + static_cast<size_t>(namesSize), d.standard.strings, static_cast<size_t>(tableSize))) {
        return false;
    }
    // The extended capabilities follow, when the entry goes on.
    d.hasExtended = false;
    const size_t at = even(d.standard.tableAt + d.standard.tableSize);
    // From here on the result is true whatever follows: an entry with no extended part, or one
    // that does not fit, is still usable for its standard capabilities, and hasExtended stays
    // false.
    if (at + 10 > d.length) return true;
    Section& x = d.extended;
    x.flags = read_short(at);
    x.numbers = read_short(at + 2);
    x.strings = read_short(at + 4);
    // The value at at + 6 is passed over, as the number of offsets follows from the three counts.
    const int extendedTable = read_short(at + 8);
    if (x.flags < 0 || x.numbers < 0 || x.strings < 0 || extendedTable < 0) return true;
    // Offsets of the string values, then of the names of every extended capability.
    const int names = x.flags + x.numbers + x.strings;
    if (!lay_out(x, at + 10, x.strings + names, static_cast<size_t>(extendedTable))) return true;
    x.namesAt = x.stringsAt + static_cast<size_t>(x.strings) * 2;
    // The names follow the last of the values.
    size_t valuesEnd = 0;
    // Name offsets count from the end of the value texts, which is not stored and has to be found.
    // Values "abc" at 0 and "de" at 4 end at 4 and 7 with their terminators, so name offset 0
    // means table byte 7. Absent values have no text and are skipped; with no values at all the
    // names start at 0.
    for (int i = 0; i < x.strings; ++i) {
        const char* text = table_text(x.tableAt, x.tableSize, read_short(x.stringsAt + 2 * static_cast<size_t>(i)));
        if (!text) continue;
        const size_t end = static_cast<size_t>(text - reinterpret_cast<const char*>(d.bytes + x.tableAt)) + std::strlen(text) + 1;
        if (end > valuesEnd) valuesEnd = end;
    }
    x.nameTableAt = valuesEnd;
    d.hasExtended = true;
    return true;
}

// Reads the compiled entry of `type` under one folder of the database
// (`folder/x/xterm`, or with the first letter in hexadecimal).
bool read_entry_under(const char* folder, const char* type) {
    // Covers an environment variable that is unset or empty.
    if (!folder || !*folder) return false;
    char path[4096];
    // For "xterm" this tries folder/x/xterm, then folder/78/xterm.
    for (int form = 0; form < 2; ++form) {
        const int made = form == 0 ? std::snprintf(path, sizeof path, "%s/%c/%s", folder, type[0], type)
                                   : std::snprintf(path, sizeof path, "%s/%02x/%s", folder,
                                                   static_cast<unsigned char>(type[0]), type);
        // A cut-off path would name some other file, so it is not opened.
        if (made < 0 || static_cast<size_t>(made) >= sizeof path) continue;
        // O_NONBLOCK keeps the open from hanging on a pipe with no writer, and O_NOCTTY keeps a
        // terminal device from becoming the controlling one; fstat then turns away everything but
        // regular files.
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat status {};
        bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        size_t length = 0;
        // A read may return less than asked, so it repeats until the end of the file or until the
        // storage is full.
        while (regular && length < sizeof description.bytes) {
            const ssize_t got = read(fd, description.bytes + length, sizeof description.bytes - length);
            if (got > 0) {
                length += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                // A read error clears the flag, so a partly read entry is never parsed.
                regular = got == 0;
                break;
            }
        }
        close(fd);
        description.length = length;
        // An entry that does not parse does not end the search; the next form or folder gets its
        // turn.
        if (regular && parse_entry()) return true;
    }
    return false;
}

// The folders of the database, in the order the terminal library searches
// them: TERMINFO, ~/.terminfo, TERMINFO_DIRS (an empty part stands for the
// system's folders), then the system's folders.
constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                          "/usr/lib/terminfo", "/usr/share/lib/terminfo"};

bool read_from_system_folders(const char* type) {
    for (const char* folder : kSystemFolders) {
        if (read_entry_under(folder, type)) return true;
    }
    return false;
}

bool find_entry(const char* type) {
    // The first entry that parses wins, so a user's own entry hides the system's.
    if (read_entry_under(std::getenv("TERMINFO"), type)) return true;
    if (const char* home = std::getenv("HOME")) {
        char folder[4096];
        const int made = std::snprintf(folder, sizeof folder, "%s/.terminfo", home);
        // A path that does not fit is skipped, and the search goes on.
        if (made > 0 && static_cast<size_t>(made) < sizeof folder && read_entry_under(folder, type)) return true;
    }
    if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
        // Set once the system's folders have been searched, so that several empty parts do not
        // search them again. "/a::/b" tries /a, the system's folders, then /b.
        bool systemDone = false;
        const char* part = dirs;
        for (;;) {
            const char* end = std::strchr(part, ':');
            const size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
            char folder[4096];
            if (length == 0) {
                if (!systemDone && read_from_system_folders(type)) return true;
                systemDone = true;
            } else if (length < sizeof folder) {
                std::memcpy(folder, part, length);
                folder[length] = '\0';
                if (read_entry_under(folder, type)) return true;
            }
            if (!end) break;
            part = end + 1;
        }
        // An empty part has already covered the system's folders, so nothing is left to try.
        if (systemDone) return false;
    }
    return read_from_system_folders(type);
}

// ---- looking capabilities up ----------------------------------------------------

enum Kind { FLAG, NUMBER, STRING };

template <size_t N>
int standard_index(const StandardName (&table)[N], const char* name) {
    for (const StandardName& row : table) {
        if (std::strcmp(row.name, name) == 0) return row.index;
    }
    return ABSENT;
}

// The place of an extended capability of the kind among its kind, or ABSENT.
int extended_index(Kind kind, const char* name) {
    const Section& x = description.extended;
    if (!description.loaded || !description.hasExtended) return ABSENT;
    // The names are stored with flags first, then numbers, then strings. With 2 flags and 3
    // numbers the string names begin at 5, but the result counts from 0 within its kind, as
    // flag_in, number_in and string_in expect.
    const int first = kind == FLAG ? 0 : kind == NUMBER ? x.flags : x.flags + x.numbers;
    const int count = kind == FLAG ? x.flags : kind == NUMBER ? x.numbers : x.strings;
    // Keeps the subtraction below from wrapping around.
    if (x.nameTableAt > x.tableSize) return ABSENT;
    for (int i = 0; i < count; ++i) {
        const int offset = read_short(x.namesAt + 2 * static_cast<size_t>(first + i));
        const char* text = table_text(x.tableAt + x.nameTableAt, x.tableSize - x.nameTableAt, offset);
        if (text && std::strcmp(text, name) == 0) return i;
    }
    return ABSENT;
}

int flag_in(const Section& section, int index) {
    // An entry may store fewer values than the standard order has, so an index past its count
    // simply means absent.
    if (index < 0 || index >= section.flags) return 0;
    // Only 1 means set; a cancelled flag holds another value and reads as unset.
    return description.bytes[section.flagsAt + static_cast<size_t>(index)] == 1;
}

int number_in(const Section& section, int index) {
    if (index < 0 || index >= section.numbers) return ABSENT;
    const int value = read_number(section.numbersAt + static_cast<size_t>(index) * (description.wideNumbers ? 4 : 2));
    // Absent (-1) and cancelled (-2) look the same to callers.
    return value < 0 ? ABSENT : value;
}

const char* string_in(const Section& section, int index) {
    if (index < 0 || index >= section.strings) return nullptr;
    // Points into the description's own bytes, or is null for a capability that is absent or
    // cancelled.
    return table_text(section.tableAt, section.tableSize, read_short(section.stringsAt + 2 * static_cast<size_t>(index)));
}

const char* string_value(const char* name) {
    if (!description.loaded) return nullptr;
    const int index = standard_index(kStrings, name);
    // A listed name is settled by the standard section, even when its value there is absent.
    if (index != ABSENT) return string_in(description.standard, index);
    return string_in(description.extended, extended_index(STRING, name));
}

// Padding "$<5>" or "$<2*/>" asks slow terminals for a delay; the bytes sent
// here never carry it.
std::string without_padding(const char* text) {
    std::string out;
    for (const char* at = text; *at; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = at + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
            // Only a closed mark is dropped: "ab$<50/>c" becomes "abc", while "$<5x" stays as
            // text. `at` stops on the '>' and the loop's own step moves past it.
            if (*end == '>') {
                at = end;
                continue;
            }
        }
        out += *at;
    }
    return out;
}

// ---- parameters ------------------------------------------------------------------

// The stack machine of parameterised capabilities, for numbers.
struct Machine {
    // Pushes beyond 32 are dropped and an empty stack pops 0, so a malformed capability gives odd
    // output but never reaches outside the array.
    int stack[32];
    int depth = 0;
    int parameters[9] = {};
    // Slots 0 to 25 hold a to z and 26 to 51 hold A to Z. They start at zero in each
    // terminfo_format call; nothing carries over to the next.
    int variables[52] = {};

    void push(int value) {
        if (depth < 32) stack[depth++] = value;
    }
    int pop() { return depth > 0 ? stack[--depth] : 0; }
};

int variable_slot(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return 26 + letter - 'A';
    return -1;
}

// From the %? or %t at `at`, past the %e or %; that ends the part being
// skipped (with `toElse`, an %e of the same level ends it too).
const char* skip_part(const char* at, bool toElse) {
    // Counts the conditionals opened inside the skipped part, so that their %e and %; are not
    // taken for the outer ones. In "%?1%e2%;3%e4%;" with toElse set, the inner %e is passed over
    // and the result points at the 4.
    int level = 0;
    while (*at) {
        if (at[0] != '%' || !at[1]) {
            ++at;
            continue;
        }
        const char c = at[1];
        // Both characters go together, so the second half of "%%" cannot start an operation of its
        // own.
        at += 2;
        if (c == '?') {
            ++level;
        } else if (c == ';') {
            if (level == 0) return at;
            --level;
        } else if (c == 'e' && level == 0 && toElse) {
            return at;
        }
    }
    // With no closing mark this is the end of the text, which also ends the formatting.
    return at;
}

void append_formatted(std::string& out, const char* spec, size_t specLength, char conversion, int value) {
    char format[32];
    char text[64];
    // Keeps the format within its array: '%', at most 16 characters, the conversion and the
    // terminator.
    if (specLength > 16) specLength = 16;
    format[0] = '%';
    std::memcpy(format + 1, spec, specLength);
    // Values here are numbers, so %s prints one in decimal; an int handed to a real %s would be
    // read as a pointer.
    format[1 + specLength] = conversion == 's' ? 'd' : conversion;
    format[2 + specLength] = '\0';
    const int made = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the length it wanted, not what it wrote, so a wide field is cut to the 63
    // characters that fit.
    if (made > 0) out.append(text, static_cast<size_t>(made) < sizeof text ? static_cast<size_t>(made) : sizeof text - 1);
}

}  // namespace

TerminfoResult terminfo_load(const char* type, int) {
    // Cleared first because the search overwrites the stored bytes; after a failed load the
    // earlier description is gone as well.
    description.loaded = false;
    // A type is one name of the database, never a path.
    if (!type || !*type || std::strchr(type, '/') || std::strcmp(type, ".") == 0 || std::strcmp(type, "..") == 0 ||
        std::strlen(type) > 255) {
        return TERMINFO_UNKNOWN;
    }
    if (!find_entry(type)) return TERMINFO_UNKNOWN;
    description.loaded = true;
    return TERMINFO_LOADED;
}

// The bytes stay, but every lookup checks the flag first. Strings already handed out are copies
// and remain valid.
void terminfo_unload() { description.loaded = false; }

bool terminfo_loaded() { return description.loaded; }

std::string terminfo_string(const char* name) {
    const char* value = string_value(name);
    // An absent capability and an empty one both give an empty string.
    return value ? without_padding(value) : std::string();
}

int terminfo_number(const char* name) {
    if (!description.loaded) return ABSENT;
    const int index = standard_index(kNumbers, name);
    if (index != ABSENT) return number_in(description.standard, index);
    return number_in(description.extended, extended_index(NUMBER, name));
}

bool terminfo_flag(const char* name) {
    if (!description.loaded) return false;
    const int index = standard_index(kFlags, name);
    if (index != ABSENT) return flag_in(description.standard, index);
    return flag_in(description.extended, extended_index(FLAG, name));
}

std::string terminfo_format(const std::string& capability, int first, int second) {
    std::string out;
    Machine m;
    // Only two parameters can be given; %p3 to %p9 read as 0. With 4 and 9, "\x1b[%i%p1%d;%p2%dH"
    // gives "\x1b[5;10H".
    m.parameters[0] = first;
    m.parameters[1] = second;
    const char* at = capability.c_str();
    while (*at) {
        if (*at != '%') {
            out += *at++;
            continue;
        }
        ++at;
        const char c = *at;
        // A single '%' at the very end is dropped; stepping further would pass the terminator.
        if (!c) break;
        ++at;
        switch (c) {
            case '%': out += '%'; break;
            case 'c': out += static_cast<char>(m.pop()); break;
            case 'p':
                // A character that is no parameter number is consumed but pushes nothing.
                if (*at >= '1' && *at <= '9') m.push(m.parameters[*at - '1']);
                if (*at) ++at;
                break;
            case 'P': {
                const int slot = variable_slot(*at);
                if (slot >= 0) m.variables[slot] = m.pop();
                if (*at) ++at;
                break;
            }
            case 'g': {
                const int slot = variable_slot(*at);
                m.push(slot >= 0 ? m.variables[slot] : 0);
                if (*at) ++at;
                break;
            }
            case '\'':
                // Pushes the character's code: %' ' pushes 32, often added to a position before %c
                // sends it as one byte.
                if (*at) m.push(static_cast<unsigned char>(*at++));
                if (*at == '\'') ++at;
                break;
            case '{': {
                int value = 0;
                while (*at >= '0' && *at <= '9') value = value * 10 + (*at++ - '0');
                if (*at == '}') ++at;
                m.push(value);
                break;
            }
            // Stands for the length of a string parameter; parameters are numbers here, so the
            // value is replaced by 0.
            case 'l': m.pop(); m.push(0); break;
            case '+': { const int b = m.pop(); m.push(m.pop() + b); break; }
            // The right operand was pushed last and so comes off first: 10 then 8 gives 2.
            case '-': { const int b = m.pop(); m.push(m.pop() - b); break; }
            case '*': { const int b = m.pop(); m.push(m.pop() * b); break; }
            // Division by zero gives 0 instead of stopping the program, and so does the remainder
            // below.
            case '/': { const int b = m.pop(); const int a = m.pop(); m.push(b ? a / b : 0); break; }
            case 'm': { const int b = m.pop(); const int a = m.pop(); m.push(b ? a % b : 0); break; }
            case '&': { const int b = m.pop(); m.push(m.pop() & b); break; }
            case '|': { const int b = m.pop(); m.push(m.pop() | b); break; }
            case '^': { const int b = m.pop(); m.push(m.pop() ^ b); break; }
            case '=': { const int b = m.pop(); m.push(m.pop() == b); break; }
            case '>': { const int b = m.pop(); m.push(m.pop() > b); break; }
            case '<': { const int b = m.pop(); m.push(m.pop() < b); break; }
            // The pop stands on the left so that it always runs; after `b &&` a zero would skip it
            // and leave an operand on the stack. The same holds for 'O'.
            case 'A': { const int b = m.pop(); m.push(m.pop() && b); break; }
            case 'O': { const int b = m.pop(); m.push(m.pop() || b); break; }
            case '!': m.push(!m.pop()); break;
            case '~': m.push(~m.pop()); break;
            // For terminals that count rows and columns from 1. It changes the parameters, not
            // values already pushed, so it has to precede the %p it should affect.
            case 'i': ++m.parameters[0]; ++m.parameters[1]; break;
            case '?': break;
            case 't':
                // A false condition jumps past the matching %e, where the else part or its next
                // condition begins, or past %; when there is no else.
                if (!m.pop()) at = skip_part(at, true);
                break;
            // Reached only after a true part has run, so everything up to %; is skipped. In
            // "%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m", 3 gives "33m" and 12 gives "94m".
            case 'e': at = skip_part(at, false); break;
            case ';': break;
            default: {
                // %[[:]flags][width[.precision]][doxXs]
                const char* spec = at - 1;
                // The colon lets '-' or '+' be a flag; without it they would have been taken as
                // subtraction or addition above.
                if (*spec == ':') ++spec;
                const char* end = spec;
                while (*end && std::strchr("-+# 0123456789.", *end)) ++end;
                // With no known conversion nothing is popped, and only the '%' and the character
                // after it are dropped; what follows is handled as usual.
                if (*end && std::strchr("doxXs", *end)) {
                    append_formatted(out, spec, static_cast<size_t>(end - spec), *end, m.pop());
                    at = end + 1;
                }
                break;
            }
        }
    }
    return out;
}

}  // namespace pled
