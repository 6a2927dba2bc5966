#pragma once
// The block sources the load benchmark compares.

#include "text/store.h"

namespace pled::bench {

// The platform's large blocks, as pled32 uses them.
BlockSource huge_page_block_source();

// Large blocks that are kept when given back and handed out again: what a
// load sees when the memory it needs was used before in the same process.
BlockSource reused_block_source();

}  // namespace pled::bench
