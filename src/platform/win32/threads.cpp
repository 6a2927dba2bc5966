// The processors a Windows process may run on, for the shared thread pool.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/processors.h"

namespace pled {

int processors_available() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process; process &= process - 1) ++count;
    }
    return count;
}

}  // namespace pled
