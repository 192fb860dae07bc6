/*
 * Gives an object its own message loop: posted messages are copied into a port and later handled
 * one at a time with the looper's lock held. For each message the loop picks a target handler,
 * passes it through the filters and dispatches it. The port holds both queue and lock and is
 * shared, so it can outlive the looper. The creator holds the lock from construction until Run or
 * Quit gives it back. Quitting stops the loop first, then refuses posts under the lock, and only
 * then deletes the looper.
 */
#include <Looper.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

#include <AppDefs.h>
#include <AppPrivate.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageQueue.h>

using app_private::current_thread_id;

namespace
{

// A chain of filters that keep redirecting each other ends here.
constexpr int kMaxRedirections = 16;

} // namespace

// A capacity below 1 is raised to 1, so 0 still leaves room for one message. The looper enters
// itself as its first handler, and since RemoveHandler refuses it, it stays at index 0.
BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name),
      fPort(std::make_shared<app_private::LooperPort>(std::max<int32>(portCapacity, 1))),
      fInitialPriority(priority)
{
    fHandlers.push_back(this);
    SetLooper(this);
    app_private::register_looper(this, fPort);
    // The creator holds the lock until Run.
    Lock();
}

BLooper::~BLooper()
{
    app_private::unregister_looper(this);
    // Messages never handled are deleted here, after the destructors of subclasses have run.
    fPort->Close();
    // Handlers are only detached, not deleted; they stay with whoever made them. Common filters
    // belong to the looper and are deleted below.
    for (BHandler* handler : fHandlers) {
        if (handler != this)
            handler->SetLooper(nullptr);
    }
    fHandlers.clear();
    for (BMessageFilter* filter : fCommonFilters)
        delete filter;
    delete fCurrentMessage;
}

// #pragma mark - posting

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return Post(&message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
    return Post(message, nullptr, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
    return Post(message, handler, replyTo);
}

// The caller keeps its own message, as only a copy is queued. A handler given as target must
// already belong to this looper, or the call fails with B_MISMATCHED_VALUES before anything is
// copied.
status_t BLooper::Post(BMessage* message, BHandler* handler, BHandler* replyTo)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (handler != nullptr && handler->Looper() != this)
        return B_MISMATCHED_VALUES;
    BMessage* copy = new BMessage(*message);
    copy->fIsReply = message->fIsReply;
    copy->fRemote = message->fRemote;
    copy->fDropped = message->fDropped;
    copy->fDropPoint = message->fDropPoint;
    copy->fDropOffset = message->fDropOffset;
    // A token is kept instead of a pointer, so a handler removed before delivery is simply not
    // found. With -1 the target is chosen at delivery: the preferred handler, or else the looper.
    copy->fTargetToken = handler != nullptr ? handler->Token() : -1;
    if (replyTo != nullptr && replyTo->Looper() != nullptr) {
        copy->fReplyLooper = replyTo->Looper()->Token();
        copy->fReplyHandler = replyTo->Token();
    }
    copy->fDelivered = true;
    // Other threads wait without limit for room. The looper's own thread must not: with capacity 1
    // and one message queued, it would wait for space that only it can make.
    return fPort->Post(copy, B_INFINITE_TIMEOUT, current_thread_id() == fThread);
}

// #pragma mark - the loop

thread_id BLooper::Run()
{
    if (fRunCalled)
        return B_BAD_THREAD_STATE;
    const char* name = Name();
    // The spawned thread does not run until resume_thread, which leaves time to set fRunCalled and
    // fThread, both of which Quit relies on.
    const thread_id thread = spawn_thread(&BLooper::ThreadEntry, name != nullptr ? name : "looper",
                                          fInitialPriority, this);
    if (thread < 0)
        return thread;
    fRunCalled = true;
    SetLooperThread(thread);
    // Once its lock is given back, another thread may quit the looper and
    // delete it: the thread is resumed first, and nothing of the looper is
    // touched after the lock but the port, kept here.
    const std::shared_ptr<app_private::LooperPort> port = fPort;
    const bool locked = IsLocked();
    const status_t status = resume_thread(thread);
    // One level of locking is given back, and only if the caller had the lock. The new thread
    // waits in ThreadEntry's first Lock until the looper is free.
    if (locked)
        port->Unlock();
    return status == B_OK ? thread : status;
}

