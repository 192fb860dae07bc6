// The common-preferences window of the maker's applications: the items'
// configuration views, the window's layout and labels, one component per
// item whoever offers it, changes broadcast at once (the main window's menus
// follow), Defaults, Cancel, OK and close, the keys, the port's requests from
// untrusted writers, and the port going with its owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <LanguageSetting.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include "ProgramHost.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenWindow.h"
#include "dialogs/PrefsWindow.h"
#include "tests/support/KeyCodes.h"
#include "tests/support/Watchdog.h"
#include "toolkit/VELTRAIAPs.h"
#include "toolkit/VELTRAIAPsWindow.h"

namespace
{

using app_test::ProgramHost;
using test_support::kKeyA;
using test_support::kKeyD;
using test_support::kKeyDown;
using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyF;
using test_support::kKeySpace;
using test_support::WaitUntil;

// Signature of the program under test: items offered by its own store carry this in their source
// field, while kOther plays a second application inside the same process. Comparing the source
// field tells which of two equal offers the window kept.
constexpr char kOwn[] = "application/x-vnd.VELTRA-Morvalen";
constexpr char kOther[] = "application/x-vnd.VELTRA-Other";
constexpr char kTitle[] = "VELTRA Common Preferences";
// The first byte places the accelerator and the letter a stands for the real one: with \x02 it
// follows the label, so File becomes "File(F)"; with \x01 it goes before, so kParen gives "F)
// File".
const std::string kDefault = "\x02(a)";
// The literal is split because a hex escape takes every hex digit after it: written in one piece,
// \x01a would be the single character 0x1A. kDefault needs no split, as a parenthesis is no hex
// digit.
const std::string kParen = "\x01"
                           "a) ";
const std::string kDash = "\x01"
                          "a - ";

// The window list is walked under the application's lock, until WindowAt returns null. The
// pointers are borrowed and nothing holds the windows after the unlock, so use them only while the
// program runs. The result is also empty when the lock fails.
std::vector<TIAPWindow*> iap_windows(ProgramHost& host)
{
    std::vector<TIAPWindow*> found;
    if (!host.App()->Lock())
        return found;
    for (int32 i = 0; BWindow* w = host.App()->WindowAt(i); i++) {
        if (TIAPWindow* t = dynamic_cast<TIAPWindow*>(w))
            found.push_back(t);
    }
    host.App()->Unlock();
    return found;
}

// A failed assertion inside fn leaves only fn, so the unlock below still runs. A failed lock
// likewise returns only from this helper: the test goes on with fn never called.
void locked(BWindow* window, const std::function<void()>& fn)
{
    ASSERT_TRUE(window->Lock());
    fn();
    window->Unlock();
}

// Waits until pred holds, checked with the window locked.
bool wait_in(BWindow* window, const std::function<bool()>& pred)
{
    // The lock is taken afresh for each check and released in between, so the window's own thread
    // can handle the messages that make pred true. A window that can't be locked counts as not
    // there yet.
    return WaitUntil([&] {
        if (!window->Lock())
            return false;
        const bool holds = pred();
        window->Unlock();
        return holds;
    });
}

// The format the application's store holds, read on the application's
// terms: its thread writes the store while it holds its lock.
std::string app_format()
{
    std::string format;
    if (be_app != nullptr && be_app->Lock()) {
        format = acc_key_format();
        be_app->Unlock();
    }
    return format;
}

// The flat-tool-bar flag of the application's store, read as app_format is.
bool app_flat(bool expected)
{
    // Starting from the opposite value makes a missing application, a failed lock and a failed
    // read all come out as "not the expected flag", so a wait on this can't end by accident.
    bool flat = !expected;
    if (be_app != nullptr && be_app->Lock()) {
        if (gIAPs.GetBool(kIAPFlatToolBar, &flat) != B_OK)
            flat = !expected;
        be_app->Unlock();
    }
    return flat == expected;
}

std::string file_menu_label(ProgramHost& host)
{
    std::string label;
    host.Locked([&] { label = host.Main()->MenuBar()->ItemAt(0)->Label(); });
    return label;
}

// Writes the message as the port's reader expects it: flattened bytes in a single write with code
// 0. The call blocks while the port's queue is full.
void write_request(port_id port, const BMessage& message)
{
    std::vector<char> bytes(message.FlattenedSize());
    message.Flatten(bytes.data(), bytes.size());
    EXPECT_EQ(write_port(port, 0, bytes.data(), bytes.size()), B_OK);
}

// Another application offers a real component under another name; once it
// shows, every request written before it has been handled.
void offer_renamed(port_id port, const char* name)
{
    // The offer is built from a real item's view and value, so everything in it but the name is
    // what an application would send. Requests are read in the order they were written, which is
    // why the new name can serve as a marker.
    TInterAppPrefs other;
    other.SetAppSignatureRef(kOther);
    other.AddItem(new TIAPItemAccKeyFormat);
    BView* view = nullptr;
    ASSERT_EQ(other.Items().at(kIAPAccKeyFormat)->MakeConfigurationView(&view, false), B_OK);
    BMessage description;
    // The deep archive takes in the child control too. It holds its own copy of the view's state,
    // so the view, which belongs to this function, can be deleted at once.
    view->Archive(&description, true);
    delete view;
    other.Items().at(kIAPAccKeyFormat)->GetValue(&description, false);
    // Both names must change together with the entry name used below: the window refuses a
    // component whose archived name differs from the name it is offered under.
    description.ReplaceString("_name", name);
    description.ReplaceString(kFieldIAPSrcItem, name);
    BMessage offer(kMsgIAPAddComponents);
    offer.AddMessage(name, &description);
    offer.AddMessage(name, &description);
    offer.AddMessage(name, &description);
    write_request(port, offer);
}

// The components of the window: the view's children but the buttons.
std::vector<std::string> component_names(TIAPWindow* window)
{
    // Names come back in child order, so a comparison checks the order of the components as well:
    // one accepted later, such as Marker, stands last.
    std::vector<std::string> names;
    locked(window, [&] {
        BView* view = window->View();
        for (int32 i = 0; i < view->CountChildren(); i++) {
            const std::string name = view->ChildAt(i)->Name();
            if (name != "ButtonContainer")
                names.push_back(name);
        }
    });
    return names;
}

// Another process, spoken to by lines on its standard input and output. Its
// environment is this one's: the settings and runtime folder of the test.
class Peer
{
public:
    Peer(const char* program, std::vector<std::string> arguments)
    {
        int output[2], input[2];
        // Close-on-exec keeps these descriptors out of this peer and of later ones; only the
        // duplicates made on 0 and 1 survive the exec. A stray copy of the input's write end would
        // keep the peer from ever seeing end of file.
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        // The argument vector needs writable strings, so the path is copied and the arguments are
        // taken by value. Both live until the spawn call has returned.
        std::string path = program;
        std::vector<char*> argv{path.data()};
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&fPID, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The child's ends must be closed here: while this process held the output's write end, a
        // read after the peer ended would block instead of reporting end of file.
        close(output[1]);
        close(input[0]);
        fOutput = output[0];
        fInput = input[1];
    }

