// Menus in a headless window: shortcuts that choose without opening anything,
// opening by click, choosing by mouse and keyboard, closing, marks, radio mode,
// submenus and pop-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <thread>

#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <View.h>
#include <Looper.h>
#include <MessageQueue.h>
#include <Window.h>

#include "ControlsTestSupport.h"
#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/KeyCodes.h"

using namespace controls_test;

namespace
{

using test_support::kKeyD;
using test_support::kKeyDown;
using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyF;
using test_support::kKeyF10;
using test_support::kKeyLeft;
using test_support::kKeyO;
using test_support::kKeyRight;
using test_support::kKeyUp;

// Platform key codes.

BPoint Centre(BRect r)
{
    // Rounds down to a whole pixel, as mouse positions are injected at pixels: a frame from 0 to
    // 19 gives 9.5, so 9.
    return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

// Quits a window that may be gone already; one that stays busy is left alone
// (the test has failed then) rather than waited for.
void Quit(const BMessenger& messenger, BWindow* window)
{
    // The messenger is asked before the raw pointer is touched, because the pointer says nothing
    // about whether the window still exists. Quit() needs the lock just taken and destroys the
    // window with it, so there is no unlock here.
    if (messenger.LockTargetWithTimeout(kWatchdogMicros) == B_OK)
        window->Quit();
}

// Runs Go() on a thread of its own. If Go() never returns, the thread and the
// menu are left behind: the test fails on its watchdog instead of hanging.
std::shared_future<BMenuItem*> GoLater(BPopUpMenu* popup, BPoint where, bool delivers)
{
    // Held by a shared pointer that the lambda copies, so the promise outlives this function and
    // even a test that has given up on it. A promise itself can be moved but not copied.
    auto promise = std::make_shared<std::promise<BMenuItem*>>();
    // The destructor of a future that comes from a promise does not wait, so a test that fails
    // early can drop it while Go() is still running.
    std::shared_future<BMenuItem*> future = promise->get_future().share();
    // The pop-up is captured as a plain pointer, so it must stay alive until the future is ready.
    // The tests delete it only after that point; an ASSERT that fails before returns and leaves it
    // undeleted.
    std::thread([=] { promise->set_value(popup->Go(where, delivers)); }).detach();
    return future;
}

// Counts the calls of the window's menu hooks.
class MainWindow : public BWindow
{
public:
    // BRect edges are inclusive: 100 to 499 is 400 pixels across, although Width() gives 399.
    MainWindow() : BWindow(BRect(100, 100, 499, 399), "Main", B_DOCUMENT_WINDOW, 0) {}
    void MenusBeginning() override { beginnings++; }
    void MenusEnded() override { endings++; }
    // Tests compare the two counters with each other: equal numbers mean that each start of menu
    // tracking was matched by an end.
    int32 beginnings = 0;
    int32 endings = 0;
};

// Fixture with a main window, a menu bar and a recorder that is the target of the items. Tests
// address items by index, so the order in SetUp() matters: File holds Open... (0), Recent (1), a
// separator (2) and Quit (3); View holds First (0), Natural (1), Scaled (2) and Off (3); Recent
// holds a.jpg (0), a separator (1) and Delete All (2).
class MenuTracking : public test_support::HeadlessWindowTest<MainWindow>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        // A fixed size makes positions repeatable; the scrolling test relies on the height of 768.
        fScreen->SetScreenSize(1024, 768);
        fRecorder = new Recorder();
        // The recorder is a looper with its own thread and handles messages only once it runs, so
        // it is started before any item can send it one.
        fRecorder->Run();

        Take(new MainWindow());
        // The empty frame is deliberate: the bar has to find its own size once it is in the
        // window, which the first test checks.
        fBar = new BMenuBar(BRect(0, 0, 0, 0), "MenuBar");

        fFile = new BMenu("File");
        fRecent = new BMenu("Recent");
        fRecent->AddItem(new BMenuItem("a.jpg", new BMessage('_RRC')));
        fRecent->AddSeparatorItem();
        fRecent->AddItem(new BMenuItem("Delete All", new BMessage('_dam')));
        fFile->AddItem(new BMenuItem("Open...", new BMessage('_opn'), 'O'));
        // Adding a menu to a menu creates an item for it, labelled with the menu's name. That item
        // is what ItemAt(1) returns later.
        fFile->AddItem(fRecent);
        fFile->AddSeparatorItem();
        fFile->AddItem(new BMenuItem("Quit", new BMessage('quit')));

        fView = new BMenu("View");
        fView->AddItem(new BMenuItem("First", new BMessage('dfri'), 'F'));
        fView->AddItem(new BMenuItem("Natural", new BMessage('dsp0')));
        fView->AddItem(new BMenuItem("Scaled", new BMessage('dsp3')));
        // Disabled below although it has a shortcut, so one item serves to check that neither a
        // click, nor Ctrl+D, nor an accelerator chooses it.
        fView->AddItem(new BMenuItem("Off", new BMessage('off '), 'D'));
        fView->ItemAt(3)->SetEnabled(false);
        fView->ItemAt(1)->SetMarked(true);

        fBar->AddItem(fFile);
        fBar->AddItem(fView);
        // A target is set for the items directly in a menu at that moment. Recent is therefore
        // listed beside File, and items that a test adds later need a target of their own.
        for (BMenu* menu : {fFile, fRecent, fView})
            menu->SetTargetForItems(fRecorder);
        fWindow->AddChild(fBar);
        ShowWindow();
    }

    // The base is torn down first and the recorder last, because the menu items keep it as their
    // target. Quit() needs the lock and deletes the looper, so no unlock follows.
    void TearDown() override
    {
        HeadlessWindowTest::TearDown();
        fRecorder->Lock();
        fRecorder->Quit();
    }

    // The shown menu window of that title, or kNoWindow.
    display::WindowId MenuWindow(const char* title)
    {
        // The window is looked up by the menu's name. A window that exists but is hidden counts as
        // closed, so callers need only one comparison for both cases.
        display::WindowId id = fScreen->FindWindow(title);
        if (id == display::kNoWindow || !fScreen->State(id).shown)
            return display::kNoWindow;
        return id;
    }

