// The base window and view: placement on the screen, the close box that
// hides, Appear, the language-changed notice, and the classification of mouse
// presses into clicks, double clicks and drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <OS.h>
#include <headless/HeadlessDisplay.h>

#include "toolkit/GUIBase.h"
#include "toolkit/LanguageChangedFilter.h"
#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/Watchdog.h"

namespace
{

// Drives a TBasicWindow and its TBasicView children on a headless screen and checks how they
// answer. The subclasses override the toolkit's hooks to write one text entry per call into the
// Journal of the fixture, so a notice or a gesture becomes a list of strings to compare. Input is
// posted to the window or injected through fScreen and handled in the window's own thread, so a
// test synchronises with the window before it reads the outcome. A test that quits the window
// itself also clears fWindow, because Quit deletes the object.
constexpr char kTitle[] = "Base";

// What the hooks of the window and its views were called with, in order.
class Journal
{
public:
    void Add(const std::string& entry)
    {
        // Hooks add entries from the window's thread while the test takes them from its own.
        std::lock_guard<std::mutex> guard(fLock);
        fEntries.push_back(entry);
    }
    // Swapping with an empty vector hands over the entries and clears the journal in one locked
    // step, so each call returns only what was added since the last one.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(fLock);
        std::vector<std::string> entries;
        entries.swap(fEntries);
        return entries;
    }

private:
    std::mutex fLock;
    std::vector<std::string> fEntries;
};

std::string at(const char* hook, BPoint where)
{
    // The casts drop any fraction: (13, 22) after "left-drag" gives "left-drag 13,22".
    return std::string(hook) + " " + std::to_string(static_cast<int>(where.x)) + "," +
           std::to_string(static_cast<int>(where.y));
}

class GestureView : public TBasicView
{
public:
    GestureView(BRect frame, const char* name, Journal* journal)
        : TBasicView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fJournal(journal)
    {
    }

    void AttachedToWindow() override
    {
        // Window() is null until the view is attached, so the filter cannot be installed in the
        // constructor. The window owns the filter, which reaches this view through the messenger.
        Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
    }
    void LanguageChanged() override { fJournal->Add(std::string("language ") + Name()); }

    void MouseClickLeftDouble(BPoint p) override { fJournal->Add(at("left-double", p)); }
    void MouseClickLeftSingle(BPoint p) override { fJournal->Add(at("left-single", p)); }
    void MouseClickRightDouble(BPoint p) override { fJournal->Add(at("right-double", p)); }
    void MouseClickRightSingle(BPoint p) override { fJournal->Add(at("right-single", p)); }
    void MouseDownLeft(BPoint p) override { fJournal->Add(at("left-down", p)); }
    void MouseDownRight(BPoint p) override { fJournal->Add(at("right-down", p)); }
    void MouseDragLeft(BPoint p) override { fJournal->Add(at("left-drag", p)); }
    void MouseDragRight(BPoint p) override { fJournal->Add(at("right-drag", p)); }

private:
    // Not owned: the window and its views write to the same journal, which must outlive them.
    Journal* fJournal;
};

class BaseWindow : public TBasicWindow
{
public:
    BaseWindow(BRect frame, Journal* journal)
        : TBasicWindow(frame, kTitle, B_TITLED_WINDOW, 0), fJournal(journal)
    {
    }
    void LanguageChanged() override { fJournal->Add("language window"); }

private:
    Journal* fJournal;
};

class BaseWindowTest : public test_support::HeadlessWindowTest<BaseWindow>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        // The expected placements are computed from this size; 1024 by 768 pixels have the bounds
        // (0, 0, 1023, 767).
        fScreen->SetScreenSize(1024, 768);
    }

    // A window of bounds (0, 0, width - 1, height - 1) at (100, 100).
    void Make(float width, float height)
    {
        // BRect includes its right and bottom edges, hence the - 1: a width of 200 runs from 100
        // to 299 and Width() is 199. This Take is the inherited one, not the journal's.
        Take(new BaseWindow(BRect(100, 100, 100 + width - 1, 100 + height - 1), &fJournal));
    }

    bool Hidden()
    {
        fWindow->Lock();
        const bool hidden = fWindow->IsHidden();
        fWindow->Unlock();
        return hidden;
    }

    Journal fJournal;
};

struct PlacementCase {
    const char* what;
    float width, height; // of the window, in pixels
    BPoint asked;
    // Expected both as the return value and as the left top of the frame.
    BPoint placed;
};

