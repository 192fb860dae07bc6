// A round button with a label beside it, one of a group: the radio buttons
// that share a parent view. Turning one on (a click, Space while it has the
// focus, or SetValue(B_CONTROL_ON)) turns every other radio button of the same
// parent off; a radio button is never turned off by a click. A click that
// turns it on invokes it. The focus is shown as a line under the label.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color" and the control's "_label" string, "_val" int32 (0 off,
// 1 on), "_msg" message, "_disable" bool): none of its own.
#pragma once

#include <Control.h>

class BRadioButton : public BControl
{
public:
    // Takes ownership of `message`.
    BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    explicit BRadioButton(BMessage* archive);
    ~BRadioButton() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Turning on turns the siblings off.
    void SetValue(int32 value) override;

    // Circle, gap and label text width; the height fits the font.
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;

private:
    bool fPressedInside = false;
};
