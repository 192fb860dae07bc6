// BLooper: a thread that takes messages from its queue one at a time and
// dispatches them to its handlers. Run starts the thread; until then posted
// messages wait in the queue.
//
// Threads. The looper's own state is touched on its thread, or by another
// thread that holds its lock. The lock is recursive and is held by the
// looper's thread while it handles a message, so a thread that locks the
// looper knows no message is being handled meanwhile.
//
// Handling one message, on the looper's thread with the looper locked:
//   1. DetermineTarget chooses the handler (the message's target, else the
//      preferred handler, else the looper itself); a subclass may choose
//      otherwise (a window sends keys to its focus view);
//   2. the common filters that match, in order, then the matching filters of
//      the target (and of any handler a filter redirects to); a filter may
//      drop the message or change its target;
//   3. DispatchMessage(message, target);
//   4. MessageDone(message); then the message is deleted unless it was
//      detached (DetachCurrentMessage).
// DispatchMessage, DetermineTarget, MessageDone and ThreadStarted are the
// hooks a subclass (BWindow) overrides; overrides of DispatchMessage call the
// base for what they do not handle themselves. The base turns
// B_QUIT_REQUESTED aimed at the looper into QuitRequested() and, when that
// answers true, Quit(); everything else goes to the target's MessageReceived.
//
// Quitting. Quit, called from the looper's thread (while it handles a
// message), ends the loop after that message; the thread then deletes the
// looper. Called from another thread, which must hold the lock, it tells the
// loop to end, releases the lock, waits until the thread has ended and
// deletes the looper before it returns. A looper that was never run is just
// deleted. After Quit the object is gone: messengers to it fail quietly with
// B_BAD_PORT_ID.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <Handler.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;
class BMessageFilter;
class BMessageQueue;

namespace app_private
{
struct LooperPort;
}

inline constexpr int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

class BLooper : public BHandler
{
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
                     int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
    // Removes (does not delete) its handlers, deletes its common filters and
    // the messages still queued. Use Quit rather than delete on a running
    // looper.
    ~BLooper() override;

    // Posting copies the message; the caller keeps its own. handler must be
    // a handler of this looper (B_MISMATCHED_VALUES otherwise); without one
    // (or with null) the preferred handler, else the looper, gets it. B_BAD_PORT_ID once the
    // looper is quitting. From another thread, waits while the queue is full.
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // The message being handled (owned by the looper), or null.
    BMessage* CurrentMessage() const { return fCurrentMessage; }
    // Takes the current message over: the caller owns it and the looper will
    // not delete it.
    BMessage* DetachCurrentMessage();
    // The messages waiting; see BMessageQueue for locking and ownership.
    BMessageQueue* MessageQueue() const;
    bool IsMessageWaiting() const;

    // Handlers (the looper itself is the first). Needs the lock.
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    BHandler* PreferredHandler() const { return fPreferred; }
    void SetPreferredHandler(BHandler* handler);

    // Starts the looper's thread; returns its id (or an error);
    // B_BAD_THREAD_STATE when already running. The constructor locks the
    // looper for the thread that creates it, and Run (called by that thread)
    // releases that lock, so that a looper can be set up before its thread
    // sees any message.
    virtual thread_id Run();
    virtual void Quit();
    // Whether the looper agrees to quit on B_QUIT_REQUESTED; true by default.
    virtual bool QuitRequested();

    bool Lock();
    void Unlock();
    // B_OK, B_TIMED_OUT, or B_WOULD_BLOCK for a zero timeout.
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const;           // by the calling thread
    thread_id LockingThread() const; // -1 when unlocked
    int32 CountLocks() const;

    thread_id Thread() const { return fThread; }
    team_id Team() const;
    static BLooper* LooperForThread(thread_id thread);

    // Filters applied to every message before the target's own. The looper
    // owns them; changing the list needs the lock.
    virtual void AddCommonFilter(BMessageFilter* filter);
    virtual bool RemoveCommonFilter(BMessageFilter* filter); // the caller owns it again
    const std::vector<BMessageFilter*>& CommonFilterList() const { return fCommonFilters; }

protected:
    // Chooses the handler for a message; target is the one the message was
    // sent to (the preferred handler or the looper when it names none).
    // Returning null drops the message.
    virtual BHandler* DetermineTarget(BMessage* message, BHandler* target);
    // After each message taken from the queue, dispatched or filtered out,
    // still locked; message is null when it was detached.
    virtual void MessageDone(BMessage* message);
    // On the looper's thread, locked, before the first message.
    virtual void ThreadStarted();

    // Runs the loop on the calling thread until Quit (BApplication runs it
    // on the main thread). Returns with the looper unlocked.
    void Loop();
    // Tells the loop to end after the current message, from any thread.
    void StopLoop();
    void SetLooperThread(thread_id thread);
    // Releases every lock the calling thread holds; returns how many.
    int32 UnlockFully();
    // Refuses further messages and forgets the looper's token, so that
    // messengers fail from now on. Called with the lock held, before the
    // looper is deleted.
    void CloseWhileLocked();

private:
    friend class BMessenger;
    friend class BMessageRunner;
    friend class BApplication;

    static int32 ThreadEntry(void* looper);
    // Handles one message taken from the queue (locked by the caller).
    void HandleMessage(BMessage* message);
    BHandler* ApplyFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
                           BHandler* target);
    BHandler* HandlerForToken(int32 token) const;
    status_t Post(BMessage* message, BHandler* handler, BHandler* replyTo);

    std::shared_ptr<app_private::LooperPort> fPort;
    std::vector<BHandler*> fHandlers;
    std::vector<BMessageFilter*> fCommonFilters;
    BHandler* fPreferred = nullptr;
    BMessage* fCurrentMessage = nullptr;
    int32 fInitialPriority;
    thread_id fThread = -1;
    bool fRunCalled = false;
    bool fQuitting = false; // set by Quit
    bool fQuitFromOtherThread = false;
};
