/*
 * Draws and runs a scroll bar: two square arrows, a track, and a thumb whose place shows fValue
 * between fMin and fMax. Arrow presses, paging, dragging and the wheel all go through SetValue,
 * which rounds and clamps and then has ValueChanged scroll the target. The layout is computed from
 * the bounds on each call, so drawing and hit testing agree. fPressed remembers the held part from
 * MouseDown to MouseUp; while it is an arrow or the track, a one-shot runner sends kMsgRepeat, and
 * handling that message steps again and starts the next runner.
 */
#include <ScrollBar.h>

#include <cmath>

#include <AppDefs.h>
#include <Archivable.h>
#include <InterfaceDefs.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Window.h>

namespace
{

constexpr uint32 kMsgRepeat = 'sbrp';

constexpr rgb_color kTrack = {200, 200, 200, 255};
constexpr rgb_color kTrackDisabled = {224, 224, 224, 255};
constexpr rgb_color kBorder = {120, 120, 120, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kFace = {236, 236, 236, 255};
constexpr rgb_color kFacePressed = {176, 176, 176, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kMark = {48, 48, 48, 255};
constexpr rgb_color kMarkDisabled = {168, 168, 168, 255};

constexpr float kMinThumb = 12;
// Pause before a held arrow or track starts repeating, and between repeats.
constexpr bigtime_t kRepeatDelay = 300000;
constexpr bigtime_t kRepeatInterval = 50000;

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
                                    : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fOrientation(direction)
{
    // fTarget is already set here, so a range that excludes the initial value scrolls the target
    // at once.
    SetRange(min, max);
    SetViewColor(B_TRANSPARENT_COLOR);
}

BScrollBar::BScrollBar(BMessage* archive) : BView(archive)
{
    // These stand for fields the archive lacks.
    float range[2] = {0, 0};
    float steps[2] = {1, 10};
    int32 direction = B_VERTICAL;
    archive->FindFloat("_range", 0, &range[0]);
    archive->FindFloat("_range", 1, &range[1]);
    archive->FindFloat("_steps", 0, &steps[0]);
    archive->FindFloat("_steps", 1, &steps[1]);
    archive->FindFloat("_prop", &fProportion);
    archive->FindInt32("_orient", &direction);
    fOrientation = direction == B_HORIZONTAL ? B_HORIZONTAL : B_VERTICAL;
    SetSteps(steps[0], steps[1]);
    // The range has to come before the value, which is clamped to it. The value is then stored
    // directly, without a ValueChanged call.
    SetRange(range[0], range[1]);
    float value = 0;
    if (archive->FindFloat("_val", &value) == B_OK)
        fValue = std::fmax(fMin, std::fmin(fMax, std::round(value)));
    SetViewColor(B_TRANSPARENT_COLOR);
}

BScrollBar::~BScrollBar()
{
    delete fRepeater;
}

BArchivable* BScrollBar::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BScrollBar"))
        return nullptr;
    return new BScrollBar(archive);
}

// Minimum and maximum share one field name, as do the two steps, and are read back by index, so
// the order of adding matters. The target is not archived. After a failure the remaining fields
// are skipped.
status_t BScrollBar::Archive(BMessage* archive, bool deep) const
{
    status_t status = BView::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddFloat("_range", fMin);
    if (status == B_OK)
        status = archive->AddFloat("_range", fMax);
    if (status == B_OK)
        status = archive->AddFloat("_steps", fSmallStep);
    if (status == B_OK)
        status = archive->AddFloat("_steps", fBigStep);
    if (status == B_OK)
        status = archive->AddFloat("_val", fValue);
    if (status == B_OK)
        status = archive->AddFloat("_prop", fProportion);
    if (status == B_OK)
        status = archive->AddInt32("_orient", fOrientation);
    return status;
}

void BScrollBar::SetValue(float value)
{
    // NaN would fail both limit comparisons below and be stored unclamped.
    if (std::isnan(value))
        return;
    // The limits are whole numbers too, so the stored value stays whole: in 0 .. 100, 42.4 becomes
    // 42 and 130 becomes 100.
    value = std::round(value);
    if (value > fMax)
        value = fMax;
    if (value < fMin)
        value = fMin;
    if (value == fValue)
        return;
    // Stored before ValueChanged runs, so a target that sets the same value back stops at the test
    // above instead of going round again.
    fValue = value;
    Invalidate();
    ValueChanged(fValue);
}

void BScrollBar::ValueChanged(float newValue)
{
    if (fTarget == nullptr)
        return;
    // The other axis keeps the target's present origin, so two bars can drive one view.
    BRect bounds = fTarget->Bounds();
    if (fOrientation == B_HORIZONTAL)
        fTarget->ScrollTo(BPoint(newValue, bounds.top));
    else
        fTarget->ScrollTo(BPoint(bounds.left, newValue));
}

void BScrollBar::SetProportion(float proportion)
{
    // Zero is outside the range ThumbLength uses, so the thumb gets its minimum size. NaN would
    // also never equal the old value and would redraw on each call.
    if (std::isnan(proportion))
        proportion = 0;
    if (proportion == fProportion)
        return;
    fProportion = proportion;
    Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
    if (std::isnan(min) || std::isnan(max))
        return;
    min = std::round(min);
    max = std::round(max);
    // An inverted range is an empty one at min.
    if (max < min)
        max = min;
    if (min == fMin && max == fMax)
        return;
    fMin = min;
    fMax = max;
    Invalidate();
    // Shrinking the range to 0 .. 50 with the value at 80 moves it to 50 and tells the target. The
    // redraw was already requested above.
    float clamped = std::fmax(fMin, std::fmin(fMax, fValue));
    if (clamped != fValue) {
        fValue = clamped;
        ValueChanged(fValue);
    }
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min != nullptr)
        *min = fMin;
    if (max != nullptr)
        *max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float bigStep)
{
    // Each step is checked by itself: a negative or NaN one keeps its old value while the other
    // may still change.
    if (!std::isnan(smallStep) && smallStep >= 0)
        fSmallStep = smallStep;
    if (!std::isnan(bigStep) && bigStep >= 0)
        fBigStep = bigStep;
}

void BScrollBar::GetSteps(float* smallStep, float* bigStep) const
{
    if (smallStep != nullptr)
        *smallStep = fSmallStep;
    if (bigStep != nullptr)
        *bigStep = fBigStep;
}

void BScrollBar::SetTarget(BView* target)
{
    // The target is not owned, and it is not scrolled here; it first moves at the next change of
    // value.
    fTarget = target;
}

// The arrows are squares with the bar's thickness as their side. A vertical bar with bounds (0, 0,
// 14, 199) has arrows at 0 .. 14 and 185 .. 199, leaving 15 .. 184, 170 pixels, as the track.
BRect BScrollBar::DecrementArrowFrame() const
{
    BRect b = Bounds();
    if (fOrientation == B_HORIZONTAL)
        return BRect(b.left, b.top, b.left + b.Height(), b.bottom);
    return BRect(b.left, b.top, b.right, b.top + b.Width());
}

BRect BScrollBar::IncrementArrowFrame() const
{
    BRect b = Bounds();
    if (fOrientation == B_HORIZONTAL)
        return BRect(b.right - b.Height(), b.top, b.right, b.bottom);
    return BRect(b.left, b.bottom - b.Width(), b.right, b.bottom);
}

BRect BScrollBar::TrackFrame() const
{
    // A bar too short for both arrows yields an invalid rectangle, which ThumbFrame and Draw test
    // for.
    BRect b = Bounds();
    if (fOrientation == B_HORIZONTAL)
        return BRect(DecrementArrowFrame().right + 1, b.top, IncrementArrowFrame().left - 1,
                     b.bottom);
    return BRect(b.left, DecrementArrowFrame().bottom + 1, b.right, IncrementArrowFrame().top - 1);
}

float BScrollBar::ThumbLength() const
{
    BRect track = TrackFrame();
    float length = (fOrientation == B_HORIZONTAL ? track.Width() : track.Height()) + 1;
    float thumb = kMinThumb;
    // On the 170-pixel track a proportion of 0.25 gives floor(42.5) = 42. Outside 0 .. 1, or at 0,
    // the minimum of 12 is used.
    if (fProportion > 0 && fProportion <= 1)
        thumb = std::fmax(kMinThumb, std::floor(length * fProportion));
    // On a track shorter than the minimum the thumb fills it rather than sticking out.
    return std::fmin(thumb, length);
}

BRect BScrollBar::ThumbFrame() const
{
    BRect track = TrackFrame();
    // The default BRect is invalid, which callers take to mean that there is no thumb.
    if (fMax <= fMin || !track.IsValid())
        return BRect();
    float start = Along(track.LeftTop());
    float length = (fOrientation == B_HORIZONTAL ? track.Width() : track.Height()) + 1;
    float thumb = ThumbLength();
    // The thumb's start travels over the track less the thumb's own length. With 170 and 42 that
    // is 128 pixels, so value 25 of 0 .. 100 gives offset 32 and a thumb at 47 .. 88.
    float offset = std::round((fValue - fMin) / (fMax - fMin) * (length - thumb));
    float first = start + offset;
    float last = first + thumb - 1;
    if (fOrientation == B_HORIZONTAL)
        return BRect(first, track.top, last, track.bottom);
    return BRect(track.left, first, track.right, last);
}

BScrollBar::Part BScrollBar::PartAt(BPoint where) const
{
    // The arrows are tested first, so where they overlap on a short bar the decrement arrow wins.
    if (DecrementArrowFrame().Contains(where))
        return Part::Decrement;
    if (IncrementArrowFrame().Contains(where))
        return Part::Increment;
    BRect thumb = ThumbFrame();
    if (!thumb.IsValid() || !TrackFrame().Contains(where))
        return Part::None;
    if (thumb.Contains(where))
        return Part::Thumb;
    return Along(where) < Along(thumb.LeftTop()) ? Part::PageUp : Part::PageDown;
}

// Makes one step for the held part and returns whether repeating should go on. An arrow returns
// true even at the end of the range, so its repeats last until release.
bool BScrollBar::StepPressed()
{
    switch (fPressed) {
    case Part::Decrement:
        SetValue(fValue - fSmallStep);
        return true;
    case Part::Increment:
        SetValue(fValue + fSmallStep);
        return true;
    case Part::PageUp:
    case Part::PageDown: {
        // Paging stops once the thumb has reached the pointer.
        BRect thumb = ThumbFrame();
        // fPointer follows the mouse during the press, so moving along the track shifts the place
        // where paging stops.
        float pointer = Along(fPointer);
        if (fPressed == Part::PageUp && pointer >= Along(thumb.LeftTop()))
            return false;
        if (fPressed == Part::PageDown && pointer <= Along(thumb.RightBottom()))
            return false;
        SetValue(fValue + (fPressed == Part::PageUp ? -fBigStep : fBigStep));
        return true;
    }
    default:
        return false;
    }
}

void BScrollBar::MouseDown(BPoint where)
{
    if (fMax <= fMin)
        return;
    fPressed = PartAt(where);
    fPointer = where;
    if (fPressed == Part::None)
        return;
    // Without this, moves and the release outside the narrow bar would not arrive, and a drag
    // would break off or a repeat run on.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
    if (fPressed == Part::Thumb) {
        // The distance from the thumb's start to the grip, 3 for a press at 50 on a thumb starting
        // at 47. Subtracting it later keeps the thumb from jumping to the pointer.
        fDragOffset = Along(where) - Along(ThumbFrame().LeftTop());
    } else {
        // The first step is immediate; the longer delay then separates a click from a hold.
        StepPressed();
        StartRepeating(kRepeatDelay);
    }
    Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (fPressed == Part::None)
        return;
    fPointer = where;
    if (fPressed != Part::Thumb)
        return;
    BRect track = TrackFrame();
    float length = (fOrientation == B_HORIZONTAL ? track.Width() : track.Height()) + 1;
    float travel = length - ThumbLength();
    // The thumb fills the track, so there is nowhere to drag it and the division below would be by
    // zero.
    if (travel <= 0)
        return;
    // The reverse of ThumbFrame: pointer 82 less grip 3 less track start 15 is 64, and 64 / 128 *
    // 100 gives value 50. Beyond the ends SetValue clamps.
    float thumbStart = Along(where) - fDragOffset - Along(track.LeftTop());
    SetValue(fMin + thumbStart / travel * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint /*where*/)
{
    if (fPressed == Part::None)
        return;
    fPressed = Part::None;
    StopRepeating();
    Invalidate();
}

void BScrollBar::StartRepeating(bigtime_t delay)
{
    // Keeps at most one runner alive, and frees the spent one when a repeat starts the next.
    StopRepeating();
    if (Looper() == nullptr)
        return;
    BMessage repeat(kMsgRepeat);
    repeat.AddInt64("delay", delay);
    // A count of 1 sends a single message. The next is scheduled after the step has been handled,
    // so slow scrolling does not pile up repeats.
    fRepeater = new BMessageRunner(BMessenger(this), &repeat, delay, 1);
}

void BScrollBar::StopRepeating()
{
    delete fRepeater;
    // MessageReceived takes null to mean that no repeat is due, and a later delete of null does
    // nothing.
    fRepeater = nullptr;
}

void BScrollBar::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgRepeat:
        // Only a repeat of the press still held counts; a stale one is dropped.
        if (fPressed != Part::None && fPressed != Part::Thumb && fRepeater != nullptr) {
            if (StepPressed())
                StartRepeating(kRepeatInterval);
            else
                StopRepeating();
        }
        break;
    case B_MOUSE_WHEEL_CHANGED: {
        float dx = 0;
        float dy = 0;
        message->FindFloat("be:wheel_delta_x", &dx);
        message->FindFloat("be:wheel_delta_y", &dy);
        // Vertical movement wins and horizontal is used when there is none, whichever way the bar
        // lies. A delta of 1 with a small step of 3 moves the value by 3.
        float delta = dy != 0 ? dy : dx;
        if (delta != 0)
            SetValue(fValue + delta * fSmallStep);
        break;
    }
    default:
        BView::MessageReceived(message);
    }
}

