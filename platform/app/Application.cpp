#include <Application.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <AppPrivate.h>
#include <Locale.h>
#include <Message.h>
#include <OS.h>
#include <Resources.h>

BApplication* be_app = nullptr;
// The signal watcher sends its quit request through this, so it must be set before Run and stay
// set while the loop runs.
BMessenger be_app_messenger;

using app_private::current_thread_id;

namespace
{

// The token is what reaches a window that may already be gone; the looper pointer serves only for
// comparison.
struct WindowEntry {
    BWindow* window;
    BLooper* looper;
    int32 token;
};

struct Windows {
    std::mutex lock;
    std::vector<WindowEntry> entries;
    // The threads of windows that quit themselves: a window's thread
    // unregisters it while deleting it and still runs for a while after.
    std::vector<thread_id> ending;
    // Notified when a window unregisters.
    std::condition_variable changed;
};

// Created on first use and never freed, so a window that ends during static destruction can still
// unregister.
Windows& windows()
{
    static Windows* instance = new Windows;
    return *instance;
}

struct Arguments {
    std::mutex lock;
    // Tells an empty list that was set on purpose from one that was never set.
    bool given = false;
    std::vector<std::string> values;
};

Arguments& arguments()
{
    static Arguments* instance = new Arguments;
    return *instance;
}

std::vector<std::string> commandLine()
{
    {
        Arguments& a = arguments();
        std::lock_guard<std::mutex> guard(a.lock);
        if (a.given)
            return a.values;
    }
    // The kernel ends each argument with a zero byte. For "app\0a.txt\0" the loop cuts at 3 and at
    // 9, giving "app" and "a.txt", and stops with start at 10, the size. An empty argument stays
    // in the list as an empty string, so positions are kept.
    std::vector<std::string> values;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        values.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Never a digit's value, so callers can tell a bad escape by the sign.
    return -1;
}

// A path for an argument: the argument itself, or the path of a file:// URI
// (local host only) with its %XX escapes decoded. Empty when it is neither.
std::string pathForArgument(const std::string& argument)
{
    static const std::string kScheme = "file://";
    if (argument.compare(0, kScheme.size(), kScheme) != 0)
        return argument;
    std::string rest = argument.substr(kScheme.size());
    if (rest.compare(0, 9, "localhost") == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/')
        return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == '%') {
            // Both digits must exist. In "/%41" the escape starts at 1 and 1 + 2 is below the size
            // 4, so it decodes to 4 * 16 + 1 = 65, "A"; "/%4" is refused.
            if (i + 2 >= rest.size())
                return "";
            const int high = hexValue(rest[i + 1]);
            const int low = hexValue(rest[i + 2]);
            if (high < 0 || low < 0)
                return "";
            const char c = static_cast<char>(high * 16 + low);
            // A zero byte would end the path early once it is passed on as a C string, naming a
            // different file.
            if (c == '\0')
                return "";
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// SIGTERM (the session ending) and SIGINT (Ctrl+C in a terminal) while the
// application runs ask it to quit as its Quit command would, so that it ends
// its windows and saves what it saves at exit. The handler only writes the
// signal's number to a pipe; a watcher thread turns it into B_QUIT_REQUESTED
// and marks the process as asked to quit, which makes waiting alerts give up
// (their callers go on as if the alert could not be shown). Should the
// application still not have ended its windows after kSignalGrace, something
// holds it for good: the signal then ends the process the default way. The
// handler resets itself, so that a second signal ends it at once.
std::atomic<bool> sQuitSignalled{false};

constexpr auto kSignalGrace = std::chrono::seconds(5);

class QuitSignals
{
public:
    QuitSignals()
    {
        sQuitSignalled = false;
        if (pipe2(sPipe, O_CLOEXEC) != 0) {
            sPipe[0] = sPipe[1] = -1;
            return;
        }
        fWatcher = std::thread([this] { Watch(); });
        struct sigaction action = {};
        action.sa_handler = &QuitSignals::Handle;
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &fOldTerm);
        sigaction(SIGINT, &action, &fOldInt);
    }

    ~QuitSignals()
    {
        if (sPipe[1] < 0)
            return;
        sigaction(SIGTERM, &fOldTerm, nullptr);
        sigaction(SIGINT, &fOldInt, nullptr);
        {
            std::lock_guard<std::mutex> guard(fLock);
            fEnded = true;
        }
        fEndedChanged.notify_all();
        const char stop = 0;
        while (write(sPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        fWatcher.join();
        close(sPipe[0]);
        close(sPipe[1]);
        sPipe[0] = sPipe[1] = -1;
    }

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void Watch()
    {
        char number = 0;
        while (read(sPipe[0], &number, 1) == 1 && number != 0) {
            sQuitSignalled = true;
            be_app_messenger.SendMessage(B_QUIT_REQUESTED);
            std::unique_lock<std::mutex> guard(fLock);
            if (!fEndedChanged.wait_for(guard, kSignalGrace, [this] { return fEnded; })) {
                signal(number, SIG_DFL);
                raise(number);
            }
        }
    }

    static void Handle(int number)
    {
        const int saved = errno;
        const char byte = static_cast<char>(number);
        if (write(sPipe[1], &byte, 1) < 0) {
            // nothing can be done in a signal handler
        }
        errno = saved;
    }

    static inline int sPipe[2] = {-1, -1};
    std::thread fWatcher;
    std::mutex fLock;
    std::condition_variable fEndedChanged;
    bool fEnded = false;
    struct sigaction fOldTerm = {};
    struct sigaction fOldInt = {};
};

} // namespace

bool BApplication::QuitSignalReceived()
{
    return sQuitSignalled;
}

BApplication::BApplication(const char* signature) : BLooper("app")
{
    Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper("app")
{
    Init(signature);
    if (error != nullptr)
        *error = fInitStatus;
}

void BApplication::Init(const char* signature)
{
    fSignature = signature != nullptr ? signature : "";
    // A bad signature does not stop construction: the object still becomes be_app and can run,
    // only without a roster link.
    if (fSignature.empty() || fSignature.size() >= B_MIME_TYPE_LENGTH ||
        fSignature.compare(0, 12, "application/") != 0)
        fInitStatus = B_BAD_VALUE;
    // A second application object returns here and leaves the globals, and the first object, as
    // they are. This status replaces B_BAD_VALUE if both apply.
    if (be_app != nullptr) {
        fInitStatus = B_ALREADY_RUNNING;
        return;
    }
    be_app = this;
    be_app_messenger = BMessenger(nullptr, this);
    // The constructing thread is the application's thread from now on, so
    // that messages it posts to itself never wait for room.
    SetLooperThread(current_thread_id());
    if (fInitStatus == B_OK)
        fRosterLink = app_private::start_roster_link(this, fSignature.c_str(), B_MULTIPLE_LAUNCH);
}

BApplication::~BApplication()
{
    // The link holds this object as its target, so it is stopped before anything else is taken
    // down.
    app_private::stop_roster_link(fRosterLink);
    fRosterLink = nullptr;
    // A second, refused object must not clear the globals of the first.
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
    // The port is closed while locked, so that a thread that gets the lock afterwards sees it
    // closed and leaves the dying object alone.
    Lock();
    CloseWhileLocked();
    UnlockFully();
}

// #pragma mark - running

thread_id BApplication::Run()
{
    const thread_id me = current_thread_id();
    fRunCalled = true;
    SetLooperThread(me);
    PostLaunchMessages();
    UnlockFully(); // the constructor's lock
    {
        // The windows left are ended under the signals' watch too: one that
        // never lets go of its lock cannot keep the process alive.
        QuitSignals signals;
        Loop();
        QuitAllWindows();
    }
    return me;
}

void BApplication::PostLaunchMessages()
{
    const std::vector<std::string> args = commandLine();
    BMessage refs(B_REFS_RECEIVED);
    for (size_t i = 1; i < args.size(); i++) {
        const std::string path = pathForArgument(args[i]);
        struct stat st;
        if (path.empty() || stat(path.c_str(), &st) != 0)
            continue;
        entry_ref ref;
        if (get_ref_for_path(path.c_str(), &ref) == B_OK)
            refs.AddRef("refs", &ref);
    }
    if (!refs.IsEmpty()) {
        // The documents come from the program that started this one (a file
        // manager), as a launch with documents delivers them.
        MessageRouting::MarkRemote(&refs);
        PostMessage(&refs);
    }
    PostMessage(B_READY_TO_RUN);
}

void BApplication::Quit()
{
    fQuitting = true;
    StopLoop();
}

bool BApplication::QuitRequested()
{
    // Tokens are copied because a window's own code runs below and may register or unregister
    // windows, which takes the same non-recursive lock.
    std::vector<int32> tokens;
    {
        Windows& w = windows();
        std::lock_guard<std::mutex> guard(w.lock);
        for (const WindowEntry& entry : w.entries)
            tokens.push_back(entry.token);
    }
    for (int32 token : tokens) {
        BMessenger messenger = BMessenger::FromTokens(token, -1);
        if (!messenger.LockTarget())
            continue; // already gone
        BLooper* window = nullptr;
        messenger.Target(&window);
        if (window == nullptr)
            continue; // cannot happen while locked and open
        // One refusal ends the round. If the second of three windows refuses, the first has
        // already quit, the second is unlocked and stays, and the third is not asked.
        if (!window->QuitRequested()) {
            window->Unlock();
            return false;
        }
        // Called with the window locked, as BLooper requires; the pointer must not be used after
        // it.
        window->Quit();
    }
    return true;
}

void BApplication::QuitAllWindows()
{
    // Ends when every window is gone and every thread of a window that quit
    // itself has ended: nothing a window's thread reaches may go before it
    // (the process ends after this). The calling thread's own window, should
    // it have one, is asked to quit but not waited for.
    const thread_id me = current_thread_id();
    std::vector<int32> asked; // the tokens of the windows of this thread
    for (;;) {
        int32 token = -1;
        std::vector<thread_id> ending;
        {
            Windows& w = windows();
            std::lock_guard<std::mutex> guard(w.lock);
            for (auto it = w.entries.rbegin(); it != w.entries.rend(); ++it) {
                if (std::find(asked.begin(), asked.end(), it->token) == asked.end()) {
                    token = it->token;
                    break;
                }
            }
            if (token < 0)
                ending.swap(w.ending);
        }
        if (token < 0) {
            if (ending.empty())
                return;
            for (thread_id thread : ending) {
                if (thread != me) {
                    status_t ignored;
                    wait_for_thread(thread, &ignored);
                }
            }
            continue;
        }
        BMessenger messenger = BMessenger::FromTokens(token, -1);
        BLooper* window = nullptr;
        if (messenger.LockTarget())
            messenger.Target(&window);
        if (window != nullptr && window->Thread() == me) {
            // Ends when this thread is back in its loop.
            asked.push_back(token);
            window->Quit();
            window->Unlock();
        } else if (window != nullptr) {
            window->Quit(); // from another thread: waits until it is gone
        } else {
            // Being deleted: its destructor unregisters it.
            Windows& w = windows();
            std::unique_lock<std::mutex> lock(w.lock);
            w.changed.wait(lock, [&] {
                return std::none_of(w.entries.begin(), w.entries.end(),
                                    [&](const WindowEntry& e) { return e.token == token; });
            });
        }
    }
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
    case B_READY_TO_RUN:
        // A repeated B_READY_TO_RUN is swallowed, so ReadyToRun is called at most once.
        if (!fReadyToRunSent) {
            fReadyToRunSent = true;
            ReadyToRun();
        }
        break;
    case B_REFS_RECEIVED:
        RefsReceived(message);
        break;
    case B_ABOUT_REQUESTED:
        AboutRequested();
        break;
    case B_QUIT_REQUESTED:
        // Refusal by any window leaves the application running.
        if (QuitRequested())
            Quit();
        break;
    case B_LANGUAGE_CHANGED:
        // The windows hear of it first; then the application's own handler,
        // as for any other message.
        LanguageChanged(message);
        BLooper::DispatchMessage(message, handler);
        break;
    default:
        BLooper::DispatchMessage(message, handler);
        break;
    }
}

void BApplication::LanguageChanged(BMessage* message)
{
    // The catalogue first, so that every window looks its texts up in the
    // new language; then one copy of the notice to each window.
    be_locale->ReloadLanguage();
    // Copied so that nothing is sent with the list locked. A send to a window that has gone is
    // simply ignored.
    std::vector<int32> tokens;
    {
        Windows& w = windows();
        std::lock_guard<std::mutex> guard(w.lock);
        for (const WindowEntry& entry : w.entries)
            tokens.push_back(entry.token);
    }
    for (int32 token : tokens) {
        BMessage copy(*message);
        BMessenger::FromTokens(token, -1).SendMessage(&copy);
    }
}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun() {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::AboutRequested() {}

// #pragma mark - information

status_t BApplication::GetAppInfo(app_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    *info = app_info();
    info->thread = Thread();
    info->team = Team();
    info->flags = B_MULTIPLE_LAUNCH;
    // Cuts a signature that is too long and always ends it with a zero.
    std::snprintf(info->signature, sizeof(info->signature), "%s", fSignature.c_str());
    char path[4096];
    // readlink adds no terminating zero, so one byte is kept free for it. If the link cannot be
    // read, ref stays empty and the call still succeeds.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0) {
        path[length] = '\0';
        get_ref_for_path(path, &info->ref);
    }
    return B_OK;
}

BResources* BApplication::AppResources()
{
    // Every call returns this same object, which the caller must not delete. Nothing is loaded
    // into it here.
    static BResources* resources = new BResources;
    return resources;
}

// #pragma mark - windows

void BApplication::RegisterWindow(BWindow* window, BLooper* looper)
{
    if (looper == nullptr)
        return;
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    for (const WindowEntry& entry : w.entries) {
        // Registering a looper twice keeps the first entry, so it is counted and notified once.
        if (entry.looper == looper)
            return;
    }
    w.entries.push_back(WindowEntry{window, looper, looper->Token()});
}

void BApplication::UnregisterWindow(BLooper* looper)
{
    const thread_id me = current_thread_id();
    {
        Windows& w = windows();
        std::lock_guard<std::mutex> guard(w.lock);
        for (auto it = w.entries.begin(); it != w.entries.end(); ++it) {
            if (it->looper == looper) {
                w.entries.erase(it);
                break;
            }
        }
        if (looper != nullptr && looper->Thread() == me) {
            // Quitting itself: the thread goes on deleting the window. The
            // threads that have ended since are forgotten.
            thread_info info;
            std::erase_if(w.ending,
                          [&](thread_id thread) { return get_thread_info(thread, &info) != B_OK; });
            w.ending.push_back(me);
        }
    }
    windows().changed.notify_all();
}

int32 BApplication::CountWindows() const
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    return static_cast<int32>(w.entries.size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    // The list may shrink between CountWindows and this call, so an index that was valid can give
    // null. The list does not keep the returned window alive either.
    if (index < 0 || static_cast<size_t>(index) >= w.entries.size())
        return nullptr;
    return w.entries[static_cast<size_t>(index)].window;
}

void BApplication::SetArguments(int argc, const char* const* argv)
{
    Arguments& a = arguments();
    std::lock_guard<std::mutex> guard(a.lock);
    // Set even when argc is 0; the launch then sees no arguments instead of reading the process's
    // own.
    a.given = true;
    a.values.clear();
    // The strings are copied, so argv need not outlive the call. A null becomes an empty string to
    // keep the later positions, with the program's name expected at 0.
    for (int i = 0; i < argc; i++)
        a.values.push_back(argv[i] != nullptr ? argv[i] : "");
}
