/*
 * Keeps windows, their pixels and a screen in memory, so that a program can run without a display
 * and a test can drive it and look at the result. Window functions change entries of fWindows
 * under fLock, and Present() copies drawn pixels into a frame that Pixel(), Pixels() and
 * CopyShown() read back. The input functions build an Event and pass it to the window's sink in
 * the calling thread, with fLock held; a sink must therefore not call back into window functions.
 * Key state is not kept here but in display::keys, which has its own lock.
 */
#include <headless/HeadlessDisplay.h>

#include <KeyDefs.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace key_codes;

namespace display::headless
{

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::Window* HeadlessBackend::Find(WindowId id)
{
    // The caller holds fLock and must not use the pointer after releasing it, since
    // DestroyWindow() may erase the entry. kNoWindow finds nothing, which lets SetActive() pass it
    // in.
    auto it = fWindows.find(id);
    return it == fWindows.end() ? nullptr : &it->second;
}

WindowId HeadlessBackend::CreateWindow(const WindowSpec& request)
{
    std::lock_guard lock(fLock);
    WindowId id = NewWindowId();
    Window& w = fWindows[id];
    w.state.title = request.title;
    w.state.frame = request.frame;
    w.state.flags = request.flags;
    w.sink = request.sink;
    return id;
}

void HeadlessBackend::DestroyWindow(WindowId id)
{
    std::lock_guard lock(fLock);
    // Sinks are called under fLock, so a delivery running in another thread ends before the entry
    // goes, and none can start afterwards.
    fWindows.erase(id);
    // Set directly instead of through SetActive(): the window is gone, and its sink gets no
    // Deactivated event.
    if (fActive == id)
        fActive = kNoWindow;
}

void HeadlessBackend::Show(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr)
        return;
    w->state.shown = true;
    w->state.minimized = false;
    // Showing also activates. For a window that is active already, SetActive() returns at once and
    // sends no second event.
    SetActive(id);
}

void HeadlessBackend::Hide(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr)
        return;
    w->state.shown = false;
    if (fActive == id)
        SetActive(kNoWindow);
}

void HeadlessBackend::Minimize(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr)
        return;
    // The window still counts as shown, unlike after Hide(), so Activate() can restore it. A
    // hidden window needs Show().
    w->state.minimized = true;
    if (fActive == id)
        SetActive(kNoWindow);
}

void HeadlessBackend::Activate(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr || !w->state.shown)
        return;
    w->state.minimized = false;
    SetActive(id);
}

void HeadlessBackend::SetActive(WindowId id)
{
    // The caller holds fLock. Without this test, activating the active window again would send it
    // Deactivated followed by Activated.
    if (fActive == id)
        return;
    WindowId old = fActive;
    fActive = id;
    // The old window is told before the new one, so that a program sees the focus leave before it
    // arrives. Either lookup may find nothing, when there was no active window or there is to be
    // none.
    if (Window* w = Find(old)) {
        w->state.active = false;
        Event e;
        e.type = EventType::Deactivated;
        e.when = Now();
        if (w->sink != nullptr)
            w->sink->DisplayEvent(e);
    }
    if (Window* w = Find(id)) {
        w->state.active = true;
        Event e;
        e.type = EventType::Activated;
        e.when = Now();
        if (w->sink != nullptr)
            w->sink->DisplayEvent(e);
    }
}

void HeadlessBackend::SetFrame(WindowId id, Box frame)
{
    std::lock_guard lock(fLock);
    // Taken as given: the size limits are not applied and no Moved or Resized event is sent.
    // UserResize() and UserMove() are the calls that send those.
    if (Window* w = Find(id))
        w->state.frame = frame;
}

void HeadlessBackend::SetSizeLimits(WindowId id, int32 minWidth, int32 maxWidth, int32 minHeight,
                                    int32 maxHeight)
{
    std::lock_guard lock(fLock);
    if (Window* w = Find(id)) {
        w->state.minWidth = minWidth;
        w->state.maxWidth = maxWidth;
        w->state.minHeight = minHeight;
        w->state.maxHeight = maxHeight;
    }
}

