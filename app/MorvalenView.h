// TMorvalenView: the viewer, the view that fills the main window below the
// menu bar.
//
// It lists the opened folder (its TImageList part), shows one image at a time
// scaled by the display option, keeps the image just left and the next one in
// the direction of travel in two cache slots, pre-loads that next one on a
// loader thread, and draws the image, the background bands and the comment
// box through an off-screen buffer. It is driven by the View menu's
// messages, by keys, the mouse wheel and the scroll bars, by dropped or opened
// file references and by the preference notices.
//
// The operations are split by concern over the files of the unit:
// MorvalenView.cpp (construction, message table, destruction),
// MorvalenViewNavigation.cpp (opening and the moves), MorvalenViewLoading.cpp
// (cache slots and loaders), MorvalenViewLayout.cpp (display options, bars,
// window size, full screen), MorvalenViewDrawing.cpp (display, painting,
// preference reactions) and MorvalenViewInput.cpp (keys, wheel, scrolling).
//
// Threads: everything runs on the main window's thread with the window
// locked. Loaders share nothing with the viewer; they report by message.
// Loaders still running when the viewer leaves its window are waited for, and
// the images they already sent are deleted, so no result reaches a viewer
// that is gone.
#pragma once

#include <string>
#include <vector>

#include <Rect.h>
#include <SupportDefs.h>
#include <TranslationDefs.h>

#include "app/VPMorvalenView.h"
#include "toolkit/GUIBase.h"

class BBitmap;
class BMessage;
class BMessageRunner;
class BScrollBar;
class BTranslatorRoster;
class TImage;
class TOpeningAhead;
struct entry_ref;

// The View menu's commands and the viewer's own messages.
inline constexpr uint32 kMsgDisplayFirstImage = 'dfri';
inline constexpr uint32 kMsgDisplayPrevImage = 'dpri';
inline constexpr uint32 kMsgDisplayNextImage = 'dnxi';
inline constexpr uint32 kMsgDisplayLastImage = 'dlsi';
inline constexpr uint32 kMsgFullScreen = 'flsc';
inline constexpr uint32 kMsgDisplayOption = 'dspo';
inline constexpr uint32 kMsgEnableComment = 'encm';
inline constexpr uint32 kMsgLaunchLoadThread = 'lltr'; // int32 "Delta"
inline constexpr char kFieldDelta[] = "Delta";
// To the viewer itself, behind what a new loader's start left queued: the
// window has nothing left to do (int32 "Thread": the loader).
inline constexpr uint32 kMsgLoaderIdle = 'lidl';
// To the main window: the recent-files list adds or removes "refs".
inline constexpr uint32 kMsgAddHistory = '_ahr';
inline constexpr uint32 kMsgRemoveHistory = '_rhr';

// Layout constants: the status bar's rows, a scroll bar's thickness as the
// geometry counts it (a bar's frame is one less), and the deferred start.
inline constexpr float kStatusBarHeight = 14;
inline constexpr float kBarThickness = 14;
inline constexpr float kHScrollBarExtra = 13;
inline constexpr bigtime_t kDeferredLaunchDelay = 100000;

