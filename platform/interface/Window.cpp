/*
 * Runs a window as a looper with its own message queue, tree of views and framebuffer. The sink
 * turns display events into messages, DetermineTarget picks the view that should get each one, and
 * DispatchMessage calls that view's hook or changes the window itself. Drawing is put off:
 * InvalidateWindow only collects rectangles, and when a message is done UpdateIfNeeded paints them
 * through the view tree and Present hands the changed pixels to the display. Frames and views are
 * measured in units, the framebuffer and the display's boxes in device pixels, with fScale between
 * them. After a buffer is exchanged with the display, fStale remembers which pixels are out of
 * date until they are copied back or painted over.
 */
#include <Window.h>

#include <algorithm>
#include <mutex>
#include <cctype>
#include <cmath>
#include <cstring>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Display.h>
#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <OS.h>
#include <TextControl.h>
#include <View.h>

#include "Painter.h"
#include "TextEngine.h"
#include "WorkPool.h"

using interface_private::Canvas;
using interface_private::DevicePixelsOf;
using interface_private::IRect;
using interface_private::Painter;
using interface_private::PixelsOf;

namespace
{

// F10 alone opens the window's menus from the keyboard.
bool IsMenuKey(BMessage* keyDown, int32 modifiers)
{
    // Function keys share B_FUNCTION_KEY as their raw character, so the key code has to tell F10
    // from the rest. Command is not tested because DispatchMessage has dealt with Command keys
    // before it asks.
    int32 raw = 0;
    int32 key = 0;
    return keyDown->FindInt32("raw_char", &raw) == B_OK && raw == B_FUNCTION_KEY &&
           keyDown->FindInt32("key", &key) == B_OK && key == B_F10_KEY &&
           (modifiers & (B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0;
}

// Tab, with Shift or alone, moves the focus.
bool IsNavigationKey(BMessage* keyDown, int32 modifiers)
{
    // The byte after the tab must end the string, so that longer text which merely begins with a
    // tab does not move the focus.
    const char* bytes = nullptr;
    return keyDown->FindString("bytes", &bytes) == B_OK && bytes != nullptr && bytes[0] == B_TAB &&
           bytes[1] == '\0' && (modifiers & (B_CONTROL_KEY | B_OPTION_KEY)) == 0;
}

// The program's shown framed windows in the order they were last active,
// the latest last: a dialog shown now was opened from the latest. Never
// destroyed: a window's thread may still be hiding its window while the
// process ends.
struct ActiveOrder {
    // Held for each read or change of ids, since windows on different threads share this one list.
    std::mutex lock;
    // An id stands here at most once, because NoteActive erases it before adding it again.
    std::vector<display::WindowId> ids;
};

// The static is initialised once even when two window threads get here first at the same time.
ActiveOrder& Active()
{
    static ActiveOrder& sOrder = *new ActiveOrder;
    return sOrder;
}

// Moves the id to the end of the order, or takes it out. With ids 3, 5, 7, noting 3 as shown
// leaves 5, 7, 3; noting it as not shown leaves 5, 7. An id that is not in the list is simply
// added or ignored.
void NoteActive(display::WindowId id, bool shown)
{
    ActiveOrder& order = Active();
    std::lock_guard lock(order.lock);
    std::erase(order.ids, id);
    if (shown)
        order.ids.push_back(id);
}

// Searches from the latest backwards and skips the given window, which may itself be the latest
// when it is shown a second time. With 5, 7, 3 and id 3 the answer is 7; kNoWindow when no other
// window is listed.
display::WindowId LastActiveBesides(display::WindowId id)
{
    ActiveOrder& order = Active();
    std::lock_guard lock(order.lock);
    for (auto it = order.ids.rbegin(); it != order.ids.rend(); ++it) {
        if (*it != id)
            return *it;
    }
    return display::kNoWindow;
}

// More invalid rectangles than this are merged into one.
constexpr size_t kMaxInvalidParts = 8;

// Asks the window to redraw; carries nothing.
constexpr uint32 kMsgUpdate = '_UPD';
// The display lost what the window showed.
constexpr uint32 kMsgFrameLost = '_FRL';

// Packs a shortcut into one map key: the character in the upper 32 bits, the modifiers in the
// lower. Adding, removing and looking up all go through here, so they agree on the form: 'S' (83)
// and 's' (115) both give 115, Command is set whether or not the caller named it, and modifiers
// outside the four are masked away.
uint64 ShortcutKey(uint32 key, uint32 modifiers)
{
    if (key < 128)
        key = static_cast<uint32>(tolower(static_cast<int>(key)));
    uint32 mods =
        (modifiers | B_COMMAND_KEY) & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY);
    return (uint64(key) << 32) | mods;
}

// The largest width and height a window may have: twice the screen's in
// each direction, so that a window larger than the screen (one covering it
// with its bars beyond the edges, one across two monitors) is possible,
// while no size from a file, a message or a user asks for a framebuffer of
// gigabytes. Without a screen to measure, a large screen's.
constexpr int32 kFallbackScreenWidth = 7680;
constexpr int32 kFallbackScreenHeight = 4320;

// Limits a frame's width and height in place. A negative length becomes 0, and so does NaN or an
// infinity, which therefore does not mean "as large as possible".
void HoldToScreen(float* width, float* height, float scale)
{
    display::Box screen = display::Get().ScreenFrame();
    if (screen.IsEmpty())
        screen = display::Box{0, 0, kFallbackScreenWidth, kFallbackScreenHeight};
    // One is taken off because a frame's width is one less than the units it covers. On a screen
    // 1920 pixels wide at scale 2 the limit is 2 * 1920 / 2 - 1 = 1919, which BoxOf turns into
    // 1920 units, or 3840 pixels.
    const float maxWidth = 2.0f * static_cast<float>(screen.width) / scale - 1;
    const float maxHeight = 2.0f * static_cast<float>(screen.height) / scale - 1;
    *width = std::isfinite(*width) ? std::clamp(*width, 0.0f, maxWidth) : 0;
    *height = std::isfinite(*height) ? std::clamp(*height, 0.0f, maxHeight) : 0;
}

// Device pixels of a length of `units` at the scale.
int32 DeviceLength(double units, float scale)
{
    // Rounds to the nearest pixel, halves away from zero: 101 units at scale 1.5 are 151.5 and
    // become 152.
    return static_cast<int32>(std::lround(units * scale));
}

// A frame of units as the display's box of device pixels.
display::Box BoxOf(BRect frame, float scale)
{
    // A frame's edges are inclusive, a box has a size, hence the added one: a frame from 0 to 99
    // covers 100 units and at scale 1.5 is 150 pixels wide.
    return display::Box{DeviceLength(frame.left, scale), DeviceLength(frame.top, scale),
                        DeviceLength(std::lround(frame.Width()) + 1, scale),
                        DeviceLength(std::lround(frame.Height()) + 1, scale)};
}

// The scale of the desktop as a window takes it: within what a framebuffer
// can hold.
float WindowScale(display::Backend& backend)
{
    // A scale below 1, above 8 or not finite is replaced by 1. Positions and sizes are divided by
    // the result, so it must not be zero, and its upper bound keeps clamped coordinates within
    // int32 once they are multiplied.
    const float scale = backend.Scale();
    return std::isfinite(scale) && scale >= 1 && scale <= 8 ? scale : 1;
}

// Counts the pixels of a rectangle without a scale, so for a rectangle of units the caller
// multiplies by the scale twice.
int64 PixelCount(BRect r)
{
    const IRect px = PixelsOf(r);
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    return px.IsEmpty() ? 0 : static_cast<int64>(px.x1 - px.x0) * (px.y1 - px.y0);
}

// An invalid rectangle counts as nothing here. That lets callers start from an empty BRect() and
// add parts one at a time, without its coordinates being drawn into the result.
BRect Union(BRect a, BRect b)
{
    if (!a.IsValid())
        return b;
    if (!b.IsValid())
        return a;
    return a | b;
}

} // namespace

// Turns the display's events into messages in the window's queue.
class BWindow::Sink : public display::EventSink
{
public:
    Sink(BWindow* window, float scale) : fMessenger(window), fScale(scale) {}

