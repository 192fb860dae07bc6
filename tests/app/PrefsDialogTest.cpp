// The preferences dialog in the running program: its layout, each control's
// reaction (gPrefs written, then its notice), the number and extension
// rules, Cancel, Defaults and OK with their notices and the file, View-menu
// changes while it is open, and its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <InterfaceDefs.h>
#include <LanguageSetting.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <Slider.h>
#include <TabView.h>
#include <TextControl.h>

#include "../support/WindowTestSupport.h"
#include "ProgramHost.h"
#include "app/Common.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenView.h"
#include "app/MorvalenWindow.h"
#include "dialogs/PrefsView.h"
#include "dialogs/PrefsWindow.h"

namespace
{

using app_test::ProgramHost;

// These are key codes, which name positions on the keyboard and not characters; the display host
// takes them in this form.
constexpr uint8 kKeyEnter = 0x47, kKeyF1 = 0x02, kKeyF2 = 0x03;
// The tests below press the letters with B_CONTROL_KEY, the modifier their comments call Alt,
// whereas the dialog itself is opened with B_COMMAND_KEY.
constexpr uint8 kKeyT = 0x2b, kKeyB = 0x50, kKeyC = 0x4e, kKeyD = 0x3e;

// Runs the whole program for each test and opens the dialog the way a user does, by its key in the
// main window. A test changes controls through Do() or Press(), both of which settle, and then
// compares Prefs() with NewNotices(). The helpers rely on settling: a notice still on its way
// would be missed by one check and counted by the next.
class PrefsDialogTest : public testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use fId, fWindow and fView
    // without checking them again.
    void SetUp() override
    {
        fHost.Start();
        fHost.Press(fHost.MainId(), app_test::kKeyP, B_COMMAND_KEY);
        fId = fHost.WaitForWindow("Preferences");
        ASSERT_NE(fId, display::kNoWindow);
        fHost.Sync();
        fWindow = fHost.App()->PrefsWindow();
        ASSERT_NE(fWindow, nullptr);
        fView = fWindow->View();
        ASSERT_NE(fView, nullptr);
        // The barrier needs the window, and Settle() needs the barrier, so this order is fixed.
        fBarrier = window_test::Barrier::On(fWindow);
        Settle();
        // Whatever the application received while the dialog opened counts as seen, so the first
        // NewNotices() of a test reports only what that test caused.
        fSeen = PrefCodes();
    }

    // Runs fn on the dialog with its window locked, then waits until the
    // dialog, the application and the main window have handled what it sent.
    void Do(const std::function<void(TPrefView*)>& fn)
    {
        // fn runs on the test's thread with the dialog locked, so messages it causes the dialog to
        // receive are handled only after the unlock. A check on such a result therefore belongs in
        // a later Do(), not in the same fn. An ASSERT inside fn leaves only fn, and the window is
        // still unlocked.
        ASSERT_TRUE(fWindow->Lock());
        fn(fView);
        // The unlock has to come before Settle(): the dialog handles messages only when it can
        // take its own lock, so a barrier awaited under the lock would never come through.
        fWindow->Unlock();
        Settle();
    }

    // Waits until what was sent before has gone round: the main window's
    // notices through the application (the first Sync), the application's
    // relays (the second), then the dialog (its barrier, twice for what it
    // posts to itself), and last what the dialog sent to the application.
    void Settle()
    {
        fHost.Sync();
        fHost.Sync();
        ASSERT_TRUE(fBarrier.Through());
        ASSERT_TRUE(fBarrier.Through());
        fHost.Sync();
    }

    // Picks the preference notices, in order of arrival, out of all codes the application has
    // received since it started. Other messages, such as help or show requests, drop out here and
    // so cannot upset the comparisons.
    std::vector<uint32> PrefCodes()
    {
        std::vector<uint32> codes;
        for (uint32 code : fHost.AppCodes()) {
            if (is_pref_notice(code))
                codes.push_back(code);
        }
        return codes;
    }

    // The notices the application received since the last call.
    std::vector<uint32> NewNotices()
    {
        // The log only has to be cut at the count seen so far: with 2 codes seen and 5 now in the
        // log, the last 3 are returned. The min() keeps the start of the range inside the log if
        // that is the shorter of the two.
        std::vector<uint32> all = PrefCodes();
        std::vector<uint32> fresh(all.begin() + std::min(all.size(), fSeen.size()), all.end());
        // Each call moves the mark, so two calls in a row give the news and then nothing. Some
        // tests call this only to discard the notices of their preparation.
        fSeen = all;
        return fresh;
    }

    // Copies gPrefs under the dialog's lock, so the copy cannot fall in the middle of a change the
    // dialog is making. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    TPrefs Prefs()
    {
        TPrefs copy;
        EXPECT_TRUE(fWindow->Lock());
        copy = gPrefs;
        fWindow->Unlock();
        return copy;
    }

    // A key takes a longer way than a direct call: the dialog first has to receive it, then the
    // control it stands for acts, and only then do notices go out. Hence two rounds of settling.
    void Press(uint8 key, uint32 modifiers = 0)
    {
        fHost.Press(fId, key, modifiers);
        Settle();
        Settle();
    }

    // Asks the display and not the window object, so no lock is needed. A dialog that is not shown
    // still exists, and Do() goes on working on it.
    bool Shown() { return fHost.Screen().State(fId).shown; }

    // Declared first and so destroyed last: the barrier and the other members are gone before the
    // running program is taken down.
    ProgramHost fHost;
    display::WindowId fId = display::kNoWindow;
    // fWindow and fView belong to the program; the fixture only borrows them and never deletes
    // them.
    TPrefsWindow* fWindow = nullptr;
    TPrefView* fView = nullptr;
    window_test::Barrier fBarrier;
    // The preference notices as of the last NewNotices() call; only its length is used to find the
    // new ones.
    std::vector<uint32> fSeen;
};

// BMenuField and BBox are not BControls, so each needs its own cast. A null label of either reads
// as "", and so does a view of another kind, such as the list, which lets the table below compare
// every row the same way.
std::string label_of(BView* view)
{
    if (BControl* c = dynamic_cast<BControl*>(view))
        return c->Label();
    if (BMenuField* f = dynamic_cast<BMenuField*>(view))
        return f->Label() != nullptr ? f->Label() : "";
    if (BBox* b = dynamic_cast<BBox*>(view))
        return b->Label() != nullptr ? b->Label() : "";
    return "";
}

