/*
 * Tests a message against a filter's stored criteria and passes it to the filter's code. The two
 * steps are separate: Run does not check the criteria, so a caller must ask Matches first.
 */
#include <MessageFilter.h>

#include <Message.h>

BMessageFilter::BMessageFilter(uint32 what, filter_hook func)
    : fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE), fWhat(what), fAnyCommand(false), fHook(func)
{
}

// The zero in fWhat is only a filler; fAnyCommand tells this filter apart from one that wants
// command 0.
BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook func)
    : fDelivery(delivery), fSource(source), fWhat(0), fAnyCommand(true), fHook(func)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                               filter_hook func)
    : fDelivery(delivery), fSource(source), fWhat(what), fAnyCommand(false), fHook(func)
{
}

BMessageFilter::BMessageFilter(const BMessageFilter& other)
    : fDelivery(other.fDelivery), fSource(other.fSource), fWhat(other.fWhat),
      fAnyCommand(other.fAnyCommand), fHook(other.fHook), fLooper(nullptr)
{
}

// fLooper is left alone, so the assigned filter keeps its own attachment while taking over the
// criteria and hook.
BMessageFilter& BMessageFilter::operator=(const BMessageFilter& other)
{
    fDelivery = other.fDelivery;
    fSource = other.fSource;
    fWhat = other.fWhat;
    fAnyCommand = other.fAnyCommand;
    fHook = other.fHook;
    return *this;
}

BMessageFilter::~BMessageFilter() = default;

filter_result BMessageFilter::Filter(BMessage*, BHandler**)
{
    return B_DISPATCH_MESSAGE;
}

bool BMessageFilter::Matches(const BMessage* message) const
{
    if (message == nullptr)
        return false;
    if (!fAnyCommand && message->what != fWhat)
        return false;
    // B_ANY_DELIVERY equals neither constant tested here, so it passes both delivery checks;
    // B_ANY_SOURCE does likewise below.
    if (fDelivery == B_DROPPED_DELIVERY && !message->WasDropped())
        return false;
    if (fDelivery == B_PROGRAMMED_DELIVERY && message->WasDropped())
        return false;
    if (fSource == B_REMOTE_SOURCE && !message->IsSourceRemote())
        return false;
    if (fSource == B_LOCAL_SOURCE && message->IsSourceRemote())
        return false;
    return true;
}

filter_result BMessageFilter::Run(BMessage* message, BHandler** target)
{
    // A hook takes precedence: with one set, a subclass's Filter override is not called from here.
    return fHook != nullptr ? fHook(message, target, this) : Filter(message, target);
}
