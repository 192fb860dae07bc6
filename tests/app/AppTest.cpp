// The program as a whole: start-up order, the exit states written at quit
// (by the menu, the close box and the session's signals), damaged settings,
// the frame a window can be shown at, and the commands the application
// routes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <FilePanel.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <Window.h>

#include "ProgramHost.h"
#include "app/Common.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenView.h"
#include "app/MorvalenWindow.h"
#include "toolkit/AppPrivacy.h"
#include "toolkit/MRUF.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

using app_test::ProgramHost;
using app_test::TempSettings;

// The frame in the exit-states file, as the next start reads it.
BRect stored_frame(const TempSettings& settings)
{
    EXPECT_TRUE(TempSettings::Exists(settings.AppFile(kExitStatesFileName)));
    TExitStates read;
    // An upside-down frame that no test stores, so a load that leaves the field untouched shows up
    // in the comparison.
    read.fWindowFrame = BRect(-1, -1, -2, -2);
    EXPECT_EQ(read.LoadFromFile(), B_OK);
    return read.fWindowFrame;
}

} // namespace

// One settings file is written for each thing checked at the end: the window's frame, the display
// option, the form of the menu labels and the recent files. They must all be there before Start,
// since the window is built from them.
TEST(StartupTest, EverySettingIsInPlaceBeforeTheWindowIsBuilt)
{
    ProgramHost host;
    TExitStates exitStates;
    exitStates.fWindowFrame = BRect(120, 90, 719, 539);
    ASSERT_EQ(exitStates.SaveToFile(), B_OK);
    TPrefs prefs;
    prefs.fDisplayOption = kDispOptFitImageToWindow;
    ASSERT_EQ(prefs.SaveToFile(), B_OK);
    BMessage format(0);
    // The literal is split because a hex escape takes as many hex digits as follow: "\x01a" would
    // be the single character 0x1a.
    format.AddString(kIAPAccKeyFormat, "\x01"
                                       "a - ");
    TempSettings::WriteMessage(host.Settings().SharedFile("AccKeyFormat2.arc"), format);
    BMessage recent(0);
    recent.AddString(kMRUFField, "/pictures/old.jpg");
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), recent);

    host.Start();
    EXPECT_EQ(gAppPrivacy.ExePath(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
    // The menus are addressed by position, so moving an item breaks these checks. Item 9 of the
    // second menu is the one that must be marked for kDispOptFitImageToWindow, and the two labels
    // show the stored format applied to a menu and to a recent file.
    host.Locked([&] {
        EXPECT_EQ(host.Main()->Frame(), BRect(120, 90, 719, 539));
        EXPECT_STREQ(host.Main()->MenuBar()->ItemAt(0)->Label(), "F - File");
        EXPECT_TRUE(host.Main()->MenuBar()->ItemAt(1)->Submenu()->ItemAt(9)->IsMarked());
        EXPECT_STREQ(host.Main()->MRUFMenu()->ItemAt(0)->Label(), "0 - old.jpg");
        EXPECT_STREQ(host.Main()->Title(), "Morvalen");
    });
}

// Runs the same move, quit and comparison for four ways of ending the program. The frames all
// differ, so a frame left over from an earlier case or from the defaults cannot pass.
TEST(ShutdownTest, QuittingWritesTheFrameTheWindowHadWhenItQuit)
{
    enum class How { QuitItem, CloseBox, Terminate, Interrupt };
    struct Case {
        const char* what;
        How how;
        BRect moveTo;
    };
    const Case cases[] = {
        {"the Quit item", How::QuitItem, BRect(200, 150, 839, 629)},
        {"the close box", How::CloseBox, BRect(10, 40, 409, 339)},
        {"SIGTERM", How::Terminate, BRect(300, 200, 799, 599)},
        {"SIGINT", How::Interrupt, BRect(0, 30, 299, 279)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case, because the one before has ended its program.
        ProgramHost host;
        host.Start();
        host.Locked([&] {
            host.Main()->MoveTo(c.moveTo.LeftTop());
            // Width and Height are differences of edges, one less than the pixels covered: 200 to
            // 839 gives 639 for 640 pixels. ResizeTo counts in the same way, so the values pass
            // through unchanged.
            host.Main()->ResizeTo(c.moveTo.Width(), c.moveTo.Height());
        });
        // Lets the move and the resize take effect before the program is asked to quit.
        host.Sync();
        switch (c.how) {
        case How::QuitItem:
            host.Locked([&] { host.Main()->MenuBar()->ItemAt(0)->Submenu()->ItemAt(2)->Invoke(); });
            break;
        case How::CloseBox:
            host.Screen().UserClose(host.MainId());
            break;
        case How::Terminate:
            // The program runs inside the test's own process, so the signal is raised here.
            // Without a handler, its default action would end the whole test run.
            raise(SIGTERM);
            break;
        case How::Interrupt:
            raise(SIGINT);
            break;
        }
        // Both the global and the file are read only after the program has ended, when no thread
        // of it can still be changing them.
        ASSERT_TRUE(host.WaitUntilEnded());
        EXPECT_EQ(gExitStates.fWindowFrame, c.moveTo);
        EXPECT_EQ(stored_frame(host.Settings()), c.moveTo);
        EXPECT_FALSE(host.Screen().State(host.MainId()).shown);
    }
}

// Puts up an alert of the program: the help document's (the application's
// thread waits) or the recent-files question (the main window's thread waits).
namespace
{

enum class Asking { Help, RecentFile };

// Invokes the menu item that leads to the alert and waits for the alert's window. Returns its id,
// or kNoWindow if none came up, which callers check. For RecentFile there must be an entry in the
// recent files, so remember_a_file has to be called before the program starts.
display::WindowId ask(ProgramHost& host, Asking asking)
{
    if (asking == Asking::Help) {
        host.Locked([&] { host.Main()->MenuBar()->ItemAt(3)->Submenu()->ItemAt(0)->Invoke(); });
    } else {
        // With this key held, choosing a recent file brings up the question instead of opening the
        // file.
        host.Screen().HoldModifiers(B_CONTROL_KEY);
        host.Locked([&] { host.Main()->MRUFMenu()->ItemAt(0)->Invoke(); });
    }
    const display::WindowId alert = host.WaitForWindow("* Morvalen *");
    // Released only once the alert is up, since the program may look at the keys some time after
    // Invoke. For the help alert no key was held.
    host.Screen().ReleaseModifiers(B_CONTROL_KEY);
    return alert;
}

// Stores one recent file that really exists as a picture. It has to be called before Start, which
// is when the list is read.
void remember_a_file(ProgramHost& host)
{
    const std::string a = host.Settings().Base() + "/a.png";
    app_test::write_png(a, 8, 8, 0xff0000);
    BMessage file(0);
    file.AddString(kMRUFField, a.c_str());
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), file);
}

} // namespace