void HeadlessBackend::SetTitle(WindowId id, const std::string& title)
{
    std::lock_guard lock(fLock);
    if (Window* w = Find(id))
        w->state.title = title;
}

void HeadlessBackend::SetTextInputArea(WindowId id, Box area)
{
    std::lock_guard lock(fLock);
    if (Window* w = Find(id))
        w->state.textInputArea = area;
}

void HeadlessBackend::SetFlags(WindowId id, uint32 flags)
{
    std::lock_guard lock(fLock);
    if (Window* w = Find(id))
        w->state.flags = flags;
}

void HeadlessBackend::SetParent(WindowId id, WindowId parent)
{
    std::lock_guard lock(fLock);
    if (Window* w = Find(id))
        w->state.parent = parent;
}

Box HeadlessBackend::FrameOf(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    return w != nullptr ? w->state.frame : Box{};
}

void HeadlessBackend::Present(WindowId id, const Surface& surface, Box changed)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr || surface.bits == nullptr)
        return;
    w->state.presents++;
    // A new size starts from a zeroed frame, so the whole surface is copied whatever the caller
    // marked as changed; otherwise the rest would stay black. Going from 100 x 100 to 200 x 100
    // allocates 80000 bytes and widens the area to {0, 0, 200, 100}.
    if (w->width != surface.width || w->height != surface.height) {
        w->width = std::max(surface.width, 0);
        w->height = std::max(surface.height, 0);
        w->pixels.assign(static_cast<size_t>(w->width) * w->height * 4, 0);
        changed = Box{0, 0, w->width, w->height};
    }
    CopyFrameArea(surface.bits, surface.bytesPerRow, w->pixels.data(), w->width * 4, w->width,
                  w->height, changed);
}

bool HeadlessBackend::PresentByExchange(WindowId id, std::vector<uint8>* pixels, int32 width,
                                        int32 height, Box)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    // Both the dimensions and the byte counts must agree, because after the swap the caller's
    // buffer is the window's frame and Pixel() indexes it by width and height. On a mismatch
    // nothing changes and the caller has to use Present().
    if (w == nullptr || w->width != width || w->height != height ||
        pixels->size() != w->pixels.size() ||
        w->pixels.size() != static_cast<size_t>(width) * height * 4)
        return false;
    w->state.presents++;
    // Swaps the storage without copying pixels; the caller gets the frame shown before.
    w->pixels.swap(*pixels);
    return true;
}

bool HeadlessBackend::CopyShown(WindowId id, uint8* bits, int32 bytesPerRow, int32 width,
                                int32 height, Box area)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr || w->width != width || w->height != height || w->pixels.empty())
        return false;
    // The window's frame is packed, width x 4 bytes a row, while the caller's rows may be longer.
    // The area is clipped to the frame, and the call succeeds even if nothing of it is left.
    CopyFrameArea(w->pixels.data(), w->width * 4, bits, bytesPerRow, width, height, area);
    return true;
}

float HeadlessBackend::Scale()
{
    std::lock_guard lock(fLock);
    return fScale;
}

void HeadlessBackend::SetScale(float scale)
{
    std::lock_guard lock(fLock);
    // Accepts finite scales from 1 to 8 and turns the rest into 1: 2.5 is kept, while 0.5, 9 and
    // NaN become 1.
    fScale = std::isfinite(scale) && scale >= 1 && scale <= 8 ? scale : 1;
}

Box HeadlessBackend::ScreenFrame()
{
    std::lock_guard lock(fLock);
    return fScreen;
}

void HeadlessBackend::SetIcon(const Surface& icon)
{
    std::lock_guard lock(fLock);
    fIconWidth = std::max(icon.width, 0);
    fIconHeight = std::max(icon.height, 0);
    // Zeroed first, so a surface with null bits gives a blank icon of the stated size.
    fIcon.assign(static_cast<size_t>(fIconWidth) * fIconHeight * 4, 0);
    if (icon.bits != nullptr)
        CopyFrameArea(icon.bits, icon.bytesPerRow, fIcon.data(), fIconWidth * 4, fIconWidth,
                      fIconHeight, Box{0, 0, fIconWidth, fIconHeight});
}

