// The viewer's test host: a headless screen, a main window built as the
// program builds it (a menu bar on top with the View menu's shortcuts, the
// viewer below it, the key filter installed), fixtures of small images made
// by the test, and ways to wait for the window without hanging: every wait
// has a watchdog.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>
#include <OS.h>
#include <headless/HeadlessDisplay.h>

#include "app/MorvalenView.h"
#include "toolkit/GUIBase.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/support/KeyCodes.h"

class BMenuBar;

namespace viewer_test
{

using test_support::kKeyA;
using test_support::kKeyBackspace;
using test_support::kKeyDown;
using test_support::kKeyEnd;
using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyF;
using test_support::kKeyF5;
using test_support::kKeyH;
using test_support::kKeyHome;
using test_support::kKeyL;
using test_support::kKeyLeft;
using test_support::kKeyM;
using test_support::kKeyN;
using test_support::kKeyPageDown;
using test_support::kKeyPageUp;
using test_support::kKeyRight;
using test_support::kKeySpace;
using test_support::kKeyUp;
using test_support::kKeyY;

using test_support::kWatchdog;

// --- Fixtures ---

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
using ::TempFolder;

// A PNG of width x height pixels, one colour (0xRRGGBB) with a border of
// another colour one pixel wide when border differs from colour.
void write_png(const std::string& path, int width, int height, uint32 colour,
               uint32 border = 0xFFFFFFFF);
// A PNG with an alpha channel: pixel gives 0xAARRGGBB with the colour
// premultiplied by the alpha (as cairo keeps it; the file stores it straight).
void write_alpha_png(const std::string& path, int width, int height,
                     const std::function<uint32(int, int)>& pixel);
// A PNG of pseudo-random pixels: slow to decode for its size.
void write_noise_png(const std::string& path, int width, int height);
// A JPEG of a smooth picture, at quality 90.
void write_jpeg(const std::string& path, int width, int height);
void write_text(const std::string& path, const std::string& text);

// --- The window ---

// Built as the main window is: menu bar "MenuBar" across the top, size limits,
// the viewer below, the key filter. The View menu carries the moves with their
// shortcuts Ctrl+F and Ctrl+L aimed at the viewer. The preference notices
// are passed on to the viewer, as the main window does; the history requests
// are recorded.
class THostWindow : public TBasicWindow
{
public:
    explicit THostWindow(BRect frame);

    void MessageReceived(BMessage* message) override;

    TMorvalenView* Viewer() const { return fViewer; }
    BMenuBar* MenuBar() const { return fMenuBar; }
    // Copies of the '_ahr' and '_rhr' messages received. Read with the
    // window locked.
    std::vector<BMessage> fHistory;

private:
    BMenuBar* fMenuBar;
    TMorvalenView* fViewer;
};

// A B_REFS_RECEIVED naming the file, as the application forwards it.
BMessage RefsMessage(const std::string& path);

// One viewer in one headless window. The screen's size (device pixels), its
// scale (device pixels per unit) and the window's frame (units) are chosen by
// the test; the settings folder is a temporary one.
class Host
{
public:
    explicit Host(BRect frame = BRect(100, 100, 499, 399), int32 screenWidth = 1920,
                  int32 screenHeight = 1080, float scale = 1);
    ~Host();

    display::headless::HeadlessBackend& Screen() { return *fScreen; }
    THostWindow* Window() { return fWindow; }
    TMorvalenView* Viewer() { return fWindow->Viewer(); }
    display::WindowId Id() const { return fId; }

    // Runs fn on the test's thread with the window locked.
    void Locked(const std::function<void()>& fn);
    // Posts a copy of the message to the viewer.
    void Post(BMessage message);
    void Post(uint32 what) { Post(BMessage(what)); }
    // Opens a file or folder as the main window passes references on.
    void Open(const std::string& path);
    // Waits until the window has handled everything posted so far, and what
    // that posted in turn, and has redrawn.
    void Sync();
    // Waits (with the watchdog) until pred, checked with the window locked.
    bool WaitFor(const std::function<bool()>& pred);
    // Handles what is queued, then waits until every loader has reported and
    // its report has been handled.
    bool WaitForLoaders();

    // Pauses the window's thread at this point of its queue: the messages
    // posted before are handled, the ones after wait until Resume().
    // Returns once the window has reached the pause.
    void PauseAfterQueued();
    void Resume();
    // Runs fn on the window's thread, with the window locked, after what is
    // queued now; returns once it has run.
    void RunOnWindowThread(std::function<void()> fn);

    // Keys as a user types them: the key is held from Down to Up.
    void KeyDown(uint8 key, int32 repeat = 0, bigtime_t when = -1);
    void KeyUp(uint8 key);
    // Down and up, with the modifiers held until the window has handled both.
    void Press(uint8 key, uint32 modifiers = 0);
    // A wheel turn with the pointer over the viewer.
    void Wheel(float dy, bigtime_t when = -1);

    // What the user sees.
    std::string Title();
    // The presented pixel at (x, y) of the viewer (0xRRGGBB), in device
    // pixels from the viewer's top-left corner.
    uint32 ViewerPixel(int32 x, int32 y);
    // The four texts of the status bar: index, kind, size, scale.
    std::vector<std::string> StatusTexts();
    BRect WindowFrame();
    // Resizes the window so that the viewer is width x height pixels.
    void SetViewerSize(int32 width, int32 height);
    // The viewer's top inside the window (the menu bar's height + 1).
    float ViewerTop();

private:
    display::headless::HeadlessBackend* fScreen;
    THostWindow* fWindow;
    display::WindowId fId;
    std::unique_ptr<TempFolder> fSettings;

    // Pauses are counted: the window's thread waits at the n-th pause until
    // released reaches n.
    struct PauseState {
        std::mutex lock;
        std::condition_variable changed;
        int64 reached = 0;
        int64 released = 0;
    };
    std::shared_ptr<PauseState> fPause;
};

// The key codes the tests press.

} // namespace viewer_test
