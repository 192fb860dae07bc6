// Windows on the headless display: drawing reaches the screen, resizing
// modes and size limits, input routing with its message fields, the close
// box and quitting.
#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include <AppDefs.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

namespace
{

using namespace std::chrono_literals;

// Posted by Settle and answered in MessageReceived, where it is kept out of the received list.
constexpr uint32 kMsgSync = 'sync';
constexpr uint32 kMsgShortcut = 'shct';

// A window whose loop can be waited for.
class TestWindow : public BWindow
{
public:
    TestWindow(BRect frame, const char* title, uint32 flags = 0)
        : BWindow(frame, title, B_TITLED_WINDOW, flags)
    {
    }
    // The flag lives outside the window, so a test can still read it once the window is gone.
    ~TestWindow() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    void MessageReceived(BMessage* message) override
    {
        // One sync fulfils all the promises waiting at that moment. It is not passed to the base
        // class or recorded, so waiting leaves no trace in what the tests check.
        if (message->what == kMsgSync) {
            std::lock_guard lock(fSyncLock);
            for (auto& p : fSyncs)
                p.set_value();
            fSyncs.clear();
            return;
        }
        {
            // This scope ends before the base class call, so the lock is not held while BWindow
            // handles the message.
            std::lock_guard lock(fSyncLock);
            received.push_back(message->what);
        }
        BWindow::MessageReceived(message);
    }
    bool QuitRequested() override
    {
        // CurrentMessage() is set while the loop is dispatching, which tells a request that came
        // through the window's queue from a direct call.
        quitAskedFromLoop = CurrentMessage() != nullptr;
        quitAsked = true;
        return allowQuit;
    }

    // Waits until every message posted so far, and the redraw after them,
    // is done.
    void Settle()
    {
        // The promise is registered before the message is posted; the other way round, the loop
        // could handle the sync first and leave this promise waiting until the timeout.
        std::promise<void> p;
        std::future<void> f = p.get_future();
        {
            std::lock_guard lock(fSyncLock);
            fSyncs.push_back(std::move(p));
        }
        PostMessage(kMsgSync);
        // A failed ASSERT returns from Settle but not from the calling test, which goes on with
        // its own checks.
        ASSERT_EQ(f.wait_for(5s), std::future_status::ready) << "the window's loop is stuck";
        // The sync is answered in the middle of the loop's turn. Taking the lock waits until the
        // loop lets go of the window, after the redraw that belongs to that turn.
        Lock();
        Unlock();
    }

    // Filled on the window's thread under fSyncLock; tests read it after Settle, when the messages
    // they caused have been handled.
    std::vector<uint32> received;
    std::atomic<bool> quitAsked{false};
    std::atomic<bool> quitAskedFromLoop{false};
    // With the default, a request to quit is refused. Quit() called directly does not depend on
    // it, which is how TearDown ends these windows.
    bool allowQuit = false;
    // Must outlive the window when set, because the destructor writes through it.
    std::atomic<bool>* deleted = nullptr;

private:
    // Guards both fSyncs and received, which the loop and the test thread share.
    std::mutex fSyncLock;
    std::vector<std::promise<void>> fSyncs;
};

// A view that records what reaches it.
class ProbeView : public BView
{
public:
    ProbeView(BRect frame, const char* name, uint32 mode = B_FOLLOW_NONE,
              uint32 flags = B_WILL_DRAW)
        : BView(frame, name, mode, flags)
    {
    }

    // The message is held as a copy, so its fields can be examined after the loop has moved on to
    // other messages.
    struct Event {
        uint32 what;
        BPoint where;
        std::string bytes;
        BMessage message;
    };

    void Draw(BRect) override
    {
        // Counted before painting, so a paint function sees 1 on the first draw and can use that
        // to paint just once.
        draws++;
        if (paint != nullptr)
            paint(this);
    }
    void KeyDown(const char* bytes, int32 n) override { Record(B_KEY_DOWN, BPoint(), bytes, n); }
    void KeyUp(const char* bytes, int32 n) override { Record(B_KEY_UP, BPoint(), bytes, n); }
    void MouseDown(BPoint where) override
    {
        Record(B_MOUSE_DOWN, where, "", 0);
        // Asks for pointer events beyond the view's own area while the button is held, so a drag
        // that leaves the view is still reported to it.
        if (trackPointer)
            SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
    }
    void MouseUp(BPoint where) override { Record(B_MOUSE_UP, where, "", 0); }
    void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
    {
        Record(B_MOUSE_MOVED, where, "", 0);
        transits.push_back(transit);
    }
    void MessageReceived(BMessage* message) override
    {
        // These three kinds are recorded and end here; the rest go on to BView for its usual
        // handling.
        if (message->what == B_MOUSE_WHEEL_CHANGED || message->what == B_SIMPLE_DATA ||
            message->what == kMsgShortcut) {
            events.push_back(Event{message->what, BPoint(), "", *message});
            return;
        }
        BView::MessageReceived(message);
    }
    // The new size is kept as a point, with the width in x and the height in y. Views need
    // B_FRAME_EVENTS to be told.
    void FrameResized(float w, float h) override { resizes.push_back(BPoint(w, h)); }
    void ScrollTo(BPoint where) override
    {
        // Records the call and still lets the base class scroll, so tests can check both the call
        // and the resulting bounds.
        scrolls.push_back(where);
        BView::ScrollTo(where);
    }

