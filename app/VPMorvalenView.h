// The viewer's parts: the folder's name list with its search for images
// (TImageList), the loader thread that decodes a neighbour in advance
// (TLoadThread), the status bar (TStatusView) and the scroll bars that leave
// the scrolling to the viewer (TScrollBar).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <Messenger.h>
#include <ScrollBar.h>
#include <SupportDefs.h>
#include <TranslationDefs.h>

#include "app/Comment.h"
#include "toolkit/GUIBase.h"
#include "toolkit/Thread.h"

class BHandler;
class BBox;
class BStringView;
class BTranslatorRoster;
class TImage;
struct stat;

// The position of a list that has none yet (all bits set).
inline constexpr uint32 kNoIndex = 0xFFFFFFFF;

// The loader's report to the viewer: int32 "Thread" and, on success only,
// the pointer "Image" (a TImage* that the receiver owns from then on); when
// the image it found could not be decoded, its path as "FailedFile".
inline constexpr uint32 kMsgImageLoaded = 'imld';
inline constexpr char kFieldThread[] = "Thread";
inline constexpr char kFieldImage[] = "Image";
inline constexpr char kFieldFailedFile[] = "FailedFile";

// The priorities of a loader: while it runs in the background, once the
// window has nothing else to do, while the user waits for its image, and
// while the window's thread decodes itself.
inline constexpr int32 kLoaderPriority = 5;
inline constexpr int32 kIdleWindowLoaderPriority = 10;
inline constexpr int32 kAwaitedLoaderPriority = 20;
inline constexpr int32 kSuspendedLoaderPriority = 1;

// A folder's entries as full paths, sorted, and a position in them. Plain
// code: it touches no window. Used on one thread at a time.
// The paths of a folder's entries, in order. A list is never changed once
// made, so the viewer and its loaders share one instead of copying it for
// every loader (a folder may hold 100,000 entries).
class TNameList
{
public:
    TNameList() : fNames(std::make_shared<const std::vector<std::string>>()) {}
    explicit TNameList(std::vector<std::string> names)
        : fNames(std::make_shared<const std::vector<std::string>>(std::move(names)))
    {
    }

    size_t size() const { return fNames->size(); }
    bool empty() const { return fNames->empty(); }
    const std::string& operator[](size_t i) const { return (*fNames)[i]; }
    std::vector<std::string>::const_iterator begin() const { return fNames->begin(); }
    std::vector<std::string>::const_iterator end() const { return fNames->end(); }
    const std::vector<std::string>& Vector() const { return *fNames; }

private:
    std::shared_ptr<const std::vector<std::string>> fNames;
};

// What the listing of a folder learnt of its entries while it read them,
// for the search that opens the folder: which entries could not be images
// when the folder was listed (no regular file, or one of no bytes), so that
// the search need not ask the file system again for each.
class TListingHints
{
public:
    virtual ~TListingHints() = default;
    // True when the entry at this position of the listed names was found to
    // be no image. Any thread.
    virtual bool KnownNoImage(uint32 position) = 0;
};

class TImageList
{
public:
    TImageList() = default;
    TImageList(const TNameList& names, uint32 index) : fIndex(index), fNames(names) {}
    virtual ~TImageList() = default;

    // Whether the file can be decoded into a bitmap: opened read-only and
    // identified by the roster without any hint, with the group
    // B_TRANSLATOR_BITMAP. Fills out. Nothing is remembered between calls.
    static bool IsImage(const std::string& path, BTranslatorRoster* roster, translator_info* out);
    // What the file's status tells without opening it: a file that is not
    // a regular one is refused by BFile, and one of no bytes has nothing
    // for a translator to recognise.
    static bool CannotBeImage(const struct stat& st);

    // Searches from the index in steps of delta (uint32 arithmetic, no
    // wrapping) for the next entry that is an image: B_OK with its position
    // in *found and out filled by its test, B_ERROR at the end of the list.
    // The entries that hints (of the listing of these names) knows to be no
    // images are passed over untested.
    status_t GetImageIndex(uint32* found, BTranslatorRoster* roster, translator_info* out,
                           long delta, TListingHints* hints = nullptr);
    status_t GetNextImageIndex(uint32* found, BTranslatorRoster* roster, translator_info* out,
                               TListingHints* hints = nullptr)
    {
        return GetImageIndex(found, roster, out, 1, hints);
    }
    status_t GetPrevImageIndex(uint32* found, BTranslatorRoster* roster, translator_info* out)
    {
        return GetImageIndex(found, roster, out, -1);
    }

