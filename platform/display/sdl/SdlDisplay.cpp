#include "SdlDisplay.h"

#include <KeyDefs.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <strings.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <wayland-client.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/keysym.h>

using namespace key_codes;

namespace display::sdl
{

namespace
{

// SDL scancodes (USB usage codes) and the platform's key codes.
struct ScanKey {
    SDL_Scancode scancode;
    uint8 key;
};

constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_ESCAPE, kKeyEscape},
    {SDL_SCANCODE_F1, B_F1_KEY},
    {SDL_SCANCODE_F2, B_F2_KEY},
    {SDL_SCANCODE_F3, B_F3_KEY},
    {SDL_SCANCODE_F4, B_F4_KEY},
    {SDL_SCANCODE_F5, B_F5_KEY},
    {SDL_SCANCODE_F6, B_F6_KEY},
    {SDL_SCANCODE_F7, B_F7_KEY},
    {SDL_SCANCODE_F8, B_F8_KEY},
    {SDL_SCANCODE_F9, B_F9_KEY},
    {SDL_SCANCODE_F10, B_F10_KEY},
    {SDL_SCANCODE_F11, B_F11_KEY},
    {SDL_SCANCODE_F12, B_F12_KEY},
    {SDL_SCANCODE_PRINTSCREEN, B_PRINT_KEY},
    {SDL_SCANCODE_SCROLLLOCK, B_SCROLL_KEY},
    {SDL_SCANCODE_PAUSE, B_PAUSE_KEY},
    {SDL_SCANCODE_GRAVE, kKeyGrave},
    {SDL_SCANCODE_1, kKey1},
    {SDL_SCANCODE_2, kKey2},
    {SDL_SCANCODE_3, kKey3},
    {SDL_SCANCODE_4, kKey4},
    {SDL_SCANCODE_5, kKey5},
    {SDL_SCANCODE_6, kKey6},
    {SDL_SCANCODE_7, kKey7},
    {SDL_SCANCODE_8, kKey8},
    {SDL_SCANCODE_9, kKey9},
    {SDL_SCANCODE_0, kKey0},
    {SDL_SCANCODE_MINUS, kKeyMinus},
    {SDL_SCANCODE_EQUALS, kKeyEquals},
    {SDL_SCANCODE_BACKSPACE, kKeyBackspace},
    {SDL_SCANCODE_INSERT, kKeyInsert},
    {SDL_SCANCODE_HOME, kKeyHome},
    {SDL_SCANCODE_PAGEUP, kKeyPageUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock},
    {SDL_SCANCODE_KP_DIVIDE, kKeyPadSlash},
    {SDL_SCANCODE_KP_MULTIPLY, kKeyPadAsterisk},
    {SDL_SCANCODE_KP_MINUS, kKeyPadMinus},
    {SDL_SCANCODE_TAB, kKeyTab},
    {SDL_SCANCODE_Q, kKeyQ},
    {SDL_SCANCODE_W, kKeyW},
    {SDL_SCANCODE_E, kKeyE},
    {SDL_SCANCODE_R, kKeyR},
    {SDL_SCANCODE_T, kKeyT},
    {SDL_SCANCODE_Y, kKeyY},
    {SDL_SCANCODE_U, kKeyU},
    {SDL_SCANCODE_I, kKeyI},
    {SDL_SCANCODE_O, kKeyO},
    {SDL_SCANCODE_P, kKeyP},
    {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash},
    {SDL_SCANCODE_DELETE, kKeyDelete},
    {SDL_SCANCODE_END, kKeyEnd},
    {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
    {SDL_SCANCODE_KP_7, kKeyPad7},
    {SDL_SCANCODE_KP_8, kKeyPad8},
    {SDL_SCANCODE_KP_9, kKeyPad9},
    {SDL_SCANCODE_KP_PLUS, kKeyPadPlus},
    {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock},
    {SDL_SCANCODE_A, kKeyA},
    {SDL_SCANCODE_S, kKeyS},
    {SDL_SCANCODE_D, kKeyD},
    {SDL_SCANCODE_F, kKeyF},
    {SDL_SCANCODE_G, kKeyG},
    {SDL_SCANCODE_H, kKeyH},
    {SDL_SCANCODE_J, kKeyJ},
    {SDL_SCANCODE_K, kKeyK},
    {SDL_SCANCODE_L, kKeyL},
    {SDL_SCANCODE_SEMICOLON, kKeySemicolon},
    {SDL_SCANCODE_APOSTROPHE, kKeyApostrophe},
    {SDL_SCANCODE_RETURN, kKeyEnter},
    {SDL_SCANCODE_KP_4, kKeyPad4},
    {SDL_SCANCODE_KP_5, kKeyPad5},
    {SDL_SCANCODE_KP_6, kKeyPad6},
    {SDL_SCANCODE_LSHIFT, kKeyLeftShift},
    {SDL_SCANCODE_Z, kKeyZ},
    {SDL_SCANCODE_X, kKeyX},
    {SDL_SCANCODE_C, kKeyC},
    {SDL_SCANCODE_V, kKeyV},
    {SDL_SCANCODE_B, kKeyB},
    {SDL_SCANCODE_N, kKeyN},
    {SDL_SCANCODE_M, kKeyM},
    {SDL_SCANCODE_COMMA, kKeyComma},
    {SDL_SCANCODE_PERIOD, kKeyPeriod},
    {SDL_SCANCODE_SLASH, kKeySlash},
    {SDL_SCANCODE_RSHIFT, kKeyRightShift},
    {SDL_SCANCODE_UP, kKeyUpArrow},
    {SDL_SCANCODE_KP_1, kKeyPad1},
    {SDL_SCANCODE_KP_2, kKeyPad2},
    {SDL_SCANCODE_KP_3, kKeyPad3},
    {SDL_SCANCODE_KP_ENTER, kKeyPadEnter},
    // Alt is Control, Ctrl is Command, Super is Option.
    {SDL_SCANCODE_LALT, kKeyLeftControl},
    {SDL_SCANCODE_LCTRL, kKeyLeftCommand},
    {SDL_SCANCODE_SPACE, kKeySpace},
    {SDL_SCANCODE_RCTRL, kKeyRightCommand},
    {SDL_SCANCODE_RALT, kKeyRightControl},
    {SDL_SCANCODE_LEFT, kKeyLeftArrow},
    {SDL_SCANCODE_DOWN, kKeyDownArrow},
    {SDL_SCANCODE_RIGHT, kKeyRightArrow},
    {SDL_SCANCODE_KP_0, kKeyPad0},
    {SDL_SCANCODE_KP_PERIOD, kKeyPadPeriod},
    {SDL_SCANCODE_LGUI, kKeyLeftOption},
    {SDL_SCANCODE_RGUI, kKeyRightOption},
    {SDL_SCANCODE_APPLICATION, kKeyMenu},
    {SDL_SCANCODE_NONUSBACKSLASH, kKeyNonUsBackslash},
};

// Searches the table from the start, so a scancode listed twice would give its first entry.
// Callers must treat 0 as "no known key" and not record it in the keyboard state.
uint8 KeyOf(SDL_Scancode scancode)
{
    for (const ScanKey& k : kScanKeys) {
        if (k.scancode == scancode)
            return k.key;
    }
    return 0;
}

// Modifier keysyms of X11, for the keyboard state at start.
struct XModifier {
    KeySym sym;
    uint8 key;
};

constexpr XModifier kXModifiers[] = {
    {XK_Shift_L, kKeyLeftShift},
    {XK_Shift_R, kKeyRightShift},
    {XK_Control_L, kKeyLeftCommand},
    {XK_Control_R, kKeyRightCommand},
    {XK_Alt_L, kKeyLeftControl},
    {XK_Alt_R, kKeyRightControl},
    {XK_Super_L, kKeyLeftOption},
    {XK_Super_R, kKeyRightOption},
    {XK_Meta_L, kKeyLeftControl},
    {XK_Meta_R, kKeyRightControl},
    {XK_Menu, kKeyMenu},
    {XK_ISO_Level3_Shift, kKeyRightControl},
};

// Rebuilds the mask bit by bit because the orders differ: SDL has middle at 2 and right at 4, the
// platform has right at 2 and middle at 4. Left and right held together are 5 in SDL and 3 here.
int32 ButtonsOf(uint32 sdlState)
{
    int32 b = 0;
    if (sdlState & SDL_BUTTON_LMASK)
        b |= 1;
    if (sdlState & SDL_BUTTON_RMASK)
        b |= 2;
    if (sdlState & SDL_BUTTON_MMASK)
        b |= 4;
    return b;
}

// The single-button counterpart of ButtonsOf(), with the same bit values. Other buttons give 0, so
// adding or removing them from a mask changes nothing.
int32 ButtonOf(uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

class SdlBackend : public Backend
{
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    bool Start();
    void SetStartupId(const std::string& id) { fStartupId = id; }

    const char* Name() const override { return "sdl"; }
    WindowId CreateWindow(const WindowSpec& request) override;
    void DestroyWindow(WindowId id) override;
    void Show(WindowId id) override;
    void Hide(WindowId id) override;
    void Minimize(WindowId id) override;
    void Activate(WindowId id) override;
    void SetFrame(WindowId id, Box frame) override;
    void SetSizeLimits(WindowId id, int32 minWidth, int32 maxWidth, int32 minHeight,
                       int32 maxHeight) override;
    void SetTitle(WindowId id, const std::string& title) override;
    void SetFlags(WindowId id, uint32 flags) override;
    void SetParent(WindowId id, WindowId parent) override;
    Box FrameOf(WindowId id) override;
    void Present(WindowId id, const Surface& surface, Box changed) override;
    float Scale() override { return fScale; }
    Box ScreenFrame() override;
    std::vector<Box> Monitors() override { return fMonitors; }
    std::shared_ptr<const std::vector<uint8>> ScreenProfile() override
    {
        std::lock_guard lock(fProfileLock);
        return fScreenProfile;
    }
    void SetTextInputArea(WindowId id, Box area) override;
    void SetIcon(const Surface& icon) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;

private:
    struct Window {
        WindowId id = kNoWindow;
        SDL_Window* window = nullptr;
        // Where SDL's coordinates are not device pixels (a scaled Wayland
        // output) the framebuffer is shown through a texture of its own
        // size, drawn over the window's pixels: SDL's own window surface
        // has one pixel per coordinate there, which the compositor enlarges.
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int32 textureWidth = 0;
        int32 textureHeight = 0;
        EventSink* sink = nullptr;
        Box frame;
        uint32 flags = 0;
        Box textInputArea; // given to the input method while the window has the keyboard
        bool fullScreen = false;
        Box monitor; // the one it covers while full screen
        // Full screen through the desktop's state, not as a window over
        // the screen.
        bool desktopFullScreen = false;
        // Put in the desktop's full-screen state and not shown since.
        bool settling = false;
        // Set when the frame was asked for: the first report of another
        // position is the window manager placing the window's outer frame
        // where its inside was asked to be, and is corrected once.
        bool placing = false;
        // Last mouse position in frame coordinates, reused for wheel and drop events.
        float mouseX = 0;
        float mouseY = 0;
        // Auto-repeat count per held key: 0 at the first press, then 1, 2 and so on; the entry
        // goes away at key-up.
        std::map<uint8, int32> repeats;
    };

    // Runs fn on the display thread and waits for it.
    void Call(std::function<void()> fn);
    // Runs fn on the display thread after what is queued, without waiting.
    void Post(std::function<void()> fn);
    // Tells the input method where the window's text caret is (display
    // thread).
    void ApplyTextInputArea(Window* w);
    void Loop(std::promise<bool>* started);
    void HandleEvent(const SDL_Event& e);
    void Emit(Window* w, Event event);
    void FlushPendingKey();
    Window* ForSdl(uint32 sdlWindowId);
    // When the window that has the keyboard is hidden or destroyed, the
    // keyboard goes back to the shown window that had it last: a menu or an
    // alert that closes leaves it to the window it was opened from (without
    // a window manager nobody else would, and the keys would go nowhere).
    void GiveBackKeyboard(WindowId leaving, bool hadKeyboard);
    Window* Find(WindowId id);
    void ApplyFrame(Window* w);
    // Runs change, which may raise the window on X11 as a side effect, and
    // then raises again, in their order, the program's shown windows that lay
    // above it before.
    void KeepStacking(Window* w, const std::function<void()>& change);
    // The X11 window of a window of ours, or 0 (another video driver).
    static ::Window X11WindowOf(SDL_Window* window, ::Display** display);
    // True when the desktop makes windows full screen itself.
    bool DesktopHasFullScreen(SDL_Window* window) const;
    // The window system's surface of the window lost what it showed (it
    // was made anew): the window is asked for its whole frame again.
    void FrameLost(Window* w);
    // The monitor a frame covers whole (full screen), or null.
    const Box* CoveredMonitor(const Box& f) const
    {
        for (const Box& m : fMonitors) {
            if (f.x <= m.x && f.y <= m.y && f.x + f.width >= m.x + m.width &&
                f.y + f.height >= m.y + m.height)
                return &m;
        }
        return nullptr;
    }
    void ReadStartupKeys();
    void ReadScale();
    // The screen's colour profile as the desktop publishes it (X11): read at
    // start, then again on every change of it, heard on a connection of the
    // display thread's own.
    void WatchScreenProfile();
    void ReadScreenProfile();
    void HandleScreenProfileChanges();
    void GuardAgainstLostWakeUps();
    void AvoidWaylandWithoutSeat();
    void EndStartupNotification(Window* w);
    void SyncKeyState();

    // Copies an area of a window's frame into the window system's surface
    // of the window and shows it (display thread). copied, when given, is
    // set as soon as the frame has been read.
    void ShowFrameArea(Window* w, const Surface& frame, Box changed, std::promise<void>* copied);
    // After the first frame of a window put in the desktop's full-screen
    // state (Wayland): waits for the compositor's configure of that state and
    // asks the window for its frame again, which the compositor then places
    // as full screen.
    void SettleFullScreen(Window* w);

    std::thread fThread;
    std::atomic<uint32> fWakeEvent{0};
    std::mutex fQueueLock;
    std::deque<std::function<void()>> fQueue;
    // Written and read on the display thread, so it needs no lock; the destructor sets it through
    // Call().
    bool fQuit = false;

    // Touched on the display thread only.
    std::map<WindowId, Window> fWindows;
    // The windows in the order they got the keyboard, the latest last.
    std::vector<WindowId> fKeyboardOrder;
    Box fScreen{0, 0, 1024, 768}; // set once, before Start() returns
    float fScale = 1;             // likewise
    // Device pixels per coordinate of SDL's: the scale on Wayland, whose
    // coordinates are the compositor's (scaled) ones, 1 on X11. Likewise.
    float fPoints = 1;
    int32 ToSdl(int32 device) const { return static_cast<int32>(std::lround(device / fPoints)); }
    int32 FromSdl(int32 points) const { return static_cast<int32>(std::lround(points * fPoints)); }
    // The frame through the window's texture; release() once it is read.
    void PresentThroughTexture(Window& w, const Surface& frame, Box changed,
                               const std::function<void()>& release);
    std::vector<Box> fMonitors{fScreen}; // the same, the main one first
    // The startup notification the program was started with (X11), ended
    // when its first window with a frame is shown.
    std::string fStartupId;
    bool fActivationTokenSpent = false;
    // The program's icon, B, G, R, A, on every window.
    std::vector<uint8> fIcon;
    int32 fIconWidth = 0;
    int32 fIconHeight = 0;
    void ApplyIcon(SDL_Window* window);
    ::Display* fProfileDisplay = nullptr; // display thread
    Atom fProfileAtom = None;
    std::mutex fProfileLock;
    std::shared_ptr<const std::vector<uint8>> fScreenProfile; // guarded by fProfileLock
    WindowId fPendingWindow = kNoWindow;
    Event fPendingKey;
    bool fHasPendingKey = false;
    // The character of a key pressed with Command, Control or Option: SDL
    // sends it as text next when the modifier leaves it as it is (Alt with a
    // letter), which is no second key. A character the modifier made (AltGr
    // with Q giving "@") is typed.
    std::string fTextOfShortcut;
};

// Windows are destroyed and fQuit is set on the display thread, since that thread owns them. The
// loop then finishes its pass, shuts SDL down and ends, and join() waits for that. A backend whose
// Start() failed has already joined its thread and has nothing to undo.
SdlBackend::~SdlBackend()
{
    if (!fThread.joinable())
        return;
    Call([this] {
        for (auto& [id, w] : fWindows)
            SDL_DestroyWindow(w.window);
        fWindows.clear();
        fQuit = true;
    });
    fThread.join();
}

// Blocks until Loop() reports through the promise, which it does exactly once on each of its
// paths. The promise may live on this stack because get() returns only after the value is set. On
// failure the thread is joined here, so the destructor sees no joinable thread.
bool SdlBackend::Start()
{
    std::promise<bool> started;
    std::future<bool> ok = started.get_future();
    fThread = std::thread([this, &started] { Loop(&started); });
    if (ok.get())
        return true;
    fThread.join();
    return false;
}

void SdlBackend::Call(std::function<void()> fn)
{
    // On the display thread, for instance when a sink calls back from an event, queueing and
    // waiting would deadlock: the loop that should run the function is the one waiting.
    if (std::this_thread::get_id() == fThread.get_id()) {
        fn();
        return;
    }
    // Shared because std::function needs a copyable callable and a promise can only be moved. The
    // shared ownership also keeps the promise alive until set_value() has returned, even if the
    // waiting caller has already gone on.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    Post([fn = std::move(fn), done] {
        fn();
        done->set_value();
    });
    f.wait();
}

