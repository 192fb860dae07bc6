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

class BLooper;
class TMorvalenApp;
class TMorvalenWindow;

namespace app_test
{

// Key codes the tests press.
inline constexpr uint8 kKey2 = 0x13;
inline constexpr uint8 kKeyA = 0x3c;
inline constexpr uint8 kKeyF = 0x3f;
inline constexpr uint8 kKeyI = 0x2e;
inline constexpr uint8 kKeyL = 0x44;
inline constexpr uint8 kKeyN = 0x51;
inline constexpr uint8 kKeyO = 0x2f;
inline constexpr uint8 kKeyP = 0x30;
inline constexpr uint8 kKeyQ = 0x27;
inline constexpr uint8 kKeyU = 0x2d;
inline constexpr uint8 kKeyY = 0x2c;
inline constexpr uint8 kKeyEscape = 0x01;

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
