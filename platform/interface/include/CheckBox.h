// A box with a tick and a label beside it. A click, or Space while it has the
// focus, turns it on or off and invokes it; the focus is shown as a line under
// the label.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color" and the control's "_label" string, "_val" int32 (0 off,
// 1 on), "_msg" message, "_disable" bool): none of its own.
#pragma once

#include <Control.h>

class BCheckBox : public BControl
{
public:
    // Takes ownership of `message`.
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    explicit BCheckBox(BMessage* archive);
    ~BCheckBox() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Box, gap and label text width; the height fits the font.
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    bool fPressedInside = false;
};
