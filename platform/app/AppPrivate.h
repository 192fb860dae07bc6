// What the classes of the app kit share and nothing else uses: the
// process-wide table of loopers and handlers by token, and a looper's port
// (its queue with a capacity and the waiting that goes with it).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <MessageQueue.h>
#include <OS.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// Sets the delivery data of a message that came from another process.
struct MessageRouting {
    static void MarkRemote(BMessage* message);
};

namespace app_private
{

// A looper's incoming queue. Senders keep it alive through a shared pointer,
// so a send that races with the looper's end finds it closed instead of
// freed.
struct LooperPort {
    explicit LooperPort(int32 queueCapacity) : capacity(queueCapacity) {}

    // Queues the message (taking it) unless the port is closed. Waits while
    // the queue holds capacity messages, at most timeout microseconds;
    // ignoreCapacity never waits (a looper posting to itself must not block).
    // On failure the message is deleted: B_BAD_PORT_ID when closed,
    // B_WOULD_BLOCK (zero timeout) or B_TIMED_OUT when full.
    status_t Post(BMessage* message, bigtime_t timeout, bool ignoreCapacity);
    // Waits until a message is queued; false once the port is closed or
    // stopped. The message stays queued (the looper takes it with Take once
    // it holds its lock, so that whoever holds the lock sees every message
    // not yet handled).
    bool WaitForMessage();
    // The oldest message, taken out; null when none (or stopped).
    BMessage* Take();
    // Makes Next return null (until Resume) without closing the port.
    void Stop();
    bool Stopped() const;
    // Refuses further posts; what is queued stays for the looper's owner
    // to look through (a window's views free what their messages carry)
    // until Close.
    void Refuse();
    // Refuses further posts and deletes what is queued.
    void Close();

    BMessageQueue queue;
    std::condition_variable_any changed; // used with queue.fLock
    const int32 capacity;
    bool closed = false;
    bool stopped = false;

    // The looper's lock. It lives here, beside the queue, so that a thread
    // that reaches the looper through a messenger can lock it safely even
    // if the looper is deleted meanwhile: a looper is closed while locked
    // before it is deleted, so whoever holds the lock and sees the port open
    // knows the looper is alive.
    status_t Lock(bigtime_t timeout);
    void Unlock();
    int32 UnlockFully();
    bool IsClosed() const;

    mutable std::mutex lockMutex;
    std::condition_variable lockFree;
    thread_id owner = -1;
    int32 ownerCount = 0;
};

// The kernel id of the calling thread, cached per thread.
thread_id current_thread_id();

int32 new_token();

void register_handler(BHandler* handler);
void unregister_handler(BHandler* handler);
// The handler with the token, or null. Only as good as the caller's knowledge
// that the handler lives on.
BHandler* handler_for(int32 token);

void register_looper(BLooper* looper, std::shared_ptr<LooperPort> port);
void unregister_looper(BLooper* looper);
// The port of the looper with the token (null when it is gone), and the
// looper itself in *looper when asked.
std::shared_ptr<LooperPort> port_for(int32 looperToken, BLooper** looper = nullptr);
// The token of the looper that runs on the thread, or -1.
int32 looper_token_for_thread(thread_id thread);
void set_looper_thread(BLooper* looper, thread_id thread);

// The roster's side of an application: its socket, its description file and
// the thread that turns what arrives into remote messages for it.
struct RosterLink;
RosterLink* start_roster_link(BLooper* application, const char* signature, uint32 flags);
void stop_roster_link(RosterLink* link);

// Sending to another application (flattened, without pointers).
status_t send_to_team(team_id team, const BMessage* message, bigtime_t timeout);
bool team_is_running(team_id team);
// The oldest running application with the signature (of that team unless it
// is -1), or -1.
team_id team_for_signature(const char* signature, team_id team);

} // namespace app_private