    // The shown flag adds 0 or 1 for each window. A count taken before and after an action reveals
    // any window it opened, whatever its title.
    int32 CountShownWindows()
    {
        int32 n = 0;
        for (display::WindowId id : fScreen->Windows())
            n += fScreen->State(id).shown;
        return n;
    }

    // Lets a menu window handle what was injected, then the main window what
    // the menu window passed on.
    void SyncMenu(BMenu* menu)
    {
        // The menu's window is read under the main window's lock, but the lock is released before
        // the waiting starts: the main window must be free to handle what the menu window passes
        // to it.
        fWindow->Lock();
        BWindow* window = menu->Window();
        fWindow->Unlock();
        // A closed menu has no window, and then there is nothing to wait for but the main window.
        if (window != nullptr && window != fWindow) {
            Barrier barrier = Barrier::On(window);
            ASSERT_TRUE(barrier.Through());
        }
        Sync();
        Sync();
    }

    // The position is in the main window's own coordinates, not the screen's, and the call returns
    // after the main window has been synchronised.
    void ClickMain(BPoint where)
    {
        fScreen->MouseDown(fId, where.x, where.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
        fScreen->MouseUp(fId, where.x, where.y, system_time());
        Sync();
    }

    // Clicks an item of an open menu, in its own window.
    void ClickItem(BMenu* menu, int32 index)
    {
        // The item's frame is in the menu's coordinates. It serves directly as a position in the
        // menu window as long as the menu is not scrolled.
        fWindow->Lock();
        BPoint where = Centre(menu->ItemAt(index)->Frame());
        display::WindowId id = MenuWindow(menu->Name());
        fWindow->Unlock();
        // A failing ASSERT leaves only this helper, not the test that called it; the test goes on
        // with its own checks.
        ASSERT_NE(id, display::kNoWindow) << menu->Name() << " is not open";
        // The barrier is set up before the click is injected, because the click may close the
        // menu, and its window could not be asked for through the menu afterwards.
        Barrier barrier;
        fWindow->Lock();
        barrier = Barrier::On(menu->Window());
        fWindow->Unlock();
        fScreen->MouseMoved(id, where.x, where.y, 0, system_time());
        fScreen->MouseDown(id, where.x, where.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
        fScreen->MouseUp(id, where.x, where.y, system_time());
        ASSERT_TRUE(barrier.Through());
        // The menu window has handled the click by now; these calls give the main window its turn
        // with what was passed on.
        Sync();
        Sync();
    }

    // Opens a menu of the bar and waits until it is drawn.
    void OpenByClick(int32 title)
    {
        // The click toggles: on the title of a menu that is already open it closes the menu, and a
        // test uses it that way. The helper therefore does not insist on an open menu; callers
        // check MenuWindow() themselves.
        fWindow->Lock();
        BPoint where = Centre(fBar->ItemAt(title)->Frame());
        fWindow->Unlock();
        ClickMain(where);
        fWindow->Lock();
        BWindow* window = fBar->SubmenuAt(title)->Window();
        fWindow->Unlock();
        // Without a window the menu did not open, or was closed by this click, and there is no
        // drawing to wait for.
        if (window != nullptr && window != fWindow) {
            Barrier barrier = Barrier::On(window);
            ASSERT_TRUE(barrier.Through());
        }
    }

    // Keys are sent to the main window even while a menu is open, so the tests also show that this
    // window steers the tracking. The argument is a key code, not a character; modifiers have to
    // be held separately through fScreen.
    void Key(uint8 key)
    {
        fScreen->KeyDown(fId, key, system_time());
        fScreen->KeyUp(fId, key, system_time());
        Sync();
        Sync();
    }

    // Created and started in SetUp() and quit in TearDown(), not by the window.
    Recorder* fRecorder = nullptr;
    // The bar becomes a child of the window and the menus hang below it, so the fixture keeps
    // these four pointers for access only and deletes none of them.
    BMenuBar* fBar = nullptr;
    BMenu* fFile = nullptr;
    BMenu* fRecent = nullptr;
    BMenu* fView = nullptr;
};

TEST_F(MenuTracking, BarTakesTheWindowWidthAndItsNaturalHeight)
{
    fWindow->Lock();
    BRect frame = fBar->Frame();
    float height = 0;
    // Only the height is wanted; a null pointer leaves out the width.
    fBar->GetPreferredSize(nullptr, &height);
    BMenuBar* key = fWindow->KeyMenuBar();
    fWindow->Unlock();
    EXPECT_EQ(frame.LeftTop(), BPoint(0, 0));
    EXPECT_EQ(frame.Width(), fWindow->Bounds().Width());
    EXPECT_EQ(frame.Height(), height);
    EXPECT_GT(height, 10);
    // No call here names the bar as the key menu bar: adding it to the window is enough.
    EXPECT_EQ(key, fBar);
    EXPECT_EQ(fWindow->FindView("MenuBar"), fBar);
}

TEST_F(MenuTracking, ShortcutChoosesWithoutOpeningAnyMenu)
{
    // Taken before the keys are pressed, as the main window is already among the shown ones.
    int32 shown = CountShownWindows();
    fScreen->HoldModifiers(B_COMMAND_KEY);
    Key(kKeyO);
    Key(kKeyF);
    Key(kKeyD); // the disabled item's shortcut does nothing
    fScreen->ReleaseModifiers(B_COMMAND_KEY);
    // Both expected messages are awaited before the absence of the third is checked, since the
    // recorder receives them on another thread.
    ASSERT_TRUE(fRecorder->WaitFor('_opn'));
    ASSERT_TRUE(fRecorder->WaitFor('dfri'));
    Sync();
    EXPECT_EQ(fRecorder->CountOf('off '), 0);
    EXPECT_EQ(CountShownWindows(), shown);
    // A shortcut does not count as menu tracking, so the window's hook must not have been called.
    EXPECT_EQ(fWindow->beginnings, 0);

    // Without Ctrl the letter is only a letter.
    Key(kKeyO);
    Sync();
    // One is the count from the Ctrl+O above; the plain letter has added nothing.
    EXPECT_EQ(fRecorder->CountOf('_opn'), 1);
}

TEST_F(MenuTracking, ShortcutsFollowChangesToTheTree)
{
    fWindow->Lock();
    // Three kinds of change are covered: a shortcut given to an item already in the window, a menu
    // that brings one along, and an item that takes its shortcut away. Ctrl is implied, hence the
    // 0 for further modifiers, and the letter is looked up below in lower case.
    fFile->ItemAt(3)->SetShortcut('Q', 0);
    auto* extra = new BMenu("Extra");
    extra->AddItem(new BMenuItem("Later", new BMessage('late'), 'L'));
    // This menu did not exist when SetUp() gave out the targets.
    extra->SetTargetForItems(fRecorder);
    fBar->AddItem(extra);
    // The cast selects the overload that takes an index; a bare 0 could also be read as a null
    // pointer. Removing an item hands it to the caller, which is why it is deleted below.
    BMenuItem* open = fFile->RemoveItem(static_cast<int32>(0));
    EXPECT_TRUE(fWindow->HasShortcut('q', 0));
    EXPECT_TRUE(fWindow->HasShortcut('l', 0));
    EXPECT_FALSE(fWindow->HasShortcut('o', 0));
    fWindow->Unlock();
    delete open;

    fScreen->HoldModifiers(B_COMMAND_KEY);
    Key(0x27); // Q
    Key(0x44); // L
    Key(kKeyO);
    fScreen->ReleaseModifiers(B_COMMAND_KEY);
    EXPECT_TRUE(fRecorder->WaitFor('quit'));
    EXPECT_TRUE(fRecorder->WaitFor('late'));
    Sync();
    // Checked after the messages of the later tests of Q and L have arrived, so the recorder is
    // known to be receiving.
    EXPECT_EQ(fRecorder->CountOf('_opn'), 0);
}

TEST_F(MenuTracking, ClickOpensTheMenuBelowItsTitleAndAClickChooses)
{
    OpenByClick(0);
    display::WindowId file = MenuWindow("File");
    ASSERT_NE(file, display::kNoWindow);
    EXPECT_EQ(fWindow->beginnings, 1);
    display::Box box = fScreen->State(file).frame;
    fWindow->Lock();
    // Both rectangles are converted to the screen, because a window's frame on the display is in
    // screen coordinates.
    BRect title = fBar->ConvertToScreen(fBar->ItemAt(0)->Frame());
    BRect bar = fBar->ConvertToScreen(fBar->Bounds());
    fWindow->Unlock();
    EXPECT_EQ(box.x, static_cast<int32>(title.left));
    // The bottom edge is inclusive, so the menu starts one row below it: a bar ending at row 119
    // puts the menu at 120.
    EXPECT_EQ(box.y, static_cast<int32>(bar.bottom) + 1);

    ClickItem(fFile, 3); // Quit
    ASSERT_TRUE(fRecorder->WaitFor('quit'));
    // Choosing an item must also close the menu and end the tracking, once.
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    EXPECT_EQ(fWindow->endings, 1);
    EXPECT_EQ(fRecorder->CountOf('_opn'), 0);
}

TEST_F(MenuTracking, SeparatorsAndDisabledItemsAreNotChosen)
{
    OpenByClick(1);
    ASSERT_NE(MenuWindow("View"), display::kNoWindow);
    ClickItem(fView, 3); // disabled
    // The click is swallowed: the item sends nothing and the menu stays open for another try.
    EXPECT_NE(MenuWindow("View"), display::kNoWindow);
    EXPECT_EQ(fRecorder->CountOf('off '), 0);
    // Closed by key here so that the File menu is opened from an idle bar.
    Key(kKeyEscape);
    EXPECT_EQ(MenuWindow("View"), display::kNoWindow);
    OpenByClick(0);
    ClickItem(fFile, 2); // separator
    EXPECT_NE(MenuWindow("File"), display::kNoWindow);
}

TEST_F(MenuTracking, ClickOutsideOrOnTheOpenTitleCloses)
{
    OpenByClick(0);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    // A point in the main window, away from the bar and the open menu.
    ClickMain(BPoint(200, 200));
    Sync();
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    // Closing without a choice must send no message at all.
    EXPECT_TRUE(fRecorder->Codes().empty());

    OpenByClick(0);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    // The second click on the same title closes the menu instead of opening it again.
    OpenByClick(0);
    Sync();
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);

    // After tracking, clicks in the window are the window's again.
    EXPECT_EQ(fWindow->beginnings, fWindow->endings);
}

TEST_F(MenuTracking, PressDragAndReleaseChoosesInOneGesture)
{
    // The button is held from the title down onto an item, so every event
    // comes to the main window, the item's included.
    fWindow->Lock();
    BPoint title = Centre(fBar->ItemAt(0)->Frame());
    fWindow->Unlock();
    // Only the press is sent; the release comes at the end, so the button stays down throughout.
    fScreen->MouseDown(fId, title.x, title.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    Sync();
    display::WindowId file = MenuWindow("File");
    ASSERT_NE(file, display::kNoWindow);
    display::Box menuBox = fScreen->State(file).frame;
    display::Box mainBox = fScreen->State(fId).frame;
    fWindow->Lock();
    BPoint quit = Centre(fFile->ItemAt(3)->Frame());
    fWindow->Unlock();
    // Moves the point from the menu window to the main window by way of the screen. With the main
    // window at y 100, the menu at y 120 and the item's centre at 60, the result is 60 + 120 - 100
    // = 80.
    BPoint inMain(quit.x + menuBox.x - mainBox.x, quit.y + menuBox.y - mainBox.y);
    fScreen->MouseMoved(fId, inMain.x, inMain.y, B_PRIMARY_MOUSE_BUTTON, system_time());
    Sync();
    Sync();
    fWindow->Lock();
    // Dragging over an item selects it, but nothing is chosen until the button is released.
    EXPECT_EQ(fFile->SelectedItem(), fFile->ItemAt(3));
    fWindow->Unlock();
    fScreen->MouseUp(fId, inMain.x, inMain.y, system_time());
    Sync();
    Sync();
    EXPECT_TRUE(fRecorder->WaitFor('quit'));
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
}

TEST_F(MenuTracking, LosingTheFocusClosesUnlessThePointerIsOnAMenu)
{
    OpenByClick(0);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    // The pointer was last on the bar: a menu window taking the focus does
    // not close anything.
    display::Event deactivated;
    deactivated.type = display::EventType::Deactivated;
    // Delivered by hand, so the window learns of the lost focus without another window having to
    // take it.
    fScreen->Deliver(fId, deactivated);
    Sync();
    Sync();
    EXPECT_NE(MenuWindow("File"), display::kNoWindow);

    // Away from the bar and the menu, losing the focus closes the menu.
    fScreen->MouseMoved(fId, 300, 250, 0, system_time());
    Sync();
    // The same event as before; only the last position of the pointer differs, and that alone
    // decides whether the menu closes.
    fScreen->Deliver(fId, deactivated);
    Sync();
    Sync();
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    EXPECT_TRUE(fRecorder->Codes().empty());
}

TEST_F(MenuTracking, KeyboardNavigatesAndChooses)
{
    OpenByClick(0);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    Key(kKeyDown); // Open...
    Key(kKeyDown); // Recent
    Key(kKeyDown); // Quit (the separator is skipped)
    fWindow->Lock();
    EXPECT_EQ(fFile->SelectedItem(), fFile->ItemAt(3));
    fWindow->Unlock();
    // From Quit (3) back over the separator (2) to Recent (1), so the next key finds an item with
    // a submenu.
    Key(kKeyUp);
    Key(kKeyRight); // into Recent, on its first item
    ASSERT_NE(MenuWindow("Recent"), display::kNoWindow);
    fWindow->Lock();
    EXPECT_EQ(fRecent->SelectedItem(), fRecent->ItemAt(0));
    fWindow->Unlock();
    Key(kKeyLeft); // back out of it
    EXPECT_EQ(MenuWindow("Recent"), display::kNoWindow);
    EXPECT_NE(MenuWindow("File"), display::kNoWindow);

    // This works without moving first because closing the submenu left Recent selected in File.
    Key(kKeyRight); // Recent again
    Key(kKeyDown);  // Delete All
    Key(kKeyEnter);
    ASSERT_TRUE(fRecorder->WaitFor('_dam'));
    // A choice in the submenu closes the whole chain, not just the innermost menu.
    EXPECT_EQ(MenuWindow("Recent"), display::kNoWindow);
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
}

// The accelerator a label shows, "Scaled(S)" or "0) a.jpg", chooses its item
// while the menu is open, in either case; one that leads to a submenu opens
// it. A letter no enabled item shows does nothing.
TEST_F(MenuTracking, AcceleratorsInTheLabelsChooseWhileTheMenuIsOpen)
{
    // The labels are changed while the menus are closed; changing a menu that is open would close
    // it.
    fWindow->Lock();
    fView->ItemAt(2)->SetLabel("Scaled(S)");
    fView->ItemAt(3)->SetLabel("Off(D)"); // disabled
    fFile->ItemAt(1)->SetLabel("Recent(R)");
    fRecent->ItemAt(0)->SetLabel("0) a.jpg");
    fWindow->Unlock();

    OpenByClick(1);
    ASSERT_NE(MenuWindow("View"), display::kNoWindow);
    // Off shows this letter but is disabled, so the key must neither choose it nor close the menu.
    Key(kKeyD);
    Key(0x4d); // X: no item shows it
    EXPECT_NE(MenuWindow("View"), display::kNoWindow);
    Key(0x3d); // S
    ASSERT_TRUE(fRecorder->WaitFor('dsp3'));
    EXPECT_EQ(MenuWindow("View"), display::kNoWindow);

    OpenByClick(0);
    // Recent leads to a submenu, so its accelerator opens that and sends nothing.
    Key(0x2a); // R
    ASSERT_NE(MenuWindow("Recent"), display::kNoWindow);
    Key(0x1b); // 0
    ASSERT_TRUE(fRecorder->WaitFor('_RRC'));
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    // The whole list is compared, so a message from the D, X or R key would fail the test as well.
    EXPECT_EQ(fRecorder->Codes(), (std::vector<uint32>{'dsp3', '_RRC'}));
}

// F10 opens the first menu with its first item selected; the keys go on
// from there. With a modifier it is left to the window's views.
TEST_F(MenuTracking, F10OpensTheFirstMenuFromTheKeyboard)
{
    Key(kKeyF10);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    fWindow->Lock();
    EXPECT_EQ(fFile->SelectedItem(), fFile->ItemAt(0));
    fWindow->Unlock();
    Key(kKeyEscape);
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    EXPECT_TRUE(fRecorder->Codes().empty());

    Key(kKeyF10);
    // No arrow key is needed before Enter, because F10 has already selected the first item.
    Key(kKeyEnter); // Open...
    ASSERT_TRUE(fRecorder->WaitFor('_opn'));
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    EXPECT_EQ(fWindow->beginnings, fWindow->endings);

    fScreen->HoldModifiers(B_SHIFT_KEY);
    Key(kKeyF10);
    fScreen->ReleaseModifiers(B_SHIFT_KEY);
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
}

TEST_F(MenuTracking, LeftAndRightWalkAlongTheBarAndEscapeCloses)
{
    OpenByClick(0);
    // Right has two meanings: on an item with a submenu it enters it, on any other it moves on to
    // the next menu of the bar.
    Key(kKeyRight); // Open... has no submenu: to the View menu
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    ASSERT_NE(MenuWindow("View"), display::kNoWindow);
    Key(kKeyRight); // wraps round to File
    EXPECT_NE(MenuWindow("File"), display::kNoWindow);
    // Wraps the other way: from File, at index 0, to View, the last menu.
    Key(kKeyLeft);
    EXPECT_NE(MenuWindow("View"), display::kNoWindow);
    Key(kKeyEscape);
    EXPECT_EQ(MenuWindow("View"), display::kNoWindow);
    // Walking from one menu to the next must not leave a tracking session open, however the hooks
    // are called in between.
    EXPECT_EQ(fWindow->beginnings, fWindow->endings);
    EXPECT_TRUE(fRecorder->Codes().empty());
}

TEST_F(MenuTracking, SubmenuOpensBesideItsItemOnHover)
{
    OpenByClick(0);
    display::WindowId file = MenuWindow("File");
    ASSERT_NE(file, display::kNoWindow);
    fWindow->Lock();
    BRect recentItem = fFile->ItemAt(1)->Frame();
    fWindow->Unlock();
    BPoint over = Centre(recentItem);
    // Sent to the menu's own window in its coordinates with no button down: a plain hover, unlike
    // the drag test.
    fScreen->MouseMoved(file, over.x, over.y, 0, system_time());
    SyncMenu(fFile);
    display::WindowId recent = MenuWindow("Recent");
    ASSERT_NE(recent, display::kNoWindow);
    display::Box fileBox = fScreen->State(file).frame;
    display::Box recentBox = fScreen->State(recent).frame;
    // The submenu touches the right edge of its parent: a menu at x 100 that is 150 wide covers
    // 100 to 149, so the submenu starts at 250.
    EXPECT_EQ(recentBox.x, fileBox.x + fileBox.width);
    // One row above the item's top: with the parent at y 120 and the item's top at 20 the submenu
    // starts at 139.
    EXPECT_EQ(recentBox.y, fileBox.y + static_cast<int32>(recentItem.top) - 1);

    ClickItem(fRecent, 0);
    ASSERT_TRUE(fRecorder->WaitFor('_RRC'));
    EXPECT_EQ(MenuWindow("Recent"), display::kNoWindow);
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);

    // Moving to another item closes the submenu again.
    OpenByClick(0);
    fScreen->MouseMoved(file = MenuWindow("File"), over.x, over.y, 0, system_time());
    SyncMenu(fFile);
    ASSERT_NE(MenuWindow("Recent"), display::kNoWindow);
    fWindow->Lock();
    // Quit has no submenu, so hovering over it leaves none open.
    BPoint quit = Centre(fFile->ItemAt(3)->Frame());
    fWindow->Unlock();
    fScreen->MouseMoved(file, quit.x, quit.y, 0, system_time());
    SyncMenu(fFile);
    EXPECT_EQ(MenuWindow("Recent"), display::kNoWindow);
}

TEST_F(MenuTracking, ASubmenuStaysOpenWhileThePointerCrossesIntoIt)
{
    OpenByClick(0);
    display::WindowId file = MenuWindow("File");
    ASSERT_NE(file, display::kNoWindow);
    fWindow->Lock();
    const BPoint over = Centre(fFile->ItemAt(1)->Frame());
    const BPoint first = Centre(fFile->ItemAt(0)->Frame());
    fWindow->Unlock();
    // The times are made up from one starting point so that the test, not the clock, decides which
    // move is the older one.
    const bigtime_t start = system_time();
    fScreen->MouseMoved(file, over.x, over.y, 0, start);
    SyncMenu(fFile);
    display::WindowId recent = MenuWindow("Recent");
    ASSERT_NE(recent, display::kNoWindow);
    const display::Box fileBox = fScreen->State(file).frame;

    // On the way to the submenu the pointer crosses the menu's own edge,
    // which is no item: the submenu stays.
    fScreen->MouseMoved(file, static_cast<float>(fileBox.width - 1), over.y, 0, start + 10);
    // The move just made was to the last column of the menu: 149 in a menu 150 wide.
    SyncMenu(fFile);
    ASSERT_NE(MenuWindow("Recent"), display::kNoWindow) << "closed on the menu's edge";

    // In the submenu. Each menu window passes its moves on from its own
    // thread, so a move made in the left menu before may arrive after this
    // one: it is older than what the tracking has seen and changes nothing.
    fScreen->MouseMoved(recent, 5, 5, 0, start + 30);
    SyncMenu(fRecent);
    // Injected after the move into the submenu but stamped 10 microseconds before it. It points at
    // Open..., which would close the submenu if it were taken as a new move.
    fScreen->MouseMoved(file, first.x, first.y, 0, start + 20);
    SyncMenu(fFile);
    ASSERT_NE(MenuWindow("Recent"), display::kNoWindow) << "closed by an older move";

    ClickItem(fRecent, 0);
    EXPECT_TRUE(fRecorder->WaitFor('_RRC')) << "a mouse-only user chooses a recent file";
}

TEST_F(MenuTracking, MarkedItemsShowAMarkAndRadioMenusMoveIt)
{
    fWindow->Lock();
    // Natural is already marked from SetUp(); in radio mode choosing another item has to take that
    // mark away.
    fView->SetRadioMode(true);
    fWindow->Unlock();
    OpenByClick(1);
    display::WindowId view = MenuWindow("View");
    ASSERT_NE(view, display::kNoWindow);

    // Dark pixels in the mark column of an item.
    auto marked = [&](int32 index) {
        // Only the frame needs the lock; the pixels are read from the display afterwards.
        fWindow->Lock();
        BRect frame = fView->ItemAt(index)->Frame();
        fWindow->Unlock();
        int32 dark = 0;
        for (int32 y = static_cast<int32>(frame.top); y <= static_cast<int32>(frame.bottom); y++) {
            // Looks at 15 columns: an item whose frame starts at 1 is examined from 3 to 17. The
            // rows run to the bottom edge inclusive.
            for (int32 x = static_cast<int32>(frame.left) + 2; x < frame.left + 17; x++)
                dark += Red(fScreen->Pixel(view, x, y)) < 100;
        }
        // A few dark pixels are not yet taken for a mark.
        return dark > 4;
    };
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));

    ClickItem(fView, 2);
    BMessage chosen;
    ASSERT_TRUE(fRecorder->WaitFor('dsp3', &chosen));
    // Starts with a value that no item has, so a missing field cannot pass for index 0.
    int32 index = -1;
    // The item adds its index and its own address to the message it was built with, so the
    // receiver can tell which item was chosen.
    EXPECT_EQ(chosen.FindInt32("index", &index), B_OK);
    EXPECT_EQ(index, 2);
    void* source = nullptr;
    EXPECT_EQ(chosen.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, static_cast<void*>(fView->ItemAt(2)));
    fWindow->Lock();
    EXPECT_EQ(fView->FindMarked(), fView->ItemAt(2));
    EXPECT_FALSE(fView->ItemAt(1)->IsMarked());
    fWindow->Unlock();

    OpenByClick(1);
    // The menu may have a different window when it opens again. The lambda holds this variable by
    // reference, so it reads the pixels of the new one.
    view = MenuWindow("View");
    ASSERT_NE(view, display::kNoWindow);
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
}

