// A looper that keeps a copy of every message it receives, for tests that
// check what was sent where. Waits carry a watchdog.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <Looper.h>
#include <Message.h>
#include "tests/support/Watchdog.h"

namespace app_test
{

using test_support::kWatchdog;

class Recorder : public BLooper
{
public:
    Recorder() : BLooper("recorder") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> guard(fLock);
        fMessages.push_back(*message);
        fChanged.notify_all();
    }

    // Waits until count messages have arrived; a copy of all of them.
    std::vector<BMessage> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(fLock);
        fChanged.wait_for(lock, kWatchdog, [&] { return fMessages.size() >= count; });
        return fMessages;
    }

    // Everything received so far, after the messages queued before the
    // call have been handled.
    std::vector<BMessage> Settled()
    {
        Lock();
        Unlock();
        BMessage marker('mark');
        PostMessage(&marker);
        std::vector<BMessage> all;
        {
            std::unique_lock<std::mutex> lock(fLock);
            fChanged.wait_for(lock, kWatchdog, [&] {
                return !fMessages.empty() && fMessages.back().what == 'mark';
            });
            all = fMessages;
        }
        if (!all.empty() && all.back().what == 'mark')
            all.pop_back();
        std::lock_guard<std::mutex> guard(fLock);
        if (!fMessages.empty() && fMessages.back().what == 'mark')
            fMessages.pop_back();
        return all;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<BMessage> fMessages;
};

// Starts a recorder; Stop() quits it.
struct RunningRecorder {
    RunningRecorder() : recorder(new Recorder) { recorder->Run(); }
    ~RunningRecorder()
    {
        if (recorder->Lock())
            recorder->Quit();
    }
    Recorder* operator->() const { return recorder; }
    Recorder* recorder;
};

} // namespace app_test
