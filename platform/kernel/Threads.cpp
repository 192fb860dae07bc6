// Threads of the kernel kit on pthreads.
#include <OS.h>

#include "KernelPrivate.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>

using namespace kernel_private;

namespace
{

// Ended spawned threads stay findable by id up to this number, so that wait_for_thread can still
// collect an exit status after the end.
constexpr size_t kEndedThreadsKept = 1024;

// The mutex guards threads, ended and nextID. baseNice is written once while the registry is being
// built and only read afterwards, so it is used without the lock. Adopted threads appear in
// threads, but not in ended.
struct Registry {
    std::mutex mutex;
    std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> threads;
    std::deque<thread_id> ended; // oldest first
    thread_id nextID = 1;
    int baseNice = 0;
};

// Never destroyed: threads may still run while static objects are torn down.
Registry& registry()
{
    static Registry* sRegistry = [] {
        auto* r = new Registry;
        // getpriority can return -1 as a genuine nice value, so only errno, cleared beforehand,
        // tells a failure.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, 0);
        r->baseNice = errno == 0 ? nice : 0;
        return r;
    }();
    return *sRegistry;
}

// Hands out shared ownership, so the record stays valid for the caller even if finish erases it
// from the map right after the lock is released.
std::shared_ptr<ThreadRecord> lookup(thread_id id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.threads.find(id);
    return it == r.threads.end() ? nullptr : it->second;
}

// The nice value for a priority, relative to the process's own: 10 keeps it,
// each step below adds one, each step above takes one away.
int nice_for(int32 priority)
{
    // With a base of 0, priority 5 gives nice 5 and priority 15 gives -5. Priorities above 20
    // count as 20, so none of them goes below -10 from that base.
    int nice = registry().baseNice + (B_NORMAL_PRIORITY - min_c<int32>(priority, 20));
    return max_c(-20, min_c(19, nice));
}

void apply_priority(pid_t tid, int32 priority)
{
    // A tid of 0 marks a thread that has not begun or has already ended. The system would take 0
    // to mean the caller and change the wrong thread.
    if (tid != 0)
        setpriority(PRIO_PROCESS, tid, nice_for(priority)); // best effort
}

void apply_name(pthread_t thread, const char* name)
{
    // The system keeps 15 bytes of a thread's name.
    char shortName[16];
    size_t length = min_c(strlen(name), sizeof shortName - 1);
    memcpy(shortName, name, length);
    shortName[length] = '\0';
    pthread_setname_np(thread, shortName); // only for debuggers; best effort
}

// Makes a thread look at its flags again, wherever it waits. Callers set the flag first. Taking
// each mutex before notifying means the target either has yet to check the flag or is already
// waiting, so the notification is not lost.
void wake(ThreadRecord& record)
{
    std::shared_ptr<WaitObject> on;
    {
        // The slot must be free again before on->mutex is taken: block() locks the slot while it
        // holds the object's mutex, and the opposite order here could deadlock.
        std::lock_guard<std::mutex> lock(record.slot);
        on = record.waitingOn;
    }
    if (on) {
        std::lock_guard<std::mutex> lock(on->mutex);
        on->cond.notify_all();
    }
    std::lock_guard<std::mutex> lock(record.own->mutex);
    record.own->cond.notify_all();
}

// The slot is the innermost lock: callers may hold a record's own mutex here, and nothing takes
// another mutex while holding a slot.
void set_state(ThreadRecord& record, thread_state state)
{
    std::lock_guard<std::mutex> lock(record.slot);
    record.state = state;
}

// Runs the exit hooks and publishes the end of the thread.
void finish(ThreadRecord& record, status_t status)
{
    // Hooks run newest first, and before the end is published, so a waiter sees their effects.
    // Each is removed before its call, which lets a hook register a further one that this loop
    // then runs.
    while (!record.exitHooks.empty()) {
        auto hook = record.exitHooks.back();
        record.exitHooks.pop_back();
        hook.first(hook.second);
    }
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Only spawned threads leave a record behind for later waiters; the 1025th one to end
        // pushes out the first. An adopted thread's record leaves the map at once.
        if (record.spawned) {
            r.ended.push_back(record.id);
            while (r.ended.size() > kEndedThreadsKept) {
                r.threads.erase(r.ended.front());
                r.ended.pop_front();
            }
        } else {
            r.threads.erase(record.id);
        }
    }
    {
        std::lock_guard<std::mutex> lock(record.slot);
        record.waitingOn.reset();
        // Cleared under the slot, so that rename_thread and set_thread_priority stop addressing a
        // system thread that is going away.
        record.tid = 0;
    }
    std::lock_guard<std::mutex> lock(record.own->mutex);
    record.exited = true;
    record.exitStatus = status;
    record.own->cond.notify_all();
}

