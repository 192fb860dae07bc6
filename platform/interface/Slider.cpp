/*
 * Draws and runs a slider that picks an integer between two limits. BarFrame derives the bar from
 * the view's bounds and font, ThumbFrame turns the value into a place on it, and ValueForPoint
 * goes the other way; drawing and mouse handling share them, so what is seen and what is hit
 * agree. Mouse and keyboard changes pass through UserValue, which clamps them and tells whether
 * the value moved; SendModification then reports the change, and Invoke reports the finished
 * choice. A drag lives in fDragging and fGrab from MouseDown to MouseUp. The state can also be
 * saved to a BMessage and rebuilt from it.
 */
#include <Slider.h>

#include <algorithm>
#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Window.h>

namespace
{

constexpr rgb_color kBarFill = {96, 128, 192, 255};
constexpr rgb_color kBarEmpty = {255, 255, 255, 255};
constexpr rgb_color kBarDisabled = {232, 232, 232, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kThumb = {236, 236, 236, 255};
constexpr rgb_color kThumbDisabled = {226, 226, 226, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kShade = {176, 176, 176, 255};
constexpr rgb_color kHash = {128, 128, 128, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

// The bar's ends keep this far from the sides, so the thumb fits at a limit.
constexpr float kSideInset = 7;
constexpr float kBarHeight = 6;
// An odd width leaves a middle column: ThumbFrame puts 5 pixels on either side of the centre.
constexpr float kThumbWidth = 11;
constexpr float kThumbOverhang = 4; // above and below the bar
constexpr float kHashLength = 3;

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
                 int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode,
                 uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fStyle(thumbType)
{
    // The limits come first because SetLimits may swap them; only then is fMin the lower end to
    // start from.
    SetLimits(minValue, maxValue);
    SetValueNoUpdate(fMin);
}

// Rebuilds a slider from the fields Archive writes. Numbers that stand for enum values are
// range-checked before the cast, and a field that is absent or out of range leaves the member as
// it was.
BSlider::BSlider(BMessage* archive) : BControl(archive)
{
    int32 number = 0;
    int32 minimum = 0;
    int32 maximum = 100;
    archive->FindInt32("_min", &minimum);
    archive->FindInt32("_max", &maximum);
    // BControl has already taken its own fields from the archive, so a value outside these limits
    // is pulled back in here.
    SetLimits(minimum, maximum);
    if (archive->FindInt32("_incrementvalue", &number) == B_OK)
        SetKeyIncrementValue(number);
    if (archive->FindInt32("_hashcount", &number) == B_OK)
        SetHashMarkCount(number);
    if (archive->FindInt32("_hashloc", &number) == B_OK && number >= B_HASH_MARKS_NONE &&
        number <= B_HASH_MARKS_BOTH)
        fHashLocation = static_cast<hash_mark_location>(number);
    if (archive->FindInt32("_sstyle", &number) == B_OK &&
        (number == B_BLOCK_THUMB || number == B_TRIANGLE_THUMB))
        fStyle = static_cast<thumb_style>(number);
    if (archive->FindInt32("_orient", &number) == B_OK &&
        (number == B_HORIZONTAL || number == B_VERTICAL))
        fOrientation = static_cast<orientation>(number);
    const char* text = nullptr;
    if (archive->FindString("_minlimitstr", &text) == B_OK && text != nullptr)
        fMinLabel = text;
    if (archive->FindString("_maxlimitstr", &text) == B_OK && text != nullptr)
        fMaxLabel = text;
    BMessage modification;
    // The slider keeps a heap copy of its own, since the local message ends with this constructor
    // and the destructor deletes the pointer.
    if (archive->FindMessage("_mod_msg", &modification) == B_OK)
        fModificationMessage = new BMessage(modification);
    SetValueNoUpdate(std::clamp(Value(), fMin, fMax));
}

BSlider::~BSlider()
{
    delete fModificationMessage;
}

BArchivable* BSlider::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BSlider"))
        return nullptr;
    return new BSlider(archive);
}

// Adds the slider's fields after those of BControl. Each step runs only while status is B_OK, so
// the first failure is the one returned and the archive may then be partly filled. Empty limit
// labels and a null modification message are left out, which the archive constructor reads as not
// set.
status_t BSlider::Archive(BMessage* archive, bool deep) const
{
    status_t status = BControl::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddInt32("_min", fMin);
    if (status == B_OK)
        status = archive->AddInt32("_max", fMax);
    if (status == B_OK)
        status = archive->AddInt32("_incrementvalue", fIncrement);
    if (status == B_OK)
        status = archive->AddInt32("_hashcount", fHashCount);
    if (status == B_OK)
        status = archive->AddInt32("_hashloc", fHashLocation);
    if (status == B_OK)
        status = archive->AddInt32("_sstyle", fStyle);
    if (status == B_OK)
        status = archive->AddInt32("_orient", fOrientation);
    if (status == B_OK && !fMinLabel.empty())
        status = archive->AddString("_minlimitstr", fMinLabel.c_str());
    if (status == B_OK && !fMaxLabel.empty())
        status = archive->AddString("_maxlimitstr", fMaxLabel.c_str());
    if (status == B_OK && fModificationMessage != nullptr)
        status = archive->AddMessage("_mod_msg", fModificationMessage);
    return status;
}

// Clamps rather than rejects: with limits 0 to 100, a value of 150 becomes 100.
void BSlider::SetValue(int32 value)
{
    BControl::SetValue(std::clamp(value, fMin, fMax));
}

// Accepts the limits in either order: 100 and 0 are stored as 0 and 100. The value is changed only
// if it falls outside the new range, but the view is redrawn in either case, because the same
// value sits at another place on the bar once the limits change.
void BSlider::SetLimits(int32 minimum, int32 maximum)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    fMin = minimum;
    fMax = maximum;
    if (Value() < fMin || Value() > fMax)
        BControl::SetValue(std::clamp(Value(), fMin, fMax));
    Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum != nullptr)
        *minimum = fMin;
    if (maximum != nullptr)
        *maximum = fMax;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    fMinLabel = minLabel != nullptr ? minLabel : "";
    fMaxLabel = maxLabel != nullptr ? maxLabel : "";
    Invalidate();
}

void BSlider::SetKeyIncrementValue(int32 value)
{
    // At least 1, so that an arrow key cannot stand still or move backwards.
    fIncrement = std::max<int32>(1, value);
}

void BSlider::SetHashMarkCount(int32 count)
{
    // The upper bound also limits how many times the loop in Draw runs.
    fHashCount = std::clamp<int32>(count, 0, 1000);
    Invalidate();
}

void BSlider::SetHashMarks(hash_mark_location where)
{
    fHashLocation = where;
    Invalidate();
}

void BSlider::SetStyle(thumb_style style)
{
    fStyle = style;
    Invalidate();
}

void BSlider::SetOrientation(orientation direction)
{
    fOrientation = direction;
    Invalidate();
}

// Takes ownership of the message and deletes the one held before. Null switches the reports off.
void BSlider::SetModificationMessage(BMessage* message)
{
    // Setting the same pointer again must not delete the message that is about to be kept.
    if (message == fModificationMessage)
        return;
    delete fModificationMessage;
    fModificationMessage = message;
}

// The bar lies below one line of text for the label, with room for the part of the thumb that
// rises above it. With bounds starting at 0 and a font of ascent 11 and descent 3, the top is 14 +
// 4 + 2 = 20 and the bottom 25, six rows counting both edges.
BRect BSlider::BarFrame() const
{
    BRect bounds = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    float top = bounds.top + textHeight + kThumbOverhang + 2;
    return BRect(bounds.left + kSideInset, top, bounds.right - kSideInset, top + kBarHeight - 1);
}

BRect BSlider::ThumbFrame() const
{
    BRect bar = BarFrame();
    // Converted to float before subtracting, since the difference of two int32 limits can overflow
    // int32. Equal limits give a span of 0, and the thumb then rests at the left end instead of
    // dividing by zero.
    float span = static_cast<float>(fMax) - static_cast<float>(fMin);
    float fraction = span > 0 ? (static_cast<float>(Value()) - fMin) / span : 0;
    // With the bar from 7 to 207 and limits 0 to 100, a value of 25 gives 7 + 0.25 * 200 = 57, and
    // the thumb covers 52 to 62.
    float centre = std::round(bar.left + fraction * bar.Width());
    float half = std::floor(kThumbWidth / 2);
    return BRect(centre - half, bar.top - kThumbOverhang, centre + half,
                 bar.bottom + kThumbOverhang);
}

// The inverse of ThumbFrame along x; y is ignored, so a drag may wander off the bar. With the bar
// from 7 to 207 and limits 0 to 100, x = 57 gives a fraction of 0.25 and the value 25. Points
// beyond either end give the limit there.
int32 BSlider::ValueForPoint(BPoint where) const
{
    BRect bar = BarFrame();
    // A view too narrow for a bar would otherwise cause a division by zero.
    if (bar.Width() <= 0)
        return fMin;
    double fraction = std::clamp((where.x - bar.left) / bar.Width(), 0.0f, 1.0f);
    double value = fMin + fraction * (static_cast<double>(fMax) - fMin);
    return std::clamp(static_cast<int32>(std::lround(value)), fMin, fMax);
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    if (width != nullptr)
        *width = std::max(Bounds().Width(), 100.0f);
    // Two lines of text, for the label and the limit labels, plus the bar, the thumb's overhang
    // and 4 pixels of spacing. A text height of 14 gives 28 + 6 + 8 + 4 = 46.
    if (height != nullptr)
        *height = 2 * textHeight + kBarHeight + 2 * kThumbOverhang + 4;
}

void BSlider::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    font_height fh;
    GetFontHeight(&fh);
    float ascent = std::ceil(fh.ascent);

