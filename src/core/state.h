#pragma once
// The records every part of the editor works on: the one EditorState, the ring
// items (open files and file lists), their lines and prefix-area entries, and
// the rings of saved texts.

#include <cstddef>
#include <cstdint>

#include "core/limits.h"
#include "core/line_nodes.h"
#include "core/messages.h"

namespace pled {

struct LineStore;  // the block allocator of an item's lines and texts (text/store.h)
struct Journal;    // the changes of an item kept for UNDO, REDO and RECOVER (text/journal.h)

// ---- TextLine ---------------------------------------------------------------

enum LineFlags : uint32_t {
    LINE_TEXT = 0x01,
    LINE_EXCLUDED = 0x02,
    LINE_FLIST_ENTRY = 0x04,
    LINE_INFO = 0x10,
    LINE_TABS = 0x20,
    LINE_COLS = 0x40,
    LINE_TOP = 0x100,
    LINE_BOTTOM = 0x200,
};
// Lines whose flags are this or more are special lines: never saved or sorted.
inline constexpr uint32_t LINE_SPECIAL_FROM = 8;

struct LineCommand;

// A line is 16 bytes beside its text: the lines before and after it by number
// (core/line_nodes.h), and one word that holds the text's address in its low
// 48 bits (user-space addresses fit; the store refuses memory beyond them)
// and the flags in its high 16. The members below read and write those parts
// as if they were plain fields, so that `line->next`, `line->text[i]` and
// `line->flags |= LINE_EXCLUDED` mean what they always meant. What few lines
// carry beside that (a prefix entry, a number in the recovery file) lives in
// side tables of the store (text/lines.h: line_command, journal_id).
inline constexpr unsigned kLineTextBits = 48;
inline constexpr uint64_t kLineTextMask = (uint64_t{1} << kLineTextBits) - 1;
// Set when the line has a prefix entry in its store's table; not a flag
// anybody else sees.
inline constexpr uint64_t kLineCommandBit = uint64_t{1} << 63;
inline constexpr uint32_t kLineFlagMask = 0x7FFF;

class LineLink {
public:
    LineLink() = default;
    LineLink(const LineLink&) = default;
    // So that `at_end ? nullptr : line->next` reads as it would with pointers.
    LineLink(std::nullptr_t) : number_(0) {}
    // Copying a link copies the number of the line it names.
    LineLink& operator=(const LineLink& other) {
        number_ = other.number_;
        return *this;
    }
    LineLink& operator=(TextLine* line) {
        number_ = line_number_of(line);
        return *this;
    }
    operator TextLine*() const { return node_at(number_); }
    TextLine* operator->() const { return node_at(number_); }
    uint32_t number() const { return number_; }
    void set_number(uint32_t number) { number_ = number; }

private:
    uint32_t number_;
};

class LineTextField {
public:
    LineTextField() = default;
    LineTextField(const LineTextField&) = default;
    LineTextField(std::nullptr_t) : bits_(0) {}
    // Only the text is copied; the flags of the line stay.
    LineTextField& operator=(const LineTextField& other) { return *this = static_cast<char*>(other); }
    LineTextField& operator=(char* text) {
        bits_ = (bits_ & ~kLineTextMask) | (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) & kLineTextMask);
        return *this;
    }
    operator char*() const { return reinterpret_cast<char*>(static_cast<uintptr_t>(bits_ & kLineTextMask)); }
    uint64_t bits_;
};

class LineFlagsField {
public:
    LineFlagsField() = default;
    LineFlagsField(const LineFlagsField&) = default;
    // Only the flags are copied; the text of the line stays.
    LineFlagsField& operator=(const LineFlagsField& other) { return *this = static_cast<uint32_t>(other); }
    LineFlagsField& operator=(uint32_t flags) {
        bits_ = (bits_ & (kLineTextMask | kLineCommandBit)) | (static_cast<uint64_t>(flags & kLineFlagMask) << kLineTextBits);
        return *this;
    }
    operator uint32_t() const { return static_cast<uint32_t>(bits_ >> kLineTextBits) & kLineFlagMask; }
    LineFlagsField& operator|=(uint32_t flags) { return *this = static_cast<uint32_t>(*this) | flags; }
    LineFlagsField& operator&=(uint32_t flags) { return *this = static_cast<uint32_t>(*this) & flags; }
    LineFlagsField& operator^=(uint32_t flags) { return *this = static_cast<uint32_t>(*this) ^ flags; }
    uint64_t bits_;
};

