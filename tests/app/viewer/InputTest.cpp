// Keys, the mouse wheel and scrolling: the key map with its modifiers, the
// Command combinations that act exactly once, the fresh-press rule at the
// edges (timed with the times the inputs carry), the wheel and the scrolled flag.
#include <gtest/gtest.h>

#include <algorithm>

#include <InterfaceDefs.h>
#include <ScrollBar.h>
#include <SystemTimeControl.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"

using namespace viewer_test;

namespace
{

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHost = std::make_unique<Host>();
        fHost->Locked([] {
            gPrefs.fEnablePreload = false;
            gPrefs.fDisplayOption = kDispOptDontFit;
        });
        fHost->SetViewerSize(400, 300);
    }

    void TearDown() override
    {
        fHost.reset();
        set_system_time_offset(0);
    }

    // Five images of the given size: 0.png .. 4.png.
    void Folder(int width, int height)
    {
        for (int i = 0; i < 5; i++)
            write_png(fFolder / (std::to_string(i) + ".png"), width, height, 0x202020 * (i + 1));
    }

    uint32 Position()
    {
        uint32 index = 0;
        fHost->Locked([&] { index = fHost->Viewer()->Index(); });
        return index;
    }

    float Value(bool vertical)
    {
        float value = 0;
        fHost->Locked([&] {
            value = vertical ? fHost->Viewer()->ScrollBarV()->Value()
                             : fHost->Viewer()->ScrollBarH()->Value();
        });
        return value;
    }

    // The time of an input `after` microseconds after the previous one. The
    // viewer times the rhythm with the time each input carries, so the time
    // the test itself takes between two inputs (long on a busy machine or
    // under a sanitizer) does not add to the interval. The clock is moved on
    // to that time when it is behind: no input is later than the clock.
    bigtime_t InputAfter(bigtime_t after)
    {
        const bigtime_t now = system_time();
        fInputTime = fInputTime == 0 ? now + after : fInputTime + after;
        if (fInputTime > now)
            set_system_time_offset(system_time_offset() + (fInputTime - now));
        return fInputTime;
    }

    // After a step onto another image the inputs go on from the clock: one
    // that happened before the image was shown would be a stale one, which
    // the viewer drops.
    void AfterStep() { fInputTime = std::max(fInputTime, system_time()); }

    // A key-down `after` microseconds after the previous input: a press of
    // its own (repeat 0) or the key's repeat-th automatic repeat.
    void PressAfter(bigtime_t after, uint8 key, int32 repeat = 0)
    {
        const uint32 before = Position();
        fHost->KeyDown(key, repeat, InputAfter(after));
        fHost->Sync();
        if (Position() != before)
            AfterStep();
    }

    // A turn of the wheel `after` microseconds after the previous input.
    void WheelAfter(bigtime_t after, float dy)
    {
        const uint32 before = Position();
        fHost->Wheel(dy, InputAfter(after));
        fHost->Sync();
        if (Position() != before)
            AfterStep();
    }

    // Down pressed (repeat 0) or repeated, each step after its pause, with
    // the vertical bar's value and the position it leaves.
    struct DownStep {
        bigtime_t after;
        int32 repeat;
        float value;
        uint32 position;
        const char* what;
    };
    template <size_t N> void PressDown(const DownStep (&steps)[N])
    {
        for (const DownStep& step : steps) {
            SCOPED_TRACE(step.what);
            PressAfter(step.after, kKeyDown, step.repeat);
            EXPECT_EQ(Position(), step.position);
            EXPECT_EQ(Value(true), step.value);
        }
    }

    bigtime_t fInputTime = 0;

    TempFolder fFolder;
    std::unique_ptr<Host> fHost;
};

} // namespace

