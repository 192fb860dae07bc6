// A pool of worker threads kept for the drawing code: large copies and
// scaling are bound by reading memory, which one processor cannot do at the
// machine's speed, and starting threads for each drawing call costs more
// than the copy of a screenful.
#pragma once

#include <functional>

#include <SupportDefs.h>

namespace interface_private
{

// Unscaled bitmap copies of at least this many pixels are split over the
// pool (smaller ones cost less than waking it).
inline constexpr int64 kParallelCopyPixels = 1 << 20;

// Runs fn(from, to) over [0, count) cut into at most `parts` ranges of
// about the same size, on the calling thread and the pool's workers, and
// returns when every range is done. While another thread's work runs on the
// pool, or with one part, everything runs on the calling thread.
void ParallelFor(int32 count, int32 parts, const std::function<void(int32, int32)>& fn);

// Tells the pool that a large job is coming soon: its workers wake now and
// wait for it running (for about 2 ms) instead of asleep, so that the job
// does not start with the time the processors take to wake.
void PrepareWorkers();

// How many threads ParallelFor can use at most (the caller included).
int32 ParallelThreads();

// How many workers were woken and have not gone back to sleep yet (for tests
// that must know the pool is idle).
int32 AwakeWorkers();

} // namespace interface_private
