#include "platform/posix/keys.h"

namespace pled {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;

struct PunctuationKey {
    char plain;
    char shifted;
    uint16_t virtualKey;
};

// The punctuation keys of the US layout.
constexpr PunctuationKey kPunctuation[] = {
    {';', ':', VK_OEM_1},      {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS},  {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},      {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},      {'\'', '"', VK_OEM_7},
};

// Shift with the digit keys 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

constexpr InputEvent key_event(uint16_t virtualKey, uint8_t character, uint32_t modifiers) {
    InputEvent event{};
    event.kind = EVENT_KEY;
    event.keyDown = true;
    event.virtualKey = virtualKey;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

KeyDecoding result(size_t consumed, DecodedKind kind) {
    KeyDecoding decoding{};
    decoding.consumed = consumed;
    decoding.kind = kind;
    return decoding;
}

KeyDecoding found(size_t consumed, InputEvent event) {
    KeyDecoding decoding = result(consumed, DECODED_KEY);
    decoding.event = event;
    return decoding;
}

KeyDecoding dropped(size_t consumed) { return result(consumed, DECODED_DROPPED); }
KeyDecoding incomplete(int wait) {
    KeyDecoding decoding = result(0, DECODED_INCOMPLETE);
    decoding.wait = wait;
    return decoding;
}
// The wait of a lone ESC, which the user may set (ESCDELAY).
KeyDecoding incomplete_escape() {
    KeyDecoding decoding = incomplete(ESCAPE_WAIT_MS);
    decoding.escapeWait = true;
    return decoding;
}

// The key of one byte as a terminal in raw mode sends it. Byte 8 is
// Backspace too: it is also Ctrl+H, and the line that Ctrl+Backspace
// deletes must not go for a Ctrl+H.
InputEvent key_of_byte(uint8_t byte) {
    switch (byte) {
        case 13: return key_event(VK_RETURN, 13, 0);
        case 10: return key_event(VK_RETURN, 10, MOD_LEFT_CTRL);
        case 9: return key_event(VK_TAB, 9, 0);
        case 8:
        case 127: return key_event(VK_BACK, 8, 0);
        case ESC: return key_event(VK_ESCAPE, ESC, 0);
        case 0: return key_event(VK_SPACE, 0, MOD_LEFT_CTRL);
        case 28: return key_event(VK_OEM_5, 28, MOD_LEFT_CTRL);
        case 29: return key_event(VK_OEM_6, 29, MOD_LEFT_CTRL);
        case 30: return key_event('6', 30, MOD_LEFT_CTRL | MOD_SHIFT);
        case 31: return key_event(VK_OEM_MINUS, 31, MOD_LEFT_CTRL | MOD_SHIFT);
        case ' ': return key_event(VK_SPACE, ' ', 0);
        default: break;
    }
    if (byte < 27) return key_event(static_cast<uint16_t>(VK_A + byte - 1), byte, MOD_LEFT_CTRL);
    if (byte >= 'a' && byte <= 'z') return key_event(static_cast<uint16_t>(byte - 'a' + VK_A), byte, 0);
    if (byte >= 'A' && byte <= 'Z') return key_event(byte, byte, MOD_SHIFT);
    if (byte >= '0' && byte <= '9') return key_event(byte, byte, 0);
    if (byte >= 0x80) return key_event(VK_PACKET, byte, 0);
    for (int digit = 0; digit < 10; ++digit) {
        if (kShiftedDigits[digit] == byte) return key_event(static_cast<uint16_t>('0' + digit), byte, MOD_SHIFT);
    }
    for (const PunctuationKey& key : kPunctuation) {
        if (key.plain == byte) return key_event(key.virtualKey, byte, 0);
        if (key.shifted == byte) return key_event(key.virtualKey, byte, MOD_SHIFT);
    }
    return key_event(0, byte, 0);
}

// ---- modifiers ---------------------------------------------------------------------------

struct Modifiers {
    uint32_t bits;
    bool foreign;  // Super or Hyper held: a chord of the desktop, not the editor's
};

// The modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, then Meta 8 in the
// xterm family; with the keyboard protocol 8 and 16 are Super and Hyper, 32
// Meta, and the lock state follows in 64 (Caps Lock) and 128 (Num Lock).
Modifiers modifiers_of(int parameter, const KeyboardMode& mode) {
    Modifiers modifiers{0, false};
    if (parameter < 2) return modifiers;
    const int bits = parameter - 1;
    if (bits & 1) modifiers.bits |= MOD_SHIFT;
    if (bits & 2) modifiers.bits |= MOD_LEFT_ALT;
    if (bits & 4) modifiers.bits |= MOD_LEFT_CTRL;
    if (!mode.keyboardFlags) {
        if (bits & 8) modifiers.bits |= MOD_LEFT_ALT;
        return modifiers;
    }
    if (bits & (8 | 16)) modifiers.foreign = true;
    if (bits & 32) modifiers.bits |= MOD_LEFT_ALT;
    if (bits & 64) modifiers.bits |= MOD_CAPS_LOCK;
    if (bits & 128) modifiers.bits |= MOD_NUM_LOCK;
    return modifiers;
}

// Num Lock of a keypad key: as the terminal reports it, else taken as on.
uint32_t keypad_num_lock(uint32_t modifiers, const KeyboardMode& mode) {
    if (mode.keyboardFlags & KEYBOARD_ALL_KEYS) return modifiers;
    return modifiers | MOD_NUM_LOCK;
}

// ---- parameters --------------------------------------------------------------------------

constexpr int ABSENT = -1;
constexpr int FIELDS = 4;
constexpr int PARTS = 6;   // sub-parameters after ':'

struct Parameters {
    int values[FIELDS][PARTS];
    uint8_t marker;   // a private marker ('<' to '?') before the parameters, else 0
    bool malformed;
};

int value_of(const Parameters& parameters, int field, int part, int fallback) {
    const int value = parameters.values[field][part];
    return value == ABSENT ? fallback : value;
}

Parameters parse_parameters(const uint8_t* bytes, size_t length) {
    Parameters parameters{};
    for (auto& field : parameters.values) {
        for (int& value : field) value = ABSENT;
    }
    size_t i = 0;
    if (length && bytes[0] >= '<' && bytes[0] <= '?') parameters.marker = bytes[i++];
    int field = 0;
    int part = 0;
    for (; i < length; ++i) {
        const uint8_t byte = bytes[i];
        if (byte == ';') {
            ++field;
            part = 0;
        } else if (byte == ':') {
            ++part;
        } else if (byte >= '0' && byte <= '9') {
            if (field >= FIELDS || part >= PARTS) continue;
            int& value = parameters.values[field][part];
            if (value == ABSENT) value = 0;
            if (value < 10000000) value = value * 10 + (byte - '0');
        } else {
            parameters.malformed = true;  // a marker in the middle
        }
    }
    return parameters;
}

// The event type of the keyboard protocol (1 press, 2 repeat, 3 release)
// after the modifiers.
void apply_event_type(const Parameters& parameters, InputEvent* event) {
    if (value_of(parameters, 1, 1, 1) == 3) event->keyDown = false;
}

// ---- keys of the xterm family --------------------------------------------------------------

// Keys of the cursor block count as enhanced keys, as on the PC keyboard, so
// that Alt with them is not taken for Alt with the keypad digits.
constexpr InputEvent cursor_key(uint16_t virtualKey, uint32_t modifiers) {
    return key_event(virtualKey, 0, modifiers | MOD_ENHANCED);
}

constexpr InputEvent function_key(int number, uint32_t modifiers) {
    return key_event(static_cast<uint16_t>(VK_F1 + number - 1), 0, modifiers);
}

// The key of a final letter that xterm sends after CSI or SS3.
bool letter_key(uint8_t final, uint32_t modifiers, InputEvent* event) {
    switch (final) {
        case 'A': *event = cursor_key(VK_UP, modifiers); return true;
        case 'B': *event = cursor_key(VK_DOWN, modifiers); return true;
        case 'C': *event = cursor_key(VK_RIGHT, modifiers); return true;
        case 'D': *event = cursor_key(VK_LEFT, modifiers); return true;
        case 'H': *event = cursor_key(VK_HOME, modifiers); return true;
        case 'F': *event = cursor_key(VK_END, modifiers); return true;
        case 'E':  // keypad 5 without Num Lock; the Linux console sends G
        case 'G': *event = key_event(VK_CLEAR, 0, modifiers); return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': *event = function_key(final - 'P' + 1, modifiers); return true;
        default: return false;
    }
}

// The key of "CSI n ~".
bool tilde_key(int number, uint32_t modifiers, InputEvent* event) {
    switch (number) {
        case 1:
        case 7: *event = cursor_key(VK_HOME, modifiers); return true;
        case 2: *event = cursor_key(VK_INSERT, modifiers); return true;
        case 3: *event = cursor_key(VK_DELETE, modifiers); return true;
        case 4:
        case 8: *event = cursor_key(VK_END, modifiers); return true;
        case 5: *event = cursor_key(VK_PRIOR, modifiers); return true;
        case 6: *event = cursor_key(VK_NEXT, modifiers); return true;
        default: break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24. The Linux
    // console and rxvt send Shift+F3 to Shift+F10 as the keys F13 to F20,
    // 25 and 26, 28 and 29, 31 to 34.
    struct Range {
        int first, last, key;
        bool shift;
    };
    constexpr Range kRanges[] = {
        {11, 15, 1, false}, {17, 21, 6, false}, {23, 24, 11, false},
        {25, 26, 3, true},  {28, 29, 5, true},  {31, 34, 7, true},
    };
    for (const Range& range : kRanges) {
        if (number >= range.first && number <= range.last) {
            *event = function_key(range.key + number - range.first, modifiers | (range.shift ? uint32_t{MOD_SHIFT} : 0u));
            return true;
        }
    }
    return false;
}

// The keypad in application mode: ESC O and a letter from j to y.
bool keypad_key(uint8_t final, uint32_t modifiers, InputEvent* event) {
    if (final >= 'p' && final <= 'y') {
        *event = key_event(static_cast<uint16_t>(VK_NUMPAD0 + final - 'p'), static_cast<uint8_t>('0' + final - 'p'),
                           modifiers);
        return true;
    }
    switch (final) {
        case 'j': *event = key_event(VK_MULTIPLY, '*', modifiers); return true;
        case 'k': *event = key_event(VK_ADD, '+', modifiers); return true;
        case 'l': *event = key_event(VK_SEPARATOR, ',', modifiers); return true;
        case 'm': *event = key_event(VK_SUBTRACT, '-', modifiers); return true;
        case 'n': *event = key_event(VK_DECIMAL, '.', modifiers); return true;
        case 'o': *event = key_event(VK_DIVIDE, '/', modifiers | MOD_ENHANCED); return true;
        case 'X': *event = key_event(VK_PACKET, '=', modifiers); return true;  // keypad = (no PC key)
        default: return false;
    }
}

// ---- keys reported by their code point -------------------------------------------------------

// The keys of the keyboard protocol that have no character, from 57344 on.
struct FunctionalKey {
    int code;
    uint16_t virtualKey;
    uint8_t character;
    uint8_t flags;
};
constexpr uint8_t ENHANCED = 1;
constexpr uint8_t KEYPAD = 2;   // takes Num Lock

constexpr FunctionalKey kFunctionalKeys[] = {
    {57358, VK_CAPITAL, 0, 0},     {57359, 145, 0, 0},            {57360, 144, 0, 0},
    {57361, 44, 0, ENHANCED},      {57362, VK_PAUSE, 0, 0},       {57363, 93, 0, ENHANCED},
    {57409, VK_DECIMAL, '.', KEYPAD}, {57410, VK_DIVIDE, '/', KEYPAD | ENHANCED},
    {57411, VK_MULTIPLY, '*', KEYPAD}, {57412, VK_SUBTRACT, '-', KEYPAD}, {57413, VK_ADD, '+', KEYPAD},
    {57414, VK_RETURN, 13, ENHANCED}, {57415, VK_PACKET, '=', KEYPAD}, {57416, VK_SEPARATOR, ',', KEYPAD},
    // the keypad's cursor keys: the PC's non-enhanced keys
    {57417, VK_LEFT, 0, 0},        {57418, VK_RIGHT, 0, 0},       {57419, VK_UP, 0, 0},
    {57420, VK_DOWN, 0, 0},        {57421, VK_PRIOR, 0, 0},       {57422, VK_NEXT, 0, 0},
    {57423, VK_HOME, 0, 0},        {57424, VK_END, 0, 0},         {57425, VK_INSERT, 0, 0},
    {57426, VK_DELETE, 0, 0},      {57427, VK_CLEAR, 0, 0},
    // the modifier keys alone; Meta is taken for Alt
    {57441, VK_SHIFT, 0, 0},       {57442, VK_CONTROL, 0, 0},     {57443, VK_MENU, 0, 0},
    {57446, VK_MENU, 0, 0},        {57447, VK_SHIFT, 0, 0},       {57448, VK_CONTROL, 0, ENHANCED},
    {57449, VK_MENU, 0, ENHANCED}, {57452, VK_MENU, 0, ENHANCED},
};

constexpr int KP_0 = 57399;
constexpr int KP_9 = 57408;
constexpr int F13 = 57376;
constexpr int F24 = 57387;

bool functional_key(int code, uint32_t modifiers, const KeyboardMode& mode, InputEvent* event) {
    if (code >= KP_0 && code <= KP_9) {
        const int digit = code - KP_0;
        *event = key_event(static_cast<uint16_t>(VK_NUMPAD0 + digit), static_cast<uint8_t>('0' + digit),
                           modifiers | MOD_NUM_LOCK);
        return true;
    }
    if (code >= F13 && code <= F24) {
        *event = key_event(static_cast<uint16_t>(VK_F13 + code - F13), 0, modifiers);
        return true;
    }
    for (const FunctionalKey& key : kFunctionalKeys) {
        if (key.code != code) continue;
        uint32_t bits = modifiers | ((key.flags & ENHANCED) ? uint32_t{MOD_ENHANCED} : 0u);
        if (key.flags & KEYPAD) bits = keypad_num_lock(bits, mode);
        *event = key_event(key.virtualKey, key.character, bits);
        return true;
    }
    return false;
}

bool is_unshifted_form(int code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return true;
    for (const PunctuationKey& key : kPunctuation) {
        if (key.plain == code) return true;
    }
    return false;
}

// What Shift makes of a character on the US layout.
int us_shifted(int code) {
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    if (code >= '0' && code <= '9') return kShiftedDigits[code - '0'];
    for (const PunctuationKey& key : kPunctuation) {
        if (key.plain == code) return key.shifted;
    }
    return code;
}

// The character Ctrl gives with a key, as on the PC console.
uint8_t control_character(int code) {
    if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - 'a' + 1);
    if (code >= 'A' && code <= 'Z') return static_cast<uint8_t>(code - 'A' + 1);
    switch (code) {
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        case '^': return 30;
        case '_': return 31;
        default: return 0;
    }
}

int utf8_encode(int code, uint8_t* out) {
    if (code < 0x80) {
        out[0] = static_cast<uint8_t>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (code >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 4;
}

bool is_character(int code) {
    return code >= 0x20 && code != 0x7F && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
           !(code >= 0x80 && code < 0xA0);
}

// The bytes a key types: its text, first byte as the event's character.
// False when a code point is not a character.
bool set_text(KeyDecoding* decoding, const int* codes, int count) {
    uint8_t bytes[4 * PARTS];
    int length = 0;
    for (int i = 0; i < count; ++i) {
        if (!is_character(codes[i])) return false;
        length += utf8_encode(codes[i], bytes + length);
    }
    if (length == 0 || length > 1 + static_cast<int>(sizeof decoding->moreText)) return false;
    decoding->event.character = bytes[0];
    decoding->moreLength = static_cast<uint8_t>(length - 1);
    for (int i = 1; i < length; ++i) decoding->moreText[i - 1] = bytes[i];
    return true;
}

// A key reported by its code point: "CSI code:shifted ; modifiers:type ; text u"
// (keyboard protocol, tmux) or "CSI 27 ; modifiers ; code ~" (xterm's
// modifyOtherKeys). `text` holds the code points the key types, if given.
KeyDecoding codepoint_key(size_t consumed, int code, int shiftedCode, const Modifiers& modifiers, int eventType,
                          const int* text, int textCount, const KeyboardMode& mode) {
    if (modifiers.foreign) return dropped(consumed);
    const uint32_t bits = modifiers.bits;
    const bool ctrl = bits & MOD_CTRL;
    const bool shift = bits & MOD_SHIFT;
    KeyDecoding decoding = found(consumed, InputEvent{});
    InputEvent& event = decoding.event;
    if (code >= 0xE000 && code <= 0xF8FF) {
        if (!functional_key(code, bits, mode, &event)) return dropped(consumed);
    } else if (code < 0x20 || code == 0x7F) {
        event = key_of_byte(static_cast<uint8_t>(code));
        event.modifiers |= bits;
    } else if (code < 0x80) {
        event = key_of_byte(static_cast<uint8_t>(code));
        event.modifiers = bits;
        int typed = code;
        if (shift && is_unshifted_form(code)) typed = shiftedCode > 0 ? shiftedCode : us_shifted(code);
        if (!shift && (bits & MOD_CAPS_LOCK) && code >= 'a' && code <= 'z') typed = code - 'a' + 'A';
        if (ctrl) {
            event.character = control_character(typed);
        } else if (textCount == 0 || !set_text(&decoding, text, textCount)) {
            if (!set_text(&decoding, &typed, 1)) return dropped(consumed);
        }
    } else {
        if (!is_character(code)) return dropped(consumed);
        event = key_event(VK_PACKET, 0, bits);
        const int typed = shift && shiftedCode > 0 ? shiftedCode : code;
        if ((textCount == 0 || !set_text(&decoding, text, textCount)) && !set_text(&decoding, &typed, 1)) {
            return dropped(consumed);
        }
    }
    if (eventType == 3) {
        event.keyDown = false;
        decoding.moreLength = 0;  // a release types nothing
    }
    return decoding;
}

// ---- sequences -----------------------------------------------------------------------------

KeyDecoding decode_csi_keys(size_t consumed, uint8_t final, const Parameters& parameters,
                            const KeyboardMode& mode) {
    const Modifiers modifiers = modifiers_of(value_of(parameters, 1, 0, 1), mode);
    if (modifiers.foreign) return dropped(consumed);
    InputEvent event{};
    if (final == '~') {
        const int number = value_of(parameters, 0, 0, 0);
        if (number == 200) return result(consumed, DECODED_PASTE_BEGIN);
        if (number == 27) {
            // modifyOtherKeys: the modifiers first, then the character.
            const int code = value_of(parameters, 2, 0, ABSENT);
            if (code == ABSENT) return dropped(consumed);
            return codepoint_key(consumed, code, ABSENT, modifiers, 1, nullptr, 0, mode);
        }
        if (!tilde_key(number, modifiers.bits, &event)) return dropped(consumed);
    } else if (final == 'u') {
        const int code = value_of(parameters, 0, 0, ABSENT);
        if (code == ABSENT) return dropped(consumed);
        int text[PARTS];
        int textCount = 0;
        for (int part = 0; part < PARTS; ++part) {
            const int value = parameters.values[2][part];
            if (value == ABSENT) break;
            text[textCount++] = value;
        }
        return codepoint_key(consumed, code, value_of(parameters, 0, 1, ABSENT), modifiers,
                             value_of(parameters, 1, 1, 1), text, textCount, mode);
    } else if (final == 'Z') {
        event = key_event(VK_TAB, 9, modifiers.bits | MOD_SHIFT);
    } else {
        // A letter key has no number before its modifiers but 1: anything
        // else (a cursor position report) is not a key.
        const int number = value_of(parameters, 0, 0, 1);
        if (number != 1 || !letter_key(final, modifiers.bits, &event)) return dropped(consumed);
    }
    apply_event_type(parameters, &event);
    return found(consumed, event);
}

// ESC before a key is how terminals send it with Alt held.
KeyDecoding alt_chord(uint8_t byte) {
    InputEvent event = key_of_byte(byte);
    event.modifiers |= MOD_LEFT_ALT;
    return found(2, event);
}

bool is_final(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The body of a CSI or SS3 from `start`: parameter bytes (0x30 to 0x3F) and
// intermediate bytes (0x20 to 0x2F), up to the first byte that is neither.
// Parameter bytes after intermediate ones are still part of the body, so
// that such a sequence goes whole.
struct SequenceBody {
    size_t parameterEnd;   // the end of the parameter bytes before any intermediate
    size_t end;            // the first byte after the body: the final byte, if it is one
};

SequenceBody scan_body(const uint8_t* bytes, size_t length, size_t start) {
    SequenceBody body{start, start};
    bool intermediates = false;
    size_t i = start;
    for (; i < length; ++i) {
        const uint8_t byte = bytes[i];
        if (byte >= 0x30 && byte <= 0x3F) {
            if (!intermediates) body.parameterEnd = i + 1;
        } else if (byte >= 0x20 && byte <= 0x2F) {
            intermediates = true;
        } else {
            break;
        }
    }
    body.end = i;
    return body;
}

// ESC [ ...: parameters, intermediates, one final byte.
KeyDecoding decode_csi(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode) {
    // ESC [ alone is also what Alt with [ sends; it may also be the start of
    // a paste mark whose rest is on its way.
    if (length == 2) return complete ? alt_chord('[') : incomplete(SEQUENCE_WAIT_MS);
    // The Linux console sends F1-F5 as ESC [ [ A to ESC [ [ E.
    if (bytes[2] == '[') {
        if (length < 4) return complete ? dropped(length) : incomplete(SEQUENCE_WAIT_MS);
        if (bytes[3] >= 'A' && bytes[3] <= 'E') return found(4, function_key(bytes[3] - 'A' + 1, 0));
        if (bytes[3] < 0x20 || bytes[3] > 0x7E) return dropped(3);
        return dropped(4);
    }
    const SequenceBody body = scan_body(bytes, length, 2);
    if (body.end == length) return complete ? dropped(length) : incomplete(SEQUENCE_WAIT_MS);
    // A byte that cannot be part of a sequence: right after ESC [ it shows
    // that the two were Alt with [; later it ends the sequence malformed.
    // The byte itself (perhaps the ESC of the next key) is read again.
    if (!is_final(bytes[body.end])) return body.end == 2 ? alt_chord('[') : dropped(body.end);
    const uint8_t final = bytes[body.end];
    const size_t consumed = body.end + 1;
    if (body.end != body.parameterEnd) return dropped(consumed);  // no key has intermediates
    const Parameters parameters = parse_parameters(bytes + 2, body.parameterEnd - 2);
    if (parameters.malformed) return dropped(consumed);
    if (parameters.marker == '?') {
        // The answers to the queries of the start.
        if (final == 'u') {
            KeyDecoding answer = result(consumed, DECODED_KEYBOARD_FLAGS);
            answer.value = value_of(parameters, 0, 0, 0);
            return answer;
        }
        if (final == 'c') return result(consumed, DECODED_DEVICE_ATTRIBUTES);
        return dropped(consumed);
    }
    if (parameters.marker) return dropped(consumed);
    return decode_csi_keys(consumed, final, parameters, mode);
}

// ESC O, an optional modifier number (older xterms), one final byte.
KeyDecoding decode_ss3(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode) {
    // ESC O alone is also what Alt with Shift and O sends.
    if (length == 2) return complete ? alt_chord('O') : incomplete_escape();
    const SequenceBody body = scan_body(bytes, length, 2);
    if (body.end == length) return complete ? dropped(length) : incomplete(SEQUENCE_WAIT_MS);
    if (!is_final(bytes[body.end])) return body.end == 2 ? alt_chord('O') : dropped(body.end);
    const uint8_t final = bytes[body.end];
    const size_t consumed = body.end + 1;
    // Only a modifier number may stand before the final byte; more
    // parameters or intermediates make no key.
    int modifier = 0;
    for (size_t i = 2; i < body.end; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return dropped(consumed);
        if (modifier < 1000) modifier = modifier * 10 + (bytes[i] - '0');
    }
    const uint32_t modifiers = modifiers_of(modifier, KeyboardMode{}).bits;
    InputEvent event{};
    if (letter_key(final, modifiers, &event)) return found(consumed, event);
    if (final == 'M') return found(consumed, key_event(VK_RETURN, 13, modifiers | MOD_ENHANCED));  // keypad Enter
    if (keypad_key(final, modifiers, &event)) {
        event.modifiers = keypad_num_lock(event.modifiers, mode);
        return found(consumed, event);
    }
    return dropped(consumed);
}

KeyDecoding decode_sequence(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode) {
    if (bytes[1] == '[') return decode_csi(bytes, length, complete, mode);
    return decode_ss3(bytes, length, complete, mode);
}

// The introducers of the strings a terminal may send: OSC, DCS, APC, PM, SOS.
bool is_string_introducer(uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// ESC and a string's introducer, then the string, which is dropped whole.
// Alone, or before a byte that cannot begin a string, the two are Alt with
// the introducer's character.
KeyDecoding decode_string(const uint8_t* bytes, size_t length, bool complete) {
    if (length == 2) return complete ? alt_chord(bytes[1]) : incomplete_escape();
    const StringScan scan = scan_control_string(bytes + 2, length - 2, 0);
    if (scan.consumed == 0) {
        // ESC at the end: wait to see whether it ends an empty string.
        if (!scan.ended && !complete) return incomplete_escape();
        return alt_chord(bytes[1]);
    }
    if (scan.ended || complete) return dropped(2 + scan.consumed);
    KeyDecoding open = result(2 + scan.consumed, DECODED_STRING_OPEN);
    open.value = static_cast<int>(scan.consumed);
    return open;
}

// ESC before a UTF-8 character is Alt with that character: one key whose
// text is the whole character, so that none of its bytes is typed alone.
KeyDecoding decode_alt_utf8(const uint8_t* bytes, size_t length, bool complete) {
    const uint8_t lead = bytes[1];
    const int count = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A byte that begins no UTF-8 character is a character of its own, as
    // it is without Alt.
    if (count == 1) return alt_chord(lead);
    int code = lead & (0x7F >> count);
    for (int k = 1; k < count; ++k) {
        const size_t at = 1 + static_cast<size_t>(k);
        if (at == length) return complete ? dropped(length) : incomplete(SEQUENCE_WAIT_MS);
        if ((bytes[at] & 0xC0) != 0x80) {
            // A lead byte alone is a character of its own; a character
            // broken off after some of its bytes is dropped.
            return k == 1 ? alt_chord(lead) : dropped(at);
        }
        code = (code << 6) | (bytes[at] & 0x3F);
    }
    const size_t consumed = 1 + static_cast<size_t>(count);
    uint8_t shortest[4];
    if (utf8_encode(code, shortest) != count) return dropped(consumed);  // an overlong form
    KeyDecoding decoding = found(consumed, key_event(VK_PACKET, 0, MOD_LEFT_ALT));
    if (!set_text(&decoding, &code, 1)) return dropped(consumed);
    return decoding;
}

}  // namespace

StringScan scan_control_string(const uint8_t* bytes, size_t length, size_t taken) {
    for (size_t i = 0; i < length; ++i) {
        if (taken + i >= CONTROL_STRING_LIMIT) return {i, true};
        const uint8_t byte = bytes[i];
        if (byte == BEL) return {i + 1, true};
        if (byte == ESC) {
            if (i + 1 == length) return {i, false};
            if (bytes[i + 1] == '\\') return {i + 2, true};
            return {i, true};
        }
        if (byte < 0x20 || byte == 0x7F) return {i, true};
    }
    return {length, false};
}

KeyDecoding decode_key(const uint8_t* bytes, size_t length, bool complete, const KeyboardMode& mode) {
    if (length == 0) return incomplete_escape();
    if (bytes[0] != ESC) return found(1, key_of_byte(bytes[0]));
    if (length == 1) return complete ? found(1, key_of_byte(ESC)) : incomplete_escape();
    if (bytes[1] == '[' || bytes[1] == 'O') return decode_sequence(bytes, length, complete, mode);
    if (is_string_introducer(bytes[1])) return decode_string(bytes, length, complete);
    if (bytes[1] >= 0x80) return decode_alt_utf8(bytes, length, complete);
    if (bytes[1] == ESC) {
        // ESC before a sequence is Alt with its key (rxvt, older xterms);
        // otherwise the first ESC is an Esc key of its own.
        if (length == 2) return complete ? found(1, key_of_byte(ESC)) : incomplete_escape();
        if (bytes[2] != '[' && bytes[2] != 'O') return found(1, key_of_byte(ESC));
        KeyDecoding inner = decode_sequence(bytes + 1, length - 1, complete, mode);
        if (inner.kind == DECODED_INCOMPLETE) return inner;
        inner.consumed += 1;
        if (inner.kind == DECODED_KEY) inner.event.modifiers |= MOD_LEFT_ALT;
        return inner;
    }
    return alt_chord(bytes[1]);
}

char us_key_character(uint16_t virtualKey) {
    if (virtualKey >= VK_A && virtualKey <= VK_Z) return static_cast<char>('a' + virtualKey - VK_A);
    if (virtualKey >= VK_0 && virtualKey <= VK_9) return static_cast<char>(virtualKey);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        return static_cast<char>('0' + virtualKey - VK_NUMPAD0);
    }
    for (const PunctuationKey& key : kPunctuation) {
        if (key.virtualKey == virtualKey) return key.plain;
    }
    switch (virtualKey) {
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 27;
        case VK_SPACE: return ' ';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_102: return '\\';
        default: return 0;
    }
}

}  // namespace pled
