// Buttons, string views and boxes in a headless window: what they send, how
// they answer the mouse and the keyboard, and what they look like.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <Box.h>
#include <Button.h>
#include <Control.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include "ControlsTestSupport.h"
#include "tests/support/HeadlessWindowTest.h"

using namespace controls_test;

namespace
{

// Puts real controls on a grey panel in a headless window, works them by mouse, keyboard or direct
// calls, and then checks the messages sent and the pixels drawn. A click runs from the screen to
// the window's thread and the control, whose message goes to its target: the window, which passes
// it on to the Recorder, or the Recorder itself. The tests change controls only with the window
// locked, and sync before they read results. The archive and value tests at the end need no window
// and work on unattached objects.
constexpr uint32 kMsgClick = 'clik';
// 216 is 0xd8, so bare panel reads as 0xd8d8d8 in the pixel checks.
constexpr rgb_color kPanel = {216, 216, 216, 255};

// A window that keeps what reaches its own MessageReceived.
class RecordingWindow : public BWindow
{
public:
    RecordingWindow(BRect frame, const char* title, Recorder* into)
        : BWindow(frame, title, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS), fInto(into)
    {
    }

    // Passes on only kMsgClick. A control with another message has to be aimed at the recorder
    // directly, or a test would wait for it in vain.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgClick) {
            // The message being handled belongs to the window's looper, so a copy is what gets
            // posted.
            BMessage copy(*message);
            fInto->PostMessage(&copy);
            return;
        }
        BWindow::MessageReceived(message);
    }

private:
    // Not owned: the fixture quits it, after the window.
    Recorder* fInto;
};

