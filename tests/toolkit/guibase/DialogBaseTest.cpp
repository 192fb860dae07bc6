// The dialog bases: keys pressed with Control (Alt), Escape, Enter and the
// function keys reach the dialog view, which presses the focused or default
// button or the control whose label carries the letter; other keys reach the
// focus view. Also the priorities of shown and hidden dialogs, Invoke and
// SetTargetToThis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Button.h>
#include <Control.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <headless/HeadlessDisplay.h>

#include "../../support/WindowTestSupport.h"
#include "toolkit/GUIBase.h"
#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/KeyCodes.h"

namespace
{

using window_test::Barrier;
using window_test::Recorder;

constexpr char kTitle[] = "Dialog";
using test_support::kKeyD;
using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyF1;
using test_support::kKeyF2;
using test_support::kKeyH;
using test_support::kKeyS;
using test_support::kKeyX;

// Records the keys it is handed and otherwise behaves as the base.
class KeyView : public TDialogView
{
public:
    KeyView(BRect frame, std::vector<std::string>* journal)
        : TDialogView(frame, "dialog", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fJournal(journal)
    {
    }

    void ShortCutDown(int32 rawChar, int32 key) const override
    {
        fJournal->push_back("shortcut " + std::to_string(rawChar) + " " + std::to_string(key));
        TDialogView::ShortCutDown(rawChar, key);
    }

    void MessageReceived(BMessage* message) override
    {
        const uint32 w = message->what;
        const char text[] = {char(w >> 24), char(w >> 16), char(w >> 8), char(w), 0};
        fJournal->push_back(std::string("view got ") + text);
        TDialogView::MessageReceived(message);
    }

private:
    std::vector<std::string>* fJournal;
};

// A control that records the keys typed into it.
class TypingControl : public BControl
{
public:
    TypingControl(BRect frame, const char* label, std::vector<std::string>* journal)
        : BControl(frame, "typing", label, nullptr, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE),
          fJournal(journal)
    {
    }
    void KeyDown(const char* bytes, int32) override
    {
        fJournal->push_back(std::string("typed ") + bytes);
    }

private:
    std::vector<std::string>* fJournal;
};

uint32 code(const char* four)
{
    return static_cast<uint32>(four[0]) << 24 | static_cast<uint32>(four[1]) << 16 |
           static_cast<uint32>(four[2]) << 8 | static_cast<uint32>(four[3]);
}

class DialogBaseTest : public test_support::HeadlessWindowTest<TDialogWindow>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        fScreen->SetScreenSize(1024, 768);
        fRecorder = new Recorder;
        fRecorder->Run();

        Take(new TDialogWindow(BRect(50, 50, 349, 199), kTitle, B_TITLED_WINDOW, 0));
        fView = new KeyView(fWindow->Bounds(), &fJournal);
        fWindow->AddChild(fView);
        fOK = AddButton(fView, BRect(200, 110, 280, 132), "OK", "okay");
        fCancel = AddButton(fView, BRect(110, 110, 190, 132), "Cancel", "cncl");
        // A nested group: its button comes after the dialog's own ones.
        BView* group = new BView(BRect(10, 10, 190, 100), "group", B_FOLLOW_NONE, 0);
        fView->AddChild(group);
        fHelp = AddButton(group, BRect(0, 0, 80, 22), "Help(H)", "help");
        fDefaults = AddButton(group, BRect(0, 30, 80, 52), "Defaults(D)", "dflt");
        // The same letter again, later in depth-first order.
        fSecondD = AddButton(fView, BRect(200, 10, 280, 32), "Do(D)", "do  ");
        fTyping = new TypingControl(BRect(200, 40, 280, 60), "Size(S)", &fJournal);
        fView->AddChild(fTyping);
        fOK->MakeDefault(true);
        fView->SetTargetToThis(fView);
        // Every button sends to the recorder instead, so that what was pressed is seen.
        for (BButton* b : {fOK, fCancel, fHelp, fDefaults, fSecondD})
            b->SetTarget(BMessenger(fRecorder));
        ShowWindow();
    }

    void TearDown() override
    {
        HeadlessWindowTest::TearDown();
        if (fRecorder->Lock())
            fRecorder->Quit();
    }

    BButton* AddButton(BView* parent, BRect frame, const char* label, const char* what)
    {
        BButton* button = new BButton(frame, label, label, new BMessage(code(what)));
        parent->AddChild(button);
        return button;
    }

    void Press(uint8 key, uint32 modifiers = 0)
    {
        fScreen->KeyDown(fId, key, system_time(), 0, modifiers);
        fScreen->KeyUp(fId, key, system_time(), modifiers);
        ASSERT_TRUE(fBarrier.Through());
    }

    // The codes the buttons sent, after the window has finished.
    std::vector<uint32> Sent()
    {
        EXPECT_TRUE(fBarrier.Through());
        BMessage marker('mark');
        BMessenger(fRecorder).SendMessage(&marker);
        EXPECT_TRUE(fRecorder->WaitFor('mark'));
        std::vector<uint32> codes;
        for (uint32 c : fRecorder->Codes()) {
            if (c != 'mark')
                codes.push_back(c);
        }
        fRecorder->Clear();
        return codes;
    }

