#pragma once
// How DOS and Windows write a path: `\` separates and `/` is taken as well;
// a drive letter and a colon begin a name on that drive, `X:` alone being
// that drive's current folder; letter case never tells two names apart.
// drive_paths.cpp gives the text rules of paths.h so for the systems that
// write paths so; each keeps its own user's folder, system folder and
// expansion of names.

#include <cstddef>

namespace pled::drive_paths {

// The length of a drive part ("C:") at the start of the name, else 0.
size_t drive_length(const char* name);

}  // namespace pled::drive_paths
