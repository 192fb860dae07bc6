/*
 * Runs a viewer in a window on a headless screen and lets a test drive it from its own thread; the
 * functions at the top write the files it opens. Host sets up the settings, the screen and the
 * window in that order, then adds two message filters through which the test can stop the window's
 * thread or run code on it. Keys and posted messages go into the window's queue, so Sync() has to
 * drain it before a result is read. The readers copy state out under the window's lock.
 */
#include "ViewerTestSupport.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <AppDefs.h>
#include <EntryRef.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <StringView.h>
#include <Window.h>

#include "app/Common.h"
#include "app/VPMorvalenWindow.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/WindowTestSupport.h"

namespace viewer_test
{

// --- Fixtures ---

namespace
{

// Calls pixel once for each position, row by row from the top and left to right, so a pixel
// function with state of its own gives a repeatable picture. A failed write is a fatal assertion,
// which ends this function but not its caller.
void write_surface(const std::string& path, int width, int height,
                   const std::function<uint32(int, int)>& pixel,
                   cairo_format_t format = CAIRO_FORMAT_RGB24)
{
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    cairo_surface_flush(surface);
    uint8* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; y++) {
        // Rows lie stride bytes apart, which can be more than width * 4, so the offset is added in
        // bytes before the cast.
        uint32* row = reinterpret_cast<uint32*>(data + y * stride);
        for (int x = 0; x < width; x++)
            row[x] = pixel(x, y);
    }
    cairo_surface_mark_dirty(surface);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

} // namespace

void write_png(const std::string& path, int width, int height, uint32 colour, uint32 border)
{
    write_surface(path, width, height, [&](int x, int y) {
        // A border of 0xFFFFFFFF stands for none, and the edge then gets colour too. Otherwise a 4
        // x 3 image keeps colour only at (1, 1) and (2, 1), and one just 2 pixels wide or high is
        // all border.
        bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        return edge && border != 0xFFFFFFFF ? border : colour;
    });
}

void write_alpha_png(const std::string& path, int width, int height,
                     const std::function<uint32(int, int)>& pixel)
{
    write_surface(path, width, height, pixel, CAIRO_FORMAT_ARGB32);
}

void write_noise_png(const std::string& path, int width, int height)
{
    // The fixed seed makes the same size give the same pixels in every run.
    std::mt19937 random(12345);
    write_surface(path, width, height, [&](int, int) { return random() & 0xFFFFFF; });
}

void write_jpeg(const std::string& path, int width, int height)
{
    ASSERT_TRUE(fixture::write_rgb_jpeg(path, width, height, [&](int x, int y, uint8* rgb) {
        // Red and green stop short of 255: at width 100 the last column gives 99 * 255 / 100 =
        // 252. Blue wraps round, so x + y = 256 gives 0 again.
        rgb[0] = static_cast<uint8>(x * 255 / width);
        rgb[1] = static_cast<uint8>(y * 255 / height);
        rgb[2] = static_cast<uint8>((x + y) & 0xff);
    })) << path;
}

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// --- The window ---

THostWindow::THostWindow(BRect frame)
    : TBasicWindow(frame, "", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS)
{
    fMenuBar = new BMenuBar(BRect(0, 0, 0, 0), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                            B_ITEMS_IN_ROW, true);
    AddChild(fMenuBar);
    SetSizeLimits(70, 10000, fMenuBar->Bounds().Height() + 84, 10000);
    BRect viewerFrame = frame;
    viewerFrame.OffsetTo(B_ORIGIN);
    // A BRect's height is one less than the rows it covers: a menu bar of Height() 19 fills rows 0
    // to 19, and the viewer starts at 20.
    viewerFrame.top = fMenuBar->Frame().Height() + 1;
    fViewer = new TMorvalenView(viewerFrame);
    AddChild(fViewer);
    AddCommonFilter(new TKeyDownFilter(fViewer));

    BMenu* view = new BMenu("View");
    view->AddItem(new BMenuItem("First Image [Home]", new BMessage(kMsgDisplayFirstImage), 'F'));
    view->AddItem(new BMenuItem("Previous Image [Backspace]", new BMessage(kMsgDisplayPrevImage)));
    view->AddItem(new BMenuItem("Next Image [Space]", new BMessage(kMsgDisplayNextImage)));
    view->AddItem(new BMenuItem("Last Image [End]", new BMessage(kMsgDisplayLastImage), 'L'));
    view->AddItem(new BMenuItem("Full Screen [Enter]", new BMessage(kMsgFullScreen)));
    // Reaches only the items already in the menu, so it has to follow the AddItem() calls.
    view->SetTargetForItems(fViewer);
    fMenuBar->AddItem(view);
}

void THostWindow::MessageReceived(BMessage* message)
{
    if (is_pref_notice(message->what) || message->what == B_REFS_RECEIVED) {
        // Posted rather than called, so the viewer handles it in a later turn of the queue than
        // the window does.
        PostMessage(message, fViewer);
        return;
    }
    switch (message->what) {
    case kMsgAddHistory:
    case kMsgRemoveHistory:
        fHistory.push_back(*message);
        break;
    default:
        TBasicWindow::MessageReceived(message);
        break;
    }
}

namespace
{

// Blocks the window's thread at the pause message until the test resumes it.
class PauseFilter : public BMessageFilter
{
public:
    static constexpr uint32 kWhat = 'tpau';