    // Builds one message for each event and sends it to the window, not to a view. Which view gets
    // it is decided later by DetermineTarget, on the state the window has when the message is
    // handled.
    void DisplayEvent(const display::Event& e) override
    {
        BMessage message;
        switch (e.type) {
        case display::EventType::KeyDown:
        case display::EventType::KeyUp:
            message.what = e.type == display::EventType::KeyDown ? B_KEY_DOWN : B_KEY_UP;
            message.AddInt64("when", e.when);
            message.AddInt32("modifiers", static_cast<int32>(e.modifiers));
            message.AddInt32("key", e.key);
            message.AddInt32("raw_char", e.rawChar);
            message.AddString("bytes", e.bytes.c_str());
            // The "byte" field gets three entries however short the text is, with zeros for what
            // is not there: "A" gives 65, 0, 0. The complete text is in "bytes".
            for (size_t i = 0; i < 3; i++) {
                uint8 byte = i < e.bytes.size() ? static_cast<uint8>(e.bytes[i]) : 0;
                message.AddInt8("byte", static_cast<int8>(byte));
            }
            if (e.repeat > 0)
                message.AddInt32("be:key_repeat", e.repeat);
            break;
        case display::EventType::MouseDown:
        case display::EventType::MouseUp:
        case display::EventType::MouseMoved:
            message.what = e.type == display::EventType::MouseDown ? B_MOUSE_DOWN
                           : e.type == display::EventType::MouseUp ? B_MOUSE_UP
                                                                   : B_MOUSE_MOVED;
            message.AddInt64("when", e.when);
            message.AddPoint("where", Units(e.x, e.y));
            message.AddInt32("modifiers", static_cast<int32>(e.modifiers));
            message.AddInt32("buttons", e.buttons);
            if (e.type == display::EventType::MouseDown)
                message.AddInt32("clicks", e.clicks);
            break;
        case display::EventType::Wheel:
            message.what = B_MOUSE_WHEEL_CHANGED;
            message.AddInt64("when", e.when);
            message.AddFloat("be:wheel_delta_x", e.wheelX);
            message.AddFloat("be:wheel_delta_y", e.wheelY);
            message.AddInt32("modifiers", static_cast<int32>(e.modifiers));
            break;
        // Paths that cannot be made into an entry_ref are left out one by one, and the others
        // still go through.
        case display::EventType::FilesDropped: {
            message.what = B_SIMPLE_DATA;
            message.AddPoint("_drop_point_", Units(e.x, e.y));
            message.AddInt64("when", e.when);
            int32 count = 0;
            for (const std::string& path : e.paths) {
                entry_ref ref;
                if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
                    message.AddRef("refs", &ref);
                    count++;
                }
            }
            // With no usable path there is nothing to open, so no message is sent at all.
            if (count == 0)
                return;
            break;
        }
        case display::EventType::CloseRequested:
            message.what = B_QUIT_REQUESTED;
            break;
        case display::EventType::Moved:
            message.what = B_WINDOW_MOVED;
            message.AddInt64("when", e.when);
            // The window keeps its frame in whole units, so the position is rounded: 100 pixels at
            // scale 1.5 are 66.67 units and become 67.
            message.AddPoint(
                "where", BPoint(std::round(e.frame.x / fScale), std::round(e.frame.y / fScale)));
            break;
        case display::EventType::Resized:
            message.what = B_WINDOW_RESIZED;
            message.AddInt64("when", e.when);
            // The reverse of BoxOf, back to a frame's width, which is one less than the units
            // covered: 300 pixels at scale 1.5 are 200 units and give 199.
            message.AddInt32("width", static_cast<int32>(std::lround(e.frame.width / fScale)) - 1);
            message.AddInt32("height",
                             static_cast<int32>(std::lround(e.frame.height / fScale)) - 1);
            break;
        // Both events become one kind of message, and the "active" field tells them apart.
        case display::EventType::Activated:
        case display::EventType::Deactivated:
            message.what = B_WINDOW_ACTIVATED;
            message.AddInt64("when", e.when);
            message.AddBool("active", e.type == display::EventType::Activated);
            break;
        case display::EventType::FrameLost:
            message.what = kMsgFrameLost;
            break;
        }
        // Never block the display for long: a move that finds the queue
        // full is dropped (the next one says where the pointer is), other
        // events wait a little.
        bigtime_t timeout = e.type == display::EventType::MouseMoved ? 0 : 500000;
        // The timeout is in microseconds, so the longest wait is half a second. No reply handler
        // is named, as nothing here waits for an answer.
        fMessenger.SendMessage(&message, static_cast<BHandler*>(nullptr), timeout);
    }

private:
    // A position of device pixels in the window's coordinates.
    BPoint Units(float x, float y) const { return BPoint(x / fScale, y / fScale); }

    BMessenger fMessenger;
    // Has to be the same scale the window uses for its frame, or pointer positions would not match
    // what is drawn; InitWindow passes its own fScale.
    const float fScale;
};

// The root of a window's views. Keys that come up to it unhandled go to the
// window.
class BWindow::TopView : public BView
{
public:
    explicit TopView(BRect frame) : BView(frame, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        if (Window() != nullptr)
            Window()->UnhandledKeyDown(bytes, numBytes);
    }
};

// Translates a window type into a look and, for modal and floating windows, a feel; the other
// types leave fFeel at its initial value. An unknown type is treated as a titled window.
BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title), fType(type)
{
    switch (type) {
    case B_DOCUMENT_WINDOW:
        fLook = B_DOCUMENT_WINDOW_LOOK;
        break;
    case B_MODAL_WINDOW:
        fLook = B_MODAL_WINDOW_LOOK;
        fFeel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_BORDERED_WINDOW:
        fLook = B_BORDERED_WINDOW_LOOK;
        break;
    case B_FLOATING_WINDOW:
        fLook = B_FLOATING_WINDOW_LOOK;
        fFeel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    default:
        fLook = B_TITLED_WINDOW_LOOK;
        break;
    }
    InitWindow(frame, title, flags);
}

// The reverse translation keeps less: looks other than document and modal all give B_TITLED_WINDOW
// as the type, a floating or borderless look included. The look and feel themselves are stored as
// given.
BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32)
    : BLooper(title), fLook(look), fFeel(feel)
{
    fType = look == B_DOCUMENT_WINDOW_LOOK ? B_DOCUMENT_WINDOW
            : look == B_MODAL_WINDOW_LOOK  ? B_MODAL_WINDOW
                                           : B_TITLED_WINDOW;
    InitWindow(frame, title, flags);
}

