// The drawing code's worker pool: every index is done exactly once, however
// the work is cut, also when two threads ask at once, when a part asks for
// more work itself and when the workers were woken ahead of the work; woken
// workers that get no work go back to sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>
#include <vector>

#include "WorkPool.h"

#include "tests/support/Watchdog.h"

namespace
{

using interface_private::ParallelFor;
using interface_private::PrepareWorkers;

// Runs ParallelFor and counts how often each index was done.
std::vector<int> Coverage(int32 count, int32 parts)
{
    std::vector<std::atomic<int>> seen(static_cast<size_t>(std::max(count, 0)));
    ParallelFor(count, parts, [&](int32 from, int32 to) {
        EXPECT_LT(from, to);
        for (int32 i = from; i < to; i++)
            seen[i]++;
    });
    std::vector<int> out;
    for (auto& s : seen)
        out.push_back(s.load());
    return out;
}

TEST(WorkPool, EveryIndexIsDoneOnceHoweverTheWorkIsCut)
{
    const struct {
        int32 count, parts;
    } cases[] = {{0, 4}, {1, 1}, {1, 16}, {7, 3}, {1000, 1}, {1000, 16}, {1000, 1000}, {5, 64}};
    for (const auto& c : cases) {
        std::vector<int> seen = Coverage(c.count, c.parts);
        ASSERT_EQ(seen.size(), static_cast<size_t>(c.count));
        for (int32 i = 0; i < c.count; i++)
            ASSERT_EQ(seen[i], 1) << "index " << i << " of " << c.count << " in " << c.parts;
    }
}

TEST(WorkPool, CallersAtOnceAndWorkAskedForFromAPartAllFinish)
{
    std::atomic<int64> total{0};
    auto work = [&] {
        for (int round = 0; round < 200; round++) {
            ParallelFor(64, 8, [&](int32 from, int32 to) {
                // A part that cuts its own work again.
                ParallelFor(to - from, 4, [&](int32 a, int32 b) { total += b - a; });
            });
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(total.load(), 2 * 200 * 64);
}

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TEST(WorkPool, PreparedWorkersTakeTheWorkAndThenSleep)
{
    // Woken ahead, with the work coming at once, a little later, or after
    // they gave up waiting; and woken again from another thread meanwhile.
    std::atomic<bool> stop{false};
    std::thread preparer([&] {
        while (!stop) {
            PrepareWorkers();
            // The pace of the preparations is part of the case.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int round = 0; round < 60; round++) {
        PrepareWorkers();
        // The work comes at once, a little later, or after the workers gave
        // up waiting for it: the delay is the case.
        std::this_thread::sleep_for(std::chrono::microseconds((round % 4) * 900));
        std::vector<int> seen = Coverage(1000, 16);
        for (int32 i = 0; i < 1000; i++)
            ASSERT_EQ(seen[i], 1) << "index " << i << " in round " << round;
    }
    stop = true;
    preparer.join();

    // Prepared with no work to follow: they wait about 2 ms, then sleep.
    PrepareWorkers();
    ASSERT_TRUE(test_support::WaitUntil([] { return interface_private::AwakeWorkers() == 0; }));
    const double before = process_cpu_seconds();
    // Idle for a while: what the pool spends meanwhile is what is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(process_cpu_seconds() - before, 0.05);
}

} // namespace