// Screen (0, 0, 1023, 767); the margin is 5 pixels at the right and bottom.
TEST_F(BaseWindowTest, IntelligentMoveToKeepsTheWindowOnTheScreen)
{
    // For 200 by 100 pixels the largest left is 1023 - 199 - 5 = 819 and the largest top 767 - 99
    // - 5 = 663. For 2000 by 1000 both limits are negative, and the left top corner stays at 0
    // instead.
    const PlacementCase cases[] = {
        {"inside", 200, 100, BPoint(100, 100), BPoint(100, 100)},
        {"right edge exactly at the margin", 200, 100, BPoint(819, 100), BPoint(819, 100)},
        {"one pixel further", 200, 100, BPoint(820, 100), BPoint(819, 100)},
        {"bottom edge exactly at the margin", 200, 100, BPoint(10, 663), BPoint(10, 663)},
        {"past the bottom right", 200, 100, BPoint(2000, 2000), BPoint(819, 663)},
        {"negative coordinates", 200, 100, BPoint(-10, -20), BPoint(0, 0)},
        {"wider and taller than the screen", 2000, 1000, BPoint(50, 50), BPoint(0, 0)},
    };
    for (const PlacementCase& c : cases) {
        Make(c.width, c.height);
        fWindow->Lock();
        const BPoint placed = fWindow->IntelligentMoveTo(c.asked);
        const BRect frame = fWindow->Frame();
        fWindow->Unlock();
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_EQ(frame.LeftTop(), c.placed) << c.what;
        // Quit needs the lock and deletes the window, so no Unlock follows; the next case makes a
        // new window.
        fWindow->Lock();
        fWindow->Quit();
        fWindow = nullptr;
    }
}

TEST_F(BaseWindowTest, IntelligentCenteringIsNotClamped)
{
    Make(200, 100);
    fWindow->Lock();
    EXPECT_EQ(fWindow->IntelligentCentering(), BPoint((1023 - 199) * 0.5f, (767 - 99) * 0.5f));
    EXPECT_EQ(fWindow->Frame().LeftTop(), BPoint(412, 334));
    // ResizeTo takes the extent, one less than the pixels: (1023 - 1999) / 2 = -488 and (767 -
    // 999) / 2 = -116. The negative result is kept, unlike in IntelligentMoveTo.
    fWindow->ResizeTo(1999, 999);
    EXPECT_EQ(fWindow->IntelligentCentering(), BPoint(-488, -116));
    fWindow->Unlock();
}

TEST_F(BaseWindowTest, CloseBoxHidesAndAppearBringsTheWindowBack)
{
    Make(200, 100);
    ShowWindow();
    ASSERT_FALSE(Hidden());

    fScreen->UserClose(fId);
    ASSERT_TRUE(fBarrier.Through());
    // The messenger is asked because fWindow would dangle if the window had quit; the pointer is
    // cleared before FAIL leaves the test.
    if (!fMessenger.IsValid()) {
        fWindow = nullptr;
        FAIL() << "the close box quit the window";
    }
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(fScreen->State(fId).shown);

    // Closing again while hidden changes nothing (a nested Hide would need
    // two Show calls to undo).
    fScreen->UserClose(fId);
    // The second close must be handled before Appear, or it could hide the window again
    // afterwards.
    Sync();
    fWindow->Lock();
    fWindow->Appear();
    fWindow->Unlock();
    Sync();
    EXPECT_FALSE(Hidden());
    EXPECT_TRUE(fScreen->State(fId).shown);

    // Appear on a shown window brings it to the front.
    fWindow->Lock();
    // Deactivated first, so that the active state checked below must come from Appear.
    fWindow->Activate(false);
    fWindow->Appear();
    fWindow->Unlock();
    Sync();
    EXPECT_TRUE(fScreen->State(fId).active);
    EXPECT_FALSE(Hidden());
}

// When the application quits it asks each window directly, with no message
// being handled: the window agrees at once, hidden or not.
TEST_F(BaseWindowTest, QuitRequestedOutsideTheLoopAgrees)
{
    Make(200, 100);
    ShowWindow();
    fWindow->Lock();
    EXPECT_TRUE(fWindow->QuitRequested());
    // Agreeing must not hide the window as the close box does.
    EXPECT_FALSE(fWindow->IsHidden());
    fWindow->Hide();
    EXPECT_TRUE(fWindow->QuitRequested());
    fWindow->Quit();
    fWindow = nullptr;
}

TEST_F(BaseWindowTest, LanguageChangedReachesTheWindowAndEachViewOnce)
{
    Make(300, 200);
    // Attaching runs AttachedToWindow, so both filters are in place before the notice is posted.
    fWindow->AddChild(new GestureView(BRect(0, 0, 99, 99), "first", &fJournal));
    fWindow->AddChild(new GestureView(BRect(100, 0, 199, 99), "second", &fJournal));
    ShowWindow();

    ASSERT_EQ(fWindow->PostMessage(B_LANGUAGE_CHANGED), B_OK);
    Sync();
    Sync(); // the forwarded copies were queued behind the first barrier
    std::vector<std::string> seen = fJournal.Take();
    // The order of arrival is left open, but sorting keeps duplicates, so a second delivery to
    // anyone would still fail.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"language first", "language second", "language window"}));
}

