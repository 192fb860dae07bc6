// TLanguageChangedFilter: hands the language-changed notice of a window to one
// of its views.
//
// The platform sends the language-changed notice (B_LANGUAGE_CHANGED) to each
// window, not to the views in it. A view that shows localised text adds one of
// these, aimed at itself, as a common filter of its window when it is
// attached; the filter sends the view a copy of every notice that passes, and
// the view looks its texts up again. The copy carries the boolean
// "LFSendFlag", so that when it passes the window's common filters on its way
// to the view it is not forwarded again: each view with a filter receives one
// copy per notice, however many views of the window installed filters.
//
// The filter runs on the window's thread; it belongs to the window, which
// deletes it.
#pragma once

#include <MessageFilter.h>
#include <Messenger.h>

// The boolean field that marks a forwarded copy.
inline constexpr char kLanguageChangedSendFlag[] = "LFSendFlag";

class TLanguageChangedFilter : public BMessageFilter
{
public:
    explicit TLanguageChangedFilter(const BMessenger& target);
    ~TLanguageChangedFilter() override;

    // Forwards a copy of a notice that is not itself a copy; always lets the
    // notice go on to its own target.
    filter_result Filter(BMessage* message, BHandler** target) override;

private:
    BMessenger fTarget;
};
