/*
 * Draws a push button and turns clicks, Enter and Space into an invocation. A click runs from
 * MouseDown() through MouseMoved() to MouseUp(), joined by the tracking flag, while Value() holds
 * the pressed look that Draw() reads. The default state is kept both in fDefault and in the
 * window's DefaultButton(), and the attach and detach hooks bring the two together when the button
 * enters or leaves a window.
 */
#include <Button.h>

#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Window.h>

namespace
{

constexpr rgb_color kFace = {236, 236, 236, 255};
constexpr rgb_color kFacePressed = {168, 168, 168, 255};
constexpr rgb_color kFaceDisabled = {226, 226, 226, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kShade = {196, 196, 196, 255};
constexpr rgb_color kDefaultRing = {64, 64, 64, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

// Width of the ring drawn around a default button.
constexpr float kDefaultInset = 2;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::BButton(BMessage* archive) : BControl(archive)
{
    bool isDefault = false;
    if (archive->FindBool("_default", &isDefault) == B_OK)
        fDefault = isDefault;
}

BButton::~BButton() = default;

BArchivable* BButton::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BButton"))
        return nullptr;
    return new BButton(archive);
}

// The flag is written only when set; on reading, a missing field leaves fDefault at its initial
// value.
status_t BButton::Archive(BMessage* archive, bool deep) const
{
    status_t status = BControl::Archive(archive, deep);
    if (status == B_OK && fDefault)
        status = archive->AddBool("_default", true);
    return status;
}

void BButton::MakeDefault(bool isDefault)
{
    if (isDefault == fDefault)
        return;
    // Set before the window is told, so that a call back in with the same value ends at the check
    // above.
    fDefault = isDefault;
    if (BWindow* window = Window()) {
        if (isDefault && window->DefaultButton() != this)
            window->SetDefaultButton(this);
        else if (!isDefault && window->DefaultButton() == this)
            window->SetDefaultButton(nullptr);
    }
    Invalidate();
}

void BButton::SetValue(int32 value)
{
    if (value == Value())
        return;
    // The change is drawn at once rather than with the next update. Without this, switching on and
    // straight off again, as KeyDown() does, would never show the button pressed.
    BControl::SetValue(value);
    if (Window() != nullptr && Window()->IsLocked())
        Window()->UpdateIfNeeded();
}

void BButton::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // Leaves 10 pixels either side of the label, with a minimum of 50: a label 25.3 wide gives 26
    // + 20 = 46, raised to 50.
    float w = std::ceil(StringWidth(Label())) + 20;
    if (w < 50)
        w = 50;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = textHeight + 10;
}

void BButton::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BButton::Draw(BRect)
{
    BRect r = Bounds();
    if (fDefault) {
        SetHighColor(kDefaultRing);
        // Two one-pixel outlines make up the ring, matching kDefaultInset. The ring lies inside
        // the bounds, so a default button's face is smaller.
        StrokeRect(r);
        StrokeRect(r.InsetByCopy(1, 1));
        r.InsetBy(kDefaultInset, kDefaultInset);
    }
    bool pressed = Value() != B_CONTROL_OFF;
    bool enabled = IsEnabled();

    SetHighColor(!enabled ? kFaceDisabled : pressed ? kFacePressed : kFace);
    FillRect(r);
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeRect(r);

    // A light edge on the top and left and a shade at the bottom and right;
    // swapped while pressed, so the face looks pushed in.
    BRect inner = r.InsetByCopy(1, 1);
    if (inner.IsValid() && enabled) {
        SetHighColor(pressed ? kShade : kShine);
        StrokeLine(inner.LeftBottom(), inner.LeftTop());
        StrokeLine(inner.LeftTop(), inner.RightTop());
        // Drawn second, so this colour takes the two corners that both pairs of lines share.
        SetHighColor(pressed ? kShine : kShade);
        StrokeLine(inner.RightTop(), inner.RightBottom());
        StrokeLine(inner.RightBottom(), inner.LeftBottom());
    }

    font_height fh;
    GetFontHeight(&fh);
    float textWidth = StringWidth(Label());
    // Width() is one less than the pixel count, hence the + 1. With r from 0 to 74 and text 35
    // wide, x is (75 - 35) / 2 = 20. The baseline is centred likewise: height 24, ascent 10 and
    // descent 3 give 15.5, floored to 15.
    float x = std::floor(r.left + (r.Width() + 1 - textWidth) / 2);
    float y = std::floor(r.top + (r.Height() + 1 + fh.ascent - fh.descent) / 2);
    SetLowColor(!enabled ? kFaceDisabled : pressed ? kFacePressed : kFace);
    SetHighColor(enabled ? kText : kTextDisabled);
    DrawString(Label(), BPoint(x, y));

    if (IsFocus() && enabled) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        StrokeLine(BPoint(x, y + 2), BPoint(x + textWidth, y + 2));
    }
}

void BButton::MouseDown(BPoint /*where*/)
{
    if (!IsEnabled())
        return;
    SetTracking(true);
    SetValue(B_CONTROL_ON);
    // Keeps moves and the release coming while the pointer is outside the button; otherwise
    // tracking might not end.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BButton::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (!IsTracking())
        return;
    // Sliding off releases the look without ending the click; sliding back presses it again.
    SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
    if (!IsTracking())
        return;
    // Tracking and the pressed look end first, so the button is already up when it invokes. A
    // release outside cancels the click.
    SetTracking(false);
    SetValue(B_CONTROL_OFF);
    if (Bounds().Contains(where))
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
        SetValue(B_CONTROL_ON);
        SetValue(B_CONTROL_OFF);
        Invoke();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // The button may have been made default before it had a window to tell, by MakeDefault() or
    // from an archive.
    if (fDefault && Window()->DefaultButton() != this)
        Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
    // The window must not go on pointing at a button that has left it.
    if (Window() != nullptr && Window()->DefaultButton() == this)
        Window()->SetDefaultButton(nullptr);
    BControl::DetachedFromWindow();
}

status_t BButton::Invoke(BMessage* message)
{
    return BControl::Invoke(message);
}

MORVALEN_REGISTER_ARCHIVABLE(BButton)