// Returns the code a view sends when the user changes it. The order of the casts matters: a
// BTextControl is also a BControl, and asked as one it would give the message for Enter instead of
// the one for each edit. For example, the margin field must give 'tcmc'. A view without such a
// message gives 0.
uint32 code_of(BView* view)
{
    if (BListView* list = dynamic_cast<BListView*>(view))
        return list->SelectionMessage() != nullptr ? list->SelectionMessage()->what : 0;
    if (BTextControl* text = dynamic_cast<BTextControl*>(view))
        return text->ModificationMessage() != nullptr ? text->ModificationMessage()->what : 0;
    if (BControl* c = dynamic_cast<BControl*>(view))
        return c->Message() != nullptr ? c->Message()->what : 0;
    return 0;
}

} // namespace

// The frames are those before labelling widens a control (left and top
// keep) or pushes it aside (top keeps).
TEST_F(PrefsDialogTest, TheLayoutHasItsViewsFramesCodesAndLabels)
{
    // The fit says how much of a frame may depend on the label font. CBoxEnableComment is
    // kWidened: left 10, top 10 and height 16 must hold, while its right edge is free.
    // ButtonAddCommentFileExt is kMoved: only top 170 and height 22 must hold.
    enum Fit { kExact, kWidened, kMoved };
    struct Row {
        BView* view;
        const char* name;
        BRect frame; // exact; (left, top) and height when widened; top and height when moved
        Fit fit;
        uint32 code;
        const char* label;
    };
    Do([&](TPrefView* v) {
        const Row rows[] = {
            {v->fCBoxEnableComment, "CBoxEnableComment", BRect(10, 10, 31, 26), kWidened, 'cecm',
             "Enable Comment(C)"},
            {v->fBoxCommentAlign, "BoxCommentAlign", BRect(10, 40, 210, 90), kExact, 0, "Position"},
            {v->fRButtonCommentAlignTop, "RButtonCommentAlignTop", BRect(10, 20, 31, 35), kWidened,
             'rcat', "Top(T)"},
            {v->fRButtonCommentAlignBottom, "RButtonCommentAlignBottom", BRect(100, 20, 121, 35),
             kWidened, 'rcab', "Bottom(B)"},
            {v->fTxtCtrlCommentMargin, "TxtCtrlCommentMargin", BRect(10, 105, 210, 122), kExact,
             'tcmc', "Margin(M): "},
            {v->fTxtCtrlCommentPadding, "TxtCtrlCommentPadding", BRect(220, 105, 420, 122), kExact,
             'tcpc', "Padding(P): "},
            {v->fTxtCtrlCommentFontSize, "TxtCtrlCommentFontSize", BRect(220, 135, 420, 152),
             kExact, 'tcsc', "Size(S): "},
            {v->fTxtCtrlAddCommentFileExt, "TxtCtrlAddCommentFileExt", BRect(10, 170, 210, 187),
             kWidened, 'tacc', "Extension of Comment File(X): "},
            {v->fButtonAddCommentFileExt, "ButtonAddCommentFileExt", BRect(220, 170, 300, 192),
             kMoved, 'acfe', "Add >>(A)"},
            {v->fButtonRemoveCommentFileExt, "ButtonRemoveCommentFileExt",
             BRect(220, 200, 300, 222), kMoved, 'rcfe', "<< Remove(R)"},
            {v->fMFieldCommentFontFace, "MFieldCommentFontFace", BRect(10, 135, 210, 160), kExact,
             0, "Font(F): "},
            {v->fLViewCommentFileExts, "LViewCommentFileExts", BRect(310, 170, 406, 225), kMoved,
             'lcfe', ""},
            {v->fBoxColSample, "BoxColSample", BRect(10, 40, 80, 108), kExact, 0, ""},
            {v->fColCtrlCol, "ColCtrlCol", BRect(90, 40, 420, 108), kExact, 'cclc', ""},
            {v->fSliderColAlpha, "SliderColAlpha", BRect(10, 120, 420, 166), kExact, 'scac',
             "Opacity(P)"},
            {v->fMFieldColTarget, "MFieldColTarget", BRect(10, 10, 215, 35), kExact, 0,
             "Target(T): "},
            {v->fCBoxEnablePreload, "CBoxEnablePreload", BRect(10, 40, 310, 56), kWidened, 'cepl',
             "Enable Pre-load(P)"},
            {v->fMFieldDispOpt, "MFieldDispOpt", BRect(10, 10, 344, 35), kExact, 0,
             "Display Option(I): "},
            {v->fButtonHelp, "ButtonHelp", BRect(20, 310, 100, 332), kExact, '_hlp', "Help(F1)"},
            {v->fButtonDefaults, "ButtonDefaults", BRect(110, 310, 190, 332), kExact, '_dfl',
             "Defaults(D)"},
            {v->fButtonCancel, "ButtonCancel", BRect(240, 310, 320, 332), kMoved, '_cnc', "Cancel"},
            {v->fButtonOK, "ButtonOK", BRect(330, 310, 410, 332), kMoved, 0x005F6F6B, "OK"},
        };
        for (const Row& r : rows) {
            ASSERT_NE(r.view, nullptr) << r.name;
            EXPECT_STREQ(r.view->Name(), r.name);
            // Frame() is relative to the parent, so controls on different tabs can have the same
            // numbers: both CBoxEnableComment and MFieldDispOpt start at (10, 10).
            BRect f = r.view->Frame();
            // The list lies inside its scroll view's border.
            if (r.view == v->fLViewCommentFileExts)
                f.OffsetBy(r.view->Parent()->Frame().LeftTop());
            if (r.fit == kExact) {
                EXPECT_EQ(f, r.frame) << r.name;
            }
            if (r.fit == kWidened) {
                EXPECT_EQ(f.LeftTop(), r.frame.LeftTop()) << r.name;
            }
            // Top and height are checked whatever the fit, since labels may change a control's
            // width and left edge only.
            EXPECT_EQ(f.top, r.frame.top) << r.name;
            EXPECT_EQ(f.Height(), r.frame.Height()) << r.name;
            EXPECT_EQ(code_of(r.view), r.code) << r.name;
            EXPECT_EQ(label_of(r.view), r.label) << r.name;
        }
        // The labels that outgrow the extension row push the buttons and the
        // list aside; the dialog widens by what the list would lose.
        const BRect add = v->fButtonAddCommentFileExt->Frame();
        const BRect remove = v->fButtonRemoveCommentFileExt->Frame();
        EXPECT_GE(add.left, 220);
        EXPECT_EQ(remove.left, add.left);
        // The Add button starts 10 to the right of the extension field, but never left of 220.
        // Remove shares its left edge, so the two stay in one column.
        EXPECT_GE(add.left, v->fTxtCtrlAddCommentFileExt->Frame().right + 10);
        BRect list = v->fLViewCommentFileExts->Frame();
        list.OffsetBy(v->fLViewCommentFileExts->Parent()->Frame().LeftTop());
        // With buttons that end at 300 the list starts at 310, the left edge in the table; wider
        // buttons push it by the same amount.
        EXPECT_EQ(list.left, std::max(add.right, remove.right) + 10);
        // At the least width of 430 this gives 430 - 10 - 14 = 406, the right edge in the table.
        // When the buttons push the list, the dialog's width has to grow with it for the list to
        // keep its size.
        EXPECT_EQ(list.right, v->Bounds().right - 10 - 14);
        const float width = v->Bounds().Width();
        EXPECT_GE(width, 430);
        EXPECT_EQ(v->Frame(), BRect(0, 0, width, 350));
        EXPECT_EQ(v->fTabViewPref->Frame(), BRect(0, 5, width, 295));
        // Cancel and OK keep their distance from the right edge: in a dialog 450 wide, Cancel lies
        // at 260 to 340. Help and Defaults stay at the left, which is why their rows are exact.
        EXPECT_EQ(v->fButtonCancel->Frame(),
                  BRect(240, 310, 320, 332).OffsetByCopy(width - 430, 0));
        EXPECT_EQ(v->fButtonOK->Frame(), BRect(330, 310, 410, 332).OffsetByCopy(width - 430, 0));
        EXPECT_EQ(v->fTabViewPref->CountTabs(), 3);
        EXPECT_EQ(v->fTabViewPref->Selection(), 0);
        EXPECT_STREQ(v->fTabComment->Label(), "Comment");
        EXPECT_STREQ(v->fTabColors->Label(), "Colors");
        EXPECT_STREQ(v->fTabEtc->Label(), "Etc.");
        // The encoding pop-up 10 below the scroll view, 25 high.
        const BRect scroll = v->fLViewCommentFileExts->Parent()->Frame();
        EXPECT_EQ(v->fMFieldCommentEncoding->Frame(),
                  BRect(10, scroll.bottom + 10, 210, scroll.bottom + 35));
        EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, width, 350));
        EXPECT_EQ(fWindow->DefaultButton(), v->fButtonOK);
        // Pop-ups: four encodings around a separator, six display options, three targets.
        BMenu* encodings = v->fMFieldCommentEncoding->Menu();
        ASSERT_EQ(encodings->CountItems(), 5);
        // The separator takes up an index of its own and carries no message. Code that walks the
        // items must allow for the null here.
        EXPECT_EQ(encodings->ItemAt(3)->Message(), nullptr);
        // Starts at -1 so that a message without the field fails the comparison below instead of
        // passing by chance.
        int32 code = -1;
        encodings->ItemAt(4)->Message()->FindInt32("Encoding", &code);
        EXPECT_EQ(code, 4);
        EXPECT_STREQ(encodings->ItemAt(4)->Label(), "Auto Detect");
        // The marks show the values the program starts with when no preferences have been stored:
        // Auto Detect here, and the second display option below.
        EXPECT_TRUE(encodings->ItemAt(4)->IsMarked());
        EXPECT_EQ(v->fMFieldDispOpt->Menu()->CountItems(), 6);
        EXPECT_STREQ(v->fMFieldDispOpt->Menu()->ItemAt(1)->Label(), "Fit Window to Image");
        EXPECT_TRUE(v->fMFieldDispOpt->Menu()->ItemAt(1)->IsMarked());
        EXPECT_EQ(v->fMFieldColTarget->Menu()->CountItems(), 3);
        EXPECT_EQ(v->fLViewCommentFileExts->CountItems(), 3);
    });
}

