// BMessenger: an address to which messages can be sent from any thread: a
// handler (or the preferred handler) of a looper of this process, or another
// running application of this platform and user (reached through the roster).
//
// A messenger holds no pointer: it names its looper and handler by token, so
// sending through a messenger whose looper has quit, or through an invalid
// (default) messenger, does no harm and fails with B_BAD_PORT_ID. A message
// for a handler that has left its looper is dropped by the looper.
#pragma once

#include <OS.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger
{
public:
    BMessenger() = default;
    // The handler (which must be in a looper), or with handler null the
    // preferred handler of looper. *result: B_OK, B_BAD_VALUE (both null) or
    // B_MISMATCHED_VALUES (no looper, or not the handler's looper).
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
               status_t* result = nullptr);
    // The running application with the signature (of that team, unless
    // team is -1). This process itself is reached locally (be_app).
    // *result: B_OK or B_BAD_VALUE (no such application).
    BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);

    // Sending copies the message. replyTo is where replies go (the
    // application when null). Sends to this process wait at most timeout
    // microseconds while the target's queue is full (B_TIMED_OUT, or
    // B_WOULD_BLOCK for 0); sends to another application are flattened,
    // leave out pointers, carry no return address, and wait at most timeout
    // to be written.
    status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
                         bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    status_t SendMessage(BMessage* message, BMessenger replyTo,
                         bigtime_t timeout = B_INFINITE_TIMEOUT) const;

    // True while the target looper (or application) exists.
    bool IsValid() const;
    bool IsTargetLocal() const;
    // The target handler (null for the preferred handler) and its looper;
    // both null when the target is gone or remote. The pointers are only as
    // good as the caller's knowledge that the objects live on.
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;
    team_id Team() const { return fTeam; }

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }
    bool operator<(const BMessenger& other) const;

    // A messenger for the tokens of a looper and handler of this process
    // (handler -1: the preferred handler). Used by the kit's return addresses.
    static BMessenger FromTokens(int32 looperToken, int32 handlerToken);

private:
    friend class BRoster;

    int32 fLooperToken = -1;  // -1: no looper of this process
    int32 fHandlerToken = -1; // -1: the preferred handler
    team_id fTeam = -1;       // -1: invalid
};