TEST_F(InputTest, KeyMapWithModifiers)
{
    Folder(100, 60);
    enum { kFirst = 100, kLast = 101 };
    struct Case {
        uint8 key;
        uint32 modifiers;
        int move; // relative, or kFirst / kLast
        bool fullScreen;
        const char* what;
    } cases[] = {
        {kKeySpace, 0, +1, false, "Space"},
        {kKeySpace, B_SHIFT_KEY, 0, false, "Shift + Space does nothing"},
        {kKeySpace, B_COMMAND_KEY, 0, false, "Command + Space does nothing"},
        {kKeyBackspace, 0, -1, false, "Backspace"},
        {kKeyHome, 0, kFirst, false, "Home"},
        {kKeyEnd, 0, kLast, false, "End"},
        {kKeyEnd, B_OPTION_KEY, 0, false, "Option + End does nothing"},
        {kKeyDown, 0, +1, false, "Down with no bar steps"},
        {kKeyPageDown, 0, +1, false, "Page Down with no bar steps"},
        {kKeyUp, 0, -1, false, "Up with no bar steps back"},
        {kKeyPageUp, 0, -1, false, "Page Up"},
        {kKeyRight, 0, +1, false, "Right"},
        {kKeyLeft, 0, -1, false, "Left"},
        {kKeyRight, B_COMMAND_KEY, +1, false, "Command + Right, once"},
        {kKeyLeft, B_COMMAND_KEY, -1, false, "Command + Left, once"},
        {kKeyDown, B_COMMAND_KEY, +1, false, "Command + Down"},
        {kKeyPageUp, B_COMMAND_KEY, -1, false, "Command + Page Up"},
        {kKeyPageDown, B_COMMAND_KEY, +1, false, "Command + Page Down"},
        {kKeyUp, B_COMMAND_KEY, -1, false, "Command + Up"},
        {kKeyRight, B_SHIFT_KEY, 0, false, "Shift + Right does nothing"},
        {kKeyRight, B_CONTROL_KEY, 0, false, "Control + Right does nothing"},
        {kKeyRight, B_COMMAND_KEY | B_SHIFT_KEY, 0, false, "Shift + Command + Right"},
        {kKeyEnter, 0, 0, true, "Enter"},
        {kKeyEnter, B_CONTROL_KEY, 0, true, "Control + Enter"},
        {kKeyEnter, B_COMMAND_KEY, 0, false, "Command + Enter does nothing"},
        {kKeyEscape, 0, 0, false, "Escape outside full screen does nothing"},
        {kKeyF5, 0, 0, true, "F5"},
        {kKeyF5, B_SHIFT_KEY, 0, false, "Shift + F5 does nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fHost->Open(fFolder / "2.png");
        fHost->Press(c.key, c.modifiers);
        fHost->Sync();
        int expected = c.move == kFirst ? 0 : c.move == kLast ? 4 : 2 + c.move;
        EXPECT_EQ(Position(), static_cast<uint32>(expected));
        EXPECT_EQ(fHost->Title(), std::to_string(expected) + ".png - Morvalen");
        bool full = false;
        fHost->Locked([&] { full = fHost->Viewer()->IsFullScreen(); });
        EXPECT_EQ(full, c.fullScreen);
        if (full) {
            fHost->Press(kKeyEscape);
            fHost->Sync();
            fHost->Locked([&] { full = fHost->Viewer()->IsFullScreen(); });
            EXPECT_FALSE(full) << "Escape leaves full screen";
        }
    }
}

TEST_F(InputTest, LettersMinimiseWithAnyModifier)
{
    Folder(100, 60);
    fHost->Open(fFolder / "0.png");
    for (uint32 modifiers : {0u, static_cast<uint32>(B_SHIFT_KEY)}) {
        fHost->Locked([&] { fHost->Window()->Minimize(false); });
        fHost->Press(kKeyH, modifiers);
        fHost->Sync();
        bool minimised = false;
        fHost->Locked([&] { minimised = fHost->Window()->IsMinimized(); });
        EXPECT_TRUE(minimised) << modifiers;
    }
}

TEST_F(InputTest, HeldDownScrollsAndStepsOnlyOnAFreshPress)
{
    // 300 x 900 in an area of 400 x 286: a vertical bar of range 614, steps
    // of 142.
    Folder(300, 900);
    fHost->Open(fFolder / "1.png");
    const DownStep steps[] = {
        {0, 0, 142, 1, "the first press on an image is fresh, and scrolls"},
        {30000, 1, 284, 1, "repeats at 30 ms scroll on"},
        {30000, 2, 426, 1, ""},
        {30000, 3, 568, 1, ""},
        {30000, 4, 614, 1, "the bottom"},
        {30000, 5, 614, 1, "a repeat at the bottom does not step"},
        {120000, 0, 614, 1, "a press 120 ms later is not markedly slower than the rhythm"},
        {450000, 0, 0, 2, "after a pause of more than 0.4 s the press steps on"},
    };
    PressDown(steps);
}

TEST_F(InputTest, AKeyRepeatIsNeverAFreshPress)
{
    // 300 x 400 in an area of 400 x 286: one press reaches the bottom (114).
    // The keyboard's repeat delay (660 ms on an X server) is longer than the
    // pause after which a press is fresh, and so may be any repeat of a key
    // held behind a slow operation; held, the key stays on its image.
    Folder(300, 400);
    fHost->Open(fFolder / "1.png");
    const DownStep steps[] = {
        {0, 0, 114, 1, "the press scrolls to the bottom"},
        {660000, 1, 114, 1, "the first repeat after the repeat delay does not step"},
        {40000, 2, 114, 1, "nor do the next"},
        {900000, 3, 114, 1, "nor a late one"},
        {450000, 0, 0, 2, "a new press after a pause steps on"},
    };
    PressDown(steps);
}

TEST_F(InputTest, PressMarkedlySlowerThanTheRhythmIsFresh)
{
    Folder(300, 900);
    fHost->Open(fFolder / "1.png");
    for (int i = 0; i < 5; i++)
        PressAfter(30000, kKeyDown, i + 1);
    ASSERT_EQ(Value(true), 614);
    // The running average becomes (30 + 140) / 2 = 85 ms; 140 > 85 + 50.
    PressAfter(140000, kKeyDown);
    EXPECT_EQ(Position(), 2u);
}

TEST_F(InputTest, APressIsTimedByWhenItHappenedNotByWhenItIsHandled)
{
    Folder(300, 900);
    fHost->Open(fFolder / "1.png");
    for (int i = 0; i < 5; i++)
        PressAfter(30000, kKeyDown, i + 1);
    ASSERT_EQ(Value(true), 614);
    // Pressed 60 ms after the last repeat, in the rhythm, but handled half a
    // second later behind a busy machine: still not fresh, the image stays.
    const bigtime_t when = InputAfter(60000);
    set_system_time_offset(system_time_offset() + 500000);
    fHost->KeyDown(kKeyDown, 0, when);
    fHost->Sync();
    EXPECT_EQ(Position(), 1u);
    EXPECT_EQ(Value(true), 614);
}

TEST_F(InputTest, HeldUpStopsAtTheTopOfAScrolledImage)
{
    Folder(300, 900);
    fHost->Open(fFolder / "1.png");
    EXPECT_FALSE(fHost->Viewer()->IsScrolled());
    PressAfter(0, kKeyDown);
    EXPECT_TRUE(fHost->Viewer()->IsScrolled());
    PressAfter(30000, kKeyUp);
    EXPECT_EQ(Value(true), 0);
    PressAfter(30000, kKeyUp, 1);
    EXPECT_EQ(Position(), 1u) << "a held Up does not leave a scrolled image";
    PressAfter(450000, kKeyUp);
    EXPECT_EQ(Position(), 0u) << "a fresh press does";
    EXPECT_FALSE(fHost->Viewer()->IsScrolled()) << "cleared when an image becomes current";
}

TEST_F(InputTest, HeldDownOnImagesThatFitStepsWithEveryRepeat)
{
    Folder(100, 60);
    fHost->Open(fFolder / "0.png");
    for (uint32 expected = 1; expected <= 4; expected++) {
        PressAfter(30000, kKeyDown, static_cast<int32>(expected));
        EXPECT_EQ(Position(), expected);
    }
}

TEST_F(InputTest, CommandRightStepsEvenWhenTheBarCouldScroll)
{
    Folder(900, 100);
    fHost->Open(fFolder / "1.png");
    ASSERT_EQ(Value(false), 0);
    fHost->Press(kKeyRight, B_COMMAND_KEY);
    fHost->Sync();
    EXPECT_EQ(Position(), 2u);
    EXPECT_EQ(Value(false), 0);
}

TEST_F(InputTest, WheelScrollsSidewaysOnAWideImageAndStepsAtTheEdge)
{
    // 800 x 200: only a horizontal bar, range 800 - 400 + ... = 414 pixels.
    Folder(800, 200);
    fHost->Open(fFolder / "1.png");
    float max = 0, min = 0;
    fHost->Locked([&] { fHost->Viewer()->ScrollBarH()->GetRange(&min, &max); });
    ASSERT_EQ(max, 799 - 399);
    WheelAfter(0, 1);
    EXPECT_EQ(Value(false), 199) << "half the visible width";
    WheelAfter(30000, -1);
    EXPECT_EQ(Value(false), 0);
    for (int i = 0; i < 3; i++)
        WheelAfter(30000, 1);
    EXPECT_EQ(Value(false), max);
    EXPECT_EQ(Position(), 1u) << "repeated turns stop at the edge";
    WheelAfter(450000, 1);
    EXPECT_EQ(Position(), 2u) << "a fresh turn at the edge steps on";

    // A wheel message without a vertical delta is ignored.
    fHost->Post(B_MOUSE_WHEEL_CHANGED);
    fHost->Sync();
    EXPECT_EQ(Position(), 2u);
}

TEST_F(InputTest, WheelOnATallImageScrollsVertically)
{
    Folder(300, 900);
    fHost->Open(fFolder / "1.png");
    WheelAfter(0, 3);
    EXPECT_EQ(Value(true), 142) << "one message is one step, whatever its delta";
    WheelAfter(30000, -0.5f);
    EXPECT_EQ(Value(true), 0);
}
