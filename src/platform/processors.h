#pragma once
// What the shared thread pool (common/threads.cpp) asks of each platform.

namespace pled {

// The processors this process may run on, which a container, a pinning or
// an affinity may make fewer than the machine has; 0 when it cannot be told.
int processors_available();

}  // namespace pled