// What the dialog shows must be readable in every language: no control of
// a tab (or of the dialog, or of a box) covers another or reaches past its
// parent, every label fits before its field, and every text and pop-up
// field keeps room for its content.
TEST_F(PrefsDialogTest, NoControlIsCoveredCutOffOrLeftTooNarrowInEitherLanguage)
{
    // The least width, in pixels, that a text or pop-up field must keep for its content.
    constexpr float kLeastField = 40;
    // The language only labels the failure messages. The caller has to have switched the dialog
    // over and settled before it calls this.
    auto check = [&](const char* language) {
        Do([&](TPrefView* v) {
            EXPECT_EQ(fWindow->Bounds(), v->Frame()) << language;
            // Each of these views is checked against its direct children only, so a container
            // inside a container has to be listed itself, as the position box is.
            std::vector<BView*> parents = {v};
            for (BTab* tab : {v->fTabComment, v->fTabColors, v->fTabEtc})
                parents.push_back(tab->View());
            parents.push_back(v->fBoxCommentAlign);
            for (BView* parent : parents) {
                // A tab's view shows only as much as the tab view's
                // container around it (the shown one's parent).
                BRect inside = parent->Bounds();
                // The container is reached through the Comment tab because that tab is the
                // selected one; the view of an unselected tab has no container as its parent. The
                // dialog's own view and the box lie outside this rule and use their full bounds.
                if (parent != v && parent != v->fBoxCommentAlign)
                    inside = inside & v->fTabComment->View()->Parent()->Bounds();
                std::vector<BView*> children;
                for (int32 i = 0; i < parent->CountChildren(); i++)
                    children.push_back(parent->ChildAt(i));
                for (size_t i = 0; i < children.size(); i++) {
                    BView* a = children[i];
                    EXPECT_TRUE(inside.Contains(a->Frame()))
                        << language << ": " << a->Name() << " reaches past " << parent->Name();
                    // Starting at i + 1 compares each pair once and never a view with itself.
                    // BRect includes its edges, so two frames that share just one edge already
                    // count as covering each other.
                    for (size_t j = i + 1; j < children.size(); j++)
                        EXPECT_FALSE(a->Frame().Intersects(children[j]->Frame()))
                            << language << ": " << a->Name() << " and " << children[j]->Name();
                    if (auto* text = dynamic_cast<BTextControl*>(a)) {
                        EXPECT_GE(text->TextRect().Width(), kLeastField)
                            << language << ": " << a->Name();
                        // The divider is where the field begins, so a label wider than it would
                        // run into the field.
                        EXPECT_GE(text->Divider(), text->StringWidth(text->Label()))
                            << language << ": " << a->Name();
                    }
                    if (auto* field = dynamic_cast<BMenuField*>(a)) {
                        // A pop-up field's room is what the divider leaves over: with a field 200
                        // wide, the divider may lie at 160 at most.
                        EXPECT_GE(field->Bounds().Width() - field->Divider(), kLeastField)
                            << language << ": " << a->Name();
                        EXPECT_GE(field->Divider(), field->StringWidth(field->Label()))
                            << language << ": " << a->Name();
                    }
                }
            }
        });
    };
    check("en");
    float englishWidth = 0;
    Do([&](TPrefView* v) { englishWidth = v->Bounds().Width(); });
    // The setting is written before the message goes out, because the message itself carries no
    // language.
    ASSERT_EQ(write_language_setting("ja"), B_OK);
    fHost.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    // The change goes to the application first and from there to the dialog, so one round of
    // settling might end too soon. The window title is then awaited as the sign that the new
    // language has arrived.
    Settle();
    Settle();
    EXPECT_NE(fHost.WaitForWindow("設定"), display::kNoWindow);
    check("ja");
    // Back in English the dialog takes the same room as at first.
    ASSERT_EQ(write_language_setting("en"), B_OK);
    fHost.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    Settle();
    Settle();
    EXPECT_NE(fHost.WaitForWindow("Preferences"), display::kNoWindow);
    check("en again");
    // The width has to follow from the labels now shown. A layout that only ever grew from its
    // previous width would pass the checks before this one and fail here.
    Do([&](TPrefView* v) { EXPECT_EQ(v->Bounds().Width(), englishWidth); });
}