    uint32 Index() const { return fIndex; }
    const std::vector<std::string>& Names() const { return fNames.Vector(); }

protected:
    uint32 fIndex = kNoIndex;
    TNameList fNames;
};

// Decodes one neighbour of the viewer's current image on a thread of its own,
// with its own roster and its own copy of the names, and reports with one
// kMsgImageLoaded to the target. Made suspended at kLoaderPriority; the owner
// resumes it. Once started it runs to the end (it does not look at the
// terminate request): deleting the object waits for the body.
class TLoadThread : public TThread, public TImageList
{
public:
    TLoadThread(const TNameList& names, uint32 index, int32 delta,
                const std::string& prevImageFileName, const std::string& nextImageFileName,
                BHandler* target);
    ~TLoadThread() override;

    int32 Execute() override;

    // Makes the loader also scale the decoded image for this area and
    // display option, as the viewer would when showing it, so that stepping
    // onto it does not scale on the window's thread. The area is in device
    // pixels, pixelScale of them per unit (TImage::Resize). Called before
    // Resume.
    void SetDisplayArea(float width, float height, int32 displayOption, float pixelScale = 1);
    // Makes the loader also read the image's comment with these settings
    // (TComment::ReadAhead). Called before Resume.
    void SetCommentSettings(const TCommentSettings& settings);

    std::string PrevImageFileName() const { return fPrevImageFileName; }
    std::string NextImageFileName() const { return fNextImageFileName; }

private:
    int32 fDelta;
    std::string fNextImageFileName;
    std::string fPrevImageFileName;
    BTranslatorRoster* fRoster; // made and used on the loader's thread
    BMessenger fMessenger;      // to the target, made by the constructor
    bool fScale = false;
    float fAreaWidth = 0;
    float fAreaHeight = 0;
    int32 fDisplayOption = 0;
    float fPixelScale = 1;
    std::optional<TCommentSettings> fCommentSettings;
};

// Deletes the images the viewer lets go of on a thread of its own: giving
// back the memory of two large bitmaps takes long enough to be felt when it
// happens on the window's thread at every step. The images handed over
// belong to the disposer; nothing else touches them.
class TImageDisposer
{
public:
    TImageDisposer();
    // Deletes what is still waiting, then ends the thread.
    ~TImageDisposer();
    TImageDisposer(const TImageDisposer&) = delete;
    TImageDisposer& operator=(const TImageDisposer&) = delete;

    // Any thread; null is ignored.
    void Dispose(TImage* image);

    // While a Hold lives, what is handed over waits: freeing a large bitmap
    // stalls every thread of the program that allocates or touches new
    // memory meanwhile, so a step frees its old images once the new one is
    // shown. Holds may nest.
    class Hold
    {
    public:
        explicit Hold(TImageDisposer& disposer);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TImageDisposer& fDisposer;
    };

private:
    void Run();

    std::mutex fLock;
    std::condition_variable fWake;
    std::vector<TImage*> fWaiting; // guarded by fLock
    int32 fHolds = 0;              // guarded by fLock
    bool fQuit = false;            // guarded by fLock
    std::thread fThread;
};

// The strip at the bottom of the viewer: position, format, pixel size and
// display scale of the current image. Used on the window's thread.
class TStatusView : public TBasicView
{
public:
    explicit TStatusView(BRect frame);
    ~TStatusView() override;

    // count is the number of entries of the folder's list (images or not).
    void SetImageInfo(uint32 index, uint32 count, TImage* image);
    // Lays out ahead the position texts of the entries beside index, so
    // that a step onto one of them costs less; nothing is shown.
    void PrepareNeighbours(uint32 index, uint32 count);
    void SetScale(TImage* image);
    void Clear();
    // The font of the status texts (the plain font, smaller).
    static BFont TextFont();

private:
    void LayoutFields();

    BStringView* fFields[4] = {}; // index, kind, size, scale
    BBox* fSeparators[4] = {};    // the line after each field
    BStringView* fIndexView;
    BStringView* fKindView;
    BStringView* fScaleView;
    BStringView* fSizeView;
};

// A scroll bar that does not scroll its target: a change of its value calls
// the target's ScrollTo(B_ORIGIN), and the target draws the part the bars
// select.
class TScrollBar : public BScrollBar
{
public:
    TScrollBar(BRect frame, const char* name, BView* target, float min, float max,
               orientation direction);

    void ValueChanged(float newValue) override;
};