    explicit PauseFilter(std::function<void()> hook) : BMessageFilter(kWhat), fHook(hook) {}

    filter_result Filter(BMessage*, BHandler**) override
    {
        fHook();
        return B_SKIP_MESSAGE;
    }

private:
    std::function<void()> fHook;
};

using window_test::RunFilter;

} // namespace

Host::Host(BRect frame, int32 screenWidth, int32 screenHeight, float scale)
    : fSettings(std::make_unique<TempFolder>())
{
    setenv("XDG_CONFIG_HOME", fSettings->Path().c_str(), 1);
    // The preferences are global: without the reset a test would start with what the one before it
    // left.
    gPrefs = TPrefs();
    fScreen = &display::headless::Install();
    fScreen->SetScreenSize(screenWidth, screenHeight);
    fScreen->SetScale(scale);
    fScreen->ReleaseAll();
    fWindow = new THostWindow(frame);
    fPause = std::make_shared<PauseState>();
    // The filter holds its own reference and not the Host, so the window's thread can still finish
    // a pause while the Host is going away.
    std::shared_ptr<PauseState> pause = fPause;
    fWindow->AddCommonFilter(new PauseFilter([pause] {
        std::unique_lock<std::mutex> lock(pause->lock);
        // Each pause takes the next number. After three pauses and a Resume() both counters are 3,
        // so a fourth waits until released is 4; a Resume() made early can't let it through. The
        // time limit frees the window if no Resume() comes.
        const int64 me = ++pause->reached;
        pause->changed.notify_all();
        pause->changed.wait_for(lock, kWatchdog, [&] { return pause->released >= me; });
    }));
    fWindow->AddCommonFilter(new RunFilter());
    fWindow->Show();
    Sync();
    fId = fScreen->Windows().back();
}

Host::~Host()
{
    fScreen->ReleaseAll();
    // Quit() needs the lock and disposes of the window together with it, so neither an Unlock()
    // nor a delete follows. The settings folder, a member, goes after that.
    if (fWindow->Lock())
        fWindow->Quit();
}

void Host::Locked(const std::function<void()>& fn)
{
    // A failure here ends only Locked(): a reader such as Title() then returns its initial value.
    // A fatal assertion inside fn likewise leaves only fn, and the unlock still happens.
    ASSERT_TRUE(fWindow->Lock());
    fn();
    fWindow->Unlock();
}

void Host::Post(BMessage message)
{
    fWindow->PostMessage(&message, fWindow->Viewer());
}

BMessage RefsMessage(const std::string& path)
{
    entry_ref ref;
    // A fatal assertion can't be used in a function that returns a value, so a bad path is
    // recorded as a failure and the message is still returned.
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    BMessage message(B_REFS_RECEIVED);
    message.AddRef("refs", &ref);
    return message;
}

void Host::Open(const std::string& path)
{
    // Sync() doesn't wait for loader threads; a test that needs the decoded image calls
    // WaitForLoaders() as well.
    Post(RefsMessage(path));
    Sync();
}

void Host::PauseAfterQueued()
{
    int64 before;
    {
        // The count is read before posting. Read afterwards, it could already include this pause,
        // and the wait below would be for one that never comes.
        std::lock_guard<std::mutex> lock(fPause->lock);
        before = fPause->reached;
    }
    fWindow->PostMessage(PauseFilter::kWhat);
    std::unique_lock<std::mutex> lock(fPause->lock);
    ASSERT_TRUE(fPause->changed.wait_for(lock, kWatchdog, [&] { return fPause->reached > before; }))
        << "the window never reached the pause";
}

void Host::Resume()
{
    std::lock_guard<std::mutex> lock(fPause->lock);
    fPause->released = fPause->reached;
    fPause->changed.notify_all();
}

void Host::RunOnWindowThread(std::function<void()> fn)
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    // Sets done and notifies with the mutex held, so the waiting thread can't return and destroy
    // ran while notify_all() is still using it.
    std::function<void()> wrapped = [&] {
        fn();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        ran.notify_all();
    };
    BMessage message(RunFilter::kWhat);
    message.AddPointer("fn", &wrapped);
    fWindow->PostMessage(&message);
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(ran.wait_for(guard, kWatchdog, [&] { return done; }))
        << "the window never ran the function";
}