// The panel starts at the window's origin, so the frame of a control in it can be used as window
// coordinates for clicks and pixels without converting.
class ControlsInWindow : public test_support::HeadlessWindowTest<RecordingWindow>
{
protected:
    void SetUp() override
    {
        // Comes first, since the base class provides the screen used in the next line.
        HeadlessWindowTest::SetUp();
        fScreen->SetScreenSize(800, 600);
        fRecorder = new Recorder();
        fRecorder->Run();
        Take(new RecordingWindow(BRect(100, 100, 399, 249), "Controls", fRecorder));
        // Exactly the size of the window's inside: 100 to 399 is 300 wide and 100 to 249 is 150
        // high, thus 0 to 299 and 0 to 149.
        fPanel = new BView(BRect(0, 0, 299, 149), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        fPanel->SetViewColor(kPanel);
        fWindow->AddChild(fPanel);
    }

    void TearDown() override
    {
        // The window goes before the recorder, because its thread may still post to the recorder
        // through fInto.
        HeadlessWindowTest::TearDown();
        fRecorder->Lock();
        fRecorder->Quit();
    }

    // Adds a view to the panel (before Show, or with the window locked).
    template <typename T> T* Add(T* view)
    {
        fWindow->Lock();
        fPanel->AddChild(view);
        fWindow->Unlock();
        return view;
    }

    void Show() { ShowWindow(); }

    void Click(BPoint where)
    {
        // Press and release are queued together; Sync() then waits for the window's thread, so
        // that the control's state can be checked on return.
        fScreen->MouseDown(fId, where.x, where.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
        fScreen->MouseUp(fId, where.x, where.y, system_time());
        Sync();
    }

    uint32 Pixel(float x, float y)
    {
        return fScreen->Pixel(fId, static_cast<int32>(x), static_cast<int32>(y));
    }

    // Runs code on the window with it locked, then lets it redraw.
    template <typename F> void Locked(F&& f)
    {
        fWindow->Lock();
        f();
        fWindow->Unlock();
        // Has to follow Unlock(): the window's thread needs the lock to redraw, and waiting for it
        // with the lock held would get nowhere.
        Sync();
    }

    Recorder* fRecorder = nullptr;
    BView* fPanel = nullptr;
};

// Floored to whole pixels: the frame (10, 10, 89, 33) gives (49, 21) from 49.5 and 21.5.
BPoint Centre(BRect r)
{
    return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

// No target is set, so the message has to arrive by way of the window. It carries the time and the
// button as "when" and "source", and the button is off again after the click.
TEST_F(ControlsInWindow, ClickedButtonSendsItsMessageToItsWindowByDefault)
{
    auto* button = Add(new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kMsgClick)));
    Show();
    Click(Centre(button->Frame()));

    BMessage got;
    ASSERT_TRUE(fRecorder->WaitFor(kMsgClick, &got));
    int64 when = 0;
    EXPECT_EQ(got.FindInt64("when", &when), B_OK);
    EXPECT_GT(when, 0);
    void* source = nullptr;
    EXPECT_EQ(got.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, static_cast<void*>(button));
    EXPECT_EQ(button->Value(), B_CONTROL_OFF);
}

TEST_F(ControlsInWindow, ButtonTargetAndReleaseOutside)
{
    auto* button = Add(new BButton(BRect(10, 10, 89, 33), "go", "Go", new BMessage(kMsgClick)));
    Show();
    Locked([&] { button->SetTarget(fRecorder); });
    BPoint inside = Centre(button->Frame());

    // Pressed, dragged off and released outside: nothing is sent, and the
    // button is drawn pressed only while the pointer is over it.
    fScreen->MouseDown(fId, inside.x, inside.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    Sync();
    EXPECT_EQ(button->Value(), B_CONTROL_ON);
    // The point (200, 120) is well outside the button, which ends at (89, 33). The mouse button is
    // still held, so this is a drag and not yet a release.
    fScreen->MouseMoved(fId, 200, 120, B_PRIMARY_MOUSE_BUTTON, system_time());
    Sync();
    EXPECT_EQ(button->Value(), B_CONTROL_OFF);
    fScreen->MouseUp(fId, 200, 120, system_time());
    Sync();
    EXPECT_EQ(fRecorder->CountOf(kMsgClick), 0);

    // A click now goes to the explicit target.
    Click(inside);
    EXPECT_TRUE(fRecorder->WaitFor(kMsgClick));
}

// The click, the focus and the key are each tried on the disabled button. The same click is
// repeated once it is enabled, which shows that the silence before was not just a click that
// missed.
TEST_F(ControlsInWindow, DisabledButtonIgnoresClicksAndKeys)
{
    auto* button = Add(new BButton(BRect(10, 10, 89, 33), "no", "No", new BMessage(kMsgClick)));
    Show();
    Locked([&] {
        button->SetEnabled(false);
        button->MakeFocus(true);
    });
    EXPECT_FALSE(button->IsFocus());
    Click(Centre(button->Frame()));
    // Calls the button's handler directly, as a button without the focus would not get the key
    // through the window.
    Locked([&] { button->KeyDown("\n", 1); });
    EXPECT_EQ(button->Value(), B_CONTROL_OFF);
    EXPECT_EQ(fRecorder->CountOf(kMsgClick), 0);

    Locked([&] { button->SetEnabled(true); });
    Click(Centre(button->Frame()));
    EXPECT_TRUE(fRecorder->WaitFor(kMsgClick));
}

TEST_F(ControlsInWindow, PressedDisabledAndDefaultButtonsLookDifferent)
{
    BRect frame(20, 20, 119, 45);
    // An empty label keeps the centre of the face free of text, so the pixel there shows the
    // face's own colour.
    auto* button = Add(new BButton(frame, "look", "", new BMessage(kMsgClick)));
    Show();
    BPoint face = Centre(frame);

    uint32 normal = Pixel(face.x, face.y);
    Locked([&] { button->SetValue(B_CONTROL_ON); });
    uint32 pressed = Pixel(face.x, face.y);
    Locked([&] { button->SetValue(B_CONTROL_OFF); });
    EXPECT_EQ(Pixel(face.x, face.y), normal);
    EXPECT_LT(Red(pressed), Red(normal)); // pushed in: a darker face

    Locked([&] { button->SetEnabled(false); });
    // Column 20 is the button's left edge. A higher red value there means a lighter line, which is
    // how dimming is told from the normal border.
    uint32 disabledBorder = Pixel(frame.left, face.y);
    Locked([&] { button->SetEnabled(true); });
    uint32 border = Pixel(frame.left, face.y);
    EXPECT_GT(Red(disabledBorder), Red(border)); // a dimmed border

    // The default button has a dark ring around the face.
    Locked([&] { button->MakeDefault(true); });
    EXPECT_EQ(fWindow->DefaultButton(), button);
    EXPECT_TRUE(button->IsDefault());
    // One pixel inside the left edge, at column 21, where the default button's ring has to be
    // darker than the normal border was.
    EXPECT_LT(Red(Pixel(frame.left + 1, face.y)), Red(border));
    Locked([&] { button->MakeDefault(false); });
    EXPECT_EQ(fWindow->DefaultButton(), nullptr);
}

TEST_F(ControlsInWindow, PressMadeInCodeShowsBeforeTheHandlerReturns)
{
    // As a dialog presses a button from the keyboard: value 1, a pause on the
    // window's thread, value 0, then invoke.
    BRect frame(20, 20, 119, 45);
    auto* button = Add(new BButton(frame, "press", "", new BMessage(kMsgClick)));
    Show();
    BPoint face = Centre(frame);
    uint32 normal = Pixel(face.x, face.y);
    // Held over all three steps, in place of Locked(), which would sync and let the window redraw.
    // With the lock taken the window's thread cannot draw, so a changed pixel proves that
    // SetValue() itself brought the change to the screen.
    fWindow->Lock();
    button->SetValue(B_CONTROL_ON);
    uint32 during = Pixel(face.x, face.y);
    button->SetValue(B_CONTROL_OFF);
    uint32 after = Pixel(face.x, face.y);
    fWindow->Unlock();
    EXPECT_LT(Red(during), Red(normal));
    EXPECT_EQ(after, normal);
}

// The two buttons send different messages, which tells which one was pressed. Enter has to reach
// the default button without any focus set, and Space the button that has the focus.
TEST_F(ControlsInWindow, EnterPressesTheDefaultButtonAndSpaceTheFocusedOne)
{
    auto* cancel =
        Add(new BButton(BRect(10, 10, 89, 33), "cancel", "Cancel", new BMessage('_cnc')));
    auto* ok = Add(new BButton(BRect(100, 10, 179, 33), "ok", "OK", new BMessage(kMsgClick)));
    Show();
    Locked([&] {
        cancel->SetTarget(fRecorder);
        ok->SetTarget(fRecorder);
        ok->MakeDefault(true);
    });
    fScreen->KeyDown(fId, 0x47, system_time()); // Enter
    fScreen->KeyUp(fId, 0x47, system_time());
    ASSERT_TRUE(fRecorder->WaitFor(kMsgClick));

    Locked([&] { cancel->MakeFocus(true); });
    fScreen->KeyDown(fId, 0x5e, system_time()); // Space
    fScreen->KeyUp(fId, 0x5e, system_time());
    ASSERT_TRUE(fRecorder->WaitFor('_cnc'));
    // Still the one from Enter: Space pressed the focused button and not the default one as well.
    EXPECT_EQ(fRecorder->CountOf(kMsgClick), 1);
}

TEST_F(ControlsInWindow, PreferredSizeFollowsTheLabel)
{
    // Starts at 10 by 10, far too small, so that ResizeToPreferred() has something to change.
    auto* button = Add(new BButton(BRect(10, 10, 20, 20), "b", "OK", nullptr));
    Show();
    float shortWidth = 0;
    float height = 0;
    float longWidth = 0;
    Locked([&] {
        button->GetPreferredSize(&shortWidth, &height);
        button->SetLabel("Extension of Comment File");
        button->GetPreferredSize(&longWidth, nullptr);
        button->ResizeToPreferred();
    });
    EXPECT_GE(shortWidth, 50);
    EXPECT_GT(longWidth, shortWidth + 50);
    EXPECT_GT(height, 10);
    // Here the preferred width is compared with Width() itself, right minus left. The height is
    // the one measured with the short label: a longer label must not make the button taller.
    EXPECT_EQ(button->Bounds().Width(), longWidth);
    EXPECT_EQ(button->Bounds().Height(), height);
}

// The columns of a view that hold text ink (pixels darker than the panel).
void InkColumns(display::headless::HeadlessBackend* screen, display::WindowId id, BRect frame,
                int32* first, int32* last)
{
    *first = -1;
    *last = -1;
    // Goes through the columns from left to right and leaves a column at its first dark pixel.
    // `first` is set once and `last` moves on with each column that has ink; both stay at -1 when
    // there is none.
    for (int32 x = static_cast<int32>(frame.left); x <= static_cast<int32>(frame.right); x++) {
        for (int32 y = static_cast<int32>(frame.top); y <= static_cast<int32>(frame.bottom); y++) {
            // The panel's red is 216 and dark text is far below 120. Faint pixels at the edges of
            // letters are left out, so the ends may lie a little inside the real text.
            if (Red(screen->Pixel(id, x, y)) < 120) {
                if (*first < 0)
                    *first = x;
                *last = x;
                break;
            }
        }
    }
}

// The same word is drawn in three frames of equal width, from 10 to 209, and its ink is measured.
// Left and right alignment have to come close to their edge, with a few pixels allowed for the
// space around the letters.
TEST_F(ControlsInWindow, StringViewAlignsItsText)
{
    BRect frames[3] = {BRect(10, 10, 209, 29), BRect(10, 40, 209, 59), BRect(10, 70, 209, 89)};
    const alignment aligns[3] = {B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT};
    BStringView* views[3];
    for (int i = 0; i < 3; i++) {
        views[i] = Add(new BStringView(frames[i], "s", "Position"));
        views[i]->SetAlignment(aligns[i]);
    }
    Show();
    int32 first[3];
    int32 last[3];
    for (int i = 0; i < 3; i++) {
        InkColumns(fScreen, fId, frames[i], &first[i], &last[i]);
        ASSERT_GE(first[i], 0) << "no text drawn for alignment " << i;
    }
    EXPECT_LE(first[0], 12);
    EXPECT_GE(last[2], 205);
    // The two margins may differ by up to 3, for rounding and the letters' own side space: ink
    // from 90 to 130 leaves 80 on the left and 79 on the right.
    float leftMargin = first[1] - frames[1].left;
    float rightMargin = frames[1].right - last[1];
    EXPECT_LE(std::fabs(leftMargin - rightMargin), 3);
    // The same text, the same width.
    EXPECT_EQ(last[0] - first[0], last[2] - first[2]);

    // An empty text has to wipe out the old one: with no ink left, `first` is -1.
    Locked([&] { views[0]->SetText(""); });
    int32 none = 0;
    int32 noneLast = 0;
    InkColumns(fScreen, fId, frames[0], &none, &noneLast);
    EXPECT_EQ(none, -1);
}

TEST_F(ControlsInWindow, BoxBorderStyles)
{
    struct Case {
        border_style style;
        bool line;   // a line at the left edge
        bool etched; // a light line just inside it
    };
    const Case cases[] = {
        {B_FANCY_BORDER, true, true},
        {B_PLAIN_BORDER, true, false},
        {B_NO_BORDER, false, false},
    };
    BBox* boxes[3];
    for (int i = 0; i < 3; i++) {
        // Steps of 95 put the boxes at 10 to 95, 105 to 190 and 200 to 285, clear of each other
        // and within the panel's 300 columns.
        boxes[i] = Add(new BBox(BRect(10 + 95 * i, 10, 95 + 95 * i, 90), "box",
                                B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, cases[i].style));
        EXPECT_EQ(boxes[i]->Border(), cases[i].style);
    }
    Show();
    for (int i = 0; i < 3; i++) {
        BRect f = boxes[i]->Frame();
        uint32 edge = Pixel(f.left, 50);
        uint32 inside = Pixel(f.left + 1, 50);
        uint32 middle = Pixel(f.left + 30, 50);
        EXPECT_EQ(middle, 0xd8d8d8u) << i;
        // The limit of 200 lies below the panel's 216, so a box without a border counts as having
        // no line. The etched line is told by pure white, 255, just inside the edge.
        EXPECT_EQ(Red(edge) < 200, cases[i].line) << i;
        EXPECT_EQ(Red(inside) == 255, cases[i].etched) << i;
    }

    // A label interrupts the top line and is drawn in dark ink.
    Locked([&] { boxes[1]->SetLabel("Position"); });
    EXPECT_STREQ(boxes[1]->Label(), "Position");
    int32 first = 0;
    int32 last = 0;
    BRect f = boxes[1]->Frame();
    // Starts 5 columns in, to keep the left border out of the count, and covers only the top rows,
    // where the label sits. For this box the scan begins at 110 and ink may start at 113 at the
    // earliest, so the top line itself must not be dark enough to count.
    InkColumns(fScreen, fId, BRect(f.left + 5, f.top, f.right - 5, f.top + 12), &first, &last);
    EXPECT_GE(first, f.left + 8);
    EXPECT_GT(last, first + 20);
    // The label takes room from the inside, so the inner frame has to start lower.
    EXPECT_GT(boxes[1]->InnerFrame().top, 5);
    Locked([&] { boxes[1]->SetLabel(nullptr); });
    EXPECT_EQ(boxes[1]->Label(), nullptr);
}

// Each control is archived, made again with instantiate_object() from the archive alone, and
// compared. The values set beforehand differ from the defaults, so a field that was not stored or
// not read back shows up.
TEST(ControlsArchive, LabelsValuesAndSettingsSurvive)
{
    BButton button(BRect(220, 170, 300, 192), "ButtonAdd", "Add >>", new BMessage('acfe'));
    button.SetValue(1);
    button.SetEnabled(false);
    BMessage archive;
    ASSERT_EQ(button.Archive(&archive), B_OK);
    // Points into the archive's own data, so it is good only as long as the archive is there and
    // unchanged.
    const char* label = nullptr;
    EXPECT_EQ(archive.FindString("_label", &label), B_OK);
    EXPECT_STREQ(label, "Add >>");
    int32 value = 0;
    EXPECT_EQ(archive.FindInt32("_val", &value), B_OK);
    EXPECT_EQ(value, 1);

    std::unique_ptr<BArchivable> made(instantiate_object(&archive));
    auto* copy = dynamic_cast<BButton*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Label(), "Add >>");
    EXPECT_STREQ(copy->Name(), "ButtonAdd");
    EXPECT_EQ(copy->Value(), 1);
    EXPECT_FALSE(copy->IsEnabled());
    // The command is the code of the button's message, so this shows that the message went through
    // the archive too.
    EXPECT_EQ(copy->Command(), 'acfe');
    EXPECT_EQ(copy->Frame(), button.Frame());

    // An empty label, as the stored dialog layouts have.
    BButton empty(BRect(0, 0, 80, 22), "ButtonOK", "", nullptr);
    BMessage emptyArchive;
    ASSERT_EQ(empty.Archive(&emptyArchive), B_OK);
    std::unique_ptr<BArchivable> emptyMade(instantiate_object(&emptyArchive));
    auto* emptyCopy = dynamic_cast<BButton*>(emptyMade.get());
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_STREQ(emptyCopy->Label(), "");
    // A button made without a message has to come back without one, not with an empty one.
    EXPECT_EQ(emptyCopy->Message(), nullptr);

    BStringView text(BRect(0, 0, 99, 19), "Name", "File Name: ");
    text.SetAlignment(B_ALIGN_RIGHT);
    BMessage textArchive;
    ASSERT_EQ(text.Archive(&textArchive), B_OK);
    std::unique_ptr<BArchivable> textMade(instantiate_object(&textArchive));
    auto* textCopy = dynamic_cast<BStringView*>(textMade.get());
    ASSERT_NE(textCopy, nullptr);
    EXPECT_STREQ(textCopy->Text(), "File Name: ");
    EXPECT_EQ(textCopy->Alignment(), B_ALIGN_RIGHT);

    BBox box(BRect(10, 40, 210, 90), "BoxCommentAlign", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
             B_PLAIN_BORDER);
    box.SetLabel("Position");
    BMessage boxArchive;
    ASSERT_EQ(box.Archive(&boxArchive), B_OK);
    std::unique_ptr<BArchivable> boxMade(instantiate_object(&boxArchive));
    auto* boxCopy = dynamic_cast<BBox*>(boxMade.get());
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_STREQ(boxCopy->Label(), "Position");
    EXPECT_EQ(boxCopy->Border(), B_PLAIN_BORDER);
}

// A stored number is not taken on trust: 77 is no alignment and -4 no border style. The object
// still has to be made, with left alignment and the fancy border in their place.
TEST(ControlsArchive, OutOfRangeSettingsFallBack)
{
    BMessage archive;
    BStringView text(BRect(0, 0, 9, 9), "t", "x");
    ASSERT_EQ(text.Archive(&archive), B_OK);
    archive.ReplaceInt32("_align", 77);
    std::unique_ptr<BArchivable> made(instantiate_object(&archive));
    auto* copy = dynamic_cast<BStringView*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Alignment(), B_ALIGN_LEFT);