void SdlBackend::Post(std::function<void()> fn)
{
    // On the display thread the function runs at once, ahead of anything still in the queue.
    if (std::this_thread::get_id() == fThread.get_id()) {
        fn();
        return;
    }
    {
        // The function is queued before the wake event is pushed, so a loop woken by that event
        // finds it.
        std::lock_guard lock(fQueueLock);
        fQueue.push_back(std::move(fn));
    }
    SDL_Event wake;
    SDL_zero(wake);
    wake.type = fWakeEvent;
    SDL_PushEvent(&wake);
}

void SdlBackend::Loop(std::promise<bool>* started)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Text being composed in an input method is shown by the input method
    // itself, with its candidates: windows take only the committed text.
    SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Windows show a software framebuffer: the window system's own surface
    // (shared memory on X11) takes it as it is. A GPU renderer behind the
    // surface only adds a texture upload, and loading the GL driver
    // (a software rasteriser where there is no GPU) delays the first frame.
    GuardAgainstLostWakeUps();
    AvoidWaylandWithoutSeat();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        started->set_value(false);
        return;
    }
    // Drivers that show nothing are no screen: the headless display is
    // better then, it keeps the pixels.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0) {
        SDL_Quit();
        started->set_value(false);
        return;
    }
    if (strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    fWakeEvent = SDL_RegisterEvents(1);
    ReadScale();
    SDL_Rect bounds;
    auto device = [this](const SDL_Rect& r) {
        return Box{FromSdl(r.x), FromSdl(r.y), FromSdl(r.w), FromSdl(r.h)};
    };
    if (SDL_GetDisplayBounds(0, &bounds) == 0)
        fScreen = device(bounds);
    fMonitors = {fScreen};
    for (int i = 1; i < SDL_GetNumVideoDisplays(); i++) {
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            fMonitors.push_back(device(bounds));
    }
    ReadStartupKeys();
    WatchScreenProfile();
    SDL_StartTextInput();
    started->set_value(true);

    while (!fQuit) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 200)) {
            HandleEvent(e);
            while (SDL_PollEvent(&e))
                HandleEvent(e);
        }
        FlushPendingKey();
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(fQueueLock);
            work.swap(fQueue);
        }
        for (auto& fn : work)
            fn();
        HandleScreenProfileChanges();
    }
    if (fProfileDisplay != nullptr)
        XCloseDisplay(fProfileDisplay);
    SDL_StopTextInput();
    SDL_Quit();
}

