// The headless display: windows live in memory, input is scripted.
//
// Tests install it before they make any window:
//
//     auto& screen = display::headless::Install();
//     screen.SetScreenSize(1920, 1080);
//     ... make a BWindow, Show() it ...
//     screen.KeyDown(screen.FindWindow("Title"), key_codes::kKeyRightArrow, /*when*/ 5000);
//     uint32 rgb = screen.Pixel(id, 10, 10);
//
// Events are delivered on the thread that injects them, to the window's sink
// (a BWindow posts them to its own loop). Keys pressed with KeyDown() stay
// held in the keyboard state until KeyUp() or Release(); modifiers() and
// get_key_info() read that state.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <Display.h>

namespace display::headless
{

// What the screen knows of one window.
struct WindowState {
    std::string title;
    Box frame;
    uint32 flags = 0;
    bool shown = false;
    bool minimized = false;
    bool active = false;
    int32 minWidth = 0;
    int32 maxWidth = 1 << 20;
    int32 minHeight = 0;
    int32 maxHeight = 1 << 20;
    int32 presents = 0;          // how many times a frame was presented
    WindowId parent = kNoWindow; // the window it is a dialog of
    Box textInputArea;           // where the input method would show its candidates
};

// Use the keyboard's current state for an injected event's modifiers.
inline constexpr uint32 kCurrentModifiers = 0xffffffff;

class HeadlessBackend : public Backend
{
public:
    HeadlessBackend();

    const char* Name() const override { return "headless"; }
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
    bool PresentByExchange(WindowId id, std::vector<uint8>* pixels, int32 width, int32 height,
                           Box changed) override;
    bool CopyShown(WindowId id, uint8* bits, int32 bytesPerRow, int32 width, int32 height,
                   Box area) override;
    float Scale() override;
    Box ScreenFrame() override;
    std::vector<Box> Monitors() override;
    std::shared_ptr<const std::vector<uint8>> ScreenProfile() override;
    void SetTextInputArea(WindowId id, Box area) override;

    void SetIcon(const Surface& icon) override;

    // --- the test API ---

    // The icon set last: its width and height, and the pixel at (x, y) as
    // 0xAARRGGBB; 0 outside it or without one.
    int32 IconWidth();
    int32 IconHeight();
    uint32 IconPixel(int32 x, int32 y);

    void SetScreenSize(int32 width, int32 height);
    // The desktop's scale (see Backend::Scale) for windows made from now on;
    // 1 at first. Frames, pointer positions and pixels stay device pixels.
    void SetScale(float scale);
    // Monitors beside the main screen, in screen coordinates.
    void SetOtherMonitors(std::vector<Box> monitors);
    // The profile the desktop publishes for the screen; empty: none.
    void SetScreenProfile(std::vector<uint8> profile);

    std::vector<WindowId> Windows();
    // The first window with this title, kNoWindow if none.
    WindowId FindWindow(const std::string& title);
    // The state of a window; a default state for unknown ids.
    WindowState State(WindowId id);

    // The presented pixel at (x, y) as 0xRRGGBB; 0 outside the window.
    uint32 Pixel(WindowId id, int32 x, int32 y);
    // The presented pixels of a window, rows of width 32-bit B, G, R, X.
    std::vector<uint8> Pixels(WindowId id, int32* width = nullptr, int32* height = nullptr);

    // Keyboard state without events.
    void Hold(uint8 key);
    void Release(uint8 key);
    // Holds (or releases) the left key of each modifier in the mask
    // (B_SHIFT_KEY, B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY, B_MENU_KEY).
    void HoldModifiers(uint32 modifiers);
    void ReleaseModifiers(uint32 modifiers);
    void ReleaseAll();
    void SetLocks(uint32 locks);

    // Key events: the key is held from KeyDown() to KeyUp(). raw_char and bytes
    // come from the US key map with the modifiers in effect.
    void KeyDown(WindowId id, uint8 key, bigtime_t when, int32 repeat = 0,
                 uint32 modifiers = kCurrentModifiers);
    void KeyUp(WindowId id, uint8 key, bigtime_t when, uint32 modifiers = kCurrentModifiers);
    // Text from an input method: one key-down with key 0 and these bytes.
    void Text(WindowId id, const std::string& utf8, bigtime_t when);

    void MouseDown(WindowId id, float x, float y, int32 buttons, int32 clicks, bigtime_t when,
                   uint32 modifiers = kCurrentModifiers);
    void MouseUp(WindowId id, float x, float y, bigtime_t when,
                 uint32 modifiers = kCurrentModifiers);
    void MouseMoved(WindowId id, float x, float y, int32 buttons, bigtime_t when,
                    uint32 modifiers = kCurrentModifiers);
    void Wheel(WindowId id, float dx, float dy, bigtime_t when,
               uint32 modifiers = kCurrentModifiers);
    void Drop(WindowId id, float x, float y, std::vector<std::string> paths, bigtime_t when);

    // What a user does to a window through the window manager. A resize is
    // held to the window's size limits as a window manager would.
    void UserResize(WindowId id, int32 width, int32 height);
    void UserMove(WindowId id, int32 x, int32 y);
    void UserClose(WindowId id);

    // Hands any event to the window's sink.
    void Deliver(WindowId id, Event event);

private:
    struct Window {
        WindowState state;
        EventSink* sink = nullptr;
        std::vector<uint8> pixels; // frame.width x frame.height, 4 bytes each
        int32 width = 0;
        int32 height = 0;
    };

    Window* Find(WindowId id);
    void SetActive(WindowId id);
    uint32 ModifiersFor(uint32 modifiers);

    std::recursive_mutex fLock;
    std::map<WindowId, Window> fWindows;
    WindowId fActive = kNoWindow;
    Box fScreen{0, 0, 1920, 1080};
    float fScale = 1;
    std::vector<Box> fOtherMonitors;
    std::shared_ptr<const std::vector<uint8>> fScreenProfile;
    std::vector<uint8> fIcon;
    int32 fIconWidth = 0;
    int32 fIconHeight = 0;
};

// Makes a new headless backend current and returns it.
HeadlessBackend& Install();
// The current backend if it is headless, else null.
HeadlessBackend* Current();

} // namespace display::headless
