#pragma once
// The parts of an item's journal that text/journal.cpp (the steps kept in
// memory for UNDO and REDO) and text/recovery.cpp (the recovery file) share.
// Used inside text/ alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/state.h"
#include "platform/files.h"
#include "text/lines.h"

namespace pled {

// A block of a byte log: the records of the steps in memory, or the bytes of
// the recovery file not yet written. Records never cross from one block to
// the next.
struct LogChunk {
    LogChunk* prev;
    LogChunk* next;
    // Bytes in use. For the recovery file's bytes it only grows, and only
    // after the bytes it covers are in place (a signal fence between), so
    // that the last write, which may stop the program anywhere, reads whole
    // records alone.
    uint32_t used;
    uint32_t size;
    uint64_t offset;  // the recovery file: where its first byte goes in the file
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct LogPlace {
    LogChunk* chunk;
    uint32_t offset;
};

struct Step {
    LogPlace begin;
    LogPlace end;
    uint32_t serial;  // the event that made it: the steps of one global move share it
    bool text;        // it changed a text or the lines (a step of flags alone goes)
};

// Where the recovery file of an item was made.
enum RecoveryPlace : uint8_t {
    RECOVERY_REFERENCE = 0,  // the user's reference folder
    RECOVERY_BESIDE,         // beside the file itself
    RECOVERY_TEMPORARY,      // the temporary folder
};

// What the recovery file of an item knows: the changes since the item's
// text was loaded or saved (an epoch), in the order they were made.
struct Recovery {
    bool wanted;         // the item has a file of its own whose changes can be kept
    bool numbered;       // this epoch's lines have their numbers
    bool failed;         // the file could not be made or written: nothing more until the next save
    bool made;           // the file of this epoch exists
    uint8_t place;       // RecoveryPlace
    uint8_t toTell;      // MessageId of a problem the user has not been told yet (0: none)
    uint32_t nextId;
    uint32_t baseLines;  // the text lines when the epoch began
    uint64_t baseStamp;  // the stamp of the item's file when the epoch began
    FileHandle file;
    char* path;          // the recovery file (owned)
    char* fileName;      // the item's file, from the root (owned)
    // The bytes of the file, the written ones given back: the first block
    // holds the byte at `written`.
    LogChunk* head;
    LogChunk* tail;
    uint64_t written;
    uint64_t end;
    // What the file holds as the text of the line under edit, once the
    // edit's text in progress was written (null: its text before the edit).
    char* editText;
    // A recovery file of an earlier session found when the item was opened,
    // which RECOVER replays and RECOVER DISCARD deletes (owned; null: none),
    // held meanwhile, so that another copy of the editor leaves it alone.
    char* found;
    FileHandle foundFile;
};

// The order a SORT handed texts round in, kept beside the log (it may be
// long): the round's lines by the first of them and the text lines they
// span, and for each the number of the line whose text it took.
struct PermuteBlock {
    PermuteBlock* next;
    PermuteBlock* prev;
    TextRound round;
};

// The label of a line the journal holds out of the list (labelText of its
// prefix entry), given back when the line is linked again.
struct KeptLabel {
    char text[sizeof LineCommand::labelText];
};

struct Journal {
    Journal* nextJournal;  // every journal of the program, for the last write
    RingItem* item;
    // The steps in memory.
    LogChunk* first;
    LogChunk* last;
    std::vector<Step> steps;
    size_t done;           // steps[0, done) are in effect; the rest can be redone
    bool stepOpen;         // steps[done - 1] takes the records of this event
    // The flags records of this event while steps wait to be redone, whole:
    // they go into a step only once the event changes a text, so that
    // excluding or showing lines alone keeps what can be redone.
    std::vector<uint8_t> heldFlags;
    PermuteBlock* permutes;
    PermuteBlock* spareBlock;  // taken by journal_round_ready for the round about to be handed
    long savedAt;          // `done` when the text was last saved or loaded; -1: no such point
    // The line under edit: its text when the edit began (valid until the
    // edit ends), and the text its steps last saw, which is that one or,
    // once the edit was split between two steps, a copy of the edit then.
    TextLine* editLine;
    const char* editFirst;
    const char* editOld;
    size_t editOldLength;
    std::string editSplit;
    bool editWasSplit;
    bool editByTyping;     // the edit is a run of typing: typing keys go on with it
    // The labels of the lines the steps took out of the list, by line.
    std::unordered_map<TextLine*, KeptLabel> labels;
    Recovery recovery;
};

// Every journal of the program, for the writing of the recovery files.
Journal* first_journal();

// How soon a change reaches the recovery file when the user pauses.
inline constexpr int kRecoveryWriteWithin = 1000;

// The difference of two texts: what they share at the start and at the end,
// and the middles between.
struct TextDelta {
    size_t prefix;
    size_t suffix;
    const char* oldMiddle;
    size_t oldLength;  // of the middle
    const char* newMiddle;
    size_t newLength;
};
TextDelta text_delta(const char* oldText, size_t oldLength, const char* newText, size_t newLength);

inline bool is_file_line(const TextLine* line) { return line->flags < LINE_SPECIAL_FROM; }

// The line a record puts lines behind: the nearest text line before `line`,
// or the top marker.
TextLine* anchor_before(TextLine* line);

// ---- the recovery file (text/recovery.cpp), for the journal ----

// At the end of journal_open: the item's file named from the root, and
// whether a recovery file of an earlier session waits for it (an INFO line
// says so). Returns 0 or 1.
MessageId recovery_open(RingItem* item);
// A new epoch begins from the item's text as it is (loaded or saved).
void recovery_begin_epoch(Journal* journal);

// An epoch just begun numbers its lines: called before the list changes.
void recovery_number(Journal* journal);
// Whether changes of the current epoch are written: the lines numbered and
// the file made at its first change.
bool recovery_prepare(Journal* journal);
void recovery_link(Journal* journal, TextLine* first, TextLine* last, TextLine* anchor);
void recovery_unlink(Journal* journal, TextLine* line);
void recovery_move(Journal* journal, TextLine* first, TextLine* last, TextLine* anchor);
void recovery_replace(Journal* journal, TextLine* line, const TextDelta& delta);
// The replace record of a line made apart from the file's bytes (on any
// thread): its size for the line numbered `id`, and the record of `line`
// put at `at` (the end returned).
size_t recovery_replace_bytes(uint32_t id, const TextDelta& delta);
uint8_t* recovery_put_replace(uint8_t* at, const TextLine* line, const TextDelta& delta);
// A block of such records joins the bytes not yet written, written in the
// background like the rest; the block belongs to the file's bytes then.
void recovery_take_chunk(Journal* journal, LogChunk* chunk);
// The texts were handed round as the round says (or back, `backwards`).
void recovery_permute(Journal* journal, const TextRound& round, bool backwards);
// The line under edit ended its edit with line->text.
void recovery_edit_ended(Journal* journal, TextLine* line);
// The epoch ends: the file goes (closed and deleted).
void recovery_end_epoch(Journal* journal);
void recovery_release(Journal* journal);

// A problem the user is to be told of after the key (take_recovery_notice).
void journal_notice(MessageId id);

// Frees a byte log from `chunk` on.
void free_chunks(LogChunk* chunk);

}  // namespace pled
