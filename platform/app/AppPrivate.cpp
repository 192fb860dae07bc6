/*
 * Implements the queue and lock behind a looper, and the process-wide registry that finds handlers
 * and loopers by token or thread. Senders add to a queue with Post; the reading side waits in
 * WaitForMessage and fetches with Take. Queue state is guarded by the queue's own lock, looper
 * ownership by a separate mutex, and the registry by a third.
 */
#include <AppPrivate.h>

#include <atomic>
#include <chrono>
#include <unordered_map>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

void MessageRouting::MarkRemote(BMessage* message)
{
    message->ResetDelivery();
    // Set after the reset, so that the reset cannot undo them.
    message->fRemote = true;
    message->fDelivered = true;
}

namespace app_private
{

namespace
{

struct LooperEntry {
    BLooper* looper;
    std::shared_ptr<LooperPort> port;
    // Stays -1 until set_looper_thread is called; unregister_looper relies on that.
    thread_id thread = -1;
};

// One lock guards all three maps. looperByThread leads from a thread to a token in loopers, so the
// two have to be changed together.
struct Registry {
    std::mutex lock;
    std::unordered_map<int32, BHandler*> handlers;
    std::unordered_map<int32, LooperEntry> loopers;
    std::unordered_map<thread_id, int32> looperByThread;
};

// Never destroyed: loopers and handlers with static storage may outlive any
// static object of this file.
Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

namespace
{

// The calling thread shows as waiting (get_thread_info) while this lives.
struct ShownWaiting {
    ShownWaiting() { show_thread_waiting(true); }
    ~ShownWaiting() { show_thread_waiting(false); }
    ShownWaiting(const ShownWaiting&) = delete;
    ShownWaiting& operator=(const ShownWaiting&) = delete;
};

} // namespace

// How often a sender blocked on a full queue looks whether it was killed.
constexpr bigtime_t kKilledSenderPollInterval = 20000;

// Takes ownership of the message: it is queued on B_OK and deleted on every error, so the caller
// must not touch it afterwards. Do not call with queue.fLock already held, since waiting releases
// just one level of that recursive lock and nobody could then make room.
status_t LooperPort::Post(BMessage* message, bigtime_t timeout, bool ignoreCapacity)
{
    std::unique_lock<std::recursive_mutex> lock(queue.fLock);
    const auto full = [this] { return static_cast<int32>(queue.fMessages.size()) >= capacity; };
    if (!closed && !ignoreCapacity && full()) {
        if (timeout <= 0) {
            delete message;
            return B_WOULD_BLOCK;
        }
        // The wait is in slices so that a sender that is killed meanwhile
        // (a loader deleted by the window it posts to, say) gives up instead
        // of waiting for a queue that its killer will never empty.
        const auto ready = [&] { return closed || !full(); };
        // Infinity is kept as it is, because adding the current time would overflow.
        const bigtime_t deadline =
            timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT : system_time() + timeout;
        const ShownWaiting shown;
        while (!ready()) {
            if (kill_requested()) {
                delete message;
                return B_INTERRUPTED;
            }
            bigtime_t slice = kKilledSenderPollInterval;
            if (deadline != B_INFINITE_TIMEOUT) {
                const bigtime_t left = deadline - system_time();
                if (left <= 0) {
                    delete message;
                    return B_TIMED_OUT;
                }
                // The last slice is cut to the time left: a timeout of 50000 waits 20000, 20000
                // and 10000 microseconds.
                slice = min_c(slice, left);
            }
            changed.wait_for(lock, std::chrono::microseconds(slice));
        }
    }
    // Tested after the wait, so it also catches a port closed while the sender was blocked.
    if (closed) {
        delete message;
        return B_BAD_PORT_ID;
    }
    queue.fMessages.push_back(message);
    // Readers and blocked senders share this condition. Waking only one waiter could pick a sender
    // and leave the reader asleep.
    changed.notify_all();
    return B_OK;
}

// False means closed or stopped, even if messages are still queued. True is no promise that one is
// left by the time Take runs, so Take checks again.
bool LooperPort::WaitForMessage()
{
    std::unique_lock<std::recursive_mutex> lock(queue.fLock);
    changed.wait(lock, [this] { return closed || stopped || !queue.fMessages.empty(); });
    return !closed && !stopped;
}

BMessage* LooperPort::Take()
{
    std::unique_lock<std::recursive_mutex> lock(queue.fLock);
    if (closed || stopped || queue.fMessages.empty())
        return nullptr;
    BMessage* message = queue.fMessages.front();
    queue.fMessages.pop_front();
    // Wakes senders waiting for room. The caller now owns the message.
    changed.notify_all();
    return message;
}

// Ends reading only: Post does not look at stopped and goes on accepting messages until the port
// is closed.
void LooperPort::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(queue.fLock);
    stopped = true;
    changed.notify_all();
}

bool LooperPort::Stopped() const
{
    std::lock_guard<std::recursive_mutex> lock(queue.fLock);
    return stopped || closed;
}

// Turns new messages away but leaves the queued ones in place, unlike Close, which deletes them.
// Blocked senders wake and get B_BAD_PORT_ID.
void LooperPort::Refuse()
{
    std::lock_guard<std::recursive_mutex> lock(queue.fLock);
    closed = true;
    changed.notify_all();
}

void LooperPort::Close()
{
    std::deque<BMessage*> left;
    {
        std::lock_guard<std::recursive_mutex> lock(queue.fLock);
        closed = true;
        // Moved out so that the messages are deleted after the queue's lock has been released.
        left.swap(queue.fMessages);
        changed.notify_all();
    }
    for (BMessage* message : left)
        delete message;
}

// A nestable lock: the owning thread only raises the count, and three Locks need three Unlocks.
// lockMutex is held just while owner and count are examined or changed, not for as long as the
// looper is locked. A timeout of zero or less tries without waiting.
status_t LooperPort::Lock(bigtime_t timeout)
{
    const thread_id me = current_thread_id();
    std::unique_lock<std::mutex> lock(lockMutex);
    if (owner == me) {
        ownerCount++;
        return B_OK;
    }
    if (owner != -1) {
        const auto free = [this] { return owner == -1; };
        if (timeout <= 0)
            return B_WOULD_BLOCK;
        if (timeout == B_INFINITE_TIMEOUT)
            lockFree.wait(lock, free);
        else if (!lockFree.wait_for(lock, std::chrono::microseconds(timeout), free))
            return B_TIMED_OUT;
    }
    owner = me;
    ownerCount = 1;
    return B_OK;
}

void LooperPort::Unlock()
{
    std::lock_guard<std::mutex> lock(lockMutex);
    // A call from a thread that is not the owner changes nothing.
    if (owner != current_thread_id() || ownerCount == 0)
        return;
    if (--ownerCount == 0) {
        owner = -1;
        lockFree.notify_one();
    }
}

// Drops all nested levels at once and returns how many there were, or 0 if the caller is not the
// owner.
int32 LooperPort::UnlockFully()
{
    std::lock_guard<std::mutex> lock(lockMutex);
    if (owner != current_thread_id())
        return 0;
    const int32 count = ownerCount;
    ownerCount = 0;
    owner = -1;
    lockFree.notify_one();
    return count;
}

bool LooperPort::IsClosed() const
{
    std::lock_guard<std::recursive_mutex> lock(queue.fLock);
    return closed;
}

thread_id current_thread_id()
{
    // Looked up once per thread and then kept.
    thread_local const thread_id me = find_thread(nullptr);
    return me;
}

int32 new_token()
{
    // Counting starts at 1, apart from the -1 that looper_token_for_thread returns for no looper.
    static std::atomic<int32> next{1};
    return next.fetch_add(1);
}

void register_handler(BHandler* handler)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.handlers[handler->Token()] = handler;
}

