// TMorvalenView: construction, attachment, the message table and destruction.
#include "app/MorvalenView.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageQueue.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include <algorithm>

#include "app/Common.h"
#include "app/Image.h"
#include "toolkit/LanguageChangedFilter.h"

// Builds the viewer and its child views, ties it to its window, routes the messages that reach it,
// and takes its loaders and images down again. Messages go first through a switch for commands,
// opened files, wheel turns and loader reports, then through a table of preference reactions, and
// what neither knows goes to the base class. Finished images arrive as raw pointers inside queued
// messages, so leaving the window has to abandon the loaders and empty the queue of their reports
// while the window can still be reached.
TMorvalenView::TMorvalenView(BRect frame)
    : TBasicView(frame, "MorvalenView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS)
{
    fRoster = new BTranslatorRoster();
    fRoster->AddTranslators();
    // With no view colour the app server does not erase the area before Draw, which would flicker,
    // so drawing must cover every exposed part itself.
    SetViewColor(B_TRANSPARENT_COLOR);

    const float w = frame.Width();
    const float h = frame.Height();
    // For a frame 400 wide and 300 high, the status view is (0, 287, 400, 300), the horizontal bar
    // (0, 274, 387, 287), the vertical one (387, 0, 400, 274) and the corner (387, 274, 400, 287).
    fStatusView = new TStatusView(BRect(0, h - 13, w, h));
    fScrollBarH =
        new TScrollBar(BRect(0, h - 26, w - 13, h - 13), "ScrlBarH", this, 0, 1, B_HORIZONTAL);
    // These modes move the bars with the view's edges but never stretch them, so their lengths
    // must be set in code when the view's size changes.
    fScrollBarH->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    fScrollBarV = new TScrollBar(BRect(w - 13, 0, w, h - 26), "ScrlBarV", this, 0, 1, B_VERTICAL);
    fScrollBarV->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    fCornerView = new BView(BRect(w - 13, h - 26, w, h - 13), "ScrlCornerView",
                            B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
    fCornerView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(fStatusView);
    AddChild(fScrollBarH);
    AddChild(fScrollBarV);
    AddChild(fCornerView);
    fScrollBarH->Hide();
    fScrollBarV->Hide();
    fCornerView->Hide();
}

TMorvalenView::~TMorvalenView()
{
    // After a detach the list is already empty and this returns early; without a window it still
    // abandons loaders but has no queue to search.
    ForgetLoadThreads();
    // An image may sit in only one of these three places, since each is deleted here.
    delete fCurrentImage;
    delete fCache[0];
    delete fCache[1];
    delete fOffscreenBitmap; // with fOffscreenView
    delete fLaunchRunner;
    delete fRoster;
}

void TMorvalenView::AttachedToWindow()
{
    TBasicView::AttachedToWindow();
    // The messenger needs a view that already belongs to a looper, so this cannot move to the
    // constructor.
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
    SetWinTitle("");
    MakeFocus(true);
}

void TMorvalenView::AllAttached()
{
    TBasicView::AllAttached();
    HideScrollBars();
    ResizeOffscreen();
}

void TMorvalenView::DetachedFromWindow()
{
    // The loaders report to this viewer through the window's queue; once the
    // viewer has left the window their reports would be dropped with the
    // images in them. So they end here, while the queue is still at hand.
    delete fLaunchRunner;
    // Cleared because the destructor deletes this pointer again.
    fLaunchRunner = nullptr;
    ForgetLoadThreads();
}

void TMorvalenView::ForgetLoadThreads()
{
    std::vector<thread_id> threads;
    for (TLoadThread* loader : fLoadThreads) {
        // The id is read before Abandon, after which the loader may delete itself at any moment;
        // the queue search below uses only ids.
        threads.push_back(loader->ThreadID());
        // Not waited for: a loader in the middle of a large picture would
        // hold up the window's end (and the program's) until it is decoded.
        // It reports nothing once asked to end, and deletes itself.
        loader->Abandon();
    }
    fLoadThreads.clear();
    fWaitingThread = 0;
    if (threads.empty() || Window() == nullptr)
        return;
    BMessageQueue* queue = Window()->MessageQueue();
    // Held throughout so that no message arriving from another thread shifts the indexes between
    // the find and the removal.
    queue->Lock();
    // The index counts only image reports and advances only past kept ones. With reports from
    // threads 7, 9, 8 and loaders 7 and 8 abandoned, 7 goes at index 0, 9 is kept there, and 8
    // goes at index 1.
    for (int32 i = 0; BMessage* message = queue->FindMessage(kMsgImageLoaded, i);) {
        int32 thread = 0;
        if (message->FindInt32(kFieldThread, &thread) != B_OK ||
            std::find(threads.begin(), threads.end(), thread) == threads.end()) {
            i++;
            continue;
        }
        // Deleting the message frees only the pointer's value, so the image must be deleted
        // separately.
        void* image = nullptr;
        if (message->FindPointer(kFieldImage, &image) == B_OK)
            delete static_cast<TImage*>(image);
        queue->RemoveMessage(message);
        delete message;
    }
    queue->Unlock();
}

namespace
{

// What the viewer redoes for each preference notice (see PREF_NOTICES).
struct pref_reaction {
    uint32 code;
    void (TMorvalenView::*react)();
};

// A notice whose code has no row here falls through to the base class.
constexpr pref_reaction kPrefReactions[] = {
    {kMsgPrefDisplayOptionChanged, &TMorvalenView::PrefDisplayOptionChanged},
    {kMsgPrefEnablePreloadChanged, &TMorvalenView::PrefEnablePreloadChanged},
    {kMsgPrefEnableCommentChanged, &TMorvalenView::PrefEnableCommentChanged},
    {kMsgPrefCommentEncodingChanged, &TMorvalenView::PrefCommentEncodingChanged},
    {kMsgPrefCommentFileExtsChanged, &TMorvalenView::PrefCommentFileExtsChanged},
    {kMsgPrefCommentPaddingChanged, &TMorvalenView::PrefCommentPaddingChanged},
    {kMsgPrefCommentMarginChanged, &TMorvalenView::PrefCommentMarginChanged},
    {kMsgPrefCommentAlignChanged, &TMorvalenView::PrefCommentAlignChanged},
    {kMsgPrefCommentFontSizeChanged, &TMorvalenView::PrefCommentFontSizeChanged},
    {kMsgPrefCommentFontFamilyChanged, &TMorvalenView::PrefCommentFontFamilyChanged},
    {kMsgPrefColChanged, &TMorvalenView::PrefColChanged},
};

} // namespace

bool TMorvalenView::PrefChanged(uint32 code)
{
    for (const pref_reaction& reaction : kPrefReactions) {
        if (reaction.code == code) {
            (this->*reaction.react)();
            return true;
        }
    }
    return false;
}

void TMorvalenView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgDisplayFirstImage:
        MItemDisplayFirstImageClicked();
        break;
    case kMsgDisplayPrevImage:
        MItemDisplayPrevImageClicked();
        break;
    case kMsgDisplayNextImage:
        MItemDisplayNextImageClicked();
        break;
    case kMsgDisplayLastImage:
        MItemDisplayLastImageClicked();
        break;
    case kMsgFullScreen:
        MItemFullScreenClicked();
        break;
    case kMsgDisplayOption:
        MItemDisplayOptionClicked(message);
        break;
    case kMsgEnableComment:
        MItemEnableCommentClicked();
        break;
    case B_REFS_RECEIVED:
    case B_SIMPLE_DATA:
        RefsReceived(message);
        break;
    case B_MOUSE_WHEEL_CHANGED:
        MouseWheelChanged(message);
        break;
    case kMsgImageLoaded:
        ImageLoaded(message);
        break;
    case kMsgLaunchLoadThread:
        LaunchLoadThreadRqtd(message);
        break;
    case kMsgLoaderIdle:
        LoaderIdle(message);
        break;
    default:
        if (PrefChanged(message->what))
            break;
        TBasicView::MessageReceived(message);
        break;
    }
}