// The keyboard as it is when the program starts (the settings-reset chord is
// read before any window exists): SDL learns it only from events, X11 can
// tell at once.
void SdlBackend::ReadStartupKeys()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "x11") != 0)
        return;
    // A connection of its own, opened only for these queries and closed at the end, so SDL's
    // connection is not touched.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    char keymap[32];
    XQueryKeymap(display, keymap);
    // The key map has one bit per keycode, 256 in 32 bytes, and X11 keycodes start at 8. Keycode
    // 50, for example, is bit 2 of byte 6.
    for (int code = 8; code < 256; code++) {
        if ((keymap[code / 8] & (1 << (code % 8))) == 0)
            continue;
        // Group 0, level 0 gives the unshifted keysym, so a held Shift does not change which key
        // is recognised.
        KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        for (const XModifier& m : kXModifiers) {
            if (m.sym == sym)
                keys::SetKey(m.key, true);
        }
    }
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) == Success) {
        uint32 locks = 0;
        // The first three keyboard indicators are taken as Caps Lock, Num Lock and Scroll Lock, in
        // that order.
        if (indicators & 1)
            locks |= B_CAPS_LOCK;
        if (indicators & 2)
            locks |= B_NUM_LOCK;
        if (indicators & 4)
            locks |= B_SCROLL_LOCK;
        keys::SetLocks(locks);
    }
    XCloseDisplay(display);
}

void SdlBackend::WatchScreenProfile()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "x11") != 0)
        return;
    fProfileDisplay = XOpenDisplay(nullptr);
    if (fProfileDisplay == nullptr)
        return;
    fProfileAtom = XInternAtom(fProfileDisplay, "_ICC_PROFILE", False);
    XSelectInput(fProfileDisplay, DefaultRootWindow(fProfileDisplay), PropertyChangeMask);
    ReadScreenProfile();
}

