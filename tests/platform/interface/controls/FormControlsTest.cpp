// Check boxes, radio buttons, text controls, sliders, colour controls, tab
// views and menu fields in a headless window: what they send, how they answer
// the mouse and the keyboard, how the focus moves between them, and what they
// look like.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Display.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <Slider.h>
#include <TabView.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include "ControlsTestSupport.h"
#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/KeyCodes.h"

using namespace controls_test;

namespace
{

using test_support::kKey1;
using test_support::kKeyA;
using test_support::kKeyBackspace;
using test_support::kKeyC;
using test_support::kKeyDelete;
using test_support::kKeyDown;
using test_support::kKeyEnd;
using test_support::kKeyEnter;
using test_support::kKeyHome;
using test_support::kKeyLeft;
using test_support::kKeyRight;
using test_support::kKeySpace;
using test_support::kKeyTab;
using test_support::kKeyUp;
using test_support::kKeyV;
using test_support::kKeyX;

// Simulated clicks and keys are sent to a window on the headless screen, and the tests check the
// controls' values, the messages they send and the pixels they draw. FormControls supplies the
// window, a panel and a running Recorder that Add makes the target of a control. A test adds its
// controls, calls ShowWindow, which gives the window the id that input and pixel reads need, and
// then drives it. Click and Key wait for the window through Sync; Settle waits for the recorder as
// well. Changes made by the program go through Locked.
constexpr rgb_color kPanel = {216, 216, 216, 255};

// Platform key codes.

uint8 DigitKey(char digit)
{
    // Digits 1 to 9 have consecutive codes and 0 comes after 9: '3' gives kKey1 + 2, '0' gives
    // kKey1 + 9. Other characters are not checked for and would give some unrelated key.
    return digit == '0' ? static_cast<uint8>(kKey1 + 9) : static_cast<uint8>(kKey1 + digit - '1');
}

// Packs a colour as 0xRRGGBB without its alpha, the form Pixel returns, so the two can be
// compared: {216, 216, 216} becomes 0xd8d8d8.
uint32 Rgb(rgb_color c)
{
    return (static_cast<uint32>(c.red) << 16) | (static_cast<uint32>(c.green) << 8) | c.blue;
}

class FormControls : public test_support::HeadlessWindowTest<>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        fScreen->SetScreenSize(800, 600);
        fRecorder = new Recorder();
        fRecorder->Run();
        fRecorderBarrier = Barrier::On(fRecorder);
        // The frame is 439 wide and 299 high, the same as the panel, which therefore fills it.
        // With B_ASYNCHRONOUS_CONTROLS, controls follow the mouse through MouseMoved and MouseUp
        // rather than in a loop inside MouseDown, so a test can look at a control halfway through
        // a drag. The window is not shown yet.
        Take(new BWindow(BRect(100, 100, 539, 399), "Form", B_TITLED_WINDOW,
                         B_ASYNCHRONOUS_CONTROLS));
        fPanel = new BView(BRect(0, 0, 439, 299), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        fPanel->SetViewColor(kPanel);
        fWindow->AddChild(fPanel);
    }

    // The recorder goes last because the controls in the window are aimed at it. Quit needs the
    // looper locked and deletes it, so fRecorder must not be used afterwards.
    void TearDown() override
    {
        HeadlessWindowTest::TearDown();
        fRecorder->Lock();
        fRecorder->Quit();
    }

    // Adds a control to the panel (or to `parent`), aimed at the recorder.
    template <typename T> T* Add(T* view, BView* parent = nullptr)
    {
        fWindow->Lock();
        (parent != nullptr ? parent : fPanel)->AddChild(view);
        // Plain views, boxes, tab views and menu fields are no invokers and are left as they are;
        // a menu field's items have to be aimed separately with SetTargetForItems.
        if (auto* invoker = dynamic_cast<BInvoker*>(view))
            invoker->SetTarget(fRecorder);
        fWindow->Unlock();
        return view;
    }

    // Also waits until the recorder has what the window sent it so far, so
    // that a count of messages is final.
    void Settle()
    {
        // The order matters: the window must have handled its input and sent its messages before
        // waiting for the recorder can cover them. Without this a count of zero might only mean
        // that a message was still under way.
        Sync();
        ASSERT_TRUE(fRecorderBarrier.Through());
    }

    BPoint InWin(const BView* view, BPoint p)
    {
        fWindow->Lock();
        BPoint w = InWindow(view, p);
        fWindow->Unlock();
        return w;
    }

    // The press and the release fall on the same point, so a control takes them as a full click.
    // Only the window is waited for; a test that goes on to count messages needs WaitFor or
    // Settle.
    void Click(const BView* view, BPoint p, int32 clicks = 1, uint32 modifiers = 0)
    {
        BPoint w = InWin(view, p);
        fScreen->MouseDown(fId, w.x, w.y, B_PRIMARY_MOUSE_BUTTON, clicks, system_time(), modifiers);
        fScreen->MouseUp(fId, w.x, w.y, system_time(), modifiers);
        Sync();
    }