    ~Peer()
    {
        // Input is closed before the wait, so a peer that reads commands meets end of file and can
        // finish. After an explicit Wait the process id is -1 and no second wait takes place.
        if (fInput >= 0)
            close(fInput);
        if (fPID > 0)
            Wait();
        close(fOutput);
    }

    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(write(fInput, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next line the peer printed ("" when it ended first).
    std::string Line()
    {
        Watchdog watchdog("a line of the other process");
        // Reading one byte at a time takes nothing beyond the newline, so no buffer has to be kept
        // between calls. A peer that ends in mid-line yields the part it had written.
        std::string line;
        char c = 0;
        while (read(fOutput, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Takes the next line as the answer, whatever it is, so earlier output must have been read
    // first, such as the "started" greeting.
    std::string Ask(const std::string& line)
    {
        Say(line);
        return Line();
    }

    // Its exit status, after it ended.
    int Wait()
    {
        Watchdog watchdog("the other process to end");
        int status = 0;
        waitpid(fPID, &status, 0);
        // Marks the process as collected, which the destructor checks. Call this once for each
        // peer: waitpid with -1 would wait for any child of the test. A peer ended by a signal
        // gives -1 as its status.
        fPID = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t fPID = -1;
    int fInput = -1;
    int fOutput = -1;
};

// Each test starts with the program running and its window open with both components. Actions sent
// to the window take effect on other threads, so the tests wait for a result before the next step.
class CommonPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fHost.Start();
        Open();
    }

    // Tool > "VELTRA Common Preferences(S)..." and waits until both
    // components are shown.
    void Open()
    {
        // Also used to bring a hidden window back. It sets fId and fWindow anew, and the check for
        // exactly one preferences window means that reopening must reuse the hidden one.
        fHost.SendToApp(BMessage(kMsgShowCommonPrefs));
        fId = fHost.WaitForWindow(kTitle);
        ASSERT_NE(fId, display::kNoWindow);
        std::vector<TIAPWindow*> windows = iap_windows(fHost);
        ASSERT_EQ(windows.size(), 1u);
        fWindow = windows[0];
        // The title alone is not enough: the window can be up before its components are in it, and
        // after a reopening it must also have stopped being hidden.
        ASSERT_TRUE(wait_in(fWindow, [&] {
            return fWindow->View()->FindView(kIAPAccKeyFormat) != nullptr &&
                   fWindow->View()->FindView(kIAPFlatToolBar) != nullptr && !fWindow->IsHidden();
        }));
    }

    // Chooses a format in the window's menu, as the user does.
    void ChooseFormat(const std::string& format)
    {
        // Picks the item by the format in its message, not by its label. It returns before the
        // change has reached the application's store, so follow it with WaitForFormat.
        locked(fWindow, [&] {
            BMenuField* field =
                dynamic_cast<BMenuField*>(fWindow->View()->FindView("AAccelerator Format: "));
            ASSERT_NE(field, nullptr);
            BMenu* menu = field->Menu();
            for (int32 i = 0; i < menu->CountItems(); i++) {
                BMenuItem* item = menu->ItemAt(i);
                const char* value = nullptr;
                // The separator carries no message and has to be skipped before its fields are
                // read.
                if (item->Message() != nullptr &&
                    item->Message()->FindString(kIAPAccKeyFormat, &value) == B_OK &&
                    value == format) {
                    item->SetMarked(true);
                    item->Invoke();
                    return;
                }
            }
            FAIL() << "no menu item for the format";
        });
    }

    BCheckBox* FlatBox()
    {
        // Looked up on every call because Defaults replaces the check box, which would leave a
        // kept pointer dangling. Call it with the window locked; it is null while no such check
        // box is there.
        return dynamic_cast<BCheckBox*>(fWindow->View()->FindView("FFlat Tool Bar"));
    }

    bool WaitForFormat(const std::string& format)
    {
        return test_support::WaitUntil([&] { return app_format() == format; });
    }

    // Owns the running program and with it the window that fWindow merely points to.
    ProgramHost fHost;
    TIAPWindow* fWindow = nullptr;
    display::WindowId fId = display::kNoWindow;
};

} // namespace

TEST(IAPConfigurationViewTest, TheFormatItemOffersTheFiveFormatsInAMenuField)
{
    app_test::TempSettings settings;
    TInterAppPrefs store;
    store.SetAppSignatureRef(kOwn);
    store.AddItem(new TIAPItemAccKeyFormat);
    // The stored format differs from the default, so the two rounds can be told apart: the first
    // must mark "a - ", the second "(a)".
    ASSERT_EQ(store.SetString(kIAPAccKeyFormat, kDash), B_OK);
    TIAPItem* item = store.Items().at(kIAPAccKeyFormat);
    for (const bool useDefault : {false, true}) {
        BView* view = nullptr;
        ASSERT_EQ(item->MakeConfigurationView(&view, useDefault), B_OK);
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->Name(), "AccKeyFormat2");
        EXPECT_EQ(view->Frame(), BRect(0, 0, 250, 19));
        ASSERT_EQ(view->CountChildren(), 1);
        BMenuField* field = dynamic_cast<BMenuField*>(view->ChildAt(0));
        ASSERT_NE(field, nullptr);
        // The control's name holds its accelerator letter followed by the plain label:
        // "AAccelerator Format: " is A and "Accelerator Format: ". The item leaves the label
        // itself unset; the window fills it in, in the shared format.
        EXPECT_STREQ(field->Name(), "AAccelerator Format: ");
        EXPECT_EQ(field->Label(), nullptr);
        EXPECT_EQ(field->Frame(), BRect(0, 0, 250, 16));
        BMenu* menu = field->Menu();
        std::vector<std::string> texts;
        std::vector<std::string> formats;
        for (int32 i = 0; i < menu->CountItems(); i++) {
            BMenuItem* entry = menu->ItemAt(i);
            // An entry without a message is the separator. It is noted as "--" in the texts but
            // adds no format, hence six texts against five formats below.
            if (entry->Message() == nullptr) {
                texts.push_back("--");
                continue;
            }
            texts.push_back(entry->Label());
            const char* format = nullptr;
            const char* source = nullptr;
            EXPECT_EQ(entry->Message()->what, kMsgIAPControlChanged);
            EXPECT_EQ(entry->Message()->FindString(kIAPAccKeyFormat, &format), B_OK);
            EXPECT_EQ(entry->Message()->FindString(kFieldIAPSrcApp, &source), B_OK);
            EXPECT_STREQ(source, kOwn);
            formats.push_back(format);
            // Only a marked entry is compared, so a menu with no mark would pass this loop; the
            // FindMarked check after it closes that gap.
            if (entry->IsMarked()) {
                EXPECT_EQ(format, useDefault ? kDefault : kDash);
            }
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"(a)", "a) ", "a\xE3\x83\xBB", "a - ", "--",
                                                   "(None)"}));
        EXPECT_EQ(formats, (std::vector<std::string>{kDefault, kParen,
                                                     "\x01"
                                                     "a\xE3\x83\xBB",
                                                     kDash, ""}));
        ASSERT_NE(menu->FindMarked(), nullptr);
        // MakeConfigurationView hands the view over to its caller, and deleting it takes the child
        // field along.
        delete view;
    }
}

TEST(IAPConfigurationViewTest, TheFlagItemOffersACheckBoxWithTheFlag)
{
    app_test::TempSettings settings;
    TInterAppPrefs store;
    store.SetAppSignatureRef(kOwn);
    store.AddItem(new TIAPItemFlatToolBar);
    // Stored off while the default is on, so the first round expects 0 and the second 1.
    ASSERT_EQ(store.SetBool(kIAPFlatToolBar, false), B_OK);
    TIAPItem* item = store.Items().at(kIAPFlatToolBar);
    for (const bool useDefault : {false, true}) {
        BView* view = nullptr;
        ASSERT_EQ(item->MakeConfigurationView(&view, useDefault), B_OK);
        EXPECT_STREQ(view->Name(), "FlatToolBar");
        EXPECT_EQ(view->Frame(), BRect(0, 0, 250, 25));
        BCheckBox* box = dynamic_cast<BCheckBox*>(view->ChildAt(0));
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->Name(), "FFlat Tool Bar");
        EXPECT_STREQ(box->Label(), "");
        EXPECT_EQ(box->Value(), useDefault ? 1 : 0);
        EXPECT_EQ(box->Message()->what, kMsgIAPControlChanged);
        EXPECT_TRUE(box->Message()->HasString(kFieldIAPSrcItem));
        // The archived view is what a notice of the window carries.
        BMessage archive;
        ASSERT_EQ(view->Archive(&archive, true), B_OK);
        TIAPItemFlatToolBar other;
        ASSERT_EQ(other.SetValue(archive), B_OK);
        // Preset to the wrong value, so a GetBool that left it untouched would fail the
        // comparison.
        bool flat = !useDefault;
        other.GetBool(&flat, false);
        EXPECT_EQ(flat, useDefault);
        delete view;
    }
}

