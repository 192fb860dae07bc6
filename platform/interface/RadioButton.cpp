/*
 * Draws and runs a round on/off button that shares one choice among the radio buttons of the same
 * parent: turning one on turns its siblings off. A click or the space key ends in
 * SetValue(B_CONTROL_ON) and then Invoke(), and does so just when the button was off, so choosing
 * the current button again sends nothing. The tracking flag and fPressedInside carry a press from
 * MouseDown through MouseMoved to MouseUp, and Draw reads both to pick the pressed face.
 */
#include <RadioButton.h>

#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>

namespace
{

constexpr rgb_color kFace = {255, 255, 255, 255};
constexpr rgb_color kFacePressed = {200, 200, 200, 255};
constexpr rgb_color kFaceDisabled = {232, 232, 232, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kDot = {32, 32, 32, 255};
constexpr rgb_color kDotDisabled = {150, 150, 150, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

constexpr float kCircleSize = 12;
constexpr float kGap = 6;

} // namespace

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::BRadioButton(BMessage* archive) : BControl(archive) {}

BRadioButton::~BRadioButton() = default;

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BRadioButton"))
        return nullptr;
    return new BRadioButton(archive);
}

status_t BRadioButton::Archive(BMessage* archive, bool deep) const
{
    return BControl::Archive(archive, deep);
}

void BRadioButton::SetValue(int32 value)
{
    // Any nonzero value counts as on, so 5 is stored as B_CONTROL_ON.
    if (value != B_CONTROL_OFF)
        value = B_CONTROL_ON;
    BControl::SetValue(value);
    if (value == B_CONTROL_OFF || Parent() == nullptr)
        return;
    for (int32 i = 0; i < Parent()->CountChildren(); i++) {
        auto* other = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
        // The qualified call goes straight to BControl, so a SetValue override in a subclass does
        // not run for the sibling being switched off.
        if (other != nullptr && other != this && other->Value() != B_CONTROL_OFF)
            other->BControl::SetValue(B_CONTROL_OFF);
    }
}

void BRadioButton::AttachedToWindow()
{
    // A value set before the button had a parent could not reach any siblings, so an on button
    // sets itself again here.
    BControl::AttachedToWindow();
    // A group made with more than one button on keeps the first one on.
    if (Value() != B_CONTROL_OFF)
        SetValue(B_CONTROL_ON);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // A label 40.3 wide gives 12 + 6 + 41 + 2 = 61.
    if (width != nullptr)
        *width = kCircleSize + kGap + std::ceil(StringWidth(Label())) + 2;
    if (height != nullptr)
        *height = std::max(textHeight, kCircleSize) + 3;
}

void BRadioButton::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    // A button already taller than its preferred height keeps that height.
    ResizeTo(width, std::max(height, Bounds().Height()));
}

void BRadioButton::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    // BRect edges are inclusive, hence the + 1: a Height() of 17 is 18 rows, so the circle starts
    // (18 - 12) / 2 = 3 rows down and covers rows 3 to 14.
    float top = std::floor(bounds.top + (bounds.Height() + 1 - kCircleSize) / 2);
    BRect circle(bounds.left + 1, top, bounds.left + kCircleSize, top + kCircleSize - 1);

    SetHighColor(!enabled ? kFaceDisabled : IsTracking() && fPressedInside ? kFacePressed : kFace);
    FillEllipse(circle);
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeEllipse(circle);
    if (Value() != B_CONTROL_OFF) {
        SetHighColor(enabled ? kDot : kDotDisabled);
        FillEllipse(circle.InsetByCopy(3, 3));
    }

    font_height fh;
    GetFontHeight(&fh);
    float x = circle.right + kGap;
    float y = std::floor(bounds.top + (bounds.Height() + 1 + fh.ascent - fh.descent) / 2);
    SetHighColor(enabled ? kText : kTextDisabled);
    DrawString(Label(), BPoint(x, y));
    if (IsFocus() && enabled) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        float width = StringWidth(Label());
        // Without a visible label there is nothing to underline, so the focus mark becomes a ring
        // around the circle.
        if (width < 1)
            StrokeEllipse(circle.InsetByCopy(-2, -2));
        else
            StrokeLine(BPoint(x, y + 2), BPoint(x + width, y + 2));
    }
}

void BRadioButton::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    SetTracking(true);
    fPressedInside = true;
    Invalidate();
    // Keeps moves and the release coming while the pointer is outside the view; without it a press
    // dragged off the button might not end.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!IsTracking())
        return;
    bool inside = Bounds().Contains(where);
    if (inside != fPressedInside) {
        fPressedInside = inside;
        Invalidate();
    }
}

void BRadioButton::MouseUp(BPoint where)
{
    if (!IsTracking())
        return;
    SetTracking(false);
    fPressedInside = false;
    Invalidate();
    if (Bounds().Contains(where) && Value() == B_CONTROL_OFF) {
        SetValue(B_CONTROL_ON);
        Invoke();
    }
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
    if (IsEnabled() && numBytes == 1 && bytes[0] == B_SPACE) {
        if (Value() == B_CONTROL_OFF) {
            SetValue(B_CONTROL_ON);
            Invoke();
        }
        return;
    }
    // Goes to BView, past BControl's own key handling. A disabled button passes the space key on
    // this way too.
    BView::KeyDown(bytes, numBytes);
}

MORVALEN_REGISTER_ARCHIVABLE(BRadioButton)