int32 HeadlessBackend::IconWidth()
{
    std::lock_guard lock(fLock);
    return fIconWidth;
}

int32 HeadlessBackend::IconHeight()
{
    std::lock_guard lock(fLock);
    return fIconHeight;
}

uint32 HeadlessBackend::IconPixel(int32 x, int32 y)
{
    std::lock_guard lock(fLock);
    if (x < 0 || y < 0 || x >= fIconWidth || y >= fIconHeight)
        return 0;
    const uint8* p = fIcon.data() + (static_cast<size_t>(y) * fIconWidth + x) * 4;
    // Bytes B, G, R, A become 0xAARRGGBB: 10 20 30 ff in memory reads as 0xff302010. A point
    // outside the icon gives 0, the same as a fully transparent black pixel.
    return (uint32(p[3]) << 24) | (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0];
}

std::vector<Box> HeadlessBackend::Monitors()
{
    std::lock_guard lock(fLock);
    // The main screen goes first, as callers of Monitors() expect.
    std::vector<Box> all{fScreen};
    all.insert(all.end(), fOtherMonitors.begin(), fOtherMonitors.end());
    return all;
}

void HeadlessBackend::SetOtherMonitors(std::vector<Box> monitors)
{
    std::lock_guard lock(fLock);
    fOtherMonitors = std::move(monitors);
}

std::shared_ptr<const std::vector<uint8>> HeadlessBackend::ScreenProfile()
{
    std::lock_guard lock(fLock);
    return fScreenProfile;
}

void HeadlessBackend::SetScreenProfile(std::vector<uint8> profile)
{
    std::lock_guard lock(fLock);
    // An empty profile is stored as null, the sign for a desktop that publishes none. Otherwise a
    // new object is made, so a caller holding the earlier profile keeps it unchanged.
    if (profile.empty())
        fScreenProfile = nullptr;
    else
        fScreenProfile = std::make_shared<const std::vector<uint8>>(std::move(profile));
}

void HeadlessBackend::SetScreenSize(int32 width, int32 height)
{
    std::lock_guard lock(fLock);
    fScreen = Box{0, 0, width, height};
}

std::vector<WindowId> HeadlessBackend::Windows()
{
    std::lock_guard lock(fLock);
    std::vector<WindowId> ids;
    for (auto& [id, w] : fWindows)
        ids.push_back(id);
    return ids;
}

WindowId HeadlessBackend::FindWindow(const std::string& title)
{
    std::lock_guard lock(fLock);
    // Hidden windows are searched too. If several share the title, the first in the map's order is
    // returned.
    for (auto& [id, w] : fWindows) {
        if (w.state.title == title)
            return id;
    }
    return kNoWindow;
}

WindowState HeadlessBackend::State(WindowId id)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    // A copy, so later changes do not show in it. An unknown id gives a default state, which the
    // result alone does not tell apart from a real window's.
    return w != nullptr ? w->state : WindowState();
}

uint32 HeadlessBackend::Pixel(WindowId id, int32 x, int32 y)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr || x < 0 || y < 0 || x >= w->width || y >= w->height)
        return 0;
    const uint8* p = &w->pixels[(static_cast<size_t>(y) * w->width + x) * 4];
    // The fourth byte is left out, as it carries no meaning in a window's frame: 10 20 30 ff reads
    // as 0x302010. Points outside the frame and unknown ids give 0, which is also black.
    return (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0];
}

std::vector<uint8> HeadlessBackend::Pixels(WindowId id, int32* width, int32* height)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    // Either pointer may be null. An unknown id sets the sizes to 0 and returns no pixels.
    if (width != nullptr)
        *width = w != nullptr ? w->width : 0;
    if (height != nullptr)
        *height = w != nullptr ? w->height : 0;
    return w != nullptr ? w->pixels : std::vector<uint8>();
}

void HeadlessBackend::Hold(uint8 key)
{
    keys::SetKey(key, true);
}