    SetHighColor(enabled ? kText : kTextDisabled);
    if (Label()[0] != '\0')
        DrawString(Label(), BPoint(bounds.left + 1, bounds.top + ascent));

    BRect bar = BarFrame();
    // When the view is narrower than the two side insets, the label is all that is drawn.
    if (!bar.IsValid())
        return;
    BRect thumb = ThumbFrame();

    // Hash marks, evenly from one end of the bar to the other.
    if (fHashCount > 1 && fHashLocation != B_HASH_MARKS_NONE) {
        SetHighColor(enabled ? kHash : kBorderDisabled);
        for (int32 i = 0; i < fHashCount; i++) {
            // A count of 5 on a bar from 7 to 207 puts marks at 7, 57, 107, 157 and 207. The
            // division is why the count must be above 1.
            float x = std::round(bar.left + bar.Width() * i / (fHashCount - 1));
            if ((fHashLocation & B_HASH_MARKS_TOP) != 0)
                StrokeLine(BPoint(x, thumb.top - kHashLength), BPoint(x, thumb.top - 1));
            if ((fHashLocation & B_HASH_MARKS_BOTTOM) != 0)
                StrokeLine(BPoint(x, thumb.bottom + 1), BPoint(x, thumb.bottom + kHashLength));
        }
    }