    std::vector<Event> events;
    std::vector<uint32> transits;
    std::vector<BPoint> resizes;
    std::vector<BPoint> scrolls;
    int draws = 0;
    bool trackPointer = false;
    void (*paint)(BView*) = nullptr;

private:
    void Record(uint32 what, BPoint where, const char* bytes, int32 n)
    {
        BMessage copy;
        // A hook called outside message dispatch has no current message; the event then carries an
        // empty one.
        if (Window()->CurrentMessage() != nullptr)
            copy = *Window()->CurrentMessage();
        events.push_back(Event{what, where, std::string(bytes, n), copy});
    }
};

// Puts a headless display of 800 by 600 in place before a test makes its windows. Windows made
// through Make are quit in TearDown, so a test that ends a window itself must create it directly,
// or TearDown would use a deleted pointer.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = &display::headless::Install();
        screen->SetScreenSize(800, 600);
    }
    void TearDown() override
    {
        for (TestWindow* w : windows) {
            // Quit needs the window locked, and a window that can no longer be locked is skipped.
            if (w->Lock())
                w->Quit();
        }
        screen->ReleaseAll();
    }

    TestWindow* Make(BRect frame, const char* title, uint32 flags = 0)
    {
        auto* w = new TestWindow(frame, title, flags);
        windows.push_back(w);
        return w;
    }
    // Looks the window up by its present title, so an id needed after SetTitle has to be fetched
    // before it. A title that matches no window gives kNoWindow.
    display::WindowId Id(const char* title) { return screen->FindWindow(title); }

    display::headless::HeadlessBackend* screen = nullptr;
    std::vector<TestWindow*> windows;
};

// Pixel() values are 0xRRGGBB. kPanel is the colour seen where no child view covers the window.
constexpr uint32 kRed = 0xff0000;
constexpr uint32 kPanel = 0xd8d8d8;

TEST_F(WindowTest, IsMadeHiddenAndShowsItsViewsOnTheScreen)
{
    TestWindow* w = Make(BRect(100, 50, 199, 129), "Shown");
    auto* v = new ProbeView(BRect(10, 10, 29, 19), "red");
    v->SetViewColor(255, 0, 0);
    w->AddChild(v);
    display::WindowId id = Id("Shown");
    EXPECT_TRUE(w->IsHidden());
    // The display already knows the window before Show(), but keeps it hidden.
    EXPECT_FALSE(screen->State(id).shown);
    w->Show();
    w->Settle();
    EXPECT_TRUE(screen->State(id).shown);
    // BRect edges are inclusive while Box holds a width and height: 100 to 199 is 100 pixels and
    // 50 to 129 is 80.
    EXPECT_EQ(screen->State(id).frame, (display::Box{100, 50, 100, 80}));
    EXPECT_EQ(w->Frame(), BRect(100, 50, 199, 129));
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 99, 79));
    // The view covers x 10 to 29 and y 10 to 19. Two of its corners must be red, and the pixels
    // just right of it, below it and left of it must still be panel colour.
    EXPECT_EQ(screen->Pixel(id, 10, 10), kRed);
    EXPECT_EQ(screen->Pixel(id, 29, 19), kRed);
    EXPECT_EQ(screen->Pixel(id, 30, 19), kPanel);
    EXPECT_EQ(screen->Pixel(id, 29, 20), kPanel);
    EXPECT_EQ(screen->Pixel(id, 9, 10), kPanel);
    EXPECT_GE(v->draws, 1);
}