void HeadlessBackend::Release(uint8 key)
{
    keys::SetKey(key, false);
}

namespace
{

struct ModifierLeftKey {
    uint32 bit;
    uint8 key;
};

// One key stands for each general modifier bit, the left one where there are two. A side bit given
// alone matches nothing in this table.
constexpr ModifierLeftKey kLeftKeys[] = {
    {B_SHIFT_KEY, kKeyLeftShift},     {B_COMMAND_KEY, kKeyLeftCommand},
    {B_CONTROL_KEY, kKeyLeftControl}, {B_OPTION_KEY, kKeyLeftOption},
    {B_MENU_KEY, kKeyMenu},
};

} // namespace

void HeadlessBackend::HoldModifiers(uint32 modifiers)
{
    for (const ModifierLeftKey& k : kLeftKeys) {
        if ((modifiers & k.bit) != 0)
            keys::SetKey(k.key, true);
    }
}

void HeadlessBackend::ReleaseModifiers(uint32 modifiers)
{
    for (const ModifierLeftKey& k : kLeftKeys) {
        // Lets go of the same left keys that HoldModifiers() presses; a right key pressed with
        // Hold() stays down and keeps its general bit set.
        if ((modifiers & k.bit) != 0)
            keys::SetKey(k.key, false);
    }
}

void HeadlessBackend::ReleaseAll()
{
    keys::ReleaseAll();
    // Lock states are stored apart from the keys, so they need a call of their own to return to a
    // clean keyboard.
    keys::SetLocks(0);
}

void HeadlessBackend::SetLocks(uint32 locks)
{
    keys::SetLocks(locks);
}

uint32 HeadlessBackend::ModifiersFor(uint32 modifiers)
{
    // kCurrentModifiers asks for the bits of the keys held now. Another value goes into the event
    // as it is, without changing the key state.
    return modifiers == kCurrentModifiers ? keys::Modifiers() : modifiers;
}

void HeadlessBackend::Deliver(WindowId id, Event event)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    // The sink runs under fLock, which keeps the window from being destroyed during the call. An
    // event for an unknown window or one without a sink is dropped.
    if (w != nullptr && w->sink != nullptr)
        w->sink->DisplayEvent(event);
}

void HeadlessBackend::KeyDown(WindowId id, uint8 key, bigtime_t when, int32 repeat,
                              uint32 modifiers)
{
    // Recorded before the modifiers are read, so pressing left Shift produces an event that
    // already has the Shift bits. The key stays down until KeyUp() or a release call.
    keys::SetKey(key, true);
    Event e;
    e.type = EventType::KeyDown;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.key = key;
    e.rawChar = keys::RawChar(key, e.modifiers);
    e.bytes = keys::Bytes(key, e.modifiers);
    e.repeat = repeat;
    Deliver(id, std::move(e));
}

void HeadlessBackend::KeyUp(WindowId id, uint8 key, bigtime_t when, uint32 modifiers)
{
    // Released before the modifiers are read: letting go of left Shift gives an event without the
    // Shift bits, unless right Shift is still held.
    keys::SetKey(key, false);
    Event e;
    e.type = EventType::KeyUp;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.key = key;
    e.rawChar = keys::RawChar(key, e.modifiers);
    e.bytes = keys::Bytes(key, e.modifiers);
    Deliver(id, std::move(e));
}

void HeadlessBackend::Text(WindowId id, const std::string& utf8, bigtime_t when)
{
    // Nothing is sent for empty text, which has no first byte for rawChar below.
    if (utf8.empty())
        return;
    Event e;
    e.type = EventType::KeyDown;
    e.when = when;
    e.modifiers = keys::Modifiers();
    // Text arrives as a single KeyDown with no key behind it, so the key state is untouched and no
    // KeyUp follows. rawChar holds just the first byte: for a two-byte character such as C3 A9 it
    // is 0xC3, and the full character is in bytes.
    e.key = 0;
    e.rawChar = static_cast<uint8>(utf8[0]);
    e.bytes = utf8;
    Deliver(id, std::move(e));
}

