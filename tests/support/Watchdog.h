// The one watchdog of the tests. A test that waits for another thread or
// process waits on something it can observe (a message that arrived, a
// pixel, a thread's state), never for a while: WaitUntil() looks again until
// the condition holds and gives up when the watchdog's time is up, so that a
// stuck test fails instead of hanging. The Watchdog object ends the whole
// process with a message when a scope that cannot be given up (a join, a
// blocking call) takes longer than that.
//
// The time is long: it is only ever spent when a test fails, and busy
// machines and sanitizer builds are many times slower than a quiet one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <SupportDefs.h>

namespace test_support
{

inline constexpr std::chrono::seconds kWatchdog{60};
inline constexpr bigtime_t kWatchdogMicros = 60000000;

// How often WaitUntil() looks again.
inline constexpr std::chrono::milliseconds kWaitInterval{1};

// Waits until condition() holds; false when the watchdog's time ran out first.
template <typename Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kWaitInterval);
    }
    return true;
}

} // namespace test_support

class Watchdog
{
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = test_support::kWatchdog)
        : fThread([this, what, limit] {
              std::unique_lock<std::mutex> lock(fMutex);
              if (!fCond.wait_for(lock, limit, [this] { return fDone; })) {
                  fprintf(stderr, "watchdog: %s is stuck\n", what);
                  fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fDone = true;
        }
        fCond.notify_all();
        fThread.join();
    }

private:
    std::mutex fMutex;
    std::condition_variable fCond;
    bool fDone = false;
    std::thread fThread;
};