    // The bar: filled up to the thumb.
    float centre = std::floor((thumb.left + thumb.right) / 2);
    SetHighColor(enabled ? kBarEmpty : kBarDisabled);
    FillRect(bar);
    // A disabled slider shows no filled part, and at the minimum there is nothing to fill.
    if (enabled && centre > bar.left) {
        SetHighColor(kBarFill);
        FillRect(BRect(bar.left, bar.top, std::min(centre, bar.right), bar.bottom));
    }
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeRect(bar);

    // The thumb.
    if (fStyle == B_TRIANGLE_THUMB) {
        SetHighColor(enabled ? kThumb : kThumbDisabled);
        // The tip touches the top of the bar and the base lies along the bottom of the thumb's
        // frame.
        FillTriangle(BPoint(centre, bar.top), BPoint(thumb.left, thumb.bottom),
                     BPoint(thumb.right, thumb.bottom));
        SetHighColor(enabled ? kBorder : kBorderDisabled);
        StrokeTriangle(BPoint(centre, bar.top), BPoint(thumb.left, thumb.bottom),
                       BPoint(thumb.right, thumb.bottom));
    } else {
        SetHighColor(enabled ? kThumb : kThumbDisabled);
        FillRect(thumb);
        SetHighColor(enabled ? kBorder : kBorderDisabled);
        StrokeRect(thumb);
        if (enabled) {
            BRect inner = thumb.InsetByCopy(1, 1);
            SetHighColor(kShine);
            StrokeLine(inner.LeftBottom(), inner.LeftTop());
            StrokeLine(inner.LeftTop(), inner.RightTop());
            SetHighColor(kShade);
            StrokeLine(inner.RightTop(), inner.RightBottom());
            StrokeLine(inner.RightBottom(), inner.LeftBottom());
            StrokeLine(BPoint(centre, inner.top + 2), BPoint(centre, inner.bottom - 2));
        }
    }

