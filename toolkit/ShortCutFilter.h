// TShortCutFilter: sends the keys that drive a dialog to a handler other than
// the focus view.
//
// A key pressed with the Control modifier (Alt on a PC keyboard), Escape,
// Enter and the function keys are re-addressed to the target handler, or to
// the window the filter belongs to when the target is null; every other key
// goes on to the focus view, so typing into a text field is not affected.
// The message is always dispatched.
//
// The filter runs on the window's thread; it belongs to the window, which
// deletes it.
#pragma once

#include <MessageFilter.h>

class TShortCutFilter : public BMessageFilter
{
public:
    // target may be null (the filter's own window); it is not owned.
    explicit TShortCutFilter(BHandler* target);
    ~TShortCutFilter() override;

    filter_result Filter(BMessage* message, BHandler** target) override;

private:
    BHandler* fTarget;
};