TEST_F(CommonPrefsTest, TheWindowIsLaidOutAndLabelledInTheSharedFormat)
{
    EXPECT_EQ(component_names(fWindow), (std::vector<std::string>{"AccKeyFormat2", "FlatToolBar"}));
    // The command opens this window alone.
    ASSERT_TRUE(fHost.App()->Lock());
    for (int32 i = 0; BWindow* w = fHost.App()->WindowAt(i); i++)
        EXPECT_EQ(dynamic_cast<TPrefsWindow*>(w), nullptr);
    fHost.App()->Unlock();
    locked(fWindow, [&] {
        BView* view = fWindow->View();
        EXPECT_STREQ(view->Name(), "IAPView");
        // Components are stacked with gaps of 10: the first runs from 10 to 10 + 19 = 29, the
        // second from 39 to 39 + 25 = 64, and the buttons start at 74 and end at 74 + 42 = 116,
        // the window's height.
        EXPECT_EQ(view->FindView("AccKeyFormat2")->Frame(), BRect(10, 10, 260, 29));
        EXPECT_EQ(view->FindView("FlatToolBar")->Frame(), BRect(10, 39, 260, 64));
        EXPECT_EQ(view->FindView("ButtonContainer")->Frame(), BRect(0, 74, 300, 116));
        // Button frames are relative to their container. Each button is 80 wide and 22 high; OK
        // ends at 290 and a margin of 10 gives the window's width of 300, although the components
        // reach only to 260.
        EXPECT_EQ(view->FindView("ButtonDefaults")->Frame(), BRect(10, 10, 90, 32));
        EXPECT_EQ(view->FindView("ButtonCancel")->Frame(), BRect(120, 10, 200, 32));
        EXPECT_EQ(view->FindView("ButtonOK")->Frame(), BRect(210, 10, 290, 32));
        EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 300, 116));
        EXPECT_STREQ(dynamic_cast<BButton*>(view->FindView("ButtonDefaults"))->Label(),
                     "Defaults(D)");
        EXPECT_STREQ(dynamic_cast<BButton*>(view->FindView("ButtonOK"))->Label(), "OK");
        EXPECT_STREQ(dynamic_cast<BButton*>(view->FindView("ButtonCancel"))->Label(), "Cancel");
        // The letter goes in front of the colon, not at the very end: "Accelerator Format: " with
        // A becomes "Accelerator Format(A): ".
        EXPECT_STREQ(dynamic_cast<BMenuField*>(view->FindView("AAccelerator Format: "))->Label(),
                     "Accelerator Format(A): ");
        EXPECT_STREQ(FlatBox()->Label(), "Flat Tool Bar(F)");
        EXPECT_EQ(FlatBox()->Value(), 1);
    });
}