void unregister_handler(BHandler* handler)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.handlers.erase(handler->Token());
}

// The registry lock is released on return, so it does not keep the handler alive for the caller.
BHandler* handler_for(int32 token)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.handlers.find(token);
    return it == r.handlers.end() ? nullptr : it->second;
}

void register_looper(BLooper* looper, std::shared_ptr<LooperPort> port)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.loopers[looper->Token()] = LooperEntry{looper, std::move(port)};
}

void unregister_looper(BLooper* looper)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.loopers.find(looper->Token());
    if (it == r.loopers.end())
        return;
    if (it->second.thread >= 0) {
        const auto byThread = r.looperByThread.find(it->second.thread);
        // The thread's entry is removed only if it still names this looper; another looper may
        // have been recorded for the same thread since.
        if (byThread != r.looperByThread.end() && byThread->second == looper->Token())
            r.looperByThread.erase(byThread);
    }
    r.loopers.erase(it);
}

// The shared pointer keeps the port alive after the looper is unregistered; the raw looper pointer
// gives no such hold. When the token is unknown, *looper is left unchanged.
std::shared_ptr<LooperPort> port_for(int32 looperToken, BLooper** looper)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.loopers.find(looperToken);
    if (it == r.loopers.end())
        return nullptr;
    if (looper != nullptr)
        *looper = it->second.looper;
    return it->second.port;
}

int32 looper_token_for_thread(thread_id thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.looperByThread.find(thread);
    return it == r.looperByThread.end() ? -1 : it->second;
}

// Has an effect only between register_looper and unregister_looper. It fills both directions, so
// that unregister_looper can find the thread's entry again.
void set_looper_thread(BLooper* looper, thread_id thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.loopers.find(looper->Token());
    if (it == r.loopers.end())
        return;
    it->second.thread = thread;
    r.looperByThread[thread] = looper->Token();
}

} // namespace app_private
