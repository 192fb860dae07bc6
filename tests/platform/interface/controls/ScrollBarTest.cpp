// Scroll bars: the value kept within the range, ValueChanged reaching
// subclasses and the target's ScrollTo, and the mouse on arrows, track, thumb
// and wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <SystemTimeControl.h>
#include <View.h>
#include <Window.h>

#include "ControlsTestSupport.h"
#include "tests/support/HeadlessWindowTest.h"

using namespace controls_test;

namespace
{

// Keeps every value it is told of, as the viewer's bars do before redrawing.
class RecordingBar : public BScrollBar
{
public:
    RecordingBar(BRect frame, BView* target, float min, float max, orientation o)
        : BScrollBar(frame, "bar", target, min, max, o)
    {
    }

    void ValueChanged(float value) override { values.push_back(value); }

    std::vector<float> values;
};

// A view whose ScrollTo only records where it was asked to go.
class ScrollTarget : public BView
{
public:
    ScrollTarget() : BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_NONE, B_WILL_DRAW) {}

    void ScrollTo(BPoint where) override { points.push_back(where); }

    std::vector<BPoint> points;
};

TEST(ScrollBarValue, KeptWithinTheRange)
{
    struct Case {
        float min;
        float max;
        float set;
        float expected;
    };
    const Case cases[] = {
        {0, 100, 50, 50},    {0, 100, -5, 0},     {0, 100, 250, 100},
        {10, 20, 15.4f, 15}, {10, 20, 15.6f, 16}, {0, 0, 7, 0},
        {0, 1, 1, 1},        {5, 2, 9, 5}, // inverted: empty at min
        {0, 100, NAN, 0},
    };
    for (const Case& c : cases) {
        BScrollBar bar(BRect(0, 0, 13, 99), "v", nullptr, c.min, c.max, B_VERTICAL);
        bar.SetValue(c.set);
        EXPECT_EQ(bar.Value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
        float min = -1;
        float max = -1;
        bar.GetRange(&min, &max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, std::fmax(c.min, c.max));
    }
}

TEST(ScrollBarValue, ValueChangedSeesEveryChangeAndNoOther)
{
    RecordingBar bar(BRect(0, 0, 13, 99), nullptr, 0, 100, B_VERTICAL);
    bar.SetValue(30);
    bar.SetValue(30);    // no change
    bar.SetValue(500);   // clamped to 100
    bar.SetRange(0, 40); // the value follows the shrinking range
    bar.SetRange(0, 80); // and stays when it grows again
    bar.SetValue(0);
    EXPECT_EQ(bar.values, (std::vector<float>{30, 100, 40, 0}));

    float small = 0;
    float big = 0;
    bar.SetSteps(10, 192);
    bar.GetSteps(&small, &big);
    EXPECT_EQ(small, 10);
    EXPECT_EQ(big, 192);
    bar.SetProportion(0.25f);
    EXPECT_EQ(bar.Proportion(), 0.25f);
}

TEST(ScrollBarValue, DefaultScrollsTheTargetAlongItsAxis)
{
    ScrollTarget target;
    BScrollBar horizontal(BRect(0, 0, 99, 13), "h", &target, 0, 400, B_HORIZONTAL);
    BScrollBar vertical(BRect(0, 0, 13, 99), "v", &target, 0, 300, B_VERTICAL);
    EXPECT_EQ(horizontal.Target(), &target);
    EXPECT_EQ(horizontal.Orientation(), B_HORIZONTAL);
    horizontal.SetValue(120);
    vertical.SetValue(45);
    ASSERT_EQ(target.points.size(), 2u);
    EXPECT_EQ(target.points[0], BPoint(120, 0));
    EXPECT_EQ(target.points[1], BPoint(0, 45));

    // Without a target a change goes nowhere, harmlessly.
    vertical.SetTarget(nullptr);
    vertical.SetValue(46);
    EXPECT_EQ(target.points.size(), 2u);
}

TEST(ScrollBarGeometry, ThumbShowsProportionAndPosition)
{
    // A vertical bar 14 x 214: arrows of 14 at both ends, a track of 186.
    BScrollBar bar(BRect(0, 0, 13, 213), "v", nullptr, 0, 100, B_VERTICAL);
    EXPECT_EQ(bar.DecrementArrowFrame(), BRect(0, 0, 13, 13));
    EXPECT_EQ(bar.IncrementArrowFrame(), BRect(0, 200, 13, 213));
    EXPECT_EQ(bar.TrackFrame(), BRect(0, 14, 13, 199));

    bar.SetProportion(0.5f);
    BRect thumb = bar.ThumbFrame();
    EXPECT_EQ(thumb.Height() + 1, 93);
    EXPECT_EQ(thumb.top, 14);
    bar.SetValue(100);
    EXPECT_EQ(bar.ThumbFrame().bottom, 199);
    bar.SetValue(50);
    EXPECT_NEAR(bar.ThumbFrame().top, 14 + (186 - 93) / 2.0, 1);

    // Tiny proportions keep a thumb that can be grabbed; none without a range.
    bar.SetProportion(0.001f);
    EXPECT_GE(bar.ThumbFrame().Height() + 1, 12);
    bar.SetRange(0, 0);
    EXPECT_FALSE(bar.ThumbFrame().IsValid());

    BScrollBar horizontal(BRect(0, 0, 113, 13), "h", nullptr, 0, 10, B_HORIZONTAL);
    EXPECT_EQ(horizontal.DecrementArrowFrame(), BRect(0, 0, 13, 13));
    EXPECT_EQ(horizontal.IncrementArrowFrame(), BRect(100, 0, 113, 13));
}

class ScrollBarInWindow : public test_support::HeadlessWindowTest<>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        Take(new BWindow(BRect(50, 50, 249, 299), "Bars", B_TITLED_WINDOW, 0));
        // Vertical, 14 x 214 at (10, 10): track from y 24 to 209.
        fBar = new RecordingBar(BRect(10, 10, 23, 223), nullptr, 0, 1000, B_VERTICAL);
        fBar->SetSteps(10, 100);
        fBar->SetProportion(0.2f);
        fWindow->AddChild(fBar);
        ShowWindow();
    }

    void TearDown() override
    {
        set_system_time_offset(0);
        HeadlessWindowTest::TearDown();
    }

    // A point of the bar in window coordinates.
    BPoint At(BPoint inBar) { return inBar + BPoint(10, 10); }

    void Press(BPoint inBar)
    {
        BPoint p = At(inBar);
        fScreen->MouseDown(fId, p.x, p.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    }

    void Release(BPoint inBar)
    {
        BPoint p = At(inBar);
        fScreen->MouseUp(fId, p.x, p.y, system_time());
        Sync();
    }

    float Value()
    {
        fWindow->Lock();
        float value = fBar->Value();
        fWindow->Unlock();
        return value;
    }

    RecordingBar* fBar = nullptr;
};