TEST_F(MenuTracking, ShortcutsAreShownAtTheRightOfTheirItems)
{
    OpenByClick(0);
    display::WindowId file = MenuWindow("File");
    ASSERT_NE(file, display::kNoWindow);
    // Dark ink in the right-hand part of an item, where shortcuts go.
    auto inkOnTheRight = [&](int32 index) {
        // The strip examined is as wide as the text and ends 10 pixels before the right edge: with
        // an edge at 150 and a text 40 wide it covers columns 100 to 139.
        fWindow->Lock();
        BRect frame = fFile->ItemAt(index)->Frame();
        float width = fFile->StringWidth("Ctrl+O");
        fWindow->Unlock();
        int32 dark = 0;
        for (int32 y = static_cast<int32>(frame.top); y <= static_cast<int32>(frame.bottom); y++) {
            for (int32 x = static_cast<int32>(frame.right - 10 - width); x < frame.right - 10; x++)
                dark += Red(fScreen->Pixel(file, x, y)) < 100;
        }
        return dark;
    };
    EXPECT_GT(inkOnTheRight(0), 10); // Open... Ctrl+O
    // The same strip on an item without a shortcut must be empty, which shows that the ink found
    // above is not part of the background or the label.
    EXPECT_EQ(inkOnTheRight(3), 0);  // Quit, no shortcut
}

