/*
 * Runs morvalen_main on a second thread of the test process and drives it from the test's thread
 * with looper messages and injected screen input. Start launches that thread, waits for a new
 * window, then takes the application and main window pointers and adds filters to both, so sending
 * and syncing depend on it having succeeded. A marker message answered by a filter shows that a
 * looper has worked through its earlier messages. WaitUntilEnded joins the thread and drops the
 * pointers.
 */
#include "ProgramHost.h"

#include "tests/support/FixtureFiles.h"

#include <filesystem>

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <Locale.h>
#include <LanguageSetting.h>
#include <Looper.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include "Recorder.h"
#include "app/Common.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenWindow.h"

namespace app_test
{

void write_png(const std::string& path, int width, int height, uint32 colour)
{
    ASSERT_TRUE(fixture::write_rgb_png(path, width, height, [colour](int, int) { return colour; }))
        << path;
}

namespace
{

constexpr uint32 kMsgSync = 'tsyn';
constexpr char kFieldPromise[] = "promise";

// Answers the sync marker: the looper has handled what came before it.
class SyncFilter : public BMessageFilter
{
public:
    SyncFilter() : BMessageFilter(kMsgSync) {}
    filter_result Filter(BMessage* message, BHandler**) override
    {
        void* promise = nullptr;
        if (message->FindPointer(kFieldPromise, &promise) == B_OK)
            static_cast<std::promise<void>*>(promise)->set_value();
        // Skipping ends the marker's journey here, so no handler of the program ever sees it.
        return B_SKIP_MESSAGE;
    }
};

// Records the code of every message the application receives.
class CodeFilter : public BMessageFilter
{
public:
    // The lock and the list are held by shared pointers, so they stay valid for this filter even
    // if the program's thread is detached and outlives the host.
    CodeFilter(std::shared_ptr<std::mutex> lock, std::shared_ptr<std::vector<uint32>> codes)
        : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fLock(lock), fCodes(codes)
    {
    }
    filter_result Filter(BMessage* message, BHandler**) override
    {
        if (message->what != kMsgSync) {
            // The filter runs on the application's thread while AppCodes reads the list from the
            // test's thread.
            std::lock_guard<std::mutex> guard(*fLock);
            fCodes->push_back(message->what);
        }
        return B_DISPATCH_MESSAGE;
    }

private:
    std::shared_ptr<std::mutex> fLock;
    std::shared_ptr<std::vector<uint32>> fCodes;
};

} // namespace

ProgramHost::ProgramHost()
    : fCodesLock(std::make_shared<std::mutex>()), fCodes(std::make_shared<std::vector<uint32>>())
{
    fScreen = &display::headless::Install();
    fScreen->SetScreenSize(1920, 1080);
    fScreen->ReleaseAll();
    // English, whatever the environment says, until a test changes it.
    write_language_setting("en");
    be_locale->ReloadLanguage();
    // These are globals of the process, so values left by an earlier host would otherwise carry
    // over into this one.
    gPrefs = TPrefs();
    gExitStates = TExitStates();
}

ProgramHost::~ProgramHost()
{
    if (fRunning) {
        BMessenger(fMain).SendMessage(B_QUIT_REQUESTED);
        if (!WaitUntilEnded()) {
            ADD_FAILURE() << "the program did not quit";
            // Destroying a std::thread that is still joinable terminates the process, so a stuck
            // program is let go after the failure is recorded.
            fThread.detach();
        }
    }
    fScreen->ReleaseAll();
}

void ProgramHost::Start(const std::vector<std::string>& documents)
{
    fArgs.clear();
    fArgs.push_back(std::filesystem::canonical("/proc/self/exe").string());
    for (const std::string& document : documents)
        fArgs.push_back(document);
    // Pointers are taken only once fArgs is complete: a later push_back could move the strings and
    // leave them dangling. With one document, argc is 2 and fArgv has three entries, the last
    // being the null that ends argv.
    fArgv.clear();
    for (std::string& arg : fArgs)
        fArgv.push_back(arg.data());
    fArgv.push_back(nullptr);

    // The old count doubles as the index of the first new window: with 2 windows before,
    // windows[2] is taken as the main one once it is shown.
    const size_t windowsBefore = fScreen->Windows().size();
    fEnded = std::make_shared<std::promise<int>>();
    fEndedFuture = fEnded->get_future();
    // The thread captures its own reference to the promise, not the host, so it can still report
    // its result after being detached.
    std::shared_ptr<std::promise<int>> ended = fEnded;
    int argc = static_cast<int>(fArgs.size());
    char** argv = fArgv.data();
    fThread = std::thread([ended, argc, argv] { ended->set_value(morvalen_main(argc, argv)); });
    fRunning = true;

    test_support::WaitUntil([&] {
        const std::vector<display::WindowId> windows = fScreen->Windows();
        if (windows.size() > windowsBefore && fScreen->State(windows[windowsBefore]).shown)
            fMainId = windows[windowsBefore];
        return fMainId != display::kNoWindow;
    });
    ASSERT_NE(fMainId, display::kNoWindow) << "the main window never showed";
    // The application and its window were made before the window showed.
    fApp = static_cast<TMorvalenApp*>(be_app);
    fMain = fApp->MainWindow();
    ASSERT_TRUE(fApp->Lock());
    fApp->AddCommonFilter(new SyncFilter);
    fApp->AddCommonFilter(new CodeFilter(fCodesLock, fCodes));
    fApp->Unlock();
    ASSERT_TRUE(fMain->Lock());
    fMain->AddCommonFilter(new SyncFilter);
    fMain->Unlock();
    Sync();
}

void ProgramHost::QuitByMenu()
{
    ASSERT_TRUE(fRunning);
    BMessenger(fMain).SendMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(WaitUntilEnded()) << "the program did not quit";
}

bool ProgramHost::WaitUntilEnded()
{
    if (!fRunning)
        return true;
    // On a timeout fRunning stays true and the thread stays joinable, so the destructor can still
    // try again or detach it.
    if (fEndedFuture.wait_for(kWatchdog) != std::future_status::ready)
        return false;
    fThread.join();
    fRunning = false;
    fApp = nullptr;
    fMain = nullptr;
    return true;
}

// The marker queues behind what was sent to the looper earlier, so once the filter fulfils the
// promise those messages have been handled.
void ProgramHost::SyncLooper(BLooper* looper)
{
    std::promise<void> reached;
    std::future<void> done = reached.get_future();
    BMessage marker(kMsgSync);
    marker.AddPointer(kFieldPromise, &reached);
    ASSERT_EQ(BMessenger(looper).SendMessage(&marker), B_OK);
    ASSERT_EQ(done.wait_for(kWatchdog), std::future_status::ready) << "a looper is stuck";
}

void ProgramHost::Sync()
{
    if (!fRunning)
        return;
    SyncLooper(fApp);
    // The window passes messages on to the viewer through its own queue:
    // twice, so that those copies are handled too.
    SyncLooper(fMain);
    SyncLooper(fMain);
    // Draws what the handled messages invalidated, so the screen is up to date when the test looks
    // at it.
    Locked([&] { fMain->UpdateIfNeeded(); });
}

void ProgramHost::SendToApp(BMessage message)
{
    ASSERT_EQ(BMessenger(fApp).SendMessage(&message), B_OK);
    Sync();
}

void ProgramHost::SendToMain(BMessage message)
{
    ASSERT_EQ(BMessenger(fMain).SendMessage(&message), B_OK);
    Sync();
}

void ProgramHost::Locked(const std::function<void()>& fn)
{
    ASSERT_TRUE(fMain->Lock());
    fn();
    fMain->Unlock();
}

// Returns a copy, in order of arrival. The list starts when Start adds the filter and is not
// cleared between calls.
std::vector<uint32> ProgramHost::AppCodes()
{
    Sync();
    std::lock_guard<std::mutex> guard(*fCodesLock);
    return *fCodes;
}

display::WindowId ProgramHost::WaitForWindow(const std::string& title)
{
    display::WindowId found = display::kNoWindow;
    test_support::WaitUntil([&] {
        for (display::WindowId id : fScreen->Windows()) {
            const display::headless::WindowState state = fScreen->State(id);
            // The loop does not stop at a match, so among several shown windows of one title the
            // last listed wins.
            if (state.title == title && state.shown)
                found = id;
        }
        return found != display::kNoWindow;
    });
    return found;
}

bool ProgramHost::WaitForNoWindow(const std::string& title)
{
    return test_support::WaitUntil([&] {
        bool shown = false;
        for (display::WindowId id : fScreen->Windows()) {
            const display::headless::WindowState state = fScreen->State(id);
            // A hidden window counts as gone even if it is still listed.
            shown = shown || (state.title == title && state.shown);
        }
        return !shown;
    });
}

bool ProgramHost::ClickAlertButton(display::WindowId id, const std::string& title, int32 index)
{
    // A negative x means that no button was found yet.
    BPoint where(-1, -1);
    for (int32 i = 0; i < be_app->CountWindows(); i++) {
        BAlert* alert = dynamic_cast<BAlert*>(be_app->WindowAt(i));
        if (alert == nullptr || !alert->Lock())
            continue;
        BButton* button = alert->ButtonAt(index);
        if (title == alert->Title() && button != nullptr) {
            // Takes the button's centre through screen coordinates into those of the alert, which
            // the mouse calls below use. With the alert's content at x 300 and the button from 310
            // to 390 on screen, the centre is 350, or 50 in the alert.
            const BRect onScreen = button->ConvertToScreen(button->Bounds());
            where = alert->ConvertFromScreen(
                BPoint((onScreen.left + onScreen.right) / 2, (onScreen.top + onScreen.bottom) / 2));
        }
        // Unlocked before the click is sent, since the alert's own thread needs the lock to handle
        // it.
        alert->Unlock();
        if (where.x >= 0)
            break;
    }
    if (where.x < 0)
        return false;
    fScreen->MouseMoved(id, where.x, where.y, 0, system_time());
    fScreen->MouseDown(id, where.x, where.y, 1, 1, system_time());
    fScreen->MouseUp(id, where.x, where.y, system_time());
    return true;
}

void ProgramHost::Press(display::WindowId id, uint8 key, uint32 modifiers)
{
    // The modifiers go down before the key and come up after it, so both key events happen while
    // they are held. Nothing here waits for the program to react.
    fScreen->HoldModifiers(modifiers);
    fScreen->KeyDown(id, key, system_time());
    fScreen->KeyUp(id, key, system_time());
    fScreen->ReleaseModifiers(modifiers);
}

bool ProgramHost::WaitFor(const std::function<bool()>& pred)
{
    return test_support::WaitUntil([&] {
        bool done = false;
        // The lock is taken anew for each check and released in between, so the window's thread
        // can make the progress being waited for.
        Locked([&] { done = pred(); });
        return done;
    });
}

} // namespace app_test
