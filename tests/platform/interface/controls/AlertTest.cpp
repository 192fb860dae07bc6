// Alerts: answered by button shortcuts, Enter and clicks; Go() blocks only its
// caller, whose window keeps drawing; layout of the buttons; the type's icon.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include <Alert.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ControlsTestSupport.h"
#include "tests/support/KeyCodes.h"

// Drives alerts through a headless screen: a test makes a BAlert, waits for its window by title,
// sends it keys, clicks or a close, and checks the index that Go() returned or that an invoker's
// message carried. Blocking calls of Go() run on a thread from GoLater(), while asynchronous ones
// report to the fixture's Recorder. The layout tests only build alerts and measure them, without
// showing them. The last test starts a separate program through RunProgram(), because what it
// checks happens while a process ends.
extern char** environ;

using namespace controls_test;

namespace
{

using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyN;
using test_support::kKeyX;
using test_support::kKeyY;

// An alert made and run on a thread of its own, as a window's thread or the
// application's would (a looper belongs to the thread that makes it until it
// runs). If Go() never returns, the thread is left behind and the test fails
// on its watchdog.
struct AlertRun {
    // Ready as soon as the alert is built, just before Go(). The pointer is good for use only
    // until the alert is answered, since the alert goes away with its window.
    std::shared_future<BAlert*> made;
    // What Go() returned: the index of the button, or -1 when the alert was quit unanswered.
    std::shared_future<int32> answer;
};

template <typename Make> AlertRun GoLater(Make make)
{
    // The promises live on the heap, shared with the thread: it is detached, and may still have to
    // set the answer after a failed test has returned and dropped its AlertRun.
    auto made = std::make_shared<std::promise<BAlert*>>();
    auto answer = std::make_shared<std::promise<int32>>();
    AlertRun run{made->get_future().share(), answer->get_future().share()};
    // Captures by value, so nothing of this frame is used after the return. What the caller's own
    // lambda holds by reference is another matter: it has to live until make() has run, which the
    // tests ensure by waiting for `made` first.
    std::thread([=] {
        BAlert* alert = make();
        made->set_value(alert);
        answer->set_value(alert->Go());
    }).detach();
    return run;
}

// Sets up the shared headless screen and a running Recorder for each test. Windows are found by
// title alone, so a test that uses one title several times has to wait for the old window to go.
class AlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fScreen = &display::headless::Install();
        fScreen->SetScreenSize(1024, 768);
        fScreen->ReleaseAll();
        fRecorder = new Recorder();
        fRecorder->Run();
    }

    void TearDown() override
    {
        // A looper has to be locked by the thread that calls Quit(). Quit() also disposes of the
        // recorder, hence no delete.
        fRecorder->Lock();
        fRecorder->Quit();
    }

    // Waits until a window of this title exists and is shown, as the alert's thread creates and
    // shows it in its own time. Gives kNoWindow when that does not happen within the watchdog's
    // time.
    display::WindowId WaitShown(const char* title)
    {
        display::WindowId id = display::kNoWindow;
        WaitUntil([&] {
            id = fScreen->FindWindow(title);
            return id != display::kNoWindow && fScreen->State(id).shown;
        });
        // WaitUntil() may have given up with an id found but its window still hidden, so the state
        // is looked at once more.
        return fScreen->State(id).shown ? id : display::kNoWindow;
    }

    void ClickButton(display::WindowId id, BButton* button)
    {
        // The frame is in the coordinates of the button's parent, but the screen wants those of
        // the window. One ConvertToParent() is enough as long as that parent lies directly in the
        // window. The centre is floored to a whole pixel: edges 10 and 89 give 49.5, thus 49.
        BRect f = button->Frame();
        BPoint p = button->Parent()->ConvertToParent(
            BPoint(std::floor((f.left + f.right) / 2), std::floor((f.top + f.bottom) / 2)));
        fScreen->MouseDown(id, p.x, p.y, B_PRIMARY_MOUSE_BUTTON, 1, system_time());
        fScreen->MouseUp(id, p.x, p.y, system_time());
    }

    display::headless::HeadlessBackend* fScreen = nullptr;
    Recorder* fRecorder = nullptr;
};