TEST_F(WindowTest, ATransparentViewIsNeverErased)
{
    TestWindow* w = Make(BRect(0, 0, 39, 29), "Transparent");
    auto* v = new ProbeView(BRect(0, 0, 39, 29), "viewer", B_FOLLOW_ALL_SIDES);
    v->SetViewColor(B_TRANSPARENT_COLOR);
    // Paints once, then draws nothing on later updates.
    v->paint = [](BView* view) {
        // Later draws paint nothing, so the blue can survive the second update only if the view's
        // area is not erased first.
        if (static_cast<ProbeView*>(view)->draws == 1) {
            view->SetHighColor(0, 0, 255);
            view->FillRect(view->Bounds());
        }
    };
    w->AddChild(v);
    w->Show();
    w->Settle();
    display::WindowId id = Id("Transparent");
    EXPECT_EQ(screen->Pixel(id, 5, 5), 0x0000ffu);
    // Invalidate is called from the test's thread, so the window has to be locked around it.
    w->Lock();
    v->Invalidate();
    w->Unlock();
    w->Settle();
    EXPECT_GE(v->draws, 2);
    EXPECT_EQ(screen->Pixel(id, 5, 5), 0x0000ffu);
    EXPECT_EQ(screen->Pixel(id, 39, 29), 0x0000ffu);
}

TEST_F(WindowTest, ResizingModesMoveChildrenAndLimitsHold)
{
    TestWindow* w = Make(BRect(0, 0, 199, 99), "Resize");
    // Edges that follow right or bottom move by the full 100 or 50, and centred views by half: x
    // 90 becomes 140 and y 40 becomes 65. Following both opposite edges stretches a view, so "all"
    // goes from 199 by 85 to 299 by 135.
    struct Case {
        const char* name;
        uint32 mode;
        BRect frame;
        BRect after; // once the window is 100 wider and 50 taller
    } cases[] = {
        {"none", B_FOLLOW_NONE, BRect(10, 10, 19, 19), BRect(10, 10, 19, 19)},
        {"left-top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 19, 19), BRect(10, 10, 19, 19)},
        {"all", B_FOLLOW_ALL_SIDES, BRect(0, 0, 199, 85), BRect(0, 0, 299, 135)},
        {"right-bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(180, 80, 199, 99),
         BRect(280, 130, 299, 149)},
        {"status bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, BRect(0, 86, 199, 99),
         BRect(0, 136, 299, 149)},
        {"v bar", B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT, BRect(185, 0, 199, 85),
         BRect(285, 0, 299, 135)},
        {"centre", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(90, 40, 109, 59),
         BRect(140, 65, 159, 84)},
    };
    std::vector<ProbeView*> views;
    for (const Case& c : cases) {
        views.push_back(new ProbeView(c.frame, c.name, c.mode, B_WILL_DRAW | B_FRAME_EVENTS));
        w->AddChild(views.back());
    }
    w->Show();
    w->Settle();
    // UserResize takes pixel counts, while Bounds() gives inclusive edges that are one less: 300
    // by 150 becomes 299 by 149.
    screen->UserResize(Id("Resize"), 300, 150);
    w->Settle();
    w->Lock();
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 299, 149));
    for (size_t i = 0; i < views.size(); i++)
        EXPECT_EQ(views[i]->Frame(), cases[i].after) << cases[i].name;
    ASSERT_FALSE(views[2]->resizes.empty());
    EXPECT_EQ(views[2]->resizes.back(), BPoint(299, 135));
    // A view whose size stays the same gets no FrameResized, even though it asked for frame
    // events.
    EXPECT_TRUE(views[0]->resizes.empty());

    // Limits hold for the program's resizing and for the user's.
    w->SetSizeLimits(100, 250, 50, 120);
    // New limits apply at once to the current size, cutting 299 by 149 down to 250 by 120. They
    // are in Bounds() terms, so the display shows 251 by 121 pixels.
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 250, 120));
    // The lower limits work the same way and raise 10 by 10 to 100 by 50.
    w->ResizeTo(10, 10);
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 100, 50));
    w->Unlock();
    screen->UserResize(Id("Resize"), 1000, 1000);
    w->Settle();
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 250, 120));
    EXPECT_EQ(screen->State(Id("Resize")).frame.width, 251);
    EXPECT_EQ(screen->State(Id("Resize")).frame.height, 121);
    w->Lock();
    // This view began with its bottom edge 14 above the window's (99 - 85), and it keeps that gap
    // through all the resizes: 120 - 14 = 106.
    EXPECT_EQ(views[2]->Frame(), BRect(0, 0, 250, 106));
    w->Unlock();
}