struct TextLine {
    LineLink next;
    LineLink prev;
    union {
        LineTextField text;
        LineFlagsField flags;
    };

    TextLine& operator=(const TextLine& other) {
        next = other.next;
        prev = other.prev;
        text.bits_ = other.text.bits_;
        return *this;
    }

    // Sets the whole word: a text and flags, and no prefix entry (a fresh node).
    void set_text_and_flags(char* newText, uint32_t newFlags) {
        text.bits_ = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(newText)) & kLineTextMask) |
                     (static_cast<uint64_t>(newFlags & kLineFlagMask) << kLineTextBits);
    }
    bool has_line_command() const { return text.bits_ & kLineCommandBit; }
    void mark_line_command(bool has) {
        text.bits_ = has ? text.bits_ | kLineCommandBit : text.bits_ & ~kLineCommandBit;
    }
};
static_assert(sizeof(TextLine) == 16, "a line costs 16 bytes beside its text");
static_assert(sizeof(TextLine) == (size_t{1} << kNodeSizeBits));
static_assert(LINE_BOTTOM <= kLineFlagMask, "the flags fit the high bits of the text word");

// ---- LineCommand --------------------------------------------------------------

struct LineCommand {
    LineCommand* next;
    TextLine* line;
    int command;        // row of the line-command table; 0 = none
    int count;          // number typed with the command; 0 = none
    char prefixText[8]; // shown in the prefix area; 0-5 typed into, 6 and 7 blank
    char labelText[7];  // blank padded; first character '.' when the line has a label
    char entryKind;     // 'L' label, 'C' command, 0 fresh
    // The prefixText a command was last accepted with (zeros: none): while
    // the prefix area still shows it, `count` is the one read then, also
    // where the prefix area does not show the count.
    char checkedText[8];
};

// ---- HistoryNode ----------------------------------------------------------------

struct HistoryNode {
    HistoryNode* next;
    HistoryNode* prev;
    char* text;
};

// ---- LaunchRule -------------------------------------------------------------------

// A rule of SAAB= (the key is compared with the beginning of a word) or SAAE=
// (with its end) that says how SAA starts a program for a word.
struct LaunchRule {
    LaunchRule* next;
    char method;        // 'D' run as DSC does, 'R' started as RAP does
    char* key;          // upper case
    char* command;      // holds "%1%"
};

// ---- RingItem -------------------------------------------------------------------

enum ItemFlags : uint8_t {
    ITEM_PREFIX_TOUCHED = 0x01,
    ITEM_MODIFIED = 0x02,
    ITEM_MODIFIED_BEFORE_TABS = 0x04,
    ITEM_EDIT = 0x08,
    ITEM_EXIT_BLOCKED = 0x10,
    ITEM_WRAP = 0x20,
    ITEM_CONFIRM_PENDING = 0x40,
    ITEM_SAVE_BLOCKED = 0x80,
};

enum ProfileKind : uint8_t { PROFILE_NONE = 0, PROFILE_GLOBAL = 1, PROFILE_DIRECTORY = 2 };

// The line end saving writes after every line: the one the file's lines had
// when it was loaded (the most used one where they differed). None: LF.
enum LineEndKind : uint8_t { LINE_END_NONE = 0, LINE_END_LF, LINE_END_CRLF, LINE_END_CR, LINE_END_LFCR };

struct RingItem {
    RingItem* next;
    RingItem* prev;
    TextLine* topLine;
    TextLine* bottomLine;
    TextLine* firstShown;
    int columnOffset;
    TextLine* cursorLine;
    int cursorColumn;
    int cursorRow;
    int cursorX;
    int lineCount;
    char* editBuffer;           // EDIT_BUFFER_SIZE bytes
    TextLine* editLine;
    LineCommand* lineCommands;
    HistoryNode* lineHistory;   // slot the next saved text replaces (the oldest)
    char* fileName;
    char* nickname;
    MessageId savedMessageId;
    MessageId savedHeldMessageId;
    int savedMessageValue;
    char* listSpec;             // non-null: a file list (FLIST mode)
    char* pendingInfo;
    char* tabsText;
    char* tabsLineText;
    TextLine* foundLine;
    int foundColumn;
    int foundLength;
    uint8_t itemFlags;
    uint8_t profileKind;
    // A profile item: a digest of its file as the item last read or wrote it
    // (0: not taken), so that a save sees when another copy of the editor
    // wrote the file in between.
    uint64_t profileStamp;
    // A digest of what the item's file was on disk (its identity, size, time
    // and whether the name was a link) when the item last read or wrote it
    // (0: not taken), so that a change made meanwhile by another program is
    // seen; and whether the user was told of the change the file has now.
    uint64_t fileStamp;
    bool fileChangeTold;