TEST(CommonPrefsLayoutTest, AWideMainWindowLeavesTheButtonsInPlace)
{
    ProgramHost host;
    const std::string picture = host.Settings().Base() + "/wide.png";
    app_test::write_png(picture, 900, 400, 0x336699);
    host.Start({picture});
    // Waits until the 900 pixel picture has widened the main window to more than twice the
    // preferences window's 300. The frames expected below are the same as with no picture, so the
    // main window's width must not leak into the layout.
    ASSERT_TRUE(host.WaitFor([&] { return host.Main()->Frame().Width() > 600; }));
    host.SendToApp(BMessage(kMsgShowCommonPrefs));
    ASSERT_NE(host.WaitForWindow(kTitle), display::kNoWindow);
    TIAPWindow* window = iap_windows(host).at(0);
    ASSERT_TRUE(
        wait_in(window, [&] { return window->View()->FindView(kIAPFlatToolBar) != nullptr; }));
    locked(window, [&] {
        BView* view = window->View();
        EXPECT_EQ(view->FindView("ButtonContainer")->Frame(), BRect(0, 74, 300, 116));
        EXPECT_EQ(view->FindView("ButtonDefaults")->Frame(), BRect(10, 10, 90, 32));
        EXPECT_EQ(view->FindView("ButtonOK")->Frame(), BRect(210, 10, 290, 32));
        EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 116));
    });
}