void HeadlessBackend::MouseDown(WindowId id, float x, float y, int32 buttons, int32 clicks,
                                bigtime_t when, uint32 modifiers)
{
    Event e;
    e.type = EventType::MouseDown;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.clicks = clicks;
    Deliver(id, std::move(e));
}

void HeadlessBackend::MouseUp(WindowId id, float x, float y, bigtime_t when, uint32 modifiers)
{
    Event e;
    // The buttons field keeps its default of 0, so the release reports no button as still held.
    e.type = EventType::MouseUp;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.x = x;
    e.y = y;
    Deliver(id, std::move(e));
}

void HeadlessBackend::MouseMoved(WindowId id, float x, float y, int32 buttons, bigtime_t when,
                                 uint32 modifiers)
{
    Event e;
    e.type = EventType::MouseMoved;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    Deliver(id, std::move(e));
}

void HeadlessBackend::Wheel(WindowId id, float dx, float dy, bigtime_t when, uint32 modifiers)
{
    Event e;
    e.type = EventType::Wheel;
    e.when = when;
    e.modifiers = ModifiersFor(modifiers);
    e.wheelX = dx;
    e.wheelY = dy;
    Deliver(id, std::move(e));
}

void HeadlessBackend::Drop(WindowId id, float x, float y, std::vector<std::string> paths,
                           bigtime_t when)
{
    Event e;
    e.type = EventType::FilesDropped;
    e.when = when;
    // There is no modifiers argument here: a drop carries those of the keys held, so call
    // HoldModifiers() first to test a drop with a modifier.
    e.modifiers = keys::Modifiers();
    e.x = x;
    e.y = y;
    e.paths = std::move(paths);
    Deliver(id, std::move(e));
}

void HeadlessBackend::UserResize(WindowId id, int32 width, int32 height)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr)
        return;
    WindowState& s = w->state;
    // A window without the resizable flag ignores the user's drag: its frame stays and no event is
    // sent.
    if ((s.flags & kWindowResizable) == 0)
        return;
    // std::clamp needs a lower bound no greater than the upper one, so the minimum wins when
    // limits conflict: with a minimum of 200 and a maximum of 100, a width of 150 becomes 200.
    s.frame.width = std::clamp(width, s.minWidth, std::max(s.minWidth, s.maxWidth));
    s.frame.height = std::clamp(height, s.minHeight, std::max(s.minHeight, s.maxHeight));
    Event e;
    e.type = EventType::Resized;
    e.when = Now();
    // Carries the clamped size, which can differ from the one asked for.
    e.frame = s.frame;
    if (w->sink != nullptr)
        w->sink->DisplayEvent(e);
}

void HeadlessBackend::UserMove(WindowId id, int32 x, int32 y)
{
    std::lock_guard lock(fLock);
    Window* w = Find(id);
    if (w == nullptr)
        return;
    // Only the position changes. Unlike UserResize() this asks for no flag and has no limits, so a
    // window can be moved off the screen.
    w->state.frame.x = x;
    w->state.frame.y = y;
    Event e;
    e.type = EventType::Moved;
    e.when = Now();
    e.frame = w->state.frame;
    if (w->sink != nullptr)
        w->sink->DisplayEvent(e);
}

void HeadlessBackend::UserClose(WindowId id)
{
    Event e;
    // Only a request: the window stays in the map until the program calls DestroyWindow().
    e.type = EventType::CloseRequested;
    e.when = Now();
    Deliver(id, std::move(e));
}

HeadlessBackend& Install()
{
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before the pointer is moved away. Ownership passes to the current backend holder but
    // the object stays at its address, so the reference holds until another Install() replaces it
    // and no window keeps it.
    HeadlessBackend& ref = *backend;
    display::Install(std::move(backend));
    return ref;
}

HeadlessBackend* Current()
{
    // Null when another kind of backend is current. Get() may create the backend as a side effect,
    // so call Install() first to be sure of this one.
    return dynamic_cast<HeadlessBackend*>(&Get());
}

} // namespace display::headless
