// BMessageQueue: the messages waiting for a looper, oldest first. Every
// operation locks the queue itself; Lock and Unlock let a caller hold it
// across several operations (for example to find and remove every queued
// message of some codes). The lock is recursive.
//
// The queue owns the messages in it. A message taken out with NextMessage or
// RemoveMessage belongs to the caller.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include <SupportDefs.h>

class BMessage;

namespace app_private
{
struct LooperPort;
}

class BMessageQueue
{
public:
    BMessageQueue();
    virtual ~BMessageQueue(); // deletes the messages still queued
    BMessageQueue(const BMessageQueue&) = delete;
    BMessageQueue& operator=(const BMessageQueue&) = delete;

    void AddMessage(BMessage* message);
    // Removes the message (if it is queued); the caller owns it afterwards.
    void RemoveMessage(BMessage* message);
    // Takes the oldest message out; null when empty.
    BMessage* NextMessage();

    // Look without taking: the index-th message, or the index-th message
    // with the code. Null when there is none. The pointer is valid while the
    // message stays queued (hold the lock to be sure of that).
    BMessage* FindMessage(int32 index) const;
    BMessage* FindMessage(uint32 what, int32 index = 0) const;
    // Removes and deletes every queued message with the code; returns how many.
    int32 RemoveMessages(uint32 what);

    int32 CountMessages() const;
    bool IsEmpty() const;

    bool Lock();
    void Unlock();

private:
    friend class BLooper;
    friend struct app_private::LooperPort;

    mutable std::recursive_mutex fLock;
    std::deque<BMessage*> fMessages;
};
