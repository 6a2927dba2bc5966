// Parallel jobs on any system with standard threads: a thread for each
// worker, started for the jobs and joined when they are done. Only how many
// processors the process may run on is the platform's (processors.h).
#include "platform/threads.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace pled {
namespace {

// More threads than this gain nothing on the jobs the editor splits: they are
// bound by the memory they fill.
constexpr int kMostWorkers = 16;

// The jobs handed to the thread behind the editor, in the order given.
struct Background {
    struct Job {
        void (*run)(void* context);
        void* context;
    };
    std::mutex lock;
    std::condition_variable handed;  // a job came
    std::condition_variable idle;    // the queue ran dry
    std::deque<Job> jobs;
    bool busy = false;               // a job is running
};

// Made with the first job and never destroyed: the thread waits on it for
// as long as the process lives, also while the program ends.
Background* background = nullptr;

void serve(Background* work) {
    std::unique_lock<std::mutex> held(work->lock);
    for (;;) {
        work->handed.wait(held, [work] { return !work->jobs.empty(); });
        const Background::Job job = work->jobs.front();
        work->jobs.pop_front();
        work->busy = true;
        held.unlock();
        job.run(job.context);
        held.lock();
        work->busy = false;
        if (work->jobs.empty()) work->idle.notify_all();
    }
}

// The thread behind the editor, started once; null where none can run.
Background* background_thread() {
    static bool tried = false;
    if (tried) return background;
    tried = true;
    if (parallel_workers() < 2) return nullptr;
    Background* work = new (std::nothrow) Background;
    if (!work) return nullptr;
    try {
        std::thread(serve, work).detach();
    } catch (...) {
        delete work;
        return nullptr;
    }
    return background = work;
}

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

void run_in_background(void (*job)(void* context), void* context) {
    Background* work = background_thread();
    if (work) {
        try {
            std::lock_guard<std::mutex> held(work->lock);
            work->jobs.push_back(Background::Job{job, context});
            work->handed.notify_one();
            return;
        } catch (const std::bad_alloc&) {
            // No room in the queue: the job runs here.
        }
    }
    job(context);
}

void wait_for_background() {
    Background* work = background;
    if (!work) return;
    std::unique_lock<std::mutex> held(work->lock);
    work->idle.wait(held, [work] { return work->jobs.empty() && !work->busy; });
}

}  // namespace pled
