#pragma once
// The colour elements of the panel and their values.

#include <string_view>

#include "core/state.h"

namespace pled {

inline constexpr int COLOUR_COUNT = 16;

struct ColourName {
    std::string_view name;
    std::string_view rgb;   // 0XRRGGBB
};
extern const ColourName colourNames[COLOUR_COUNT];
extern const std::string_view colourElementNames[COLOUR_ELEMENT_COUNT];

// The 24-bit colour a colour value stands for.
unsigned colour_rgb(int value);

enum ColourMode : int { COLOURS_DEFAULT = 1, COLOURS_OPTION = 2 };

// Mode 1: every element to its default (monochrome or colour column).
// Mode 2: applies one OPTION= value ("TEXTFG:YELLOW"). Returns 0 or 1.
MessageId set_colours(int mode, const char* text = nullptr);

}  // namespace pled
