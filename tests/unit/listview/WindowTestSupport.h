// Helpers for tests that drive views in a headless window: waiting until a
// window has handled what was posted to it, a looper that records what it
// receives, and window coordinates of a view's points. Every wait has a
// watchdog, so a stuck loop fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

namespace window_test
{

inline constexpr auto kWatchdog = std::chrono::seconds(5);
inline constexpr bigtime_t kWatchdogMicros = 5000000;
inline constexpr uint32 kMsgBarrier = 'wbar';

struct BarrierState {
    std::mutex lock;
    std::condition_variable passed;
    int32 count = 0;
};

class BarrierFilter : public BMessageFilter
{
public:
    explicit BarrierFilter(std::shared_ptr<BarrierState> state)
        : BMessageFilter(kMsgBarrier), fState(std::move(state))
    {
    }

    filter_result Filter(BMessage*, BHandler**) override
    {
        std::lock_guard<std::mutex> lock(fState->lock);
        fState->count++;
        fState->passed.notify_all();
        return B_SKIP_MESSAGE;
    }

private:
    std::shared_ptr<BarrierState> fState;
};

// Waits until a looper has handled everything posted to it before, and
// what it does after each message (a window redraws then).
class Barrier
{
public:
    static Barrier On(BLooper* looper)
    {
        Barrier barrier;
        barrier.fState = std::make_shared<BarrierState>();
        barrier.fTarget = BMessenger(looper);
        looper->Lock();
        looper->AddCommonFilter(new BarrierFilter(barrier.fState));
        looper->Unlock();
        return barrier;
    }

    bool Through()
    {
        if (fState == nullptr)
            return false;
        int32 before;
        {
            std::lock_guard<std::mutex> lock(fState->lock);
            before = fState->count;
        }
        BMessage barrier(kMsgBarrier);
        if (fTarget.SendMessage(&barrier, static_cast<BHandler*>(nullptr), kWatchdogMicros) != B_OK)
            return false;
        std::unique_lock<std::mutex> lock(fState->lock);
        if (!fState->passed.wait_for(lock, kWatchdog, [&] { return fState->count > before; }))
            return false;
        lock.unlock();
        // The filter runs before the message's handling ends; taking the
        // looper's lock waits for the rest.
        if (fTarget.LockTargetWithTimeout(kWatchdogMicros) == B_OK) {
            BLooper* looper = nullptr;
            fTarget.Target(&looper);
            if (looper != nullptr)
                looper->Unlock();
        }
        return true;
    }

private:
    std::shared_ptr<BarrierState> fState;
    BMessenger fTarget;
};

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

    // Waits until `count` messages of this code have come; false on the watchdog.
    bool WaitFor(uint32 what, int32 count = 1)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fCondition.wait_for(lock, kWatchdog, [&] { return Count(what) >= count; });
    }

    std::vector<BMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fMessages;
    }

    std::vector<uint32> Codes()
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<uint32> codes;
        for (const BMessage& m : fMessages)
            codes.push_back(m.what);
        return codes;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fMessages.clear();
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

// A point of a view in its window's coordinates (call with the window locked).
inline BPoint InWindow(const BView* view, BPoint point)
{
    BPoint screen = view->ConvertToScreen(point);
    BRect frame = view->Window()->Frame();
    return BPoint(screen.x - frame.left, screen.y - frame.top);
}

} // namespace window_test