void BLooper::SetLooperThread(thread_id thread)
{
    fThread = thread;
    app_private::set_looper_thread(this, thread);
}

int32 BLooper::ThreadEntry(void* data)
{
    BLooper* looper = static_cast<BLooper*>(data);
    looper->Lock();
    looper->ThreadStarted();
    looper->Unlock();
    looper->Loop();

    looper->Lock();
    // Read under the lock, because Quit sets it under the lock. It decides the one thread that
    // deletes: if another thread quit the looper, that thread is waiting for this one to end, so
    // nothing of the looper may be touched after the Unlock below.
    const bool othersDelete = looper->fQuitFromOtherThread;
    if (!othersDelete)
        looper->CloseWhileLocked();
    looper->Unlock();
    if (!othersDelete)
        delete looper;
    return 0;
}

void BLooper::Loop()
{
    while (fPort->WaitForMessage()) {
        Lock();
        // Null if the port was stopped between the wait and the lock, as when another thread's
        // Quit held the lock meanwhile; the next wait then returns false and ends the loop.
        if (BMessage* message = fPort->Take())
            HandleMessage(message);
        Unlock();
    }
}

void BLooper::StopLoop()
{
    fPort->Stop();
}

BHandler* BLooper::HandlerForToken(int32 token) const
{
    for (BHandler* handler : fHandlers) {
        if (handler->Token() == token)
            return handler;
    }
    return nullptr;
}

// Each filter sees the target chosen by the one before it. Null means the message is to be
// dropped, either because a filter skipped it or because it cleared the target.
BHandler* BLooper::ApplyFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
                                BHandler* target)
{
    // A filter may add or remove filters; go through the list as it was.
    const std::vector<BMessageFilter*> snapshot = filters;
    for (BMessageFilter* filter : snapshot) {
        if (!filter->Matches(message))
            continue;
        BHandler* newTarget = target;
        if (filter->Run(message, &newTarget) == B_SKIP_MESSAGE || newTarget == nullptr)
            return nullptr;
        target = newTarget;
    }
    return target;
}

void BLooper::HandleMessage(BMessage* message)
{
    fCurrentMessage = message;
    BHandler* target = nullptr;
    if (message->fTargetToken < 0)
        target = fPreferred != nullptr ? fPreferred : this;
    else
        target = HandlerForToken(message->fTargetToken); // null when since removed

    if (target != nullptr)
        target = DetermineTarget(message, target);
    if (target != nullptr)
        target = ApplyFilters(fCommonFilters, message, target);
    // A new target's own filters must be asked too. If A's filter redirects to B, hop 0 yields B
    // and hop 1 runs B's filters; when they return B, the target is settled. After 16 redirections
    // the last target is used as it is.
    for (int hop = 0; target != nullptr && hop < kMaxRedirections; hop++) {
        BHandler* next = ApplyFilters(target->FilterList(), message, target);
        if (next == target)
            break;
        target = next;
    }
    // A handler of another looper is never called from this thread.
    if (target != nullptr && target->Looper() == this)
        DispatchMessage(message, target);

    // Runs for dropped messages as well. The field is used instead of the parameter because
    // DetachCurrentMessage may have cleared it during dispatch; then the hook gets null and
    // nothing is deleted.
    MessageDone(fCurrentMessage);
    delete fCurrentMessage;
    fCurrentMessage = nullptr;
}

BHandler* BLooper::DetermineTarget(BMessage*, BHandler* target)
{
    return target;
}

void BLooper::MessageDone(BMessage*) {}

void BLooper::ThreadStarted() {}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Only a quit request aimed at the looper itself ends it; one aimed at another handler is an
    // ordinary message. If QuitRequested refuses, the loop goes on.
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

