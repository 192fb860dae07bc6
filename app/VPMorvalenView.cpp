#include "app/VPMorvalenView.h"

#include <Bitmap.h>
#include <Box.h>
#include <File.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <StringView.h>
#include <TranslatorRoster.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Common.h"
#include "app/Image.h"
#include "toolkit/StringUtils.h"

// --- TImageList ---

namespace
{

// Entries tested one after another before the search spreads over threads:
// in a folder of pictures the next image is seldom farther.
constexpr uint32 kSerialTests = 32;
// Entries a search thread takes at a time.
constexpr uint32 kTestsPerChunk = 128;

bool cannot_be_image(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) != 0 || TImageList::CannotBeImage(st);
}

// The folder of the entries a search thread tests, kept open: a stat
// relative to it does not walk the folder's path again for every entry.
class FolderCursor
{
public:
    FolderCursor() = default;
    ~FolderCursor()
    {
        if (fFD >= 0)
            close(fFD);
    }
    FolderCursor(const FolderCursor&) = delete;
    FolderCursor& operator=(const FolderCursor&) = delete;

    bool CannotBeImage(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return cannot_be_image(path);
        if (fFD < 0 || path.compare(0, slash, fFolder) != 0 || fFolder.size() != slash) {
            if (fFD >= 0)
                close(fFD);
            fFolder.assign(path, 0, slash);
            fFD = open(fFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        struct stat st;
        if (fFD < 0 || fstatat(fFD, path.c_str() + slash + 1, &st, 0) != 0)
            return cannot_be_image(path);
        return TImageList::CannotBeImage(st);
    }

private:
    std::string fFolder;
    int fFD = -1;
};

int32 search_threads()
{
    const uint32 cores = std::thread::hardware_concurrency();
    return static_cast<int32>(std::clamp<uint32>(cores, 1, 8));
}

} // namespace

bool TImageList::CannotBeImage(const struct stat& st)
{
    return !S_ISREG(st.st_mode) || st.st_size == 0;
}

bool TImageList::IsImage(const std::string& path, BTranslatorRoster* roster, translator_info* out)
{
    if (cannot_be_image(path))
        return false;
    BFile file(path.c_str(), B_READ_ONLY);
    if (roster->Identify(&file, nullptr, out, 0, nullptr, 0) != B_OK)
        return false;
    return out->group == B_TRANSLATOR_BITMAP;
}

status_t TImageList::GetImageIndex(uint32* found, BTranslatorRoster* roster, translator_info* out,
                                   long delta, TListingHints* hints)
{
    if (fNames.empty())
        return B_ERROR;
    const uint32 step = static_cast<uint32>(delta);
    const uint32 last = static_cast<uint32>(fNames.size() - 1);
    // The count of positions from the index to the end in this direction.
    uint32 count = 0;
    const uint32 first = fIndex + step;
    if (first <= last && delta != 0) {
        const uint32 stride = static_cast<uint32>(delta > 0 ? delta : -delta);
        count = (delta > 0 ? last - first : first) / stride + 1;
    }
    auto position_at = [&](uint32 i) { return first + i * step; };
    auto known_no_image = [&](uint32 i) {
        return hints != nullptr && hints->KnownNoImage(position_at(i));
    };

    uint32 i = 0;
    uint32 tested = 0;
    while (i < count) {
        if (tested < kSerialTests || search_threads() == 1) {
            if (!known_no_image(i)) {
                tested++;
                if (IsImage(fNames[position_at(i)], roster, out)) {
                    *found = position_at(i);
                    return B_OK;
                }
            }
            i++;
            continue;
        }
        // A long run of entries that are not images: they are tested on
        // several threads, each taking the next chunk in order, and the
        // first image in order is taken. Chunks after one that holds an
        // image are not started; those before it are finished, so no image
        // before it is missed.
        const uint32 from = i;
        std::atomic<uint32> nextChunk{0};
        std::atomic<uint32> best{count};
        auto search = [&] {
            BTranslatorRoster own;
            own.AddTranslators();
            FolderCursor folder;
            translator_info info = {};
            for (;;) {
                const uint32 start = from + nextChunk.fetch_add(1) * kTestsPerChunk;
                if (start >= count || start >= best.load())
                    return;
                const uint32 end = std::min(count, start + kTestsPerChunk);
                for (uint32 k = start; k < end && k < best.load(); k++) {
                    if (known_no_image(k))
                        continue;
                    const std::string& path = fNames[position_at(k)];
                    if (!folder.CannotBeImage(path) && IsImage(path, &own, &info)) {
                        uint32 seen = best.load();
                        while (k < seen && !best.compare_exchange_weak(seen, k)) {
                        }
                        break;
                    }
                }
            }
        };
        std::vector<std::thread> helpers;
        for (int32 t = 1; t < search_threads(); t++)
            helpers.emplace_back(search);
        search();
        for (std::thread& helper : helpers)
            helper.join();
        if (best.load() >= count)
            return B_ERROR;
        // The record is the caller's roster's, from a test of its own; a
        // file that changed meanwhile is passed over like any non-image.
        i = best.load();
        if (IsImage(fNames[position_at(i)], roster, out)) {
            *found = position_at(i);
            return B_OK;
        }
        i++;
    }
    return B_ERROR;
}

// --- TLoadThread ---

TLoadThread::TLoadThread(const TNameList& names, uint32 index, int32 delta,
                         const std::string& prevImageFileName, const std::string& nextImageFileName,
                         BHandler* target)
    : TThread("", kLoaderPriority), TImageList(names, index), fDelta(delta),
      fNextImageFileName(nextImageFileName), fPrevImageFileName(prevImageFileName),
      fRoster(nullptr), fMessenger(target)
{
}

TLoadThread::~TLoadThread()
{
    // The body has ended before this runs (TThread's delete waits for it).
    delete fRoster;
}

void TLoadThread::SetDisplayArea(float width, float height, int32 displayOption, float pixelScale)
{
    fScale = true;
    fPixelScale = pixelScale;
    fAreaWidth = width;
    fAreaHeight = height;
    fDisplayOption = displayOption;
}

void TLoadThread::SetCommentSettings(const TCommentSettings& settings)
{
    fCommentSettings = settings;
}

int32 TLoadThread::Execute()
{
    // The roster is made here, not by the constructor on the window's
    // thread, where a step would wait for it.
    fRoster = new BTranslatorRoster();
    fRoster->AddTranslators();
    use_screen_colours(fRoster);
    BMessage message(kMsgImageLoaded);
    TImage* image = nullptr;
    if (fIndex < fNames.size()) {
        SetName(("LoadThread_" + extract_file_name(fNames[fIndex])).c_str());
        translator_info info = {};
        bool found = IsImage(fNames[fIndex], fRoster, &info);
        if (!found) {
            uint32 position = 0;
            if (GetImageIndex(&position, fRoster, &info, fDelta) == B_OK) {
                fIndex = position;
                found = true;
            }
        }
        if (found) {
            image = new TImage(fNames[fIndex], fRoster, info);
            if (fTerminateRequested) {
                // Abandoned while decoding: nothing more is done for it.
            } else if (image->InitCheck() != B_OK) {
                delete image;
                image = nullptr;
                message.AddString(kFieldFailedFile, fNames[fIndex].c_str());
            } else {
                if (fScale)
                    image->Resize(fAreaWidth, fAreaHeight, fDisplayOption, fPixelScale);
                if (fCommentSettings.has_value())
                    image->Comment()->ReadAhead(image->FileName(), *fCommentSettings);
                image->SetIndex(fIndex);
                image->SetPrevImageFileName(fPrevImageFileName);
                image->SetNextImageFileName(fNextImageFileName);
                message.AddPointer(kFieldImage, image);
            }
        }
    }
    message.AddInt32(kFieldThread, ThreadID());
    // A viewer that has let go of this loader expects nothing of it.
    if (fTerminateRequested) {
        delete image;
        return 0;
    }
    // A message that cannot be delivered (the viewer or its window is gone,
    // or the send was interrupted because the owner is deleting this
    // loader) would take the image nowhere: it stays ours and is deleted.
    if (fMessenger.SendMessage(&message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT) !=
        B_OK)
        delete image;
    return 0;
}

// --- TImageDisposer ---

TImageDisposer::TImageDisposer() : fThread([this] { Run(); }) {}

// Quitting overrides a Hold: Run stops waiting once fQuit is set, so a Hold still alive cannot
// block the join. Setting the flag under the lock keeps the wake-up from falling between Run's
// test and its wait.
TImageDisposer::~TImageDisposer()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fQuit = true;
    }
    fWake.notify_all();
    fThread.join();
}