// The arrows point the way they scroll: for each arrow of a vertical and a
// horizontal bar, the rows (or columns) of its triangle, from the end the
// bar scrolls towards to the other, get wider.
TEST_F(ScrollBarInWindow, ArrowsPointTheWayTheyScroll)
{
    fWindow->Lock();
    BScrollBar* horizontal =
        new BScrollBar(BRect(40, 10, 153, 23), "h", nullptr, 0, 100, B_HORIZONTAL);
    fWindow->AddChild(horizontal);
    fWindow->Unlock();
    Sync();
    const uint32 mark = 0x303030; // the arrows' colour while enabled
    // The marked pixels of each line across the arrow at (left, top), in
    // the order from the arrow's tip side; lines without marks are left out.
    auto widths = [&](int32 left, int32 top, bool rows, bool reversed) {
        std::vector<int> out;
        for (int32 i = 0; i < 14; i++) {
            const int32 line = reversed ? 13 - i : i;
            int count = 0;
            for (int32 j = 0; j < 14; j++) {
                const int32 x = left + (rows ? j : line);
                const int32 y = top + (rows ? line : j);
                count += (fScreen->Pixel(fId, x, y) & 0xffffff) == mark;
            }
            if (count > 0)
                out.push_back(count);
        }
        return out;
    };
    const std::vector<int> triangle = {1, 3, 5, 7};
    EXPECT_EQ(widths(10, 10, true, false), triangle) << "up arrow";
    EXPECT_EQ(widths(10, 210, true, true), triangle) << "down arrow";
    EXPECT_EQ(widths(40, 10, false, false), triangle) << "left arrow";
    EXPECT_EQ(widths(140, 10, false, true), triangle) << "right arrow";
}