TEST_F(PrefsDialogTest, EachControlWritesThePreferenceThenSendsItsNotice)
{
    // One user action, the value it must leave in gPrefs and the one notice it must cause.
    struct Case {
        const char* what;
        std::function<void(TPrefView*)> act;
        std::function<bool(const TPrefs&)> written;
        uint32 notice;
    };
    // The cases run in this order on one dialog and build on each other: the comment is switched
    // on again before its controls are used, and "colour" needs the target and the opacity left by
    // "alpha".
    const Case cases[] = {
        {"comment off",
         [](TPrefView* v) {
             // SetValue() only changes the control; Invoke() sends its message as a click would.
             // The text fields further down need no Invoke(), since they report every change of
             // their text.
             v->fCBoxEnableComment->SetValue(0);
             v->fCBoxEnableComment->Invoke();
         },
         [](const TPrefs& p) { return !p.fEnableComment; }, 'pecc'},
        {"comment on",
         [](TPrefView* v) {
             v->fCBoxEnableComment->SetValue(1);
             v->fCBoxEnableComment->Invoke();
         },
         [](const TPrefs& p) { return p.fEnableComment; }, 'pecc'},
        {"top",
         [](TPrefView* v) {
             v->fRButtonCommentAlignTop->SetValue(1);
             v->fRButtonCommentAlignTop->Invoke();
         },
         [](const TPrefs& p) { return p.fCommentAlign == kCmtAlignTop; }, 'pcac'},
        {"bottom",
         [](TPrefView* v) {
             v->fRButtonCommentAlignBottom->SetValue(1);
             v->fRButtonCommentAlignBottom->Invoke();
         },
         [](const TPrefs& p) { return p.fCommentAlign == kCmtAlignBottom; }, 'pcac'},
        {"margin", [](TPrefView* v) { v->fTxtCtrlCommentMargin->SetText("33"); },
         [](const TPrefs& p) { return p.fCommentMargin == 33; }, 'pcmc'},
        {"padding", [](TPrefView* v) { v->fTxtCtrlCommentPadding->SetText("7"); },
         [](const TPrefs& p) { return p.fCommentPadding == 7; }, 'pcpc'},
        {"size", [](TPrefView* v) { v->fTxtCtrlCommentFontSize->SetText("14"); },
         [](const TPrefs& p) { return p.fCommentFontSize == 14; }, 'pcsc'},
        {"encoding",
         [](TPrefView* v) {
             v->fMFieldCommentEncoding->Menu()->ItemAt(2)->SetMarked(true);
             v->fMFieldCommentEncoding->Menu()->ItemAt(2)->Invoke();
         },
         [](const TPrefs& p) { return p.fCommentEncoding == kCmtEncJIS; }, 'pcec'},
        {"font",
         [](TPrefView* v) {
             // No font family is named, since the menu's entries are not fixed here: the case
             // takes the last entry and checks only that the family is no longer the initial one.
             BMenuItem* last = v->fMFieldCommentFontFace->Menu()->ItemAt(
                 v->fMFieldCommentFontFace->Menu()->CountItems() - 1);
             last->SetMarked(true);
             last->Invoke();
         },
         [](const TPrefs& p) { return p.fCommentFontFamily != "Swis721 BT"; }, 'pcfc'},
        {"alpha",
         [](TPrefView* v) {
             // The target is switched by a direct call and not by invoking the item. Invoke()
             // would only queue a message, and the dialog would handle it after this function had
             // already set the slider for the old target.
             v->fMFieldColTarget->Menu()->ItemAt(2)->SetMarked(true);
             v->UpdateColTargetCompos();
             v->fSliderColAlpha->SetValue(200);
             v->fSliderColAlpha->Invoke();
         },
         [](const TPrefs& p) { return p.fColors[2].alpha == 200; }, 'pclc'},
        {"colour",
         [](TPrefView* v) {
             // The colour passed in has alpha 255, yet the stored alpha must still be 200: the
             // colour control changes red, green and blue, and the opacity stays with the slider.
             v->fColCtrlCol->SetValue(rgb_color{10, 20, 30, 255});
             v->fColCtrlCol->Invoke();
         },
         [](const TPrefs& p) { return p.fColors[2].red == 10 && p.fColors[2].alpha == 200; },
         'pclc'},
        {"display option",
         [](TPrefView* v) {
             v->fMFieldDispOpt->Menu()->ItemAt(3)->SetMarked(true);
             v->fMFieldDispOpt->Menu()->ItemAt(3)->Invoke();
         },
         [](const TPrefs& p) { return p.fDisplayOption == 3; }, 'pdoc'},
        {"preload",
         [](TPrefView* v) {
             v->fCBoxEnablePreload->SetValue(0);
             v->fCBoxEnablePreload->Invoke();
         },
         [](const TPrefs& p) { return !p.fEnablePreload; }, 'pepc'},
    };
    for (const Case& c : cases) {
        Do(c.act);
        EXPECT_TRUE(c.written(Prefs())) << c.what;
        // Comparing the whole list also catches a notice sent twice or one sent for some other
        // preference.
        EXPECT_EQ(NewNotices(), std::vector<uint32>{c.notice}) << c.what;
    }
}

