// The one-line field in which the user types a path: a text field with
// everything a text field does (selection by keys and mouse, the
// clipboard). Enter posts the field's message to its window; leaving the
// field acts on nothing, so that a half-typed path is never opened by
// clicking elsewhere. Escape and Tab go on to the parent views.
#pragma once

#include <TextControl.h>

namespace BPrivate
{

class PathField : public BTextControl
{
public:
    // Takes ownership of `enterMessage`.
    PathField(BRect frame, const char* name, BMessage* enterMessage, uint32 resizingMode);
    ~PathField() override;

    // Replaces the text and puts the caret at its end.
    void SetText(const char* text) override;
    // Coming in by the keyboard (Tab, or a path begun in the list) goes on
    // at the end of the path rather than selecting it.
    void MakeFocus(bool focus = true) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    BMessage* fEnterMessage;
};

} // namespace BPrivate