void SdlBackend::ReadScreenProfile()
{
    // A profile is a few kilobytes; one of more than 16 MiB is left unread.
    constexpr long kMaxLongs = (16 << 20) / 4;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::shared_ptr<const std::vector<uint8>> profile;
    if (XGetWindowProperty(fProfileDisplay, DefaultRootWindow(fProfileDisplay), fProfileAtom, 0,
                           kMaxLongs, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8 && count > 0 && after == 0) {
        profile = std::make_shared<const std::vector<uint8>>(data, data + count);
    }
    if (data != nullptr)
        XFree(data);
    std::lock_guard lock(fProfileLock);
    fScreenProfile = std::move(profile);
}

void SdlBackend::HandleScreenProfileChanges()
{
    if (fProfileDisplay == nullptr)
        return;
    bool changed = false;
    while (XPending(fProfileDisplay) > 0) {
        XEvent event;
        XNextEvent(fProfileDisplay, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == fProfileAtom)
            changed = true;
    }
    if (changed)
        ReadScreenProfile();
}

namespace
{

// The resolution at which the desktop's scale is 1.
constexpr double kUnscaledDpi = 96;

// The desktop's scale as X11 desktops publish it: the resolution their
// toolkits draw text at, "Xft.dpi" in the server's resource database
// (xrdb), 96 being the ordinary one, in quarters. Below that nothing is
// drawn smaller.
float ScaleOfXftDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr)
        return 1;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return 1;
    float scale = 1;
    char* type = nullptr;
    XrmValue value;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double dpi = strtod(value.addr, &end);
        // In quarters, as desktops offer it (125 %, 150 % …): a resolution
        // a little off 96 (100 dpi) would otherwise make lines of one unit
        // one device pixel here and two there.
        if (end != value.addr && std::isfinite(dpi) && dpi > kUnscaledDpi)
            scale =
                static_cast<float>(std::clamp(std::round(dpi / kUnscaledDpi * 4) / 4, 1.0, 8.0));
    }
    XrmDestroyDatabase(database);
    return scale;
}

// The outputs' scales of a Wayland compositor: the largest, at least 1.
void NoteOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                        const char*, int32_t)
{
}
void NoteOutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void NoteOutputDone(void*, wl_output*) {}
void NoteOutputScale(void* data, wl_output*, int32_t factor)
{
    int32_t* largest = static_cast<int32_t*>(data);
    *largest = std::max(*largest, factor);
}

struct OutputScan {
    std::vector<wl_output*> outputs;
    int32_t largest = 1;
};

void NoteOutput(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version)
{
    // The scale is told from version 2 on.
    if (strcmp(interface, wl_output_interface.name) != 0 || version < 2)
        return;
    static const wl_output_listener listener = {
        .geometry = NoteOutputGeometry,
        .mode = NoteOutputMode,
        .done = NoteOutputDone,
        .scale = NoteOutputScale,
        .name = nullptr,        // not told at version 2
        .description = nullptr, // likewise
    };
    auto* scan = static_cast<OutputScan*>(data);
    auto* output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(output, &listener, &scan->largest);
    scan->outputs.push_back(output);
}

void NoteOutputRemoved(void*, wl_registry*, uint32_t) {}

float ScaleOfWaylandOutputs()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return 1;
    OutputScan scan;
    static const wl_registry_listener listener = {NoteOutput, NoteOutputRemoved};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &scan);
    wl_display_roundtrip(display); // the globals
    wl_display_roundtrip(display); // the outputs' descriptions
    for (wl_output* output : scan.outputs)
        wl_output_destroy(output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return static_cast<float>(std::clamp(scan.largest, 1, 8));
}

} // namespace

// The desktop's scale, read once at start: windows keep the scale they were
// made with. On Wayland SDL's coordinates are the compositor's, scaled.
void SdlBackend::ReadScale()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && strcmp(driver, "wayland") == 0) {
        fScale = ScaleOfWaylandOutputs();
        fPoints = fScale;
        return;
    }
    if (driver == nullptr || strcmp(driver, "x11") != 0)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    fScale = ScaleOfXftDpi(display);
    XCloseDisplay(display);
}

namespace
{

// The handler that was installed before ours. Xlib's error handler is a plain function for the
// whole process, so this cannot be a member of the backend.
XErrorHandler gOtherXErrorHandler = nullptr;

// SDL wakes its event loop from other threads by sending an event to one of
// the program's windows over a second connection; when that window is
// destroyed meanwhile (a panel or alert closing, the program quitting) the
// server answers BadWindow, which Xlib's default handler turns into exit(1)
// on whatever thread reads that connection next. The wake-up is not needed
// then: that error is ignored, every other goes where it went before.
//
// Likewise SDL asks where a window lies on the screen (TranslateCoords) when
// it handles the window's configure event; for a menu's or panel's window
// destroyed meanwhile (the program ending with a menu open) the answer is
// BadWindow, and the program would end with status 1 before writing its
// settings. Nothing is to be placed then either.
int IgnoreLostWakeUps(Display* display, XErrorEvent* error)
{
    constexpr unsigned char kSendEvent = 25;       // X_SendEvent
    constexpr unsigned char kTranslateCoords = 40; // X_TranslateCoords
    if (error->error_code == BadWindow &&
        (error->request_code == kSendEvent || error->request_code == kTranslateCoords))
        return 0;
    return gOtherXErrorHandler != nullptr ? gOtherXErrorHandler(display, error) : 0;
}

} // namespace

// Before SDL starts: its X11 driver keeps the handler it finds, calls it
// for the errors it does not catch itself and puts it back when it ends,
// while the connection that carries the wake-ups is closed (and its last
// errors read) only after that.
void SdlBackend::GuardAgainstLostWakeUps()
{
    gOtherXErrorHandler = XSetErrorHandler(&IgnoreLostWakeUps);
}

namespace
{

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    if (strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool*>(data) = true;
}

void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

} // namespace

// SDL's Wayland driver (before 2.30) crashes on a compositor that offers no
// seat (no keyboard nor pointer, as a headless one): such a compositor is no
// screen for a program that needs input, and only the X11 driver is tried.
void SdlBackend::AvoidWaylandWithoutSeat()
{
    // SDL tries X11 first unless told otherwise.
    const char* asked = getenv("SDL_VIDEODRIVER");
    const bool waylandFirst = asked != nullptr && strncmp(asked, "wayland", 7) == 0;
    if (!waylandFirst && getenv("DISPLAY") != nullptr)
        return;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return;
    bool seat = false;
    static const wl_registry_listener listener = {NoteGlobal, NoteGlobalRemoved};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!seat)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
}

// After the keyboard focus comes back, SDL's own state is the truth.
void SdlBackend::SyncKeyState()
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Everything is released first, so that keys let go while another program had the keyboard do
    // not stay held.
    keys::ReleaseAll();
    for (const ScanKey& k : kScanKeys) {
        // The array is indexed by scancode and holds count entries, so the bound is checked before
        // reading.
        if (k.scancode < count && state[k.scancode])
            keys::SetKey(k.key, true);
    }
    SDL_Keymod mod = SDL_GetModState();
    uint32 locks = 0;
    if (mod & KMOD_CAPS)
        locks |= B_CAPS_LOCK;
    if (mod & KMOD_NUM)
        locks |= B_NUM_LOCK;
    if (mod & KMOD_SCROLL)
        locks |= B_SCROLL_LOCK;
    keys::SetLocks(locks);
}

SdlBackend::Window* SdlBackend::Find(WindowId id)
{
    auto it = fWindows.find(id);
    return it == fWindows.end() ? nullptr : &it->second;
}

// A null window from SDL, for an id it no longer knows, matches no entry, because only windows
// that were really created are stored. Events for such a window are then dropped by the callers.
SdlBackend::Window* SdlBackend::ForSdl(uint32 sdlWindowId)
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    for (auto& [id, w] : fWindows) {
        if (w.window == window)
            return &w;
    }
    return nullptr;
}

// The sink runs here, on the display thread, and holds up the event loop until it returns. A null
// window or sink drops the event.
void SdlBackend::Emit(Window* w, Event event)
{
    if (w != nullptr && w->sink != nullptr)
        w->sink->DisplayEvent(event);
}

