#include "WorkPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
        for (int32 i = 1; i < fSize; i++)
            std::thread([this] { Work(); }).detach();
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
        {
            std::lock_guard<std::mutex> lock(fLock);
            fJob = job;
            fGeneration++;
        }
        fWake.notify_all();
        Take(*job);
        std::unique_lock<std::mutex> lock(fLock);
        fDone.wait(lock, [&] { return job->remaining.load() == 0; });
        fJob.reset();
    }

private:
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
            if (job.remaining.fetch_sub(1) == 1) {
                std::lock_guard<std::mutex> lock(fLock);
                fDone.notify_all();
            }
        }
    }

    void Work()
    {
        uint64 seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(fLock);
                fWake.wait(lock, [&] { return fGeneration != seen; });
                seen = fGeneration;
                job = fJob;
            }
            if (job != nullptr)
                Take(*job);
        }
    }

    int32 fSize = 1;
    std::mutex fRunning; // held by the thread whose job the pool runs
    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fDone;
    std::shared_ptr<Job> fJob; // guarded by fLock
    uint64 fGeneration = 0;    // guarded by fLock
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

int32 ParallelThreads()
{
    return ThePool().Size();
}

} // namespace interface_private
