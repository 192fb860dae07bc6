// The whole program on the headless screen: morvalen_main runs on a thread of
// its own with a settings folder of the test, and the test reaches its
// application and main window, waits until they have handled what was sent,
// records what the application received, answers alerts and quits it the way
// the Quit item does. Every wait has a watchdog.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>
#include <headless/HeadlessDisplay.h>

#include "TempSettings.h"
#include "tests/support/KeyCodes.h"

class BLooper;
class TMorvalenApp;
class TMorvalenWindow;

namespace app_test
{

using test_support::kKey2;
using test_support::kKeyA;
using test_support::kKeyEscape;
using test_support::kKeyF;
using test_support::kKeyI;
using test_support::kKeyL;
using test_support::kKeyN;
using test_support::kKeyO;
using test_support::kKeyP;
using test_support::kKeyQ;
using test_support::kKeyU;
using test_support::kKeyY;

// Key codes the tests press.

// PNG and JPEG fixtures.
void write_png(const std::string& path, int width, int height, uint32 colour);

class ProgramHost
{
public:
    ProgramHost();
    ~ProgramHost();

    TempSettings& Settings() { return fSettings; }
    display::headless::HeadlessBackend& Screen() { return *fScreen; }

    // Runs the program with these arguments after argv[0] (documents) and
    // waits until its main window is shown.
    void Start(const std::vector<std::string>& documents = {});
    // Posts B_QUIT_REQUESTED to the main window, as the Quit item does, and
    // waits until morvalen_main has returned.
    void QuitByMenu();
    // Waits until morvalen_main has returned (after a quit asked otherwise).
    bool WaitUntilEnded();
    bool Running() const { return fRunning; }

    TMorvalenApp* App() const { return fApp; }
    TMorvalenWindow* Main() const { return fMain; }
    display::WindowId MainId() const { return fMainId; }

    // Sends to the application, then waits until it and the main window
    // have handled everything sent before.
    void SendToApp(BMessage message);
    void SendToMain(BMessage message);
    void Sync();
    // Runs fn with the main window locked.
    void Locked(const std::function<void()>& fn);
    // The codes the application handled (recorded by a filter).
    std::vector<uint32> AppCodes();

    // A window of that title shown on the screen, after waiting for it.
    display::WindowId WaitForWindow(const std::string& title);
    bool WaitForNoWindow(const std::string& title);
    // Clicks button index of the alert of that title, as a user does.
    bool ClickAlertButton(display::WindowId alert, const std::string& title, int32 index);
    // Presses a key in a window with the modifiers held.
    void Press(display::WindowId id, uint8 key, uint32 modifiers = 0);
    // Waits until pred holds, checked with the main window locked.
    bool WaitFor(const std::function<bool()>& pred);

private:
    void SyncLooper(BLooper* looper);

    TempSettings fSettings;
    display::headless::HeadlessBackend* fScreen = nullptr;
    std::thread fThread;
    std::shared_ptr<std::promise<int>> fEnded;
    std::future<int> fEndedFuture;
    bool fRunning = false;
    TMorvalenApp* fApp = nullptr;
    TMorvalenWindow* fMain = nullptr;
    display::WindowId fMainId = display::kNoWindow;
    std::shared_ptr<std::mutex> fCodesLock;
    std::shared_ptr<std::vector<uint32>> fCodes;
    std::vector<std::string> fArgs;
    std::vector<char*> fArgv;
};

} // namespace app_test