    LineStore* store;           // owns the memory of the lines and their texts
    uint8_t lineEnds;           // LineEndKind saving writes (text/load.h: line_end_bytes)
    // The changes made to the lines, for UNDO, REDO and the recovery file;
    // null for a file list and while an item is being loaded.
    Journal* journal;
};

// ---- EditorState ------------------------------------------------------------------

enum DisplayFlags : uint8_t {
    INSERT_MODE = 0x01,
    REDRAW_ALL = 0x02,
    CURSOR_LINE_SEEN = 0x04,
    FKEY_COMMAND = 0x08,
    OPEN_IN_EDIT = 0x10,
    // SORTDIR= of the profile, read by the sorting of file lists: directories
    // after the files (SORTDIR_DEFAULT), before them (SORTDIR_Y), or mixed
    // with them (neither bit).
    SORTDIR_DEFAULT = 0x20,
    SORTDIR_Y = 0x40,
    KEEP_TABS_ONCE = 0x80,
};

enum OptionFlags : uint8_t {
    RCWRAP_DEFAULT = 0x01,
    ALLOW_LONG_LINE = 0x02,
    // INCFILES= of the profile, read by the listing of files: hidden files
    // (names beginning with '.') and system files are listed.
    INCFILES_HIDDEN = 0x04,
    INCFILES_SYSTEM = 0x08,
    BEEP_OFF = 0x10,
    // TABSAVE=B: saving writes every line's blanks as blanks, also where the
    // file had tabs.
    TABS_SAVED_AS_BLANKS = 0x20,
    DPASTE = 0x40,
    NO_SIZE_LIMIT = 0x80,
};

enum StartFlags : uint8_t {
    TFSPACE = 0x01,
    OPT_W = 0x02,
    OPT_E = 0x04,
    OPT_B = 0x08,
    OPT_F = 0x10,   // -F: show the names as a file list
    OPT_A = 0x20,
    HIDEPROF_ONE = 0x40,
    HIDEPROF_OTHER = 0x80,
};

enum ColourElement : int {
    TEXTFG = 0, TEXTBG, TXHIFG, TXHIBG, PCMDFG, TRIMBG,
    LCMDFG, LCMDBG, LCHIFG, TRIMFG, TMSGFG, FLSTFG,
    COLOUR_ELEMENT_COUNT
};

enum MarkKind : int { MARK_STREAM = 0, MARK_RECTANGLE = 1, MARK_COMMAND_LINE = 8 };

struct MarkCorner {
    TextLine* line;
    int column;
};

// A place on a line of one item: it holds only while that item is current.
struct LinePlace {
    RingItem* item;
    TextLine* line;
    int column;
};

// ---- SearchState ------------------------------------------------------------------

enum LineFilter : uint8_t { FILTER_ALL_LINES = 0, FILTER_EXCLUDED_ONLY = 1, FILTER_SHOWN_ONLY = 2 };

// The last FIND, CHANGE or X, kept from one command to the next (and across
// items) so that RFIND and RCHANGE can repeat it. The strings live in fixed
// buffers: a string is present when its `have` flag is set.
struct SearchState {
    char searchText[LINE_BUFFER + 1];   // as typed (for a picture, the picture)
    char searchUpper[LINE_BUFFER + 1];  // searchText with its letters upper-cased
    char replaceText[LINE_BUFFER + 1];
    int searchLength;
    int replaceLength;
    bool haveSearch;
    bool haveReplace;
    bool searchPicture;
    bool replacePicture;
    bool searchRegex;                   // R'...': searchText is the expression
    bool searchBytes;                   // X'...': searchText holds the bytes, compared exactly
    bool replaceBytes;                  // X'...': replaceText holds the bytes, no group names
    uint8_t lineFilter;                 // LineFilter
    bool excludeHits;
    bool backward;
    bool blankString;
    bool wordOnly;
    bool asis;
    bool singleColumn;
    bool startAtFirst;
    bool startAtLast;
    bool allHits;
    bool excludeAll;
    bool changeSeen;
    char labelFrom[LABEL_OPERAND_SIZE]; // upper-cased; empty when none
    char labelTo[LABEL_OPERAND_SIZE];
    int leftColumn;                     // 0-based first column a hit may begin in
    int rightColumn;                    // 1-based last column a hit may end in
};