    Recorder* fRecorder = nullptr;
    KeyView* fView = nullptr;
    BButton *fOK, *fCancel, *fHelp, *fDefaults, *fSecondD;
    TypingControl* fTyping = nullptr;
    std::vector<std::string> fJournal;
};

} // namespace

TEST_F(DialogBaseTest, ControlWithALetterPressesTheFirstButtonThatCarriesIt)
{
    Press(kKeyH, B_CONTROL_KEY);
    Press(kKeyD, B_CONTROL_KEY);
    // A letter that no label carries presses nothing.
    Press(kKeyX, B_CONTROL_KEY);
    EXPECT_EQ(Sent(), (std::vector<uint32>{code("help"), code("dflt")}));
    // Without Control the letter is typed into the focus view.
    fWindow->Lock();
    fTyping->MakeFocus(true);
    fWindow->Unlock();
    fJournal.clear();
    Press(kKeyD);
    EXPECT_EQ(Sent(), std::vector<uint32>{});
    EXPECT_EQ(fJournal, std::vector<std::string>{"typed d"});
}

TEST_F(DialogBaseTest, ALetterOfAnotherKindOfControlGivesItTheFocus)
{
    Press(kKeyS, B_CONTROL_KEY);
    fWindow->Lock();
    EXPECT_EQ(fWindow->CurrentFocus(), fTyping);
    fWindow->Unlock();
    EXPECT_EQ(Sent(), std::vector<uint32>{});
}

TEST_F(DialogBaseTest, EnterPressesTheFocusedButtonElseTheDefaultOne)
{
    Press(kKeyEnter);
    fWindow->Lock();
    fCancel->MakeFocus(true);
    fWindow->Unlock();
    Press(kKeyEnter);
    // With the focus in another control and no default button, nothing.
    fWindow->Lock();
    fTyping->MakeFocus(true);
    fOK->MakeDefault(false);
    fWindow->Unlock();
    Press(kKeyEnter);
    EXPECT_EQ(Sent(), (std::vector<uint32>{code("okay"), code("cncl")}));
}

TEST_F(DialogBaseTest, EscapeAndFunctionKeysReachTheDialogView)
{
    fWindow->Lock();
    fTyping->MakeFocus(true);
    fWindow->Unlock();
    Press(kKeyEscape);
    Press(kKeyF1);
    Press(kKeyF2);
    EXPECT_EQ(fJournal,
              (std::vector<std::string>{"shortcut 27 1", "shortcut 16 2", "shortcut 16 3"}));
    // The base gives them no meaning.
    EXPECT_EQ(Sent(), std::vector<uint32>{});
}

TEST_F(DialogBaseTest, AShownDialogRunsAtDisplayPriorityAndAHiddenOneLow)
{
    thread_info info;
    ASSERT_EQ(get_thread_info(fWindow->Thread(), &info), B_OK);
    EXPECT_EQ(info.priority, kDialogShownPriority);
    fWindow->Lock();
    fWindow->Hide();
    fWindow->Unlock();
    ASSERT_EQ(get_thread_info(fWindow->Thread(), &info), B_OK);
    EXPECT_EQ(info.priority, kDialogHiddenPriority);
    fWindow->Lock();
    fWindow->Appear();
    fWindow->Unlock();
    ASSERT_EQ(get_thread_info(fWindow->Thread(), &info), B_OK);
    EXPECT_EQ(info.priority, kDialogShownPriority);
}

TEST_F(DialogBaseTest, InvokeSendsTheGivenOrTheStoredMessageToTheTarget)
{
    fWindow->Lock();
    fWindow->SetTarget(BMessenger(fRecorder));
    EXPECT_EQ(fWindow->Invoke(), B_BAD_VALUE);
    fWindow->SetMessage(new BMessage('stor'));
    fWindow->SetMessage(new BMessage('repl')); // the first is deleted
    BMessage given('givn');
    EXPECT_EQ(fWindow->Invoke(&given), B_OK);
    EXPECT_EQ(fWindow->Invoke(), B_OK);
    fWindow->Unlock();
    EXPECT_EQ(Sent(), (std::vector<uint32>{'givn', 'repl'}));
}

TEST_F(DialogBaseTest, SetTargetToThisAimsEveryControlOfTheTreeAtTheView)
{
    fWindow->Lock();
    fView->SetTargetToThis(fView);
    fWindow->Unlock();
    Press(kKeyH, B_CONTROL_KEY);
    ASSERT_TRUE(fBarrier.Through());
    EXPECT_EQ(Sent(), std::vector<uint32>{});
    bool heard = false;
    for (const std::string& entry : fJournal)
        heard = heard || entry == "view got help";
    EXPECT_TRUE(heard);
}