// Each case builds an alert on its own thread, presses the keys in order, clicks if asked to, and
// compares the index Go() returned. In "middle of three" the shortcut of button 1 is 'x' though
// its label is "B", so the answer 1 can only come from the shortcut set, not from the label.
TEST_F(AlertTest, AnsweredByShortcutsEnterAndClicks)
{
    enum Action { kKey, kClick };
    struct Case {
        const char* name;
        const char* labels[3];
        char shortcuts[3];
        std::vector<uint8> keys; // pressed in order (keys that do nothing first)
        int32 click;             // -1: no click
        int32 expected;
    };
    const Case cases[] = {
        {"letter of the first", {"No(N)", "Yes(Y)", nullptr}, {'n', 'y', 0}, {kKeyN}, -1, 0},
        {"letter of the last", {"No(N)", "Yes(Y)", nullptr}, {'n', 'y', 0}, {kKeyY}, -1, 1},
        {"Enter presses the last",
         {"No(N)", "Delete All(A)", nullptr},
         {'n', 'a', 0},
         {kKeyEnter},
         -1,
         1},
        {"Escape as a shortcut", {"Cancel", "OK", nullptr}, {B_ESCAPE, 0, 0}, {kKeyEscape}, -1, 0},
        {"other keys do nothing",
         {"No(N)", "Yes(Y)", nullptr},
         {'n', 'y', 0},
         {kKeyX, kKeyEscape},
         0,
         0},
        {"middle of three", {"A", "B", "C"}, {'a', 'x', 'c'}, {kKeyX}, -1, 1},
        {"click", {"Understand(U)", nullptr, nullptr}, {'u', 0, 0}, {}, 0, 0},
    };
    // The cases share one title, so each round ends by waiting until the window is gone. Otherwise
    // WaitShown() in the next round could find the old alert and send it the keys.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertRun run = GoLater([&c] {
            auto* alert = new BAlert("* Morvalen *", "Text", c.labels[0], c.labels[1], c.labels[2],
                                     B_WIDTH_AS_USUAL, B_INFO_ALERT);
            for (int32 i = 0; i < 3; i++)
                alert->SetShortcut(i, c.shortcuts[i]);
            return alert;
        });
        ASSERT_EQ(run.made.wait_for(kWatchdog), std::future_status::ready);
        // Fetched before any key is sent, while the alert is surely still unanswered and its
        // buttons exist. With -1 there is no such button, the pointer is null and the click below
        // is left out.
        BButton* click = run.made.get()->ButtonAt(c.click);
        auto answer = run.answer;
        display::WindowId id = WaitShown("* Morvalen *");
        ASSERT_NE(id, display::kNoWindow);
        for (uint8 key : c.keys) {
            fScreen->KeyDown(id, key, system_time());
            fScreen->KeyUp(id, key, system_time());
        }
        if (click != nullptr) {
            // Queued behind the keys: a key that wrongly answered shows in the index.
            ClickButton(id, click);
        }
        ASSERT_EQ(answer.wait_for(kWatchdog), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.expected);
        // The alert is gone with its window.
        EXPECT_TRUE(
            WaitUntil([&] { return fScreen->FindWindow("* Morvalen *") == display::kNoWindow; }));
    }
}

// With an invoker Go() returns at once, and the index arrives as "which" in the invoker's message.
TEST_F(AlertTest, AsynchronousGoSendsTheAnswer)
{
    auto* alert = new BAlert("Async", "Text", "No(N)", "Yes(Y)");
    alert->SetShortcut(1, 'y');
    // A local that the alert uses when it is answered; waiting for 'answ' below keeps it in place
    // until then.
    BInvoker invoker(new BMessage('answ'), fRecorder);
    EXPECT_EQ(alert->Go(&invoker), B_OK);
    display::WindowId id = WaitShown("Async");
    ASSERT_NE(id, display::kNoWindow);
    fScreen->KeyDown(id, kKeyY, system_time());
    BMessage answer;
    ASSERT_TRUE(fRecorder->WaitFor('answ', &answer));
    int32 which = -1;
    EXPECT_EQ(answer.FindInt32("which", &which), B_OK);
    EXPECT_EQ(which, 1);
}

