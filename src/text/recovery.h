#pragma once
// The recovery file of an item: the changes made since its text was loaded
// or saved, written in the background of the input loop, so that a session
// that dies (a closed terminal, a lost connection, a kill, a crash) loses at
// most the last second of its work. RECOVER replays them on the file when
// it is opened again; a clean SAVE, QUIT or CANCEL removes the file.
//
// The file lies in the user's reference folder, in PLED-Rcv, named after the
// item's file from the root with each separator (and drive colon) made `%`;
// where that folder takes no file, beside the file as `.NAME.pled-rcv`, else
// in the temporary folder. A second editor of the same file uses the next
// free name (`-2` up to `-4`). The format:
//
//   header  "PLED-RECOVERY\n", version 1, a zero byte, the file's path from
//           the root (a number, then its bytes), the stamp of the file when
//           the changes began (8 bytes) and its number of lines (4 bytes),
//           and a check of all of it (4 bytes)
//   records each a kind byte, the length of what follows (a number), that
//           many bytes, and a check of the record (4 bytes)
//
// Numbers are written 7 bits a byte, low bits first, with the high bit set
// on every byte but the last; the fixed fields low byte first. A line is
// known by its number: the file's lines are 1 to n in order, each new line
// gets the next number, and 0 is the top of the file. The records:
//
//   1 link     anchor, first number, count, then count texts (length, bytes):
//              new lines behind the anchor, numbered from the first number on
//   2 unlink   number: the line goes
//   3 move     first, last, anchor: the lines first to last go behind the anchor
//   4 replace  number, prefix, suffix, old length, new length, old middle, new
//              middle: the text kept its first prefix and last suffix bytes
//              and the old middle became the new one
//   5 set      number, length, bytes: the text of the line under edit
//   6 permute  count, then count pairs of numbers: the first line of each
//              pair takes the text the second had (SORT)
//
// A record that is cut short or fails its check ends what is replayed: the
// whole records before it are brought back. RECOVER refuses a file whose
// stamp or number of lines is not that of the file as it stands.

#include <cstdint>

#include "core/state.h"

namespace pled {

// The idle work of the input loop: writes what the recovery files lack, a
// part at a time. Returns in how many milliseconds it wants to go on (0),
// or -1 when everything is written.
int write_recovery_some();
// Writes all that the recovery files lack, now: before a key that may start
// long work.
void write_recovery_files();
// The last write of the program (platform/session.h): what is ready of every
// recovery file, and the text of a line under edit. Allocates nothing.
void last_write_of_recovery_files();

// A problem with a recovery file the user has not been told of yet (the file
// had to go elsewhere, or could not be written); 0 when there is none. Each
// is given once.
MessageId take_recovery_notice();

// RECOVER: replays the recovery file found when the current item was opened.
// RECOVER DISCARD: deletes it. Both set the message (and an INFO line that
// says why when they refuse).
void recover_changes();
void discard_recovered_changes();

}  // namespace pled