inline constexpr int FUNCTION_KEY_COUNT = 36;

// A help file of the HELP command, chosen by its letter (upper case); the path
// is kept as written, quotes included.
struct HelpFileEntry {
    HelpFileEntry* next;
    char letter;
    char* path;
};

struct EditorState {
    RingItem* currentItem;
    MessageId messageId;
    MessageId heldMessageId;
    int messageValue;
    MessageId messageSounded;   // the error message whose beep has sounded, while it stands
    RingItem* firstOpened;
    RingItem* lastOrigin;
    RingItem* moveItem;
    RingItem* moveTarget;

    int screenWidth;
    int textWidth;
    int lastRow;
    int scrollAmount;
    char* rowBuffer;            // screenWidth + 4 bytes

    char* commandLine;          // WORK_BUFFER_SIZE bytes
    int commandOffset;
    int commandCursor;
    HistoryNode* recallWrite;
    HistoryNode* recallRead;
    char* commandQueue;
    char* commandQueueRest;
    char delimiter;
    TextLine* commandLineLine;  // the command line as a line (core/line_nodes.h: lone_node)

    int altNumber;
    int searchWrapPending;
    char* readBuffer;           // WORK_BUFFER_SIZE bytes
    char* scratchBuffer;        // WORK_BUFFER_SIZE bytes
    char* tabsetText;

    uint8_t displayFlags;
    uint8_t optionFlags;
    uint8_t startFlags;
    uint8_t donateFlags;
    char passcode[6];
    uint32_t fileSizeLimit;     // FILSIZLMT=: bytes a load reads unless NO_SIZE_LIMIT is set

    // console
    uint8_t startAttribute;
    int normalCursorSize;
    int insertCursorSize;
    uint8_t colourValues[COLOUR_ELEMENT_COUNT];
    bool monochrome;
    uint8_t consoleCharset;     // the ConsoleCharset the console reported when opened
    // CHARSET=, by default the console's own: the text is shown, and the
    // cursor steps, by the characters its UTF-8 sequences encode.
    bool charsetUtf8;

    // profile
    char* functionKeys[FUNCTION_KEY_COUNT];
    char* profilePath;
    HelpFileEntry* helpFiles;       // newest first, one per letter
    LaunchRule* launchRulesBegin;   // SAAB= rules, newest first, one per key
    LaunchRule* launchRulesEnd;     // SAAE= rules

    // marking
    RingItem* markedItem;
    MarkCorner markCorners[2];
    int markKind;
    int markFirst;
    int markLast;
    int markLeft;
    int markRight;
    char* clipboard;
    int clipboardCapacity;
    int pasteMode;

    // line commands: the record the scheduler takes next
    LineCommand* nextLineCommand;
    // where an I command leaves the cursor once the current command is done
    LinePlace insertCursorPlace;
    // Grows each time forget_line or forget_item lets a line or an item go.
    // A cache keyed on their addresses holds only while this stands as it
    // was when the cache was made: a freed address comes back as another line.
    uint32_t forgetCount;

    // set when the program must end now (EXIT ALL, CANCEL ALL, last item closed)
    bool endRequested;

    SearchState search;
};

// The mode of an item follows from two fields: a list spec makes it a file
// list, otherwise ITEM_EDIT chooses EDIT over BROWSE.
inline bool item_in_edit_mode(const RingItem& item) { return !item.listSpec && (item.itemFlags & ITEM_EDIT); }

// The one editor state of the process.
extern EditorState editor;

// No pointer the editor holds may outlive what it points at. Apart from the
// links of the lists themselves and the current item, every field of
// EditorState and RingItem that points at a line, a prefix-area record or an
// item is let go of in these three, and only here: a field added to either
// record gets its line here too.
//
// `line` of `item` is about to leave the item's line list (it is still
// linked): the first shown line becomes the line above, the cursor line the
// line below, and every other hold on the line is dropped.
void forget_line(RingItem* item, TextLine* line);
// `record` is about to leave its item's list of prefix-area records, or to
// move with its line: the scheduler goes on with the record after it.
void forget_line_command(const LineCommand* record);
// `item` is about to be freed with all its lines and records.
void forget_item(RingItem* item);

// Drops the marked area when it lies in the current item.
void drop_marking_in_current_item();

}  // namespace pled
