// TMorvalenView: opening a file or folder, the four moves, the synchronous
// load, stale input, the window title and the requests to the recent-files
// list.
#include "app/MorvalenView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <Locale.h>
#include <Message.h>
#include <MessageQueue.h>
#include <OS.h>
#include <Path.h>
#include <String.h>
#include <Window.h>

#include <algorithm>

#include "app/Common.h"
#include "app/Image.h"
#include "app/OpeningAhead.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/StringUtils.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

// The neighbour an image (or a loader's image) was loaded beside, seen from
// a move in direction delta: a successor carries the image it follows as its
// previous image file name, a predecessor the one it precedes as its next.
template <typename Loaded> std::string loaded_beside(const Loaded& loaded, int32 delta)
{
    return delta > 0 ? loaded.PrevImageFileName() : loaded.NextImageFileName();
}

std::string replace_all(std::string text, const std::string& pattern,
                        const std::string& replacement)
{
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
    return text;
}

} // namespace

void TMorvalenView::RefsReceived(BMessage* message)
{
    TImageDisposer::Hold hold(fDisposer);
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    if (!message->IsSourceRemote() && (modifiers() & B_CONTROL_KEY) != 0) {
        const std::string format = acc_key_format();
        std::string title = replace_all(be_locale->GetString("* %AppName% *"), "%AppName%",
                                        be_locale->GetString(gAppNameE));
        std::string text = replace_all(be_locale->GetString("@Ask_Del_One_MRUF %FileName%@"),
                                       "%FileName%", ref.name);
        std::string no = merge_accelerator_key(format, "N", be_locale->GetString("No"));
        std::string yes = merge_accelerator_key(format, "Y", be_locale->GetString("Yes"));
        if (show_alert(title.c_str(), text.c_str(), no.c_str(), yes.c_str(), nullptr, -1,
                       B_INFO_ALERT) == 1)
            SendRemoveHistoryRqtd(ref);
        return;
    }
    SetFolder(ref);
    SendAddHistoryRqtd(ref);
}

void TMorvalenView::SetFolder(const entry_ref& ref)
{
    // A wait for a loader ends with the opening: the awaited image belongs
    // to the list being replaced, and its position would name an entry of
    // the new one. When it arrives it is placed or deleted like any other.
    fWaitingThread = 0;
    // The first opening may have been done ahead, while the window came up.
    std::unique_ptr<TOpeningAhead> ahead = TOpeningAhead::Take(ref);
    fOpeningAhead = ahead.get();
    // A folder's first entry may be no image: the search from it then
    // passes over what the listing found to be none.
    std::unique_ptr<TListingHints> hints;
    if (ahead != nullptr)
        fNames = ahead->Names();
    else
        fNames = list_folder_entries(ref, BEntry(&ref, false).IsDirectory() ? &hints : nullptr);

    BEntry entry(&ref, false);
    BPath ownPath;
    entry.GetPath(&ownPath);
    auto it = ownPath.Path() != nullptr
                  ? std::lower_bound(fNames.begin(), fNames.end(), std::string(ownPath.Path()))
                  : fNames.end();
    if (it != fNames.end() && *it == ownPath.Path()) {
        SetCurrentImage(static_cast<uint32>(it - fNames.begin()), nullptr);
    } else if (SetCurrentImage(0, nullptr) != B_OK) {
        uint32 found = 0;
        translator_info info = {};
        status_t searched = B_ERROR;
        if (ahead == nullptr || !ahead->SearchedFrom(fIndex, &searched, &found, &info))
            searched = GetNextImageIndex(&found, fRoster, &info, hints.get());
        hints.reset();
        if (searched == B_OK)
            SetCurrentImage(found, &info);
    }
    fOpeningAhead = nullptr;

    if (fLoadThreads.empty()) {
        if (LaunchLoadThread(+1) != B_OK)
            LaunchLoadThread(-1);
    }
    PrepareNextStep();
}

status_t TMorvalenView::SetCurrentImage(uint32 index, const translator_info* info)
{
    TImageDisposer::Hold hold(fDisposer);
    if (ShouldSkip())
        return B_ERROR;
    ResetScrollState();
    if (index >= fNames.size()) {
        Clear();
        ResumeLoadThreads();
        fLastDisplayTime = system_time();
        return B_ERROR;
    }
    fIndex = index;
    DrawProgressString();

    TImage* image = fOpeningAhead != nullptr ? fOpeningAhead->TakeImage(index) : nullptr;
    // Decoded ahead while the display came up, for sRGB: on a screen with a
    // profile of its own it is decoded again, in the screen's colours.
    if (image != nullptr && screen_has_profile()) {
        delete image;
        image = nullptr;
    }
    if (image == nullptr) {
        use_screen_colours(fRoster);
        translator_info record = {};
        if (info == nullptr)
            IsImage(fNames[index], fRoster, &record);
        else
            record = *info;
        image = new TImage(fNames[index], fRoster, record);
    }
    if (image->InitCheck() != B_OK) {
        delete image;
        // In place of the progress message: the previous image stays, and
        // the next move goes on from this file.
        DrawCannotReadString(fNames[index]);
        return B_ERROR;
    }
    PushCurrentInto(0, image);
    fCurrentImage->SetIndex(index);
    DisplayCurrentImage();
    fLastDisplayTime = system_time();
    return B_OK;
}

