// The builds without regular expressions (pled32.exe and pled16): every
// R'...' string is refused when it is read.
#include <cstring>

#include "search/regex.h"

namespace pled {

bool regex_available() { return false; }

bool regex_compile(const char*, int, RegexFault* fault) {
    fault->offset = 0;
    std::strcpy(fault->text, "THIS BUILD HAS NO REGULAR EXPRESSIONS");
    return false;
}

RegexOutcome regex_match(const char*, int, int, bool) { return REGEX_NO_MATCH; }

RegexSpan regex_group(int) { return {-1, -1}; }

}  // namespace pled
