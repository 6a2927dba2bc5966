#include "platform/posix/terminfo.h"

#include <curses.h>
#include <term.h>

namespace pled {
namespace {

// Padding "$<5>" or "$<2*/>" asks slow terminals for a delay; the bytes sent
// here never carry it.
std::string without_padding(const char* text) {
    std::string out;
    for (const char* at = text; *at; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = at + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
            if (*end == '>') {
                at = end;
                continue;
            }
        }
        out += *at;
    }
    return out;
}

}  // namespace

TerminfoResult terminfo_load(const char* type, int fd) {
    int status = 0;
    // With a status to fill in, the library reports instead of printing and exiting.
    if (setupterm(type, fd, &status) != OK || status != 1) {
        if (cur_term) del_curterm(cur_term);
        return TERMINFO_UNKNOWN;
    }
    return TERMINFO_LOADED;
}

void terminfo_unload() {
    if (cur_term) del_curterm(cur_term);
}

std::string terminfo_string(const char* name) {
    if (!cur_term) return {};
    const char* value = tigetstr(name);
    if (!value || value == reinterpret_cast<char*>(-1)) return {};
    return without_padding(value);
}

int terminfo_number(const char* name) {
    if (!cur_term) return -1;
    const int value = tigetnum(name);
    return value < 0 ? -1 : value;
}

bool terminfo_flag(const char* name) { return cur_term && tigetflag(name) > 0; }

std::string terminfo_format(const std::string& capability, int first, int second) {
    if (capability.empty()) return {};
    const char* text = tiparm(capability.c_str(), first, second);
    return text ? std::string(text) : std::string();
}

}  // namespace pled
