// A thread that writes the blocks of a save behind the thread that fills
// them (staged_writer.h). The blocks go to the file in the order filled,
// each with one write call: the file's bytes are those of a single writer.
#include "platform/common/staged_writer.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/threads.h"

namespace pled {
namespace {

// Large enough that a block costs the system one call for thousands of
// lines; a few of them, so that the filling seldom waits for the writing.
constexpr size_t kStageSize = size_t{1} << 20;
constexpr unsigned kStages = 4;

alignas(4096) char stages[kStages][kStageSize];
size_t lengths[kStages];

// The state shared with the writing thread. Made with the first save and
// never destroyed: the thread waits on it for as long as the process lives.
struct Writer {
    std::mutex lock;
    std::condition_variable posted;   // a block was filled
    std::condition_variable written;  // a block was written
    FileHandle file = NO_FILE;
    StagedWritten writtenHook = nullptr;
    uint64_t at = 0;        // where the next block goes in the file
    unsigned filled = 0;    // blocks handed to the thread, counted from the start
    unsigned done = 0;      // blocks it has written
    std::atomic<bool> failed{false};
};

Writer* writer = nullptr;
bool started = false;   // the thread runs (else blocks are written in place)

// The write of this save.
FileHandle file = NO_FILE;
StagedWritten hook = nullptr;
uint64_t at = 0;        // where the next block goes, when written here
unsigned stage = 0;     // the block being filled: filled % kStages
size_t used = 0;
bool failed = false;

void serve(Writer* work) {
    std::unique_lock<std::mutex> held(work->lock);
    for (;;) {
        work->posted.wait(held, [work] { return work->done != work->filled; });
        const unsigned index = work->done % kStages;
        const FileHandle to = work->file;
        const StagedWritten after = work->writtenHook;
        const uint64_t offset = work->at;
        held.unlock();
        // After a failure the rest only counts as written: the save is
        // given up, and its file deleted.
        if (!work->failed.load(std::memory_order_relaxed)) {
            if (file_write(to, stages[index], lengths[index]) != 0) {
                work->failed.store(true, std::memory_order_relaxed);
            } else if (after) {
                after(to, offset, lengths[index]);
            }
        }
        held.lock();
        work->at = offset + lengths[index];
        ++work->done;
        work->written.notify_one();
    }
}

// The thread, started with the first save where there is more than one
// processor and a thread can be had.
void start_writer() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    if (parallel_workers() < 2) return;
    Writer* work = new (std::nothrow) Writer;
    if (!work) return;
    try {
        std::thread(serve, work).detach();
    } catch (...) {
        delete work;
        return;
    }
    writer = work;
    started = true;
}

// Hands the block being filled to the thread, or writes it here, and
// returns with the next block free to fill.
void hand_over() {
    if (!used) return;
    if (!started) {
        if (!failed && file_write(file, stages[0], used) != 0) failed = true;
        if (!failed && hook) hook(file, at, used);
        at += used;
        used = 0;
        return;
    }
    std::unique_lock<std::mutex> held(writer->lock);
    lengths[stage] = used;
    ++writer->filled;
    writer->posted.notify_one();
    // The next block is free once the thread has written what it held.
    writer->written.wait(held, [] { return writer->filled - writer->done < kStages; });
    stage = writer->filled % kStages;
    used = 0;
    if (writer->failed.load(std::memory_order_relaxed)) failed = true;
}

}  // namespace

void staged_begin(FileHandle to, StagedWritten written) {
    start_writer();
    file = to;
    hook = written;
    at = 0;
    used = 0;
    failed = false;
    if (started) {
        std::lock_guard<std::mutex> held(writer->lock);
        writer->file = to;
        writer->writtenHook = written;
        writer->at = 0;
        writer->failed.store(false, std::memory_order_relaxed);
        stage = writer->filled % kStages;
    } else {
        stage = 0;
    }
}

int staged_write(const char* bytes, size_t size) {
    if (failed) return -1;
    // Most pieces are a line or its end: they fit.
    if (size < kStageSize - used) {
        std::memcpy(stages[stage] + used, bytes, size);
        used += size;
        return 0;
    }
    while (size && !failed) {
        const size_t piece = kStageSize - used < size ? kStageSize - used : size;
        std::memcpy(stages[stage] + used, bytes, piece);
        used += piece;
        bytes += piece;
        size -= piece;
        if (used == kStageSize) hand_over();
    }
    return failed ? -1 : 0;
}

int staged_end(bool complete) {
    if (complete && !failed) hand_over();
    used = 0;
    if (started) {
        std::unique_lock<std::mutex> held(writer->lock);
        writer->written.wait(held, [] { return writer->done == writer->filled; });
        if (writer->failed.load(std::memory_order_relaxed)) failed = true;
        writer->file = NO_FILE;
    }
    file = NO_FILE;
    return failed ? -1 : 0;
}

}  // namespace pled
