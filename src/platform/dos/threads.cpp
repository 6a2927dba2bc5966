// DOS runs one program on one processor: every job of the shared thread
// pool runs on the calling thread.
#include "platform/processors.h"

namespace pled {

int processors_available() { return 1; }

}  // namespace pled
