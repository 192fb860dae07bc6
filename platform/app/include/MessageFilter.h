// BMessageFilter: looks at messages before they are dispatched. A looper
// applies its common filters to every message it takes from its queue, then
// the filters of the target handler. A filter applies to a message when the
// command matches (or it filters any command), the delivery matches (dropped
// or programmed) and the source matches (another process or this one).
//
// A filter with a hook function calls the hook; otherwise the virtual Filter.
// Either may change *target to another handler of the same looper (whose own
// filters then apply too) and returns B_DISPATCH_MESSAGE to let the message go
// on, or B_SKIP_MESSAGE to drop it (the looper deletes it).
//
// Filters run on the looper's thread with the looper locked. A filter belongs
// to the looper or handler it was added to, which deletes it.
#pragma once

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result {
    B_SKIP_MESSAGE,
    B_DISPATCH_MESSAGE,
};

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

enum message_delivery {
    B_ANY_DELIVERY,
    B_DROPPED_DELIVERY,
    B_PROGRAMMED_DELIVERY,
};

enum message_source {
    B_ANY_SOURCE,
    B_REMOTE_SOURCE,
    B_LOCAL_SOURCE,
};

class BMessageFilter
{
public:
    explicit BMessageFilter(uint32 what, filter_hook func = nullptr);
    BMessageFilter(message_delivery delivery, message_source source, filter_hook func = nullptr);
    BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                   filter_hook func = nullptr);
    // A copy is not attached to any looper.
    BMessageFilter(const BMessageFilter& other);
    BMessageFilter& operator=(const BMessageFilter& other);
    virtual ~BMessageFilter();

    virtual filter_result Filter(BMessage* message, BHandler** target);

    message_delivery MessageDelivery() const { return fDelivery; }
    message_source MessageSource() const { return fSource; }
    uint32 Command() const { return fWhat; }
    bool FiltersAnyCommand() const { return fAnyCommand; }
    BLooper* Looper() const { return fLooper; }
    filter_hook FilterFunction() const { return fHook; }

    // Whether the filter applies to the message (command, delivery, source).
    bool Matches(const BMessage* message) const;

private:
    friend class BLooper;
    friend class BHandler;

    // Runs the hook or Filter.
    filter_result Run(BMessage* message, BHandler** target);
    void SetLooper(BLooper* looper) { fLooper = looper; }

    message_delivery fDelivery;
    message_source fSource;
    uint32 fWhat;
    bool fAnyCommand;
    filter_hook fHook;
    BLooper* fLooper = nullptr;
};
