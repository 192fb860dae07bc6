#include "toolkit/ShortCutFilter.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>

TShortCutFilter::TShortCutFilter(BHandler* target)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fTarget(target)
{
}

TShortCutFilter::~TShortCutFilter() = default;

filter_result TShortCutFilter::Filter(BMessage* message, BHandler** target)
{
    int32 mods = 0;
    int32 rawChar = 0;
    message->FindInt32("modifiers", &mods);
    message->FindInt32("raw_char", &rawChar);
    if ((mods & B_CONTROL_KEY) != 0 || rawChar == B_ESCAPE || rawChar == B_ENTER ||
        rawChar == B_FUNCTION_KEY) {
        BHandler* handler = fTarget != nullptr ? fTarget : static_cast<BHandler*>(Looper());
        if (handler != nullptr)
            *target = handler;
    }
    return B_DISPATCH_MESSAGE;
}