void Host::Sync()
{
    // Messages that the ones handled post in turn (a menu shortcut posts to
    // its menu, which posts to the viewer) come after the pause: paused
    // again until the queue is found empty at the pause.
    for (int round = 0; round < 100; round++) {
        PauseAfterQueued();
        // Checked before Resume(), while the window's thread stands still and can't be halfway
        // through another message. The limit of 100 rounds ends the loop for a window that keeps
        // posting to itself.
        const bool empty = fWindow->MessageQueue()->IsEmpty();
        Resume();
        if (empty)
            break;
    }
    // The window redraws after the pause message; taking its lock once waits
    // for that.
    fWindow->Lock();
    fWindow->UpdateIfNeeded();
    fWindow->Unlock();
}

bool Host::WaitFor(const std::function<bool()>& pred)
{
    // The lock is released between checks so that the window can work. As pred runs with it held,
    // pred must not call Sync() or anything else that waits for the window's thread.
    return test_support::WaitUntil([&] {
        fWindow->Lock();
        const bool done = pred();
        fWindow->Unlock();
        return done;
    });
}

bool Host::WaitForLoaders()
{
    Sync(); // the messages that start loaders come first
    bool done = WaitFor([&] { return Viewer()->CountLoadThreads() == 0; });
    Sync();
    return done;
}

void Host::KeyDown(uint8 key, int32 repeat, bigtime_t when)
{
    // A negative time means now; passing times lets a test set the interval between keys without
    // sleeping.
    fScreen->KeyDown(fId, key, when < 0 ? system_time() : when, repeat);
}

void Host::KeyUp(uint8 key)
{
    fScreen->KeyUp(fId, key, system_time());
}

void Host::Press(uint8 key, uint32 modifiers)
{
    if (modifiers != 0)
        fScreen->HoldModifiers(modifiers);
    // Both are queued before the window looks at either, so that the key is
    // no longer down when the viewer reads the keyboard (a press, not a key
    // held).
    fWindow->Lock();
    fScreen->KeyDown(fId, key, system_time());
    fScreen->KeyUp(fId, key, system_time());
    fWindow->Unlock();
    // Without modifiers there is no wait, so the caller has to Sync() before looking at the
    // effect.
    if (modifiers != 0) {
        // The viewer reads the keyboard's modifiers as it handles the key.
        Sync();
        fScreen->ReleaseModifiers(modifiers);
    }
}

void Host::Wheel(float dy, bigtime_t when)
{
    // The wheel turns the view under the pointer: the viewer's middle.
    fScreen->MouseMoved(fId, 100, 100, 0, system_time());
    fScreen->Wheel(fId, 0, dy, when < 0 ? system_time() : when);
}

std::string Host::Title()
{
    std::string title;
    Locked([&] { title = fWindow->Title(); });
    return title;
}

uint32 Host::ViewerPixel(int32 x, int32 y)
{
    int32 top = 0;
    Locked([&] {
        // The frame is in units but the screen's pixels are device pixels: a top of 21 at scale
        // 1.5 is 31.5, rounded to row 32.
        top = static_cast<int32>(std::lround(Viewer()->Frame().top * fWindow->DeviceScale()));
    });
    return fScreen->Pixel(fId, x, y + top);
}

std::vector<std::string> Host::StatusTexts()
{
    std::vector<std::string> texts;
    // A view that isn't found still takes its place in the list, so the other texts keep their
    // indexes.
    Locked([&] {
        for (const char* name : {"StrViewIdx", "StrViewKind", "StrViewSize", "StrViewScale"}) {
            auto* view = dynamic_cast<BStringView*>(fWindow->FindView(name));
            texts.push_back(view != nullptr ? view->Text() : "<missing>");
        }
    });
    return texts;
}

BRect Host::WindowFrame()
{
    BRect frame;
    Locked([&] { frame = fWindow->Frame(); });
    return frame;
}

void Host::SetViewerSize(int32 width, int32 height)
{
    // Sizes are one less than the pixel count. For 400 x 280 with the viewer's top at 20 this is
    // ResizeTo(399, 299), and rows 20 to 299 are 280.
    Locked([&] { fWindow->ResizeTo(width - 1, Viewer()->Frame().top + height - 1); });
    Sync();
}

float Host::ViewerTop()
{
    float top = 0;
    // In units, not scaled to device pixels as ViewerPixel() does.
    Locked([&] { top = Viewer()->Frame().top; });
    return top;
}

} // namespace viewer_test