TEST_F(PrefsDialogTest, NumbersAreReadAsTypedAndHeldToTheirRanges)
{
    // Typing 25 into an emptied field: a notice for 0, for 2 and for 25.
    Do([](TPrefView* v) { v->fTxtCtrlCommentMargin->SetText(""); });
    // An empty field counts as 0 and is stored at once; the dialog does not wait for the typing to
    // end.
    EXPECT_EQ(Prefs().fCommentMargin, 0);
    Do([](TPrefView* v) { v->fTxtCtrlCommentMargin->SetText("2"); });
    Do([](TPrefView* v) { v->fTxtCtrlCommentMargin->SetText("25"); });
    EXPECT_EQ(NewNotices(), (std::vector<uint32>{'pcmc', 'pcmc', 'pcmc'}));
    EXPECT_EQ(Prefs().fCommentMargin, 25);

    // Pointers to members let one loop serve different fields: field picks the control to type
    // into, pref the value in TPrefs to compare.
    struct Case {
        BTextControl* TPrefView::*field;
        const char* text;
        float TPrefs::*pref;
        float value;
    };
    // Margin and padding are whole numbers from 0 to 100, so "12.7" gives 12 and "250" gives 100.
    // The font size runs from 5 to 50 and keeps its fraction. Reading stops at the first character
    // that does not fit: "13px" gives 13, "abc" gives 0, and "0x20" gives 0, which the size then
    // raises to 5.
    const Case cases[] = {
        {&TPrefView::fTxtCtrlCommentMargin, "250", &TPrefs::fCommentMargin, 100},
        {&TPrefView::fTxtCtrlCommentMargin, "-3", &TPrefs::fCommentMargin, 0},
        {&TPrefView::fTxtCtrlCommentMargin, "12.7", &TPrefs::fCommentMargin, 12},
        {&TPrefView::fTxtCtrlCommentMargin, "13px", &TPrefs::fCommentMargin, 13},
        {&TPrefView::fTxtCtrlCommentMargin, "abc", &TPrefs::fCommentMargin, 0},
        {&TPrefView::fTxtCtrlCommentPadding, "99999999999", &TPrefs::fCommentPadding, 100},
        {&TPrefView::fTxtCtrlCommentFontSize, "4", &TPrefs::fCommentFontSize, 5},
        {&TPrefView::fTxtCtrlCommentFontSize, "60", &TPrefs::fCommentFontSize, 50},
        {&TPrefView::fTxtCtrlCommentFontSize, "12.5", &TPrefs::fCommentFontSize, 12.5f},
        {&TPrefView::fTxtCtrlCommentFontSize, "", &TPrefs::fCommentFontSize, 5},
        // Not a number, an infinity, a hexadecimal number: read as plain decimals.
        {&TPrefView::fTxtCtrlCommentFontSize, "nan", &TPrefs::fCommentFontSize, 5},
        {&TPrefView::fTxtCtrlCommentFontSize, "1e999", &TPrefs::fCommentFontSize, 50},
        {&TPrefView::fTxtCtrlCommentFontSize, "0x20", &TPrefs::fCommentFontSize, 5},
        {&TPrefView::fTxtCtrlCommentFontSize, "2e1", &TPrefs::fCommentFontSize, 20},
    };
    for (const Case& c : cases) {
        Do([&](TPrefView* v) { (v->*c.field)->SetText(c.text); });
        const TPrefs p = Prefs();
        // Compared without a tolerance, which works because every expected value, 12.5 included,
        // has an exact float form.
        EXPECT_EQ(p.*c.pref, c.value) << c.text;
        EXPECT_FALSE(std::isnan(p.*c.pref)) << c.text;
        // The field keeps what was typed.
        Do([&](TPrefView* v) { EXPECT_STREQ((v->*c.field)->Text(), c.text); });
    }
}

