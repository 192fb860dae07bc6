// A window: a looper with its own thread, a tree of views and a framebuffer.
//
// A window is made hidden and unlocked (any thread may lock it, the one that
// made it included); its thread starts with the first Show(). Frame() is the content area in screen
// coordinates; Bounds() is (0, 0, width, height) of the same area, inclusive.
// The views draw into the window's framebuffer; after each message it
// dispatches, the window redraws its invalid area and presents what changed.
//
// Input arrives as messages on the window's thread: B_KEY_DOWN/B_KEY_UP
// ("when", "raw_char", "key", "modifiers", "bytes", "be:key_repeat") go to
// the focus view, B_MOUSE_DOWN/UP/MOVED ("where" in the view's coordinates,
// "screen_where", "buttons", "clicks", "modifiers", "when") to the view under
// the pointer (or the view that asked for pointer events with
// SetMouseEventMask), B_MOUSE_WHEEL_CHANGED ("be:wheel_delta_x",
// "be:wheel_delta_y") to the view under the pointer, files dropped as
// B_SIMPLE_DATA with "refs" to the view under the pointer. The close box posts
// B_QUIT_REQUESTED to the window's own loop.
//
// Quit() may be called from the window's thread (the window is deleted when
// the current message returns) or, with the window locked, from any other
// thread (it waits for the window's thread to end, then deletes the window).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Looper.h>
#include <Rect.h>

namespace display
{
class Backend;
}

namespace interface_private
{
struct IRect;
}

class BButton;
class BMenuBar;
class BMessage;
class BView;

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

enum window_look {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 5,
    B_FLOATING_APP_WINDOW_FEEL = 4,
    B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_OUTLINE_RESIZE = 0x00001000,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

inline constexpr uint32 B_CURRENT_WORKSPACE = 0;
inline constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

class BWindow : public BLooper
{
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Ends the window (see above).
    void Quit() override;
    bool QuitRequested() override;

    void DispatchMessage(BMessage* message, BHandler* target) override;
    void MessageReceived(BMessage* message) override;

    // Hooks, called on the window's thread.
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    virtual void Minimize(bool minimize);
    virtual void Zoom(BPoint origin, float width, float height);
    virtual void MenusBeginning();
    virtual void MenusEnded();

    // Show() and Hide() nest: a window hidden twice needs two Show() calls.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsMinimized() const;
    void Activate(bool active = true);
    bool IsActive() const;

    // Geometry of the content area (screen coordinates for Frame()).
    BRect Frame() const;
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    // Held to the size limits.
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    // Limits of Bounds().Width() and Height(); they hold for the user's own
    // resizing too.
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    BPoint ConvertToScreen(BPoint point) const;
    BRect ConvertToScreen(BRect rect) const;
    BPoint ConvertFromScreen(BPoint point) const;
    BRect ConvertFromScreen(BRect rect) const;

    void SetTitle(const char* title);
    const char* Title() const;
    window_type Type() const { return fType; }
    window_look Look() const { return fLook; }
    window_feel Feel() const { return fFeel; }
    uint32 Flags() const { return fFlags; }
    status_t SetFlags(uint32 flags);
    status_t SetType(window_type type);
    status_t SetLook(window_look look);
    status_t SetFeel(window_feel feel);
    // A dialog is shown as a dialog of the window of the program that was
    // active last (the one it was opened from): the window manager keeps it
    // above that window, and it appears centred on it. Windows with a modal
    // feel are dialogs.
    void SetDialog(bool dialog) { fDialog = dialog; }
    bool IsDialog() const;
    uint32 Workspaces() const { return B_CURRENT_WORKSPACE; }
    void SetWorkspaces(uint32) {}

    // The views. The window owns the views added to it.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    // The view of that name anywhere in the window, else null.
    BView* FindView(const char* name) const;
    // The deepest shown view under the point (window coordinates), else null.
    BView* FindView(BPoint point) const;
    BView* CurrentFocus() const { return fFocus; }
    // The view that received the last mouse-moved message.
    BView* LastMouseMovedView() const { return fLastMouseMovedView; }

    // The button that Enter presses when no view takes the key (when there
    // is no focus view, or the focus view and its parents pass Enter on).
    // Not owned; forgotten when the button leaves the window.
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const { return fDefaultButton; }
    // The menu bar whose shortcuts and Alt navigation the window uses. Not owned.
    void SetKeyMenuBar(BMenuBar* bar) { fKeyMenuBar = bar; }
    BMenuBar* KeyMenuBar() const { return fKeyMenuBar; }

    // Keyboard shortcuts: a key pressed with Command (Ctrl) and exactly the
    // given other modifiers (of Shift, Control, Option) posts a copy of the
    // message to the target (the window when null). The key is compared
    // without case. The window owns the message. A menu registers its items'
    // shortcuts with itself as target. B_COMMAND_KEY is implied in modifiers.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers) const;

    // Where the input method shows the text being composed and its
    // candidates: the focused text field's caret, in window coordinates.
    void SetTextInputArea(BRect area);