// The close box has to give a harmless answer: the button with the Escape shortcut or else the
// first one. Quitting the looper from outside is no choice of a button at all, and gives -1.
TEST_F(AlertTest, ClosedByTheUserItAnswersAsEscapeOrTheFirstButton)
{
    enum How { kCloseBox, kQuit };
    struct Case {
        const char* name;
        const char* labels[3];
        char shortcuts[3];
        How how;
        int32 expected;
    };
    const Case cases[] = {
        {"the Escape button", {"Cancel", "OK", nullptr}, {B_ESCAPE, 0, 0}, kCloseBox, 0},
        {"no Escape button: the first, never the action",
         {"No(N)", "Yes(Y)", nullptr},
         {'n', 'y', 0},
         kCloseBox,
         0},
        {"a single button", {"Understand(U)", nullptr, nullptr}, {'u', 0, 0}, kCloseBox, 0},
        {"quit unanswered", {"No(N)", "Yes(Y)", nullptr}, {'n', 'y', 0}, kQuit, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in by the alert's thread before it sets `made`. Waiting for `made` therefore has
        // to come before the use of this barrier here, or two threads would touch it at once.
        Barrier running;
        AlertRun run = GoLater([&c, &running] {
            auto* alert = new BAlert("* Closed *", "Text", c.labels[0], c.labels[1], c.labels[2],
                                     B_WIDTH_AS_USUAL, B_INFO_ALERT);
            for (int32 i = 0; i < 3; i++)
                alert->SetShortcut(i, c.shortcuts[i]);
            running = Barrier::On(alert);
            return alert;
        });
        ASSERT_EQ(run.made.wait_for(kWatchdog), std::future_status::ready);
        // Made while the alert is known to exist. Locking through the messenger later fails with
        // an error if the alert has gone, where locking through the plain pointer would touch
        // freed memory.
        BMessenger alert(run.made.get());
        display::WindowId id = WaitShown("* Closed *");
        ASSERT_NE(id, display::kNoWindow);
        if (c.how == kCloseBox) {
            fScreen->UserClose(id);
        } else {
            // Quit once its thread runs (not while Go() still shows it).
            ASSERT_TRUE(running.Through());
            BLooper* looper = nullptr;
            // Target() hands out the looper, and Quit() may be called only with it locked; the
            // timeout keeps a stuck alert from hanging the test.
            ASSERT_EQ(alert.LockTargetWithTimeout(kWatchdogMicros), B_OK);
            alert.Target(&looper);
            looper->Quit();
        }
        ASSERT_EQ(run.answer.wait_for(kWatchdog), std::future_status::ready);
        EXPECT_EQ(run.answer.get(), c.expected);
        EXPECT_TRUE(
            WaitUntil([&] { return fScreen->FindWindow("* Closed *") == display::kNoWindow; }));
    }
}

// A window whose handler paints its view red and then asks an alert, as the
// program's error reports do from a window's thread.
class Asker : public BWindow
{
public:
    // Starts out white, so that a red pixel later can only come from the 'ask ' handler.
    explicit Asker(Recorder* recorder)
        : BWindow(BRect(100, 100, 299, 199), "Asker", B_TITLED_WINDOW, 0), fRecorder(recorder)
    {
        fView = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
        fView->SetViewColor(255, 255, 255);
        AddChild(fView);
    }

    // Go() is called inside the handler, so this window handles no further message until the alert
    // is answered. The answer is posted before the handler returns, which puts it ahead of any
    // 'ping' that waited in the queue.
    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case 'ask ': {
            fView->SetViewColor(255, 0, 0);
            fView->Invalidate();
            auto* alert = new BAlert("Question", "Delete?", "No(N)", "Yes(Y)");
            alert->SetShortcut(0, 'n');
            BMessage answer('answ');
            answer.AddInt32("which", alert->Go());
            fRecorder->PostMessage(&answer);
            return;
        }
        case 'ping':
            fRecorder->PostMessage('ping');
            return;
        }
        BWindow::MessageReceived(message);
    }

