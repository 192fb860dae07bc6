// Alerts whose buttons answer to their accelerator letters, the pressed
// button of click_button, and the help document's launch errors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Button.h>
#include <Errors.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

#include "toolkit/MiscUtils.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/support/KeyCodes.h"

namespace
{

using test_support::kKeyA;
using test_support::kKeyEscape;
using test_support::kKeyN;
using test_support::kKeyU;
using test_support::kKeyY;

using test_support::kWatchdog;

// Key codes.

struct AlertCase {
    const char* what;
    const char* buttons[3];
    int32 escapeIndex;
    std::vector<uint8> keys; // typed in order; only the last one answers
    int32 answer;
};

class ShowAlertTest : public testing::Test
{
protected:
    void SetUp() override { fScreen = &display::headless::Install(); }

    // An alert deletes itself on its own thread after Go() has returned; the
    // screen must not be replaced while it still has windows.
    void TearDown() override
    {
        EXPECT_TRUE(test_support::WaitUntil([&] { return fScreen->Windows().empty(); }))
            << "an alert was left behind";
    }

    // Waits until a window of that title is shown.
    display::WindowId WaitForWindow(const std::string& title)
    {
        display::WindowId id = display::kNoWindow;
        test_support::WaitUntil([&] {
            id = fScreen->FindWindow(title);
            return id != display::kNoWindow && fScreen->State(id).shown;
        });
        return fScreen->State(id).shown ? id : display::kNoWindow;
    }

    display::headless::HeadlessBackend* fScreen = nullptr;
};

TEST_F(ShowAlertTest, ButtonsAnswerToTheirLetters)
{
    const AlertCase cases[] = {
        {"No", {"No(N)", "Delete All(A)", nullptr}, -1, {kKeyN}, 0},
        {"Delete All", {"No(N)", "Delete All(A)", nullptr}, -1, {kKeyA}, 1},
        {"Escape presses nothing without an escape button",
         {"No(N)", "Yes(Y)", nullptr},
         -1,
         {kKeyEscape, kKeyY},
         1},
        {"Escape presses the escape button", {"No(N)", "Yes(Y)", nullptr}, 0, {kKeyEscape}, 0},
        {"the escape button's letter is not its key",
         {"No(N)", "Yes(Y)", nullptr},
         1,
         {kKeyY, kKeyN},
         0},
        {"one button", {"Understand(U)", nullptr, nullptr}, -1, {kKeyU}, 0},
        {"letters of the other formats", {"N) No", "Y - Yes", nullptr}, -1, {kKeyY}, 1},
    };
    int serial = 0;
    for (const AlertCase& c : cases) {
        const std::string title = "* Morvalen * " + std::to_string(++serial);
        // Detached, so that an alert that never answers fails the test
        // instead of blocking it.
        auto promise = std::make_shared<std::promise<int32>>();
        std::future<int32> answer = promise->get_future();
        std::thread([promise, title, c] {
            promise->set_value(show_alert(title.c_str(), "@Ask_Del_All_MRUFs@", c.buttons[0],
                                          c.buttons[1], c.buttons[2], c.escapeIndex, B_INFO_ALERT));
        }).detach();
        const display::WindowId id = WaitForWindow(title);
        ASSERT_NE(id, display::kNoWindow) << c.what;

        // The keys are queued in order: a key that wrongly answered would
        // answer before the last one.
        bigtime_t when = system_time();
        for (uint8 key : c.keys) {
            fScreen->KeyDown(id, key, ++when, 0, 0);
            fScreen->KeyUp(id, key, ++when, 0);
        }
        ASSERT_EQ(answer.wait_for(kWatchdog), std::future_status::ready) << c.what;
        EXPECT_EQ(answer.get(), c.answer) << c.what;
    }
}

// A window whose handler runs click_button on its own thread when asked.
class ButtonWindow : public BWindow
{
public:
    static constexpr uint32 kMsgClick = 'clik';
    static constexpr uint32 kMsgPressed = 'prsd';

    ButtonWindow() : BWindow(BRect(50, 50, 249, 149), "Buttons", B_TITLED_WINDOW, 0)
    {
        fButton = new BButton(BRect(10, 10, 89, 33), "ok", "OK(O)", new BMessage(kMsgPressed));
        AddChild(fButton);
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kMsgClick:
            click_button(message->GetBool("null", false) ? nullptr : fButton);
            Record("clicked", fButton->Value());
            break;
        case kMsgPressed:
            Record("pressed", fButton->Value());
            break;
        default:
            BWindow::MessageReceived(message);
        }
    }

    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(fLock);
        fChanged.wait_for(guard, kWatchdog, [&] { return fSeen.size() >= count; });
        return fSeen;
    }

private:
    void Record(const char* what, int32 value)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fSeen.push_back(std::string(what) + " " + std::to_string(value));
        fChanged.notify_all();
    }

    BButton* fButton;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<std::string> fSeen;
};

TEST(ClickButton, PressesReleasesAndInvokesOnce)
{
    display::headless::Install();
    ButtonWindow* window = new ButtonWindow();
    BMessenger messenger(window);
    window->Show();

    BMessage withNull(ButtonWindow::kMsgClick);
    withNull.AddBool("null", true);
    ASSERT_EQ(messenger.SendMessage(&withNull), B_OK);
    ASSERT_EQ(messenger.SendMessage(ButtonWindow::kMsgClick), B_OK);
    // The null button does nothing; the real one is released (value 0) before
    // it sends its own message, once.
    const std::vector<std::string> expected = {"clicked 0", "clicked 0", "pressed 0"};
    EXPECT_EQ(window->WaitFor(3), expected);

    ASSERT_TRUE(messenger.LockTarget());
    window->Quit();
}

// The help document cannot be opened: the error is reported, nothing shown.
TEST(ShowHelp, ReportsWhatKeepsTheDocumentFromOpening)
{
    EXPECT_EQ(show_help(nullptr), B_BAD_VALUE);
    EXPECT_EQ(show_help(""), B_BAD_VALUE);
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "morvalen-no-such-help" / "ReadMe_Eng.txt";
    EXPECT_EQ(show_help(missing.c_str()), B_ENTRY_NOT_FOUND);

    // A document that exists, on a system without an opener.
    const TempFolder folder;
    std::filesystem::create_directories(folder / "bin");
    const std::string document = folder.Write("ReadMe_Eng.txt", "help\n");
    ScopedEnvironment path("PATH", folder / "bin");
    EXPECT_NE(show_help(document.c_str()), B_OK);
}

} // namespace
