// The message-and-target pair that controls and menu items share.
//
// An invoker owns its message (SetMessage deletes the previous one) and sends a
// copy of it to its target on Invoke(). The target is kept as a messenger, so
// that a target that has gone away makes Invoke() fail quietly instead of
// touching freed memory. Until a target is set, Invoke() has nowhere to send
// and returns B_BAD_VALUE; controls and menu items fill in their window as the
// default target when they are attached.
#pragma once

#include <Message.h>
#include <Messenger.h>

class BHandler;
class BLooper;

class BInvoker
{
public:
    BInvoker();
    // Takes ownership of `message` (may be null).
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    virtual ~BInvoker();
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Takes ownership of `message` and deletes the previous one.
    virtual status_t SetMessage(BMessage* message);
    // Still owned by the invoker.
    BMessage* Message() const { return fMessage; }
    // The stored message's code, 0 without a message.
    uint32 Command() const;

    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    bool IsTargetLocal() const;
    // The target handler of this process, or null. The pointer is only valid
    // while the target lives; prefer Messenger() to reach it.
    BHandler* Target(BLooper** looper = nullptr) const;
    BMessenger Messenger() const { return fMessenger; }
    // True once SetTarget() has been called with something (even an invalid one).
    bool HasExplicitTarget() const { return fTargetSet; }

    void SetTimeout(bigtime_t timeout) { fTimeout = timeout; }
    bigtime_t Timeout() const { return fTimeout; }

    // Sends a copy of `message`, or of the stored message when null, to the
    // target. B_BAD_VALUE without a message, otherwise the send's status.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    BMessage* fMessage = nullptr;
    BMessenger fMessenger;
    bool fTargetSet = false;
    bigtime_t fTimeout = B_INFINITE_TIMEOUT;
};
