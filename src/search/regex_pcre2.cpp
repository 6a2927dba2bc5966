// The regular expressions of the search on PCRE2, compiled with its JIT.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "search/regex.h"

namespace pled {
namespace {

// Enough for any expression on lines of this length; past it a search ends
// with a message instead of running on.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr PCRE2_SIZE kJitStackMost = 4 * 1024 * 1024;

struct Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    bool jit = false;
    int groups = 0;  // of the last match: what pcre2_match returned
};

Compiled compiled;

void release_compiled() {
    pcre2_match_data_free(compiled.data);
    pcre2_code_free(compiled.code);
    compiled.data = nullptr;
    compiled.code = nullptr;
}

bool prepare_context() {
    if (compiled.context) return true;
    compiled.context = pcre2_match_context_create(nullptr);
    if (!compiled.context) return false;
    pcre2_set_match_limit(compiled.context, kMatchLimit);
    pcre2_set_depth_limit(compiled.context, kDepthLimit);
    compiled.stack = pcre2_jit_stack_create(32 * 1024, kJitStackMost, nullptr);
    if (compiled.stack) pcre2_jit_stack_assign(compiled.context, nullptr, compiled.stack);
    return true;
}

}  // namespace

bool regex_available() { return true; }

bool regex_compile(const char* pattern, int length, RegexFault* fault) {
    fault->offset = 0;
    fault->text[0] = '\0';
    if (!prepare_context()) {
        std::strcpy(fault->text, "RAN OUT OF MEMORY");
        return false;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Lines are UTF-8, but may hold any bytes: a byte that is no character
    // is matched by nothing, and never makes the match fail.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), static_cast<PCRE2_SIZE>(length),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (!code) {
        fault->offset = static_cast<int>(offset);
        PCRE2_UCHAR text[sizeof fault->text];
        if (pcre2_get_error_message(error, text, sizeof text) < 0) std::strcpy(reinterpret_cast<char*>(text), "invalid");
        std::strcpy(fault->text, reinterpret_cast<const char*>(text));
        return false;
    }
    pcre2_match_data* data = pcre2_match_data_create(REGEX_GROUPS, nullptr);
    if (!data) {
        pcre2_code_free(code);
        std::strcpy(fault->text, "RAN OUT OF MEMORY");
        return false;
    }
    release_compiled();
    compiled.code = code;
    compiled.data = data;
    compiled.jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    compiled.groups = 0;
    return true;
}

RegexOutcome regex_match(const char* text, int length, int from, bool anchored) {
    compiled.groups = 0;
    if (!compiled.code || from > length) return REGEX_NO_MATCH;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
    int result;
    // The JIT's own entry is the quick one; an anchored match goes through
    // pcre2_match, which takes that option.
    if (compiled.jit && !anchored) {
        result = pcre2_jit_match(compiled.code, subject, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(from),
                                 0, compiled.data, compiled.context);
    } else {
        result = pcre2_match(compiled.code, subject, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(from),
                             anchored ? PCRE2_ANCHORED : 0, compiled.data, compiled.context);
    }
    if (result == PCRE2_ERROR_NOMATCH || result == PCRE2_ERROR_PARTIAL) return REGEX_NO_MATCH;
    if (result < 0) return REGEX_TOO_COMPLEX;  // the match, depth, heap or JIT stack limit
    // 0: more groups than the match data holds, which holds the first ones.
    compiled.groups = result == 0 ? REGEX_GROUPS : result;
    return REGEX_MATCHED;
}

RegexSpan regex_group(int g) {
    if (g < 0 || g >= compiled.groups) return {-1, -1};
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(compiled.data);
    if (vector[2 * g] == PCRE2_UNSET) return {-1, -1};
    return {static_cast<int>(vector[2 * g]), static_cast<int>(vector[2 * g + 1])};
}

}  // namespace pled
