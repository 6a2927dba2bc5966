// The injected faults and kills of the file layers, and the read of a whole
// stream: the same on every platform, above its own file calls.
#include "platform/file_faults.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace pled {
namespace {

// Calls left before the injected failure of each service; 0: none armed.
// Reads may come from several threads at once.
std::atomic<int> faultCountdown[FAULT_POINT_COUNT] = {};
// Services that fail at every call.
std::atomic<bool> faultLasting[FAULT_POINT_COUNT] = {};

// File calls left before the process kills itself; 0: none armed.
std::atomic<long> killCountdown{0};

}  // namespace

void count_call() {
    if (killCountdown.load(std::memory_order_relaxed) > 0 && killCountdown.fetch_sub(1) == 1) kill_this_process();
}

bool fault_due(FaultPoint point) {
    if (faultLasting[point].load(std::memory_order_relaxed)) {
        set_injected_error();
        return true;
    }
    std::atomic<int>& countdown = faultCountdown[point];
    if (countdown.load(std::memory_order_relaxed) <= 0 || countdown.fetch_sub(1) != 1) return false;
    set_injected_error();
    return true;
}

void inject_file_fault(FaultPoint point, int nth) {
    if (point >= FAULT_POINT_COUNT) return;
    if (nth == FAULT_EVERY_CALL) {
        faultLasting[point] = true;
    } else {
        faultCountdown[point] = nth;
    }
}

void clear_file_faults() {
    for (std::atomic<int>& countdown : faultCountdown) countdown = 0;
    for (std::atomic<bool>& lasting : faultLasting) lasting = false;
}

void inject_file_kill(long nth) { killCountdown = nth; }

long read_small_file(const char* name, char* text, size_t size) {
    const FileHandle file = file_open_read(name);
    if (file == NO_FILE) return -1;
    const long got = file_read(file, text, size - 1);
    file_close(file);
    if (got >= 0) text[got] = '\0';
    return got;
}

int read_whole_stream(FileHandle file, char** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    constexpr size_t kFirstRoom = 64 * 1024;
    char* block = nullptr;
    size_t room = 0;
    size_t used = 0;
    for (;;) {
        if (used == room) {
            const size_t wanted = room ? (room > SIZE_MAX / 2 ? SIZE_MAX : room * 2) : kFirstRoom;
            char* grown = wanted > room ? static_cast<char*>(std::realloc(block, wanted)) : nullptr;
            if (!grown) {
                std::free(block);
                return READ_INPUT_NO_MEMORY;
            }
            block = grown;
            room = wanted;
        }
        const long got = file_read(file, block + used, room - used);
        if (got < 0) {
            std::free(block);
            return READ_INPUT_FAILED;
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    *bytes = block;
    *size = used;
    return READ_INPUT_DONE;
}

}  // namespace pled