TEST_F(CommonPrefsTest, OpeningAgainActivatesTheWindowWithoutDuplicatingOrResizing)
{
    BRect before;
    locked(fWindow, [&] { before = fWindow->Frame(); });
    fHost.SendToApp(BMessage(kMsgShowCommonPrefs));
    fHost.SendToApp(BMessage(kMsgShowCommonPrefs));
    // Another application offers the same items: the first offer stays.
    TInterAppPrefs other;
    other.SetAppSignatureRef(kOther);
    other.AddItem(new TIAPItemAccKeyFormat);
    other.AddItem(new TIAPItemFlatToolBar);
    other.AddComponents(find_port(kIAPPortName));
    // Written to the same port after the second application's offers, so once Marker shows, those
    // offers have been handled and the checks below can't run too early.
    offer_renamed(find_port(kIAPPortName), "Marker");
    ASSERT_TRUE(wait_in(fWindow, [&] { return fWindow->View()->FindView("Marker") != nullptr; }));
    EXPECT_EQ(iap_windows(fHost).size(), 1u);
    EXPECT_EQ(component_names(fWindow),
              (std::vector<std::string>{"AccKeyFormat2", "FlatToolBar", "Marker"}));
    locked(fWindow, [&] {
        // Height is left out on purpose: the accepted Marker component may make the window taller,
        // while its position and width must stay.
        EXPECT_EQ(fWindow->Frame().LeftTop(), before.LeftTop());
        EXPECT_EQ(fWindow->Frame().Width(), before.Width());
        EXPECT_EQ(fWindow->View()->FindView("FlatToolBar")->Frame(), BRect(10, 39, 260, 64));
        BMessage committed;
        const char* source = nullptr;
        // Entry 0 is the committed description. Its source must still be the program's own
        // signature, which shows that the later offer under the same name didn't replace it.
        ASSERT_EQ(fWindow->View()->GetValues(kIAPAccKeyFormat, 0, &committed), B_OK);
        committed.FindString(kFieldIAPSrcApp, &source);
        EXPECT_STREQ(source, kOwn);
    });
}

TEST_F(CommonPrefsTest, AChangeRelabelsAtOnceAndCancelBringsTheCommittedFormatBack)
{
    ChooseFormat(kParen);
    ASSERT_TRUE(WaitForFormat(kParen));
    EXPECT_TRUE(fHost.WaitFor([&] { return file_menu_label(fHost) == "F) File"; }));
    // The window's own labels follow the format too, not only the main window's menus.
    EXPECT_TRUE(wait_in(fWindow, [&] {
        return std::string(
                   dynamic_cast<BButton*>(fWindow->View()->FindView("ButtonDefaults"))->Label()) ==
               "D) Defaults";
    }));
    // Escape presses Cancel: the window hides and every application returns
    // to the committed format.
    fHost.Press(fId, kKeyEscape);
    ASSERT_TRUE(WaitForFormat(kDefault));
    EXPECT_TRUE(fHost.WaitFor([&] { return file_menu_label(fHost) == "File(F)"; }));
    EXPECT_TRUE(wait_in(fWindow, [&] { return fWindow->IsHidden(); }));
    locked(fWindow, [&] {
        BMenuField* field =
            dynamic_cast<BMenuField*>(fWindow->View()->FindView("AAccelerator Format: "));
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->Label(), "Accelerator Format(A): ");
        // The mark in the menu has to go back along with the stored value, or the window would
        // show a choice that is no longer in force.
        ASSERT_NE(field->Menu()->FindMarked(), nullptr);
        EXPECT_STREQ(field->Menu()->FindMarked()->Label(), "(a)");
    });
}

TEST_F(CommonPrefsTest, TheKeyboardAloneChoosesTheFormatAfterTheCurrentOne)
{
    // Control with the field's letter, Space opens its menu on the format
    // chosen, Down goes to the next one and Enter takes it.
    fHost.Press(fId, kKeyA, B_CONTROL_KEY);
    // Focus has to arrive first, since Space goes to whichever view holds it.
    ASSERT_TRUE(wait_in(fWindow, [&] {
        BView* focus = fWindow->CurrentFocus();
        return focus != nullptr && std::string(focus->Name()) == "AAccelerator Format: ";
    }));
    fHost.Press(fId, kKeySpace);
    // The open menu is a window of its own, titled with the field's name. Waiting for it keeps
    // Down and Enter from reaching the preferences window instead.
    ASSERT_NE(fHost.WaitForWindow("AAccelerator Format: "), display::kNoWindow);
    // The menu opens on "(a)", its first entry, so one step down lands on "a) ", which is kParen.
    fHost.Press(fId, kKeyDown);
    fHost.Press(fId, kKeyEnter);
    ASSERT_TRUE(WaitForFormat(kParen));
    EXPECT_TRUE(fHost.WaitFor([&] { return file_menu_label(fHost) == "F) File"; }));
    // Enter was used up by the menu; had it also pressed OK, the default button, the window would
    // be hidden now.
    EXPECT_FALSE(fWindow->IsHidden());
}