class TMorvalenView : public TBasicView, public TImageList
{
public:
    explicit TMorvalenView(BRect frame);
    ~TMorvalenView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float width, float height) override;
    void ScrollTo(BPoint where) override;
    void LanguageChanged() override;

    // The image on display, or null; owned by the viewer.
    TImage* CurrentImage() const { return fCurrentImage; }
    bool IsFullScreen() const { return fFullScreen; }

    // --- Navigation ---
    void RefsReceived(BMessage* message);
    void SetFolder(const entry_ref& ref);
    status_t SetCurrentImage(uint32 index, const translator_info* info);
    void SetFirstImage();
    void SetLastImage();
    void SetNextImage();
    void SetPrevImage();
    bool ShouldSkip();
    void SetWinTitle(const std::string& path);
    void SendAddHistoryRqtd(const entry_ref& ref);
    void SendRemoveHistoryRqtd(const entry_ref& ref);
    void MItemDisplayFirstImageClicked() { SetFirstImage(); }
    void MItemDisplayPrevImageClicked() { SetPrevImage(); }
    void MItemDisplayNextImageClicked() { SetNextImage(); }
    void MItemDisplayLastImageClicked() { SetLastImage(); }

    // --- Loading and cache ---
    status_t LaunchLoadThread(int32 delta);
    void LaunchLoadThreadRqtd(BMessage* message);
    void LoaderIdle(BMessage* message);
    void ImageLoaded(BMessage* message);
    bool IsCacheHit(uint32 index, int32* slot);
    void SuspendLoadThreads();
    void ResumeLoadThreads();
    void PrefEnablePreloadChanged();

    // --- Layout ---
    void ResizeWindow(TImage* image);
    // Under "Fit Window to Image", gives the window (not yet showing an
    // image) the frame it will have for a picture of these bounds (in
    // pixels, as decoded), so that it need not grow once the image is
    // shown; other options leave it.
    void FitWindowAhead(BRect imageBounds);
    void ShowScrollBars(BRect image, BRect area);
    void ShowScrollBarV();
    void ShowScrollBarH();
    void HideScrollBars();
    void SetScrollBarRange(TImage* image);
    void ResetScrollBarPosition();
    void ResizeOffscreen();
    void SetFullScreen(bool on);
    // "Fit Window to Image" outside full screen: the window's size for an
    // image whose display copy and decoded picture have these bounds (in
    // units), with the scroll bars it needs shown when showBars says so.
    void FitWindowTo(BRect displayed, BRect original, bool showBars);
    // The scroll bars an image of these bounds needs in the area.
    void NeededScrollBars(BRect image, BRect area, bool* needH, bool* needV) const;
    void PrefDisplayOptionChanged();
    void MItemDisplayOptionClicked(BMessage* message);
    void MItemFullScreenClicked() { SetFullScreen(!fFullScreen); }
    float BarsWidth(bool withScrollBar = true) const;
    float BarsHeight(bool withScrollBar = true) const;
    BPoint CommentPoint(BRect commentBounds) const;
    float ScrollBarHBigStep(TImage* image) const;
    float ScrollBarVBigStep(TImage* image) const;

    // --- Drawing ---
    void DisplayCurrentImage();
    void DrawProgressString();
    // Says over the current image that the file at path cannot be read.
    void DrawCannotReadString(const std::string& path);
    // Lays the current image's comment out for a box of that width that
    // fits the area's height.
    void ResizeComment(float width);
    // Shows text in the current image's comment box and draws it now.
    void DrawMessageString(const std::string& text);
    void Clear();
    void MItemEnableCommentClicked();
    void PrefCommentEncodingChanged();
    void PrefCommentFileExtsChanged();
    void PrefEnableCommentChanged();
    void PrefCommentPaddingChanged();
    void PrefCommentMarginChanged();
    void PrefCommentAlignChanged();
    void PrefCommentFontSizeChanged();
    void PrefCommentFontFamilyChanged();
    void PrefColChanged();
    // Redraws where the comment box was last drawn and where it is now.
    void InvalidateCommentMove();
    // Runs the reaction to a preference notice; false for other codes.
    bool PrefChanged(uint32 code);

    // --- Input ---
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void DealScrollTime(bool* fresh);
    // When the input being handled happened: its message's "when", or now
    // for a message that carries none.
    bigtime_t InputTime() const;
    // Whether the message being handled is an automatic repeat of a key.
    bool IsKeyRepeat() const;
    bool IsScrollBarMin(BScrollBar* bar) const;
    bool IsScrollBarMax(BScrollBar* bar) const;
    void MouseWheelChanged(BMessage* message);

    // For tests and the main window: the parts the user sees.
    TImage* CacheSlot(int32 slot) const { return fCache[slot]; }
    int32 CountLoadThreads() const { return static_cast<int32>(fLoadThreads.size()); }
    thread_id LoadThreadID(int32 index) const { return fLoadThreads[index]->ThreadID(); }
    thread_id WaitingThread() const { return fWaitingThread; }
    bool IsScrolled() const { return fScrolled; }
    TScrollBar* ScrollBarH() const { return fScrollBarH; }
    TScrollBar* ScrollBarV() const { return fScrollBarV; }
    TStatusView* StatusView() const { return fStatusView; }