// The order matters. The scale comes first because the size limit, the sink and the framebuffer
// depend on it, and the sink, top view and framebuffer all exist before CreateWindow gives the
// display a sink it can call.
void BWindow::InitWindow(BRect frame, const char* title, uint32 flags)
{
    fTitle = interface_private::WithReplacementCharacters(title != nullptr ? title : "");
    fFlags = flags;
    // Brings a coordinate to a whole number of units within ten million either way, and turns NaN
    // or an infinity into 0. Even at scale 8 that is at most 80 million pixels, which fits in an
    // int32.
    auto coordinate = [](float v) {
        return std::isfinite(v) ? std::round(std::clamp(v, -1e7f, 1e7f)) : 0.0f;
    };
    fFrame = BRect(coordinate(frame.left), coordinate(frame.top), coordinate(frame.right),
                   coordinate(frame.bottom));
    fDisplay = display::Shared();
    fScale = WindowScale(*fDisplay);
    float width = fFrame.Width();
    float height = fFrame.Height();
    // A frame whose right edge lies left of its left edge has a negative width, which becomes 0
    // here: a window one unit wide. The left and top edges stay where they are.
    HoldToScreen(&width, &height, fScale);
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    fSink = new Sink(this, fScale);
    fTop = new TopView(Bounds());
    fTop->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // The top view has no parent to take its window from, so the link is set by hand. It is also
    // added as a handler, with the window next in its chain, so that what the views leave
    // unhandled ends at the window.
    fTop->fWindow = this;
    AddHandler(fTop);
    fTop->SetNextHandler(this);
    ResizeFramebuffer(static_cast<int32>(fFrame.Width()) + 1,
                      static_cast<int32>(fFrame.Height()) + 1);
    display::WindowSpec request;
    request.frame = BoxOf(fFrame, fScale);
    request.title = fTitle;
    request.flags = DisplayFlags();
    request.sink = fSink;
    fDisplayId = fDisplay->CreateWindow(request);
    InvalidateWindow(Bounds());
    BApplication::RegisterWindow(this, this);
    // The looper was made locked by this thread; a window is not, so that
    // another thread may show it (an alert made here and run there).
    Unlock();
}

// Takes things down in the order of who uses whom: the display's window goes before the views and
// well before the sink, because the display was given a pointer to the sink when the window was
// made.
BWindow::~BWindow()
{
    NoteActive(fDisplayId, false);
    fDisplay->DestroyWindow(fDisplayId);
    BApplication::UnregisterWindow(this);
    // The views go before the looper part of the window.
    while (fTop->CountChildren() > 0) {
        // Taken from the end and removed before being deleted, so that the top view's list holds
        // no deleted view and ViewRemoved can still follow the parents.
        BView* child = fTop->ChildAt(fTop->CountChildren() - 1);
        fTop->RemoveChild(child);
        delete child;
    }
    RemoveHandler(fTop);
    fTop->fWindow = nullptr;
    delete fTop;
    for (auto& [key, shortcut] : fShortcuts)
        delete shortcut.message;
    // Deleted only now that DestroyWindow has ended the display window it was made for.
    delete fSink;
}

