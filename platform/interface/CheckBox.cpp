/*
 * Draws a square box with a label beside it, and flips the control's value between on and off when
 * a mouse press ends inside the view. MouseDown starts tracking, MouseMoved keeps fPressedInside
 * in step with the pointer, and MouseUp ends tracking before it changes the value and calls
 * Invoke. Draw reads that state afresh each time, so a handler that changes it has to call
 * Invalidate. Keys and archiving go on to BControl.
 */
#include <CheckBox.h>

#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>

namespace
{

constexpr rgb_color kBoxFace = {255, 255, 255, 255};
constexpr rgb_color kBoxFacePressed = {200, 200, 200, 255};
constexpr rgb_color kBoxFaceDisabled = {232, 232, 232, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kTick = {32, 32, 32, 255};
constexpr rgb_color kTickDisabled = {150, 150, 150, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

// The box's side and the gap between it and the label.
constexpr float kBoxSize = 12;
// Draw and GetPreferredSize both build on these two sizes; a gap changed in one place alone would
// cut off the label.
constexpr float kGap = 6;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::BCheckBox(BMessage* archive) : BControl(archive) {}

BCheckBox::~BCheckBox() = default;

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BCheckBox"))
        return nullptr;
    return new BCheckBox(archive);
}

status_t BCheckBox::Archive(BMessage* archive, bool deep) const
{
    return BControl::Archive(archive, deep);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // Draw starts the label at left + 18, so a label 40.3 wide asks for 12 + 6 + 41 + 2 = 61.
    // Either pointer may be null.
    if (width != nullptr)
        *width = kBoxSize + kGap + std::ceil(StringWidth(Label())) + 2;
    if (height != nullptr)
        *height = std::max(textHeight, kBoxSize) + 3;
}

void BCheckBox::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    // The height only grows: a taller view keeps its height, and Draw centres the box in it.
    ResizeTo(width, std::max(height, Bounds().Height()));
}

void BCheckBox::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    // Height() is one less than the number of pixel rows, hence the + 1. With top 0 and Height()
    // 17 the box starts at (18 - 12) / 2 = 3 and covers rows 3 to 14.
    float top = std::floor(bounds.top + (bounds.Height() + 1 - kBoxSize) / 2);
    BRect box(bounds.left + 1, top, bounds.left + kBoxSize, top + kBoxSize - 1);

    SetHighColor(!enabled                         ? kBoxFaceDisabled
                 : IsTracking() && fPressedInside ? kBoxFacePressed
                                                  : kBoxFace);
    FillRect(box);
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeRect(box);
    if (Value() != B_CONTROL_OFF) {
        // A tick of two strokes, two pixels thick.
        SetHighColor(enabled ? kTick : kTickDisabled);
        SetPenSize(2);
        BPoint a(box.left + 2.5f, box.top + kBoxSize / 2);
        BPoint b(box.left + kBoxSize / 2 - 1, box.bottom - 2.5f);
        BPoint c(box.right - 2, box.top + 2.5f);
        StrokeLine(a, b);
        StrokeLine(b, c);
        // The focus mark below uses the same pen and must be one pixel thick.
        SetPenSize(1);
    }

    font_height fh;
    GetFontHeight(&fh);
    float x = box.right + kGap;
    float y = std::floor(bounds.top + (bounds.Height() + 1 + fh.ascent - fh.descent) / 2);
    SetHighColor(enabled ? kText : kTextDisabled);
    DrawString(Label(), BPoint(x, y));
    if (IsFocus() && enabled) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        float width = StringWidth(Label());
        if (width < 1) {
            // Without a label the box itself carries the mark.
            StrokeRect(box.InsetByCopy(-2, -2));
        } else {
            StrokeLine(BPoint(x, y + 2), BPoint(x + width, y + 2));
        }
    }
}

void BCheckBox::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    SetTracking(true);
    fPressedInside = true;
    Invalidate();
    // Without the mask a release outside the view would not arrive here, and tracking would go on.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!IsTracking())
        return;
    bool inside = Bounds().Contains(where);
    if (inside != fPressedInside) {
        fPressedInside = inside;
        Invalidate();
    }
}

void BCheckBox::MouseUp(BPoint where)
{
    if (!IsTracking())
        return;
    SetTracking(false);
    fPressedInside = false;
    Invalidate();
    if (Bounds().Contains(where)) {
        // Anything but off counts as on. The value changes before Invoke, so whoever is notified
        // can already read the new one.
        SetValue(Value() != B_CONTROL_OFF ? B_CONTROL_OFF : B_CONTROL_ON);
        Invoke();
    }
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
    BControl::KeyDown(bytes, numBytes);
}

MORVALEN_REGISTER_ARCHIVABLE(BCheckBox)