    void Key(uint8 key, uint32 modifiers = 0)
    {
        fScreen->KeyDown(fId, key, system_time(), 0, modifiers);
        fScreen->KeyUp(fId, key, system_time(), modifiers);
        Sync();
    }

    void TypeDigits(const char* digits)
    {
        for (const char* d = digits; *d != '\0'; d++)
            Key(DigitKey(*d));
    }

    uint32 Pixel(const BView* view, BPoint p)
    {
        BPoint w = InWin(view, p);
        return fScreen->Pixel(fId, static_cast<int32>(w.x), static_cast<int32>(w.y)) & 0xffffff;
    }

    // Runs code with the window locked, then, once it is shown, lets it
    // redraw.
    template <typename F> void Locked(F&& f)
    {
        fWindow->Lock();
        f();
        // Released before Sync, because the window's own thread needs the lock to handle messages
        // and draw.
        fWindow->Unlock();
        if (fId != display::kNoWindow)
            Sync();
    }

    BView* Focus()
    {
        fWindow->Lock();
        BView* focus = fWindow->CurrentFocus();
        fWindow->Unlock();
        return focus;
    }

    // The "be:value" of each recorded message of this code, in order.
    std::vector<int32> Values(uint32 what)
    {
        std::vector<int32> values;
        // A message of this code without the field is passed over, so the list may be shorter than
        // CountOf. Turning a check box on and then off gives {1, 0}.
        for (const BMessage& m : fRecorder->Messages()) {
            int32 value = 0;
            if (m.what == what && m.FindInt32("be:value", &value) == B_OK)
                values.push_back(value);
        }
        return values;
    }

    Recorder* fRecorder = nullptr;
    Barrier fRecorderBarrier;
    BView* fPanel = nullptr;
};

// --- check boxes and radio buttons ---