// Translates the window's flags, look and feel into the display's flags. A window fixed in only
// one direction still counts as resizable for the display; SetFrameInternal then holds the fixed
// direction. Both directions fixed together mean the same as B_NOT_RESIZABLE.
uint32 BWindow::DisplayFlags() const
{
    uint32 flags = 0;
    if ((fFlags & B_NOT_RESIZABLE) == 0 && (fFlags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) !=
                                               (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
        flags |= display::kWindowResizable;
    if (fLook == B_NO_BORDER_WINDOW_LOOK || fLook == B_BORDERED_WINDOW_LOOK)
        flags |= display::kWindowBorderless;
    if (fFeel == B_FLOATING_APP_WINDOW_FEEL || fFeel == B_FLOATING_ALL_WINDOW_FEEL ||
        fFeel == B_FLOATING_SUBSET_WINDOW_FEEL)
        flags |= display::kWindowFloating;
    return flags;
}

// Hides the window at once, then marks it hidden so that no later update draws or presents. The
// base call comes last because quitting a looper may delete it, after which no member may be
// touched.
void BWindow::Quit()
{
    NoteActive(fDisplayId, false);
    if (!IsHidden())
        fDisplay->Hide(fDisplayId);
    fShowLevel = 1;
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return BLooper::QuitRequested();
}

// --- messages ---

BHandler* BWindow::DetermineTarget(BMessage* message, BHandler* target)
{
    // A message addressed to a particular handler keeps it. Only those sent to the window itself
    // are routed: keys to the focus, mouse messages, wheel turns and drops to a view, and the rest
    // stay here.
    if (target != this)
        return target;
    switch (message->what) {
    case B_KEY_DOWN:
    case B_KEY_UP:
    case B_UNMAPPED_KEY_DOWN:
    case B_UNMAPPED_KEY_UP:
    case B_MODIFIERS_CHANGED:
        return fFocus != nullptr ? static_cast<BHandler*>(fFocus) : this;
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: {
        BPoint where;
        if (message->FindPoint("where", &where) != B_OK)
            return this;
        BView* view = MouseTarget(message, where);
        return view != nullptr ? static_cast<BHandler*>(view) : this;
    }
    case B_MOUSE_WHEEL_CHANGED: {
        // A wheel message has no position of its own, so the place of the last mouse message is
        // used. Over bare window background the focus gets the turn instead, and without a focus
        // the window does.
        BView* view = FindView(fMouseWhere);
        if (view == nullptr || view == fTop)
            view = fFocus;
        return view != nullptr ? static_cast<BHandler*>(view) : this;
    }
    case B_SIMPLE_DATA: {
        BPoint where;
        if (message->FindPoint("_drop_point_", &where) != B_OK)
            return this;
        // A drop on bare background stays with the window, whose MessageReceived can pass files on
        // to the application.
        BView* view = FindView(where);
        return view != nullptr && view != fTop ? static_cast<BHandler*>(view) : this;
    }
    default:
        return this;
    }
}

// Finds the view for a mouse message and rewrites the message for it: "where" becomes a position
// in that view, "screen_where" is added, and moves get "be:transit". While fMouseView is set,
// moves and releases go to that view wherever the pointer is. A press clears it and looks for the
// view under the pointer afresh.
BView* BWindow::MouseTarget(BMessage* message, BPoint where)
{
    fMouseWhere = where;
    message->AddPoint("screen_where", ConvertToScreen(where));
    BView* view = nullptr;
    if (message->what == B_MOUSE_DOWN) {
        int32 buttons = 0;
        message->FindInt32("buttons", &buttons);
        fMouseButtons = static_cast<uint32>(buttons);
        fMouseView = nullptr;
        view = FindView(where);
    } else {
        if (message->what == B_MOUSE_MOVED) {
            int32 buttons = 0;
            message->FindInt32("buttons", &buttons);
            fMouseButtons = static_cast<uint32>(buttons);
        }
        view = fMouseView != nullptr ? fMouseView : FindView(where);
    }
    if (view == nullptr)
        return nullptr;
    BPoint local = view->ConvertFromScreen(ConvertToScreen(where));
    message->ReplacePoint("where", local);
    if (message->what == B_MOUSE_MOVED) {
        // When the pointer goes from view A to view B, A is told B_EXITED_VIEW by a direct call
        // and B finds B_ENTERED_VIEW in this message; further moves in B say B_INSIDE_VIEW. A view
        // that gets the moves while the pointer is beyond its bounds sees B_OUTSIDE_VIEW, which
        // takes precedence over both.
        uint32 transit = B_INSIDE_VIEW;
        if (view != fLastMouseMovedView) {
            if (fLastMouseMovedView != nullptr && fLastMouseMovedView != view) {
                BView* old = fLastMouseMovedView;
                // Cleared before the old view's hook runs, so that the window no longer counts it
                // as the view under the pointer meanwhile.
                fLastMouseMovedView = nullptr;
                old->MouseMoved(old->ConvertFromScreen(ConvertToScreen(where)), B_EXITED_VIEW,
                                nullptr);
            }
            transit = B_ENTERED_VIEW;
        }
        if (!view->Bounds().Contains(local))
            transit = B_OUTSIDE_VIEW;
        message->AddInt32("be:transit", static_cast<int32>(transit));
        fLastMouseMovedView = view;
    }
    return view;
}

// Calls the hook that belongs to the message. In each case a return means the message is finished
// here, while a break leaves it to BLooper, which is how a key without a focused view gets to
// MessageReceived.
void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    if (message == nullptr || target == nullptr)
        return;
    BView* view = dynamic_cast<BView*>(target);
    switch (message->what) {
    case B_KEY_DOWN: {
        // Shortcuts are tried before any view sees the key, so a matching one is not typed into
        // the focused text as well. Without Command the call returns false at once.
        if (HandleShortcut(message))
            return;
        int32 mods = 0;
        message->FindInt32("modifiers", &mods);
        // Keys pressed with Command are shortcuts only, apart from the
        // editing keys of a text field that no shortcut took.
        if ((mods & B_COMMAND_KEY) != 0) {
            if (dynamic_cast<BTextControl*>(view) != nullptr) {
                const char* bytes = "";
                message->FindString("bytes", &bytes);
                view->KeyDown(bytes, static_cast<int32>(strlen(bytes)));
            }
            return;
        }
        if (IsMenuKey(message, mods) && fKeyMenuBar != nullptr) {
            // Comes before the view's KeyDown, so F10 opens the menus even while a text field has
            // the focus.
            fKeyMenuBar->TrackFromKeyboard();
            return;
        }
        if (view != nullptr) {
            const char* bytes = "";
            message->FindString("bytes", &bytes);
            view->KeyDown(bytes, static_cast<int32>(strlen(bytes)));
            return;
        }
        break;
    }
    case B_KEY_UP:
        if (view != nullptr) {
            const char* bytes = "";
            message->FindString("bytes", &bytes);
            view->KeyUp(bytes, static_cast<int32>(strlen(bytes)));
            return;
        }
        break;
    case B_MOUSE_DOWN:
        if (view != nullptr) {
            BPoint where;
            message->FindPoint("where", &where);
            view->MouseDown(where);
            return;
        }
        break;
    case B_MOUSE_UP:
        // Reset whether or not a view takes the release, so that no button stays noted as held.
        fMouseButtons = 0;
        if (view != nullptr) {
            BPoint where;
            message->FindPoint("where", &where);
            // The release ends the view's hold on the mouse: later moves go by position again.
            fMouseView = nullptr;
            view->MouseUp(where);
            view->fEventMask = 0;
            return;
        }
        fMouseView = nullptr;
        break;
    case B_MOUSE_MOVED:
        if (view != nullptr) {
            BPoint where;
            int32 transit = B_INSIDE_VIEW;
            message->FindPoint("where", &where);
            message->FindInt32("be:transit", &transit);
            view->MouseMoved(where, static_cast<uint32>(transit), nullptr);
            return;
        }
        break;
    case B_WINDOW_RESIZED:
        if (target == this) {
            // While the user drags, only the last size matters.
            if (MessageQueue()->FindMessage(static_cast<uint32>(B_WINDOW_RESIZED)) != nullptr)
                return;
            int32 w = 0, h = 0;
            // The sizes are a frame's width and height, as the sink made them, so adding them to
            // the left and top edges gives the new right and bottom. The final true marks the user
            // as the source, which makes SetFrameInternal respect the fixed directions.
            if (message->FindInt32("width", &w) == B_OK && message->FindInt32("height", &h) == B_OK)
                SetFrameInternal(BRect(fFrame.left, fFrame.top, fFrame.left + w, fFrame.top + h),
                                 true);
            return;
        }
        break;
    case B_WINDOW_MOVED:
        if (target == this) {
            BPoint where;
            // The display has already moved the window, so the frame only follows and nothing is
            // sent back. A report of the place MoveTo already set is ignored, which keeps
            // FrameMoved from being called twice for one move.
            if (message->FindPoint("where", &where) == B_OK && where != fFrame.LeftTop()) {
                fFrame.OffsetTo(where);
                FrameMoved(where);
            }
            return;
        }
        break;
    case B_WINDOW_ACTIVATED:
        if (target == this) {
            bool active = false;
            message->FindBool("active", &active);
            // Menus and tool tips are no window a dialog is opened from.
            if (active && (DisplayFlags() & display::kWindowBorderless) == 0 && !IsHidden())
                NoteActive(fDisplayId, true);
            // The hooks run only on a real change, so a repeated activation does not reach the
            // views again.
            if (active != fActive) {
                fActive = active;
                WindowActivated(active);
                // Every view hears of it, parents before children.
                std::vector<BView*> views{fTop};
                // Goes by index because the list grows while it is walked: each view appends its
                // children, and push_back may move the storage and invalidate iterators.
                for (size_t i = 0; i < views.size(); i++) {
                    views[i]->WindowActivated(active);
                    for (int32 c = 0; c < views[i]->CountChildren(); c++)
                        views.push_back(views[i]->ChildAt(c));
                }
            }
            return;
        }
        break;
    // Needs no work of its own. Getting the message handled is the purpose, because MessageDone
    // then redraws.
    case kMsgUpdate:
        return;
    case kMsgFrameLost:
        // The whole frame goes to the screen again once the message is done.
        if (target == this) {
            fPresentArea = Union(fPresentArea, Bounds());
            return;
        }
        break;
    default:
        break;
    }
    BLooper::DispatchMessage(message, target);
}

// Gets a key press when no view had the focus, since DetermineTarget then leaves it with the
// window. It takes the same way as a key the views passed up, so Tab and Enter work without a
// focus too.
void BWindow::MessageReceived(BMessage* message)
{
    if (message->what == B_KEY_DOWN) {
        const char* bytes = "";
        message->FindString("bytes", &bytes);
        UnhandledKeyDown(bytes, static_cast<int32>(strlen(bytes)));
        return;
    }
    // Files dropped where nothing takes them are the application's to open.
    if (message->what == B_SIMPLE_DATA && message->HasRef("refs") && be_app != nullptr) {
        be_app->PostMessage(message);
        return;
    }
    BLooper::MessageReceived(message);
}

// Called by the top view for keys that came up through the tree and by MessageReceived for keys
// without a focused view. Tab moves the focus, Enter on its own presses the default button, and
// other keys are dropped.
void BWindow::UnhandledKeyDown(const char* bytes, int32 numBytes)
{
    // Tab that no view took moves the focus.
    BMessage* current = CurrentMessage();
    int32 mods = 0;
    // The arguments carry only the text of the key, so the modifiers are read from the message
    // being handled. It is checked to be a key press, as the call could be made during another
    // message.
    if (current != nullptr && current->what == B_KEY_DOWN &&
        current->FindInt32("modifiers", &mods) == B_OK && IsNavigationKey(current, mods)) {
        NavigateFocus((mods & B_SHIFT_KEY) != 0);
        return;
    }
    if (fInUnhandledKey || bytes == nullptr || numBytes != 1 || bytes[0] != B_ENTER)
        return;
    BButton* button = fDefaultButton;
    if (button == nullptr || !button->IsEnabled() || button->Window() != this)
        return;
    // The button may pass Enter up again as unhandled, which would lead back here through the top
    // view. The flag ends that second call instead of letting the two call each other without end.
    fInUnhandledKey = true;
    button->KeyDown(bytes, numBytes);
    fInUnhandledKey = false;
}

// Redrawing here, after the message rather than at each Invalidate(), joins all the changes one
// message made into a single pass over the views.
void BWindow::MessageDone(BMessage*)
{
    UpdateIfNeeded();
}

// Returns true when the key was used up. The key menu bar is asked first and the window's own
// table second, so a menu item wins over a shortcut added for the same key.
bool BWindow::HandleShortcut(BMessage* message)
{
    int32 mods = 0;
    int32 raw = 0;
    message->FindInt32("modifiers", &mods);
    if ((mods & B_COMMAND_KEY) == 0)
        return false;
    const char* bytes = nullptr;
    message->FindString("bytes", &bytes);
    uint32 key = 0;
    // Letters are matched by their unshifted character.
    if (message->FindInt32("raw_char", &raw) == B_OK && raw > 0)
        key = static_cast<uint32>(raw);
    else if (bytes != nullptr && bytes[0] != '\0')
        key = static_cast<uint8>(bytes[0]);
    // The key menu bar's items are invoked directly, so that a menu shortcut
    // reaches its target in one message, as a click on the item does.
    if (fKeyMenuBar != nullptr && fKeyMenuBar->InvokeShortcut(key, static_cast<uint32>(mods)))
        return true;
    auto it = fShortcuts.find(ShortcutKey(key, static_cast<uint32>(mods)));
    if (it == fShortcuts.end())
        return false;
    // A copy is sent so that the stored message stays as it was added and serves the next press
    // too, without collecting one "when" after another.
    BMessage copy(*it->second.message);
    copy.AddInt64("when", system_time());
    // A shortcut added without a target belongs to the window itself.
    BHandler* target = it->second.target != nullptr ? it->second.target : this;
    // Handlers get messages through the looper they belong to, so a target in another window is
    // reached through that window's queue and thread. A target without a looper gets nothing, yet
    // the key still counts as used.
    if (target->Looper() == this)
        PostMessage(&copy, target);
    else if (target->Looper() != nullptr)
        target->Looper()->PostMessage(&copy, target);
    return true;
}

// --- hooks ---

void BWindow::FrameMoved(BPoint) {}
// Does nothing unless a derived class overrides it. SetFrameInternal calls it last, when the
// framebuffer and the views already have the new size.
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::Zoom(BPoint, float, float) {}

// Undoing the minimizing of a hidden window only clears the flag; activating it would bring it to
// the screen against its show level.
void BWindow::Minimize(bool minimize)
{
    fMinimized = minimize;
    if (minimize)
        fDisplay->Minimize(fDisplayId);
    else if (!IsHidden())
        fDisplay->Activate(fDisplayId);
}

// --- showing ---

void BWindow::StartLooper()
{
    if (fStarted)
        return;
    fStarted = true;
    // Run() gives back one lock of the calling thread; a caller that held
    // the window locked around Show() holds it again afterwards. Locked
    // while the thread starts: another thread that quits the window meanwhile
    // (the application ending) waits until there is a thread to end.
    bool held = IsLocked();
    Lock();
    Run();
    // Counted out: a caller holding one lock has two after Lock() and one again after Run(), so
    // nothing is missing. A caller that held none has one and then none. The extra Lock() is for
    // the case where the lock was held before but is gone now.
    if (held && !IsLocked())
        Lock();
}

bool BWindow::IsDialog() const
{
    return fDialog || fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_SUBSET_WINDOW_FEEL ||
           fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

// Ties a dialog to the window that was last active and centres it there. Without such a window, or
// when the display knows no frame for it, the dialog stays where its own frame puts it.
void BWindow::PlaceAsDialog()
{
    const display::WindowId opener = LastActiveBesides(fDisplayId);
    if (opener == display::kNoWindow)
        return;
    const display::Box of = fDisplay->FrameOf(opener);
    if (of.IsEmpty())
        return;
    fDisplay->SetParent(fDisplayId, opener);
    // Centred on the opener, and kept on the screen (in device pixels).
    const display::Box screen = fDisplay->ScreenFrame();
    const display::Box own = BoxOf(fFrame, fScale);
    int32 x = of.x + (of.width - own.width) / 2;
    int32 y = of.y + (of.height - own.height) / 2;
    // The right limit is applied first and the left one last, so a dialog wider than the screen
    // keeps its left edge visible. On a screen 1920 wide, a 400 wide dialog for an opener at 1700,
    // 300 wide, is centred at 1700 - 50 = 1650 and then held to 1520.
    x = std::max(screen.x, std::min(x, screen.x + screen.width - own.width));
    y = std::max(screen.y, std::min(y, screen.y + screen.height - own.height));
    // The sums above are in device pixels, but MoveTo takes units.
    MoveTo(BPoint(std::round(x / fScale), std::round(y / fScale)));
}

void BWindow::Show()
{
    bool locked = Lock();
    // The level counts calls, and the window is hidden while it is above zero. Show() on a window
    // already at 0 takes it to -1 and changes nothing on the display; two calls of Hide() are then
    // needed before it disappears.
    fShowLevel--;
    if (fShowLevel == 0) {
        fMinimized = false;
        if (IsDialog())
            PlaceAsDialog();
        // The display may have nothing to show for a window that was hidden, so the whole window
        // is drawn again.
        InvalidateWindow(Bounds());
        fDisplay->Show(fDisplayId);
        // Show() may be called from another thread. The message gives the window's own thread
        // something to handle, and drawing follows when it is done.
        PostMessage(kMsgUpdate);
    }
    // The thread starts with the first Show(), the window still locked:
    // another thread may quit and delete the window as soon as it is
    // unlocked, so nothing of it is touched after that.
    if (!fStarted)
        StartLooper();
    if (locked)
        Unlock();
}

// The counterpart of Show(): only the step from 0 to 1 reaches the display, and further calls just
// raise the level. A hidden window also leaves the active order, so no dialog is placed on it.
void BWindow::Hide()
{
    Lock();
    fShowLevel++;
    if (fShowLevel == 1) {
        NoteActive(fDisplayId, false);
        fDisplay->Hide(fDisplayId);
    }
    Unlock();
}

bool BWindow::IsHidden() const
{
    return fShowLevel > 0;
}

bool BWindow::IsMinimized() const
{
    return fMinimized;
}

// Only asks the display. fActive changes when the activation message comes back, so IsActive() can
// still give the old answer right after this call. A request to deactivate is ignored.
void BWindow::Activate(bool active)
{
    if (active && !IsHidden()) {
        fMinimized = false;
        fDisplay->Activate(fDisplayId);
    }
}

bool BWindow::IsActive() const
{
    return fActive;
}

// --- geometry ---

BRect BWindow::Frame() const
{
    return fFrame;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

// Moves by whole units and calls FrameMoved directly in the calling thread. Because the frame is
// changed first, the display's later report of the same place finds nothing to do.
void BWindow::MoveTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    if (where == fFrame.LeftTop())
        return;
    fFrame.OffsetTo(where);
    fDisplay->SetFrame(fDisplayId, BoxOf(fFrame, fScale));
    FrameMoved(where);
}

void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

// The program may resize a window the user cannot: the false keeps the fixed directions from being
// applied.
void BWindow::ResizeTo(float width, float height)
{
    SetFrameInternal(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height),
                     false);
}

void BWindow::ResizeBy(float dx, float dy)
{
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

// Takes only the size from the frame and leaves the position alone. A size that is not finite is
// replaced by the present one, then the window's own limits are applied and after them the
// screen's.
void BWindow::SetFrameInternal(BRect frame, bool fromUser)
{
    float w = frame.Width();
    float h = frame.Height();
    if (!std::isfinite(w))
        w = fFrame.Width();
    if (!std::isfinite(h))
        h = fFrame.Height();
    // The upper limit is raised to the lower one because std::clamp is undefined when its bounds
    // are the wrong way round.
    w = std::clamp(w, fMinWidth, std::max(fMinWidth, fMaxWidth));
    h = std::clamp(h, fMinHeight, std::max(fMinHeight, fMaxHeight));
    HoldToScreen(&w, &h, fScale);
    w = std::round(w);
    h = std::round(h);
    // In a fixed direction the user's size is discarded. A window of width 299 with
    // B_NOT_H_RESIZABLE that is dragged to 349 stays at 299, and since that differs from the frame
    // asked for, the display is told to set it back.
    if ((fFlags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) != 0 && fromUser)
        w = fFrame.Width();
    if ((fFlags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) != 0 && fromUser)
        h = fFrame.Height();
    // Has to be worked out before fFrame takes the new size, or the comparison would find no
    // difference.
    bool changed = w != fFrame.Width() || h != fFrame.Height();
    fFrame.right = fFrame.left + w;
    fFrame.bottom = fFrame.top + h;
    // A user's resize beyond the limits is set back to them. A size that
    // stays is not sent again (as a move to the same place is not): the
    // display would be asked to wait for nothing, or set back a resize the
    // user is making.
    if (fromUser ? (w != frame.Width() || h != frame.Height()) : changed)
        fDisplay->SetFrame(fDisplayId, BoxOf(fFrame, fScale));
    if (!changed)
        return;
    // The buffer gets its new size before the views do, and the hook comes last, so that code run
    // by either finds a framebuffer that fits the window.
    ResizeFramebuffer(static_cast<int32>(w) + 1, static_cast<int32>(h) + 1);
    fTop->ResizeTo(w, h);
    InvalidateWindow(Bounds());
    FrameResized(w, h);
}

// A maximum below its minimum is raised to it, so limits of 200 and 100 mean exactly 200. The
// limits also go to the display, which can hold to them while the user drags.
void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, minWidth);
    fMaxWidth = std::max(fMinWidth, maxWidth);
    fMinHeight = std::max(0.0f, minHeight);
    fMaxHeight = std::max(fMinHeight, maxHeight);
    // Cuts huge limits, such as those meaning "no limit", to a million before the conversion to an
    // integer, which could not hold them. The added one turns a width into units covered: 99 at
    // scale 2 gives 200 pixels.
    auto toPixels = [this](float v) {
        return DeviceLength(static_cast<int32>(std::min(v, 1e6f)) + 1, fScale);
    };
    fDisplay->SetSizeLimits(fDisplayId, toPixels(fMinWidth), toPixels(fMaxWidth),
                            toPixels(fMinHeight), toPixels(fMaxHeight));
    // Brings the present size within the new limits at once; nothing is sent or redrawn when it
    // already fits.
    SetFrameInternal(fFrame, false);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
    if (minWidth != nullptr)
        *minWidth = fMinWidth;
    if (maxWidth != nullptr)
        *maxWidth = fMaxWidth;
    if (minHeight != nullptr)
        *minHeight = fMinHeight;
    if (maxHeight != nullptr)
        *maxHeight = fMaxHeight;
}