void TImageDisposer::Dispose(TImage* image)
{
    if (image == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fWaiting.push_back(image);
        if (fHolds > 0)
            return;
    }
    fWake.notify_one();
}

// Holds back the next batch only: images that Run has already taken out of the queue go on being
// deleted.
TImageDisposer::Hold::Hold(TImageDisposer& disposer) : fDisposer(disposer)
{
    std::lock_guard<std::mutex> lock(fDisposer.fLock);
    fDisposer.fHolds++;
}

TImageDisposer::Hold::~Hold()
{
    {
        std::lock_guard<std::mutex> lock(fDisposer.fLock);
        // With two nested Holds the count goes 2, 1, 0, and only the step to 0 can wake the
        // thread.
        if (--fDisposer.fHolds > 0 || fDisposer.fWaiting.empty())
            return;
    }
    fDisposer.fWake.notify_one();
}

void TImageDisposer::Run()
{
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
        fWake.wait(lock, [this] { return fQuit || (!fWaiting.empty() && fHolds == 0); });
        std::vector<TImage*> images;
        // The queue is emptied under the lock but the images are deleted without it, so a caller
        // of Dispose does not wait while bitmaps are freed.
        images.swap(fWaiting);
        const bool quit = fQuit;
        lock.unlock();
        for (TImage* image : images)
            delete image;
        lock.lock();
        // quit was read before the deleting. If fQuit was set or images arrived meanwhile, the
        // loop goes round again, so the queue is empty when the thread ends.
        if (quit && fWaiting.empty())
            return;
    }
}