void SdlBackend::FlushPendingKey()
{
    if (!fHasPendingKey)
        return;
    // Cleared before the event goes out, so that a sink that calls back in cannot cause the same
    // key to be delivered twice.
    fHasPendingKey = false;
    Emit(Find(fPendingWindow), fPendingKey);
}

void SdlBackend::HandleEvent(const SDL_Event& e)
{
    // A key that types text waits for its text, which SDL sends next.
    if (fHasPendingKey && e.type != SDL_TEXTINPUT)
        FlushPendingKey();
    std::string textOfShortcut;
    textOfShortcut.swap(fTextOfShortcut);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window* w = ForSdl(e.key.windowID);
        uint8 key = KeyOf(e.key.keysym.scancode);
        bool down = e.type == SDL_KEYDOWN;
        if (key != 0)
            keys::SetKey(key, down);
        SDL_Keymod mod = SDL_GetModState();
        uint32 locks = 0;
        if (mod & KMOD_CAPS)
            locks |= B_CAPS_LOCK;
        if (mod & KMOD_NUM)
            locks |= B_NUM_LOCK;
        if (mod & KMOD_SCROLL)
            locks |= B_SCROLL_LOCK;
        keys::SetLocks(locks);
        if (w == nullptr)
            return;
        Event ev;
        ev.type = down ? EventType::KeyDown : EventType::KeyUp;
        ev.when = Now();
        ev.modifiers = keys::Modifiers();
        ev.key = key;
        ev.rawChar = keys::RawChar(key, ev.modifiers);
        // Letters follow the keyboard layout.
        SDL_Keycode sym = e.key.keysym.sym;
        if (sym >= 'a' && sym <= 'z' && ev.rawChar >= 'a' && ev.rawChar <= 'z')
            ev.rawChar = static_cast<int32>(sym);
        ev.bytes = keys::Bytes(key, ev.modifiers);
        if (ev.rawChar >= 'a' && ev.rawChar <= 'z') {
            bool upper = ((ev.modifiers & B_SHIFT_KEY) != 0) != ((ev.modifiers & B_CAPS_LOCK) != 0);
            ev.bytes = std::string(1, static_cast<char>(upper ? ev.rawChar - 32 : ev.rawChar));
        }
        if (down) {
            ev.repeat = e.key.repeat ? ++w->repeats[key] : (w->repeats[key] = 0);
        } else {
            w->repeats.erase(key);
        }
        const bool printable = down && ev.bytes.size() == 1 &&
                               static_cast<uint8>(ev.bytes[0]) >= 0x20 &&
                               static_cast<uint8>(ev.bytes[0]) != B_DELETE;
        bool types =
            printable && (ev.modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0;
        // Control (Alt) with a letter still types the letter for SDL: a
        // dialog's accelerator would otherwise act twice.
        if (printable && !types)
            fTextOfShortcut = ev.bytes;
        if (types) {
            for (auto& [id, win] : fWindows) {
                if (&win == w)
                    fPendingWindow = id;
            }
            fPendingKey = ev;
            fHasPendingKey = true;
            return;
        }
        Emit(w, ev);
        return;
    }
    case SDL_TEXTINPUT: {
        if (!textOfShortcut.empty() && strcasecmp(e.text.text, textOfShortcut.c_str()) == 0)
            return;
        if (fHasPendingKey) {
            // The text the key typed, in the user's layout.
            fPendingKey.bytes = e.text.text;
            FlushPendingKey();
            return;
        }
        // Text from an input method.
        Window* w = ForSdl(e.text.windowID);
        if (w == nullptr || e.text.text[0] == '\0')
            return;
        Event ev;
        ev.type = EventType::KeyDown;
        ev.when = Now();
        ev.modifiers = keys::Modifiers();
        ev.bytes = e.text.text;
        ev.rawChar = static_cast<uint8>(ev.bytes[0]);
        Emit(w, ev);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Window* w = ForSdl(e.button.windowID);
        if (w == nullptr)
            return;
        Event ev;
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
        ev.when = Now();
        ev.modifiers = keys::Modifiers();
        int x = 0, y = 0;
        ev.buttons = ButtonsOf(SDL_GetMouseState(&x, &y));
        if (ev.type == EventType::MouseDown)
            ev.buttons |= ButtonOf(e.button.button);
        else
            ev.buttons &= ~ButtonOf(e.button.button);
        ev.clicks = e.button.clicks;
        ev.x = static_cast<float>(e.button.x) * fPoints;
        ev.y = static_cast<float>(e.button.y) * fPoints;
        if (w->fullScreen) {
            ev.x += static_cast<float>(w->monitor.x - w->frame.x);
            ev.y += static_cast<float>(w->monitor.y - w->frame.y);
        }
        w->mouseX = ev.x;
        w->mouseY = ev.y;
        Emit(w, ev);
        return;
    }
    case SDL_MOUSEMOTION: {
        Window* w = ForSdl(e.motion.windowID);
        if (w == nullptr)
            return;
        Event ev;
        ev.type = EventType::MouseMoved;
        ev.when = Now();
        ev.modifiers = keys::Modifiers();
        ev.buttons = ButtonsOf(e.motion.state);
        ev.x = static_cast<float>(e.motion.x) * fPoints;
        ev.y = static_cast<float>(e.motion.y) * fPoints;
        if (w->fullScreen) {
            ev.x += static_cast<float>(w->monitor.x - w->frame.x);
            ev.y += static_cast<float>(w->monitor.y - w->frame.y);
        }
        w->mouseX = ev.x;
        w->mouseY = ev.y;
        Emit(w, ev);
        return;
    }
    case SDL_MOUSEWHEEL: {
        Window* w = ForSdl(e.wheel.windowID);
        if (w == nullptr)
            return;
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Event ev;
        ev.type = EventType::Wheel;
        ev.when = Now();
        ev.modifiers = keys::Modifiers();
        // SDL counts up (away from the user) as positive.
        ev.wheelX = e.wheel.preciseX * flip;
        ev.wheelY = -e.wheel.preciseY * flip;
        ev.x = w->mouseX;
        ev.y = w->mouseY;
        Emit(w, ev);
        return;
    }
    case SDL_DROPFILE: {
        Window* w = ForSdl(e.drop.windowID);
        if (w == nullptr && fWindows.size() == 1)
            w = &fWindows.begin()->second;
        if (w != nullptr && e.drop.file != nullptr) {
            Event ev;
            ev.type = EventType::FilesDropped;
            ev.when = Now();
            ev.modifiers = keys::Modifiers();
            ev.x = w->mouseX;
            ev.y = w->mouseY;
            // No motion reaches a window while a drag from another program
            // holds the pointer: where it is now is where the drop is.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver != nullptr && strcmp(driver, "x11") == 0) {
                int gx = 0, gy = 0, wx = 0, wy = 0;
                SDL_GetGlobalMouseState(&gx, &gy);
                SDL_GetWindowPosition(w->window, &wx, &wy);
                ev.x = static_cast<float>(gx - wx);
                ev.y = static_cast<float>(gy - wy);
                if (w->fullScreen) {
                    ev.x += static_cast<float>(w->monitor.x - w->frame.x);
                    ev.y += static_cast<float>(w->monitor.y - w->frame.y);
                }
            }
            ev.paths.push_back(e.drop.file);
            Emit(w, ev);
        }
        SDL_free(e.drop.file);
        return;
    }
    case SDL_WINDOWEVENT: {
        Window* w = ForSdl(e.window.windowID);
        if (w == nullptr)
            return;
        Event ev;
        ev.when = Now();
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ev.type = EventType::CloseRequested;
            Emit(w, ev);
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!w->fullScreen) {
                w->frame.width = FromSdl(e.window.data1);
                w->frame.height = FromSdl(e.window.data2);
                ev.type = EventType::Resized;
                ev.frame = w->frame;
                Emit(w, ev);
            }
            FrameLost(w);
            return;
        case SDL_WINDOWEVENT_MOVED:
            if (w->fullScreen)
                return;
            if (w->placing) {
                w->placing = false;
                if (FromSdl(e.window.data1) != w->frame.x ||
                    FromSdl(e.window.data2) != w->frame.y) {
                    // The manager put its frame where the window's inside
                    // was asked to be; now that SDL knows the frame's
                    // extents, the same request places the inside.
                    SDL_SetWindowPosition(w->window, ToSdl(w->frame.x), ToSdl(w->frame.y));
                    return;
                }
            }
            w->frame.x = FromSdl(e.window.data1);
            w->frame.y = FromSdl(e.window.data2);
            ev.type = EventType::Moved;
            ev.frame = w->frame;
            Emit(w, ev);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ApplyTextInputArea(w);
            std::erase(fKeyboardOrder, w->id);
            fKeyboardOrder.push_back(w->id);
            SyncKeyState();
            ev.type = EventType::Activated;
            Emit(w, ev);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ev.type = EventType::Deactivated;
            Emit(w, ev);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            // The surface still holds what was shown, unless it is to be
            // made anew (or the window shows a texture).
            if (w->renderer != nullptr || SDL_UpdateWindowSurface(w->window) != 0)
                FrameLost(w);
            return;
        default:
            return;
        }
    }
    default:
        return;
    }
}