TEST_F(FormControls, CheckBoxTogglesOnClickAndSpaceAndShowsItsTick)
{
    auto* box = Add(new BCheckBox(BRect(10, 10, 150, 26), "box", "Enable", new BMessage('cbox')));
    ShowWindow();
    // The tick's middle: the box is 12 pixels square at the left, centred.
    BPoint tick(7, 18 - 10);
    uint32 off = Pixel(box, tick);
    Click(box, BPoint(60, 8));
    ASSERT_TRUE(fRecorder->WaitFor('cbox'));
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_NE(Pixel(box, tick), off);

    Locked([&] { box->MakeFocus(true); });
    Key(kKeySpace);
    // The number is the total since the start, not of new messages: one from the click and one
    // from Space.
    ASSERT_TRUE(fRecorder->WaitFor('cbox', 2));
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(Values('cbox'), (std::vector<int32>{1, 0}));
    EXPECT_EQ(Pixel(box, tick), off);

    // Pressed and released outside: nothing.
    BPoint in = InWin(box, BPoint(60, 8));
    fScreen->MouseDown(fId, in.x, in.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    // 100 lower is well past the control's height of 16, so the release falls outside and the
    // press must come to nothing.
    fScreen->MouseUp(fId, in.x, in.y + 100, system_time());
    Settle();
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(fRecorder->CountOf('cbox'), 2);
}

TEST_F(FormControls, OneRadioButtonOfAParentIsOnAndOnlyTurningOneOnSends)
{
    auto* group = Add(new BBox(BRect(10, 10, 300, 70), "group"));
    auto* top =
        Add(new BRadioButton(BRect(10, 20, 100, 35), "top", "Top", new BMessage('rtop')), group);
    auto* bottom = Add(
        new BRadioButton(BRect(120, 20, 220, 35), "bottom", "Bottom", new BMessage('rbot')), group);
    // A radio button elsewhere is of another group.
    auto* other =
        Add(new BRadioButton(BRect(10, 100, 100, 115), "other", "Other", new BMessage('roth')));
    // Both can be on at once only because they have different parents: top sits in the box, other
    // on the panel.
    Locked([&] {
        top->SetValue(B_CONTROL_ON);
        other->SetValue(B_CONTROL_ON);
    });
    ShowWindow();
    Click(bottom, BPoint(40, 7));
    ASSERT_TRUE(fRecorder->WaitFor('rbot'));
    EXPECT_EQ(top->Value(), B_CONTROL_OFF);
    EXPECT_EQ(bottom->Value(), B_CONTROL_ON);
    EXPECT_EQ(other->Value(), B_CONTROL_ON);
    // The dot moved from one circle to the other.
    EXPECT_NE(Pixel(top, BPoint(6, 7)), Pixel(bottom, BPoint(6, 7)));

    // Clicking the one that is on sends nothing and keeps it on; Space on
    // the other turns it on.
    Click(bottom, BPoint(40, 7));
    Locked([&] { top->MakeFocus(true); });
    Key(kKeySpace);
    ASSERT_TRUE(fRecorder->WaitFor('rtop'));
    Settle();
    // One message from the first click. The second click, on a button already on, would have made
    // it two.
    EXPECT_EQ(fRecorder->CountOf('rbot'), 1);
    EXPECT_EQ(top->Value(), B_CONTROL_ON);
    EXPECT_EQ(bottom->Value(), B_CONTROL_OFF);
}

// --- text controls ---

class TextControlInWindow : public FormControls
{
protected:
    // The modification message is set only after the text has gone in through the constructor, so
    // the tests count from zero whatever text they start with.
    void Make(const char* text = "")
    {
        fField = Add(new BTextControl(BRect(10, 10, 300, 30), "field", "Margin: ", text,
                                      new BMessage('tinv')));
        Locked([&] {
            fField->SetDivider(80);
            fField->SetModificationMessage(new BMessage('tmod'));
        });
        ShowWindow();
    }

    std::string Text()
    {
        fWindow->Lock();
        // Copied while the lock is held, since the field owns the characters and may change them
        // once it is released.
        std::string text = fField->Text();
        fWindow->Unlock();
        return text;
    }

    // The offsets count bytes of UTF-8, not characters, so a Japanese character in these tests
    // takes up three.
    std::pair<int32, int32> Selection()
    {
        int32 start = -1, end = -1;
        fWindow->Lock();
        fField->GetSelection(&start, &end);
        fWindow->Unlock();
        return {start, end};
    }

    BTextControl* fField = nullptr;
};

TEST_F(TextControlInWindow, EveryKeystrokeSendsTheModificationMessage)
{
    Make();
    Click(fField, BPoint(150, 10));
    EXPECT_EQ(Focus(), fField);
    TypeDigits("25");
    EXPECT_EQ(Text(), "25");
    ASSERT_TRUE(fRecorder->WaitFor('tmod', 2));
    Key(kKeyBackspace);
    ASSERT_TRUE(fRecorder->WaitFor('tmod', 3));
    EXPECT_EQ(Text(), "2");
    // A change made by the program counts too; setting the same text does not.
    Locked([&] {
        // The first call changes "2" to "7" and is the fourth modification, after two digits and a
        // Backspace. The second finds the same text and sends nothing, so the count stays at 4.
        fField->SetText("7");
        fField->SetText("7");
    });
    ASSERT_TRUE(fRecorder->WaitFor('tmod', 4));
    Settle();
    EXPECT_EQ(fRecorder->CountOf('tmod'), 4);
    // Enter invokes the control's own message.
    Key(kKeyEnter);
    ASSERT_TRUE(fRecorder->WaitFor('tinv'));
    BMessage invoked;
    fRecorder->WaitFor('tinv', &invoked);
    void* source = nullptr;
    EXPECT_EQ(invoked.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, static_cast<void*>(fField));
}

TEST_F(TextControlInWindow, CaretSelectionAndDeletionWorkOnWholeCharacters)
{
    Make("ab日本語");
    Locked([&] { fField->MakeFocus(true); });
    // Coming in by the keyboard selects everything; End leaves the caret at
    // the end.
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{0, 11}));
    Key(kKeyEnd);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{11, 11}));
    Key(kKeyLeft, B_SHIFT_KEY);
    Key(kKeyLeft, B_SHIFT_KEY);
    // Each step left crosses a whole character of three bytes: 11, 8, 5. The other end stays at
    // 11, and Backspace then removes the two selected characters at once.
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{5, 11}));
    Key(kKeyBackspace);
    EXPECT_EQ(Text(), "ab日");
    Key(kKeyBackspace);
    EXPECT_EQ(Text(), "ab");
    Key(kKeyHome);
    Key(kKeyDelete);
    EXPECT_EQ(Text(), "b");
    // Text from an input method goes in at the caret.
    fScreen->Text(fId, "日本", system_time());
    Sync();
    EXPECT_EQ(Text(), "日本b");
    // Two characters of three bytes went in at 0, so the caret is now at 6, with b from 6 to 7.
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{6, 6}));
    Key(kKeyRight, B_SHIFT_KEY);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{6, 7}));
    // Left without Shift only collapses the selection to its start, 6; it takes another Left to
    // move the caret, by three bytes to 3.
    Key(kKeyLeft);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{6, 6}));
    Key(kKeyLeft);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{3, 3}));
    // Programs cannot select half a character either.
    Locked([&] { fField->Select(1, 4); });
    // Both ends are moved down to the start of the character they fall in: 1 lies in the first (0
    // to 3) and becomes 0, 4 lies in the second (3 to 6) and becomes 3.
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{0, 3}));
}