// The calling thread's record. An adopted thread's record ends with the
// thread (through the thread_local's destructor).
struct CurrentHolder {
    std::shared_ptr<ThreadRecord> record;
    status_t pendingStatus = B_OK;

    ~CurrentHolder()
    {
        if (record && !record->spawned)
            finish(*record, pendingStatus);
    }
};

thread_local CurrentHolder tCurrent;

// Unwinding of a spawned thread's stack (its function returned, or
// exit_thread) passes here.
struct SpawnedExit {
    std::shared_ptr<ThreadRecord> record;
    ~SpawnedExit()
    {
        // The record is reset only after finish, because a hook may call current_thread(), which
        // would otherwise adopt this thread a second time under a new id.
        finish(*record, tCurrent.pendingStatus);
        tCurrent.record.reset();
    }
};

void* thread_entry(void* argument)
{
    std::shared_ptr<ThreadRecord> record;
    {
        // spawn_thread passes a heap-allocated shared_ptr, because a thread argument is a bare
        // pointer. Ownership ends here once pthread_create has succeeded.
        auto* handed = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
        record = std::move(*handed);
        delete handed;
    }
    tCurrent.record = record;
    // This status stands if the thread is killed before its function runs; a return value or
    // exit_thread replaces it.
    tCurrent.pendingStatus = B_INTERRUPTED;
    {
        // A priority set before this point was only stored, since tid was still 0. Publishing tid
        // and applying the priority under one lock leaves no gap in which a change could be
        // missed.
        std::lock_guard<std::mutex> lock(record->slot);
        record->tid = pid_t(syscall(SYS_gettid));
        apply_priority(record->tid, record->priority);
    }

    bool run;
    {
        std::unique_lock<std::mutex> lock(record->own->mutex);
        // The system thread exists from spawn_thread on, but stays here until it is resumed,
        // waited for or killed. A kill skips the function and still goes through finish.
        record->own->cond.wait(lock, [&] { return record->started || record->killRequested; });
        run = !record->killRequested;
    }
    SpawnedExit atExit{record};
    if (run) {
        set_state(*record, B_THREAD_RUNNING);
        tCurrent.pendingStatus = record->func(record->data);
    }
    return nullptr;
}

// Parks the calling thread while it is suspended. `lock` holds the record's
// own mutex.
void park(ThreadRecord& self, std::unique_lock<std::mutex>& lock, thread_state after)
{
    set_state(self, B_THREAD_SUSPENDED);
    // Waiting releases the own mutex, so resume_thread can take it to clear the request. A kill
    // ends the suspension too, since a parked thread could not exit otherwise.
    self.own->cond.wait(lock, [&] { return !self.suspendRequested || self.killRequested; });
    set_state(self, after);
}

} // namespace

namespace kernel_private
{

void copy_os_name(char (&to)[B_OS_NAME_LENGTH], const char* from)
{
    size_t length = from ? strlen(from) : 0;
    if (length > B_OS_NAME_LENGTH - 1) {
        // If a two-byte character begins at the last byte that fits, from[length] is its second
        // byte. The loop then steps back by one and the whole character is left out.
        length = B_OS_NAME_LENGTH - 1;
        // Never cut a UTF-8 sequence in two.
        while (length > 0 && (uint8(from[length]) & 0xC0) == 0x80)
            length--;
    }
    if (length > 0)
        memcpy(to, from, length);
    to[length] = '\0';
}

ThreadRecord& current_thread()
{
    // Spawned threads have their record set by thread_entry, so only a thread started by other
    // means gets here, on its first call. It is adopted as already started and running.
    if (!tCurrent.record) {
        auto record = std::make_shared<ThreadRecord>();
        record->pthread = pthread_self();
        record->started = true;
        record->state = B_THREAD_RUNNING;
        record->tid = pid_t(syscall(SYS_gettid));
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        copy_os_name(record->name, name);
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, record->tid);
        // The reverse of nice_for: with a base of 0, nice 5 gives priority 5, and nice_for(5)
        // gives 5 again.
        if (errno == 0)
            record->priority = B_NORMAL_PRIORITY + registry().baseNice - nice;
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        record->id = r.nextID++;
        r.threads[record->id] = record;
        tCurrent.record = record;
    }
    return *tCurrent.record;
}

