// The colour scheme: element and colour names, the defaults, and OPTION=.
#include "profile/colours.h"

#include <cstring>

#include "core/helpers.h"

namespace pled {

// A colour value is the row's index here, 0 to 15. The names and hex digits stay in capitals,
// since find_colour compares with an upper-cased token and hex_digit reads no small letters.
const ColourName colourNames[COLOUR_COUNT] = {
    {"BLACK", "0X000000"},  {"BLUE", "0X0000A8"},   {"GREEN", "0X00A800"},  {"CYAN", "0X00A8A8"},
    {"RED", "0XA80000"},    {"MAGENTA", "0XA800A8"}, {"BROWN", "0XA85000"},  {"LGREY", "0XA8A8A8"},
    {"GREY", "0X505050"},   {"LBLUE", "0X5050FF"},  {"LGREEN", "0X50FF50"}, {"LCYAN", "0X50FFFF"},
    {"LRED", "0XFF5050"},   {"LMAGENTA", "0XFF50FF"}, {"YELLOW", "0XFFFF50"}, {"WHITE", "0XFFFFFF"},
};

const std::string_view colourElementNames[COLOUR_ELEMENT_COUNT] = {
    "TEXTFG", "TEXTBG", "TXHIFG", "TXHIBG", "PCMDFG", "TRIMBG",
    "LCMDFG", "LCMDBG", "LCHIFG", "TRIMFG", "TMSGFG", "FLSTFG",
};

namespace {

// Indexed by ColourElement.
constexpr uint8_t kColourDefaults[COLOUR_ELEMENT_COUNT] = {10, 0, 1, 7, 12, 0, 3, 0, 15, 14, 13, 13};
constexpr uint8_t kMonochromeDefaults[COLOUR_ELEMENT_COUNT] = {7, 0, 0, 7, 7, 0, 7, 0, 8, 7, 8, 7};

// The first eight elements are four foreground/background pairs; an element
// and its partner differ in the lowest bit of their index.
constexpr int kPairedElements = 8;

// Valid for 0-9 and A-F only: 'A' gives 10, but 'a' would give 42 and spoil the neighbouring
// digits in colour_rgb.
constexpr int hex_digit(char c) { return c >= 'A' ? c - 'A' + 10 : c - '0'; }

int find_name(const char* token, const std::string_view* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (names[i] == token) return i;
    }
    return -1;
}

int find_colour(const char* token) {
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        if (colourNames[i].name == token) return i;
    }
    return -1;
}

// Cuts up text in place, so it needs a writable copy. Both names are looked up before a value is
// stored, so an unknown element or colour leaves the scheme as it was.
void apply_option(char* text) {
    if (char* colon = std::strchr(text, ':')) *colon = ' ';
    char* token = text;
    char* rest = nullptr;
    next_token(&token, &rest, TOKEN_UPPER);
    const int element = find_name(token, colourElementNames, COLOUR_ELEMENT_COUNT);
    if (element < 0) return;
    token = rest;
    next_token(&token, &rest, TOKEN_UPPER);
    const int colour = find_colour(token);
    if (colour < 0) return;

    uint8_t* values = editor.colourValues;
    values[element] = static_cast<uint8_t>(colour);
    // A foreground never shows in the colour of its own background.
    if (element < kPairedElements) {
        const int partner = element ^ 1;
        // The element just set keeps its colour and the partner gives way. With TEXTBG at 0,
        // TEXTFG:BLACK turns TEXTBG into 15 - 0 = 15, WHITE; since 15 is odd, the two cannot come
        // out equal again.
        if (values[partner] == colour) values[partner] = static_cast<uint8_t>(15 - colour);
    }
}

}  // namespace

unsigned colour_rgb(int value) {
    // The mask keeps the index within the table: 16 reads row 0.
    const std::string_view rgb = colourNames[value & (COLOUR_COUNT - 1)].rgb;
    unsigned result = 0;
    // Starts past the 0X and shifts in four bits a digit, so BROWN gives 0xA85000.
    for (size_t i = 2; i < rgb.size(); ++i) result = result << 4 | static_cast<unsigned>(hex_digit(rgb[i]));
    return result;
}

MessageId set_colours(int mode, const char* text) {
    if (mode == COLOURS_DEFAULT) {
        const uint8_t* defaults = editor.monochrome ? kMonochromeDefaults : kColourDefaults;
        std::memcpy(editor.colourValues, defaults, COLOUR_ELEMENT_COUNT);
        return MSG_NONE;
    }
    if (mode != COLOURS_OPTION || !text) return MSG_NONE;
    char* copy = nullptr;
    if (copy_text(text, &copy)) return MSG_RAN_OUT_OF_MEMORY;
    apply_option(copy);
    release(copy);
    return MSG_NONE;
}

}  // namespace pled