TEST_F(MenuTracking, ItemsWithoutTargetSpeakToTheBarsWindow)
{
    // A window that passes what it gets to the recorder.
    class Relay : public BWindow
    {
    public:
        explicit Relay(Recorder* to)
            : BWindow(BRect(0, 0, 99, 99), "Relay", B_TITLED_WINDOW, 0), fTo(to)
        {
        }
        // Forwarding makes the recorder a witness: the message can only get there through this
        // window.
        void MessageReceived(BMessage* message) override
        {
            if (message->what == 'nott') {
                BMessage copy(*message);
                fTo->PostMessage(&copy);
                return;
            }
            BWindow::MessageReceived(message);
        }
        Recorder* fTo;
    };
    auto* relay = new Relay(fRecorder);
    // Made while the window surely exists, for Quit() to ask at the end whether it still does.
    BMessenger relayMessenger(relay);
    auto* bar = new BMenuBar(BRect(0, 0, 0, 0), "bar");
    auto* menu = new BMenu("Menu");
    // No target is set on the item or the menu, so the message has to find the window through the
    // bar.
    menu->AddItem(new BMenuItem("No target", new BMessage('nott'), 'N'));
    bar->AddItem(menu);
    relay->AddChild(bar);
    relay->Show();
    display::WindowId id = fScreen->FindWindow("Relay");
    fScreen->HoldModifiers(B_COMMAND_KEY);
    // Sent straight to this window's id, as Key() always addresses the fixture's main window.
    fScreen->KeyDown(id, 0x51, system_time()); // N
    fScreen->KeyUp(id, 0x51, system_time());
    fScreen->ReleaseModifiers(B_COMMAND_KEY);
    EXPECT_TRUE(fRecorder->WaitFor('nott'));
    Quit(relayMessenger, relay);
}

