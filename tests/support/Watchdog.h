// A watchdog for tests that cross threads or processes: if the test is still
// running when the time is up, the process ends with a message instead of
// hanging the test run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(20))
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
