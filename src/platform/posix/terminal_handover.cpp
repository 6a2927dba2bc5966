// What the terminal does for the editor beside drawing: waiting for Enter
// while it is given to another program, and taking a copy for its own
// clipboard.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/posix/interrupts.h"
#include "platform/posix/osc52.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"

namespace pled {
namespace {

constexpr int INPUT = 0;
constexpr int OUTPUT = 1;


constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Matches by prefix, so "xterm-256color" and "tmux-256color" both pass. A null type counts as
// unsupported, unless the terminal description has the capability, which settles the matter before
// the name is looked at.
bool osc52_supported(const char* type, bool hasMsCapability) {
    if (hasMsCapability) return true;
    if (!type) return false;
    const std::string_view name(type);
    for (std::string_view family : {"xterm", "tmux", "kitty", "alacritty", "foot", "wezterm", "contour"}) {
        if (name.substr(0, family.size()) == family) return true;
    }
    return false;
}

std::string osc52_sequence(const char* text, size_t length) {
    std::string out = "\x1b]52;c;";
    // Four characters for each started group of three bytes, plus the closing BEL: 4 bytes give (4
    // + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (length + 2) / 3 * 4 + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    // Written as i + 2 < length because length - 2 would wrap around for lengths 0 and 1.
    for (; i + 2 < length; i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64[(value >> 18) & 63];
        out += kBase64[(value >> 12) & 63];
        out += kBase64[(value >> 6) & 63];
        out += kBase64[value & 63];
    }
    // One or two bytes remain; the missing ones count as zero bits and '=' pads the group to four:
    // "A" becomes "QQ==", "AB" becomes "QUI=".
    if (i < length) {
        const unsigned value = (bytes[i] << 16) | (i + 1 < length ? bytes[i + 1] << 8 : 0);
        out += kBase64[(value >> 18) & 63];
        out += kBase64[(value >> 12) & 63];
        out += i + 1 < length ? kBase64[(value >> 6) & 63] : '=';
        out += '=';
    }
    out += '\a';
    return out;
}

// Takes one byte at a time, so whatever was typed after the Enter stays unread for the next
// reader. End of input or a lasting read error also ends the wait; otherwise a closed input would
// loop forever.
void console_wait_for_enter(const char* prompt) {
    // Ctrl-C and Ctrl-\ typed here must not end the editor and lose its files.
    const InterruptsIgnored ignored;
    if (prompt) write_all(OUTPUT, prompt, std::strlen(prompt));
    for (;;) {
        char byte = 0;
        const ssize_t count = read(INPUT, &byte, 1);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            // On a non-blocking input, sleep until something arrives instead of spinning.
            if (errno == EAGAIN) {
                struct pollfd wait = {INPUT, POLLIN, 0};
                poll(&wait, 1, -1);
            }
            continue;
        }
        if (count <= 0 || byte == '\n' || byte == '\r') break;
    }
}

void console_set_clipboard(const char* text, size_t length) {
    // The limit counts the bytes before encoding, and a longer text is dropped whole, not cut. The
    // isatty test keeps the sequence out of redirected output.
    if (!text || length > OSC52_LIMIT || !isatty(OUTPUT)) return;
    if (!osc52_supported(std::getenv("TERM"), !terminfo_string("Ms").empty())) return;
    try {
        const std::string sequence = osc52_sequence(text, length);
        write_all(OUTPUT, sequence.data(), sequence.size());
    } catch (const std::bad_alloc&) {
        // The editor's clipboard holds the text; the terminal's goes without.
    }
}

}  // namespace pled