// Screen coordinates are in units as well, not in device pixels, so converting is a plain shift by
// the window's corner. Mouse handling and drawing go through them to get from window to view
// coordinates.
BPoint BWindow::ConvertToScreen(BPoint point) const
{
    return point + fFrame.LeftTop();
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
    return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
    return point - fFrame.LeftTop();
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
    return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// --- title, look and flags ---

void BWindow::SetTitle(const char* title)
{
    // A title is shown as text: bytes that are not UTF-8 (a file name in
    // another encoding) become replacement characters, which every desktop
    // takes.
    fTitle = interface_private::WithReplacementCharacters(title != nullptr ? title : "");
    SetName(fTitle.c_str());
    fDisplay->SetTitle(fDisplayId, fTitle);
}

const char* BWindow::Title() const
{
    // The pointer is good only until the title is set again or the window goes.
    return fTitle.c_str();
}

status_t BWindow::SetFlags(uint32 flags)
{
    fFlags = flags;
    fDisplay->SetFlags(fDisplayId, DisplayFlags());
    return B_OK;
}

status_t BWindow::SetType(window_type type)
{
    // Only recorded: unlike the constructor that takes a type, this leaves the look and feel, and
    // so the display, as they are.
    fType = type;
    return B_OK;
}

status_t BWindow::SetLook(window_look look)
{
    fLook = look;
    fDisplay->SetFlags(fDisplayId, DisplayFlags());
    return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
    fFeel = feel;
    fDisplay->SetFlags(fDisplayId, DisplayFlags());
    return B_OK;
}

// --- views ---

void BWindow::AddChild(BView* child, BView* before)
{
    // Views added to the window hang from the top view, which stays out of sight: the calls below
    // count and return its children, not the view itself.
    fTop->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return fTop->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return fTop->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return fTop->ChildAt(index);
}

// Asks each of the window's views to search its own part of the tree, in order, so the first match
// wins. The top view is not asked and cannot be the answer.
BView* BWindow::FindView(const char* name) const
{
    for (int32 i = 0; i < fTop->CountChildren(); i++) {
        if (BView* view = fTop->ChildAt(i)->FindView(name))
            return view;
    }
    return nullptr;
}

// Gives the deepest visible view at a point in window coordinates. It is the top view when no
// child is hit, and null only for a point outside the window.
BView* BWindow::FindView(BPoint point) const
{
    BView* view = fTop;
    if (!Bounds().Contains(point))
        return nullptr;
    // Later children lie above earlier ones.
    for (;;) {
        // Each round starts again from the window's point, because a child's frame is given in the
        // coordinates of its own parent.
        BPoint local = view->ConvertFromScreen(ConvertToScreen(point));
        BView* hit = nullptr;
        for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
            BView* child = view->ChildAt(i);
            if (!child->fHidden && child->Frame().Contains(local)) {
                hit = child;
                break;
            }
        }
        if (hit == nullptr)
            return view;
        view = hit;
    }
}

