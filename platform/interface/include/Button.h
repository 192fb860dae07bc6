// A push button. A click (press and release inside), Space or Enter while it
// has the focus invokes it; value 1 draws it pressed. A default button is drawn
// with a dark ring and is what its window presses on Enter.
#pragma once

#include <Control.h>

class BButton : public BControl
{
public:
    // Takes ownership of `message`.
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    explicit BButton(BMessage* archive);
    ~BButton() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Makes this the window's default button (or stops being it). Works before
    // the button is attached too: the window learns of it on attachment.
    virtual void MakeDefault(bool isDefault);
    bool IsDefault() const { return fDefault; }

    // Text width plus padding, at least 50 wide; the height fits the font.
    // Drawn at once when called on the window's thread (or with the window
    // locked), so that a press made in code shows even while that thread
    // pauses before releasing it.
    void SetValue(int32 value) override;

    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    status_t Invoke(BMessage* message = nullptr) override;

private:
    bool fDefault = false;
};
