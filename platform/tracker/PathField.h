// A one-line field in which the user types a path: a framed view holding a
// text view that never wraps and scrolls sideways to keep the caret in
// sight. Enter posts the field's message to its window; Escape and Tab go on
// to the parent views.
#pragma once

#include <View.h>

class BMessage;
class BTextView;

namespace BPrivate
{

class PathField : public BView
{
public:
    // Takes ownership of `enterMessage`.
    PathField(BRect frame, const char* name, BMessage* enterMessage, uint32 resizingMode);
    ~PathField() override;

    // Replaces the text and puts the caret at its end.
    void SetText(const char* text);
    const char* Text() const;
    BTextView* TextView() const { return fText; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MakeFocus(bool focus = true) override;

    // Posts a copy of the message to the window (called for Enter).
    void Entered();

private:
    BTextView* fText;
    BMessage* fMessage;
};

} // namespace BPrivate
