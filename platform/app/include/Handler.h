// BHandler: something that receives messages. A handler belongs to at most
// one looper at a time (AddHandler); its messages are dispatched on that
// looper's thread with the looper locked. A messenger names a handler by a
// token that stays unique for the life of the process, so a message sent to
// a handler that has meanwhile been removed or deleted is dropped, never
// delivered to the wrong object.
#pragma once

#include <string>
#include <vector>

#include <Archivable.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;
class BMessageFilter;

class BHandler : public BArchivable
{
public:
    explicit BHandler(const char* name = nullptr);
    // Takes the name from "_name".
    explicit BHandler(BMessage* archive);
    // Deletes its filters, and leaves its looper if it is still in one (the
    // looper must be locked then).
    ~BHandler() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* into, bool deep = true) const override;

    // The default passes the message to the next handler; without one, it
    // does nothing (the message is deleted after dispatch).
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper; }
    void SetName(const char* name);
    const char* Name() const; // null when it has none
    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const { return fNextHandler; }

    // Filters applied to messages for this handler (after the looper's common
    // filters). The handler owns them; adding needs the looper locked.
    virtual void AddFilter(BMessageFilter* filter);
    virtual bool RemoveFilter(BMessageFilter* filter); // the caller owns it again
    const std::vector<BMessageFilter*>& FilterList() const { return fFilters; }

    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

    // The handler's token, unique in this process; messengers carry it.
    int32 Token() const { return fToken; }

private:
    friend class BLooper;

    void SetLooper(BLooper* looper);

    int32 fToken;
    std::string fName;
    bool fHasName = false;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
    std::vector<BMessageFilter*> fFilters;
};
