// Helpers shared by the control, menu and alert tests: a headless screen, a
// looper that records what it receives, and a way to wait until a window has
// handled everything posted to it so far. Every wait has a watchdog, so a
// stuck loop fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

namespace controls_test
{

inline constexpr auto kWatchdog = std::chrono::seconds(5);
inline constexpr uint32 kMsgBarrier = 'tbar';

// Lets a kMsgBarrier message through to a callback and drops it.
class BarrierFilter : public BMessageFilter
{
public:
    BarrierFilter() : BMessageFilter(kMsgBarrier) {}

    filter_result Filter(BMessage*, BHandler**) override
    {
        std::lock_guard<std::mutex> lock(fLock);
        fPassed++;
        fCondition.notify_all();
        return B_SKIP_MESSAGE;
    }

    // Posts a barrier and waits until the looper has handled it and what it
    // does after each message (a window redraws then): the filter runs first,
    // so the looper's lock is taken once to wait for the rest.
    bool Through(BLooper* looper)
    {
        int32 before;
        {
            std::lock_guard<std::mutex> lock(fLock);
            before = fPassed;
        }
        if (looper->PostMessage(kMsgBarrier) != B_OK)
            return false;
        {
            std::unique_lock<std::mutex> lock(fLock);
            if (!fCondition.wait_for(lock, kWatchdog, [&] { return fPassed > before; }))
                return false;
        }
        if (looper->LockWithTimeout(std::chrono::microseconds(kWatchdog).count()) != B_OK)
            return false;
        looper->Unlock();
        return true;
    }

private:
    std::mutex fLock;
    std::condition_variable fCondition;
    int32 fPassed = 0;
};

// Adds a barrier filter to the looper (which owns it) and returns it.
inline BarrierFilter* AddBarrier(BLooper* looper)
{
    auto* filter = new BarrierFilter();
    looper->Lock();
    looper->AddCommonFilter(filter);
    looper->Unlock();
    return filter;
}

// A running looper that keeps a copy of every message it receives.
class Recorder : public BLooper
{
public:
    Recorder() : BLooper("recorder") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fLock);
        fMessages.push_back(*message);
        fCondition.notify_all();
    }

    // Waits for the count-th message (1-based) of this code; a copy of it.
    bool WaitFor(uint32 what, BMessage* out = nullptr, int32 count = 1)
    {
        std::unique_lock<std::mutex> lock(fLock);
        bool ok = fCondition.wait_for(lock, kWatchdog, [&] { return Count(what) >= count; });
        if (ok && out != nullptr) {
            int32 seen = 0;
            for (const BMessage& m : fMessages) {
                if (m.what == what && ++seen == count)
                    *out = m;
            }
        }
        return ok;
    }

    int32 CountOf(uint32 what)
    {
        std::lock_guard<std::mutex> lock(fLock);
        return Count(what);
    }

    std::vector<uint32> Codes()
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<uint32> codes;
        for (const BMessage& m : fMessages)
            codes.push_back(m.what);
        return codes;
    }

private:
    int32 Count(uint32 what) const
    {
        int32 n = 0;
        for (const BMessage& m : fMessages)
            n += m.what == what;
        return n;
    }

    std::mutex fLock;
    std::condition_variable fCondition;
    std::vector<BMessage> fMessages;
};

// A window that is shown and synchronised with; Quit in TearDown.
struct ShownWindow {
    BWindow* window = nullptr;
    BarrierFilter* barrier = nullptr;
    display::WindowId id = display::kNoWindow;
};

// Red, green and blue of a 0xRRGGBB pixel.
inline int32 Red(uint32 p)
{
    return (p >> 16) & 0xff;
}
inline int32 Green(uint32 p)
{
    return (p >> 8) & 0xff;
}
inline int32 Blue(uint32 p)
{
    return p & 0xff;
}

// Quits a window from the test thread, if it still exists.
inline void QuitWindow(BWindow* window)
{
    if (window != nullptr && window->Lock())
        window->Quit();
}

} // namespace controls_test
