// The processors a POSIX process may run on, for the shared thread pool.
#include <sched.h>

#include "platform/processors.h"

namespace pled {

int processors_available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace pled