TEST_F(PrefsDialogTest, ExtensionsAreAddedLowerCaseSortedOnceAndRemovedBySelection)
{
    // Three steps, because the button is enabled, and the field later cleared, only once the
    // dialog has handled the message of the step before. Adding always ends with an empty field
    // and a disabled button, whether or not the text made a new extension.
    auto add = [&](const char* text) {
        Do([&](TPrefView* v) { v->fTxtCtrlAddCommentFileExt->SetText(text); });
        Do([&](TPrefView* v) {
            EXPECT_EQ(v->fButtonAddCommentFileExt->IsEnabled(), true) << text;
            v->fButtonAddCommentFileExt->Invoke();
        });
        Do([&](TPrefView* v) {
            EXPECT_STREQ(v->fTxtCtrlAddCommentFileExt->Text(), "");
            EXPECT_FALSE(v->fButtonAddCommentFileExt->IsEnabled());
        });
    };
    // Loses its dot and its capitals and becomes "txt", which is already in the list. Nothing
    // changes, so no notice may go out.
    add(".TXT");
    EXPECT_EQ(Prefs().fCommentFileExts, (std::vector<std::string>{"doc", "hed", "txt"}));
    EXPECT_TRUE(NewNotices().empty());
    // All leading dots go, not just one, and "jpeg" takes its sorted place between "hed" and
    // "txt".
    add("..Jpeg");
    EXPECT_EQ(Prefs().fCommentFileExts, (std::vector<std::string>{"doc", "hed", "jpeg", "txt"}));
    EXPECT_EQ(NewNotices(), std::vector<uint32>{'pcxc'});
    // Dots alone make no extension.
    add("...");
    EXPECT_EQ(Prefs().fCommentFileExts.size(), 4u);
    EXPECT_TRUE(NewNotices().empty());

    // Remove with nothing selected does nothing.
    Do([](TPrefView* v) {
        // The handler is called directly, past the disabled button, to show that it copes with an
        // empty selection by itself.
        EXPECT_FALSE(v->fButtonRemoveCommentFileExt->IsEnabled());
        v->ButtonRemoveCommentFileExtClicked();
    });
    EXPECT_EQ(Prefs().fCommentFileExts.size(), 4u);
    EXPECT_TRUE(NewNotices().empty());
    // Index 1 is "hed" in the sorted list doc, hed, jpeg, txt. Selecting is a step of its own
    // because Remove is enabled only when the dialog has handled the selection message.
    Do([](TPrefView* v) { v->fLViewCommentFileExts->Select(1); });
    Do([](TPrefView* v) {
        EXPECT_TRUE(v->fButtonRemoveCommentFileExt->IsEnabled());
        v->fButtonRemoveCommentFileExt->Invoke();
    });
    EXPECT_EQ(Prefs().fCommentFileExts, (std::vector<std::string>{"doc", "jpeg", "txt"}));
    EXPECT_EQ(NewNotices(), std::vector<uint32>{'pcxc'});
    Do([](TPrefView* v) {
        // The removal leaves no entry selected, so the button must be disabled again and a second
        // click cannot take the next extension.
        EXPECT_FALSE(v->fButtonRemoveCommentFileExt->IsEnabled());
        EXPECT_EQ(v->fLViewCommentFileExts->CountItems(), 3);
    });
}

TEST_F(PrefsDialogTest, CommentOffDisablesExactlyTheCommentControls)
{
    Do([](TPrefView* v) {
        v->fCBoxEnableComment->SetValue(0);
        v->fCBoxEnableComment->Invoke();
    });
    Do([](TPrefView* v) {
        // The list needs its type spelled out: the elements are pointers to different classes, and
        // the loop could not deduce a common one.
        for (BControl* c : std::initializer_list<BControl*>{
                 v->fRButtonCommentAlignTop, v->fRButtonCommentAlignBottom,
                 v->fTxtCtrlCommentMargin, v->fTxtCtrlCommentPadding, v->fTxtCtrlCommentFontSize,
                 v->fTxtCtrlAddCommentFileExt, v->fButtonAddCommentFileExt,
                 v->fButtonRemoveCommentFileExt})
            EXPECT_FALSE(c->IsEnabled()) << c->Name();
        EXPECT_FALSE(v->fMFieldCommentFontFace->IsEnabled());
        EXPECT_FALSE(v->fMFieldCommentEncoding->IsEnabled());
        // The other half of "exactly": everything outside the comment settings must stay usable,
        // the dialog's own buttons above all.
        for (BControl* c : std::initializer_list<BControl*>{
                 v->fCBoxEnableComment, v->fCBoxEnablePreload, v->fColCtrlCol, v->fButtonOK,
                 v->fButtonCancel, v->fButtonDefaults, v->fButtonHelp})
            EXPECT_TRUE(c->IsEnabled()) << c->Name();
        EXPECT_TRUE(v->fMFieldDispOpt->IsEnabled());
        // Background colour: no opacity to edit, its stored alpha shown.
        v->fMFieldColTarget->Menu()->ItemAt(0)->SetMarked(true);
        v->fMFieldColTarget->Menu()->ItemAt(0)->Invoke();
    });
    Do([](TPrefView* v) {
        EXPECT_FALSE(v->fSliderColAlpha->IsEnabled());
        // The slider shows the alpha stored for the chosen target, 255 for the first and 127 for
        // the third. Both are read with the comment off, so only the target decides whether the
        // slider is enabled.
        EXPECT_EQ(v->fSliderColAlpha->Value(), 255);
        v->fMFieldColTarget->Menu()->ItemAt(2)->SetMarked(true);
        v->fMFieldColTarget->Menu()->ItemAt(2)->Invoke();
    });
    Do([](TPrefView* v) {
        EXPECT_TRUE(v->fSliderColAlpha->IsEnabled());
        EXPECT_EQ(v->fSliderColAlpha->Value(), 127);
    });
}