// No size, from the program, a message or the user, gives a window (and its
// framebuffer) more than twice the screen each way; a window larger than
// the screen within that (one covering it with bars beyond its edges) keeps
// its size.
TEST_F(WindowTest, NoWindowGrowsPastTwiceTheScreen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestWindow* made = Make(BRect(0, 0, 1e6, 1e6), "Huge");
    made->Lock();
    // Twice the 800 by 600 screen is 1600 by 1200 pixels, so the inclusive edges are 1599 and
    // 1199. A framebuffer row is then 1600 pixels of 4 bytes.
    EXPECT_EQ(made->Bounds(), BRect(0, 0, 1599, 1199));
    EXPECT_EQ(made->FramebufferBytesPerRow(), 1600 * 4);
    // Each direction is limited on its own: the width is cut to 1599 and the height of 100 is
    // taken as given.
    made->ResizeTo(1e9, 100);
    EXPECT_EQ(made->Bounds(), BRect(0, 0, 1599, 100));
    // Comparisons with NaN are false, so an ordinary range check can let it through. Here the
    // width stays at 1599 and the valid height is still applied.
    made->ResizeTo(nan, 200);
    EXPECT_EQ(made->Bounds(), BRect(0, 0, 1599, 200));
    made->ResizeTo(799, 639);
    EXPECT_EQ(made->Bounds(), BRect(0, 0, 799, 639)) << "larger than the screen, within bounds";
    made->Unlock();

    // This window starts far off the screen and one pixel in size, and the limit must hold for the
    // user's resizing just as it did above.
    TestWindow* w = Make(BRect(-1e9, -1e9, 0, 0), "User");
    w->Show();
    w->Settle();
    screen->UserResize(Id("User"), 100000, 100000);
    w->Settle();
    w->Lock();
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 1599, 1199));
    EXPECT_EQ(w->FramebufferBytesPerRow(), 1600 * 4);
    w->Unlock();
}

TEST_F(WindowTest, ARunOfUserResizesEndsAtTheLastSize)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Drag");
    auto* v =
        new ProbeView(BRect(0, 0, 99, 99), "all", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS);
    w->AddChild(v);
    w->Show();
    w->Settle();
    // The sizes run from 101 by 102 up to 150 by 200, so the last one gives bounds of 149 by 199.
    for (int32 i = 1; i <= 50; i++)
        screen->UserResize(Id("Drag"), 100 + i, 100 + 2 * i);
    w->Settle();
    w->Lock();
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 149, 199));
    EXPECT_EQ(v->Frame(), BRect(0, 0, 149, 199));
    ASSERT_FALSE(v->resizes.empty());
    // Resizes may be merged, so the view can be told fewer than 50 times, but the last report must
    // carry the final size.
    EXPECT_LE(v->resizes.size(), 50u);
    EXPECT_EQ(v->resizes.back(), BPoint(149, 199));
    w->Unlock();
}

TEST_F(WindowTest, ScrollingReachesAnOverriddenScrollTo)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Scroll");
    auto* v = new ProbeView(BRect(0, 0, 99, 99), "content");
    w->AddChild(v);
    w->Lock();
    // As a scroll bar calls it: through the base class.
    BView* base = v;
    // ScrollBy must also arrive through the virtual ScrollTo: from an origin of (0, 0), it is
    // recorded as an absolute (5, 7).
    base->ScrollBy(5, 7);
    base->ScrollTo(20, 30);
    // Scrolling moves the bounds' origin and keeps their size: 20 + 99 = 119 and 30 + 99 = 129.
    EXPECT_EQ(v->Bounds(), BRect(20, 30, 119, 129));
    w->Unlock();
    ASSERT_EQ(v->scrolls.size(), 2u);
    EXPECT_EQ(v->scrolls[0], BPoint(5, 7));
    EXPECT_EQ(v->scrolls[1], BPoint(20, 30));
}

