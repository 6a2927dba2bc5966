#pragma once
// The mode bits that the primary-command table and the line-command table
// share: which kinds of item a row may run in.

#include <cstdint>

namespace pled {

enum ModeFlags : uint32_t {
    MODE_BROWSE = 0x10,
    MODE_EDIT = 0x20,
    MODE_FLIST = 0x40,
};

inline constexpr uint32_t MODE_ALL = MODE_BROWSE | MODE_EDIT | MODE_FLIST;

}  // namespace pled
