#pragma once
// The limits every rule of the editor is written against. pled32 and pled16 are
// the same sources; the DOS build selects the smaller set.

namespace pled {

#if defined(PLED16)
inline constexpr int MAX_LINE = 999;           // longest text of a line or the command line
inline constexpr int HISTORY_SLOTS = 20;       // command recall ring and line history
inline constexpr int MAX_NAME = 715;           // longest normalised file name or pattern
inline constexpr int MAX_DIRECTORY = 80;       // current-directory text
#else
inline constexpr int MAX_LINE = 8099;
inline constexpr int HISTORY_SLOTS = 50;
inline constexpr int MAX_NAME = 8062;
inline constexpr int MAX_DIRECTORY = 260;
#endif

inline constexpr int LINE_BUFFER = MAX_LINE + 1;       // 8100: a line buffer, also the read chunk
inline constexpr int EDIT_BUFFER_SIZE = MAX_LINE + 3;  // 8102: a ring item's edit buffer
inline constexpr int WORK_BUFFER_SIZE = MAX_LINE + 5;  // 8104: command line, read and scratch buffers
inline constexpr int READ_CHUNK = LINE_BUFFER;         // bytes of one read while loading
inline constexpr int PREFIX_WIDTH = 7;                 // columns of the prefix area
inline constexpr int TAB_STOP = 8;                     // a tab of a file or a paste goes to the next multiple
// A label operand is kept up to one character more than a label holds, so
// that a longer operand can never match.
inline constexpr int LABEL_OPERAND_SIZE = 9;
inline constexpr unsigned DEFAULT_FILE_SIZE_LIMIT = 5000000;

}  // namespace pled