// --- TStatusView ---

namespace
{

// The four text views, left to right, with their widths (extents).
struct StatusField {
    const char* name;
    float width;
};
// The constructor assigns its members by position in this table, so the order here must match
// views[0] to views[3].
constexpr StatusField kStatusFields[] = {
    {"StrViewIdx", 45},
    {"StrViewKind", 70},
    {"StrViewSize", 70},
    {"StrViewScale", 80},
};

} // namespace

// The size of the status texts, in pixels.
constexpr float kStatusFontSize = 10;

BFont TStatusView::TextFont()
{
    BFont font(be_plain_font);
    font.SetSize(kStatusFontSize);
    return font;
}

TStatusView::TStatusView(BRect frame)
    : TBasicView(frame, "StatusView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    for (int i = 0; i < 4; i++) {
        fFields[i] = new BStringView(BRect(0, 0, kStatusFields[i].width, 14), kStatusFields[i].name,
                                     "", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
        // The fields are narrow: the plain font a little smaller keeps a
        // scale such as "100% x 100%" whole.
        fFields[i]->SetFontSize(kStatusFontSize);
        AddChild(fFields[i]);
        fSeparators[i] = new BBox(BRect(0, 0, 1, 18), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                  B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER);
        AddChild(fSeparators[i]);
    }
    fIndexView = fFields[0];
    fKindView = fFields[1];
    fSizeView = fFields[2];
    fScaleView = fFields[3];
    LayoutFields();
}

