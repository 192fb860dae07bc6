#include "WorkPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace interface_private
{

namespace
{

// Set while a thread does a part of a job: work it asks for runs on it.
thread_local bool tInJob = false;

// One call of ParallelFor. Workers that wake after it ended find no part
// left to take, so they never touch fn then.
struct Job {
    const std::function<void(int32, int32)>* fn = nullptr;
    int32 count = 0;
    int32 parts = 0;
    std::atomic<int32> next{0};
    std::atomic<int32> remaining{0};
};

class Pool
{
public:
    Pool()
    {
        const int32 cores = static_cast<int32>(std::thread::hardware_concurrency());
        fSize = std::clamp<int32>(cores, 1, 16);
        fWorkers = std::make_unique<Worker[]>(static_cast<size_t>(fSize - 1));
        for (int32 i = 0; i + 1 < fSize; i++)
            std::thread([this, i] { Work(i); }).detach();
    }

    int32 Size() const { return fSize; }

    void Run(int32 count, int32 parts, const std::function<void(int32, int32)>& fn)
    {
        std::unique_lock<std::mutex> running(fRunning, std::try_to_lock);
        if (!running.owns_lock()) {
            fn(0, count);
            return;
        }
        auto job = std::make_shared<Job>();
        job->fn = &fn;
        job->count = count;
        job->parts = parts;
        job->remaining = parts;
        SetJob(job);
        fPublished.fetch_add(1, std::memory_order_release);
        // Waking a sleeping thread takes longer than a part of a copy; the
        // workers wake each other in a tree, so that no thread wakes them
        // all one after another.
        Wake(0);
        Take(*job);
        for (int32 left = job->remaining.load(std::memory_order_acquire); left != 0;
             left = job->remaining.load(std::memory_order_acquire))
            job->remaining.wait(left, std::memory_order_acquire);
        SetJob(nullptr);
    }

    void Prepare()
    {
        const int64 until = Now() + kPreparedWait;
        fPreparedUntil.store(until, std::memory_order_relaxed);
        Wake(0);
    }

private:
    // How long after Prepare the workers wait for jobs running before they
    // sleep, in nanoseconds of the steady clock.
    static constexpr int64 kPreparedWait = 2000000;

    static int64 Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    struct alignas(64) Worker {
        std::atomic<uint32> signal{0};
        std::atomic<bool> awake{false}; // woken and not yet back asleep
    };

    void Wake(int32 worker)
    {
        if (worker + 1 >= fSize)
            return;
        Worker& w = fWorkers[static_cast<size_t>(worker)];
        if (!w.awake.exchange(true, std::memory_order_relaxed))
            fAwake.fetch_add(1, std::memory_order_relaxed);
        w.signal.fetch_add(1, std::memory_order_release);
        w.signal.notify_one();
    }

public:
    int32 Awake() const { return fAwake.load(std::memory_order_relaxed); }

private:
    void SetJob(std::shared_ptr<Job> job)
    {
        std::lock_guard<std::mutex> lock(fJobLock);
        fJob = std::move(job);
    }

    std::shared_ptr<Job> CurrentJob()
    {
        std::lock_guard<std::mutex> lock(fJobLock);
        return fJob;
    }

    // Does parts of the job until none is left.
    void Take(Job& job)
    {
        for (;;) {
            const int32 part = job.next.fetch_add(1);
            if (part >= job.parts)
                return;
            const int64 from = static_cast<int64>(job.count) * part / job.parts;
            const int64 to = static_cast<int64>(job.count) * (part + 1) / job.parts;
            if (to > from) {
                tInJob = true;
                (*job.fn)(static_cast<int32>(from), static_cast<int32>(to));
                tInJob = false;
            }
            if (job.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
                job.remaining.notify_all();
        }
    }

    void Work(int32 index)
    {
        std::atomic<uint32>& signal = fWorkers[static_cast<size_t>(index)].signal;
        std::atomic<bool>& awake = fWorkers[static_cast<size_t>(index)].awake;
        uint32 seen = 0;
        for (;;) {
            if (awake.exchange(false, std::memory_order_relaxed))
                fAwake.fetch_sub(1, std::memory_order_relaxed);
            signal.wait(seen, std::memory_order_acquire);
            seen = signal.load(std::memory_order_acquire);
            Wake(2 * index + 1);
            Wake(2 * index + 2);
            // Between jobs while prepared (the drawing of a picture can be
            // a few of them): wait for the next one running, giving way to
            // the thread that makes it.
            const uint64 published = fPublished.load(std::memory_order_acquire);
            std::shared_ptr<Job> job = CurrentJob();
            if (job == nullptr) {
                const int64 until = fPreparedUntil.load(std::memory_order_relaxed);
                while (fPublished.load(std::memory_order_acquire) == published && Now() < until)
                    std::this_thread::yield();
                job = CurrentJob();
            }
            // The job it was woken for, a later one, or none when they are
            // all done: any part it takes is a part of the job running.
            if (job != nullptr)
                Take(*job);
        }
    }

    int32 fSize = 1;
    std::unique_ptr<Worker[]> fWorkers;
    std::mutex fRunning; // held by the thread whose job the pool runs
    std::mutex fJobLock;
    std::shared_ptr<Job> fJob;            // the job running, guarded by fJobLock
    std::atomic<uint64> fPublished{0};    // jobs started, read without the lock
    std::atomic<int64> fPreparedUntil{0}; // Now() until which prepared workers wait
    std::atomic<int32> fAwake{0};         // workers woken and not yet back asleep
};

// Made at first use and never destroyed: its workers wait for ever and end
// with the process.
Pool& ThePool()
{
    static Pool* pool = new Pool();
    return *pool;
}

} // namespace

void ParallelFor(int32 count, int32 parts, const std::function<void(int32, int32)>& fn)
{
    if (count <= 0)
        return;
    parts = std::clamp<int32>(parts, 1, count);
    if (parts == 1 || tInJob) {
        fn(0, count);
        return;
    }
    ThePool().Run(count, std::min(parts, ThePool().Size() * 4), fn);
}

void PrepareWorkers()
{
    ThePool().Prepare();
}

int32 ParallelThreads()
{
    return ThePool().Size();
}

int32 AwakeWorkers()
{
    return ThePool().Awake();
}

} // namespace interface_private
