#pragma once
// How DOS and Windows write a path: `\` separates and `/` is taken as well;
// a drive letter and a colon begin a name on that drive, `X:` alone being
// that drive's current folder; letter case never tells two names apart.
// Text rules alone, for the paths.h of the systems that write paths so.

#include <cstddef>

namespace pled::drive_paths {

bool is_separator(char c);
// The length of a drive part ("C:") at the start of the name, else 0.
size_t drive_length(const char* name);
void spell_separators(char* name);
size_t folder_length(const char* name, size_t length);
// A drive letter leads away from the working folder as a root does: "C:x"
// names x in the current folder of drive C, not in the working folder.
bool is_absolute(const char* name);
bool cut_last_name(char* path);
int join(const char* folder, const char* name, char* out, size_t size);
bool same_written_name(const char* first, const char* second);

}  // namespace pled::drive_paths