void BScrollBar::DetachedFromWindow()
{
    // A view removed during a press may get no MouseUp, so the press is ended here.
    fPressed = Part::None;
    StopRepeating();
    BView::DetachedFromWindow();
}

void BScrollBar::FrameResized(float width, float height)
{
    // The increment arrow, track and thumb all depend on the size, so the whole bar is redrawn.
    // The B_FRAME_EVENTS flag in the constructor brings this call.
    Invalidate();
    BView::FrameResized(width, height);
}

void BScrollBar::DrawArrow(BRect frame, bool decrement, bool enabled)
{
    bool pressed =
        (decrement && fPressed == Part::Decrement) || (!decrement && fPressed == Part::Increment);
    SetHighColor(pressed ? kFacePressed : kFace);
    FillRect(frame);
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeRect(frame);

    // A solid triangle, drawn as lines that shorten towards its tip, which
    // points the way the arrow scrolls (up or left for the decrement).
    SetHighColor(enabled ? kMark : kMarkDisabled);
    float cx = std::floor((frame.left + frame.right) / 2);
    float cy = std::floor((frame.top + frame.bottom) / 2);
    for (int i = 0; i < 4; ++i) {
        float half = 3 - i;
        float off = decrement ? 2 - i : i - 2;
        if (fOrientation == B_VERTICAL)
            StrokeLine(BPoint(cx - half, cy + off), BPoint(cx + half, cy + off));
        else
            StrokeLine(BPoint(cx + off, cy - half), BPoint(cx + off, cy + half));
    }
}

