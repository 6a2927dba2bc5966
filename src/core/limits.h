#pragma once
// The limits every rule of the editor is written against. pled32 and pled16 are
// the same sources; each program selects its set when it is compiled (pled16
// with PLED16 defined). Where the DOS program also behaves otherwise, the one
// place of that rule asks DOS_PROGRAM; nothing else asks which program it is.

namespace pled {

#if defined(PLED16)
inline constexpr bool DOS_PROGRAM = true;
inline constexpr int MAX_LINE = 999;           // longest text of a line or the command line
inline constexpr int HISTORY_SLOTS = 20;       // command recall ring and line history
inline constexpr int MAX_NAME = 715;           // longest normalised file name or pattern
inline constexpr int MAX_DIRECTORY = 80;       // current-directory text
// The longest name or pattern a directory listing takes: its row is built
// in a work area of 287 bytes, the path from column 29 up to column 156.
inline constexpr int MAX_LISTED_NAME = 129;
// A file-list row shows the size in this many columns, and sorts by this
// many characters of the path.
inline constexpr int ROW_SIZE_WIDTH = 7;
inline constexpr int ROW_SORTED_PATH_WIDTH = 80;
// The journal of an item's changes grows by blocks of this many bytes, each
// holding whole records (the largest: a line's old and new text).
inline constexpr unsigned JOURNAL_BLOCK = 16u << 10;
#else
inline constexpr bool DOS_PROGRAM = false;
inline constexpr int MAX_LINE = 8099;
inline constexpr int HISTORY_SLOTS = 50;
inline constexpr int MAX_NAME = 8062;
inline constexpr int MAX_DIRECTORY = 260;
inline constexpr int MAX_LISTED_NAME = MAX_NAME;
inline constexpr int ROW_SIZE_WIDTH = 8;
inline constexpr int ROW_SORTED_PATH_WIDTH = 260;
inline constexpr unsigned JOURNAL_BLOCK = 1u << 20;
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
// The most lines a file is read into: an item's count of lines stays in an
// int, with room to spare for the lines added while it is edited.
inline constexpr long MAX_LOADED_LINES = 2000000000L;

// The columns of a file-list row: 0 the type, 1-3 the attributes, then the
// size, a blank, the date and time (16 columns), a blank, and the path.
inline constexpr int ROW_SIZE_COLUMN = 4;
inline constexpr int ROW_TIME_COLUMN = ROW_SIZE_COLUMN + ROW_SIZE_WIDTH + 1;  // 13 (pled16: 12)
inline constexpr int ROW_TIME_WIDTH = 16;
inline constexpr int ROW_PATH_COLUMN = ROW_TIME_COLUMN + ROW_TIME_WIDTH + 1;  // 30 (pled16: 29)

}  // namespace pled
