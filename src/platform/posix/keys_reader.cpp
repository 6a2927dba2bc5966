#include <cstring>
#include <new>

#include "platform/posix/key_reader.h"

namespace pled {
namespace {

constexpr int QUEUE_SIZE = static_cast<int>(sizeof(KeyReader::queue) / sizeof(InputEvent));
constexpr size_t MARK_LENGTH = sizeof(PASTE_END_MARK) - 1;
constexpr size_t kKeptPasteRoom = 64 * 1024;  // a bigger paste buffer is given back after use

void push(KeyReader& reader, const InputEvent& event) {
    if (reader.queueLength == QUEUE_SIZE) return;
    reader.queue[(reader.queueStart + reader.queueLength) % QUEUE_SIZE] = event;
    ++reader.queueLength;
}

bool pop(KeyReader& reader, InputEvent* event) {
    if (reader.queueLength == 0) return false;
    *event = reader.queue[reader.queueStart];
    reader.queueStart = (reader.queueStart + 1) % QUEUE_SIZE;
    --reader.queueLength;
    return true;
}

bool queue_holds_paste(const KeyReader& reader) {
    for (int i = 0; i < reader.queueLength; ++i) {
        if (reader.queue[(reader.queueStart + i) % QUEUE_SIZE].kind == EVENT_PASTE) return true;
    }
    return false;
}

void drop_pending(KeyReader& reader, size_t count) {
    std::memmove(reader.pending, reader.pending + count, reader.pendingLength - count);
    reader.pendingLength -= count;
}

InputEvent alt_release() {
    InputEvent event{};
    event.kind = EVENT_KEY;
    event.keyDown = false;
    event.virtualKey = VK_MENU;
    return event;
}

// A digit of a character code typed with Alt, as the key map counts them:
// the digit keys (not Alt+Shift+3, which shows the line number), and the
// keypad without Num Lock, whose keys are not enhanced.
bool is_alt_digit(const InputEvent& event) {
    if (event.kind != EVENT_KEY || !event.keyDown || !(event.modifiers & MOD_ALT)) return false;
    const uint16_t key = event.virtualKey;
    if (key >= VK_0 && key <= VK_9) return !(key == VK_0 + 3 && (event.modifiers & MOD_SHIFT));
    if (event.modifiers & MOD_ENHANCED) return false;
    switch (key) {
        case VK_INSERT: case VK_END: case VK_DOWN: case VK_NEXT: case VK_LEFT:
        case VK_CLEAR: case VK_RIGHT: case VK_HOME: case VK_UP: case VK_PRIOR: case VK_MULTIPLY:
            return true;
        default:
            return false;
    }
}

// Shift and Ctrl pressed alone do not end a character code.
bool is_neutral(const InputEvent& event) {
    return event.kind == EVENT_KEY && (event.virtualKey == VK_SHIFT || event.virtualKey == VK_CONTROL);
}

// Where releases are not reported, the code typed with Alt is typed by a
// made-up Alt release before anything that is not one of its digits.
void end_alt_code(KeyReader& reader) {
    if (!reader.altCodePending) return;
    reader.altCodePending = false;
    push(reader, alt_release());
}

void give(KeyReader& reader, const InputEvent& event, int64_t now) {
    if (!reader.setup.reportsReleases) {
        if (is_alt_digit(event)) {
            reader.altCodePending = true;
            reader.altCodeDeadline = now + ALT_CODE_WAIT_MS;
        } else if (!is_neutral(event)) {
            end_alt_code(reader);
        }
    }
    push(reader, event);
}

// The Linux console tells the modifiers and locks only when asked.
void add_console_state(const KeyReader& reader, InputEvent& event) {
    if (!reader.setup.consoleState) return;
    const uint32_t state = reader.setup.consoleState(reader.setup.context);
    uint32_t held = state & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    // Byte 8 is Ctrl+H as well as Ctrl+Backspace: it stays Backspace.
    if (event.virtualKey == VK_BACK) held &= ~static_cast<uint32_t>(MOD_CTRL);
    event.modifiers = (event.modifiers & ~static_cast<uint32_t>(MOD_NUM_LOCK | MOD_CAPS_LOCK)) | held |
                      (state & (MOD_NUM_LOCK | MOD_CAPS_LOCK));
    // With Shift the console sends F1 and F2 as F11 and F12.
    if ((held & MOD_SHIFT) && (event.virtualKey == VK_F1 + 10 || event.virtualKey == VK_F1 + 11)) {
        event.virtualKey = static_cast<uint16_t>(event.virtualKey - 10);
    }
}

void give_key(KeyReader& reader, const KeyDecoding& decoding, int64_t now) {
    InputEvent event = decoding.event;
    add_console_state(reader, event);
    give(reader, event, now);
    // The further bytes of a character reported by its code point.
    for (int i = 0; i < decoding.moreLength; ++i) {
        InputEvent byte = event;
        byte.virtualKey = VK_PACKET;
        byte.character = decoding.moreText[i];
        push(reader, byte);
    }
}

void give_paste(KeyReader& reader, int64_t now) {
    if (reader.paste.empty()) return;
    reader.given.swap(reader.paste);
    reader.paste.clear();
    InputEvent event{};
    event.kind = EVENT_PASTE;
    event.text = reader.given.data();
    event.length = static_cast<int>(reader.given.size());
    give(reader, event, now);
}

void collect(KeyReader& reader, size_t count) {
    if (!reader.pasteOverflow) {
        try {
            reader.paste.append(reinterpret_cast<const char*>(reader.pending), count);
        } catch (const std::bad_alloc&) {
            // What came so far is typed; the rest is lost rather than typed as keys.
            reader.pasteOverflow = true;
        }
    }
    drop_pending(reader, count);
}

// Moves the pending bytes of a paste into it, up to its end mark.
void take_paste(KeyReader& reader, int64_t now) {
    const uint8_t* mark = reinterpret_cast<const uint8_t*>(PASTE_END_MARK);
    size_t end = reader.pendingLength;
    size_t kept = 0;
    bool ended = false;
    for (size_t i = 0; i < reader.pendingLength; ++i) {
        if (reader.pending[i] != mark[0]) continue;
        const size_t available = reader.pendingLength - i;
        const size_t compared = available < MARK_LENGTH ? available : MARK_LENGTH;
        if (std::memcmp(reader.pending + i, mark, compared) != 0) continue;
        end = i;
        if (compared == MARK_LENGTH) {
            ended = true;
        } else {
            kept = available;  // perhaps the start of the mark: wait for the rest
        }
        break;
    }
    size_t count = end;
    if (!ended && kept == 0) count = reader.pendingLength;
    if (reader.paste.size() + count > PASTE_PIECE_LIMIT) count = PASTE_PIECE_LIMIT - reader.paste.size();
    collect(reader, count);
    if (reader.paste.size() >= PASTE_PIECE_LIMIT) {
        give_paste(reader, now);
        return;
    }
    if (!ended) return;
    drop_pending(reader, MARK_LENGTH);
    reader.inPaste = false;
    reader.pasteOverflow = false;
    give_paste(reader, now);
}

// Drops the pending bytes of a string up to its end. A string that has not
// ended by its deadline, or has reached its limit, is over: what follows is
// decoded as keys.
void take_string(KeyReader& reader, int64_t now) {
    if (now >= reader.stringDeadline) {
        reader.inString = false;
        return;
    }
    const StringScan scan = scan_control_string(reader.pending, reader.pendingLength, reader.stringTaken);
    drop_pending(reader, scan.consumed);
    reader.stringTaken += scan.consumed;
    if (scan.ended) reader.inString = false;
}

void begin_string(KeyReader& reader, const KeyDecoding& decoding, int64_t now) {
    reader.inString = true;
    reader.stringTaken = static_cast<size_t>(decoding.value);
    reader.stringDeadline = now + SEQUENCE_WAIT_MS;
}

int64_t earliest(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

ReadStep waiting(const KeyReader& reader, int64_t wakeAt) {
    return ReadStep{false, earliest(wakeAt, reader.altCodePending ? reader.altCodeDeadline : -1)};
}

}  // namespace

void key_reader_start(KeyReader& reader, const KeyReaderSetup& setup) {
    reader.pendingLength = 0;
    reader.queueStart = reader.queueLength = 0;
    reader.altCodePending = false;
    reader.inPaste = false;
    reader.pasteOverflow = false;
    reader.inString = false;
    reader.paste.clear();
    reader.given.clear();
    reader.keyboardFlagsAnswer = -1;
    reader.deviceAnswered = false;
    reader.setup = setup;
}

void key_reader_setup(KeyReader& reader, const KeyReaderSetup& setup) { reader.setup = setup; }

size_t key_reader_room(const KeyReader& reader) { return sizeof reader.pending - reader.pendingLength; }

void key_reader_feed(KeyReader& reader, const uint8_t* bytes, size_t length, int64_t now) {
    const size_t room = key_reader_room(reader);
    if (length > room) length = room;
    std::memcpy(reader.pending + reader.pendingLength, bytes, length);
    reader.pendingLength += length;
    if (length) reader.lastBytesAt = now;
}

void key_reader_take_answers(KeyReader& reader) {
    size_t position = 0;
    while (position < reader.pendingLength) {
        const KeyDecoding decoding =
            decode_key(reader.pending + position, reader.pendingLength - position, false, reader.setup.mode);
        if (decoding.kind == DECODED_INCOMPLETE || decoding.kind == DECODED_PASTE_BEGIN ||
            decoding.kind == DECODED_STRING_OPEN) {
            return;
        }
        if (decoding.kind == DECODED_KEYBOARD_FLAGS || decoding.kind == DECODED_DEVICE_ATTRIBUTES) {
            if (decoding.kind == DECODED_KEYBOARD_FLAGS) reader.keyboardFlagsAnswer = decoding.value;
            if (decoding.kind == DECODED_DEVICE_ATTRIBUTES) reader.deviceAnswered = true;
            std::memmove(reader.pending + position, reader.pending + position + decoding.consumed,
                         reader.pendingLength - position - decoding.consumed);
            reader.pendingLength -= decoding.consumed;
            continue;
        }
        position += decoding.consumed;
    }
}

ReadStep key_reader_next(KeyReader& reader, int64_t now, InputEvent* event) {
    // The text of the paste given last is done with, unless that paste is
    // still waiting behind the Alt release that goes before it.
    if (!queue_holds_paste(reader)) {
        if (reader.given.capacity() > kKeptPasteRoom) {
            std::string().swap(reader.given);
        } else {
            reader.given.clear();
        }
    }
    for (;;) {
        if (pop(reader, event)) return ReadStep{true, -1};
        if (reader.inPaste) {
            take_paste(reader, now);
            if (reader.queueLength || !reader.inPaste) continue;
            return waiting(reader, -1);
        }
        if (reader.inString) {
            take_string(reader, now);
            if (reader.inString) return waiting(reader, reader.stringDeadline);
            continue;
        }
        if (reader.pendingLength == 0) break;
        KeyDecoding decoding = decode_key(reader.pending, reader.pendingLength, false, reader.setup.mode);
        if (decoding.kind == DECODED_INCOMPLETE) {
            // The start of a sequence: its rest follows soon or not at all.
            const int64_t deadline =
                reader.lastBytesAt + (decoding.escapeWait ? reader.setup.escapeWaitMs : decoding.wait);
            if (now < deadline && key_reader_room(reader) > 0) return waiting(reader, deadline);
            decoding = decode_key(reader.pending, reader.pendingLength, true, reader.setup.mode);
        }
        drop_pending(reader, decoding.consumed);
        switch (decoding.kind) {
            case DECODED_KEY: give_key(reader, decoding, now); break;
            case DECODED_PASTE_BEGIN:
                end_alt_code(reader);
                reader.inPaste = true;
                reader.paste.clear();
                break;
            case DECODED_KEYBOARD_FLAGS: reader.keyboardFlagsAnswer = decoding.value; break;
            case DECODED_DEVICE_ATTRIBUTES: reader.deviceAnswered = true; break;
            case DECODED_STRING_OPEN: begin_string(reader, decoding, now); break;
            default: break;  // dropped whole
        }
    }
    if (reader.altCodePending && now >= reader.altCodeDeadline) {
        end_alt_code(reader);
        pop(reader, event);
        return ReadStep{true, -1};
    }
    return waiting(reader, -1);
}

}  // namespace pled
