// BApplication: the application's looper, run on the thread that calls Run
// (the main thread). There is one per process, reachable as be_app and
// be_app_messenger while it exists.
//
// Start. The constructor registers the application with the roster (its
// socket, so that broadcasts and other applications reach it). Run posts,
// behind whatever the constructor already posted, one B_REFS_RECEIVED with
// "refs" (B_REF_TYPE) for the documents the program was started with, when
// there are any (remote: IsSourceRemote() is true, as for any message from
// another program), then B_READY_TO_RUN, and handles messages until Quit.
//
// Documents. A file manager starts the program with its documents as
// arguments. The arguments are those given to SetArguments before the
// application is constructed, else the process's own command line
// (/proc/self/cmdline). Of them, argv[0] is the program; every other argument
// that names an existing file or folder (a path, or a file:// URI) becomes
// one ref; other arguments are ignored. No argument is otherwise read.
//
// Windows. Every window registers itself (RegisterWindow, from BWindow's
// constructor) and unregisters in its destructor; CountWindows and WindowAt
// list them. The default QuitRequested asks each registered window in turn,
// directly: it locks the window, calls its QuitRequested, and quits it when
// it agrees; the first window that refuses stops the round and the answer is
// false. When Run ends, the windows still registered are quit (locked, then
// Quit) without asking.
//
// Language. The language-changed notice (B_LANGUAGE_CHANGED, broadcast by
// the platform's morvalen-set-language tool) makes the locale choose its language
// again and then reaches every registered window once.
//
// Signals. While Run runs, SIGTERM and SIGINT post B_QUIT_REQUESTED to the
// application, which quits as its own Quit command would; alerts waiting
// for an answer give up (Go returns -1). A second signal of the same kind,
// or an application that has not ended its windows five seconds after the
// first, ends the process the default way.
//
// Quit ends Run after the current message (from another thread it only asks
// and returns); it does not delete the object, which main deletes.
#pragma once

#include <string>

#include <Looper.h>
#include <Messenger.h>
#include <Roster.h>
#include <SupportDefs.h>

class BResources;
class BWindow;

namespace app_private
{
struct RosterLink;
}

class BApplication : public BLooper
{
public:
    // The signature is a MIME type such as "application/x-vnd.Maker-App".
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    ~BApplication() override;

    status_t InitCheck() const { return fInitStatus; }

    // Runs the loop on the calling thread (the one that constructed the
    // application) until Quit; returns that thread.
    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // Hooks, on the application's thread.
    virtual void ReadyToRun();
    virtual void RefsReceived(BMessage* message);
    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void AboutRequested();

    // Own description: signature, main thread, process id, flags, executable.
    status_t GetAppInfo(app_info* info) const;
    const char* Signature() const { return fSignature.c_str(); }
    // The resources compiled into the program (owned by the kit, valid for
    // the whole run).
    static BResources* AppResources();
    // Whether a quit signal (SIGTERM, SIGINT) has reached the running
    // application. Whatever waits for the user gives up once it is true.
    static bool QuitSignalReceived();

    // Windows (see above). The interface kit calls RegisterWindow from each
    // BWindow's constructor with the window and itself as looper, and
    // UnregisterWindow from the destructor. Any thread may call them; they
    // work with or without an application object.
    static void RegisterWindow(BWindow* window, BLooper* looper);
    static void UnregisterWindow(BLooper* looper);
    int32 CountWindows() const;
    // The index-th registered window in order of registration, or null.
    BWindow* WindowAt(int32 index) const;

    // The arguments the program was started with (see above). Tests and
    // programs that want to pass them explicitly call this before
    // constructing the application; argv[0] is the program.
    static void SetArguments(int argc, const char* const* argv);

private:
    void Init(const char* signature);
    void LanguageChanged(BMessage* message);
    void PostLaunchMessages();
    void QuitAllWindows();

    std::string fSignature;
    status_t fInitStatus = B_OK;
    bool fReadyToRunSent = false;
    app_private::RosterLink* fRosterLink = nullptr;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
