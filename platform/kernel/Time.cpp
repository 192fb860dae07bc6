// system_time, snooze and the test clock offset.
#include <OS.h>
#include <SystemTimeControl.h>

#include "KernelPrivate.h"

#include <time.h>

#include <atomic>

namespace
{

std::atomic<bigtime_t> gClockOffset{0};

} // namespace

bigtime_t system_time()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole microseconds: 2 seconds and 5999 nanoseconds give 2000005, plus the offset.
    return bigtime_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 + gClockOffset.load();
}

void set_system_time_offset(bigtime_t offset)
{
    // Stored before the wake, so that woken threads measure their deadlines against the new
    // offset.
    gClockOffset.store(offset);
    kernel_private::wake_all_threads();
}

bigtime_t system_time_offset()
{
    return gClockOffset.load();
}

status_t snooze_until(bigtime_t time, int timeBase)
{
    if (timeBase != B_SYSTEM_TIMEBASE)
        return B_BAD_VALUE;
    kernel_private::ThreadRecord& self = kernel_private::current_thread();
    std::unique_lock<std::mutex> lock(self.own->mutex);
    // ready() never holds, so only the deadline or a kill ends this wait. Reaching the deadline is
    // the normal end, which is why B_TIMED_OUT becomes B_OK below.
    status_t result = kernel_private::block(
        self.own, lock, [] { return false; }, time, false, B_THREAD_ASLEEP);
    return result == B_INTERRUPTED ? B_INTERRUPTED : B_OK;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds < 0)
        microseconds = 0;
    bigtime_t now = system_time();
    // A sum that would overflow becomes an infinite sleep.
    bigtime_t until =
        microseconds >= B_INFINITE_TIMEOUT - now ? B_INFINITE_TIMEOUT : now + microseconds;
    if (microseconds == 0) {
        // Still a cancellation point.
        return kernel_private::current_thread().killRequested ? B_INTERRUPTED : B_OK;
    }
    return snooze_until(until, B_SYSTEM_TIMEBASE);
}