WindowId SdlBackend::CreateWindow(const WindowSpec& request)
{
    WindowId result = kNoWindow;
    Call([&] {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (request.flags & kWindowResizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (request.flags & kWindowBorderless)
            flags |= SDL_WINDOW_BORDERLESS;
        if (request.flags & kWindowFloating)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (fPoints != 1)
            flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        // A full-screen window is made where it will be shown.
        Box place = request.frame;
        if (const Box* monitor = CoveredMonitor(request.frame))
            place = *monitor;
        SDL_Window* window = SDL_CreateWindow(request.title.c_str(), ToSdl(place.x), ToSdl(place.y),
                                              std::max(ToSdl(place.width), 1),
                                              std::max(ToSdl(place.height), 1), flags);
        if (window == nullptr)
            return;
        result = NewWindowId();
        Window& w = fWindows[result];
        w.id = result;
        w.window = window;
        w.sink = request.sink;
        w.frame = request.frame;
        w.flags = request.flags;
        ApplyIcon(window);
        ApplyFrame(&w);
    });
    return result;
}

void SdlBackend::DestroyWindow(WindowId id)
{
    Call([&] {
        Window* w = Find(id);
        if (w == nullptr)
            return;
        if (fHasPendingKey && fPendingWindow == id)
            fHasPendingKey = false;
        const bool hadKeyboard = SDL_GetKeyboardFocus() == w->window;
        if (w->texture != nullptr)
            SDL_DestroyTexture(w->texture);
        if (w->renderer != nullptr)
            SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->window);
        fWindows.erase(id);
        GiveBackKeyboard(id, hadKeyboard);
    });
}

void SdlBackend::Show(WindowId id)
{
    Call([&] {
        if (Window* w = Find(id)) {
            SDL_ShowWindow(w->window);
            ApplyFrame(w);
            SDL_RaiseWindow(w->window);
            EndStartupNotification(w);
        }
    });
}

void SdlBackend::Hide(WindowId id)
{
    Call([&] {
        if (Window* w = Find(id)) {
            const bool hadKeyboard = SDL_GetKeyboardFocus() == w->window;
            SDL_HideWindow(w->window);
            GiveBackKeyboard(id, hadKeyboard);
        }
    });
}

void SdlBackend::GiveBackKeyboard(WindowId leaving, bool hadKeyboard)
{
    // The window leaves the list even if it did not have the keyboard, so that it is not chosen
    // later; it comes back when it next gains focus.
    std::erase(fKeyboardOrder, leaving);
    if (!hadKeyboard)
        return;
    // Goes from the latest holder to the earliest. With the order 1, 2, 3, when 3 closes and 2 is
    // hidden or minimized, 1 gets the keyboard. If none qualifies, nothing is raised.
    for (auto it = fKeyboardOrder.rbegin(); it != fKeyboardOrder.rend(); ++it) {
        Window* w = Find(*it);
        if (w == nullptr)
            continue;
        const Uint32 state = SDL_GetWindowFlags(w->window);
        if ((state & SDL_WINDOW_SHOWN) == 0 || (state & SDL_WINDOW_MINIMIZED) != 0)
            continue;
        SDL_RaiseWindow(w->window);
        SDL_SetWindowInputFocus(w->window);
        return;
    }
}

void SdlBackend::Minimize(WindowId id)
{
    Call([&] {
        if (Window* w = Find(id))
            SDL_MinimizeWindow(w->window);
    });
}

void SdlBackend::Activate(WindowId id)
{
    Call([&] {
        if (Window* w = Find(id)) {
            // Raising alone would not bring back a minimized window.
            SDL_RestoreWindow(w->window);
            SDL_RaiseWindow(w->window);
        }
    });
}

// A frame that covers the whole screen is full screen: the desktop's
// full-screen state (EWMH on X11, the shell's on Wayland) on the monitor the
// window is on, showing the part of the frame that lies on the screen. The
// frame it leaves for is asked for anew, as any frame is.
void SdlBackend::ApplyFrame(Window* w)
{
    const Box& f = w->frame;
    const Box* monitor = CoveredMonitor(f);
    if (monitor != nullptr) {
        w->monitor = *monitor;
        if (!w->fullScreen) {
            w->fullScreen = true;
            w->placing = false;
            w->desktopFullScreen = DesktopHasFullScreen(w->window);
        }
        if (w->desktopFullScreen) {
            if ((SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) !=
                SDL_WINDOW_FULLSCREEN_DESKTOP)
                w->settling = true;
            SDL_SetWindowFullscreen(w->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Nobody to ask (no window manager): a borderless window over
            // the screen.
            SDL_SetWindowBordered(w->window, SDL_FALSE);
            SDL_SetWindowResizable(w->window, SDL_FALSE);
            SDL_SetWindowPosition(w->window, ToSdl(monitor->x), ToSdl(monitor->y));
            SDL_SetWindowSize(w->window, ToSdl(monitor->width), ToSdl(monitor->height));
        }
        SDL_RaiseWindow(w->window);
        return;
    }
    if (w->fullScreen) {
        w->fullScreen = false;
        if (w->desktopFullScreen)
            SDL_SetWindowFullscreen(w->window, 0);
        w->desktopFullScreen = false;
    }
    w->placing = (w->flags & kWindowBorderless) == 0;
    SDL_SetWindowBordered(w->window, (w->flags & kWindowBorderless) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(w->window, (w->flags & kWindowResizable) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(w->window, std::max(ToSdl(f.width), 1), std::max(ToSdl(f.height), 1));
    SDL_SetWindowPosition(w->window, ToSdl(f.x), ToSdl(f.y));
}

// The launcher (a panel, a file manager) shows that the program is starting
// until it says that it has: a "remove" message for its startup id, sent to
// the root window in pieces of 20 bytes.
void SdlBackend::EndStartupNotification(Window* w)
{
    if ((w->flags & kWindowBorderless) != 0)
        return;
    // The launcher's activation token (Wayland) is spent with the first
    // window: SDL gave it to the compositor as the window showed, where the
    // compositor takes tokens (xdg-activation); programs this one starts
    // (the help viewer) have tokens of their own.
    if (!fActivationTokenSpent) {
        fActivationTokenSpent = true;
        unsetenv("XDG_ACTIVATION_TOKEN");
    }
    if (fStartupId.empty())
        return;
    const std::string id = fStartupId;
    fStartupId.clear();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w->window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    ::Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
    std::string message = "remove: ID=\"";
    for (char c : id) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = window;
    e.xclient.format = 8;
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    for (size_t at = 0; at < message.size(); at += 20) {
        e.xclient.message_type = at == 0 ? begin : more;
        memset(e.xclient.data.b, 0, sizeof(e.xclient.data.b));
        memcpy(e.xclient.data.b, message.data() + at, std::min<size_t>(20, message.size() - at));
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &e);
    }
    XFlush(display);
}

bool SdlBackend::DesktopHasFullScreen(SDL_Window* window) const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        return true;
    if (info.subsystem != SDL_SYSWM_X11)
        return false;
    // An EWMH window manager names its check window on the root window and
    // lists the full-screen state among the ones it supports.
    ::Display* display = info.info.x11.display;
    ::Window root = DefaultRootWindow(display);
    auto property = [display](::Window on, const char* name, Atom type,
                              std::vector<unsigned long>* values) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        values->clear();
        if (XGetWindowProperty(display, on, XInternAtom(display, name, False), 0, 4096, False, type,
                               &actual, &format, &count, &after, &data) != Success)
            return;
        if (data != nullptr && actual == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values->assign(longs, longs + count);
        }
        if (data != nullptr)
            XFree(data);
    };
    std::vector<unsigned long> check, again, supported;
    property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check);
    if (check.empty())
        return false;
    property(static_cast<::Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &again);
    if (again.empty() || again[0] != check[0])
        return false;
    property(root, "_NET_SUPPORTED", XA_ATOM, &supported);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    return std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

