#pragma once
// How the system writes a path: the separator between a folder and a name,
// what makes a path start at the root, the user's own folder, and how a name
// typed by the user is expanded. Each platform folder gives its own rules;
// above the platform no rule of a particular system is written.

#include <cstddef>

namespace pled {

// The separator the editor writes between a folder and a name.
char path_separator();
// True for each character the system takes as a separator.
bool is_path_separator(char c);
// Writes the separators of a name the way the system spells them, in place
// (where the system has only one separator, nothing changes).
void spell_separators(char* name);

// The length of the folder part of the first `length` characters of `name`:
// up to and with its last separator, or whatever else ends a folder part on
// the system (a drive); 0 when the name is a name alone.
size_t path_folder_length(const char* name, size_t length);
// True when the name leads from the root rather than from the working folder.
bool path_is_absolute(const char* name);
// Takes the last name off a path in place, with the separator before it; a
// root stays as it is. False when the path has no folder part.
bool cut_last_name(char* path);
// `folder`, a separator unless the folder ends in one, then `name`, into
// `out` of `size` bytes. Returns 0, or -1 when it does not fit.
int join_path(const char* folder, const char* name, char* out, size_t size);

// True when two names as written lead to one file by the system's rules of
// writing (a leading current-folder part aside, letter case where the
// system tells it apart), without looking at the files.
bool same_written_name(const char* first, const char* second);

// The user's own folder, under which the user's reference folder lies; null
// when the system names none.
const char* home_folder();

// The system's own folder, under which the reference folder of every user
// lies (searched after the user's); null where the system has none and the
// one installed with the program stands for it.
const char* system_folder();

// Expands the references to the environment in a name the user typed, as
// the system's names take them, into `out` of `size` bytes. Text that is no
// reference stays as it is. Returns 0, or -1 when a reference names no value
// (the name is not used half expanded), when the result does not fit, or
// when nothing is left.
int expand_name(const char* name, char* out, size_t size);

}  // namespace pled