TEST_F(TextControlInWindow, CutCopyAndPasteGoThroughTheClipboard)
{
    Make("margin 12");
    display::Get().SetClipboardText("");
    Locked([&] {
        fField->MakeFocus(true);
        fField->Select(7, 9);
    });
    Key(kKeyC, B_COMMAND_KEY);
    EXPECT_EQ(display::Get().ClipboardText(), "12");
    EXPECT_EQ(Text(), "margin 12");
    Key(kKeyA, B_COMMAND_KEY);
    Key(kKeyX, B_COMMAND_KEY);
    EXPECT_EQ(display::Get().ClipboardText(), "margin 12");
    EXPECT_EQ(Text(), "");
    Key(kKeyV, B_COMMAND_KEY);
    Key(kKeyV, B_COMMAND_KEY);
    EXPECT_EQ(Text(), "margin 12margin 12");
    // A pasted line break stays on the one line.
    display::Get().SetClipboardText("a\nb");
    Key(kKeyA, B_COMMAND_KEY);
    Key(kKeyV, B_COMMAND_KEY);
    EXPECT_EQ(Text(), "a b");
    Settle();
    // One for the cut and one for each of the three pastes. Copying and selecting change no text,
    // and pasting over a selection counts once, not as a deletion and an insertion.
    EXPECT_EQ(fRecorder->CountOf('tmod'), 4);
}

TEST_F(FormControls, KeysWithCommandInATextFieldReachNoOtherView)
{
    auto* field = Add(new BTextControl(BRect(10, 10, 200, 28), "field", "", "x", nullptr));
    auto* button = Add(new BButton(BRect(10, 40, 90, 62), "ok", "OK", new BMessage('okay')));
    Locked([&] {
        // A default button answers a plain Enter, so it is the view most likely to pick up
        // Command+Enter if the field let it through.
        button->MakeDefault(true);
        field->MakeFocus(true);
    });
    ShowWindow();
    Key(kKeyEnter, B_COMMAND_KEY);
    Key(kKeyX + 1, B_COMMAND_KEY); // Ctrl+C's neighbour, no shortcut
    Settle();
    EXPECT_EQ(fRecorder->CountOf('okay'), 0);
    EXPECT_STREQ(field->Text(), "x");
}

TEST_F(FormControls, TheSelectionShowsOnlyWhileTheFieldHasTheFocus)
{
    auto* field = Add(new BTextControl(BRect(10, 10, 200, 28), "field", "", "WWWW", nullptr));
    auto* other = Add(new BCheckBox(BRect(10, 40, 100, 56), "other", "Other", nullptr));
    ShowWindow();
    Locked([&] { field->MakeFocus(true); }); // selects the whole text
    fWindow->Lock();
    BRect text = field->TextRect();
    fWindow->Unlock();
    // Between the border and the first letter.
    BPoint inside(text.left + 3, text.top + 4);
    uint32 focused = Pixel(field, inside);
    Locked([&] { other->MakeFocus(true); });
    uint32 unfocused = Pixel(field, inside);
    EXPECT_NE(focused, unfocused);
    EXPECT_EQ(unfocused, 0xffffffu);
    int32 start = -1, end = -1;
    fWindow->Lock();
    field->GetSelection(&start, &end);
    fWindow->Unlock();
    EXPECT_EQ(end - start, 4); // kept for when the focus comes back
}

TEST_F(TextControlInWindow, TheInputMethodShowsItsCandidatesAtTheCaret)
{
    Make("12");
    Locked([&] { fField->MakeFocus(true); });
    Key(kKeyEnd);
    display::Box first = fScreen->State(fId).textInputArea;
    fWindow->Lock();
    BPoint fieldTopLeft = InWindow(fField, fField->TextRect().LeftTop());
    BPoint fieldBottomRight = InWindow(fField, fField->TextRect().RightBottom());
    fWindow->Unlock();
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_GT(first.x, fieldTopLeft.x);
    EXPECT_LT(first.x, fieldBottomRight.x);
    EXPECT_GE(first.y, fieldTopLeft.y);
    // A box has a height while a BRect's bottom is its last row, hence the - 1 to get the caret's
    // last row.
    EXPECT_LE(first.y + first.height - 1, fieldBottomRight.y);
    // Typing moves it on with the caret.
    fScreen->Text(fId, "日本", system_time());
    Sync();
    EXPECT_GT(fScreen->State(fId).textInputArea.x, first.x);
    Key(kKeyHome);
    // first was taken behind "12"; Home goes in front of the whole text, so the caret must now be
    // left of it.
    EXPECT_LT(fScreen->State(fId).textInputArea.x, first.x);
}

TEST_F(TextControlInWindow, DraggingTheMouseSelectsAndADoubleClickSelectsAll)
{
    Make("0123456789");
    fWindow->Lock();
    BRect field = fField->TextRect();
    // The text is taken to begin 3 past the left border and all digits to be as wide as 0. From
    // two digits in to five in, the drag covers 2, 3 and 4, so the selection is {2, 5}.
    float x0 = field.left + 3;
    float perDigit = fField->StringWidth("0");
    fWindow->Unlock();
    BPoint from = InWin(fField, BPoint(x0 + 2 * perDigit, 10));
    BPoint to = InWin(fField, BPoint(x0 + 5 * perDigit, 10));
    fScreen->MouseDown(fId, from.x, from.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseMoved(fId, to.x, to.y, B_PRIMARY_MOUSE_BUTTON, system_time());
    fScreen->MouseUp(fId, to.x, to.y, system_time());
    Sync();
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{2, 5}));
    // The last argument is the click count. The double click falls on a single digit but has to
    // select all ten.
    Click(fField, BPoint(x0 + 1 * perDigit, 10), 2);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>{0, 10}));
}