    BMessage boxArchive;
    BBox box(BRect(0, 0, 9, 9));
    ASSERT_EQ(box.Archive(&boxArchive), B_OK);
    boxArchive.ReplaceInt32("_style", -4);
    std::unique_ptr<BArchivable> boxMade(instantiate_object(&boxArchive));
    auto* boxCopy = dynamic_cast<BBox*>(boxMade.get());
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_EQ(boxCopy->Border(), B_FANCY_BORDER);
}

TEST(ControlValues, ValueLabelAndInvokeWithoutTarget)
{
    BControl control(BRect(0, 0, 9, 9), "c", "Label", new BMessage('ctrl'), B_FOLLOW_NONE,
                     B_WILL_DRAW);
    EXPECT_STREQ(control.Label(), "Label");
    // A control turns a null label into an empty string, whereas a BBox keeps it as null.
    control.SetLabel(nullptr);
    EXPECT_STREQ(control.Label(), "");
    control.SetValue(5);
    EXPECT_EQ(control.Value(), 5);
    EXPECT_TRUE(control.IsEnabled());
    // Not attached and no target: there is nowhere to send, and it says so.
    EXPECT_NE(control.Invoke(), B_OK);
    control.SetMessage(nullptr);
    // Without a message there is nothing to send, and that is reported as B_BAD_VALUE even though
    // the target is missing as well.
    EXPECT_EQ(control.Invoke(), B_BAD_VALUE);
}

} // namespace