private:
    Recorder* fRecorder;
    BView* fView;
};

// The asker's handler sits in Go() while a second window proves that other threads go on. The
// 'ping' sent to the asker meanwhile has to stay in its queue until the alert is answered.
TEST_F(AlertTest, GoBlocksOnlyItsCallerWhichKeepsDrawing)
{
    auto* asker = new Asker(fRecorder);
    // Taken while the pointer is surely valid; the cleanup at the end locks through it.
    BMessenger askerMessenger(asker);
    asker->Show();
    display::WindowId askerId = WaitShown("Asker");
    auto* other = new BWindow(BRect(400, 100, 499, 199), "Other", B_TITLED_WINDOW, 0);
    BMessenger otherMessenger(other);
    Barrier otherBarrier = Barrier::On(other);
    other->Show();

    asker->PostMessage('ask ');
    display::WindowId alertId = WaitShown("Question");
    ASSERT_NE(alertId, display::kNoWindow);

    // The caller's window draws what its handler invalidated before asking.
    WaitUntil([&] { return fScreen->Pixel(askerId, 50, 50) == 0xff0000u; });
    EXPECT_EQ(fScreen->Pixel(askerId, 50, 50), 0xff0000u);

    // Another window goes on handling messages; the caller's wait.
    asker->PostMessage('ping');
    // Two passes through the other window's queue after the 'ping' was posted. They show that this
    // window still handles messages, and leave the asker some time in which a wrongly handled
    // 'ping' could turn up.
    EXPECT_TRUE(otherBarrier.Through());
    EXPECT_TRUE(otherBarrier.Through());
    EXPECT_EQ(fRecorder->CountOf('ping'), 0);
    EXPECT_EQ(fRecorder->CountOf('answ'), 0);

    fScreen->KeyDown(alertId, kKeyN, system_time());
    BMessage answer;
    ASSERT_TRUE(fRecorder->WaitFor('answ', &answer));
    ASSERT_TRUE(fRecorder->WaitFor('ping'));
    int32 which = -1;
    answer.FindInt32("which", &which);
    EXPECT_EQ(which, 0);
    // The order is the point: 'answ' is posted from within the handler and 'ping' only after it
    // has returned. The reverse would mean that Go() had handled the window's messages while
    // waiting.
    EXPECT_EQ(fRecorder->Codes(), (std::vector<uint32>{'answ', 'ping'}));

    // Quit() needs the window locked, and the pointer is used only when the messenger found the
    // window still there.
    if (askerMessenger.LockTargetWithTimeout(kWatchdogMicros) == B_OK)
        asker->Quit();
    if (otherMessenger.LockTargetWithTimeout(kWatchdogMicros) == B_OK)
        other->Quit();
}

// Deletes an alert that was never shown.
void Discard(BAlert* alert)
{
    // Quit() wants the lock even for a looper that never ran. With no thread to end it deletes the
    // alert right here, so the caller's pointer is dead afterwards.
    alert->Lock();
    alert->Quit();
}

