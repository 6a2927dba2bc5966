#pragma once
// The keys of a terminal as a stream of console events. The bytes read from
// the terminal are decoded into key events; a bracketed paste is collected
// into one paste event; a string the terminal sends unasked is dropped,
// however it is cut; where the terminal reports no key releases, the Alt
// release that types a character code entered with Alt is made up; on the
// Linux console the modifier and lock state is taken from the console itself.
// Time is passed in, so that the reader never waits by itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/posix/keys.h"

namespace pled {

// Without key releases, the character code typed with Alt is typed this long
// after its last digit, unless another key comes first.
inline constexpr int ALT_CODE_WAIT_MS = 1000;

// A paste longer than this is delivered in several paste events.
inline constexpr size_t PASTE_PIECE_LIMIT = size_t{16} << 20;

struct KeyReaderSetup {
    KeyboardMode mode;
    bool reportsReleases = false;   // the terminal sends real key releases
    int escapeWaitMs = ESCAPE_WAIT_MS;  // how long a lone ESC waits for the rest of a sequence
    // The Linux console: Shift, Ctrl, Alt (MOD_SHIFT, MOD_LEFT_CTRL,
    // MOD_LEFT_ALT) and the locks (MOD_NUM_LOCK, MOD_CAPS_LOCK) at the moment
    // of a key; null where the terminal tells them itself.
    uint32_t (*consoleState)(void* context) = nullptr;
    void* context = nullptr;
};

struct ReadStep {
    bool ready;        // an event was given
    int64_t wakeAt;    // not ready: ask again at this time even if no bytes come; -1: only when bytes come
};

struct KeyReader {
    KeyReaderSetup setup;
    uint8_t pending[4096];      // bytes read and not yet decoded
    size_t pendingLength = 0;
    int64_t lastBytesAt = 0;    // when bytes last came
    InputEvent queue[32];       // events decoded and not yet given
    int queueStart = 0;
    int queueLength = 0;
    bool altCodePending = false;  // a digit was typed with Alt and no release has followed
    int64_t altCodeDeadline = 0;
    bool inPaste = false;
    bool pasteOverflow = false;   // memory ran out: the rest of the paste is dropped
    std::string paste;            // the paste being collected
    std::string given;            // the text of the last paste event
    bool inString = false;        // the rest of a string the editor did not ask for is dropped
    size_t stringTaken = 0;       // its bytes so far
    int64_t stringDeadline = 0;   // after this it is over, ended or not
    int keyboardFlagsAnswer = -1; // the answer to the keyboard protocol query, -1 before it
    bool deviceAnswered = false;  // the device attributes answer came
};

// Empties the reader and takes the setup.
void key_reader_start(KeyReader& reader, const KeyReaderSetup& setup);
// A new setup; the bytes not yet decoded stay.
void key_reader_setup(KeyReader& reader, const KeyReaderSetup& setup);

// Room for bytes, and handing them over.
size_t key_reader_room(const KeyReader& reader);
void key_reader_feed(KeyReader& reader, const uint8_t* bytes, size_t length, int64_t now);

// Takes the answers of the start-up queries out of the bytes not yet
// decoded, leaving the keys typed meanwhile in place.
void key_reader_take_answers(KeyReader& reader);

// The next event, if there is one by `now`. A paste event's text stays valid
// until the next call.
ReadStep key_reader_next(KeyReader& reader, int64_t now, InputEvent* event);

}  // namespace pled