    // The limit labels under the ends of the bar.
    float baseline = thumb.bottom + kHashLength + 2 + ascent;
    // Moves the labels up in a low view so that their descenders stay inside. With bounds from 0
    // to 46, ascent 11 and descent 3, the thumb ends at 29, the baseline would be 45, and it is
    // drawn at 43.
    baseline = std::min(baseline, bounds.bottom - std::ceil(fh.descent));
    SetHighColor(enabled ? kText : kTextDisabled);
    if (!fMinLabel.empty())
        DrawString(fMinLabel.c_str(), BPoint(bounds.left + 1, baseline));
    if (!fMaxLabel.empty()) {
        float width = StringWidth(fMaxLabel.c_str());
        DrawString(fMaxLabel.c_str(), BPoint(bounds.right - 1 - width, baseline));
    }

    if (IsFocus() && enabled) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        float width = StringWidth(Label());
        // Focus is shown by underlining the label; without a label to underline, the thumb gets an
        // outline.
        if (width >= 1) {
            float y = bounds.top + ascent + 2;
            StrokeLine(BPoint(bounds.left + 1, y), BPoint(bounds.left + 1 + width, y));
        } else {
            StrokeRect(thumb.InsetByCopy(-1, -1));
        }
    }
}

// Applies a value chosen by the user and returns true only if it differs from the current one, so
// callers can avoid reporting moves that change nothing.
bool BSlider::UserValue(int32 value)
{
    value = std::clamp(value, fMin, fMax);
    if (value == Value())
        return false;
    BControl::SetValue(value);
    return true;
}

void BSlider::SendModification()
{
    // Passing a message sends that one; the plain Invoke() used elsewhere sends the control's own.
    if (fModificationMessage != nullptr)
        Invoke(fModificationMessage);
}

void BSlider::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    BRect thumb = ThumbFrame();
    if (!IsFocus() && (Flags() & B_NAVIGABLE) != 0)
        MakeFocus(true);
    if (thumb.Contains(where)) {
        // Remembers how far from the thumb's centre it was gripped, so that it does not jump.
        // Gripped at 60 with the centre at 57, fGrab is 3, and moving to 80 places the centre at
        // 77.
        fGrab = where.x - std::floor((thumb.left + thumb.right) / 2);
    } else {
        // A press beside the thumb brings it to the pointer at once, and the drag goes on from
        // there with no offset.
        fGrab = 0;
        if (UserValue(ValueForPoint(where)))
            SendModification();
    }
    fDragging = true;
    // Keeps pointer events coming while the button is held, so a release outside the view still
    // ends the drag.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fDragging)
        return;
    if (UserValue(ValueForPoint(BPoint(where.x - fGrab, where.y))))
        SendModification();
}

void BSlider::MouseUp(BPoint where)
{
    if (!fDragging)
        return;
    fDragging = false;
    // The last position is applied without a modification message, because Invoke follows and
    // reports the end of the drag even if the value is unchanged.
    UserValue(ValueForPoint(BPoint(where.x - fGrab, where.y)));
    Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes != 1) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // A page is a tenth of the range but not less than one increment: 0 to 100 gives 10, while 0
    // to 5 with an increment of 1 gives 1. The sums use int64 so that a step near the ends of
    // int32 is clamped below instead of overflowing.
    int64 page = std::max<int64>(fIncrement, (static_cast<int64>(fMax) - fMin) / 10);
    int64 value = Value();
    switch (bytes[0]) {
    case B_LEFT_ARROW:
    case B_DOWN_ARROW:
        value = value - fIncrement;
        break;
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
        value = value + fIncrement;
        break;
    case B_PAGE_DOWN:
        value = value - page;
        break;
    case B_PAGE_UP:
        value = value + page;
        break;
    case B_HOME:
        value = fMin;
        break;
    case B_END:
        value = fMax;
        break;
    default:
        // Space does not toggle a slider.
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // Each key press is a complete choice, so both messages go out, but not when the value is
    // already at the limit.
    if (UserValue(static_cast<int32>(std::clamp<int64>(value, fMin, fMax)))) {
        SendModification();
        Invoke();
    }
}

void BSlider::FrameResized(float, float)
{
    // The bar, thumb and labels are all placed from the bounds, so a new size moves more than the
    // newly uncovered area.
    Invalidate();
}

MORVALEN_REGISTER_ARCHIVABLE(BSlider)
