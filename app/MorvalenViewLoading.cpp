// TMorvalenView: the two cache slots, the loader threads and their results.
#include "app/MorvalenView.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

#include <algorithm>

#include "app/Common.h"
#include "app/Image.h"

namespace
{

// The keys that step or scroll: while one is held, no loader is started.
using namespace key_codes;
constexpr uint8 kSteppingKeys[] = {kKeyBackspace, kKeyPageUp,    kKeyPageDown,  kKeyUpArrow,
                                   kKeySpace,     kKeyLeftArrow, kKeyDownArrow, kKeyRightArrow};

// If the keyboard cannot be read, this reports no key held, and the loader starts without delay.
bool is_stepping_key_held()
{
    key_info info = {};
    if (get_key_info(&info) != B_OK)
        return false;
    for (uint8 key : kSteppingKeys) {
        // The states hold one bit per key, highest bit first. Key 0x62 (98) is in byte 98 >> 3 =
        // 12, where 98 & 7 = 2 gives bit 5, the mask 0x20.
        if ((info.key_states[key >> 3] & (1 << (7 - (key & 7)))) != 0)
            return true;
    }
    return false;
}

} // namespace

// With the last scroll time at zero, the next press sees the whole time since boot as its interval
// and so counts as fresh.
void TMorvalenView::ResetScrollState()
{
    fScrolled = false;
    fLastScrollTime = 0;
    fAverageScrollInterval = 0;
}

// The view owns the current image and both slots. The image passed in must no longer be in a slot,
// or it would have two owners. A null current image simply leaves the slot empty.
void TMorvalenView::PushCurrentInto(int32 slot, TImage* image)
{
    fDisposer.Dispose(fCache[slot]);
    fCache[slot] = fCurrentImage;
    fCurrentImage = image;
}

uint32 TMorvalenView::PositionOf(const TImage* image) const
{
    // An image keeps the position it had in the list it was loaded from. The
    // folder may have been opened again since, with entries added or
    // removed: then the position is found again by the image's path.
    const uint32 index = image->Index();
    // The stored position is tried first, which spares the search while the list is unchanged.
    if (index < fNames.size() && fNames[index] == image->FileName())
        return index;
    auto it = std::find(fNames.begin(), fNames.end(), image->FileName());
    // A path that is gone from the list keeps its old position, which may lie past the end; fIndex
    // therefore needs a range check before it is used on fNames.
    return it != fNames.end() ? static_cast<uint32>(it - fNames.begin()) : index;
}

void TMorvalenView::TakeCacheSlot(int32 slot)
{
    TImage* image = fCache[slot];
    // Emptied before the push, so the image is not both cached and current. Taking slot 1 moves
    // the old current image to slot 0, whose own image is let go.
    fCache[slot] = nullptr;
    PushCurrentInto(1 - slot, image);
    fIndex = PositionOf(fCurrentImage);
    fCurrentImage->SetIndex(fIndex);
    ResetScrollState();
    DisplayCurrentImage();
}

void TMorvalenView::EmptyCache()
{
    fDisposer.Dispose(fCache[0]);
    fDisposer.Dispose(fCache[1]);
    fCache[0] = nullptr;
    fCache[1] = nullptr;
}

// Matches by path, not by position, so a hit survives a change of the list. The slot is written on
// a hit alone.
bool TMorvalenView::IsCacheHit(uint32 index, int32* slot)
{
    if (index >= fNames.size())
        return false;
    for (int32 s = 0; s < 2; s++) {
        if (fCache[s] != nullptr && fCache[s]->FileName() == fNames[index]) {
            *slot = s;
            return true;
        }
    }
    return false;
}

TLoadThread* TMorvalenView::FindLoadThread(thread_id thread) const
{
    for (TLoadThread* loader : fLoadThreads) {
        if (loader->ThreadID() == thread)
            return loader;
    }
    return nullptr;
}

status_t TMorvalenView::LaunchLoadThread(int32 delta)
{
    if (!gPrefs.fEnablePreload)
        return B_ERROR;
    if (fIndex + static_cast<uint32>(delta) >= fNames.size())
        return B_ERROR;
    if (is_stepping_key_held()) {
        if (fLaunchRunner == nullptr) {
            BMessage message(kMsgLaunchLoadThread);
            message.AddInt32(kFieldDelta, delta);
            fLaunchRunner = new BMessageRunner(BMessenger(this), &message, kDeferredLaunchDelay, 1);
        }
        return B_ERROR;
    }
    // With no current image no slot or loader holds the wanted neighbour.
    const std::string current =
        fCurrentImage != nullptr ? fCurrentImage->FileName() : std::string();
    TLoadThread* loader = nullptr;
    if (delta > 0) {
        if (!current.empty()) {
            if (fCache[1] != nullptr && fCache[1]->PrevImageFileName() == current)
                return B_ERROR;
            for (TLoadThread* running : fLoadThreads) {
                if (running->PrevImageFileName() == current)
                    return B_ERROR;
            }
        }
        loader = new TLoadThread(fNames, fIndex + 1, +1, fNames[fIndex], std::string(), this);
    } else {
        if (!current.empty()) {
            if (fCache[0] != nullptr && fCache[0]->NextImageFileName() == current)
                return B_ERROR;
            for (TLoadThread* running : fLoadThreads) {
                if (running->NextImageFileName() == current)
                    return B_ERROR;
            }
        }
        loader = new TLoadThread(fNames, fIndex - 1, -1, std::string(), fNames[fIndex], this);
    }
    // The display copy is made on the loader too, for the area the image
    // will be shown in if nothing changes meanwhile; if something does, the
    // display scales it again as it would have anyway.
    loader->SetDisplayArea(ToPixels(Bounds().Width()),
                           ToPixels(Bounds().Height() - kStatusBarHeight), gPrefs.fDisplayOption,
                           PixelScale());
    loader->SetCommentSettings(TCommentSettings::FromPrefs());
    fLoadThreads.push_back(loader);
    ResumeLoadThreads();
    // Once the window has done what is queued, the loader need not leave
    // it the processor any more.
    if (Window() != nullptr) {
        BMessage idle(kMsgLoaderIdle);
        idle.AddInt32(kFieldThread, loader->ThreadID());
        Window()->PostMessage(&idle, this);
    }
    return B_OK;
}