// Moves the focus one step among the views that can take it, round the end to the start. Returns
// false only when there are none; with a single one, that view is simply given the focus again.
bool BWindow::NavigateFocus(bool backward)
{
    // Every view that takes the focus from the keyboard, in tree order.
    std::vector<BView*> order;
    std::vector<BView*> stack{fTop};
    while (!stack.empty()) {
        BView* view = stack.back();
        stack.pop_back();
        // Skips the hidden view's children too, as they are never put on the stack.
        if (view->IsHidden())
            continue;
        if (view != fTop && (view->Flags() & B_NAVIGABLE) != 0) {
            auto* control = dynamic_cast<BControl*>(view);
            auto* field = dynamic_cast<BMenuField*>(view);
            if ((control == nullptr || control->IsEnabled()) &&
                (field == nullptr || field->IsEnabled()))
                order.push_back(view);
        }
        // Pushed from last to first, so that the first child is taken off the stack next and the
        // order is that of the tree.
        for (int32 i = view->CountChildren() - 1; i >= 0; i--)
            stack.push_back(view->ChildAt(i));
    }
    if (order.empty())
        return false;
    auto count = static_cast<int32>(order.size());
    int32 at = -1;
    for (int32 i = 0; i < count; i++) {
        if (order[i] == fFocus)
            at = i;
    }
    int32 next;
    // Without a focus in the list, Tab starts at the first view and Shift-Tab at the last. Going
    // back adds count - 1 rather than subtracting one, which keeps the value from turning
    // negative: with 4 views, from 0 back is (0 + 3) % 4 = 3.
    if (at < 0)
        next = backward ? count - 1 : 0;
    else
        next = (at + (backward ? count - 1 : 1)) % count;
    order[next]->MakeFocus(true);
    return true;
}