TEST_F(ScrollBarInWindow, ArrowsStepAndTrackPages)
{
    fWindow->Lock();
    fBar->SetValue(500);
    BRect thumb = fBar->ThumbFrame();
    fWindow->Unlock();

    struct Step {
        BPoint where;
        float expected;
    };
    const Step steps[] = {
        {BPoint(7, 7), 490},                // up arrow
        {BPoint(7, 207), 500},              // down arrow
        {BPoint(7, thumb.bottom + 5), 600}, // track below the thumb
        {BPoint(7, 25), 500},               // track above the thumb
    };
    for (const Step& s : steps) {
        Press(s.where);
        Release(s.where);
        EXPECT_EQ(Value(), s.expected) << "at " << s.where.x << "," << s.where.y;
    }
}

TEST_F(ScrollBarInWindow, DraggingTheThumbFollowsThePointer)
{
    fWindow->Lock();
    BRect thumb = fBar->ThumbFrame();
    BRect track = fBar->TrackFrame();
    fWindow->Unlock();
    float travel = track.Height() + 1 - (thumb.Height() + 1);
    BPoint grab(7, thumb.top + 3);

    Press(grab);
    BPoint to = At(BPoint(7, grab.y + travel / 2));
    fScreen->MouseMoved(fId, to.x, to.y, B_PRIMARY_MOUSE_BUTTON, system_time());
    Sync();
    EXPECT_NEAR(Value(), 500, 6);

    // Beyond the end of the track, and outside the bar: held at the maximum.
    fScreen->MouseMoved(fId, 150, 290, B_PRIMARY_MOUSE_BUTTON, system_time());
    Sync();
    EXPECT_EQ(Value(), 1000);
    Release(BPoint(140, 280));
    EXPECT_EQ(fBar->values.back(), 1000);

    // Moves after the release do nothing.
    fScreen->MouseMoved(fId, to.x, to.y, 0, system_time());
    Sync();
    EXPECT_EQ(Value(), 1000);
}

TEST_F(ScrollBarInWindow, HeldArrowRepeatsUntilReleased)
{
    Press(BPoint(7, 207));
    Sync();
    EXPECT_EQ(Value(), 10);
    // Time passes while the button is held: the step repeats.
    set_system_time_offset(system_time_offset() + 2000000);
    EXPECT_TRUE(WaitUntil([&] { return Value() >= 20; }));
    Release(BPoint(7, 207));
    float released = Value();
    set_system_time_offset(system_time_offset() + 2000000);
    Sync();
    EXPECT_EQ(Value(), released);
}

TEST_F(ScrollBarInWindow, WheelStepsAndEmptyRangeIgnoresTheMouse)
{
    // The wheel turns what is under the pointer.
    BPoint p = At(BPoint(7, 100));
    fScreen->MouseMoved(fId, p.x, p.y, 0, system_time());
    fScreen->Wheel(fId, 0, 3, system_time());
    Sync();
    EXPECT_EQ(Value(), 30);
    fScreen->Wheel(fId, 0, -1, system_time());
    Sync();
    EXPECT_EQ(Value(), 20);

    fWindow->Lock();
    fBar->SetRange(0, 0);
    fWindow->Unlock();
    Press(BPoint(7, 207));
    Release(BPoint(7, 207));
    EXPECT_EQ(Value(), 0);
}

} // namespace