// Builds the same three buttons with each width rule, and the usual width with both spacings. The
// middle label is by far the longest, so its preferred width is the one B_WIDTH_FROM_WIDEST has to
// give to the others.
TEST(AlertLayout, ButtonWidthsAndPlaces)
{
    struct Case {
        button_width width;
        button_spacing spacing;
    };
    const Case cases[] = {
        {B_WIDTH_AS_USUAL, B_EVEN_SPACING},
        {B_WIDTH_FROM_WIDEST, B_EVEN_SPACING},
        {B_WIDTH_FROM_LABEL, B_EVEN_SPACING},
        {B_WIDTH_AS_USUAL, B_OFFSET_SPACING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " spacing " << c.spacing);
        auto* alert = new BAlert("t", "Text", "OK", "Delete All Entries", "No", c.width, c.spacing,
                                 B_WARNING_ALERT);
        ASSERT_EQ(alert->CountButtons(), 3);
        float widths[3];
        float preferred[3];
        for (int32 i = 0; i < 3; i++) {
            // Width() is right minus left, one less than the pixels covered: a button from 0 to 74
            // has Width() 74 and covers 75. The preferred width is compared with the pixels
            // covered.
            widths[i] = alert->ButtonAt(i)->Bounds().Width() + 1;
            alert->ButtonAt(i)->GetPreferredSize(&preferred[i], nullptr);
        }
        switch (c.width) {
        // The usual width is the label's own but at least 75: a button that prefers 40 gets 75,
        // one that prefers 120 keeps 120.
        case B_WIDTH_AS_USUAL:
            for (int32 i = 0; i < 3; i++)
                EXPECT_EQ(widths[i], std::fmax(preferred[i], 75));
            break;
        case B_WIDTH_FROM_WIDEST:
            EXPECT_EQ(widths[0], preferred[1]);
            EXPECT_EQ(widths[2], preferred[1]);
            break;
        case B_WIDTH_FROM_LABEL:
            for (int32 i = 0; i < 3; i++)
                EXPECT_EQ(widths[i], preferred[i]);
            break;
        }
        // Left to right in order, the last at the right margin and default.
        BRect f0 = alert->ButtonAt(0)->Frame();
        BRect f1 = alert->ButtonAt(1)->Frame();
        BRect f2 = alert->ButtonAt(2)->Frame();
        EXPECT_LT(f0.right, f1.left);
        // Both edges belong to their buttons, so a difference of 11 leaves 10 free columns: from
        // 100 to 111, the columns 101 to 110.
        EXPECT_EQ(f2.left - f1.right, 11);
        // Twelve free columns at the right, as at the left where a button starts at 12: with the
        // alert's right edge at 299 the button ends at 287, and 288 to 299 stay free.
        EXPECT_EQ(f2.right, alert->Bounds().right - 12);
        EXPECT_EQ(f0.top, f2.top);
        // Offset spacing moves the first button away to the left margin and keeps the other two
        // together; even spacing keeps the gap of 11 between the first two as well.
        if (c.spacing == B_OFFSET_SPACING)
            EXPECT_EQ(f0.left, 12);
        else
            EXPECT_EQ(f1.left - f0.right, 11);
        EXPECT_EQ(alert->DefaultButton(), alert->ButtonAt(2));
        EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
        Discard(alert);
    }
}

// The text has 20 sentences of 39 characters, 780 in all, and then Japanese without a space to
// break at. The alert has to grow in height and keep its width, and Text() has to return the
// string as given, with no line breaks added by the wrapping.
TEST(AlertLayout, LongTextMakesATallerAlertAndEveryButtonCounts)
{
    auto* shortOne = new BAlert("t", "Short.", "OK");
    std::string text = "* Morvalen *\n\n";
    for (int i = 0; i < 20; i++)
        text += "A long explanation of what went wrong. ";
    text += "\n改行のない日本語の文章もちゃんと折り返されるべきです。";
    auto* longOne = new BAlert("t", text.c_str(), "OK");
    EXPECT_GT(longOne->Bounds().Height(), shortOne->Bounds().Height() + 50);
    EXPECT_EQ(longOne->Bounds().Width(), shortOne->Bounds().Width());
    EXPECT_EQ(shortOne->CountButtons(), 1);
    EXPECT_STREQ(longOne->Text(), text.c_str());
    // A missing second label means no third button either.
    auto* two = new BAlert("t", "x", "A", nullptr, "C");
    EXPECT_EQ(two->CountButtons(), 1);
    Discard(shortOne);
    Discard(longOne);
    Discard(two);
}