// While an alert is up, one of the program's threads is waiting for its answer. The signal must
// end that wait as well, or WaitUntilEnded would fail.
TEST(ShutdownTest, ASignalEndsTheProgramWhileAnAlertWaits)
{
    struct Case {
        const char* what;
        Asking asking;
        int signal;
    };
    const Case cases[] = {
        {"SIGTERM, the application waits", Asking::Help, SIGTERM},
        {"SIGINT, the application waits", Asking::Help, SIGINT},
        {"SIGTERM, the main window waits", Asking::RecentFile, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHost host;
        remember_a_file(host);
        host.Start();
        // A corner set in this run, so the stored frame shows that the exit states were written on
        // this way out. The size is not changed, and so only the corner is compared.
        host.Locked([&] { host.Main()->MoveTo(BPoint(70, 80)); });
        ASSERT_NE(ask(host, c.asking), display::kNoWindow);
        raise(c.signal);
        ASSERT_TRUE(host.WaitUntilEnded());
        EXPECT_EQ(stored_frame(host.Settings()).LeftTop(), BPoint(70, 80));
        EXPECT_EQ(host.Screen().FindWindow("* Morvalen *"), display::kNoWindow);
    }
}

TEST(RoutingTest, AnAlertClosedByItsCloseBoxLeavesTheProgramWorking)
{
    for (Asking asking : {Asking::Help, Asking::RecentFile}) {
        SCOPED_TRACE(asking == Asking::Help ? "help" : "recent file");
        ProgramHost host;
        remember_a_file(host);
        host.Start();
        const display::WindowId alert = ask(host, asking);
        ASSERT_NE(alert, display::kNoWindow);
        host.Screen().UserClose(alert);
        ASSERT_TRUE(host.WaitForNoWindow("* Morvalen *"));
        // Closing the question is no "Yes": the recent file stays.
        if (asking == Asking::RecentFile) {
            // Lets the main window finish with the closed question before its list is counted.
            host.Sync();
            host.Locked([&] { EXPECT_EQ(host.Main()->MRUF().CountMRUFs(), 1); });
        }
        // The application and the main window answer again.
        host.SendToApp(BMessage(kMsgOpenPanel));
        // The panel shows that the application's thread handles messages again, and QuitByMenu
        // then needs the main window to do so.
        EXPECT_NE(host.WaitForWindow("Morvalen: Open"), display::kNoWindow);
        host.QuitByMenu();
    }
}

TEST(ShutdownTest, AWindowQuitInFullScreenRecordsItsWindowFrame)
{
    ProgramHost host;
    host.Start();
    BRect normal;
    host.Locked([&] {
        host.Main()->MoveTo(BPoint(100, 100));
        // Taken before full screen begins; this is the frame that must be in the file, not the one
        // covering the screen.
        normal = host.Main()->Frame();
    });
    host.Locked(
        [&] { host.Main()->PostMessage(static_cast<uint32>('flsc'), host.Main()->Viewer()); });
    host.Sync();
    // Without this check the test would also pass if full screen had never been entered, because
    // the frame would then be the normal one anyway.
    host.Locked([&] { EXPECT_NE(host.Main()->Frame(), normal) << "full screen"; });
    BMessenger(host.App()).SendMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(host.WaitUntilEnded());
    EXPECT_EQ(stored_frame(host.Settings()), normal);
}

// Puts the same damaged content in every settings file and starts the program with a picture. The
// start must succeed, and each setting must show its default value.
TEST(StartupTest, DamagedSettingsFilesOfEveryKindGiveTheDefaults)
{
    // The length is given because the text holds a zero byte, where the constructor taking only a
    // pointer would stop: nine escaped bytes and the five of " junk" make 14.
    const std::string garbage("\x4d\x53\x47\x32\x00\xff\xff\xff\x7f junk", 14);
    const std::vector<std::string> appFiles = {kPrefsFileName, kExitStatesFileName, kMRUFFileName};
    const std::vector<std::string> sharedFiles = {"AccKeyFormat2.arc", "FlatToolBar.arc"};
    // An empty file, a short one of mixed bytes, and a longer one filled with a single byte value.
    for (const std::string& content : {std::string(), garbage, std::string(4096, '\xff')}) {
        ProgramHost host;
        for (const std::string& leaf : appFiles)
            TempSettings::Write(host.Settings().AppFile(leaf), content);
        for (const std::string& leaf : sharedFiles)
            TempSettings::Write(host.Settings().SharedFile(leaf), content);
        const std::string picture = host.Settings().Base() + "/shown.png";
        app_test::write_png(picture, 40, 30, 0x00ff00);
        host.Start({picture});
        ASSERT_TRUE(host.WaitFor(
            [&] { return std::string(host.Main()->Title()) == "shown.png - Morvalen"; }));
        // The count is exactly one: the picture was added, and nothing was taken from the damaged
        // list.
        EXPECT_TRUE(host.WaitFor([&] { return host.Main()->MRUF().CountMRUFs() == 1; }))
            << "only the file just opened";
        host.Locked([&] {
            EXPECT_EQ(host.Main()->Frame().LeftTop(), TExitStates().fWindowFrame.LeftTop());
            // The default form of the label; a stored format can change it, as in the first test,
            // where it reads "F - File".
            EXPECT_STREQ(host.Main()->MenuBar()->ItemAt(0)->Label(), "File(F)");
            EXPECT_EQ(gPrefs.fDisplayOption, TPrefs().fDisplayOption);
        });
        // Starts as false, so the true expected below can only have come from GetBool.
        bool flat = false;
        EXPECT_EQ(gIAPs.GetBool(kIAPFlatToolBar, &flat), B_OK);
        EXPECT_TRUE(flat);
        host.QuitByMenu();
    }
}

TEST(StartupTest, AStoredFrameThatCannotBeShownGivesTheDefaultFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Edges are inclusive, so this is 1920 by 1080 pixels, and the cases below sit on its limits.
    // A left edge of 1920 or a right edge of -1 is just outside.
    const BRect screen(0, 0, 1919, 1079);
    const BRect fallback = TExitStates().fWindowFrame;
    struct Case {
        const char* what;
        BRect stored;
        BRect expected;
    };
    // A frame is kept when it is finite, the right way up, overlaps the screen and is no larger
    // than it; lying partly outside is allowed. So 1800 to 2400 stays, with 120 columns visible,
    // while 0 to 1920 is 1921 pixels wide and falls back, as does 20 to 1100, which is 1081 high.
    // The last case touches the screen at its corner and fails on size alone.
    const Case cases[] = {
        {"on the screen", BRect(10, 20, 400, 300), BRect(10, 20, 400, 300)},
        {"partly off the right edge", BRect(1800, 20, 2400, 300), BRect(1800, 20, 2400, 300)},
        {"partly above the top", BRect(10, -200, 400, 30), BRect(10, -200, 400, 30)},
        {"not a number", BRect(nan, 20, 400, 300), fallback},
        {"infinite", BRect(10, 20, inf, 300), fallback},
        {"minus infinity", BRect(10, -inf, 400, 300), fallback},
        {"wholly right of the screen", BRect(1920, 20, 2400, 300), fallback},
        {"wholly left of it", BRect(-900, 20, -1, 300), fallback},
        {"wholly below it", BRect(10, 1080, 400, 1300), fallback},
        {"wholly above it", BRect(10, -500, 400, -20), fallback},
        {"upside down", BRect(400, 300, 10, 20), fallback},
        {"as large as the screen", BRect(0, 0, 1919, 1079), BRect(0, 0, 1919, 1079)},
        {"wider than the screen", BRect(0, 0, 1920, 300), fallback},
        {"taller than the screen", BRect(10, 20, 400, 1100), fallback},
        {"a million pixels each way", BRect(0, 0, 1e6, 1e6), fallback},
        {"a billion pixels wide", BRect(0, 0, 1e9, 100), fallback},
        {"from far above and left", BRect(-1e9, -1e9, 0, 0), fallback},
    };
    // A frame with NaN equals nothing, itself included, so one that was let through would fail the
    // comparison with the default.
    for (const Case& c : cases)
        EXPECT_EQ(usable_main_window_frame(c.stored, screen), c.expected) << c.what;

    // Through a real exit-states file.
    ProgramHost host;
    TExitStates exitStates;
    exitStates.fWindowFrame = BRect(5000, 5000, 5600, 5400);
    ASSERT_EQ(exitStates.SaveToFile(), B_OK);
    host.Start();
    host.Locked([&] { EXPECT_EQ(host.Main()->Frame(), fallback); });
}

// A window quit on a second monitor comes back there, and goes full screen
// on that monitor, not on the main one.
TEST(StartupTest, AWindowOnASecondMonitorComesBackThereAndGoesFullScreenOnIt)
{
    ProgramHost host;
    // A monitor to the right of the main one, covering columns 1920 to 3199 and rows 0 to 1023. It
    // has to be there before Start, when the stored frame is judged.
    host.Screen().SetOtherMonitors({display::Box{1920, 0, 1280, 1024}});
    TExitStates exitStates;
    // Wholly outside the main screen, so a check against that screen alone would give the default
    // frame.
    exitStates.fWindowFrame = BRect(2000, 100, 2599, 599);
    ASSERT_EQ(exitStates.SaveToFile(), B_OK);
    host.Start();
    float top = 0;
    host.Locked([&] {
        EXPECT_EQ(host.Main()->Frame(), BRect(2000, 100, 2599, 599));
        // The viewer's top inside the window, which is the height taken by the menu bar. It is
        // read before full screen so that the expected frame does not depend on a fixed height.
        top = host.Main()->Viewer()->Frame().top;
        host.Main()->Viewer()->SetFullScreen(true);
    });
    host.Sync();
    // Menu bar above the monitor's top edge, status bar below its bottom.
    host.Locked([&] {
        // With a top of 20, say, the window would start at -20 and the viewer at row 0. The right
        // edge is 3199, the monitor's last column, and the bottom is 1037, 14 rows below its last
        // row.
        EXPECT_EQ(host.Main()->Frame(), BRect(1920, -top, 1920 + 1279, 1023 + 14));
        host.Main()->Viewer()->SetFullScreen(false);
        // Leaving full screen must restore the old frame at once, within the same lock.
        EXPECT_EQ(host.Main()->Frame(), BRect(2000, 100, 2599, 599));
    });
}

// A file whose frame is far larger than the screen starts the program with
// the default frame, instead of asking for a framebuffer of terabytes.
TEST(StartupTest, AStoredFrameLargerThanTheScreenGivesTheDefaultFrame)
{
    ProgramHost host;
    TExitStates exitStates;
    // At four bytes a pixel, a million by a million pixels would take about 4000000000000 bytes.
    exitStates.fWindowFrame = BRect(0, 0, 1e6, 1e6);
    ASSERT_EQ(exitStates.SaveToFile(), B_OK);
    host.Start();
    host.Locked([&] { EXPECT_EQ(host.Main()->Frame(), TExitStates().fWindowFrame); });
}

TEST(RoutingTest, TheOpenPanelStartsInTheFolderOfTheImageShown)
{
    ProgramHost host;
    const std::string folder = host.Settings().Base() + "/holiday";
    std::filesystem::create_directories(folder);
    app_test::write_png(folder + "/1.png", 10, 10, 0x00ff00);
    host.Start({folder + "/1.png"});
    // The panel takes its folder from the image shown, so it must not be asked for before the
    // title says that the image is there.
    ASSERT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "1.png - Morvalen"; }));
    host.SendToApp(BMessage(kMsgOpenPanel));
    ASSERT_NE(host.WaitForWindow("Morvalen: Open"), display::kNoWindow);
    // The panel belongs to the application, so its pointer is fetched under the application's
    // lock.
    ASSERT_TRUE(host.App()->Lock());
    BFilePanel* panel = host.App()->OpenPanel();
    host.App()->Unlock();
    ASSERT_NE(panel, nullptr);
    entry_ref shown;
    panel->GetPanelDirectory(&shown);
    // The temporary folder may itself be reached through links, so the expected path is resolved
    // first.
    EXPECT_EQ(std::filesystem::path(shown.FullPath()), std::filesystem::canonical(folder));
}