void SdlBackend::FrameLost(Window* w)
{
    Event ev;
    ev.when = Now();
    ev.type = EventType::FrameLost;
    Emit(w, ev);
}

void SdlBackend::SetFrame(WindowId id, Box frame)
{
    Call([&] {
        if (Window* w = Find(id)) {
            w->frame = frame;
            ApplyFrame(w);
        }
    });
}

void SdlBackend::SetSizeLimits(WindowId id, int32 minWidth, int32 maxWidth, int32 minHeight,
                               int32 maxHeight)
{
    Call([&] {
        if (Window* w = Find(id)) {
            // On X11 SDL raises a resizable window whose limits change; a
            // window relabelled behind a dialog (its menu bar wider or
            // narrower) stays behind it.
            KeepStacking(w, [&] {
                SDL_SetWindowMinimumSize(w->window, std::max(ToSdl(minWidth), 1),
                                         std::max(ToSdl(minHeight), 1));
                SDL_SetWindowMaximumSize(w->window, std::min(ToSdl(maxWidth), 16384),
                                         std::min(ToSdl(maxHeight), 16384));
            });
        }
    });
}

::Window SdlBackend::X11WindowOf(SDL_Window* window, ::Display** display)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    *display = info.info.x11.display;
    return info.info.x11.window;
}

namespace
{

// Stands in for the X error handler while the tree is read: a window
// manager may take a frame away meanwhile.
int ignore_x_error(::Display*, XErrorEvent*)
{
    return 0;
}

// The window among the root's children that holds the window: itself, or
// the frame a window manager put it in; 0 when it cannot be told.
::Window top_level_of(::Display* display, ::Window window)
{
    for (int depth = 0; depth < 16 && window != 0; depth++) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

void SdlBackend::KeepStacking(Window* w, const std::function<void()>& change)
{
    ::Display* display = nullptr;
    const ::Window own = X11WindowOf(w->window, &display);
    // The program's shown windows that lie above this one, lowest first.
    std::vector<::Window> above;
    std::vector<::Window> shown;
    for (auto& [id, other] : fWindows) {
        ::Display* d = nullptr;
        if (&other != w && (SDL_GetWindowFlags(other.window) & SDL_WINDOW_SHOWN) != 0) {
            if (const ::Window x = X11WindowOf(other.window, &d); x != 0)
                shown.push_back(x);
        }
    }
    if (own != 0 && !shown.empty()) {
        XSync(display, False);
        XErrorHandler previous = XSetErrorHandler(ignore_x_error);
        std::vector<std::pair<::Window, ::Window>> others; // top level, window
        for (const ::Window x : shown) {
            if (const ::Window top = top_level_of(display, x); top != 0)
                others.emplace_back(top, x);
        }
        const ::Window ownTop = top_level_of(display, own);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (ownTop != 0 && !others.empty() &&
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) !=
                0) {
            // The root's children come bottom first.
            bool past = false;
            for (unsigned int i = 0; i < count; i++) {
                if (children[i] == ownTop)
                    past = true;
                for (const auto& [top, x] : others) {
                    if (past && top == children[i])
                        above.push_back(x);
                }
            }
        }
        if (children != nullptr)
            XFree(children);
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    change();
    // Raised again in their order, over this one; a window manager is asked
    // to, as it was for this window.
    for (const ::Window x : above)
        XRaiseWindow(display, x);
    if (!above.empty())
        XFlush(display);
}

void SdlBackend::SetTitle(WindowId id, const std::string& title)
{
    // Each image shown sets the title: the window's thread does not wait for
    // a display thread that may be handing the last frame to the screen.
    Post([this, id, title] {
        if (Window* w = Find(id))
            SDL_SetWindowTitle(w->window, title.c_str());
    });
}

void SdlBackend::SetParent(WindowId id, WindowId parent)
{
    Call([&] {
        Window* w = Find(id);
        Window* p = Find(parent);
        if (w == nullptr || p == nullptr || w == p)
            return;
        // Transient for the parent (X11), its child (Wayland).
        SDL_SetWindowModalFor(w->window, p->window);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w->window, &info) && info.subsystem == SDL_SYSWM_X11) {
            // Window managers read the type when the window is mapped.
            ::Display* display = info.info.x11.display;
            const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
            XChangeProperty(display, info.info.x11.window,
                            XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
        }
    });
}

Box SdlBackend::FrameOf(WindowId id)
{
    Box frame;
    Call([&] {
        if (Window* w = Find(id))
            frame = w->frame;
    });
    return frame;
}

void SdlBackend::SetFlags(WindowId id, uint32 flags)
{
    Call([&] {
        if (Window* w = Find(id)) {
            w->flags = flags;
            ApplyFrame(w);
        }
    });
}

// The window system's surface of the window (shared memory on X11) is the
// one copy of what the window shows: the caller's pixels are copied into it
// on the display thread while the caller waits, and shown.
void SdlBackend::Present(WindowId id, const Surface& surface, Box changed)
{
    if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0)
        return;
    // The caller goes on once its frame is copied; the display thread then
    // shows it.
    if (std::this_thread::get_id() == fThread.get_id()) {
        if (Window* w = Find(id))
            ShowFrameArea(w, surface, changed, nullptr);
        return;
    }
    // The promise lives on with the work: it is set before the work ends.
    auto copied = std::make_shared<std::promise<void>>();
    std::future<void> f = copied->get_future();
    const Surface* frame = &surface;
    Post([this, id, frame, changed, copied] {
        if (Window* w = Find(id))
            ShowFrameArea(w, *frame, changed, copied.get());
        else
            copied->set_value();
    });
    f.wait();
}