// One step of a gesture injected through the screen: press (with buttons and
// click count), move (with buttons) or release, at a point of the window.
struct Step {
    enum Kind { Down, Move, Up } kind;
    float x, y;
    // A bit mask: 1 is left, 2 right, 3 both and 4 the middle button.
    int32 buttons = 0;
    int32 clicks = 0;
};

struct GestureCase {
    const char* what;
    std::vector<Step> steps;
    // The exact calls in order; empty when no hook may run.
    std::vector<std::string> hooks;
};

TEST_F(BaseWindowTest, MousePressesAreClassified)
{
    using S = Step;
    // The second press of a double click reports the double at once, with no further down or
    // single. The drag limit is a distance: from (10, 20) to (13, 21) is sqrt(9 + 1), still a
    // click, while (13, 22) is sqrt(9 + 4) and a drag. After a drag the release reports nothing.
    const GestureCase cases[] = {
        {"left click",
         {{S::Down, 10, 20, 1, 1}, {S::Up, 11, 21}},
         {"left-down 10,20", "left-single 11,21"}},
        {"right click",
         {{S::Down, 10, 20, 2, 1}, {S::Up, 10, 20}},
         {"right-down 10,20", "right-single 10,20"}},
        {"left double click",
         {{S::Down, 10, 20, 1, 1}, {S::Up, 10, 20}, {S::Down, 10, 20, 1, 2}, {S::Up, 10, 20}},
         {"left-down 10,20", "left-single 10,20", "left-double 10,20"}},
        {"right double click",
         {{S::Down, 10, 20, 2, 1}, {S::Up, 10, 20}, {S::Down, 10, 20, 2, 2}, {S::Up, 10, 20}},
         {"right-down 10,20", "right-single 10,20", "right-double 10,20"}},
        {"third click ignored, fourth is a first",
         {{S::Down, 10, 20, 1, 3}, {S::Up, 10, 20}, {S::Down, 10, 20, 1, 4}, {S::Up, 10, 20}},
         {"left-down 10,20", "left-single 10,20"}},
        {"both buttons, then the middle one, then a left click",
         {{S::Down, 10, 20, 3, 1},
          {S::Move, 40, 40, 3},
          {S::Up, 40, 40},
          {S::Down, 10, 20, 4, 1},
          {S::Up, 10, 20},
          {S::Down, 30, 30, 1, 1},
          {S::Up, 30, 30}},
         {"left-down 30,30", "left-single 30,30"}},
        {"moving exactly sqrt(10) is no drag",
         {{S::Down, 10, 20, 1, 1}, {S::Move, 13, 21, 1}, {S::Up, 13, 21}},
         {"left-down 10,20", "left-single 13,21"}},
        {"further is a drag, reported once, and no click",
         {{S::Down, 10, 20, 1, 1}, {S::Move, 13, 22, 1}, {S::Move, 30, 40, 1}, {S::Up, 30, 40}},
         {"left-down 10,20", "left-drag 13,22"}},
        {"right drag",
         {{S::Down, 50, 50, 2, 1}, {S::Move, 50, 60, 2}, {S::Up, 50, 60}},
         {"right-down 50,50", "right-drag 50,60"}},
        {"a release without a press", {{S::Up, 10, 20}}, {}},
        {"moves without a press", {{S::Move, 10, 20, 0}, {S::Move, 80, 80, 0}}, {}},
    };

    Make(200, 150);
    // One view serves all cases, so state left over from one gesture would show in the next. It
    // fills the window from (0, 0), so window and view coordinates agree.
    fWindow->AddChild(new GestureView(BRect(0, 0, 199, 149), "pad", &fJournal));
    ShowWindow();
    bigtime_t when = system_time();
    for (const GestureCase& c : cases) {
        for (const Step& s : c.steps) {
            // Each step is 1000 microseconds after the last, so time always advances; the click
            // count comes from the step itself.
            when += 1000;
            switch (s.kind) {
            case Step::Down:
                fScreen->MouseDown(fId, s.x, s.y, s.buttons, s.clicks, when);
                break;
            case Step::Move:
                fScreen->MouseMoved(fId, s.x, s.y, s.buttons, when);
                break;
            case Step::Up:
                fScreen->MouseUp(fId, s.x, s.y, when);
                break;
            }
        }
        // All steps of the case must be handled before the journal is taken, or late entries would
        // count for the next case.
        Sync();
        EXPECT_EQ(fJournal.Take(), c.hooks) << c.what;
    }
}

} // namespace