TEST_F(MenuTracking, ChangingAnOpenMenuClosesItFirst)
{
    OpenByClick(0);
    ASSERT_NE(MenuWindow("File"), display::kNoWindow);
    // The menu is open at this point; the change is made under the main window's lock like any
    // other.
    fWindow->Lock();
    auto* added = new BMenuItem("New", new BMessage('new '));
    // The targets given out in SetUp() do not reach items added later.
    added->SetTarget(fRecorder);
    // Inserted at the front, which moves Open... from index 0 to 1; the click on index 0 below
    // must find the new item.
    fFile->AddItem(added, 0);
    fWindow->Unlock();
    Sync();
    EXPECT_EQ(MenuWindow("File"), display::kNoWindow);
    // The rebuilt menu opens with the new item.
    OpenByClick(0);
    ClickItem(fFile, 0);
    EXPECT_TRUE(fRecorder->WaitFor('new '));
}

// Adds pop-up menus to the fixture. Go() waits until the user has chosen or cancelled, so the
// tests run it on another thread and inject events from their own.
class PopUp : public MenuTracking
{
protected:
    // The menu belongs to the caller, which deletes it once no Go() is running on it any more.
    BPopUpMenu* MakePopUp()
    {
        auto* popup = new BPopUpMenu("Choices");
        popup->AddItem(new BMenuItem("One", new BMessage('one ')));
        popup->AddItem(new BMenuItem("Two", new BMessage('two ')));
        popup->AddItem(new BMenuItem("Three", new BMessage('thre')));
        popup->SetTargetForItems(fRecorder);
        return popup;
    }

