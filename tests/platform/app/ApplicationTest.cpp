/*
 * Exercises the application object, its list of windows and the roster with real threads, sockets
 * and a second process. A test that runs an application builds a RecordingApp on its own thread,
 * sets the onReady and onMessage hooks and calls Run, which blocks until a hook, a message or the
 * Watchdog ends it. The hooks leave their findings in the test's local variables, which are
 * checked once Run has returned. The runtime folder is chosen before the first application of the
 * process is built, because applications find each other through it.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>
#include <UserIPC.h>

#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

extern char** environ;

namespace
{

using test_support::kWatchdog;
constexpr const char* kParentSignature = "application/x-vnd.morvalen-test-parent";
constexpr const char* kChildSignature = "application/x-vnd.morvalen-test-child";
// Set only in a child's environment. Its value is the signature the child sends its answer to, and
// its mere presence keeps useOwnRuntimeFolder from choosing another folder.
constexpr const char* kChildVariable = "MORVALEN_APP_TEST_CHILD";
constexpr uint32 kPing = 'ping';
constexpr uint32 kPong = 'pong';

// A folder for a test, removed when the test program ends (a child process
// started by the test may still use it after the test).
std::string makeTempDir()
{
    // The folders are owned here until static objects are destroyed at exit, so a returned path
    // outlives the test that asked for it.
    static std::vector<std::unique_ptr<TempFolder>> folders;
    folders.push_back(std::make_unique<TempFolder>());
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // reported here and the caller goes on with an empty path.
    EXPECT_FALSE(folders.back()->Path().empty());
    return folders.back()->Path();
}

// Applications of these tests meet in a runtime folder of their own, so that
// they neither reach nor disturb applications of other test runs. A child
// process inherits the folder.
void useOwnRuntimeFolder()
{
    // The initialiser of a local static runs once per process: the first test to call this picks
    // the folder, and later calls leave it as it is.
    static const bool done = [] {
        if (getenv(kChildVariable) == nullptr)
            setenv("XDG_RUNTIME_DIR", makeTempDir().c_str(), 1);
        return true;
    }();
    (void)done;
}

// The temporary stream is closed at the end of the statement, so the content is in the file before
// the caller goes on.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path) << content;
}

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check separately.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Quits the application if the test has not ended it in time, and says so.
class Watchdog
{
public:
    // The thread sleeps until the destructor sets fStopped or the time is up. The predicate covers
    // early wake-ups and a stop that comes before the wait begins.
    Watchdog()
        : fThread([this] {
              std::unique_lock<std::mutex> lock(fLock);
              if (!fDone.wait_for(lock, kWatchdog, [this] { return fStopped; })) {
                  fBit = true;
                  // This only asks the application to quit, through its message queue, so a Run
                  // stuck inside a hook is not interrupted by it.
                  be_app_messenger.SendMessage(B_QUIT_REQUESTED);
              }
          })
    {
    }
    // Belongs in a block that closes right after Run, so that the waiting thread is gone before
    // the application is destroyed.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(fLock);
            fStopped = true;
        }
        fDone.notify_all();
        // Joining comes before fBit is read: the thread writes it, and after the join nothing else
        // touches it.
        fThread.join();
        EXPECT_FALSE(fBit) << "the application did not finish in time";
    }

private:
    std::mutex fLock;
    std::condition_variable fDone;
    bool fStopped = false;
    bool fBit = false;
    // Declared last because members are built in this order: the thread starts using the lock, the
    // condition and the flags as soon as it exists.
    std::thread fThread;
};

// Without an onReady hook the application quits itself once it is ready, so a test that waits for
// messages must set one, if only an empty one.
class RecordingApp : public BApplication
{
public:
    explicit RecordingApp(const char* signature = kParentSignature) : BApplication(signature) {}
    // Makes one entry for each message, however many files it holds: two refs give "refs /d/a
    // /d/b". A second message would therefore show up as a second entry.
    void RefsReceived(BMessage* message) override
    {
        std::string entry = "refs";
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            entry += " " + ref.FullPath();
        if (message->IsSourceRemote())
            entry += " (from another program)";
        events.push_back(entry);
    }
    void ReadyToRun() override
    {
        events.push_back("ready");
        if (onReady)
            onReady();
        else
            PostMessage(B_QUIT_REQUESTED);
    }
    // A hook replaces the inherited handling completely; messages it does not act on go no
    // further.
    void MessageReceived(BMessage* message) override
    {
        if (onMessage)
            onMessage(message);
        else
            BApplication::MessageReceived(message);
    }

    std::vector<std::string> events;
    std::function<void()> onReady;
    std::function<void(BMessage*)> onMessage;
};

std::string fileUri(const std::string& path)
{
    std::string uri = "file://";
    for (char c : path) {
        if (c == ' ')
            uri += "%20";
        else
            uri += c;
    }
    return uri;
}

// The first case has no documents and must produce no refs message at all. In the second, the
// plain path and the file URI survive in their order, while the missing file, the option and the
// URI naming another host are left out.
TEST(Application, DocumentsGivenAtStartArriveAsOneRefsMessageAfterStart)
{
    useOwnRuntimeFolder();
    const std::string dir = makeTempDir();
    const std::string a = dir + "/a.png";
    const std::string b = dir + "/with space.jpg";
    writeFile(a, "x");
    writeFile(b, "x");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"viewer"}, {"posted", "ready"}},
        {{"viewer", a, fileUri(b), dir + "/missing.png", "--gtest_filter=*", "file://elsewhere/x"},
         {"posted", "refs " + a + " " + b + " (from another program)", "ready"}},
    };
    for (const Case& c : cases) {
        // The pointers refer to the strings in cases, which live until the end of the test and so
        // outlast the application built below.
        std::vector<const char*> argv;
        for (const std::string& arg : c.args)
            argv.push_back(arg.c_str());
        // The arguments are handed over before the application is built, and again for each case,
        // so one case does not see the documents of the one before.
        BApplication::SetArguments(argv.size(), argv.data());
        RecordingApp app;
        ASSERT_EQ(app.InitCheck(), B_OK);
        EXPECT_EQ(be_app, &app);
        // Messages posted before Run come first.
        app.onMessage = [&app](BMessage* m) {
            if (m->what == 'post')
                app.events.push_back("posted");
        };
        app.PostMessage('post');
        {
            Watchdog watchdog;
            // Run works on the calling thread and returns that thread's id.
            EXPECT_EQ(app.Run(), find_thread(nullptr));
        }
        EXPECT_EQ(app.events, c.expected);
    }
    EXPECT_EQ(be_app, nullptr);
    // Puts back a bare program name, so that an application built later in this process does not
    // start with these documents.
    const char* none[] = {"viewer"};
    BApplication::SetArguments(1, none);
}

// A looper that registers as a window, as BWindow does.
class TestWindow : public BLooper
{
public:
    TestWindow(const char* name, std::vector<std::string>* log, bool agree)
        : BLooper(name), fLog(log), fAgree(agree)
    {
        BApplication::RegisterWindow(nullptr, this);
    }
    ~TestWindow() override
    {
        // Leaving the list comes before the log entry, so a window logged as gone is no longer
        // counted.
        BApplication::UnregisterWindow(this);
        fLog->push_back(std::string(Name()) + " gone");
    }
    bool QuitRequested() override
    {
        fLog->push_back(std::string(Name()) + " asked");
        return fAgree;
    }
    void SetAgree(bool agree) { fAgree = agree; }

private:
    // Not owned. The log must outlive the window, whose destructor still writes to it.
    std::vector<std::string>* fLog;
    std::atomic<bool> fAgree;
};

// Calls QuitRequested directly, without Run, to see what a refusal leaves behind.
TEST(Application, QuitRequestedAsksEveryWindowDirectly)
{
    useOwnRuntimeFolder();
    const char* none[] = {"viewer"};
    BApplication::SetArguments(1, none);
    RecordingApp app;
    std::vector<std::string> log; // written by this thread only (it asks and quits)
    auto* first = new TestWindow("first", &log, true);
    auto* second = new TestWindow("second", &log, false);
    first->Run();
    second->Run();
    EXPECT_EQ(app.CountWindows(), 2);
    EXPECT_EQ(BMessenger(second).IsValid(), true);

    // The first window agrees and is quit at once; the second refuses and stops the round. A
    // refused quit therefore does not bring back windows that had already agreed.
    EXPECT_FALSE(app.QuitRequested());
    EXPECT_EQ(log, (std::vector<std::string>{"first asked", "first gone", "second asked"}));
    EXPECT_EQ(app.CountWindows(), 1);
    EXPECT_TRUE(BMessenger(second).IsValid()); // refused, still there

    // With the refusal withdrawn, the same call finds one window left, quits it and reports that
    // the application may end.
    second->SetAgree(true);
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(log.back(), "second gone");
    EXPECT_EQ(app.CountWindows(), 0);
}

TEST(Application, WindowsLeftWhenRunEndsAreQuit)
{
    useOwnRuntimeFolder();
    std::vector<std::string> log;
    RecordingApp app;
    // This window would refuse if asked. The log must hold "left gone" without "left asked", which
    // shows that Quit does not consult the windows.
    auto* window = new TestWindow("left", &log, false);
    window->Run();
    // Made while the window exists. After Run the pointer is dangling, and only the messenger can
    // still be asked about it.
    const BMessenger toWindow(window);
    app.onReady = [&app] { app.Quit(); }; // quits without asking anyone
    {
        Watchdog watchdog;
        app.Run();
    }
    EXPECT_EQ(log, std::vector<std::string>{"left gone"});
    EXPECT_FALSE(toWindow.IsValid());
}

// A window that quits itself and, gone from the application's list, goes on
// ending on its thread until the application's thread waits for it (or until
// the test says Run has returned, when nothing waits).
class SelfQuittingWindow : public BLooper
{
public:
    SelfQuittingWindow(thread_id app, const std::atomic<bool>* runReturned)
        : BLooper("self-quitting"), fApp(app), fRunReturned(runReturned)
    {
        BApplication::RegisterWindow(nullptr, this);
    }
    ~SelfQuittingWindow() override
    {
        // Unregistering first opens the gap under test: the application counts no windows while
        // this thread is still inside the destructor.
        BApplication::UnregisterWindow(this);
        test_support::WaitUntil([this] {
            thread_info info;
            // Two ways out: Run has returned too early, or the application's thread is seen
            // waiting, as it is when it waits for this thread to end.
            return fRunReturned->load() ||
                   (get_thread_info(fApp, &info) == B_OK && info.state == B_THREAD_WAITING);
        });
    }

private:
    const thread_id fApp;
    const std::atomic<bool>* fRunReturned;
};

TEST(Application, RunEndsAfterTheThreadOfAWindowThatQuitItself)
{
    useOwnRuntimeFolder();
    RecordingApp app;
    std::atomic<bool> runReturned{false};
    auto* window = new SelfQuittingWindow(find_thread(nullptr), &runReturned);
    window->Run();
    // Read before Run, since the window deletes itself and its pointer may not be used afterwards.
    const thread_id thread = window->Thread();
    app.onReady = [&app, window] {
        BMessenger(window).SendMessage(B_QUIT_REQUESTED);
        // Out of the list, its thread still ending: the application quits.
        EXPECT_TRUE(test_support::WaitUntil([&app] { return app.CountWindows() == 0; }));
        app.Quit();
    };
    {
        Watchdog watchdog;
        app.Run();
    }
    thread_info info;
    // An id that no longer names a thread makes get_thread_info fail, which is the result wanted
    // here.
    EXPECT_NE(get_thread_info(thread, &info), B_OK)
        << "Run returned while the thread of a window that quit itself still ran";
    // Set only after the check, or it would let a lingering thread end and hide the failure. The
    // wait then keeps runReturned alive until the destructor has stopped reading it; if the thread
    // is already gone, the status does not matter.
    runReturned = true;
    status_t ignored;
    wait_for_thread(thread, &ignored);
}

// The inner block ends the application, so the checks after it see the roster without it.
TEST(Application, TheRosterKnowsTheRunningApplication)
{
    useOwnRuntimeFolder();
    {
        RecordingApp app;
        app_info own;
        ASSERT_EQ(app.GetAppInfo(&own), B_OK);
        EXPECT_STREQ(own.signature, kParentSignature);
        EXPECT_EQ(own.team, getpid());
        EXPECT_EQ(own.thread, find_thread(nullptr));
        EXPECT_FALSE(own.ref.name.empty());

        app_info found;
        ASSERT_EQ(be_roster->GetAppInfo(kParentSignature, &found), B_OK);
        EXPECT_EQ(found.team, getpid());
        EXPECT_EQ(found.ref, own.ref);
        EXPECT_TRUE(be_roster->IsRunning(kParentSignature));
        EXPECT_EQ(be_roster->GetAppInfo(kChildSignature, &found), B_ERROR);
        // A messenger for this application's own signature is local.
        status_t result = B_ERROR;
        BMessenger self(kParentSignature, -1, &result);
        EXPECT_EQ(result, B_OK);
        EXPECT_TRUE(self.IsTargetLocal());
        EXPECT_EQ(self, be_app_messenger);
    }
    EXPECT_FALSE(be_roster->IsRunning(kParentSignature));
    // Starts as the opposite of what is expected, so a constructor that left it untouched would
    // fail the check. The first lookup above does the same with B_ERROR.
    status_t result = B_OK;
    BMessenger none(kParentSignature, -1, &result);
    EXPECT_EQ(result, B_BAD_VALUE);
    EXPECT_FALSE(none.IsValid());
}

// However many clients of the same user hold the application's socket
// (connected and silent, or half-way through a message that never ends, more
// than any backlog), a message sent to it meanwhile arrives at once.
TEST(Roster, SilentAndUnfinishedClientsDoNotHoldUpAMessage)
{
    useOwnRuntimeFolder();
    RecordingApp app;
    // The socket is named after the process: process 1234 listens on "app-1234" in the runtime
    // directory.
    const std::string socketName = "app-" + std::to_string(getpid());
    std::vector<std::unique_ptr<ipc::Connection>> silent;
    std::vector<int> unfinished;
    std::thread sender;
    bool arrived = false;
    app.onReady = [&] {
        for (int i = 0; i < 200; i++) {
            silent.push_back(std::make_unique<ipc::Connection>());
            EXPECT_EQ(silent.back()->Connect(socketName), B_OK);
        }
        std::string folder;
        EXPECT_EQ(ipc::runtime_directory(&folder), B_OK);
        for (int i = 0; i < 30; i++) {
            // A frame's length of a megabyte and a little of it; the rest
            // never comes.
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", folder.c_str(),
                     socketName.c_str());
            EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            // The length is sent with its lowest byte first: 0, 0, 0x10, 0 is 0x100000, or 1048576
            // bytes. Of the 1024 bytes sent, 4 are the length and 1020 the start of the body, so
            // the receiver is left waiting for more.
            std::vector<uint8> start = {0, 0, 0x10, 0};
            start.resize(1024, 'x');
            // MSG_NOSIGNAL turns a connection closed by the other side into an error result;
            // otherwise SIGPIPE would end the test program.
            EXPECT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
            unfinished.push_back(fd);
        }
        // Broadcast runs on a thread of its own so that onReady can return and the application can
        // go on handling messages.
        sender = std::thread([] {
            BMessage ping(kPing);
            EXPECT_EQ(be_roster->Broadcast(&ping), B_OK);
        });
    };
    app.onMessage = [&](BMessage* m) {
        // The remote source shows that the ping came in over the crowded socket and not by a
        // shortcut within the process.
        if (m->what == kPing && m->IsSourceRemote()) {
            arrived = true;
            app.Quit();
        }
    };
    {
        Watchdog watchdog;
        app.Run();
    }
    sender.join();
    for (int fd : unfinished)
        close(fd);
    EXPECT_TRUE(arrived);
}

// The second process of the broadcast test: answers one ping, then quits.
TEST(RosterChild, DISABLED_AnswersOnePing)
{
    // Disabled, so an ordinary run skips it. The broadcast test starts it in a new process with a
    // filter and the flag that runs disabled tests.
    const char* parent = getenv(kChildVariable);
    ASSERT_NE(parent, nullptr);
    RecordingApp app(kChildSignature);
    // An empty hook keeps the application running after it is ready; the default would quit before
    // the ping arrives.
    app.onReady = [] {};
    bool answered = false;
    app.onMessage = [&](BMessage* m) {
        if (m->what != kPing)
            return;
        // The answer carries what this process saw of the ping, because the parent cannot look at
        // the message as it arrived here.
        BMessage pong(kPong);
        pong.AddBool("remote", m->IsSourceRemote());
        pong.AddBool("pointer", m->HasPointer("source"));
        pong.AddString("text", m->GetString("text", ""));
        status_t result;
        BMessenger toParent(parent, -1, &result);
        EXPECT_EQ(result, B_OK);
        EXPECT_FALSE(toParent.IsTargetLocal());
        EXPECT_EQ(toParent.SendMessage(&pong), B_OK);
        answered = true;
        app.Quit();
    };
    Watchdog watchdog;
    app.Run();
    // A failed expectation makes this process exit with a status other than 0, which is how the
    // parent learns of it.
    EXPECT_TRUE(answered);
}

TEST(Roster, ABroadcastReachesASecondProcessWithoutItsPointers)
{
    useOwnRuntimeFolder();
    RecordingApp app;
    // The variable is set only around the spawn, which copies the environment, so the parent does
    // not go on looking like a child itself. The application above already exists, so the child
    // can find its signature.
    setenv(kChildVariable, kParentSignature, 1);
    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t length = readlink(self.c_str(), exe, sizeof(exe) - 1);
    ASSERT_GT(length, 0);
    // readlink does not terminate what it writes; the one byte held back from its size leaves room
    // for this.
    exe[length] = '\0';
    const char* argv[] = {exe, "--gtest_filter=RosterChild.*", "--gtest_also_run_disabled_tests",
                          nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    unsetenv(kChildVariable);

    std::vector<std::string> seen;
    std::thread broadcaster;
    app.onReady = [&] {
        // Waiting for the child here would block the application's own thread and delay the
        // messages it has to handle.
        broadcaster = std::thread([] {
            EXPECT_TRUE(
                test_support::WaitUntil([] { return be_roster->IsRunning(kChildSignature); }));
            int local = 0;
            BMessage ping(kPing);
            // An address means nothing in another process. It is added so that both receivers can
            // confirm it was taken out on the way.
            ping.AddPointer("source", &local);
            ping.AddString("text", "hello");
            EXPECT_EQ(be_roster->Broadcast(&ping), B_OK);
        });
    };
    app.onMessage = [&](BMessage* m) {
        if (m->what == kPing) { // our own broadcast comes back the same way
            seen.push_back(std::string("ping remote=") + (m->IsSourceRemote() ? "1" : "0") +
                           " pointer=" + (m->HasPointer("source") ? "1" : "0"));
        } else if (m->what == kPong) {
            // The pointer field is read with true as its default, so an answer that lacks it
            // counts as a failure and not as a pass.
            seen.push_back(std::string("pong remote=") + (m->GetBool("remote") ? "1" : "0") +
                           " pointer=" + (m->GetBool("pointer", true) ? "1" : "0") + " " +
                           m->GetString("text", "?") +
                           " from-remote=" + (m->IsSourceRemote() ? "1" : "0"));
            app.Quit();
        }
    };
    {
        Watchdog watchdog;
        app.Run();
    }
    broadcaster.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(seen.size(), 2u);
    // The two messages come from different processes and may arrive in either order. Sorted,
    // "ping" stands before "pong".
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen[0], "ping remote=1 pointer=0");
    EXPECT_EQ(seen[1], "pong remote=1 pointer=0 hello from-remote=1");
}

TEST(Roster, LaunchHandsTheDocumentToTheOpenerAsOneArgument)
{
    const std::string dir = makeTempDir();
    const std::string bin = dir + "/bin";
    mkdir(bin.c_str(), 0700);
    // The opener records its first argument beside itself.
    const std::string opener = bin + "/xdg-open";
    writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/opened\"\n"
                      "exit ${MORVALEN_TEST_OPENER_EXIT:-0}\n");
    chmod(opener.c_str(), 0700);
    // Spaces, quotes, a semicolon and a command substitution: if a shell ever read this name as
    // code, a file called pwned would appear.
    const std::string document = dir + "/Read Me $(touch pwned); 'x'.txt";
    writeFile(document, "help");

    const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // The opener's exit status 3 must be told apart from other failures. The opened flag says
    // whether the opener ran at all, which it does even when it then reports an error.
    struct Case {
        const char* what;
        std::string path; // PATH for the launch
        std::string document;
        const char* exitCode;
        status_t expected;
        bool opened;
    } cases[] = {
        {"opened", bin, document, "0", B_OK, true},
        {"no preferred application", bin, document, "3", B_LAUNCH_FAILED_NO_PREFERRED_APP, true},
        {"opener failed", bin, document, "1", B_LAUNCH_FAILED, true},
        {"missing document", bin, dir + "/missing.txt", "0", B_ENTRY_NOT_FOUND, false},
        {"no opener", dir, document, "0", B_LAUNCH_FAILED_APP_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        // Removes the record of the case before, which would otherwise pass for one made by this
        // launch.
        unlink((bin + "/opened").c_str());
        setenv("PATH", c.path.c_str(), 1);
        setenv("MORVALEN_TEST_OPENER_EXIT", c.exitCode, 1);
        entry_ref ref;
        // Splits at the last slash: "/t/a.txt" becomes the folder "/t" and the name "a.txt".
        const size_t slash = c.document.rfind('/');
        ref.dirPath = c.document.substr(0, slash);
        ref.name = c.document.substr(slash + 1);
        EXPECT_EQ(be_roster->Launch(&ref), c.expected) << c.what;
        // PATH is put back before anything else runs, as it named only a test folder during the
        // launch.
        setenv("PATH", oldPath.c_str(), 1);
        if (c.opened)
            EXPECT_EQ(readFile(bin + "/opened"), c.document) << c.what;
        else
            EXPECT_EQ(access((bin + "/opened").c_str(), F_OK), -1) << c.what;
    }
    unsetenv("MORVALEN_TEST_OPENER_EXIT");
    // A command run from the name would leave its file in the working directory of whoever ran it,
    // so both likely places are checked.
    EXPECT_EQ(access((dir + "/pwned").c_str(), F_OK), -1);
    EXPECT_EQ(access("pwned", F_OK), -1);
}

} // namespace
