// TKeyDownFilter: brings Command (Ctrl) combinations of the navigation keys to
// the viewer.
//
// The platform's window treats every key pressed with Command as a menu
// shortcut and never hands it to the focus view. The navigation keys with
// Command have no menu shortcut, so this filter, a common filter of the main
// window, calls the viewer's KeyDown for them itself; the window then finds no
// shortcut and drops the key. Each such press thus acts exactly once. Keys
// without Command go on to the viewer's KeyDown through the ordinary dispatch
// and are not touched here.
//
// Runs on the window's thread, before the message is dispatched.
#pragma once

#include <MessageFilter.h>

class BView;

class TKeyDownFilter : public BMessageFilter
{
public:
    // The viewer is not owned; it is a view of the window the filter is in.
    explicit TKeyDownFilter(BView* viewer);

    // Always B_DISPATCH_MESSAGE.
    filter_result Filter(BMessage* message, BHandler** target) override;

private:
    BView* fViewer;
};