void BScrollBar::Draw(BRect)
{
    bool enabled = fMax > fMin;
    BRect track = TrackFrame();
    if (track.IsValid()) {
        SetHighColor(enabled ? kTrack : kTrackDisabled);
        FillRect(track);
        SetHighColor(enabled ? kBorder : kBorderDisabled);
        // Outlines the whole bar, not just the track, so it comes before the arrows, which paint
        // over its ends.
        StrokeRect(Bounds());
    }
    DrawArrow(DecrementArrowFrame(), true, enabled);
    DrawArrow(IncrementArrowFrame(), false, enabled);

    BRect thumb = ThumbFrame();
    if (!thumb.IsValid())
        return;
    SetHighColor(fPressed == Part::Thumb ? kFacePressed : kFace);
    FillRect(thumb);
    SetHighColor(kBorder);
    StrokeRect(thumb);
    // The light lines run along the left and top just inside the border, giving a raised look; a
    // thumb too thin to have an inside goes without.
    BRect inner = thumb.InsetByCopy(1, 1);
    if (inner.IsValid()) {
        SetHighColor(kShine);
        StrokeLine(inner.LeftBottom(), inner.LeftTop());
        StrokeLine(inner.LeftTop(), inner.RightTop());
    }
}

MORVALEN_REGISTER_ARCHIVABLE(BScrollBar)