// Opens the panel, cancels it and opens it again. It must be the same object both times, and the
// priority of its window's thread must follow whether it is shown.
TEST(RoutingTest, TheOpenPanelIsMadeOnceTitledAndItsThreadFollowsItsShowing)
{
    ProgramHost host;
    host.Start();
    host.SendToApp(BMessage(kMsgOpenPanel));
    const display::WindowId panel = host.WaitForWindow("Morvalen: Open");
    ASSERT_NE(panel, display::kNoWindow);
    BFilePanel* first = nullptr;
    ASSERT_TRUE(host.App()->Lock());
    first = host.App()->OpenPanel();
    host.App()->Unlock();
    ASSERT_NE(first, nullptr);
    // Asks the system anew at each call, so it gives the thread's present priority and not one
    // remembered from before.
    auto priority = [&] {
        thread_info info = {};
        EXPECT_EQ(get_thread_info(first->Window()->Thread(), &info), B_OK);
        return info.priority;
    };

    // Cancelled with Escape, the panel hides and tells the application.
    host.Press(panel, app_test::kKeyEscape);
    ASSERT_TRUE(host.WaitForNoWindow("Morvalen: Open"));
    // The priority changes only when the application has handled the panel's cancel message, which
    // may be after the window has gone.
    host.Sync();
    EXPECT_EQ(priority(), kOpenPanelHiddenPriority);

    host.SendToApp(BMessage(kMsgOpenPanel));
    EXPECT_NE(host.WaitForWindow("Morvalen: Open"), display::kNoWindow);
    EXPECT_EQ(host.App()->OpenPanel(), first) << "the same panel again";
    EXPECT_EQ(priority(), kOpenPanelShownPriority);
    // Counts windows by title, so a second panel would be noticed even though OpenPanel still
    // returned the first.
    int32 panels = 0;
    for (display::WindowId id : host.Screen().Windows())
        panels += host.Screen().State(id).title == "Morvalen: Open" ? 1 : 0;
    EXPECT_EQ(panels, 1);

    // A cancel without a source, or from something else, changes nothing.
    BMessage bare(B_CANCEL);
    host.SendToApp(bare);
    BMessage other(B_CANCEL);
    // A source that is not the panel: the address of some other object, there only to be compared.
    // Had either message been taken for the panel's own cancel, the priority would have dropped to
    // the hidden one.
    other.AddPointer("source", &bare);
    host.SendToApp(other);
    EXPECT_EQ(priority(), kOpenPanelShownPriority);
}