bigtime_t deadline_for(uint32 flags, bigtime_t timeout)
{
    if (flags & B_ABSOLUTE_TIMEOUT)
        return timeout;
    if (flags & B_RELATIVE_TIMEOUT) {
        if (timeout <= 0)
            return system_time();
        bigtime_t now = system_time();
        // Comparing with the room left before infinity, instead of adding first, keeps a huge
        // timeout from overflowing; it becomes infinite.
        return timeout >= B_INFINITE_TIMEOUT - now ? B_INFINITE_TIMEOUT : now + timeout;
    }
    return B_INFINITE_TIMEOUT;
}

// The caller holds the mutex of `on` through `lock`, and holds it again on return whatever the
// result. ready() is called only under that mutex. A kill is checked first, then a suspension,
// then readiness, then the deadline.
status_t block(const std::shared_ptr<WaitObject>& on, std::unique_lock<std::mutex>& lock,
               const std::function<bool()>& ready, bigtime_t deadline, bool zeroTimeout,
               thread_state state)
{
    ThreadRecord& self = current_thread();
    // When the object is the thread's own, `lock` already holds the own mutex, and locking it
    // again would deadlock.
    bool onOwn = on == self.own;
    {
        std::lock_guard<std::mutex> slotLock(self.slot);
        self.waitingOn = on;
        self.state = state;
    }
    status_t result = B_OK;
    for (;;) {
        if (self.killRequested) {
            result = B_INTERRUPTED;
            break;
        }
        if (self.suspendRequested) {
            if (onOwn) {
                park(self, lock, state);
            } else {
                // The object's mutex is let go while parked, so a suspended thread does not hold
                // up others that use the object. Everything is checked afresh afterwards.
                lock.unlock();
                {
                    std::unique_lock<std::mutex> ownLock(self.own->mutex);
                    park(self, ownLock, state);
                }
                lock.lock();
            }
            continue;
        }
        // Tested before the deadline, so a call with no time left still succeeds when the
        // condition already holds.
        if (ready()) {
            result = B_OK;
            break;
        }
        if (deadline == B_INFINITE_TIMEOUT) {
            on->cond.wait(lock);
            continue;
        }
        bigtime_t now = system_time();
        if (now >= deadline) {
            result = zeroTimeout ? B_WOULD_BLOCK : B_TIMED_OUT;
            break;
        }
        on->cond.wait_for(lock, std::chrono::microseconds(deadline - now));
    }
    std::lock_guard<std::mutex> slotLock(self.slot);
    self.waitingOn.reset();
    self.state = B_THREAD_RUNNING;
    return result;
}

void wake_all_threads()
{
    // The records are copied out so that wake() can take their mutexes without the registry
    // locked. Each thread waiting in block() then evaluates its condition again and rereads
    // system_time() if it has a deadline.
    std::vector<std::shared_ptr<ThreadRecord>> all;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto& entry : r.threads)
            all.push_back(entry.second);
    }
    for (auto& record : all)
        wake(*record);
}

} // namespace kernel_private

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
    if (func == nullptr)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->spawned = true;
    record->func = func;
    record->data = data;
    // An out-of-range priority is pulled into range here, while set_thread_priority refuses it.
    record->priority = max_c<int32>(B_IDLE_PRIORITY, min_c<int32>(priority, B_REAL_TIME_PRIORITY));
    copy_os_name(record->name, name);

    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Registered before the thread is created, so its id can be looked up as soon as it runs;
        // a failed creation takes the entry out again.
        record->id = r.nextID++;
        r.threads[record->id] = record;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached, because waiters rely on exited and the record's condition, not on pthread_join.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* handed = new std::shared_ptr<ThreadRecord>(record);
    int error = pthread_create(&record->pthread, &attributes, thread_entry, handed);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete handed;
        std::lock_guard<std::mutex> lock(r.mutex);
        r.threads.erase(record->id);
        return B_NO_MORE_THREADS;
    }
    apply_name(record->pthread, record->name);
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> lock(record->own->mutex);
    if (record->exited)
        return B_BAD_THREAD_ID;
    // The first resume releases the thread from thread_entry; later ones only undo a suspension. A
    // thread that is neither new nor suspended gives an error.
    if (!record->started) {
        record->started = true;
        set_state(*record, B_THREAD_RUNNING);
    } else if (record->suspendRequested) {
        record->suspendRequested = false;
    } else {
        return B_BAD_THREAD_STATE;
    }
    record->own->cond.notify_all();
    return B_OK;
}

