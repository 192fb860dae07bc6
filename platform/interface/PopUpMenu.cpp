#include <PopUpMenu.h>

#include <chrono>

#include <AppDefs.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageQueue.h>
#include <OS.h>
#include <Window.h>

namespace
{

// How often a waiting Go() lets the caller's window draw.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

} // namespace

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout)
{
    if (labelFromMarked)
        SetLabelFromMarked(true);
    else
        SetRadioMode(radioMode);
}

BPopUpMenu::~BPopUpMenu()
{
    if (IsTracking())
        EndTracking();
    HideWindow();
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
    return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool, BRect, bool async)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fDone)
            return nullptr;
        fDone = false;
        fChosen = nullptr;
    }
    fDeliversMessage = deliversMessage;
    fAsync = async;
    if (!OpenAsRoot(where)) {
        std::lock_guard<std::mutex> lock(fLock);
        fDone = true;
        return nullptr;
    }
    if (async)
        return nullptr;

    auto* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    if (caller != nullptr && !caller->IsLocked())
        caller = nullptr;
    std::unique_lock<std::mutex> lock(fLock);
    while (!fClosed.wait_for(lock, kServeInterval, [this] { return fDone; })) {
        if (caller != nullptr) {
            lock.unlock();
            ServeCaller(caller);
            lock.lock();
        }
    }
    BMenuItem* chosen = fChosen;
    lock.unlock();
    HideWindow();
    return chosen;
}

void BPopUpMenu::ServeCaller(BWindow* caller)
{
    BMessageQueue* queue = caller->MessageQueue();
    if (queue != nullptr) {
        queue->Lock();
        if (queue->FindMessage(static_cast<uint32>(B_MOUSE_DOWN)) != nullptr)
            CancelTracking();
        while (BMessage* key = queue->FindMessage(static_cast<uint32>(B_KEY_DOWN))) {
            queue->RemoveMessage(key);
            ForwardKey(key);
            delete key;
        }
        // Moves over the waiting window are stale by the time it looks at
        // them; dropping them keeps its queue from filling up, which would
        // block an item that sends to it, and so this wait, for good.
        queue->RemoveMessages(static_cast<uint32>(B_MOUSE_MOVED));
        queue->Unlock();
    }
    caller->UpdateIfNeeded();
}

void BPopUpMenu::TrackingEnded(BMenuItem* chosen)
{
    bool async = fAsync;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fChosen = chosen;
        fDone = true;
    }
    fClosed.notify_all();
    if (!async)
        return;
    // Nobody waits: the menu leaves its window, which then quits.
    LeaveWindowLater();
    if (fAutoDestruct)
        delete this;
}