TEST(RoutingTest, FilesFromOutsideReachTheViewerAndTheRecentFiles)
{
    ProgramHost host;
    host.Start();
    const std::string folder = host.Settings().Base() + "/holiday";
    std::filesystem::create_directories(folder);
    // Written in the reverse order of the names, so that "first" is seen to mean by name and not
    // by time of creation.
    app_test::write_png(folder + "/2.png", 10, 10, 0x0000ff);
    app_test::write_png(folder + "/1.png", 10, 10, 0x00ff00);
    BMessage refs(B_REFS_RECEIVED);
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
    refs.AddRef("refs", &ref);
    host.SendToApp(refs);
    EXPECT_TRUE(host.WaitFor([&] {
        return std::string(host.Main()->Title()) == "1.png - Morvalen";
    })) << "a folder shows its first image";
    EXPECT_TRUE(host.WaitFor([&] {
        // What was handed over is remembered, the folder, and not the picture chosen from it.
        return host.Main()->MRUF().CountMRUFs() == 1 &&
               std::string(host.Main()->MRUF().MRUFAt(0)) == folder;
    }));
}

TEST(RoutingTest, ADocumentGivenAtStartOpensWhateverKeysAreHeld)
{
    // Alt (the Control key) held, alone or in the settings-reset chord: the
    // file manager's document is opened, not taken for a recent file.
    for (uint32 held :
         {static_cast<uint32>(B_CONTROL_KEY),
          static_cast<uint32>(B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)}) {
        SCOPED_TRACE(held);
        ProgramHost host;
        const std::string a = host.Settings().Base() + "/a.png";
        app_test::write_png(a, 8, 8, 0xff0000);
        // Held before Start and until the picture is shown, so the keys are down for the whole of
        // the opening.
        host.Screen().HoldModifiers(held);
        host.Start({a});
        EXPECT_TRUE(
            host.WaitFor([&] { return std::string(host.Main()->Title()) == "a.png - Morvalen"; }));
        host.Screen().ReleaseModifiers(held);
        // The recent files learn of the document after the viewer shows it.
        EXPECT_TRUE(host.WaitFor([&] { return host.Main()->MRUF().CountMRUFs() == 1; }));
        // The title of the recent-file question; had it come up, the document would have been
        // treated as a choice from that menu.
        EXPECT_EQ(host.Screen().FindWindow("* Morvalen *"), display::kNoWindow);
    }
}