void BWindow::SetTextInputArea(BRect area)
{
    // The same area again is not sent to the display.
    if (area == fTextInputArea)
        return;
    fTextInputArea = area;
    const IRect px =
        interface_private::DevicePixelsOf(BRect(std::floor(area.left), std::floor(area.top),
                                                std::floor(area.left) + std::ceil(area.Width()),
                                                std::floor(area.top) + std::ceil(area.Height())),
                                          fScale);
    display::Box box{px.x0, px.y0, px.x1 - px.x0, px.y1 - px.y0};
    display::Get().SetTextInputArea(fDisplayId, box);
}

// Only the view that loses the focus is called from here; the one that gains it is just recorded.
// Null leaves the window without a focus.
void BWindow::SetFocus(BView* view)
{
    if (view == fFocus)
        return;
    // The view that loses the focus hears of it, so that it can redraw its
    // focus mark; by then it is no longer the focus, so its MakeFocus(false)
    // does not come back here.
    BView* old = fFocus;
    fFocus = view;
    if (old != nullptr)
        old->MakeFocus(false);
}

// Forgets each pointer to the removed view or to anything below it, so no later event goes to a
// view that has left. It follows the parent links upwards, so it must be called while the removed
// subtree is still linked together.
void BWindow::ViewRemoved(BView* view)
{
    auto inside = [view](BView* v) {
        for (; v != nullptr; v = v->Parent()) {
            if (v == view)
                return true;
        }
        return false;
    };
    if (inside(fFocus))
        fFocus = nullptr;
    if (inside(fMouseView))
        fMouseView = nullptr;
    if (inside(fLastMouseMovedView))
        fLastMouseMovedView = nullptr;
    if (fDefaultButton != nullptr && inside(fDefaultButton))
        fDefaultButton = nullptr;
}

void BWindow::SetDefaultButton(BButton* button)
{
    if (button == fDefaultButton)
        return;
    // Each button draws itself as the default or not; MakeDefault does not
    // call back here when the window already agrees.
    BButton* old = fDefaultButton;
    fDefaultButton = button;
    if (old != nullptr)
        old->MakeDefault(false);
    if (button != nullptr)
        button->MakeDefault(true);
}

// --- shortcuts ---

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
    AddShortcut(key, modifiers, message, nullptr);
}

// The window takes ownership of the message and deletes it when the shortcut is replaced or
// removed, or when the window goes. The target is only pointed to. A null message adds nothing.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
    if (message == nullptr)
        return;
    uint64 k = ShortcutKey(key, modifiers);
    auto it = fShortcuts.find(k);
    if (it != fShortcuts.end()) {
        // Adding the very same message again must not delete it, since it is stored once more
        // below.
        if (it->second.message != message)
            delete it->second.message;
        fShortcuts.erase(it);
    }
    fShortcuts[k] = Shortcut{message, target};
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    // Goes through the same packing as AddShortcut, so a shortcut added for 'S' is also found by
    // 's', with or without Command named.
    auto it = fShortcuts.find(ShortcutKey(key, modifiers));
    if (it == fShortcuts.end())
        return;
    delete it->second.message;
    fShortcuts.erase(it);
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
    return fShortcuts.count(ShortcutKey(key, modifiers)) != 0;
}

// --- drawing ---

void BWindow::ResizeFramebuffer(int32 width, int32 height)
{
    // Comes in as units and leaves as device pixels. At least one pixel remains, so the buffer is
    // never empty.
    width = std::max(DeviceLength(width, fScale), 1);
    height = std::max(DeviceLength(height, fScale), 1);
    if (width == fFbWidth && height == fFbHeight)
        return;
    // Must come before the size changes: the stale rectangles and the frame the display still
    // shows belong to the old size, and the rows kept below should be up to date.
    RepairAllStalePixels();
    std::vector<uint8> next(static_cast<size_t>(width) * height * 4, 0);
    // Keep what overlaps, so that a resize does not flash.
    int32 w = std::min(width, fFbWidth);
    // Rows are copied one at a time because their length in bytes differs. Going from 100 to 150
    // pixels wide, row 2 moves from byte 800 to byte 1200. Pixels beyond the old size stay zero
    // until they are drawn.
    for (int32 y = 0; y < std::min(height, fFbHeight); y++)
        memcpy(&next[static_cast<size_t>(y) * width * 4],
               &fFramebuffer[static_cast<size_t>(y) * fFbWidth * 4], static_cast<size_t>(w) * 4);
    fFramebuffer.swap(next);
    fFbWidth = width;
    fFbHeight = height;
}

// Only records what needs drawing; UpdateIfNeeded does the work later. The rectangle is cut to the
// window first, so one lying wholly outside leaves no trace.
void BWindow::InvalidateWindow(BRect rect)
{
    rect = rect & Bounds();
    if (!rect.IsValid())
        return;
    // An area already waiting as part of a larger one is not added, and below, smaller ones that
    // the new area covers are dropped, so no rectangle in the list contains another.
    for (const BRect& part : fInvalid) {
        if (part.Contains(rect))
            return;
    }
    std::erase_if(fInvalid, [&](const BRect& part) { return rect.Contains(part); });
    fInvalid.push_back(rect);
    // A picture will be drawn: the drawing pool's workers wake while the
    // rest of the message is handled. (Units are scale x scale pixels.)
    if (PixelCount(rect) * fScale * fScale >= interface_private::kParallelCopyPixels && !IsHidden())
        interface_private::PrepareWorkers();
    if (fInvalid.size() > kMaxInvalidParts) {
        // The ninth rectangle makes the list collapse into one that encloses them all. That may
        // draw more than was asked for, but keeps the work for each view in DrawTree short.
        BRect all;
        for (const BRect& part : fInvalid)
            all = Union(all, part);
        fInvalid.assign(1, all);
    }
}

void BWindow::Invalidate(BRect rect)
{
    InvalidateWindow(rect);
}

