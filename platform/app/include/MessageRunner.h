// BMessageRunner: sends a copy of a message to a target after each interval,
// count times (count -1: until the runner is deleted). The sends come from one
// timer thread shared by every runner of the process, which measures time
// with system_time().
//
// Deleting the runner cancels what is still to come: once the destructor has
// returned, no further copy is sent (a send already under way is waited for).
// A runner whose target has gone stops by itself.
#pragma once

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BMessageRunner
{
public:
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
                   BMessenger replyTo);
    virtual ~BMessageRunner();
    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

    // B_OK while scheduled; B_BAD_VALUE for a null message, a negative
    // interval or a count of 0; B_ERROR once it has sent its last copy.
    status_t InitCheck() const;
    // The next send comes interval microseconds from now.
    status_t SetInterval(bigtime_t interval);
    status_t SetCount(int32 count);
    // The interval and the copies still to send.
    status_t GetInfo(bigtime_t* interval, int32* count) const;

    // A runner without an object: sends count copies (count must be > 0).
    static status_t StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
                                 int32 count);

private:
    void Start(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
               BMessenger replyTo);

    int32 fToken = -1;
    status_t fInitStatus = B_NO_INIT;
};
