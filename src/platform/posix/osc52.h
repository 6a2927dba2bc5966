#pragma once
// The escape sequence that hands a text to a terminal's clipboard (OSC 52).

#include <cstddef>
#include <string>

namespace pled {

// Texts longer than this are not handed on: terminals drop or choke on
// sequences of many megabytes.
inline constexpr size_t OSC52_LIMIT = 1 << 20;

// True when the terminal of this type is known to take the sequence: its
// terminfo entry names it (the Ms capability) or it is of a family that
// takes it.
bool osc52_supported(const char* type, bool hasMsCapability);

// ESC ] 52 ; c ; <text in base64> BEL.
std::string osc52_sequence(const char* text, size_t length);

}  // namespace pled