void TMorvalenView::SetNextImage()
{
    StepImage(+1);
    PrepareNextStep();
}

void TMorvalenView::SetPrevImage()
{
    StepImage(-1);
    PrepareNextStep();
}

void TMorvalenView::PrepareNextStep()
{
    // After the picture is shown: the next step's position text is ready.
    if (fCurrentImage != nullptr && fIndex < fNames.size())
        fStatusView->PrepareNeighbours(fIndex, static_cast<uint32>(fNames.size()));
}

void TMorvalenView::SetFirstImage()
{
    JumpToEnd(+1);
}

void TMorvalenView::SetLastImage()
{
    JumpToEnd(-1);
}

void TMorvalenView::StepImage(int32 delta)
{
    // The images let go of are freed once the new one is shown.
    TImageDisposer::Hold hold(fDisposer);
    if (ShouldSkip())
        return;
    const std::string current = fIndex < fNames.size() ? fNames[fIndex] : std::string();
    if (fCurrentImage != nullptr && !current.empty()) {
        for (int32 slot = 0; slot < 2; slot++) {
            if (fCache[slot] != nullptr && loaded_beside(*fCache[slot], delta) == current) {
                TakeCacheSlot(slot);
                LaunchLoadThread(delta);
                return;
            }
        }
    }
    if (fWaitingThread != 0)
        return;
    if (fCurrentImage != nullptr && !current.empty()) {
        for (TLoadThread* loader : fLoadThreads) {
            if (loaded_beside(*loader, delta) == current) {
                fWaitingThread = loader->ThreadID();
                loader->SetPriority(kAwaitedLoaderPriority);
                DrawProgressString();
                return;
            }
        }
    }
    SuspendLoadThreads();
    uint32 found = 0;
    translator_info info = {};
    if (GetImageIndex(&found, fRoster, &info, delta) != B_OK)
        return;
    int32 slot = 0;
    if (IsCacheHit(found, &slot))
        TakeCacheSlot(slot);
    else
        SetCurrentImage(found, &info);
    LaunchLoadThread(delta);
}

void TMorvalenView::JumpToEnd(int32 delta)
{
    TImageDisposer::Hold hold(fDisposer);
    if (ShouldSkip())
        return;
    if (fNames.empty())
        return;
    const uint32 end = delta > 0 ? 0 : static_cast<uint32>(fNames.size() - 1);
    int32 slot = 0;
    if (IsCacheHit(end, &slot)) {
        TakeCacheSlot(slot);
        LaunchLoadThread(delta);
        return;
    }
    SuspendLoadThreads();
    if (SetCurrentImage(end, nullptr) == B_OK)
        return;
    uint32 found = 0;
    translator_info info = {};
    if (GetImageIndex(&found, fRoster, &info, delta) == B_OK) {
        SetCurrentImage(found, &info);
        LaunchLoadThread(delta);
    }
}

bool TMorvalenView::ShouldSkip()
{
    if (Window() == nullptr)
        return false;
    BMessage* message = Window()->CurrentMessage();
    bigtime_t when = 0;
    if (message == nullptr || message->FindInt64("when", &when) != B_OK)
        return false;
    if (when >= fLastDisplayTime)
        return false;
    BMessageQueue* queue = Window()->MessageQueue();
    queue->Lock();
    queue->RemoveMessages(B_MOUSE_WHEEL_CHANGED);
    queue->RemoveMessages(B_KEY_DOWN);
    queue->Unlock();
    return true;
}

void TMorvalenView::SetWinTitle(const std::string& path)
{
    if (Window() == nullptr)
        return;
    std::string title = be_locale->GetString(gAppNameE);
    if (!path.empty())
        title = extract_file_name(path) + " - " + title;
    Window()->SetTitle(title.c_str());
}

void TMorvalenView::SendAddHistoryRqtd(const entry_ref& ref)
{
    if (Window() == nullptr)
        return;
    BMessage message(kMsgAddHistory);
    message.AddRef("refs", &ref);
    Window()->PostMessage(&message);
}

void TMorvalenView::SendRemoveHistoryRqtd(const entry_ref& ref)
{
    if (Window() == nullptr)
        return;
    BMessage message(kMsgRemoveHistory);
    message.AddRef("refs", &ref);
    Window()->PostMessage(&message);
}
