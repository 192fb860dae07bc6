// Helpers for tests that drive views in a headless window: waiting until a
// looper has handled everything posted to it so far, a looper that records
// what it receives, window coordinates of a view's points and the parts of a
// screen pixel. Every wait has a watchdog, so a stuck loop fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include "tests/support/Watchdog.h"

namespace window_test
{

using test_support::kWatchdog;
using test_support::kWatchdogMicros;
using test_support::WaitUntil;
inline constexpr uint32 kMsgBarrier = 'tbar';

// How many barriers a looper has let through. Shared between the filter (which
// dies with its looper) and the test, which may still be waiting.
struct BarrierState {
    std::mutex lock;
    std::condition_variable passed;
    int32 count = 0;
};

// Counts the kMsgBarrier messages meant for it and drops them; a looper may
// have several.
class BarrierFilter : public BMessageFilter
{
public:
    explicit BarrierFilter(std::shared_ptr<BarrierState> state)
        : BMessageFilter(kMsgBarrier), fState(std::move(state))
    {
    }

    filter_result Filter(BMessage* message, BHandler**) override
    {
        void* state = nullptr;
        if (message->FindPointer("state", &state) != B_OK || state != fState.get())
            return B_DISPATCH_MESSAGE;
        std::lock_guard<std::mutex> lock(fState->lock);
        fState->count++;
        fState->passed.notify_all();
        return B_SKIP_MESSAGE;
    }

private:
    std::shared_ptr<BarrierState> fState;
};

// Waits until a looper has handled everything posted to it before.
class Barrier
{
public:
    Barrier() = default;

    // Adds the filter to the looper (which owns it).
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

    // Posts a barrier and waits until the looper has handled it and what it
    // does after each message (a window redraws then): the filter runs first,
    // so the looper's lock is taken once to wait for the rest. A looper that
    // is gone afterwards has finished too.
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
        barrier.AddPointer("state", fState.get());
        if (fTarget.SendMessage(&barrier, static_cast<BHandler*>(nullptr), kWatchdogMicros) !=
            B_OK) {
            return !fTarget.IsValid();
        }
        // A looper that quits meanwhile drops the barrier with its queue.
        auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        std::unique_lock<std::mutex> lock(fState->lock);
        while (fState->count <= before) {
            if (!fTarget.IsValid())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            fState->passed.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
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
        if (message->what == kDrainMark)
            fDrained++;
        else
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

    // Waits until `count` messages of this code have come.
    bool WaitFor(uint32 what, int32 count) { return WaitFor(what, nullptr, count); }

    // The counts and lists below first take in whatever was already queued
    // for the recorder when they were called (a window that has handled an
    // event has posted its messages, but the recorder's thread may not have
    // reached them yet).
    int32 CountOf(uint32 what)
    {
        Drain();
        std::lock_guard<std::mutex> lock(fLock);
        return Count(what);
    }

    std::vector<uint32> Codes()
    {
        Drain();
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<uint32> codes;
        for (const BMessage& m : fMessages)
            codes.push_back(m.what);
        return codes;
    }

    std::vector<BMessage> Messages()
    {
        Drain();
        std::lock_guard<std::mutex> lock(fLock);
        return fMessages;
    }

    void Clear()
    {
        Drain();
        std::lock_guard<std::mutex> lock(fLock);
        fMessages.clear();
    }

private:
    static constexpr uint32 kDrainMark = 'drnM';

    // Waits until a mark posted now has been handled, and so everything
    // queued before it.
    void Drain()
    {
        std::unique_lock<std::mutex> lock(fLock);
        const int64 target = ++fDrainsAsked;
        lock.unlock();
        if (PostMessage(kDrainMark) != B_OK)
            return;
        lock.lock();
        fCondition.wait_for(lock, kWatchdog, [&] { return fDrained >= target; });
    }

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
    int64 fDrainsAsked = 0;
    int64 fDrained = 0;
};

// A point of a view in its window's coordinates (call with the window locked).
inline BPoint InWindow(const BView* view, BPoint point)
{
    BPoint screen = view->ConvertToScreen(point);
    BRect frame = view->Window()->Frame();
    return BPoint(screen.x - frame.left, screen.y - frame.top);
}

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

// Runs the std::function<void()> whose address a kWhat message carries as
// "fn", on the looper's thread, after what was queued before it.
class RunFilter : public BMessageFilter
{
public:
    static constexpr uint32 kWhat = 'trun';

    RunFilter() : BMessageFilter(kWhat) {}

    filter_result Filter(BMessage* message, BHandler**) override
    {
        void* pointer = nullptr;
        if (message->FindPointer("fn", &pointer) == B_OK)
            (*static_cast<std::function<void()>*>(pointer))();
        return B_SKIP_MESSAGE;
    }
};

} // namespace window_test
