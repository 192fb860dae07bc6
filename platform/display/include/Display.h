// The one seam between the interface kit and the screen.
//
// A backend owns the native windows and the keyboard state. Windows are named
// by a WindowId; their geometry is the content area in screen coordinates.
// Every size and position here is in device pixels: the desktop's scale
// (Scale()) tells how many of them make one unit of the interface kit's
// coordinates, and the kit converts.
// The interface kit draws into a framebuffer of its own (32-bit B, G, R, X in
// memory) and hands changed rectangles to Present(). Input and window events
// come back through the EventSink given when the window was made.
//
// Two backends exist: the SDL2 one (display/sdl) and the headless one
// (display/headless, used by tests: in-memory screen, scripted input). The
// first call of Get() picks SDL2 when a video device can be opened and the
// headless backend otherwise, unless a backend was installed before with
// Install().
//
// Every function here may be called from any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

namespace display
{

using WindowId = int32;
inline constexpr WindowId kNoWindow = -1;

// A rectangle of whole pixels: x, y of the top-left pixel and a size.
struct Box {
    int32 x = 0;
    int32 y = 0;
    int32 width = 0;
    int32 height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Box&) const = default;
};

// Pixels handed to Present(): 32-bit B, G, R, X rows of bytesPerRow bytes.
struct Surface {
    const uint8* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
};

enum class EventType {
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMoved,
    Wheel,
    FilesDropped,
    CloseRequested, // the user clicked the close box
    Moved,          // frame holds the new content frame
    Resized,        // frame holds the new content frame
    Activated,
    Deactivated,
    FrameLost, // the screen lost what the window showed: present it all again
};

// One input or window event. Positions are in the window's content
// coordinates. "when" is in microseconds of the monotonic clock that
// system_time() also reads.
struct Event {
    EventType type = EventType::MouseMoved;
    bigtime_t when = 0;
    uint32 modifiers = 0;

    // Keys: the platform key code, the character without modifiers, the
    // UTF-8 bytes the key produces (text from an input method too) and the
    // number of automatic repeats (0 for the first press).
    int32 key = 0;
    int32 rawChar = 0;
    std::string bytes;
    int32 repeat = 0;

    // Mouse: position, buttons held (1 primary, 2 secondary, 4 tertiary) and
    // the click count of a press.
    float x = 0;
    float y = 0;
    int32 buttons = 0;
    int32 clicks = 0;

    // Wheel: negative y is away from the user (up).
    float wheelX = 0;
    float wheelY = 0;

    // Dropped files: absolute paths.
    std::vector<std::string> paths;

    Box frame;
};

// Receives a window's events. With the SDL2 backend the display thread calls
// it; with the headless backend the thread that injects the event. It must
// not block and must not call back into the backend's window functions.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual void DisplayEvent(const Event& event) = 0;
};

enum WindowFlags : uint32 {
    kWindowResizable = 0x1,
    kWindowBorderless = 0x2, // no frame nor title bar (menus, tool tips)
    kWindowFloating = 0x4,   // stays above the others (menus)
};

struct WindowSpec {
    Box frame; // content area in screen coordinates
    std::string title;
    uint32 flags = kWindowResizable;
    EventSink* sink = nullptr; // not owned; must outlive the window
};

// The backend interface. Window functions on an unknown id do nothing.
class Backend
{
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;

    // Windows are made hidden.
    virtual WindowId CreateWindow(const WindowSpec& request) = 0;
    // After this returns the sink is never called again for the window.
    virtual void DestroyWindow(WindowId id) = 0;

    virtual void Show(WindowId id) = 0;
    virtual void Hide(WindowId id) = 0;
    virtual void Minimize(WindowId id) = 0;
    virtual void Activate(WindowId id) = 0;
    virtual void SetFrame(WindowId id, Box frame) = 0;
    // Limits of the content size; the user cannot resize beyond them.
    virtual void SetSizeLimits(WindowId id, int32 minWidth, int32 maxWidth, int32 minHeight,
                               int32 maxHeight) = 0;
    virtual void SetTitle(WindowId id, const std::string& title) = 0;
    virtual void SetFlags(WindowId id, uint32 flags) = 0;
    // Makes the window a dialog of `parent` (kNoWindow: of none): the window
    // manager keeps it above that window. Asked for before it is shown.
    virtual void SetParent(WindowId /*id*/, WindowId /*parent*/) {}
    // The window's frame as the backend knows it; empty for an unknown id.
    virtual Box FrameOf(WindowId /*id*/) { return Box{}; }

    // Copies the rectangle `changed` (in the surface's coordinates) of the
    // window's framebuffer to the screen. The surface is only read during the
    // call.
    virtual void Present(WindowId id, const Surface& surface, Box changed) = 0;