TEST_F(PrefsDialogTest, CancelDefaultsAndOKSendTheDifferencesInOrderAndWriteAsSaid)
{
    // Four edits in a different order from the one expected later, so that the order of the
    // notices on Cancel cannot simply come from the edits.
    Do([](TPrefView* v) {
        v->fCBoxEnablePreload->SetValue(0);
        v->fCBoxEnablePreload->Invoke();
        v->fRButtonCommentAlignTop->SetValue(1);
        v->fRButtonCommentAlignTop->Invoke();
        v->fTxtCtrlCommentMargin->SetText("40");
        v->fMFieldDispOpt->Menu()->ItemAt(0)->SetMarked(true);
        v->fMFieldDispOpt->Menu()->ItemAt(0)->Invoke();
    });
    NewNotices();
    const std::string file = fHost.Settings().AppFile(kPrefsFileName);
    // Removed so that finding the file afterwards proves a new write. If there is no file yet,
    // remove() just returns false.
    std::filesystem::remove(file);

    Press(app_test::kKeyEscape); // Cancel
    EXPECT_FALSE(Shown());
    // Only preferences that really go back are announced, in a fixed order: the position first,
    // though the preload was edited first, and the margin last.
    EXPECT_EQ(NewNotices(), (std::vector<uint32>{'pcac', 'pdoc', 'pepc', 'pcmc'}));
    EXPECT_TRUE(std::filesystem::exists(file));
    TPrefs p = Prefs();
    EXPECT_EQ(p.fCommentAlign, kCmtAlignBottom);
    EXPECT_EQ(p.fCommentMargin, 20);
    EXPECT_TRUE(p.fEnablePreload);
    // The dialog is hidden and not deleted, so its controls can still be read. They have to show
    // the restored values, or the next opening would display the cancelled ones.
    Do([](TPrefView* v) {
        EXPECT_STREQ(v->fTxtCtrlCommentMargin->Text(), "20");
        EXPECT_EQ(v->fRButtonCommentAlignBottom->Value(), 1);
    });
    // The controls were refreshed without any notice of their own.
    EXPECT_TRUE(NewNotices().empty());

    // Cancel without edits still writes the file, and sends nothing.
    fHost.SendToApp(BMessage(kMsgShowPrefs));
    std::filesystem::remove(file);
    Do([](TPrefView* v) { v->fButtonCancel->Invoke(); });
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(NewNotices().empty());

    // Defaults changes, announces and writes nothing; Cancel goes back.
    fHost.SendToApp(BMessage(kMsgShowPrefs));
    Do([](TPrefView* v) { v->fTxtCtrlCommentPadding->SetText("9"); });
    Do([](TPrefView* v) {
        v->fCBoxEnablePreload->SetValue(0);
        v->fCBoxEnablePreload->Invoke();
    });
    NewNotices();
    std::filesystem::remove(file);
    Press(kKeyD, B_CONTROL_KEY);
    EXPECT_TRUE(Shown());
    // Padding and preload are the only values that differ from the defaults at this point. Again
    // the fixed order counts: preload comes first, although padding was edited first.
    EXPECT_EQ(NewNotices(), (std::vector<uint32>{'pepc', 'pcpc'}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Prefs().fCommentPadding, 5);

    // OK commits: the file holds what the dialog shows.
    Do([](TPrefView* v) { v->fTxtCtrlCommentPadding->SetText("8"); });
    // Enter works the dialog's default button, which the layout test shows to be OK.
    Press(kKeyEnter);
    EXPECT_FALSE(Shown());
    // A fresh TPrefs read from the file shows what was really stored, independently of gPrefs in
    // memory.
    TPrefs stored;
    ASSERT_EQ(stored.LoadFromFile(), B_OK);
    EXPECT_EQ(stored.fCommentPadding, 8);
    EXPECT_EQ(stored.fCommentMargin, 20);
    // The dialog's saved copy must move on with OK as well. If it stayed at the old values, a
    // later Cancel would take back a change already committed.
    Do([](TPrefView* v) { EXPECT_EQ(v->SavedPrefs().fCommentPadding, 8); });
}

TEST_F(PrefsDialogTest, AViewMenuChangeMovesTheMarkAndSurvivesCancel)
{
    // The messages go to the main window's view, as the View menu's do, so the dialog learns of
    // the change only by way of the application. FindView() needs its window locked, hence the
    // call inside Locked().
    fHost.Locked([&] {
        BMessage option(kMsgDisplayOption);
        option.AddInt32(kFieldDispOpt, kDispOptScaleImageToHeight);
        fHost.Main()->PostMessage(&option, fHost.Main()->FindView("MorvalenView"));
        fHost.Main()->PostMessage(kMsgEnableComment, fHost.Main()->FindView("MorvalenView"));
    });
    // The change travels from the main window to the application and on to the dialog, so two
    // rounds are needed before its controls are read.
    Settle();
    Settle();
    Do([](TPrefView* v) {
        EXPECT_TRUE(v->fMFieldDispOpt->Menu()->ItemAt(5)->IsMarked());
        EXPECT_EQ(v->fCBoxEnableComment->Value(), 0);
        EXPECT_FALSE(v->fTxtCtrlCommentMargin->IsEnabled());
    });
    // Cancel takes back what was edited in the dialog. A change made elsewhere is no such edit, so
    // it must remain even though the dialog was open at the time.
    Press(app_test::kKeyEscape);
    const TPrefs p = Prefs();
    EXPECT_EQ(p.fDisplayOption, kDispOptScaleImageToHeight);
    EXPECT_FALSE(p.fEnableComment);
}

TEST_F(PrefsDialogTest, KeysF1HelpAltLettersEnterAndOtherFunctionKeys)
{
    // Alt+B and Alt+T switch the radio buttons; Alt+C toggles the comment.
    Press(kKeyT, B_CONTROL_KEY);
    EXPECT_EQ(Prefs().fCommentAlign, kCmtAlignTop);
    Press(kKeyB, B_CONTROL_KEY);
    EXPECT_EQ(Prefs().fCommentAlign, kCmtAlignBottom);
    Press(kKeyC, B_CONTROL_KEY);
    EXPECT_FALSE(Prefs().fEnableComment);
    // Two notices for the position and one for the comment: each key acts exactly once, and a
    // shortcut sends the same notice as a click on its control.
    EXPECT_EQ(NewNotices(), (std::vector<uint32>{'pcac', 'pcac', 'pecc'}));
    // F2 does nothing, F1 asks the application for help, which has no
    // help document beside the tests and says so.
    Press(kKeyF2);
    EXPECT_TRUE(Shown());
    // Goes through the host and not through Press(): the answer is an alert, so the test waits for
    // that window instead of settling.
    fHost.Press(fId, kKeyF1);
    const display::WindowId alert = fHost.WaitForWindow("* Morvalen *");
    ASSERT_NE(alert, display::kNoWindow);
    ASSERT_TRUE(fHost.ClickAlertButton(alert, "* Morvalen *", 0));
    // The alert has to be gone before the test ends, so that the program is not taken down with it
    // still open.
    ASSERT_TRUE(fHost.WaitForNoWindow("* Morvalen *"));
}

TEST_F(PrefsDialogTest, TheCloseBoxCancelsAndAnotherRequestShowsTheSameDialog)
{
    Do([](TPrefView* v) { v->fTxtCtrlCommentMargin->SetText("44"); });
    fHost.Screen().UserClose(fId);
    Settle();
    EXPECT_FALSE(Shown());
    // The edit to 44 is undone, so closing the window equals Cancel and does not commit.
    EXPECT_EQ(Prefs().fCommentMargin, 20);
    fHost.SendToApp(BMessage(kMsgShowPrefs));
    // SendToApp() is followed by no settling here, so the test polls until the dialog is shown.
    EXPECT_TRUE(fHost.WaitFor([&] { return Shown(); }));
    // The program keeps one dialog and shows it again. The fixture's fWindow stays valid after a
    // close only because of this.
    EXPECT_EQ(fHost.App()->PrefsWindow(), fWindow);
}

// Uses no fixture, because the preferences have to be in the file before the program starts and
// the fixture would start it too early.
TEST(PrefsDialogStoredValuesTest, ValuesOutsideTheirCodesMarkNoItem)
{
    // The host is created before the file is saved and started after it, so the program loads
    // these values and not its defaults.
    ProgramHost host;
    TPrefs stored;
    stored.fCommentEncoding = kCmtEncSeparator;
    // The six display options have the codes 0 to 5, so no item belongs to 9. The encoding above
    // is the separator's code, which names a line in the menu but nothing to choose.
    stored.fDisplayOption = 9;
    ASSERT_EQ(stored.SaveToFile(), B_OK);
    host.Start();
    host.SendToApp(BMessage(kMsgShowPrefs));
    ASSERT_NE(host.WaitForWindow("Preferences"), display::kNoWindow);
    TPrefsWindow* window = host.App()->PrefsWindow();
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->View()->fMFieldCommentEncoding->Menu()->FindMarked(), nullptr);
    EXPECT_EQ(window->View()->fMFieldDispOpt->Menu()->FindMarked(), nullptr);
    // With the window locked, gPrefs can be set directly and the pop-up refreshed at once. 7 lies
    // beyond the last encoding code, 4, so the lookup must find no item rather than run past the
    // menu's end.
    gPrefs.fCommentEncoding = 7;
    window->View()->UpdateMFieldCommentEncoding();
    EXPECT_EQ(window->View()->fMFieldCommentEncoding->Menu()->FindMarked(), nullptr);
    // A valid code after an invalid one must mark its item again, so the state without a mark does
    // not stick.
    gPrefs.fCommentEncoding = kCmtEncShiftJIS;
    window->View()->UpdateMFieldCommentEncoding();
    EXPECT_EQ(window->View()->fMFieldCommentEncoding->Menu()->FindMarkedIndex(), 1);
    window->Unlock();
}