TEST_F(WindowTest, KeysReachTheFocusViewWithTheirFields)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Keys");
    auto* v = new ProbeView(BRect(0, 0, 99, 99), "focus");
    w->AddChild(v);
    w->Lock();
    v->MakeFocus();
    EXPECT_TRUE(v->IsFocus());
    EXPECT_EQ(w->CurrentFocus(), v);
    w->Unlock();
    w->Show();
    display::WindowId id = Id("Keys");
    // Held modifiers apply to the key events that follow until they are released, so the three
    // Shift+A events need no modifier argument of their own.
    screen->HoldModifiers(B_SHIFT_KEY);
    screen->KeyDown(id, 0x3c, 1000);    // Shift+A
    screen->KeyDown(id, 0x3c, 1200, 2); // repeated
    screen->KeyUp(id, 0x3c, 1300);
    screen->ReleaseModifiers(B_SHIFT_KEY);
    screen->KeyDown(id, 0x63, 2000, 0, B_CONTROL_KEY); // Alt+Right
    screen->KeyDown(id, 0x06, 3000);                   // F5
    screen->Text(id, "日本", 4000);                    // from an input method
    w->Settle();
    // Must be an ASSERT: the loop below indexes expected by event and would run past its end if
    // more events arrived.
    ASSERT_EQ(v->events.size(), 6u);
    // raw_char is the key without modifiers, so Shift+A gives 'a' beside the bytes "A". For input
    // method text it is the first UTF-8 byte, 0xe6 here; the cast keeps that at 230 where a signed
    // char would give -26.
    struct Expected {
        uint32 what;
        std::string bytes;
        int32 rawChar;
        int32 key;
        uint32 modifiers;
        bigtime_t when;
    } expected[] = {
        {B_KEY_DOWN, "A", 'a', 0x3c, B_SHIFT_KEY | B_LEFT_SHIFT_KEY, 1000},
        {B_KEY_DOWN, "A", 'a', 0x3c, B_SHIFT_KEY | B_LEFT_SHIFT_KEY, 1200},
        {B_KEY_UP, "A", 'a', 0x3c, B_SHIFT_KEY | B_LEFT_SHIFT_KEY, 1300},
        {B_KEY_DOWN, "\x1d", B_RIGHT_ARROW, 0x63, B_CONTROL_KEY, 2000},
        {B_KEY_DOWN, "\x10", B_FUNCTION_KEY, 0x06, 0, 3000},
        {B_KEY_DOWN, "日本", static_cast<uint8>("日本"[0]), 0, 0, 4000},
    };
    for (size_t i = 0; i < v->events.size(); i++) {
        SCOPED_TRACE(i);
        const BMessage& m = v->events[i].message;
        EXPECT_EQ(v->events[i].what, expected[i].what);
        EXPECT_EQ(m.what, expected[i].what);
        EXPECT_EQ(v->events[i].bytes, expected[i].bytes);
        // Starting from -1 makes a field that is not found fail the value checks too.
        int32 raw = -1, key = -1, mods = -1;
        int64 when = -1;
        const char* bytes = nullptr;
        EXPECT_EQ(m.FindInt32("raw_char", &raw), B_OK);
        EXPECT_EQ(m.FindInt32("key", &key), B_OK);
        EXPECT_EQ(m.FindInt32("modifiers", &mods), B_OK);
        EXPECT_EQ(m.FindInt64("when", &when), B_OK);
        EXPECT_EQ(m.FindString("bytes", &bytes), B_OK);
        EXPECT_EQ(raw, expected[i].rawChar);
        EXPECT_EQ(key, expected[i].key);
        EXPECT_EQ(static_cast<uint32>(mods), expected[i].modifiers);
        EXPECT_EQ(when, expected[i].when);
        int32 repeat = 0;
        // The repeat count is present on the repeated key press alone, which is event 1.
        EXPECT_EQ(m.FindInt32("be:key_repeat", &repeat) == B_OK, i == 1);
        if (i == 1) {
            EXPECT_EQ(repeat, 2);
        }
    }
}

TEST_F(WindowTest, ShortcutsGoToTheirTargetInsteadOfTheFocusView)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Shortcuts");
    auto* v = new ProbeView(BRect(0, 0, 99, 99), "focus");
    w->AddChild(v);
    w->Lock();
    v->MakeFocus();
    // Command is implied and letter case ignored, so this shortcut is found as 'o' with
    // B_COMMAND_KEY and later removed as 'o' with no modifiers.
    w->AddShortcut('O', 0, new BMessage(kMsgShortcut), v);
    // With no target given, the message goes to the window itself and shows up in received.
    w->AddShortcut('o', B_SHIFT_KEY, new BMessage('shif'));
    EXPECT_TRUE(w->HasShortcut('o', B_COMMAND_KEY));
    EXPECT_TRUE(w->HasShortcut('O', B_SHIFT_KEY));
    EXPECT_FALSE(w->HasShortcut('p', 0));
    w->Unlock();
    w->Show();
    display::WindowId id = Id("Shortcuts");
    // The Ctrl key is passed as B_COMMAND_KEY, just as Alt is passed as B_CONTROL_KEY in the key
    // test.
    screen->KeyDown(id, 0x2f, 10, 0, B_COMMAND_KEY);               // Ctrl+O
    screen->KeyDown(id, 0x2f, 20, 0, B_COMMAND_KEY | B_SHIFT_KEY); // Ctrl+Shift+O
    screen->KeyDown(id, 0x30, 30, 0, B_COMMAND_KEY);               // Ctrl+P: none
    screen->KeyDown(id, 0x2f, 40, 0, 0);                           // plain o
    // The first Settle makes sure the keys are handled, but the shortcut messages they post may
    // queue up behind its sync. The second waits for those as well.
    w->Settle();
    w->Settle();
    // The plain key reaches the view; the shortcut comes as its message
    // (posted, so in either order with the plain key); Ctrl+P reaches nobody.
    ASSERT_EQ(v->events.size(), 2u);
    int keys = 0, shortcuts = 0;
    for (const auto& e : v->events) {
        if (e.what == B_KEY_DOWN) {
            keys++;
            EXPECT_EQ(e.bytes, "o");
        }
        shortcuts += e.what == kMsgShortcut;
    }
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_NE(std::find(w->received.begin(), w->received.end(), 'shif'), w->received.end());
    w->Lock();
    w->RemoveShortcut('o', 0);
    EXPECT_FALSE(w->HasShortcut('o', 0));
    w->Unlock();
}