void TMorvalenView::LoaderIdle(BMessage* message)
{
    int32 thread = 0;
    if (message->FindInt32(kFieldThread, &thread) != B_OK)
        return;
    TLoadThread* loader = FindLoadThread(thread);
    if (loader == nullptr || thread == fWaitingThread)
        return;
    // A loader lowered for a decoding on the window's thread stays low.
    thread_info info = {};
    if (get_thread_info(thread, &info) == B_OK && info.priority == kLoaderPriority)
        loader->SetPriority(kIdleWindowLoaderPriority);
}

void TMorvalenView::LaunchLoadThreadRqtd(BMessage* message)
{
    int32 delta = 0;
    if (message->FindInt32(kFieldDelta, &delta) != B_OK)
        return;
    // The runner goes first: if a stepping key is still down, LaunchLoadThread() can set a new one
    // only while this pointer is null. The launch starts from the present fIndex, which may have
    // moved since the request.
    delete fLaunchRunner;
    fLaunchRunner = nullptr;
    LaunchLoadThread(delta);
}

void TMorvalenView::ImageLoaded(BMessage* message)
{
    TImageDisposer::Hold hold(fDisposer);
    int32 thread = 0;
    if (message->FindInt32(kFieldThread, &thread) != B_OK)
        return;
    if (TLoadThread* loader = FindLoadThread(thread)) {
        fLoadThreads.erase(std::find(fLoadThreads.begin(), fLoadThreads.end(), loader));
        delete loader;
    }
    void* pointer = nullptr;
    TImage* image = nullptr;
    if (message->FindPointer(kFieldImage, &pointer) == B_OK)
        image = static_cast<TImage*>(pointer);

    const std::string current = fIndex < fNames.size() ? fNames[fIndex] : std::string();
    if (thread != 0 && thread == fWaitingThread) {
        const char* failed = nullptr;
        if (image != nullptr) {
            const int32 slot = image->NextImageFileName() == current ? 1 : 0;
            PushCurrentInto(slot, image);
            fIndex = PositionOf(fCurrentImage);
            fCurrentImage->SetIndex(fIndex);
            ResetScrollState();
            DisplayCurrentImage();
            LaunchLoadThread(slot == 1 ? -1 : +1);
        } else if (message->FindString(kFieldFailedFile, &failed) == B_OK) {
            // The awaited file cannot be read: it becomes the position, so
            // that the next move goes on past it, and the picture stays.
            auto it = std::find(fNames.begin(), fNames.end(), std::string(failed));
            if (it != fNames.end())
                fIndex = static_cast<uint32>(it - fNames.begin());
            DrawCannotReadString(failed);
        } else if (fCurrentImage != nullptr) {
            // Nothing further to show: the progress message goes.
            DisplayCurrentImage();
        } else {
            Clear();
        }
        fWaitingThread = 0;
    } else if (image != nullptr) {
        if (!current.empty() && image->PrevImageFileName() == current) {
            fDisposer.Dispose(fCache[1]);
            fCache[1] = image;
        } else if (!current.empty() && image->NextImageFileName() == current) {
            fDisposer.Dispose(fCache[0]);
            fCache[0] = image;
        } else {
            fDisposer.Dispose(image);
        }
    }
    if (!gPrefs.fEnablePreload)
        EmptyCache();
}

// Lowers the priority of the newest loader, so that the load the caller is about to do itself gets
// ahead. The thread is not stopped.
void TMorvalenView::SuspendLoadThreads()
{
    if (!fLoadThreads.empty())
        fLoadThreads.back()->SetPriority(kSuspendedLoaderPriority);
}

void TMorvalenView::ResumeLoadThreads()
{
    for (TLoadThread* loader : fLoadThreads)
        loader->Resume();
}

void TMorvalenView::PrefEnablePreloadChanged()
{
    // Loaders already running are left to finish; ImageLoaded() empties the slots again when their
    // images arrive.
    if (!gPrefs.fEnablePreload) {
        EmptyCache();
        return;
    }
    if (fLoadThreads.empty()) {
        if (LaunchLoadThread(+1) != B_OK)
            LaunchLoadThread(-1);
    }
}
