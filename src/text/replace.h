#pragma once
// Writing a complete new text over a file in place, so that a kill or a
// power cut at any moment can be made good: before the first byte of the
// target changes, the complete new text (the copy) and a record of the write
// are on the disk; opening or listing the file later finishes a write that
// was cut off, or says where its text is kept.
//
// The record is a small text file, `.pled-resume-DEVICE-INODE` (the numbers
// of the target), beside the copy: in the target's folder, or in the save
// folder when that folder takes no new file. Its lines:
//
//     PLED write in place
//     target PATH           the target's full path (`\` and line feeds as \\ and \n)
//     copy PATH             the copy's full path, the same way
//     device N              the target's device and inode numbers
//     inode N
//     old-size N            the target's size and time of change before the write
//     old-time SECONDS.NANOSECONDS
//     new-size N            the size of the copy
//     blocks N              then N lines of 16 hexadecimal digits: the check
//                           of each 4096-byte block of the old text cut or
//                           filled with zero bytes to the new size
//     old-tail HEX          the check of the old bytes past the new size
//     end
//
// A file of the target's identity is still in the state the interrupted
// write left when every block is the copy's or the old one, and any bytes
// past the new size are the old ones; only then is the write finished.

#include <cstddef>
#include <cstdint>

#include "core/limits.h"
#include "core/messages.h"
#include "platform/files.h"

namespace pled {

inline constexpr size_t SAVE_BLOCK = size_t{1} << 20;
inline constexpr size_t SAVE_NAME_ROOM = static_cast<size_t>(WORK_BUFFER_SIZE) + 64;

// What saving needs, held from start-up: a save must work when memory has
// run out, since that is when the user most needs to keep the text.
struct SaveRoom {
    char block[SAVE_BLOCK];
    char target[SAVE_NAME_ROOM];   // the target, its links followed
    char copy[SAVE_NAME_ROOM];     // the complete new text
    char record[SAVE_NAME_ROOM];
    char path[SAVE_NAME_ROOM];     // the target's full path; a folder being looked at
    char text[3 * SAVE_NAME_ROOM]; // the record's lines; INFO texts
};
SaveRoom& save_room();

// Where a copy and its record go when the target's own folder takes no new
// file: the user's reference folder, else the temporary folder. Fills `out`
// with the folder and a final `/`; false when there is no such folder.
bool save_folder(int index, char* out, size_t size);
inline constexpr int SAVE_FOLDERS = 2;

enum InPlaceResult : uint8_t {
    IN_PLACE_DONE,        // the target holds the new text, on the disk; the record is gone
    IN_PLACE_UNTOUCHED,   // the target is as it was (the disk had no room, ...); the record is gone
    IN_PLACE_CUT_OFF,     // the target was changed in part: the copy and the record stay
};
// Writes the copy (open, complete and on the disk, `newSize` bytes, named
// `copyName`) over the target in place, after its record. `refused` gets the
// message when the target stays untouched.
InPlaceResult replace_in_place(const char* target, FileHandle copy, const char* copyName, uint64_t newSize,
                               MessageId* refused);

// The INFO text that says where the complete text of an interrupted or
// failed write in place is kept (the path of the copy), in the room's text.
const char* kept_copy_info(const char* lead, const char* copyName);

// The target of `identity` was replaced by a rename: a record that an
// interrupted write in place left for it is dropped, in the folder of
// `target` and in the save folders, unless a running save holds it.
void drop_record_of(const char* target, const FileIdentity& identity);

// Before a file is read (`opening`) or listed: finishes the write in place
// that was cut off on it, or puts an INFO line into the current item saying
// where its text is. A file whose write a listing just finished is opened
// with the INFO line that says so.
void finish_interrupted_save(const char* fileName, bool opening = true);
// Before a folder is listed: the same for each file of `folder` (empty: the
// working one) whose name matches `pattern`.
void finish_interrupted_saves_in(const char* folder, const char* pattern);

}  // namespace pled
