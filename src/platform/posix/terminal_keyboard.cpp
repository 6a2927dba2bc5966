/*
 * Finds out which kind of key reporting a terminal supports, switches it on, and prepares the
 * settings a KeyReader needs. ask_keyboard sends the queries and returns at once;
 * take_keyboard_answers later waits for the replies and chooses between the keyboard protocol and
 * modified keys. enable_keyboard then sends the sequences and asks again, so that
 * keyboard_reader_setup works from the flags the terminal really took. Replies travel through the
 * KeyReader, whose answer fields are reset with every round of queries, so one round must be read
 * before the next is sent.
 */
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#endif

#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_output.h"

namespace pled {
namespace {

// The order matters: a terminal that ignores the first query but answers the second shows its lack
// of the protocol without the whole wait running out.
const char kQueries[] = "\x1b[?u\x1b[c";            // keyboard protocol flags, then device attributes
const char kPushFlags[] = "\x1b[>31u";               // KEYBOARD_FLAGS_WANTED
const char kPopFlags[] = "\x1b[<u";
const char kModifiedKeysOn[] = "\x1b[>4;2m";
const char kModifiedKeysOff[] = "\x1b[>4m";          // back to the terminal's own setting
const char kPasteOn[] = "\x1b[?2004h";
const char kPasteOff[] = "\x1b[?2004l";

static_assert(KEYBOARD_FLAGS_WANTED == 31, "the push sequence carries the flags");

void send(int output, const char* text) { write_all(output, text, std::strlen(text)); }

// Reads what the terminal sends until the device attributes answer, which
// comes after the answer to any query sent before it, or until the deadline.
// What has come already is read even when the deadline has passed.
void await_answers(int input, KeyReader& reader, int64_t deadline) {
    while (!reader.deviceAnswered && key_reader_room(reader) > 0) {
        // The time left is worked out anew on each pass, so signals and partial answers cannot
        // stretch the wait beyond the deadline.
        const int64_t left = deadline - monotonic_ms();
        struct pollfd wait = {input, POLLIN, 0};
        const int ready = poll(&wait, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(wait.revents & POLLIN)) return;
        uint8_t bytes[256];
        // Takes no more than the reader can hold; the rest stays queued in the terminal. The loop
        // condition keeps room above zero, so a count of 0 means end of input, not an empty
        // request.
        size_t room = key_reader_room(reader);
        const ssize_t count = read(input, bytes, room < sizeof bytes ? room : sizeof bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        key_reader_feed(reader, bytes, static_cast<size_t>(count), monotonic_ms());
        key_reader_take_answers(reader);
    }
}

// Sends the queries; their answers are read by await_answers.
int64_t send_queries(int output, KeyReader& reader) {
    // -1 means no answer, while 0 is a real answer with no flags set. Both fields are cleared
    // before sending, or an earlier round's answer would end the new wait at once.
    reader.keyboardFlagsAnswer = -1;
    reader.deviceAnswered = false;
    send(output, kQueries);
    return monotonic_ms();
}

bool is_linux_console(int input) {
#if defined(__linux__)
    char leds = 0;
    // The byte carries the subcommand in and the shift state out, so it must be set again before
    // every call.
    char shiftState = TIOCL_GETSHIFTSTATE;
    return ioctl(input, KDGKBLED, &leds) == 0 && ioctl(input, TIOCLINUX, &shiftState) == 0;
#else
    (void)input;
    return false;
#endif
}

// The Linux console's Shift, Ctrl and Alt keys and its locks, now.
uint32_t linux_console_state(void* context) {
    uint32_t state = 0;
#if defined(__linux__)
    const int input = *static_cast<const int*>(context);
    char shiftState = TIOCL_GETSHIFTSTATE;
    if (ioctl(input, TIOCLINUX, &shiftState) == 0) {
        // Each bit stands for one modifier: 5 has bits 0 and 2 set, which gives Shift and Ctrl.
        const unsigned held = static_cast<unsigned char>(shiftState);
        if (held & (1u << KG_SHIFT)) state |= MOD_SHIFT;
        if (held & (1u << KG_CTRL)) state |= MOD_LEFT_CTRL;
        if (held & (1u << KG_ALT)) state |= MOD_LEFT_ALT;
    }
    char leds = 0;
    if (ioctl(input, KDGKBLED, &leds) == 0) {
        if (leds & LED_NUM) state |= MOD_NUM_LOCK;
        if (leds & LED_CAP) state |= MOD_CAPS_LOCK;
    } else {
        // Num Lock counts as on when the lights cannot be read.
        state |= MOD_NUM_LOCK;
    }
#else
    (void)context;
    state = MOD_NUM_LOCK;
#endif
    return state;
}

}  // namespace

int64_t monotonic_ms() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345678901 ns give 2345; the part below a millisecond is dropped.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

KeyboardFeatures ask_keyboard(int input, int output, KeyReader& reader, const char* type) {
    KeyboardFeatures features;
    features.linuxConsole = is_linux_console(input);
    // A prefix match, so "linux-16color" counts too; a null type does not.
    features.linuxType = type && std::strncmp(type, "linux", 5) == 0;
    features.askedAt = send_queries(output, reader);
    features.answersDue = true;
    return features;
}

bool take_keyboard_answers(int input, KeyReader& reader, KeyboardFeatures& features) {
    // The answers are taken once: a second call returns false without waiting and leaves the
    // features as they were.
    if (!features.answersDue) return false;
    features.answersDue = false;
    // The wait counts from the moment of asking, so work done between the two calls uses it up
    // instead of adding to it.
    await_answers(input, reader, features.askedAt + QUERY_WAIT_MS);
    features.keyboardProtocol = reader.keyboardFlagsAnswer >= 0;
    // The modified keys of xterm, for terminals that answer like one: the
    // Linux console has its own keyboard.
    features.modifiedKeys =
        !features.keyboardProtocol && reader.deviceAnswered && !features.linuxConsole && !features.linuxType;
    return features.keyboardProtocol || features.modifiedKeys;
}

void enable_keyboard(int input, int output, KeyReader& reader, KeyboardFeatures& features) {
    send(output, keyboard_on_sequence(features).c_str());
    if (!features.keyboardProtocol) return;
    // Which of the flags the terminal took.
    const int64_t askedAt = send_queries(output, reader);
    await_answers(input, reader, askedAt + QUERY_WAIT_MS);
    // No answer and an answer of 0 both leave no flags.
    features.keyboardFlags = reader.keyboardFlagsAnswer > 0 ? reader.keyboardFlagsAnswer : 0;
}

std::string keyboard_on_sequence(const KeyboardFeatures& features) {
    std::string sequence = kPasteOn;
    if (features.keyboardProtocol) sequence += kPushFlags;
    if (features.modifiedKeys) sequence += kModifiedKeysOn;
    return sequence;
}

std::string keyboard_off_sequence(const KeyboardFeatures& features) {
    std::string sequence;
    // A pop undoes one push, so this must be built from the same features as the sequence that
    // switched the keyboard on.
    if (features.keyboardProtocol) sequence += kPopFlags;
    if (features.modifiedKeys) sequence += kModifiedKeysOff;
    sequence += kPasteOff;
    return sequence;
}

int escape_wait_from(const char* setting) {
    if (!setting || !*setting) return ESCAPE_WAIT_MS;
    int value = 0;
    for (const char* at = setting; *at; ++at) {
        if (*at < '0' || *at > '9') return ESCAPE_WAIT_MS;
        value = value * 10 + (*at - '0');
        // Checked after every digit, so the value stays far from overflow: "250" goes 2, 25, 250,
        // while "10001" falls back to the default.
        if (value > 10000) return ESCAPE_WAIT_MS;
    }
    return value;
}

KeyReaderSetup keyboard_reader_setup(const KeyboardFeatures& features, const int* input) {
    KeyReaderSetup setup;
    setup.escapeWaitMs = escape_wait_from(std::getenv("ESCDELAY"));
    setup.mode.keyboardFlags = features.keyboardProtocol ? features.keyboardFlags : 0;
    // Releases are expected only if the terminal confirmed that flag, so enable_keyboard has to
    // run first.
    setup.reportsReleases = setup.mode.keyboardFlags & KEYBOARD_EVENT_TYPES;
    if (features.linuxConsole) {
        setup.consoleState = linux_console_state;
        // Only the pointer is kept, so the caller's descriptor variable must outlive the setup.
        // linux_console_state only reads through it.
        setup.context = const_cast<int*>(input);
    }
    return setup;
}

}  // namespace pled
