#pragma once
// What the terminal's keyboard offers beyond the plain bytes: the keyboard
// protocol with its key releases, xterm's modified keys, and on the Linux
// console the modifier state read from the console. The start asks the
// terminal and goes on with its work while the answers travel; they are
// taken before the first key, and never waited for long.

#include <cstdint>
#include <string>

#include "platform/posix/key_reader.h"

namespace pled {

// A terminal that has not answered a query this long after it was sent has
// no such feature.
inline constexpr int QUERY_WAIT_MS = 100;

struct KeyboardFeatures {
    bool linuxConsole = false;     // a virtual terminal of the Linux console
    bool keyboardProtocol = false; // the keyboard protocol's flags are pushed while the editor runs
    int keyboardFlags = 0;         // the flags the terminal granted
    bool modifiedKeys = false;     // xterm's modifyOtherKeys is asked for
    bool linuxType = false;        // the terminal type names the Linux console
    bool answersDue = false;       // the queries were sent and their answers not yet taken
    int64_t askedAt = 0;           // when the queries were sent (monotonic_ms)
};

int64_t monotonic_ms();

// Sends the queries that ask the terminal on `output` which keyboard
// features it offers, and returns what is known without an answer (the
// Linux console). `type` is the terminal type.
KeyboardFeatures ask_keyboard(int input, int output, KeyReader& reader, const char* type);

// Takes the answers to ask_keyboard from `input`, waiting for them until
// QUERY_WAIT_MS after the queries were sent at most (once that time has
// passed, only what has come is read); keys typed meanwhile stay in the
// reader, and an answer that comes later is dropped by the reader, never
// typed. True when the answers offer features to turn on (enable_keyboard).
bool take_keyboard_answers(int input, KeyReader& reader, KeyboardFeatures& features);

// Sends the sequence that turns the features on (after the alternate
// screen was entered, which keeps its own keyboard flags) and learns the
// flags granted.
void enable_keyboard(int input, int output, KeyReader& reader, KeyboardFeatures& features);

// The sequences that turn the features on again after a suspension, and
// off at every end.
std::string keyboard_on_sequence(const KeyboardFeatures& features);
std::string keyboard_off_sequence(const KeyboardFeatures& features);

// The lone ESC's wait from ESCDELAY, as terminal programs read it:
// milliseconds from 0 to 10000; anything else leaves ESCAPE_WAIT_MS.
int escape_wait_from(const char* setting);

// How the reader is to decode this terminal's keys. `input` is the
// terminal, asked for the Linux console's modifier state.
KeyReaderSetup keyboard_reader_setup(const KeyboardFeatures& features, const int* input);

}  // namespace pled