    // Waits for the pop-up's window to be shown.
    display::WindowId WaitShown()
    {
        // The pop-up opens on another thread, so its window is polled for by the menu's name; a
        // pop-up named otherwise would not be found. If it never appears the result is kNoWindow,
        // which callers must check.
        display::WindowId id = display::kNoWindow;
        WaitUntil([&] { return (id = MenuWindow("Choices")) != display::kNoWindow; });
        return id;
    }
};

TEST_F(PopUp, GoReturnsTheClickedItemAtTheAskedPlace)
{
    BPopUpMenu* popup = MakePopUp();
    auto result = GoLater(popup, BPoint(300, 250), false);
    display::WindowId id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    EXPECT_EQ(fScreen->State(id).frame.x, 300);
    EXPECT_EQ(fScreen->State(id).frame.y, 250);
    BPoint two = Centre(popup->ItemAt(1)->Frame());
    fScreen->MouseDown(id, two.x, two.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseUp(id, two.x, two.y, system_time());
    // The wait has a limit; calling get() right away would hang the test if Go() never returned.
    ASSERT_EQ(result.wait_for(kWatchdog), std::future_status::ready);
    // The item is returned even though Go() was asked not to deliver its message.
    EXPECT_EQ(result.get(), popup->ItemAt(1));
    EXPECT_EQ(MenuWindow("Choices"), display::kNoWindow);
    // Not delivered, but marked: it is a radio menu by default.
    EXPECT_EQ(popup->FindMarked(), popup->ItemAt(1));
    EXPECT_EQ(fRecorder->CountOf('two '), 0);
    delete popup;
}

TEST_F(PopUp, DeliveredAndEscapeCancels)
{
    BPopUpMenu* popup = MakePopUp();
    auto result = GoLater(popup, BPoint(10, 10), true);
    display::WindowId id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    // The first Down selects One, the second Two, and Enter chooses it. These keys go to the
    // pop-up's own window, as this Go() was not called from a window's thread.
    fScreen->KeyDown(id, kKeyDown, system_time());
    fScreen->KeyDown(id, kKeyDown, system_time());
    fScreen->KeyDown(id, kKeyEnter, system_time());
    ASSERT_EQ(result.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(result.get(), popup->ItemAt(1));
    EXPECT_TRUE(fRecorder->WaitFor('two '));

    // The same menu is used again, which works only if the first Go() left it ready to open.
    auto again = GoLater(popup, BPoint(10, 10), true);
    id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    fScreen->KeyDown(id, kKeyEscape, system_time());
    ASSERT_EQ(again.wait_for(kWatchdog), std::future_status::ready);
    // A null result is how Go() reports that nothing was chosen.
    EXPECT_EQ(again.get(), nullptr);
    delete popup;
}

TEST_F(PopUp, MenuTallerThanTheScreenScrolls)
{
    auto* popup = new BPopUpMenu("Choices");
    // Enough items to outgrow the screen: 80 of them exceed 768 pixels as soon as each is 10
    // pixels high, making 800.
    for (int i = 0; i < 80; i++) {
        std::string label = "Family " + std::to_string(i);
        popup->AddItem(new BMenuItem(label.c_str(), new BMessage('font')));
    }
    auto result = GoLater(popup, BPoint(10, 0), false);
    display::WindowId id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    EXPECT_EQ(fScreen->State(id).frame.height, 768);
    Barrier barrier;
    // The top of the bounds is the scroll offset: 0 at the start of the list, larger the further
    // down it is. The lock is needed because the menu's window runs on its own thread.
    auto visible = [&] {
        popup->LockLooper();
        BRect bounds = popup->Bounds();
        popup->UnlockLooper();
        return bounds;
    };
    {
        popup->LockLooper();
        // One barrier on the pop-up's window is kept and used again after each injected event.
        barrier = Barrier::On(popup->Window());
        popup->UnlockLooper();
    }
    EXPECT_EQ(visible().top, 0);

    // Up from nothing selected wraps round to the last item, which comes into
    // view.
    fScreen->KeyDown(id, kKeyUp, system_time());
    ASSERT_TRUE(barrier.Through());
    ASSERT_TRUE(barrier.Through());
    BRect last = popup->ItemAt(79)->Frame();
    EXPECT_EQ(popup->SelectedItem(), popup->ItemAt(79));
    EXPECT_GE(visible().bottom, last.bottom);
    EXPECT_GT(visible().top, 0);

    // The wheel scrolls back up, as far as the top.
    fScreen->MouseMoved(id, 40, 300, 0, system_time());
    fScreen->Wheel(id, 0, -3, system_time());
    ASSERT_TRUE(barrier.Through());
    ASSERT_TRUE(barrier.Through());
    float afterWheel = visible().top;
    // The 768 visible rows run from the top to top + 767. With a last item ending at 1600 the view
    // must have started at 833 or later to show it, so anything below 833 means it has moved up.
    EXPECT_LT(afterWheel, last.bottom - 767);
    // Far more than there is to scroll; the view must stop at 0 and not go above the first item.
    fScreen->Wheel(id, 0, -1000, system_time());
    ASSERT_TRUE(barrier.Through());
    ASSERT_TRUE(barrier.Through());
    EXPECT_EQ(visible().top, 0);

    // A click picks the item shown under the pointer.
    fScreen->Wheel(id, 0, 10, system_time());
    ASSERT_TRUE(barrier.Through());
    ASSERT_TRUE(barrier.Through());
    float top = visible().top;
    // Without a scroll offset the positions in window and menu would be the same, and the click
    // below would prove nothing.
    ASSERT_GT(top, 0);
    // Translates from window to menu: with the list scrolled by 60, row 100 of the window shows
    // row 160 of the menu. The click below uses the window's row.
    BMenuItem* under = popup->ItemAtPoint(BPoint(40, top + 100));
    ASSERT_NE(under, nullptr);
    fScreen->MouseDown(id, 40, 100, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseUp(id, 40, 100, system_time());
    ASSERT_EQ(result.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(result.get(), under);
    delete popup;
}

// A window whose handler opens a pop-up, as a menu field does on a click.
class Caller : public BWindow
{
public:
    // Neither pointer is owned. The pop-up and the promise must both outlive the handler that uses
    // them.
    Caller(BPopUpMenu* popup, std::promise<BMenuItem*>* result)
        : BWindow(BRect(500, 100, 699, 299), "Caller", B_TITLED_WINDOW, 0), fPopUp(popup),
          fResult(result)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case 'open':
            // Go() is called inside the handler, so this window's thread handles no other message
            // until the choice is made. A promise takes one value only, so each window is sent
            // 'open' once.
            fResult->set_value(fPopUp->Go(BPoint(520, 150), deliver));
            return;
        case 'one ':
        case 'two ':
        case 'thre':
            // Without a relay the items' messages end here.
            if (relay != nullptr)
                relay->PostMessage(message->what);
            return;
        }
        BWindow::MessageReceived(message);
    }

    // Set this and the relay before posting 'open', as the handler reads them on the window's
    // thread.
    bool deliver = false;
    Recorder* relay = nullptr;

private:
    BPopUpMenu* fPopUp;
    std::promise<BMenuItem*>* fResult;
};

TEST_F(PopUp, OnAWindowThreadTheWindowsKeysSteerAndItsClicksCancel)
{
    BPopUpMenu* popup = MakePopUp();
    std::promise<BMenuItem*> first;
    auto* caller = new Caller(popup, &first);
    BMessenger callerMessenger(caller);
    caller->Show();
    display::WindowId callerId = fScreen->FindWindow("Caller");
    // Posted rather than called, so that Go() runs on the window's own thread.
    caller->PostMessage('open');
    ASSERT_NE(WaitShown(), display::kNoWindow);
    // The keys go to the caller's window, which is busy in Go().
    fScreen->KeyDown(callerId, kKeyDown, system_time());
    fScreen->KeyDown(callerId, kKeyDown, system_time());
    // The third Down reaches index 2, the item expected below.
    fScreen->KeyDown(callerId, kKeyDown, system_time());
    fScreen->KeyDown(callerId, kKeyEnter, system_time());
    // The future may be fetched after the value has been set, so it does not matter how fast the
    // window answers.
    auto got = first.get_future();
    ASSERT_EQ(got.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(got.get(), popup->ItemAt(2));
    Quit(callerMessenger, caller);

    // A promise can be fulfilled only once, so the second round takes a new one, and a new window
    // to go with it.
    std::promise<BMenuItem*> second;
    caller = new Caller(popup, &second);
    // The messenger must follow the new window, or Quit() would ask about the one already gone.
    callerMessenger = BMessenger(caller);
    caller->Show();
    callerId = fScreen->FindWindow("Caller");
    caller->PostMessage('open');
    ASSERT_NE(WaitShown(), display::kNoWindow);
    // In the caller's coordinates, so 505, 105 on the screen: up and to the left of the pop-up at
    // 520, 150 and therefore outside it.
    fScreen->MouseDown(callerId, 5, 5, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseUp(callerId, 5, 5, system_time());
    auto cancelled = second.get_future();
    ASSERT_EQ(cancelled.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(cancelled.get(), nullptr);
    Quit(callerMessenger, caller);
    delete popup;
}

TEST_F(PopUp, AFloodOfMovesOverTheWaitingWindowCannotBlockTheChoice)
{
    // The items speak to the window that waits in Go(): its queue must keep
    // room for them however much the pointer moves over it.
    BPopUpMenu* popup = MakePopUp();
    std::promise<BMenuItem*> chosen;
    auto* caller = new Caller(popup, &chosen);
    caller->deliver = true;
    caller->relay = fRecorder;
    // The target is the very window that is blocked in Go(), so the chosen item's message has to
    // wait in that window's queue.
    popup->SetTargetForItems(BMessenger(caller));
    BMessenger callerMessenger(caller);
    caller->Show();
    display::WindowId callerId = fScreen->FindWindow("Caller");
    caller->PostMessage('open');
    display::WindowId id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    // Twice as many moves as the queue holds by default, so they cannot all be waiting there at
    // once.
    for (int i = 0; i < 2 * B_LOOPER_PORT_DEFAULT_CAPACITY; i++)
        fScreen->MouseMoved(callerId, i % 100, 50, 0, system_time());
    WaitUntil(
        [&] { return caller->MessageQueue()->CountMessages() < B_LOOPER_PORT_DEFAULT_CAPACITY; });
    // Checked again because the result of the wait above is not used; a queue that is still full
    // stops the test here.
    ASSERT_LT(caller->MessageQueue()->CountMessages(), B_LOOPER_PORT_DEFAULT_CAPACITY);

    BPoint three = Centre(popup->ItemAt(2)->Frame());
    fScreen->MouseDown(id, three.x, three.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseUp(id, three.x, three.y, system_time());
    auto got = chosen.get_future();
    ASSERT_EQ(got.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(got.get(), popup->ItemAt(2));
    // The window handles the item's message only after Go() has returned and its handler is done,
    // then hands it to the recorder. Its arrival shows that the message found room in the queue.
    EXPECT_TRUE(fRecorder->WaitFor('thre'));
    Quit(callerMessenger, caller);
    delete popup;
}

TEST_F(PopUp, AMenuWindowQuitFromAnotherThreadEndsTheWaitAndGivesTheMenuBack)
{
    BPopUpMenu* popup = MakePopUp();
    std::promise<BMenuItem*> first;
    auto* caller = new Caller(popup, &first);
    BMessenger callerMessenger(caller);
    caller->Show();
    caller->PostMessage('open');
    ASSERT_NE(WaitShown(), display::kNoWindow);
    // The application, ending, quits every window left from its own thread,
    // the menu's among them, while the caller waits in Go().
    ASSERT_TRUE(popup->LockLooper());
    // Quit() destroys the window together with the lock taken above, so it is not unlocked.
    popup->Window()->Quit();
    auto got = first.get_future();
    ASSERT_EQ(got.wait_for(kWatchdog), std::future_status::ready);
    // To the caller this looks like a cancelled choice.
    EXPECT_EQ(got.get(), nullptr);
    EXPECT_EQ(MenuWindow("Choices"), display::kNoWindow);
    Quit(callerMessenger, caller);

    // The menu came back whole: it opens again and its items are chosen.
    EXPECT_EQ(popup->CountItems(), 3);
    // A second round with the same menu and a new caller shows that the lost window did not take
    // the menu or its items with it.
    std::promise<BMenuItem*> second;
    caller = new Caller(popup, &second);
    callerMessenger = BMessenger(caller);
    caller->Show();
    caller->PostMessage('open');
    const display::WindowId id = WaitShown();
    ASSERT_NE(id, display::kNoWindow);
    BPoint two = Centre(popup->ItemAt(1)->Frame());
    fScreen->MouseDown(id, two.x, two.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
    fScreen->MouseUp(id, two.x, two.y, system_time());
    auto again = second.get_future();
    ASSERT_EQ(again.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(again.get(), popup->ItemAt(1));
    Quit(callerMessenger, caller);
    delete popup;
}

} // namespace
