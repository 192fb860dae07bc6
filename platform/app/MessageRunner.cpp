/*
 * Sends messages on a schedule from one timer thread per process. A runner object holds a token
 * and its initial status; the schedule itself lives in the Scheduler's map, guarded by fLock, and
 * calls on the runner look the token up there. The thread picks the entry with the earliest
 * deadline, sleeps until it is due, sends with the lock released, then counts the send and sets
 * the next deadline. fChanged wakes the thread after a change and also tells a waiting Remove that
 * a send has ended.
 */
#include <MessageRunner.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include <OS.h>

namespace
{

// Longest sleep of the timer thread: the test clock can move, so deadlines
// are measured again at least this often while a runner is waiting.
constexpr bigtime_t kMaxSleep = 20000;
// How long the timer waits for room in a target's queue.
constexpr bigtime_t kSendTimeout = 500000;

struct Entry {
    BMessenger target;
    BMessage message;
    BMessenger replyTo;
    bigtime_t interval;
    int32 remaining; // -1: no end
    // An absolute deadline on the system_time clock, in microseconds, not a delay.
    bigtime_t next;
};

class Scheduler
{
public:
    static Scheduler& Get()
    {
        static Scheduler* instance = new Scheduler; // lives as long as the process
        return *instance;
    }

    int32 Add(::Entry entry)
    {
        std::lock_guard<std::mutex> guard(fLock);
        StartThread();
        const int32 token = fNextToken++;
        fEntries.emplace(token, std::move(entry));
        fChanged.notify_all();
        return token;
    }

    // Erasing first prevents further sends; the wait then covers a send of this same token that is
    // running with the lock released. A send for another token does not hold the caller up.
    void Remove(int32 token)
    {
        std::unique_lock<std::mutex> lock(fLock);
        fEntries.erase(token);
        fChanged.wait(lock, [&] { return fSending != token; });
    }

    bool Exists(int32 token)
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fEntries.count(token) != 0;
    }

    status_t Change(int32 token, const bigtime_t* interval, const int32* count)
    {
        std::lock_guard<std::mutex> guard(fLock);
        const auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        if (interval != nullptr) {
            it->second.interval = *interval;
            // A new interval restarts the countdown from now, dropping the time already waited. A
            // new count alone leaves the deadline as it is.
            it->second.next = system_time() + *interval;
        }
        if (count != nullptr)
            it->second.remaining = *count;
        fChanged.notify_all();
        return B_OK;
    }

    status_t Info(int32 token, bigtime_t* interval, int32* count)
    {
        std::lock_guard<std::mutex> guard(fLock);
        const auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        if (interval != nullptr)
            *interval = it->second.interval;
        if (count != nullptr)
            *count = it->second.remaining;
        return B_OK;
    }

private:
    // Called with fLock held, so two Adds cannot both spawn the thread. A failed spawn leaves
    // fThread negative, and the next Add tries again.
    void StartThread()
    {
        if (fThread >= 0)
            return;
        fThread = spawn_thread(&Scheduler::ThreadEntry, "message runner", B_NORMAL_PRIORITY, this);
        if (fThread >= 0)
            resume_thread(fThread);
    }

    static int32 ThreadEntry(void* data)
    {
        static_cast<Scheduler*>(data)->Loop();
        return 0;
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(fLock);
        for (;;) {
            if (fEntries.empty()) {
                fChanged.wait(lock);
                continue;
            }
            // Entries with equal deadlines go in token order, because the map is sorted by token
            // and min_element returns the first minimum.
            auto due = std::min_element(fEntries.begin(), fEntries.end(), [](auto& a, auto& b) {
                return a.second.next < b.second.next;
            });
            const bigtime_t now = system_time();
            if (due->second.next > now) {
                // A deadline 50000 microseconds away is reached in sleeps of about 20000, 20000
                // and 10000, with the clock and the earliest entry looked up again after each.
                const bigtime_t wait = std::min(due->second.next - now, kMaxSleep);
                fChanged.wait_for(lock, std::chrono::microseconds(wait));
                continue;
            }
            const int32 token = due->first;
            // These are copies because Remove may erase the entry as soon as the lock is released.
            BMessenger target = due->second.target;
            BMessenger replyTo = due->second.replyTo;
            BMessage message = due->second.message;
            fSending = token;
            lock.unlock();
            const status_t status = target.SendMessage(&message, replyTo, kSendTimeout);
            lock.lock();
            fSending = -1;
            fChanged.notify_all();
            // The lookup is repeated because the map may have changed during the send, which
            // leaves the old iterator unusable.
            const auto it = fEntries.find(token);
            if (it == fEntries.end())
                continue; // deleted while sending
            // A count of 3 goes to 2, 1, 0 and the entry is erased; -1 fails the > 0 test and is
            // never lowered. A send that timed out uses up a count like a successful one, while a
            // missing target ends the entry at once. Otherwise the next deadline is measured from
            // the end of this send, so a slow send delays later ones instead of causing a burst.
            if (status == B_BAD_PORT_ID ||
                (it->second.remaining > 0 && --it->second.remaining == 0))
                fEntries.erase(it);
            else
                it->second.next = system_time() + it->second.interval;
        }
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    std::map<int32, ::Entry> fEntries;
    int32 fNextToken = 1;
    int32 fSending = -1;
    thread_id fThread = -1;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
{
    Start(target, message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                               int32 count)
{
    Start(target, &message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
{
    Start(target, message, interval, count, replyTo);
}

BMessageRunner::~BMessageRunner()
{
    if (fToken >= 0)
        Scheduler::Get().Remove(fToken);
}

void BMessageRunner::Start(BMessenger target, const BMessage* message, bigtime_t interval,
                           int32 count, BMessenger replyTo)
{
    if (message == nullptr || interval < 0 || count == 0 || count < -1) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // The first copy is due one interval from now, not at once, unless the interval is 0.
    fToken = Scheduler::Get().Add(
        Entry{target, *message, replyTo, interval, count, system_time() + interval});
    fInitStatus = B_OK;
}

status_t BMessageRunner::InitCheck() const
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    return Scheduler::Get().Exists(fToken) ? B_OK : B_ERROR;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fToken < 0 || interval < 0)
        return B_BAD_VALUE;
    return Scheduler::Get().Change(fToken, &interval, nullptr);
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fToken < 0 || count == 0 || count < -1)
        return B_BAD_VALUE;
    return Scheduler::Get().Change(fToken, nullptr, &count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fToken < 0)
        return B_BAD_VALUE;
    return Scheduler::Get().Info(fToken, interval, count);
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
                                      bigtime_t interval, int32 count)
{
    // An endless count of -1 is refused here, though Start accepts it: the token from Add is not
    // kept, so the caller would have no means to cancel.
    if (message == nullptr || interval < 0 || count <= 0)
        return B_BAD_VALUE;
    Scheduler::Get().Add(
        Entry{target, *message, BMessenger(), interval, count, system_time() + interval});
    return B_OK;
}