void SdlBackend::ShowFrameArea(Window* w, const Surface& frame, Box changed,
                               std::promise<void>* copied)
{
    // Once copied is set, the caller's frame may change or go: nothing here
    // reads it, or the caller's stack, after that.
    auto release = [&] {
        if (copied != nullptr) {
            copied->set_value();
            copied = nullptr;
        }
    };
    if (fPoints != 1) {
        PresentThroughTexture(*w, frame, changed, release);
        release();
        SettleFullScreen(w);
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(w->window);
    if (target == nullptr) {
        release();
        return;
    }
    // Framebuffer pixel (x, y) shows at (x - ox, y - oy) of the window.
    const int32 ox = w->fullScreen ? w->monitor.x - w->frame.x : 0;
    const int32 oy = w->fullScreen ? w->monitor.y - w->frame.y : 0;
    const int32 x0 = std::max({changed.x, 0, ox});
    const int32 y0 = std::max({changed.y, 0, oy});
    const int32 x1 = std::min({changed.x + changed.width, frame.width, ox + target->w});
    const int32 y1 = std::min({changed.y + changed.height, frame.height, oy + target->h});
    if (x1 <= x0 || y1 <= y0) {
        release();
        return;
    }
    const int32 pitch = frame.bytesPerRow;
    const uint8* src = frame.bits + static_cast<size_t>(y0) * pitch + static_cast<size_t>(x0) * 4;
    const Uint32 format = target->format->format;
    if (SDL_MUSTLOCK(target))
        SDL_LockSurface(target);
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        uint8* dst = static_cast<uint8*>(target->pixels) +
                     static_cast<size_t>(y0 - oy) * target->pitch + (x0 - ox) * 4;
        const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
        for (int32 y = y0; y < y1; y++) {
            memcpy(dst, src, rowBytes);
            src += pitch;
            dst += target->pitch;
        }
    } else {
        uint8* dst = static_cast<uint8*>(target->pixels) +
                     static_cast<size_t>(y0 - oy) * target->pitch +
                     (x0 - ox) * target->format->BytesPerPixel;
        SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_ARGB8888, src, pitch, format, dst,
                          target->pitch);
    }
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    const SDL_Rect rect{x0 - ox, y0 - oy, x1 - x0, y1 - y0};
    release();
    SDL_UpdateWindowSurfaceRects(w->window, &rect, 1);
    SettleFullScreen(w);
}

void SdlBackend::SettleFullScreen(Window* w)
{
    if (!w->settling || (SDL_GetWindowFlags(w->window) & SDL_WINDOW_SHOWN) == 0)
        return;
    // Wayland: the compositor maps the window with its first frame and only
    // then configures it full screen; the frame is placed with the geometry
    // of a window with decorations until the next one. Once the configure
    // is in, the frame goes again.
    w->settling = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w->window, &info) && info.subsystem == SDL_SYSWM_WAYLAND) {
        // The second round trip follows what the compositor sent once it
        // had handled the first (its configure).
        wl_display_roundtrip(info.info.wl.display);
        wl_display_roundtrip(info.info.wl.display);
        SDL_PumpEvents();
        FrameLost(w);
    }
}

void SdlBackend::PresentThroughTexture(Window& w, const Surface& frame, Box changed,
                                       const std::function<void()>& release)
{
    if (w.renderer == nullptr) {
        w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        if (w.renderer == nullptr)
            return;
    }
    if (w.texture == nullptr || w.textureWidth != frame.width || w.textureHeight != frame.height) {
        if (w.texture != nullptr)
            SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        w.textureWidth = frame.width;
        w.textureHeight = frame.height;
        if (w.texture == nullptr)
            return;
        changed = Box{0, 0, frame.width, frame.height};
    }
    const int32 x0 = std::max(changed.x, 0);
    const int32 y0 = std::max(changed.y, 0);
    const int32 x1 = std::min(changed.x + changed.width, frame.width);
    const int32 y1 = std::min(changed.y + changed.height, frame.height);
    if (x1 > x0 && y1 > y0) {
        const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
        const int32 pitch = frame.bytesPerRow;
        SDL_UpdateTexture(w.texture, &area, frame.bits + static_cast<size_t>(y0) * pitch + x0 * 4,
                          pitch);
    }
    const int32 frameWidth = frame.width;
    const int32 frameHeight = frame.height;
    release();
    // Framebuffer pixel (x, y) shows at (x - ox, y - oy) of the window, one
    // texture pixel per pixel of the window's output.
    int output = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(w.renderer, &output, &outputHeight);
    const int32 ox = w.fullScreen ? w.monitor.x - w.frame.x : 0;
    const int32 oy = w.fullScreen ? w.monitor.y - w.frame.y : 0;
    const SDL_Rect source{ox, oy, std::min(output, frameWidth - ox),
                          std::min(outputHeight, frameHeight - oy)};
    const SDL_Rect target{0, 0, source.w, source.h};
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, &source, &target);
    SDL_RenderPresent(w.renderer);
}

void SdlBackend::SetTextInputArea(WindowId id, Box area)
{
    Post([this, id, area] {
        if (Window* w = Find(id)) {
            w->textInputArea = area;
            if (SDL_GetKeyboardFocus() == w->window)
                ApplyTextInputArea(w);
        }
    });
}

void SdlBackend::ApplyTextInputArea(Window* w)
{
    if (w->textInputArea.IsEmpty())
        return;
    SDL_Rect rect{ToSdl(w->textInputArea.x), ToSdl(w->textInputArea.y),
                  ToSdl(w->textInputArea.width), ToSdl(w->textInputArea.height)};
    SDL_SetTextInputRect(&rect);
}

void SdlBackend::SetIcon(const Surface& icon)
{
    if (icon.bits == nullptr || icon.width <= 0 || icon.height <= 0)
        return;
    std::vector<uint8> pixels(static_cast<size_t>(icon.width) * icon.height * 4);
    CopyFrameArea(icon.bits, icon.bytesPerRow, pixels.data(), icon.width * 4, icon.width,
                  icon.height, Box{0, 0, icon.width, icon.height});
    Call([&] {
        fIcon.swap(pixels);
        fIconWidth = icon.width;
        fIconHeight = icon.height;
        for (auto& [id, w] : fWindows)
            ApplyIcon(w.window);
    });
}

void SdlBackend::ApplyIcon(SDL_Window* window)
{
    if (fIcon.empty())
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        fIcon.data(), fIconWidth, fIconHeight, 32, fIconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::SetClipboardText(const std::string& text)
{
    Call([&] { SDL_SetClipboardText(text.c_str()); });
}

std::string SdlBackend::ClipboardText()
{
    std::string text;
    Call([&] {
        if (char* got = SDL_GetClipboardText()) {
            text = got;
            SDL_free(got);
        }
    });
    return text;
}

Box SdlBackend::ScreenFrame()
{
    // Set on the display thread before Start() returns and never changed
    // after: read without waiting for the display thread, which may be busy
    // handing a frame to the X server.
    return fScreen;
}

} // namespace

std::unique_ptr<Backend> TryCreate()
{
    auto backend = std::make_unique<SdlBackend>();
    // Programs this one starts (the help viewer) have notifications of
    // their own.
    if (const char* id = getenv("DESKTOP_STARTUP_ID")) {
        backend->SetStartupId(id);
        unsetenv("DESKTOP_STARTUP_ID");
    }
    if (!backend->Start())
        return nullptr;
    return backend;
}

} // namespace display::sdl
