#include "app/VPMorvalenWindow.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include <cstring>

TKeyDownFilter::TKeyDownFilter(BView* viewer)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fViewer(viewer)
{
}

filter_result TKeyDownFilter::Filter(BMessage* message, BHandler**)
{
    // Command as the key message records it: the window decides by the same
    // field that the key is a shortcut and not the view's, so the two never
    // disagree about a press.
    int32 held = 0;
    if (message->FindInt32("modifiers", &held) != B_OK)
        held = static_cast<int32>(modifiers());
    if (!fViewer->IsFocus() || (held & B_COMMAND_KEY) == 0)
        return B_DISPATCH_MESSAGE;
    int32 raw = 0;
    if (message->FindInt32("raw_char", &raw) != B_OK)
        return B_DISPATCH_MESSAGE;
    switch (raw) {
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
    case B_DOWN_ARROW: {
        const char* bytes = "";
        message->FindString("bytes", &bytes);
        fViewer->KeyDown(bytes, static_cast<int32>(strlen(bytes)));
        break;
    }
    default:
        break;
    }
    return B_DISPATCH_MESSAGE;
}