TEST_F(TextControlInWindow, FocusShowsAsAColouredFrameAndADisabledFieldTakesNothing)
{
    Make("5");
    fWindow->Lock();
    BRect field = fField->TextRect();
    fWindow->Unlock();
    BPoint edge(field.left + 10, field.top);
    uint32 unfocused = Pixel(fField, edge);
    Locked([&] { fField->MakeFocus(true); });
    EXPECT_EQ(Pixel(fField, edge), Rgb(ui_color(B_KEYBOARD_NAVIGATION_COLOR)));
    EXPECT_NE(Pixel(fField, edge), unfocused);

    Locked([&] { fField->SetEnabled(false); });
    // Disabling the field also takes the focus away from it. The click and the digit that follow
    // must leave the text alone and send no modification message.
    EXPECT_NE(Focus(), fField);
    Click(fField, BPoint(150, 10));
    TypeDigits("9");
    Settle();
    EXPECT_EQ(Text(), "5");
    EXPECT_EQ(fRecorder->CountOf('tmod'), 0);
}

// --- focus navigation ---

TEST_F(FormControls, TabAndShiftTabMoveTheFocusOverNavigableViewsOnly)
{
    // Of these views Tab should reach only a, b and c. off is disabled, hidden is not visible, and
    // plain and the box are not navigable; c lies inside the box, so the search has to go down
    // into children.
    auto* a = Add(new BCheckBox(BRect(10, 10, 100, 26), "a", "A", nullptr));
    auto* b = Add(new BTextControl(BRect(10, 40, 200, 58), "b", "B", "", nullptr));
    auto* off = Add(new BCheckBox(BRect(10, 70, 100, 86), "off", "Off", nullptr));
    auto* hidden = Add(new BCheckBox(BRect(10, 100, 100, 116), "hidden", "Hidden", nullptr));
    auto* plain = Add(new BView(BRect(10, 130, 100, 146), "plain", B_FOLLOW_NONE, B_WILL_DRAW));
    auto* group = Add(new BBox(BRect(200, 100, 400, 200), "group"));
    auto* c = Add(new BSlider(BRect(10, 20, 180, 66), "c", "C", nullptr, 0, 10), group);
    Locked([&] {
        off->SetEnabled(false);
        hidden->Hide();
    });
    (void)plain;
    ShowWindow();
    EXPECT_EQ(Focus(), nullptr);
    std::vector<BView*> forward;
    // Four presses for three reachable views, so the last one shows that Tab goes round from c to
    // a.
    for (int i = 0; i < 4; i++) {
        Key(kKeyTab);
        forward.push_back(Focus());
    }
    EXPECT_EQ(forward, (std::vector<BView*>{a, b, c, a}));
    Key(kKeyTab, B_SHIFT_KEY);
    EXPECT_EQ(Focus(), c);
    Key(kKeyTab, B_SHIFT_KEY);
    EXPECT_EQ(Focus(), b);
    // Tab in a text field moves on; it is not typed.
    Key(kKeyTab);
    EXPECT_EQ(Focus(), c);
    EXPECT_STREQ(b->Text(), "");
}

// --- sliders ---