void TStatusView::LayoutFields()
{
    // Each field has its own width, or more when its text needs it; the
    // fields after a wider one move right, so that no text is ever cut.
    float left = 2;
    for (int i = 0; i < 4; i++) {
        const char* text = fFields[i]->Text();
        float width = kStatusFields[i].width;
        if (text != nullptr && text[0] != '\0')
            width = std::max(width, std::ceil(fFields[i]->StringWidth(text)) + 1);
        const BRect frame = fFields[i]->Frame();
        if (frame.left != left || frame.Width() != width) {
            fFields[i]->MoveTo(left, 0);
            fFields[i]->ResizeTo(width, 14);
        }
        const BPoint separator(left + width + 3, -2);
        if (fSeparators[i]->Frame().LeftTop() != separator)
            fSeparators[i]->MoveTo(separator);
        left = separator.x + 1 + 3;
    }
}

TStatusView::~TStatusView() = default;

namespace
{

// The position text: "5/12" for the fifth of twelve entries.
std::string position_text(uint32 index, uint32 count)
{
    // The sum wraps in 32 bits, so kNoIndex is shown as 0.
    return std::to_string(static_cast<uint32>(index + 1)) + "/" + std::to_string(count);
}

} // namespace

void TStatusView::SetImageInfo(uint32 index, uint32 count, TImage* image)
{
    fIndexView->SetText(position_text(index, count).c_str());
    fKindView->SetText(image != nullptr ? image->Kind().c_str() : "");
    if (image != nullptr && image->OrgImage() != nullptr) {
        // Bounds include the last pixel: a bitmap 1600 pixels wide has a width of 1599, so 1 is
        // added back.
        BRect bounds = image->OrgImage()->Bounds();
        fSizeView->SetText((std::to_string(static_cast<int64>(bounds.Width() + 1)) + " x " +
                            std::to_string(static_cast<int64>(bounds.Height() + 1)))
                               .c_str());
    } else {
        fSizeView->SetText("");
    }
    SetScale(image);
}

void TStatusView::PrepareNeighbours(uint32 index, uint32 count)
{
    // Measuring a text lays it out, and the text engine keeps the layouts
    // of recent texts: showing one of these will only draw it.
    for (uint32 neighbour : {index - 1, index + 1}) {
        // At index 0 the left neighbour wraps to 0xFFFFFFFF and is skipped; so is the right
        // neighbour of the last entry, which equals count.
        if (neighbour < count)
            fIndexView->StringWidth(position_text(neighbour, count).c_str());
    }
}

void TStatusView::SetScale(TImage* image)
{
    if (image == nullptr || image->Image() == nullptr || image->OrgImage() == nullptr) {
        fScaleView->SetText("");
        LayoutFields();
        return;
    }
    BRect display = image->Image()->Bounds();
    BRect decoded = image->OrgImage()->Bounds();
    int64 px = static_cast<int64>((display.Width() + 1) / (decoded.Width() + 1) * 100);
    int64 py = px;
    if (gPrefs.fDisplayOption == kDispOptFitImageToWindow)
        py = static_cast<int64>((display.Height() + 1) / (decoded.Height() + 1) * 100);
    fScaleView->SetText((std::to_string(px) + "% x " + std::to_string(py) + "%").c_str());
    LayoutFields();
}

void TStatusView::Clear()
{
    fIndexView->SetText("");
    fKindView->SetText("");
    fSizeView->SetText("");
    fScaleView->SetText("");
    LayoutFields();
}

// --- TScrollBar ---

TScrollBar::TScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BScrollBar(frame, name, target, min, max, direction)
{
}

void TScrollBar::ValueChanged(float)
{
    // The inherited method is not called, since it would scroll the target by the new value. The
    // value is not passed on either, so the target has to ask the bars for it.
    if (Target() != nullptr)
        Target()->ScrollTo(B_ORIGIN);
}