TEST_F(CommonPrefsTest, CancelAfterOKAndReopeningRestoresTheValueChosenBeforeOK)
{
    // Three different formats separate the cases: the program starts with "(a)", OK commits "a) ",
    // and "a - " is then chosen but cancelled. Going back to "(a)" would mean that OK had not
    // moved the committed value.
    ChooseFormat(kParen);
    ASSERT_TRUE(WaitForFormat(kParen));
    // Enter presses OK, the default button.
    fHost.Press(fId, kKeyEnter);
    ASSERT_TRUE(wait_in(fWindow, [&] { return fWindow->IsHidden(); }));
    Open();
    ChooseFormat(kDash);
    ASSERT_TRUE(WaitForFormat(kDash));
    // The close box does what Cancel does.
    fHost.Press(fId, kKeyEscape);
    ASSERT_TRUE(WaitForFormat(kParen));
    EXPECT_TRUE(fHost.WaitFor([&] { return file_menu_label(fHost) == "F) File"; }));
    // The window's process is the one that writes the shared file.
    BMessage stored =
        app_test::TempSettings::ReadMessage(fHost.Settings().SharedFile("AccKeyFormat2.arc"));
    // Points into the stored message, which must outlive it.
    const char* format = nullptr;
    ASSERT_EQ(stored.FindString(kIAPAccKeyFormat, &format), B_OK);
    EXPECT_EQ(format, kParen);
}

TEST_F(CommonPrefsTest, ALanguageChangeRelabelsTheWindow)
{
    // The setting is written before the message is sent, because the message only announces a
    // change and carries no language.
    ASSERT_EQ(write_language_setting("ja"), B_OK);
    fHost.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    EXPECT_NE(fHost.WaitForWindow("VELTRA \xE5\x85\xB1\xE9\x80\x9A\xE8\xA8\xAD\xE5\xAE\x9A"),
              display::kNoWindow);
    EXPECT_TRUE(wait_in(fWindow, [&] {
        // Only the words are translated; the accelerator letters F and D stay, still in the shared
        // format.
        return std::string(FlatBox()->Label()) ==
                   "\xE3\x83\x95\xE3\x83\xA9\xE3\x83\x83\xE3\x83\x88\xE3\x81\xAA"
                   "\xE3\x83\x84\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xBC(F)" &&
               std::string(
                   dynamic_cast<BButton*>(fWindow->View()->FindView("ButtonDefaults"))->Label()) ==
                   "\xE5\x88\x9D\xE6\x9C\x9F\xE8\xA8\xAD\xE5\xAE\x9A(D)";
    }));
    // Puts back English, the language in which the other titles and labels here are expected.
    ASSERT_EQ(write_language_setting("en"), B_OK);
}

TEST_F(CommonPrefsTest, ACloseRequestOnThePortActsAsTheCloseBox)
{
    ChooseFormat(kDash);
    ASSERT_TRUE(WaitForFormat(kDash));
    // Only the application that shows the window closes it unasked.
    TInterAppPrefs other;
    other.SetAppSignatureRef(kOther);
    // With false, a store that doesn't own the window is turned down. gIAPs belongs to the program
    // showing it, so the same call succeeds there.
    EXPECT_EQ(other.CloseWindow(false), B_ERROR);
    EXPECT_EQ(gIAPs.CloseWindow(false), B_OK);
    // The format chosen above was never committed with OK, so closing drops it, as Cancel would.
    EXPECT_TRUE(WaitForFormat(kDefault));
    EXPECT_TRUE(wait_in(fWindow, [&] { return fWindow->IsHidden(); }));
    // Hidden, not gone: the next request shows it again.
    EXPECT_EQ(iap_windows(fHost).size(), 1u);
    Open();
}

TEST_F(CommonPrefsTest, DefaultsRebuildsTheComponentsAndARebuiltCheckBoxStillWorks)
{
    ChooseFormat(kDash);
    ASSERT_TRUE(WaitForFormat(kDash));
    locked(fWindow, [&] {
        FlatBox()->SetValue(0);
        FlatBox()->Invoke();
    });
    // Both values must have left their defaults before Defaults is pressed, otherwise the waits
    // after it could be met by the old state.
    ASSERT_TRUE(test_support::WaitUntil([] { return app_flat(false); }));
    // Control with the letter the Defaults button shows now.
    fHost.Press(fId, kKeyD, B_CONTROL_KEY);
    ASSERT_TRUE(WaitForFormat(kDefault));
    // The check box can be missing for a moment while the components are rebuilt, hence the null
    // test before its value is read.
    EXPECT_TRUE(wait_in(fWindow, [&] {
        return FlatBox() != nullptr && FlatBox()->Value() == 1 &&
               std::string(FlatBox()->Label()) == "Flat Tool Bar(F)";
    }));
    EXPECT_TRUE(test_support::WaitUntil([] { return app_flat(true); }));
    // The rebuilt check box, toggled by its letter, still reaches the view.
    fHost.Press(fId, kKeyF, B_CONTROL_KEY);
    EXPECT_TRUE(wait_in(fWindow, [&] { return FlatBox()->Value() == 0; }));
    EXPECT_TRUE(test_support::WaitUntil([] { return app_flat(false); }));
    EXPECT_FALSE(fWindow->IsHidden());
}