TEST_F(FormControls, SliderStepsByKeysFollowsTheMouseAndStaysInItsRange)
{
    auto* slider =
        Add(new BSlider(BRect(10, 10, 420, 56), "alpha", "Opacity", new BMessage('sinv'), 0, 255));
    Locked([&] {
        slider->SetHashMarks(B_HASH_MARKS_BOTH);
        slider->SetHashMarkCount(17);
        slider->SetLimitLabels("0", "255");
        slider->SetModificationMessage(new BMessage('smod'));
        // Beyond the range on purpose: the value is held to the maximum, 255, and the key steps
        // below start from there.
        slider->SetValue(300);
    });
    EXPECT_EQ(slider->Value(), 255);
    ShowWindow();
    Locked([&] { slider->MakeFocus(true); });
    Key(kKeyLeft);
    Key(kKeyDown);
    Key(kKeyHome);
    Key(kKeyLeft); // already at the minimum: nothing is sent
    Key(kKeyUp);
    Key(kKeyEnd);
    // Six keys but five messages: from 255 they go to 254, 253, 0, then nothing, 1 and 255.
    ASSERT_TRUE(fRecorder->WaitFor('sinv', 5));
    Settle();
    EXPECT_EQ(Values('sinv'), (std::vector<int32>{254, 253, 0, 1, 255}));

    // A click on the bar takes the thumb there; a drag carries it.
    fWindow->Lock();
    BRect bar = slider->BarFrame();
    fWindow->Unlock();
    BPoint quarter = InWin(slider, BPoint(bar.left + bar.Width() / 4, bar.top + 2));
    fScreen->MouseDown(fId, quarter.x, quarter.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    Sync();
    // A quarter of the way along 0 to 255 is 63.75, and the tolerance of 1 allows for rounding to
    // pixels. The button is still held down here.
    EXPECT_NEAR(slider->Value(), 64, 1);
    BPoint far = InWin(slider, BPoint(bar.right + 50, bar.top + 2));
    fScreen->MouseMoved(fId, far.x, far.y, B_PRIMARY_MOUSE_BUTTON, system_time());
    fScreen->MouseUp(fId, far.x, far.y, system_time());
    Sync();
    EXPECT_EQ(slider->Value(), 255);
    ASSERT_TRUE(fRecorder->WaitFor('sinv', 6));
    Settle();
    // Five changes by key, one by the press and one by the drag make seven. It is a lower bound,
    // since a drag may be reported in more steps.
    EXPECT_GE(fRecorder->CountOf('smod'), 7);
}

TEST_F(FormControls, SliderDrawsItsThumbWhereItsValueIsAndHashMarksOnBothSides)
{
    auto* slider =
        Add(new BSlider(BRect(10, 10, 420, 56), "alpha", "", new BMessage('sinv'), 0, 16));
    Locked([&] {
        slider->SetHashMarks(B_HASH_MARKS_BOTH);
        // 17 marks on values 0 to 16 make one mark a value and 16 gaps, so the first gap is the
        // bar's width divided by 16.
        slider->SetHashMarkCount(17);
        slider->SetValue(8);
    });
    ShowWindow();
    fWindow->Lock();
    BRect bar = slider->BarFrame();
    BRect thumb = slider->ThumbFrame();
    fWindow->Unlock();
    float middle = std::round(bar.left + bar.Width() / 2);
    EXPECT_NEAR((thumb.left + thumb.right) / 2, middle, 1);
    uint32 panel = Rgb(kPanel);
    // A hash mark above and below the bar at the first step, none between.
    float step = bar.Width() / 16;
    float x1 = std::round(bar.left + step);
    EXPECT_NE(Pixel(slider, BPoint(x1, thumb.top - 2)), panel);
    EXPECT_NE(Pixel(slider, BPoint(x1, thumb.bottom + 2)), panel);
    // Half a step past the first mark falls between two marks, where the bare panel must show.
    EXPECT_EQ(Pixel(slider, BPoint(x1 + std::floor(step / 2), thumb.top - 2)), panel);
    // The thumb's face differs from the bar on its either side.
    EXPECT_NE(Pixel(slider, BPoint(middle - 2, bar.top + 2)),
              Pixel(slider, BPoint(thumb.left - 3, bar.top + 2)));

    Locked([&] { slider->SetValue(16); });
    fWindow->Lock();
    BRect moved = slider->ThumbFrame();
    fWindow->Unlock();
    EXPECT_NEAR((moved.left + moved.right) / 2, bar.right, 1);
}

// --- colour controls ---

TEST_F(FormControls, ColorControlChoosesFromItsCellsItsKeysAndItsFields)
{
    auto* control =
        Add(new BColorControl(BPoint(10, 10), B_CELLS_32x8, 8, "colour", new BMessage('ccol')));
    ShowWindow();
    fWindow->Lock();
    // Cells are numbered row by row, 32 to a row, so this is row 4, column 3, both counted from 0:
    // cell 131.
    BRect cell = control->CellFrame(32 * 4 + 3);
    fWindow->Unlock();
    // The palette shows each colour in its cell.
    EXPECT_EQ(Pixel(control, BPoint(cell.left + 3, cell.top + 3)),
              Rgb(BColorControl::PaletteColor(32 * 4 + 3)));
    Click(control, BPoint(cell.left + 3, cell.top + 3));
    ASSERT_TRUE(fRecorder->WaitFor('ccol'));
    EXPECT_EQ(control->ValueAsColor(), BColorControl::PaletteColor(32 * 4 + 3));
    auto* red = dynamic_cast<BTextControl*>(control->FindView("_red"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(std::stoi(red->Text()), BColorControl::PaletteColor(32 * 4 + 3).red);

    // Arrows move from the clicked cell.
    Key(kKeyRight);
    Key(kKeyUp);
    // Right goes from cell 131 to 132 and Up takes off a row of 32, giving 100, which is 32 * 3 +
    // 4. The three messages are the click and the two keys.
    ASSERT_TRUE(fRecorder->WaitFor('ccol', 3));
    EXPECT_EQ(control->ValueAsColor(), BColorControl::PaletteColor(32 * 3 + 4));

    // Typing into a field changes that part only, held to 255.
    rgb_color before = control->ValueAsColor();
    Locked([&] {
        red->MakeFocus(true);
        red->SelectAll();
    });
    // The field reads 3, 30 and then 300, and the last is held to 255 in the colour. The text
    // keeps the 300 as typed, so the control must not write the limited value back while someone
    // is typing.
    TypeDigits("300");
    Sync();
    rgb_color after = control->ValueAsColor();
    EXPECT_EQ(after.red, 255);
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, before.blue);
    EXPECT_STREQ(red->Text(), "300");

    // Set by the program: the fields follow, and nothing is sent.
    Settle();
    int32 sent = fRecorder->CountOf('ccol');
    // SetText on a text control sends its modification message, as the tests above show, so the
    // colour control has to keep the updates it makes to its own fields from going out as messages
    // of its own.
    Locked([&] { control->SetValue(rgb_color{1, 2, 3, 255}); });
    Settle();
    EXPECT_STREQ(red->Text(), "1");
    EXPECT_STREQ(dynamic_cast<BTextControl*>(control->FindView("_blue"))->Text(), "3");
    EXPECT_EQ(fRecorder->CountOf('ccol'), sent);
    EXPECT_EQ(control->ValueAsColor(), (rgb_color{1, 2, 3, 255}));

    // A colour of the palette set by the program is where the arrows go on
    // from.
    Locked([&] {
        control->SetValue(BColorControl::PaletteColor(40));
        control->MakeFocus(true);
    });
    Key(kKeyRight);
    EXPECT_EQ(control->ValueAsColor(), BColorControl::PaletteColor(41));
}

// --- tab views ---

TEST_F(FormControls, TabViewShowsOneTabsViewAtATime)
{
    auto* tabs = Add(new BTabView(BRect(0, 5, 430, 295), "tabs"));
    BCheckBox* boxes[3];
    Locked([&] {
        const char* names[3] = {"Comment", "Colors", "Etc."};
        for (int32 i = 0; i < 3; i++) {
            auto* page = new BView(BRect(0, 0, 430, 270), names[i], B_FOLLOW_ALL, B_WILL_DRAW);
            page->SetViewColor(kPanel);
            boxes[i] = new BCheckBox(BRect(10, 10, 100, 26), names[i], names[i], nullptr);
            page->AddChild(boxes[i]);
            tabs->AddTab(page);
        }
    });
    ShowWindow();
    EXPECT_EQ(tabs->Selection(), 0);
    EXPECT_NE(boxes[0]->Window(), nullptr);
    EXPECT_EQ(boxes[1]->Window(), nullptr);

    fWindow->Lock();
    BRect second = tabs->TabFrame(1);
    BRect third = tabs->TabFrame(2);
    fWindow->Unlock();
    EXPECT_GT(second.left, tabs->TabFrame(0).left);
    Click(tabs, BPoint(second.left + 10, second.top + 8));
    EXPECT_EQ(tabs->Selection(), 1);
    EXPECT_EQ(boxes[0]->Window(), nullptr);
    EXPECT_EQ(boxes[1]->Window(), fWindow);

    // With the focus, Left and Right go from tab to tab; a disabled tab is
    // passed over.
    Locked([&] {
        // With tab 2 disabled, Right from tab 1 finds nothing further and stays, without going
        // round to 0. Left then goes to 0, and a click on tab 2 does nothing.
        tabs->TabAt(2)->SetEnabled(false);
        tabs->MakeFocus(true);
    });
    Key(kKeyRight);
    EXPECT_EQ(tabs->Selection(), 1);
    Key(kKeyLeft);
    EXPECT_EQ(tabs->Selection(), 0);
    Click(tabs, BPoint(third.left + 10, third.top + 8));
    EXPECT_EQ(tabs->Selection(), 0);

    // Relabelling renames the tab's view.
    Locked([&] { tabs->TabAt(0)->SetLabel("コメント"); });
    EXPECT_STREQ(tabs->TabAt(0)->View()->Name(), "コメント");
}

// --- menu fields ---

TEST_F(FormControls, MenuFieldShowsTheMarkedItemAndOpensFromTheKeyboard)
{
    auto* menu = new BPopUpMenu("Select...");
    const char* labels[3] = {"Backgrounds", "Comment", "Comment Backgrounds"};
    for (int32 i = 0; i < 3; i++) {
        auto* message = new BMessage('pclt');
        message->AddInt32("index", i);
        menu->AddItem(new BMenuItem(labels[i], message));
    }
    auto* field = Add(new BMenuField(BRect(10, 10, 215, 35), "target", "Target: ", menu, true));
    Locked([&] {
        field->SetDivider(60);
        menu->SetTargetForItems(fRecorder);
    });
    ShowWindow();
    EXPECT_STREQ(field->MenuItem()->Label(), "Select...");
    Locked([&] { menu->ItemAt(2)->SetMarked(true); });
    EXPECT_STREQ(field->MenuItem()->Label(), "Comment Backgrounds");

    // Space opens the menu; Up and Enter choose the item above the marked one.
    Locked([&] { field->MakeFocus(true); });
    fWindow->Lock();
    BRect button = field->MenuFrame();
    fWindow->Unlock();
    EXPECT_EQ(Pixel(field, BPoint(button.left + 20, button.top)),
              Rgb(ui_color(B_KEYBOARD_NAVIGATION_COLOR)));
    fScreen->KeyDown(fId, kKeySpace, system_time(), 0, 0);
    fScreen->KeyUp(fId, kKeySpace, system_time(), 0);
    // The menu's window opens beside the field's.
    WaitUntil([&] { return fScreen->Windows().size() >= 2; });
    ASSERT_EQ(fScreen->Windows().size(), 2u);
    // Sent to the field's window, not the menu's. The marked item is 2, the last: the first Down
    // goes round to 0, the second to 1, and Enter chooses it.
    for (uint8 key : {kKeyDown, kKeyDown, kKeyEnter}) {
        fScreen->KeyDown(fId, key, system_time(), 0, 0);
        fScreen->KeyUp(fId, key, system_time(), 0);
    }
    BMessage chosen;
    ASSERT_TRUE(fRecorder->WaitFor('pclt', &chosen));
    Sync();
    EXPECT_EQ(chosen.GetInt32("index", -1), 1);
    EXPECT_TRUE(menu->ItemAt(1)->IsMarked());
    EXPECT_FALSE(menu->ItemAt(2)->IsMarked());
    EXPECT_STREQ(field->MenuItem()->Label(), "Comment");

    // With nothing marked, whether unmarked or removed, the field shows the
    // menu's name again rather than a choice that no longer stands.
    Locked([&] { menu->ItemAt(1)->SetMarked(false); });
    EXPECT_STREQ(field->MenuItem()->Label(), "Select...");
    Locked([&] {
        // The marked item itself is removed, so the field must not go on showing an item that is
        // gone; the true argument has the items deleted as well.
        menu->ItemAt(0)->SetMarked(true);
        menu->RemoveItems(0, menu->CountItems(), true);
    });
    EXPECT_STREQ(field->MenuItem()->Label(), "Select...");

    // Disabled: neither the keyboard nor the focus reach it.
    Locked([&] { field->SetEnabled(false); });
    EXPECT_NE(Focus(), field);
}

TEST_F(FormControls, MenuFieldOpensOnItsChoiceSoThatTheArrowsMoveFromThere)
{
    auto* menu = new BPopUpMenu("Select...");
    const char* labels[3] = {"(a)", "a) ", "a - "};
    for (int32 i = 0; i < 3; i++) {
        auto* message = new BMessage('pfmt');
        message->AddInt32("index", i);
        menu->AddItem(new BMenuItem(labels[i], message));
    }
    auto* field = Add(new BMenuField(BRect(10, 10, 215, 35), "format", "Format: ", menu, true));
    Locked([&] { menu->SetTargetForItems(fRecorder); });
    ShowWindow();

    struct Case {
        int32 marked; // -1: nothing marked
        std::vector<uint8> keys;
        int32 chosen;
    };
    // An open menu starts on the marked item, so from 2, the last, one Down goes round to 0. With
    // nothing marked it starts on none: the first Down takes item 0 and the second item 1.
    const Case cases[] = {
        {0, {kKeyDown, kKeyEnter}, 1},            // the one after the first choice
        {0, {kKeyEnter}, 0},                      // Enter keeps the choice
        {1, {kKeyUp, kKeyEnter}, 0},              // the one before
        {2, {kKeyDown, kKeyEnter}, 0},            // on past the last to the first
        {-1, {kKeyDown, kKeyDown, kKeyEnter}, 1}, // without a choice, from the top
    };
    // WaitFor counts from the start of the test, so each round asks for one message more than the
    // last.
    int32 received = 0;
    for (const Case& c : cases) {
        Locked([&] {
            // Choosing an item marks it, so the round before leaves a mark; the -1 case has to
            // take it off.
            if (c.marked >= 0)
                menu->ItemAt(c.marked)->SetMarked(true);
            else if (BMenuItem* marked = menu->FindMarked())
                marked->SetMarked(false);
            field->MakeFocus(true);
        });
        fScreen->KeyDown(fId, kKeySpace, system_time(), 0, 0);
        fScreen->KeyUp(fId, kKeySpace, system_time(), 0);
        ASSERT_TRUE(WaitUntil([&] { return fScreen->Windows().size() >= 2; })) << c.marked;
        for (uint8 key : c.keys) {
            fScreen->KeyDown(fId, key, system_time(), 0, 0);
            fScreen->KeyUp(fId, key, system_time(), 0);
        }
        BMessage chosen;
        ASSERT_TRUE(fRecorder->WaitFor('pfmt', &chosen, ++received)) << c.marked;
        Sync();
        EXPECT_EQ(chosen.GetInt32("index", -1), c.chosen) << "marked " << c.marked;
        EXPECT_TRUE(menu->ItemAt(c.chosen)->IsMarked()) << c.marked;
        // The next round waits for two windows, which a menu still closing would satisfy at once,
        // so this one has to be gone first.
        ASSERT_TRUE(WaitUntil([&] { return fScreen->Windows().size() == 1; })) << c.marked;
    }
}

} // namespace