// Ownership passes to the caller, who must delete the message. Null when no message is being
// handled or it was already detached.
BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = fCurrentMessage;
    fCurrentMessage = nullptr;
    return message;
}

BMessageQueue* BLooper::MessageQueue() const
{
    return &fPort->queue;
}

bool BLooper::IsMessageWaiting() const
{
    return !fPort->queue.IsEmpty();
}

// #pragma mark - quitting

void BLooper::Quit()
{
    // A caller that already holds the lock takes no second level. If the lock can't be had,
    // nothing is quit.
    if (!IsLocked() && !Lock())
        return;
    // Without Run there is no thread to stop or wait for, so the looper is deleted right here.
    if (!fRunCalled) {
        CloseWhileLocked();
        UnlockFully();
        delete this;
        return;
    }
    fQuitting = true;
    if (current_thread_id() == fThread) {
        StopLoop(); // the thread deletes the looper when the message is done
        return;
    }
    fQuitFromOtherThread = true;
    StopLoop();
    // Every level must go: if the caller had locked twice and gave back one, the looper's thread
    // could never take the lock to finish, and the wait below would not end.
    UnlockFully();
    status_t ignored;
    wait_for_thread(fThread, &ignored);
    Lock();
    CloseWhileLocked();
    UnlockFully();
    delete this;
}

// The caller must hold the lock, so that a thread which gets it later finds the port closed and
// leaves the looper alone.
void BLooper::CloseWhileLocked()
{
    // What is still queued is deleted with the looper, after its subclass
    // is gone: a window's views free what the reports they expect carry.
    app_private::unregister_looper(this);
    fPort->Refuse();
}

bool BLooper::QuitRequested()
{
    return true;
}

// #pragma mark - handlers and filters

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->Looper() == this)
        return;
    // A handler belongs to one looper at a time, so it is taken from its old one first.
    if (handler->Looper() != nullptr)
        handler->Looper()->RemoveHandler(handler);
    fHandlers.push_back(handler);
    handler->SetLooper(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return false;
    const auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->SetLooper(nullptr);
    // Otherwise HandleMessage would go on sending messages without a target to a handler that has
    // left.
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return static_cast<int32>(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= fHandlers.size())
        return nullptr;
    return fHandlers[static_cast<size_t>(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
    const auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    return it == fHandlers.end() ? -1 : static_cast<int32>(it - fHandlers.begin());
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
    // Null or a handler of another looper clears the preference, and such messages go to the
    // looper again.
    fPreferred = (handler != nullptr && handler->Looper() == this) ? handler : nullptr;
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
    if (filter == nullptr)
        return;
    filter->SetLooper(this);
    fCommonFilters.push_back(filter);
}

// The filter is not deleted; it is the caller's again.
bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
    const auto it = std::find(fCommonFilters.begin(), fCommonFilters.end(), filter);
    if (it == fCommonFilters.end())
        return false;
    fCommonFilters.erase(it);
    filter->SetLooper(nullptr);
    return true;
}

// #pragma mark - locking

bool BLooper::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    return fPort->Lock(timeout);
}

void BLooper::Unlock()
{
    fPort->Unlock();
}

int32 BLooper::UnlockFully()
{
    return fPort->UnlockFully();
}

// Tells whether the calling thread holds the lock, not whether some thread does.
bool BLooper::IsLocked() const
{
    std::lock_guard<std::mutex> lock(fPort->lockMutex);
    return fPort->owner == current_thread_id();
}

thread_id BLooper::LockingThread() const
{
    std::lock_guard<std::mutex> lock(fPort->lockMutex);
    return fPort->owner;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard<std::mutex> lock(fPort->lockMutex);
    return fPort->ownerCount;
}

team_id BLooper::Team() const
{
    return static_cast<team_id>(getpid());
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    BLooper* looper = nullptr;
    const int32 token = app_private::looper_token_for_thread(thread);
    // The looper may go between the two lookups, so the port is checked as well. The pointer
    // returned is not locked and is good only while the caller knows the looper lives.
    if (token < 0 || app_private::port_for(token, &looper) == nullptr)
        return nullptr;
    return looper;
}