private:
    // Next and Previous (delta +1, -1), First and Last (+1 from the first
    // entry, -1 from the last), each with its loader in the direction of
    // travel.
    void StepImage(int32 delta);
    void JumpToEnd(int32 delta);
    // Prepares, after a step, what the next one will show.
    void PrepareNextStep();
    // The slot rules: taking the image of a slot, and putting the image that
    // arrived for the user's wait into slot s.
    void TakeCacheSlot(int32 slot);
    // Makes the image current, the old current moving into slot s (whose
    // previous image is deleted).
    void PushCurrentInto(int32 slot, TImage* image);
    // The image's position in the current list (see the definition).
    uint32 PositionOf(const TImage* image) const;
    void ResetScrollState();
    void EmptyCache();
    // Waits for and deletes every loader, then deletes the images their
    // reports carry that are still queued for this viewer.
    void ForgetLoadThreads();
    TLoadThread* FindLoadThread(thread_id thread) const;
    // The image area's extents (aw, ah).
    float AreaWidth() const;
    float AreaHeight() const;
    // Marks the image area for redrawing.
    void InvalidateArea();
    // The viewer's top inside the window (T).
    float ViewTop() const;
    // Device pixels per unit of the viewer's coordinates: the window's scale.
    // Pictures are measured in pixels, the viewer's geometry in units; at
    // full size a picture keeps one pixel per device pixel.
    float PixelScale() const;
    // An extent of units (a width: right - left) as one of device pixels,
    // and the bounds of a bitmap of pixels in units.
    float ToPixels(float extent) const;
    BRect ToUnits(BRect pixelBounds) const;
    // The current display bitmap's bounds in units.
    BRect DisplayBounds(TImage* image) const;
    // TImage::Resize for an area given in units.
    void ResizeImage(float width, float height);
    float CommentMargin() const;

    bool fFullScreen = false;
    bool fScrolled = false;
    bigtime_t fLastScrollTime = 0;
    bigtime_t fAverageScrollInterval = 0;
    bigtime_t fLastDisplayTime = 0;
    std::vector<TLoadThread*> fLoadThreads; // owned, in start order
    thread_id fWaitingThread = 0;
    BBitmap* fOffscreenBitmap = nullptr;
    BMessageRunner* fLaunchRunner = nullptr;
    BRect fNormalFrame{0, 0, -1, -1};
    // Where the comment box was last drawn, in view coordinates; invalid
    // before the first one.
    BRect fCommentFrame{0, 0, -1, -1};
    BView* fOffscreenView = nullptr; // owned by fOffscreenBitmap
    BView* fCornerView = nullptr;
    BTranslatorRoster* fRoster = nullptr;
    // The first opening done ahead, while SetFolder uses it; null otherwise.
    TOpeningAhead* fOpeningAhead = nullptr;
    TImage* fCurrentImage = nullptr;
    TImage* fCache[2] = {nullptr, nullptr}; // predecessor, successor
    TScrollBar* fScrollBarH = nullptr;
    TScrollBar* fScrollBarV = nullptr;
    TStatusView* fStatusView = nullptr;
    // Deletes the images let go of (see TImageDisposer); it outlives the
    // destructor's body, and deletes what is left when it goes.
    TImageDisposer fDisposer;
};
