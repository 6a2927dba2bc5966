#pragma once
// The bytes keys send, as an xterm sends them, and the same keys in the
// keyboard protocol's form.

#include <string>

namespace pled::e2e::keys {

inline const std::string UP = "\x1b[A";
inline const std::string DOWN = "\x1b[B";
inline const std::string RIGHT = "\x1b[C";
inline const std::string LEFT = "\x1b[D";
inline const std::string HOME = "\x1b[H";
inline const std::string SHIFT_HOME = "\x1b[1;2H";
inline const std::string END = "\x1b[F";
inline const std::string INSERT = "\x1b[2~";
inline const std::string PGUP = "\x1b[5~";
inline const std::string PGDN = "\x1b[6~";
inline const std::string SHIFT_PGDN = "\x1b[6;2~";
inline const std::string CTRL_PGUP = "\x1b[5;5~";
inline const std::string CTRL_PGDN = "\x1b[6;5~";
inline const std::string ENTER = "\r";
inline const std::string TAB = "\t";
inline const std::string ESC = "\x1b";
inline const std::string F1 = "\x1bOP";
inline const std::string SHIFT_F1 = "\x1b[1;2P";
inline const std::string CTRL_F1 = "\x1b[1;5P";
inline const std::string F2 = "\x1bOQ";
inline const std::string F3 = "\x1bOR";
inline const std::string SHIFT_F3 = "\x1b[1;2R";
inline const std::string CTRL_F3 = "\x1b[1;5R";
inline const std::string CTRL_SHIFT_F3 = "\x1b[1;6R";
inline const std::string F5 = "\x1b[15~";
inline const std::string F9 = "\x1b[20~";
inline const std::string F10 = "\x1b[21~";
inline const std::string ALT_UP = "\x1b[1;3A";
inline const std::string ALT_DOWN = "\x1b[1;3B";

inline std::string alt(char key) { return std::string("\x1b") + key; }

// The keyboard protocol: CSI code ; modifiers[:event] u.
inline std::string protocol_key(int code, int modifiers = 1, bool release = false) {
    std::string sequence = "\x1b[" + std::to_string(code);
    if (modifiers != 1 || release) sequence += ";" + std::to_string(modifiers);
    if (release) sequence += ":3";
    return sequence + "u";
}
inline constexpr int PROTOCOL_LEFT_ALT = 57443;
inline constexpr int PROTOCOL_KEYPAD_RIGHT = 57418;  // the keypad's 6 without Num Lock
inline constexpr int PROTOCOL_KEYPAD_BEGIN = 57427;  // the keypad's 5 without Num Lock
inline constexpr int PROTOCOL_KEYPAD_6 = 57405;
inline constexpr int PROTOCOL_ALT = 3;               // 1 + Alt
inline constexpr int PROTOCOL_ALT_NUM_LOCK = 131;    // 1 + Alt + Num Lock

}  // namespace pled::e2e::keys
