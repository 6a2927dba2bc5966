#pragma once
// Work spread over the processor's cores. The editor itself runs on one
// thread; only a few long jobs (reading a large file) are split into parts
// that run at once, each on memory of its own, and a few are handed to a
// thread that works behind the editor.

namespace pled {

// How many jobs can usefully run at once here (at least 1).
int parallel_workers();

// Runs job(context, index) for every index below `count`, on up to
// parallel_workers() threads, the calling one among them, and returns when
// all are done. Where no thread can be started, the calling thread runs every
// job itself.
void run_parallel(int count, void (*job)(void* context, int index), void* context);

// Runs job(context) on a thread of its own while the editor goes on, after
// the jobs handed over before it, one at a time (giving back the memory of a
// closed item, so that no key waits for it). With one processor, or where no
// thread can be started, the job runs at once on the calling thread. A job
// must touch nothing that the editor's thread still uses.
void run_in_background(void (*job)(void* context), void* context);
// Returns when every job handed to run_in_background is done.
void wait_for_background();

}  // namespace pled