    // Redraws the invalid area now and presents it. Called on the window's
    // thread (or with the window locked).
    void UpdateIfNeeded();
    void Sync() const {}
    void Flush() const;
    // Marks an area of the window (window coordinates) for redrawing.
    void Invalidate(BRect rect);

    // Device pixels per unit of the window's coordinates: the desktop's
    // scale when the window was made (1 on an ordinary screen). Everything
    // the window and its views are given is in units; text, lines and
    // controls are drawn at the device's resolution. A bitmap of scale 1
    // drawn at its own size in units is enlarged by this much; one drawn
    // pixel for pixel takes PixelWidth() / DeviceScale() units.
    float DeviceScale() const { return fScale; }

    // The window's pixels: 32-bit B, G, R, X, Bounds() sized times
    // DeviceScale(). Read with the window locked.
    const uint8* FramebufferBits() const;
    int32 FramebufferBytesPerRow() const;

protected:
    // Keys go to the focus view, mouse messages to the view under the
    // pointer (converting "where" to its coordinates), drops likewise.
    BHandler* DetermineTarget(BMessage* message, BHandler* target) override;
    // Redraws and presents after every message.
    void MessageDone(BMessage* message) override;

private:
    friend class BView;
    friend class BViewPrivate;
    class Sink;
    class TopView;
    struct Shortcut {
        BMessage* message;
        BHandler* target;
    };

    void InitWindow(BRect frame, const char* title, uint32 flags);
    uint32 DisplayFlags() const;
    void StartLooper();
    // Width and height in units.
    void ResizeFramebuffer(int32 width, int32 height);
    void SetFrameInternal(BRect frame, bool fromUser);
    // Draws the views that meet one of the parts (window coordinates).
    void DrawTree(BView* view, const std::vector<BRect>& parts);
    // The area in framebuffer pixels.
    void Present(BRect areaInWindow);
    void HandleInput(BMessage* message);
    // Keys that no view took: Enter presses the default button, Tab and
    // Shift+Tab move the focus.
    void UnhandledKeyDown(const char* bytes, int32 numBytes);
    bool HandleShortcut(BMessage* message);
    BView* MouseTarget(BMessage* message, BPoint windowWhere);
    void SetFocus(BView* view);
    // Gives the focus to the next (or previous) navigable view: shown,
    // B_NAVIGABLE and, for a control, enabled; in tree order, round the end.
    // False when the window has none.
    bool NavigateFocus(bool backward);
    void ViewRemoved(BView* view);
    void InvalidateWindow(BRect rect);
    // After a present by exchange the framebuffer holds, inside these areas,
    // the frame that was shown before the last one; the display keeps the
    // newer pixels. They are copied back only where drawing needs what lies
    // beneath, or before the next present; drawing that replaces pixels
    // outright just drops them.
    bool HasStalePixels() const { return !fStale.empty(); }
    void RepairStalePixels(const interface_private::IRect& area);
    void PlaceAsDialog();
    void RepairAllStalePixels();
    void DropStalePixels(const interface_private::IRect& area);

    Sink* fSink;
    // The display the native window lives on, held for as long as the
    // window exists: its thread may still be hiding and destroying the
    // native window while the process ends.
    std::shared_ptr<display::Backend> fDisplay;
    int32 fDisplayId;
    std::string fTitle;
    window_type fType = B_TITLED_WINDOW;
    window_look fLook = B_TITLED_WINDOW_LOOK;
    window_feel fFeel = B_NORMAL_WINDOW_FEEL;
    uint32 fFlags = 0;
    BRect fFrame;
    float fMinWidth = 0;
    float fMaxWidth = 32768;
    float fMinHeight = 0;
    float fMaxHeight = 32768;
    int32 fShowLevel = 1; // hidden while > 0
    bool fMinimized = false;
    bool fActive = false;
    bool fDialog = false;
    bool fStarted = false;
    BView* fTop; // the root of the tree, covering the window
    BView* fFocus = nullptr;
    BView* fMouseView = nullptr; // the view that takes pointer events while a button is held
    BView* fLastMouseMovedView = nullptr;
    BButton* fDefaultButton = nullptr;
    BRect fTextInputArea;
    BMenuBar* fKeyMenuBar = nullptr;
    BPoint fMouseWhere;
    uint32 fMouseButtons = 0;
    std::map<uint64, Shortcut> fShortcuts;
    std::vector<uint8> fFramebuffer;
    std::vector<interface_private::IRect> fStale; // framebuffer pixels
    int32 fFbWidth = 0;                           // device pixels
    int32 fFbHeight = 0;
    float fScale = 1; // device pixels per unit, the desktop's when the window was made
    // Needs redrawing, as a few rectangles (window coordinates): a view
    // between two of them, say scroll bars between a picture and a status
    // line, is not drawn again with them.
    std::vector<BRect> fInvalid;
    BRect fPresentArea; // drawn but not yet presented
    BRect fUpdateClip;  // while Draw() hooks run: the area being redrawn
    bool fInUpdate = false;
    bool fInUnhandledKey = false;
};
