#pragma once
// Work spread over the processor's cores. The editor itself runs on one
// thread; only a few long jobs (reading a large file) are split into parts
// that run at once, each on memory of its own.

namespace pled {

// How many jobs can usefully run at once here (at least 1).
int parallel_workers();

// Runs job(context, index) for every index below `count`, on up to
// parallel_workers() threads, the calling one among them, and returns when
// all are done. Where no thread can be started, the calling thread runs every
// job itself.
void run_parallel(int count, void (*job)(void* context, int index), void* context);

}  // namespace pled
