// A program that ends right after its alerts were answered asynchronously,
// while their threads are still hiding and destroying their windows. The alert
// tests run it and expect a clean end: nothing a window's thread can reach may
// be destroyed under it while the process ends.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Alert.h>
#include <Invoker.h>
#include <Message.h>
#include <OS.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/WindowTestSupport.h"
#include "tests/support/KeyCodes.h"

namespace
{

using test_support::kKeyEnter;

// Whether the process has begun to end: set by the first exit handler, which
// runs before the static objects made before main() are destroyed. Never
// destroyed itself.
struct Ending {
    std::mutex lock;
    std::condition_variable begun;
    bool ending = false;
};

Ending& gEnding = *new Ending;

void ProcessEnds()
{
    {
        std::lock_guard<std::mutex> lock(gEnding.lock);
        gEnding.ending = true;
    }
    gEnding.begun.notify_all();
}

// An alert whose thread, once answered, goes on to hide and destroy its window
// only when the process has begun to end: the latest an answered alert can
// still be ending.
class LateAlert : public BAlert
{
public:
    using BAlert::BAlert;

    void Quit() override
    {
        {
            std::unique_lock<std::mutex> lock(gEnding.lock);
            gEnding.begun.wait_for(lock, window_test::kWatchdog, [] { return gEnding.ending; });
        }
        BAlert::Quit();
    }
};

} // namespace

int main()
{
    std::atexit(ProcessEnds);
    constexpr int32 kAlerts = 4;
    display::headless::HeadlessBackend& screen = display::headless::Install();
    auto* recorder = new window_test::Recorder();
    recorder->Run();
    std::vector<std::unique_ptr<BInvoker>> invokers;
    for (int32 i = 0; i < kAlerts; i++) {
        const std::string title = "Alert " + std::to_string(i);
        auto* alert = new LateAlert(title.c_str(), "Text", "OK");
        invokers.push_back(std::make_unique<BInvoker>(new BMessage('answ'), recorder));
        alert->Go(invokers.back().get());
        // Shown by Go(): the key waits in the alert's queue if its thread has
        // not started yet.
        const display::WindowId id = screen.FindWindow(title);
        if (id == display::kNoWindow)
            return 2;
        screen.KeyDown(id, kKeyEnter, system_time());
        screen.KeyUp(id, kKeyEnter, system_time());
    }
    if (!recorder->WaitFor('answ', kAlerts))
        return 3;
    recorder->Lock();
    recorder->Quit();
    // The alerts answered; their threads end while the process does.
    return 0;
}