// Reads one pixel per type at a spot where the icon's main colour is expected. Ranges are used
// rather than exact colours, except for the empty alert, which has to show the plain grey
// background there.
TEST_F(AlertTest, EachTypeDrawsItsIcon)
{
    // The icon covers (12, 12) to (43, 43).
    struct Case {
        alert_type type;
        const char* title;
        // In window coordinates, and within the area the icon covers.
        BPoint sample;
        bool (*looks)(uint32 pixel);
    };
    const Case cases[] = {
        {B_EMPTY_ALERT, "empty", BPoint(27, 27), [](uint32 p) { return p == 0xd8d8d8u; }},
        {B_INFO_ALERT, "info", BPoint(18, 27),
         [](uint32 p) { return Blue(p) > 150 && Red(p) < 100; }},
        {B_IDEA_ALERT, "idea", BPoint(27, 20),
         [](uint32 p) { return Red(p) > 200 && Green(p) > 150 && Blue(p) < 100; }},
        {B_WARNING_ALERT, "warning", BPoint(22, 40),
         [](uint32 p) { return Red(p) > 200 && Green(p) > 150 && Blue(p) < 100; }},
        {B_STOP_ALERT, "stop", BPoint(27, 17),
         [](uint32 p) { return Red(p) > 180 && Green(p) < 80 && Blue(p) < 80; }},
    };
    for (const Case& c : cases) {
        auto* alert = new BAlert(c.title, "Text", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, c.type);
        EXPECT_EQ(alert->Type(), c.type);
        BInvoker invoker(new BMessage('answ'), fRecorder);
        alert->Go(&invoker);
        display::WindowId id = WaitShown(c.title);
        ASSERT_NE(id, display::kNoWindow);
        Barrier barrier = Barrier::On(alert);
        // A shown window need not have drawn yet. Passing the barrier means its thread has worked
        // through its queue up to there, so the pixel is read only afterwards.
        ASSERT_TRUE(barrier.Through());
        uint32 pixel =
            fScreen->Pixel(id, static_cast<int32>(c.sample.x), static_cast<int32>(c.sample.y));
        EXPECT_TRUE(c.looks(pixel)) << c.title << std::hex << " pixel " << pixel;
        fScreen->KeyDown(id, kKeyEnter, system_time());
        // The recorder keeps the answers of earlier rounds, so the number to wait for grows with
        // the index: the warning alert is at index 3 and waits for the fourth 'answ'. This works
        // because c refers to the element in the array, not to a copy.
        EXPECT_TRUE(fRecorder->WaitFor('answ', nullptr, static_cast<int32>(&c - cases) + 1));
    }
}

// Runs a program and collects what it writes to stdout and stderr; its exit
// status (100 + the signal when a signal ended it, -1 when it did not end
// within the watchdog's time).
int RunProgram(const char* path, std::string* output)
{
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program. The copies made by
    // dup2 as 1 and 2 do not carry the flag and stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end has to go, or read() would never report the end of the pipe while
    // this process holds it open itself.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    // The pipe ends when the program and all its threads are gone.
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is cut off at 0, because poll() takes a negative timeout as "wait for
        // ever". A timeout or an interrupted call goes back to the loop's condition, which looks
        // at the deadline again.
        if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // 0 is the end of the pipe; an error ends the reading too, since no more output can be
        // had.
        if (n <= 0)
            ended = true;
        else
            output->append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Without the kill, waitpid() below would wait for a program that hangs. The wait is needed in
    // either case, to leave no zombie behind.
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended)
        return -1;
    // An exit with 3 gives 3; an end by signal 11 gives 111.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Alerts answered asynchronously right before the process ends: their threads
// are still hiding and destroying their windows while the process tears its
// static objects down. A sanitizer build reports anything they reach that is
// being destroyed or gone; the program runs a few times, as the two threads
// meet at a different point each time.
TEST(AlertAtExit, AnsweredRightBeforeTheProcessEndsItEndsCleanly)
{
    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; run++) {
        std::string output;
        // Besides 0, the program itself returns 2 when an alert's window was not found and 3 when
        // the answers did not all arrive. Its output goes into the failure message, where a
        // sanitizer's report would be seen.
        const int status = RunProgram(MORVALEN_ALERT_AT_EXIT, &output);
        ASSERT_EQ(status, 0) << "run " << run << ":\n" << output;
    }
}

} // namespace