TEST(PrefsDialogStoredValuesTest, QuittingWithTheDialogOpenWritesNothingUncommitted)
{
    ProgramHost host;
    host.Start();
    host.SendToApp(BMessage(kMsgShowPrefs));
    ASSERT_NE(host.WaitForWindow("Preferences"), display::kNoWindow);
    TPrefsWindow* window = host.App()->PrefsWindow();
    ASSERT_TRUE(window->Lock());
    window->View()->fTxtCtrlCommentMargin->SetText("61");
    window->Unlock();
    // Makes sure the dialog has handled the edit before the program quits. Without this the test
    // could pass simply because 61 had never reached the preferences.
    window_test::Barrier barrier = window_test::Barrier::On(window);
    ASSERT_TRUE(barrier.Through());
    const std::string file = host.Settings().AppFile(kPrefsFileName);
    // An edit alone writes no file. This also guarantees that a file found after quitting was
    // written by the quit.
    ASSERT_FALSE(std::filesystem::exists(file));
    host.QuitByMenu();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The dialog sends its notices to the application without a time limit; the
// application must not in turn wait on the dialog's full queue, or both
// would wait for ever.
TEST(PrefsDialogStoredValuesTest, TheApplicationDoesNotWaitOnAFullDialogQueue)
{
    ProgramHost host;
    host.Start();
    host.SendToApp(BMessage(kMsgShowPrefs));
    ASSERT_NE(host.WaitForWindow("Preferences"), display::kNoWindow);
    TPrefsWindow* window = host.App()->PrefsWindow();
    // Held by the test, the dialog handles nothing while its queue fills.
    ASSERT_TRUE(window->Lock());
    BMessenger dialog(window);
    // Only takes up room in the queue; its code has no meaning for the test.
    BMessage filler('fill');
    int32 queued = 0;
    // A timeout of 0 makes the send fail at once when the queue is full instead of blocking the
    // test. The cast picks the overload that takes a reply handler, and the cap of 10000 ends the
    // loop should the queue have no limit.
    while (queued < 10000 &&
           dialog.SendMessage(&filler, static_cast<BHandler*>(nullptr), 0) == B_OK)
        queued++;
    EXPECT_LT(queued, 10000) << "the queue has a limit";
    // A View-menu change reaches the application, which relays it to the
    // main window and (without waiting) to the dialog: it stays responsive.
    BMessage notice(kMsgPrefDisplayOptionChanged);
    ASSERT_EQ(BMessenger(host.App()).SendMessage(&notice), B_OK);
    // If the application were waiting on the dialog, this Sync() could not finish, as the test
    // still holds the lock that keeps the queue full.
    host.Sync();
    EXPECT_TRUE(host.Running());
    // Released only after the check; from here the dialog can work off its queue before the
    // program is taken down.
    window->Unlock();
    host.Sync();
}

TEST_F(PrefsDialogTest, ALanguageChangeRelabelsEverythingAndKeepsTheColourTarget)
{
    // The third target is chosen because it is not the first: a relabelling that rebuilt the
    // pop-up and fell back to the first item would show below, in the mark and in the disabled
    // slider.
    Do([](TPrefView* v) {
        v->fMFieldColTarget->Menu()->ItemAt(2)->SetMarked(true);
        v->fMFieldColTarget->Menu()->ItemAt(2)->Invoke();
    });
    std::string font;
    // Font names are not translated, so the first entry has to read the same before and after the
    // change.
    Do([&](TPrefView* v) { font = v->fMFieldCommentFontFace->Menu()->ItemAt(0)->Label(); });
    ASSERT_EQ(write_language_setting("ja"), B_OK);
    fHost.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    Settle();
    Settle();
    EXPECT_NE(fHost.WaitForWindow("設定"), display::kNoWindow);
    Do([&](TPrefView* v) {
        EXPECT_STREQ(v->fTabComment->Label(), "コメント");
        EXPECT_STREQ(v->fCBoxEnableComment->Label(), "コメントを表示(C)");
        EXPECT_STREQ(v->fMFieldCommentEncoding->Menu()->ItemAt(4)->Label(), "自動判別");
        EXPECT_TRUE(v->fMFieldColTarget->Menu()->ItemAt(2)->IsMarked());
        EXPECT_TRUE(v->fSliderColAlpha->IsEnabled());
        EXPECT_EQ(v->fMFieldCommentFontFace->Menu()->ItemAt(0)->Label(), font);
    });
    // Puts the stored setting back to English for whatever reads it next. No message follows, so
    // the running dialog stays Japanese until the test ends.
    ASSERT_EQ(write_language_setting("en"), B_OK);
}