TEST(RoutingTest, FilesDroppedAnywhereOnTheMainWindowOrOnADialogAreOpened)
{
    ProgramHost host;
    host.Start();
    const std::string folder = host.Settings().Base() + "/dropped";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.png", "b.png", "c.png"})
        app_test::write_png(folder + "/" + name, 10, 10, 0x00ff00);
    BRect bounds;
    host.Locked([&] { bounds = host.Main()->Bounds(); });
    // The panel stays open during all the drops, so it can be the last target, and the drops on
    // the main window happen with it on the screen.
    host.SendToApp(BMessage(kMsgOpenPanel));
    const display::WindowId panel = host.WaitForWindow("Morvalen: Open");
    ASSERT_NE(panel, display::kNoWindow);
    struct Drop {
        const char* where;
        display::WindowId window;
        float x, y;
        const char* name;
    } drops[] = {
        {"the menu bar", host.MainId(), 5, 3, "b.png"},
        {"the status bar", host.MainId(), 5, bounds.bottom - 2, "c.png"},
        {"the window's top-left corner (where no pointer was seen)", host.MainId(), 0, 0, "a.png"},
        {"the Open panel", panel, 20, 20, "b.png"},
    };
    // Each drop names another picture than the one before it, so the title has to change every
    // time. The repeated b.png comes after a.png and cannot pass on an old title.
    for (const Drop& drop : drops) {
        host.Screen().Drop(drop.window, drop.x, drop.y, {folder + "/" + drop.name}, system_time());
        EXPECT_TRUE(host.WaitFor([&] {
            return std::string(host.Main()->Title()) == std::string(drop.name) + " - Morvalen";
        })) << "dropped on "
            << drop.where;
    }
}