TEST_F(CommonPrefsTest, MalformedAndHostileRequestsLeaveTheWindowWorking)
{
    const port_id port = find_port(kIAPPortName);
    ASSERT_GE(port, 0);
    const auto write = [&](const BMessage& message) { write_request(port, message); };
    // Not a message at all, and a frame too large for any request.
    const char garbage[] = "\x7f garbage that is no message";
    EXPECT_EQ(write_port(port, 'junk', garbage, sizeof garbage), B_OK);
    // One byte over the largest request accepted, so it sits just past the limit.
    std::vector<char> huge(kMaxIAPRequestSize + 1, 'x');
    EXPECT_EQ(write_port(port, 0, huge.data(), huge.size()), B_OK);

    // Components the window must refuse.
    const auto component = [](const char* name, const char* className) {
        // Builds the smallest archive of a view, with class, name and frame, plus the source item
        // field. Its defaults are harmless, so each case below differs in one particular respect.
        BMessage description(kMsgIAPChanged);
        description.AddString("class", className);
        description.AddString("_name", name);
        description.AddRect("_frame", BRect(0, 0, 100, 20));
        description.AddString(kFieldIAPSrcItem, name);
        return description;
    };
    BMessage request(kMsgIAPAddComponents);
    // A class the program has, but not one that may come in as a component; the next case names a
    // class that doesn't exist.
    const BMessage foreign = component("Foreign", "TIAPView");
    const BMessage unknown = component("Unknown", "NoSuchClass");
    BMessage wide = component("Wide", "BView");
    wide.ReplaceRect("_frame", BRect(0, 0, 100000, 100000));
    BMessage deep = component("Deep", "BView");
    // Each round wraps the archive so far in another view, so eight rounds around the first make
    // nine nested levels. AddMessage stores a copy, which makes it possible to reuse the variable.
    for (int i = 0; i < 8; i++) {
        BMessage outer = component("Deep", "BView");
        outer.AddMessage("_views", &deep);
        deep = outer;
    }
    // The outer view would pass by itself; only a check that goes down into the children finds the
    // refused class.
    BMessage hidden = component("Hidden", "BView");
    hidden.AddMessage("_views", &foreign);
    // Shares its name with the window's own OK button, which the window finds by name.
    const BMessage misnamed = component("ButtonOK", "BButton");
    // Offered as "Unlike" while the archive calls itself "Other".
    BMessage unlike = component("Unlike", "BView");
    unlike.ReplaceString("_name", "Other");
    const std::pair<const char*, const BMessage*> refused[] = {
        {"Foreign", &foreign}, {"Unknown", &unknown},   {"Wide", &wide},     {"Deep", &deep},
        {"Hidden", &hidden},   {"ButtonOK", &misnamed}, {"Unlike", &unlike},
    };
    // Three descriptions per name, as in offer_renamed, so a refusal comes from what they hold and
    // not from their count.
    for (const auto& [name, m] : refused)
        for (int i = 0; i < 3; i++)
            request.AddMessage(name, m);
    write(request);
    // Not one of the port's requests.
    write(BMessage(kMsgIAPDefaults));

    // Another application's real item still comes in.
    offer_renamed(port, "Extra");
    // Extra was written last, so by now all the requests above have been read, and the list of
    // names can show that none of their components got in.
    ASSERT_TRUE(wait_in(fWindow, [&] { return fWindow->View()->FindView("Extra") != nullptr; }));
    EXPECT_EQ(component_names(fWindow),
              (std::vector<std::string>{"AccKeyFormat2", "FlatToolBar", "Extra"}));
    // And the window still does its work.
    ChooseFormat(kParen);
    EXPECT_TRUE(WaitForFormat(kParen));
}

TEST(CommonPrefsLifetimeTest, ThePortGoesWithItsOwnerAndTheNextRequestMakesANewWindow)
{
    // Both runs share one process and the global gIAPs, so the second one also checks that the
    // first left neither a port nor ownership behind. A negative result of find_port means that
    // there is no such port.
    for (int run = 0; run < 2; run++) {
        ProgramHost host;
        host.Start();
        EXPECT_LT(find_port(kIAPPortName), 0) << run;
        host.SendToApp(BMessage(kMsgShowCommonPrefs));
        ASSERT_NE(host.WaitForWindow(kTitle), display::kNoWindow) << run;
        EXPECT_GE(find_port(kIAPPortName), 0) << run;
        EXPECT_TRUE(gIAPs.IsWindowOwner());
        host.QuitByMenu();
        EXPECT_LT(find_port(kIAPPortName), 0) << run;
    }
}

TEST(CommonPrefsLifetimeTest, QuittingWithTheFormatMenuOpenEndsCleanly)
{
    ProgramHost host;
    host.Start();
    host.SendToApp(BMessage(kMsgShowCommonPrefs));
    const display::WindowId id = host.WaitForWindow(kTitle);
    ASSERT_NE(id, display::kNoWindow);
    TIAPWindow* window = iap_windows(host).at(0);
    ASSERT_TRUE(
        wait_in(window, [&] { return window->View()->FindView(kIAPFlatToolBar) != nullptr; }));
    // The window's thread waits in its open format menu while the
    // application quits.
    host.Press(id, kKeyA, B_CONTROL_KEY);
    // Space goes to the format field once the accelerator has given it the focus; the wait for the
    // menu's window confirms that it is open before the program is told to quit.
    host.Press(id, kKeySpace);
    ASSERT_NE(host.WaitForWindow("AAccelerator Format: "), display::kNoWindow);
    host.QuitByMenu();
    EXPECT_LT(find_port(kIAPPortName), 0);
    // The exit states were saved after every window had gone.
    const BMessage states =
        app_test::TempSettings::ReadMessage(host.Settings().AppFile("Morvalen_ExitStates.arc"));
    EXPECT_NE(states.what, 'none');
}

