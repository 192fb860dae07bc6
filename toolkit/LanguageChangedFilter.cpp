#include "toolkit/LanguageChangedFilter.h"

#include <AppDefs.h>
#include <Message.h>

TLanguageChangedFilter::TLanguageChangedFilter(const BMessenger& target)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_LANGUAGE_CHANGED), fTarget(target)
{
}

TLanguageChangedFilter::~TLanguageChangedFilter() = default;

filter_result TLanguageChangedFilter::Filter(BMessage* message, BHandler** /*target*/)
{
    bool forwarded = false;
    if (message->FindBool(kLanguageChangedSendFlag, &forwarded) != B_OK) {
        BMessage copy(*message);
        copy.AddBool(kLanguageChangedSendFlag, true);
        fTarget.SendMessage(&copy, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
    }
    return B_DISPATCH_MESSAGE;
}