TEST(StartupTest, TheWindowsShowTheProgramsIcon)
{
    ProgramHost host;
    host.Start();
    ASSERT_EQ(host.Screen().IconWidth(), 48);
    // The top byte of a pixel is its alpha, and 0xff is opaque.
    ASSERT_EQ(host.Screen().IconHeight(), 48);
    // The picture itself: opaque in the middle, not one colour throughout.
    EXPECT_EQ(host.Screen().IconPixel(24, 24) >> 24, 0xffu);
    bool varies = false;
    // Both loops stop at the first pixel that differs from the middle one.
    for (int32 y = 0; y < 48 && !varies; y++) {
        for (int32 x = 0; x < 48 && !varies; x++)
            varies = host.Screen().IconPixel(x, y) != host.Screen().IconPixel(24, 24);
    }
    EXPECT_TRUE(varies);
}

TEST(RoutingTest, AlertsAndTheOpenPanelAreDialogsCentredOnTheMainWindow)
{
    ProgramHost host;
    host.Start();
    // Away from the screen's corner, so that centring is not clamping.
    host.Locked([&] {
        host.Main()->MoveTo(300, 200);
        // 699 by 499 means 700 by 500 pixels, so the window's centre lies near column 650 and row
        // 450, with room on each side for a dialog.
        host.Main()->ResizeTo(699, 499);
    });
    host.Sync();
    // Taken after the Sync, so that it is the moved and resized frame the dialogs are compared
    // with.
    const display::Box main = host.Screen().State(host.MainId()).frame;
    // Compares the middles of the two frames and allows one pixel of difference, since an odd
    // difference in size cannot be halved evenly. The parent is checked too: a window merely
    // placed there is not enough.
    auto expectCentred = [&](display::WindowId dialog, const char* what) {
        const display::headless::WindowState state = host.Screen().State(dialog);
        EXPECT_EQ(state.parent, host.MainId()) << what << " is no dialog of the main window";
        EXPECT_NEAR(state.frame.x + state.frame.width / 2.0, main.x + main.width / 2.0, 1) << what;
        EXPECT_NEAR(state.frame.y + state.frame.height / 2.0, main.y + main.height / 2.0, 1)
            << what;
    };

    host.SendToApp(BMessage(kMsgOpenPanel));
    const display::WindowId panel = host.WaitForWindow("Morvalen: Open");
    ASSERT_NE(panel, display::kNoWindow);
    expectCentred(panel, "the Open panel");
    // The panel is put away first, so that the alert is judged with no other dialog open.
    host.Press(panel, app_test::kKeyEscape);
    ASSERT_TRUE(host.WaitForNoWindow("Morvalen: Open"));

    // The help alert (no help document lies beside the tests).
    host.Locked([&] { host.Main()->MenuBar()->ItemAt(3)->Submenu()->ItemAt(0)->Invoke(); });
    const display::WindowId alert = host.WaitForWindow("* Morvalen *");
    ASSERT_NE(alert, display::kNoWindow);
    expectCentred(alert, "the alert");
    EXPECT_EQ(host.Screen().State(alert).flags & display::kWindowResizable, 0u);
    host.Press(alert, app_test::kKeyU);
    EXPECT_TRUE(host.WaitForNoWindow("* Morvalen *"));
}

TEST(RoutingTest, AMissingHelpDocumentIsReported)
{
    ProgramHost host;
    host.Start();
    // A condition of the test and not a result: with a document there, no alert would be due. It
    // comes after Start because that is what sets ExePath.
    ASSERT_FALSE(TempSettings::Exists(gAppPrivacy.ExePath() + "ReadMe_Eng.txt"))
        << "the test expects no help document beside it";
    host.Locked([&] { host.Main()->MenuBar()->ItemAt(3)->Submenu()->ItemAt(0)->Invoke(); });
    const display::WindowId alert = host.WaitForWindow("* Morvalen *");
    ASSERT_NE(alert, display::kNoWindow);
    host.Press(alert, app_test::kKeyU);
    EXPECT_TRUE(host.WaitForNoWindow("* Morvalen *"));
    // Reporting the missing document must not end the program.
    EXPECT_TRUE(host.Running());
}