TEST_F(WindowTest, MouseMessagesGoToTheViewUnderThePointerInItsCoordinates)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Mouse");
    auto* a = new ProbeView(BRect(0, 0, 49, 99), "a");
    auto* b = new ProbeView(BRect(50, 0, 99, 99), "b");
    a->trackPointer = true;
    w->AddChild(a);
    w->AddChild(b);
    w->Show();
    display::WindowId id = Id("Mouse");
    // A double click at time 500; the "clicks" field below must carry the 2.
    screen->MouseDown(id, 10, 20, B_PRIMARY_MOUSE_BUTTON, 2, 500);
    // Held: the moves and the release go to a, even over b.
    screen->MouseMoved(id, 70, 20, B_PRIMARY_MOUSE_BUTTON, 510);
    screen->MouseUp(id, 80, 30, 520);
    // Released: moves go to the view under the pointer again.
    screen->MouseMoved(id, 60, 5, 0, 530);
    screen->Wheel(id, 0, -1, 540);
    w->Settle();
    // Down, a move, up, and then a last move telling a that the pointer has left it. The move at
    // (60, 5) is thus reported to both views, as an exit for a and an entry for b.
    ASSERT_EQ(a->events.size(), 4u);
    EXPECT_EQ(a->events[0].what, B_MOUSE_DOWN);
    EXPECT_EQ(a->events[0].where, BPoint(10, 20));
    int32 buttons = 0, clicks = 0;
    int64 when = 0;
    EXPECT_EQ(a->events[0].message.FindInt32("buttons", &buttons), B_OK);
    EXPECT_EQ(a->events[0].message.FindInt32("clicks", &clicks), B_OK);
    EXPECT_EQ(a->events[0].message.FindInt64("when", &when), B_OK);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(when, 500);
    EXPECT_EQ(a->events[1].what, B_MOUSE_MOVED);
    EXPECT_EQ(a->events[1].where, BPoint(70, 20));
    EXPECT_EQ(a->events[2].what, B_MOUSE_UP);
    EXPECT_EQ(a->events[2].where, BPoint(80, 30));
    EXPECT_EQ(a->events[3].what, B_MOUSE_MOVED);
    EXPECT_EQ(a->transits.back(), uint32(B_EXITED_VIEW));
    ASSERT_EQ(b->events.size(), 2u);
    EXPECT_EQ(b->events[0].what, B_MOUSE_MOVED);
    // b starts at x 50, so window x 60 is 10 in its own coordinates.
    EXPECT_EQ(b->events[0].where, BPoint(10, 5));
    EXPECT_EQ(b->transits.back(), uint32(B_ENTERED_VIEW));
    // The wheel event gives no position, so it goes to b, where the pointer was last seen.
    EXPECT_EQ(b->events[1].what, B_MOUSE_WHEEL_CHANGED);
    float dy = 0;
    EXPECT_EQ(b->events[1].message.FindFloat("be:wheel_delta_y", &dy), B_OK);
    EXPECT_EQ(dy, -1);
}

TEST_F(WindowTest, DroppedFilesArriveAsRefsAtTheViewUnderThePointer)
{
    TestWindow* w = Make(BRect(0, 0, 99, 99), "Drop");
    auto* v = new ProbeView(BRect(20, 20, 79, 79), "target");
    w->AddChild(v);
    w->Show();
    // The point lies inside the view, which covers 20 to 79 each way. The dropped path arrives as
    // an entry_ref, whose name is just the last part of the path.
    screen->Drop(Id("Drop"), 30, 30, {MORVALEN_SOURCE_DIR "/README.md"}, 100);
    w->Settle();
    ASSERT_EQ(v->events.size(), 1u);
    EXPECT_EQ(v->events[0].what, uint32(B_SIMPLE_DATA));
    entry_ref ref;
    ASSERT_EQ(v->events[0].message.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref.name, "README.md");
}

