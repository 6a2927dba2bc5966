// Parallel jobs on any system with standard threads: a thread for each
// worker, started for the jobs and joined when they are done. Only how many
// processors the process may run on is the platform's (processors.h).
#include "platform/threads.h"

#include <atomic>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace pled {
namespace {

// More threads than this gain nothing on the jobs the editor splits: they are
// bound by the memory they fill.
constexpr int kMostWorkers = 16;

}  // namespace

int parallel_workers() {
    static const int workers = [] {
        int count = processors_available();
        if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
        if (count <= 0) count = 1;
        return count < kMostWorkers ? count : kMostWorkers;
    }();
    return workers;
}

void run_parallel(int count, void (*job)(void* context, int index), void* context) {
    if (count <= 0) return;
    std::atomic<int> next{0};
    const auto work = [&next, count, job, context] {
        for (int index; (index = next.fetch_add(1, std::memory_order_relaxed)) < count;) job(context, index);
    };
    const int helpers = (count < parallel_workers() ? count : parallel_workers()) - 1;
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<size_t>(helpers > 0 ? helpers : 0));
        for (int i = 0; i < helpers; ++i) started.emplace_back(work);
    } catch (...) {
        // Fewer threads, or none: the jobs left are taken by those running.
    }
    work();
    for (std::thread& thread : started) thread.join();
}

}  // namespace pled