// Draws a view and then its children over it, leaving out those that no invalid part touches. The
// parts are in window coordinates and go down the tree unchanged.
void BWindow::DrawTree(BView* view, const std::vector<BRect>& parts)
{
    if (view->fHidden)
        return;
    BRect frameInWindow = view->ConvertToScreen(view->Bounds());
    frameInWindow = ConvertFromScreen(frameInWindow);
    // Becomes the box around all the parts that touch the view, not the separate parts, so a view
    // touched in two opposite corners is drawn once over the whole span.
    BRect area;
    for (const BRect& part : parts)
        area = Union(area, frameInWindow & part);
    if (!area.IsValid())
        return;
    // Clip to the ancestors too.
    BRect clip = area;
    // A child's frame may reach beyond its parent, and nothing should be painted there.
    for (BView* v = view->Parent(); v != nullptr; v = v->Parent())
        clip = clip & ConvertFromScreen(v->ConvertToScreen(v->Bounds()));
    if (!clip.IsValid())
        return;
    fUpdateClip = clip;
    fInUpdate = true;
    if (view->fViewColor != B_TRANSPARENT_COLOR) {
        // The children's areas are left to them: a child whose colour is
        // transparent is never erased by its parent either.
        Canvas canvas{fFramebuffer.data(), fFbWidth * 4, fFbWidth, fFbHeight, false, fScale};
        // Starts as the clip and loses the frame of each visible child; what is left is the
        // background that only this view can fill.
        std::vector<IRect> region{DevicePixelsOf(clip, fScale)};
        BPoint offset = ConvertFromScreen(view->ConvertToScreen(B_ORIGIN));
        for (int32 i = 0; i < view->CountChildren(); i++) {
            BView* child = view->ChildAt(i);
            if (!child->fHidden)
                region = interface_private::Subtract(
                    region, DevicePixelsOf(child->Frame().OffsetByCopy(offset), fScale));
        }
        for (const IRect& part : region) {
            Painter::Fill(canvas, part, view->fViewColor);
            // These pixels are new now. Were they still listed as stale, a later repair would copy
            // the old frame over them.
            DropStalePixels(part);
        }
    }
    // Draw() and DrawAfterChildren() expect the area in the view's own coordinates.
    BRect local = view->ConvertFromScreen(ConvertToScreen(clip));
    if ((view->fFlags & B_WILL_DRAW) != 0)
        view->Draw(local);
    for (int32 i = 0; i < view->CountChildren(); i++) {
        DrawTree(view->ChildAt(i), parts);
        // The child's call has put its own clip here, so this view's clip is set again before
        // anything else of it is drawn.
        fUpdateClip = clip;
    }
    if ((view->fFlags & B_DRAW_ON_CHILDREN) != 0)
        view->DrawAfterChildren(local);
    fInUpdate = false;
}

// Draws what is invalid and then presents what was drawn. A hidden window returns at once and
// keeps its invalid rectangles for the time it is shown.
void BWindow::UpdateIfNeeded()
{
    if (IsHidden())
        return;
    if (!fInvalid.empty()) {
        std::vector<BRect> parts;
        // Takes the list away before drawing, so a view that invalidates something from within
        // Draw() adds to a fresh list for the next pass and does not change the one being walked.
        parts.swap(fInvalid);
        DrawTree(fTop, parts);
        fInUpdate = false;
        for (const BRect& part : parts) {
            const IRect px = DevicePixelsOf(part, fScale);
            // The right and bottom edges of px lie just outside it, while those of a BRect belong
            // to it, hence the minus one: pixels 0 up to 200 become 0 to 199.
            if (!px.IsEmpty())
                fPresentArea = Union(fPresentArea, BRect(px.x0, px.y0, px.x1 - 1, px.y1 - 1));
        }
    }
    if (fPresentArea.IsValid())
        Present(fPresentArea);
    fPresentArea = BRect();
}

// Sends what is already painted to the display without waiting for the message to end. It draws no
// invalid parts, so those still wait for UpdateIfNeeded.
void BWindow::Flush() const
{
    BWindow* self = const_cast<BWindow*>(this);
    if (!self->IsHidden() && self->fPresentArea.IsValid()) {
        self->Present(self->fPresentArea);
        self->fPresentArea = BRect();
    }
}

// Hands an area of the framebuffer to the display, by exchanging buffers for a large change and by
// copying for a small one. The framebuffer may be a different buffer afterwards, so a pointer to
// its pixels must not be kept across this call.
void BWindow::Present(BRect area)
{
    IRect px = PixelsOf(area).Intersect(IRect{0, 0, fFbWidth, fFbHeight});
    if (px.IsEmpty())
        return;
    const display::Box changed{px.x0, px.y0, px.x1 - px.x0, px.y1 - px.y0};
    // A change over most of the window (a new picture) is handed over
    // whole rather than copied: the display gives back the frame it showed,
    // which is only out of date where this one changed.
    const int64 all = static_cast<int64>(fFbWidth) * fFbHeight;
    // Half the window is the limit. Of 800 x 600 pixels, 480000 in all, a change of 600 x 400
    // gives 240000 * 2 = 480000 and is exchanged; anything smaller is copied.
    if (static_cast<int64>(changed.width) * changed.height * 2 >= all) {
        // An exchange gives away the whole buffer, so every pixel of it has to be current, not
        // only the changed ones.
        RepairAllStalePixels();
        if (fDisplay->PresentByExchange(fDisplayId, &fFramebuffer, fFbWidth, fFbHeight, changed)) {
            // The buffer that came back holds an earlier frame, which lacks just this change. When
            // the exchange is refused, the buffer is still ours and is copied below.
            fStale.assign(1, px);
            return;
        }
    } else {
        // Only this area is read by the copy, so stale pixels elsewhere can wait.
        RepairStalePixels(px);
    }
    display::Surface surface{fFramebuffer.data(), fFbWidth * 4, fFbWidth, fFbHeight};
    fDisplay->Present(fDisplayId, surface, changed);
}

// Copies the stale pixels within the area back from the frame the display shows, so that the
// framebuffer can be read there again.
void BWindow::RepairStalePixels(const IRect& area)
{
    if (fStale.empty())
        return;
    for (const IRect& stale : fStale) {
        IRect part = stale.Intersect(area);
        if (part.IsEmpty())
            continue;
        if (!fDisplay->CopyShown(
                fDisplayId, fFramebuffer.data(), fFbWidth * 4, fFbWidth, fFbHeight,
                display::Box{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0})) {
            // The display lost the frame: the area is drawn again instead.
            InvalidateWindow(interface_private::UnitsOf(part, fScale));
        }
    }
    // Areas that could not be copied are taken off as well, since they have been invalidated and
    // will be painted anew.
    fStale = interface_private::Subtract(fStale, area);
}

void BWindow::RepairAllStalePixels()
{
    if (!fStale.empty())
        RepairStalePixels(IRect{0, 0, fFbWidth, fFbHeight});
}

// For pixels just painted over: they need no copy from the shown frame, and must not get one.
void BWindow::DropStalePixels(const IRect& area)
{
    if (!fStale.empty())
        fStale = interface_private::Subtract(fStale, area);
}

// Whoever reads the pixels must see the complete picture, so all stale parts are brought up to
// date first. That changes the buffer but not what it stands for, hence the cast in a const
// method.
const uint8* BWindow::FramebufferBits() const
{
    const_cast<BWindow*>(this)->RepairAllStalePixels();
    return fFramebuffer.data();
}

int32 BWindow::FramebufferBytesPerRow() const
{
    // Four bytes to a pixel and no padding between rows: 800 pixels make 3200 bytes.
    return fFbWidth * 4;
}