status_t suspend_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    ThreadRecord& self = current_thread();
    if (record.get() == &self) {
        self.suspendRequested = true;
        std::unique_lock<std::mutex> lock(self.own->mutex);
        park(self, lock, B_THREAD_RUNNING);
        return self.killRequested ? B_INTERRUPTED : B_OK;
    }
    {
        std::lock_guard<std::mutex> lock(record->own->mutex);
        if (record->exited)
            return B_BAD_THREAD_ID;
        if (!record->started)
            return B_OK; // not running yet: already suspended
        // This is only a request: the target parks itself when block() sees the flag, and wake()
        // makes a waiting target look.
        record->suspendRequested = true;
    }
    wake(*record);
    return B_OK;
}

bool kill_requested()
{
    return current_thread().killRequested;
}

void show_thread_waiting(bool waiting)
{
    set_state(current_thread(), waiting ? B_THREAD_WAITING : B_THREAD_RUNNING);
}

status_t kill_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record.get() == &current_thread())
        exit_thread(B_INTERRUPTED);
    {
        std::lock_guard<std::mutex> lock(record->own->mutex);
        if (record->exited)
            return B_BAD_THREAD_ID;
        record->killRequested = true;
    }
    wake(*record);
    // Not interruptible: the caller is about to release what the thread uses.
    std::unique_lock<std::mutex> lock(record->own->mutex);
    record->own->cond.wait(lock, [&] { return record->exited; });
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record.get() == &current_thread())
        return B_NOT_ALLOWED;
    std::unique_lock<std::mutex> lock(record->own->mutex);
    // Waiting for a thread that was never resumed starts it, as it could not end otherwise.
    if (!record->started) {
        record->started = true;
        set_state(*record, B_THREAD_RUNNING);
        record->own->cond.notify_all();
    }
    // Waiting through block() lets the waiter itself be killed or suspended, in contrast to
    // kill_thread.
    status_t result = block(
        record->own, lock, [&] { return record->exited; }, B_INFINITE_TIMEOUT, false,
        B_THREAD_WAITING);
    if (result != B_OK)
        return result;
    if (exitValue)
        *exitValue = record->exitStatus;
    return B_OK;
}

void exit_thread(status_t status)
{
    // Adopts a thread not yet known here, so that its holder has a record to finish with this
    // status.
    current_thread();
    tCurrent.pendingStatus = status;
    // A spawned thread unwinds to thread_entry, whose SpawnedExit finishes it;
    // an adopted one ends through its thread_local holder.
    pthread_exit(nullptr);
}

status_t rename_thread(thread_id thread, const char* newName)
{
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (newName == nullptr)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(record->slot);
    copy_os_name(record->name, newName);
    if (record->tid != 0)
        apply_name(record->pthread, record->name);
    return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
    if (newPriority < B_IDLE_PRIORITY || newPriority > B_REAL_TIME_PRIORITY)
        return B_BAD_VALUE;
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> lock(record->slot);
    // Success returns the previous priority rather than B_OK.
    int32 old = record->priority;
    record->priority = newPriority;
    apply_priority(record->tid, newPriority);
    return old;
}

status_t on_exit_thread(void (*hook)(void*), void* data)
{
    if (hook == nullptr)
        return B_BAD_VALUE;
    // No lock is needed: the list is touched only by its own thread, here and in finish.
    current_thread().exitHooks.emplace_back(hook, data);
    return B_OK;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<ThreadRecord> record = lookup(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    {
        std::lock_guard<std::mutex> lock(record->own->mutex);
        // An ended thread is refused although its record may still be kept for wait_for_thread.
        if (record->exited)
            return B_BAD_THREAD_ID;
    }
    std::lock_guard<std::mutex> lock(record->slot);
    *info = thread_info{};
    info->thread = record->id;
    info->team = getpid();
    memcpy(info->name, record->name, sizeof info->name);
    info->state = record->state;
    info->priority = record->priority;
    return B_OK;
}

thread_id find_thread(const char* name)
{
    if (name == nullptr)
        return current_thread().id;
    std::vector<std::shared_ptr<ThreadRecord>> all;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto& entry : r.threads)
            all.push_back(entry.second);
    }
    thread_id found = B_NAME_NOT_FOUND;
    for (auto& record : all) {
        {
            std::lock_guard<std::mutex> lock(record->own->mutex);
            if (record->exited)
                continue;
        }
        std::lock_guard<std::mutex> lock(record->slot);
        // The error code is negative, so found < 0 means no match yet. The map has no order, so
        // the lowest id is chosen: of 4 and 9 with the same name, 4 wins.
        if (strcmp(record->name, name) == 0 && (found < 0 || record->id < found))
            found = record->id;
    }
    return found;
}
