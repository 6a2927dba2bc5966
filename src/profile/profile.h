#pragma once
// Settings: their defaults, the profile files, and the command-line options
// that win over them.

#include "core/state.h"

namespace pled {

// The directory profiles, read after the global one: the parent's, then the
// current directory's ("../PLED-Dir" and "./PLED-Dir", written with the
// system's separator).
const char* parent_profile();
const char* directory_profile();

// Resets the settings to their defaults, reads the global profile and the two
// directory profiles, then applies the command-line options. Returns 0, or 1
// when memory ran out (also left in messageId); the settings read so far stay.
MessageId load_profile();

// The command-line options win over the profiles: -E, -B and -W.
void apply_start_options();

// Applies every line of a profile file, in pieces of at most MAX_LINE
// characters. Returns 5 when the file cannot be opened (or is no regular
// file), 1 when a line ran out of memory (reading stops there), else 0.
MessageId read_profile_file(const char* path);

// Parses and applies one line; the text is changed in place. Lines that name
// no keyword change nothing. Returns 0, or 1 when memory ran out.
MessageId apply_profile_line(char* line);
// As above; *recognised tells whether the line named a keyword.
MessageId apply_profile_line(char* line, bool* recognised);

// Finds the reference files: sets profilePath, registers the O, H and L help
// files, and gives back the global profile's path and the parent's directory
// profile name. Returns 0, or 1 when memory ran out (also in messageId).
MessageId locate_reference_files(const char** globalProfile, const char** parentProfile);

// Frees the help files and launch rules (at the end of the program).
void release_profile_settings();

}  // namespace pled
