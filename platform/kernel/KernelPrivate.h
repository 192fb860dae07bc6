// What the threads and the ports of the kernel kit share: the thread records
// and the one blocking wait that every kernel call uses, so that kill_thread,
// suspend_thread and a moved test clock reach a thread wherever it blocks.
// Not part of the kit's interface.
#pragma once

#include <OS.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kernel_private
{

// Something a thread can block on: a mutex and the condition that goes with it.
struct WaitObject {
    std::mutex mutex;
    std::condition_variable cond;
};

struct ThreadRecord {
    thread_id id = 0;
    bool spawned = false; // made by spawn_thread (else adopted)
    thread_func func = nullptr;
    void* data = nullptr;
    pthread_t pthread{};

    // Guarded by own->mutex; own->cond is signalled when they change.
    std::shared_ptr<WaitObject> own = std::make_shared<WaitObject>();
    bool started = false;
    bool exited = false;
    status_t exitStatus = B_OK;

    // Guarded by slot (a leaf lock: nothing else is taken while it is held).
    std::mutex slot;
    std::shared_ptr<WaitObject> waitingOn; // where the thread blocks now
    thread_state state = B_THREAD_SUSPENDED;
    char name[B_OS_NAME_LENGTH] = {};
    int32 priority = B_NORMAL_PRIORITY;
    pid_t tid = 0; // kernel task id, 0 until the thread runs

    std::atomic<bool> killRequested{false};
    std::atomic<bool> suspendRequested{false};

    // Touched only by the thread itself.
    std::vector<std::pair<void (*)(void*), void*>> exitHooks;
};

// Copies a name of a thread or port, cut to fit at a character boundary.
void copy_os_name(char (&to)[B_OS_NAME_LENGTH], const char* from);

// The record of the calling thread; a thread not made by spawn_thread gets
// one on its first call.
ThreadRecord& current_thread();

// The deadline (a system_time() value, or B_INFINITE_TIMEOUT) of a call with
// these flags and timeout.
bigtime_t deadline_for(uint32 flags, bigtime_t timeout);

// Blocks the calling thread on `on` until ready() holds. `lock` holds
// on->mutex on entry and on return. Returns B_OK when ready, B_INTERRUPTED
// when the thread is killed, B_WOULD_BLOCK (zero timeout) or B_TIMED_OUT when
// the deadline passes first. While the thread is suspended it stays here
// even when ready() holds.
status_t block(const std::shared_ptr<WaitObject>& on, std::unique_lock<std::mutex>& lock,
               const std::function<bool()>& ready, bigtime_t deadline, bool zeroTimeout,
               thread_state state);

// Wakes every thread blocked in the kit, so that it looks again at its
// deadline (after the test clock moved).
void wake_all_threads();

} // namespace kernel_private