    // Presents by exchange instead of a copy, for a change that covers most
    // of a window: the backend takes *pixels (width x height, rows of
    // width x 4 bytes) as the window's shown frame and gives back in *pixels
    // the frame it showed before, which differs from the new one only inside
    // `changed`. False, changing nothing, when the backend keeps no frame of
    // that size for the window.
    virtual bool PresentByExchange(WindowId, std::vector<uint8>* /*pixels*/, int32 /*width*/,
                                   int32 /*height*/, Box /*changed*/)
    {
        return false;
    }

    // Copies the rectangle `area` of the window's shown frame into bits
    // (a frame of the same width x height with rows of bytesPerRow bytes).
    // False when the backend keeps no frame of that size for the window.
    virtual bool CopyShown(WindowId, uint8* /*bits*/, int32 /*bytesPerRow*/, int32 /*width*/,
                           int32 /*height*/, Box /*area*/)
    {
        return false;
    }

    // The desktop's scale: device pixels per unit of the interface kit's
    // coordinates (1 on an ordinary screen, 2 on a doubled one). Fonts,
    // controls and menus are drawn that much larger; a picture shown at full
    // size keeps one of its pixels per device pixel. Read when a window is
    // made; a window keeps the scale it was made with.
    virtual float Scale() { return 1; }

    // The main screen in screen coordinates.
    virtual Box ScreenFrame() = 0;
    // Every monitor in screen coordinates, the main one (ScreenFrame) first.
    virtual std::vector<Box> Monitors() { return {ScreenFrame()}; }

    // The colours of the main screen: the ICC profile the desktop publishes
    // for it (_ICC_PROFILE of the root window on X11), read at start and
    // again whenever the desktop publishes another one (a new object then).
    // Null when the desktop publishes none: the screen is taken to be sRGB.
    virtual std::shared_ptr<const std::vector<uint8>> ScreenProfile() { return nullptr; }

    // Where the window's input method shows the text being composed and its
    // candidates: the caret of the text field that has the focus, in the
    // window's content coordinates.
    virtual void SetTextInputArea(WindowId, Box) {}

    // The picture that window lists and task bars show for every window of
    // the program, made now or later: 32-bit B, G, R, A rows. Copied.
    virtual void SetIcon(const Surface& /*icon*/) {}

    // The desktop's clipboard, as UTF-8 text. A backend without a desktop
    // (the headless one) keeps the text in memory, shared by this process.
    virtual void SetClipboardText(const std::string& text);
    virtual std::string ClipboardText();
};

// Copies the rectangle `area`, clipped to a frame of width x height, from one
// such frame to another (rows of srcBytesPerRow and dstBytesPerRow bytes).
// The clipped rectangle, empty when nothing was copied.
Box CopyFrameArea(const uint8* src, int32 srcBytesPerRow, uint8* dst, int32 dstBytesPerRow,
                  int32 width, int32 height, Box area);

// A window id never given out before in this process, by any backend (so
// that a window left over from an earlier backend names nothing).
WindowId NewWindowId();

// The current backend (see above). Never null once returned; valid until the
// next Install(). The current backend is never destroyed, not even when the
// process ends: threads of windows may still be ending then.
Backend& Get();
// The current backend, shared: a window keeps it for as long as the window
// exists and talks to it alone, so that a backend replaced by Install()
// outlives every window (and so every thread) that can still reach it.
std::shared_ptr<Backend> Shared();
// True when Get() found no video device and fell back to the in-memory
// screen, so that nothing a program shows can be seen.
bool NoVideoDevice();
// Makes `backend` current. Windows made before keep the previous backend,
// which is destroyed when the last of them is gone.
void Install(std::unique_ptr<Backend> backend);

// Keyboard state, kept by whichever backend runs. Key codes are the
// platform's (0x01 Escape … 0x68 Menu); modifier bits follow from the keys
// held: Ctrl keys are Command (0x5d left, 0x5f right), Alt keys Control (0x5c,
// 0x60), Super keys Option (0x66, 0x67), Shift keys Shift (0x4b, 0x56).
namespace keys
{

void SetKey(uint8 key, bool down);
bool IsDown(uint8 key);
void ReleaseAll();
// Lock states (B_CAPS_LOCK, B_NUM_LOCK, B_SCROLL_LOCK bits).
void SetLocks(uint32 locks);
uint32 Modifiers();
// 128 key bits: key k is down when states[k >> 3] & (1 << (7 - (k & 7))).
void States(uint8 states[16]);

// What a key types on a US keyboard: the character without modifiers
// ("raw_char") and the UTF-8 bytes with the given modifiers. Keys that type
// nothing (modifier keys) give 0 and "".
int32 RawChar(uint8 key, uint32 modifiers);
std::string Bytes(uint8 key, uint32 modifiers);

} // namespace keys

// Microseconds of system_time().
bigtime_t Now();

} // namespace display
