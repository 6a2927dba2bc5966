#pragma once
// What the terminal's keyboard offers beyond the plain bytes: the keyboard
// protocol with its key releases, xterm's modified keys, and on the Linux
// console the modifier state read from the console. The start asks the
// terminal and never waits long for an answer.

#include <cstdint>
#include <string>

#include "platform/posix/key_reader.h"

namespace pled {

// A terminal that has not answered a query by then has no such feature.
inline constexpr int QUERY_WAIT_MS = 100;

struct KeyboardFeatures {
    bool linuxConsole = false;     // a virtual terminal of the Linux console
    bool keyboardProtocol = false; // the keyboard protocol's flags are pushed while the editor runs
    int keyboardFlags = 0;         // the flags the terminal granted
    bool modifiedKeys = false;     // xterm's modifyOtherKeys is asked for
};

int64_t monotonic_ms();

// Asks the terminal on `input` and `output` which keyboard features it
// offers, waiting at most QUERY_WAIT_MS; keys typed meanwhile stay in the
// reader. `type` is the terminal type.
KeyboardFeatures probe_keyboard(int input, int output, KeyReader& reader, const char* type);

// Sends the sequence that turns the features on (after the alternate
// screen was entered, which keeps its own keyboard flags) and learns the
// flags granted.
void enable_keyboard(int input, int output, KeyReader& reader, KeyboardFeatures& features);

// The sequences that turn the features on again after a suspension, and
// off at every end.
std::string keyboard_on_sequence(const KeyboardFeatures& features);
std::string keyboard_off_sequence(const KeyboardFeatures& features);

// How the reader is to decode this terminal's keys. `input` is the
// terminal, asked for the Linux console's modifier state.
KeyReaderSetup keyboard_reader_setup(const KeyboardFeatures& features, const int* input);

}  // namespace pled