TEST(CommonPrefsProcessesTest, TwoProgramsShareOneWindowAndTheNextOneTakesOverWhenTheOwnerQuits)
{
    ProgramHost host;
    host.Start();
    // Started after the host, so that it inherits the environment in which the host runs. The
    // greeting is read before any command, which keeps questions and answers in step.
    Peer peer(PROGRAM_PEER, {getenv("XDG_RUNTIME_DIR")});
    ASSERT_EQ(peer.Line(), "started");

    host.SendToApp(BMessage(kMsgShowCommonPrefs));
    const display::WindowId id = host.WaitForWindow(kTitle);
    ASSERT_NE(id, display::kNoWindow);
    TIAPWindow* window = iap_windows(host).at(0);
    // The other program asks too: it finds this window, which keeps the
    // components it has.
    EXPECT_EQ(peer.Ask("open"), "opened");
    // The answer "owner 0" means that the peer used the window already there and made none of its
    // own.
    EXPECT_EQ(peer.Ask("owner"), "owner 0");
    offer_renamed(find_port(kIAPPortName), "Marker");
    ASSERT_TRUE(wait_in(window, [&] { return window->View()->FindView("Marker") != nullptr; }));
    EXPECT_EQ(component_names(window),
              (std::vector<std::string>{"AccKeyFormat2", "FlatToolBar", "Marker"}));

    // A program writing garbage to the port from its own process.
    Peer writer(KERNEL_PORT_PEER, {"write", kIAPPortName, "150"});
    // Waiting for the writer to end puts all its writes before the change made below, so that
    // change is made on a port that has already taken the garbage.
    EXPECT_EQ(writer.Wait(), 0);

    // A change made in the window relabels the other program's menus.
    locked(window, [&] {
        BMenuField* field =
            dynamic_cast<BMenuField*>(window->View()->FindView("AAccelerator Format: "));
        ASSERT_NE(field, nullptr);
        // Index 1 is the second format, "a) ", whose label for the peer's File menu is "F) File".
        BMenuItem* item = field->Menu()->ItemAt(1);
        item->SetMarked(true);
        item->Invoke();
    });
    EXPECT_EQ(peer.Ask("wait F) File"), "label F) File");
    EXPECT_TRUE(host.WaitFor([&] { return file_menu_label(host) == "F) File"; }));
    // Cancel brings both back.
    host.Press(id, kKeyEscape);
    EXPECT_EQ(peer.Ask("wait File(F)"), "label File(F)");

    // The owner quits: its port goes, and the other program's next request
    // makes a window there.
    host.QuitByMenu();
    EXPECT_LT(find_port(kIAPPortName), 0);
    EXPECT_EQ(peer.Ask("open"), "opened");
    // Ownership has moved: the peer found no port and made the window in its own process, so the
    // port found next is the peer's.
    EXPECT_EQ(peer.Ask("owner"), "owner 1");
    EXPECT_GE(find_port(kIAPPortName), 0);
    EXPECT_EQ(peer.Ask("quit"), "quit");
    EXPECT_EQ(peer.Wait(), 0);
    // The port must go with the second owner just as it did with the first.
    EXPECT_LT(find_port(kIAPPortName), 0);
}

TEST(CommonPrefsProcessesTest, APortLeftByADeadProcessIsNotTakenForAWindow)
{
    ProgramHost host;
    host.Start();
    {
        Peer crashed(KERNEL_PORT_PEER, {"crash", kIAPPortName});
        EXPECT_EQ(crashed.Line(), "ready");
        // The process must be gone before the request is sent, so that the name it used belongs to
        // nobody alive.
        EXPECT_EQ(crashed.Wait(), 0);
    }
    host.SendToApp(BMessage(kMsgShowCommonPrefs));
    EXPECT_NE(host.WaitForWindow(kTitle), display::kNoWindow);
    // The program has made the window itself instead of handing its request to the dead process's
    // port.
    EXPECT_TRUE(gIAPs.IsWindowOwner());
}

TEST(CommonPrefsProcessesTest, AWriterGivesUpOnAPortThatIsNeverRead)
{
    app_test::TempSettings settings;
    // A process that holds the port and reads nothing: its one place fills
    // with the first request and every later write has to give up.
    Peer stuck(KERNEL_PORT_PEER, {"hold", kIAPPortName});
    // The port has to exist before the store looks for it; otherwise ShowWindow would find none
    // and take the other path, making a window here.
    ASSERT_EQ(stuck.Line(), "ready");
    TInterAppPrefs store;
    store.SetAppSignatureRef(kOther);
    store.AddItem(new TIAPItemAccKeyFormat);
    store.AddItem(new TIAPItemFlatToolBar);
    {
        // The watchdog bounds both calls, which must return although nothing reads the port. They
        // still report B_OK, so success here doesn't mean that a window handled the request.
        Watchdog watchdog("ShowWindow on a port that is never read");
        EXPECT_EQ(store.ShowWindow(BRect(10, 10, 300, 200)), B_OK);
        EXPECT_EQ(store.CloseWindow(true), B_OK);
    }
    // A port was found, so the store took the window to be another process's and didn't become its
    // owner.
    EXPECT_FALSE(store.IsWindowOwner());
}