TEST_F(WindowTest, TheCloseBoxAsksThroughTheWindowsOwnLoop)
{
    TestWindow* w = Make(BRect(0, 0, 49, 49), "Close");
    w->Show();
    screen->UserClose(Id("Close"));
    w->Settle();
    // allowQuit is false, so the window is asked and refuses; the second check shows that the
    // question came while the loop was handling a message.
    EXPECT_TRUE(w->quitAsked);
    EXPECT_TRUE(w->quitAskedFromLoop);
    EXPECT_NE(Id("Close"), display::kNoWindow); // refused: still there
}

TEST_F(WindowTest, QuitFromAnotherThreadEndsAndDeletesTheWindow)
{
    std::atomic<bool> deleted{false};
    // Made directly and not through Make, since TearDown must not touch a window that has been
    // deleted.
    auto* w = new TestWindow(BRect(0, 0, 49, 49), "Quit");
    w->deleted = &deleted;
    w->Show();
    w->Settle();
    ASSERT_TRUE(w->Lock());
    w->Quit();
    // Checked with no wait in between: when Quit() returns to another thread, the window is
    // already deleted.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Id("Quit"), display::kNoWindow);
}

TEST_F(WindowTest, QuitFromItsOwnThreadEndsTheWindow)
{
    std::atomic<bool> deleted{false};
    auto* w = new TestWindow(BRect(0, 0, 49, 49), "SelfQuit");
    w->deleted = &deleted;
    w->allowQuit = true;
    w->Show();
    // The thread id is read before the quit message is posted, because w may be deleted at any
    // moment after that.
    thread_id thread = w->Thread();
    w->PostMessage(B_QUIT_REQUESTED);
    // Watchdog: the thread must end on its own.
    std::future<void> ended = std::async(std::launch::async, [thread] {
        status_t result;
        wait_for_thread(thread, &result);
    });
    // Waiting in a helper thread puts a limit of five seconds on wait_for_thread. The checks that
    // follow rely on the window's thread having ended, as its deletion happens there.
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready) << "the window did not quit";
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Id("SelfQuit"), display::kNoWindow);
}

TEST_F(WindowTest, AnotherThreadMayShowAWindowMadeHere)
{
    // As an alert made on one thread and run from a window's thread.
    TestWindow* w = Make(BRect(0, 0, 49, 49), "Elsewhere");
    // Show() runs on a thread that neither made the window nor runs its loop, and it must return
    // without waiting for the thread that made it.
    std::future<void> shown = std::async(std::launch::async, [w] { w->Show(); });
    ASSERT_EQ(shown.wait_for(5s), std::future_status::ready) << "Show() blocked";
    w->Settle();
    EXPECT_TRUE(screen->State(Id("Elsewhere")).shown);
    // And the thread that made it may lock it while it runs.
    ASSERT_TRUE(w->Lock());
    EXPECT_FALSE(w->IsHidden());
    w->Unlock();
}

TEST_F(WindowTest, TitleAndPlacementReachTheScreen)
{
    TestWindow* w = Make(BRect(10, 10, 109, 109), "Before");
    // Taken before SetTitle, because looking up "Before" would no longer find the window.
    display::WindowId id = Id("Before");
    w->Lock();
    w->SetTitle("After");
    w->MoveTo(200, 150);
    // MoveBy adds to the position just set: 200 + 5 and 150 + 5, with the size left alone.
    w->MoveBy(5, 5);
    EXPECT_STREQ(w->Title(), "After");
    EXPECT_EQ(w->Frame(), BRect(205, 155, 304, 254));
    BView* v = new BView(BRect(10, 10, 19, 19), "v", B_FOLLOW_NONE, 0);
    w->AddChild(v);
    // The view's origin (10, 10) is added to the window's position (205, 155). The point given to
    // FindView below is in window coordinates.
    EXPECT_EQ(v->ConvertToScreen(BPoint(0, 0)), BPoint(215, 165));
    EXPECT_EQ(w->FindView("v"), v);
    EXPECT_EQ(w->ChildAt(0), v);
    EXPECT_EQ(w->FindView(BPoint(12, 12)), v);
    w->Unlock();
    EXPECT_EQ(screen->State(id).title, "After");
    EXPECT_EQ(screen->State(id).frame, (display::Box{205, 155, 100, 100}));
}

