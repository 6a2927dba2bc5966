// pled32 whose allocations can be made to fail, for the start-up sweep of the
// end-to-end tests. The C library's malloc, calloc and realloc are replaced
// for the whole process, the terminal library and the C++ runtime included:
// PLED_FAIL_ALLOCATION=N fails the Nth allocation counted from main, and
// PLED_FAIL_ALLOCATION=N+ that one and every later one, as when memory runs
// out for good. PLED_ALLOCATIONS_SEEN=path writes the count reached, at the end.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

bool armed = false;
long counted = 0;
long failAt = 0;
bool failLater = false;

bool fails_now() {
    if (!armed) return false;
    ++counted;
    if (counted == failAt || (failLater && counted > failAt)) {
        errno = ENOMEM;
        return true;
    }
    return false;
}

void arm_from_environment() {
    const char* setting = std::getenv("PLED_FAIL_ALLOCATION");
    if (!setting || !*setting) return;
    char* end = nullptr;
    failAt = std::strtol(setting, &end, 10);
    failLater = end && *end == '+';
    armed = failAt > 0;
}

void tell_count() {
    const char* path = std::getenv("PLED_ALLOCATIONS_SEEN");
    if (!path || !*path) return;
    armed = false;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%ld\n", counted);
        std::fclose(file);
    }
}

}  // namespace

extern "C" void* malloc(size_t size) { return fails_now() ? nullptr : __libc_malloc(size); }
extern "C" void* calloc(size_t count, size_t size) { return fails_now() ? nullptr : __libc_calloc(count, size); }
extern "C" void* realloc(void* block, size_t size) {
    // realloc(p, 0) frees: that cannot fail.
    if (block && size == 0) return __libc_realloc(block, size);
    return fails_now() ? nullptr : __libc_realloc(block, size);
}

int main(int argc, char** argv) {
    arm_from_environment();
    // The count is written after the end, so the program returns here.
    const int result = pled::run_editor(argc, argv, false);
    tell_count();
    return result;
}
