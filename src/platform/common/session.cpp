// The registries of platform/session.h, the same on every system: which work
// runs while the console waits, when it is due, and the last write.
#include <csignal>

#include "platform/session.h"

namespace pled {
namespace {

IdleWork idleWork = nullptr;
// A request not yet turned into a time (-1: none); the time the work is due
// (-1: not due).
int requested = -1;
int64_t dueAt = -1;

LastWrite lastWrite = nullptr;
volatile sig_atomic_t lastWriteRun = 0;

void take_request(int64_t now) {
    if (requested < 0) return;
    const int64_t at = now + requested;
    if (dueAt < 0 || at < dueAt) dueAt = at;
    requested = -1;
}

void run_now(int64_t now) {
    dueAt = -1;
    if (!idleWork) return;
    const int again = idleWork();
    if (again >= 0) {
        take_request(now);
        const int64_t at = now + again;
        if (dueAt < 0 || at < dueAt) dueAt = at;
    }
}

}  // namespace

void set_idle_work(IdleWork work) {
    idleWork = work;
    requested = -1;
    dueAt = -1;
}

void ask_for_idle_work(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    if (requested < 0 || milliseconds < requested) requested = milliseconds;
}

int idle_work_wait(int64_t now) {
    take_request(now);
    if (dueAt < 0 || !idleWork) return -1;
    return dueAt > now ? static_cast<int>(dueAt - now) : 0;
}

void run_idle_work_if_due(int64_t now) {
    take_request(now);
    if (dueAt >= 0 && now >= dueAt) run_now(now);
}

void run_idle_work() {
    requested = -1;
    dueAt = -1;
    if (!idleWork) return;
    // Bounded, so that work that always wants more cannot hold the caller.
    for (int round = 0; round < 100000 && idleWork() >= 0; ++round) {
    }
    requested = -1;
}

void set_last_write(LastWrite write) {
    lastWrite = write;
    lastWriteRun = 0;
}

void run_last_write() {
    if (lastWriteRun || !lastWrite) return;
    lastWriteRun = 1;
    lastWrite();
}

}  // namespace pled