// A redraw of most of the window is presented by exchanging frames with the
// display; what is drawn afterwards must still build on the frame shown, not
// on the one before it. Each stage paints once, and the screen is checked
// after it: whole-window fills (handed over whole), a blend that reads what
// lies beneath, a whole-window update that paints only half, and one that
// paints nothing.
TEST_F(WindowTest, WholeWindowRedrawsKeepBuildingOnTheShownFrame)
{
    // Static because paint is a plain function pointer, so the lambda cannot capture a local
    // variable.
    static int stage = 0;
    TestWindow* w = Make(BRect(0, 0, 39, 29), "Frames");
    auto* v = new ProbeView(BRect(0, 0, 39, 29), "viewer", B_FOLLOW_ALL_SIDES);
    // With no background erase, what a stage leaves unpainted must come from the frame shown
    // before it.
    v->SetViewColor(B_TRANSPARENT_COLOR);
    v->paint = [](BView* view) {
        // Stage 2 leaves the view in alpha mode, so each draw starts by setting copy mode again.
        view->SetDrawingMode(B_OP_COPY);
        switch (stage) {
        case 0:
            view->SetHighColor(0, 0, 255);
            view->FillRect(view->Bounds());
            break;
        case 1:
            view->SetHighColor(255, 0, 0);
            view->FillRect(view->Bounds());
            break;
        case 2:
            view->SetDrawingMode(B_OP_ALPHA);
            view->SetHighColor(0, 255, 0, 128);
            view->FillRect(BRect(0, 0, 9, 9));
            break;
        case 3:
            view->SetHighColor(255, 255, 0);
            view->FillRect(BRect(20, 0, 39, 29));
            break;
        default:
            break;
        }
    };
    w->AddChild(v);
    stage = 0;
    w->Show();
    w->Settle();
    display::WindowId id = Id("Frames");
    ASSERT_EQ(screen->Pixel(id, 20, 20), 0x0000ffu);

    // Sets the stage before invalidating, so the draw that follows picks the right case, and
    // settles before the screen is read.
    auto redraw = [&](int next, BRect area) {
        stage = next;
        w->Lock();
        v->Invalidate(area);
        w->Unlock();
        w->Settle();
    };
    redraw(1, v->Bounds());
    EXPECT_EQ(screen->Pixel(id, 5, 5), 0xff0000u);
    EXPECT_EQ(screen->Pixel(id, 39, 29), 0xff0000u);

    redraw(2, BRect(0, 0, 9, 9));
    const uint32 blend = screen->Pixel(id, 5, 5);
    // Alpha 128 of 255 puts about half green over the red: red falls to 255 * 127 / 255 = 127 and
    // green rises to 128.
    EXPECT_NEAR(static_cast<int>(blend >> 16), 127, 2) << std::hex << blend; // over red
    EXPECT_NEAR(static_cast<int>((blend >> 8) & 0xff), 128, 2) << std::hex << blend;
    EXPECT_EQ(blend & 0xff, 0u) << std::hex << blend; // no blue from the frame before
    EXPECT_EQ(screen->Pixel(id, 15, 15), 0xff0000u);

    redraw(3, v->Bounds());
    // This update covers the whole view but paints only x 20 to 39, so the blend and the red on
    // the left must be carried over from the shown frame.
    EXPECT_EQ(screen->Pixel(id, 5, 5), blend);
    EXPECT_EQ(screen->Pixel(id, 15, 15), 0xff0000u);
    EXPECT_EQ(screen->Pixel(id, 25, 15), 0xffff00u);

    // Done twice because frames are exchanged: a stale one could stay hidden after a single empty
    // redraw and come up with the next.
    redraw(4, v->Bounds());
    redraw(4, v->Bounds());
    EXPECT_EQ(screen->Pixel(id, 5, 5), blend);
    EXPECT_EQ(screen->Pixel(id, 15, 15), 0xff0000u);
    EXPECT_EQ(screen->Pixel(id, 25, 15), 0xffff00u);

    // The window's own pixels agree with the screen's.
    int32 width = 0, height = 0;
    std::vector<uint8> shown = screen->Pixels(id, &width, &height);
    // The lock keeps the window from drawing while its framebuffer is read.
    w->Lock();
    const uint8* bits = w->FramebufferBits();
    const int32 bytesPerRow = w->FramebufferBytesPerRow();
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            // Compares the three colour bytes and leaves out the fourth. Framebuffer rows are
            // bytesPerRow apart, while the screen copy is packed at width * 4.
            for (int32 c = 0; c < 3; c++) {
                ASSERT_EQ(bits[y * bytesPerRow + x * 4 + c], shown[(y * width + x) * 4 + c])
                    << "at " << x << ", " << y;
            }
        }
    }
    w->Unlock();
}

} // namespace
