// A horizontal or vertical scroll bar: an arrow at each end, a track and a
// thumb whose length shows the proportion of the target that is visible.
//
// The value is a whole number kept within [min, max]; SetRange() clamps it
// again. Every change of the value calls ValueChanged() (virtual), whose
// default scrolls the target view with its ScrollTo(): a horizontal bar moves
// the target's left edge to the value, a vertical bar its top edge.
//
// Mouse: an arrow steps by the small step (and repeats while held), a click in
// the track pages by the big step towards the pointer (repeating while held),
// the thumb can be dragged, and the wheel steps by the small step per notch.
// A bar whose range is empty (max <= min) draws no thumb and ignores the mouse.
#pragma once

#include <View.h>

inline constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
inline constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

class BMessageRunner;

class BScrollBar : public BView
{
public:
    // The target may be null; it is not owned.
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
               orientation direction);
    explicit BScrollBar(BMessage* archive);
    ~BScrollBar() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void SetValue(float value);
    float Value() const { return fValue; }
    // Called after every change of the value, on the window's thread.
    virtual void ValueChanged(float newValue);

    // The visible part of the target, 0 to 1; outside that the thumb has its
    // smallest length.
    void SetProportion(float proportion);
    float Proportion() const { return fProportion; }

    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    void SetSteps(float smallStep, float bigStep);
    void GetSteps(float* smallStep, float* bigStep) const;

    void SetTarget(BView* target);
    BView* Target() const { return fTarget; }
    orientation Orientation() const { return fOrientation; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void MessageReceived(BMessage* message) override;
    void DetachedFromWindow() override;
    void FrameResized(float width, float height) override;

    // Geometry, in the bar's coordinates: the two arrows, the track between
    // them and the thumb within the track (invalid when there is no thumb).
    BRect DecrementArrowFrame() const;
    BRect IncrementArrowFrame() const;
    BRect TrackFrame() const;
    BRect ThumbFrame() const;

private:
    enum class Part { None, Decrement, Increment, PageDown, PageUp, Thumb };

    float Along(BPoint p) const { return fOrientation == B_HORIZONTAL ? p.x : p.y; }
    float ThumbLength() const;
    Part PartAt(BPoint where) const;
    // One step of the pressed part; false once paging has reached the pointer.
    bool StepPressed();
    void StartRepeating(bigtime_t delay);
    void StopRepeating();
    void DrawArrow(BRect frame, bool decrement, bool enabled);

    BView* fTarget = nullptr;
    orientation fOrientation = B_VERTICAL;
    float fMin = 0;
    float fMax = 0;
    float fValue = 0;
    float fProportion = 0;
    float fSmallStep = 1;
    float fBigStep = 10;

    Part fPressed = Part::None;
    BPoint fPointer;
    float fDragOffset = 0;
    BMessageRunner* fRepeater = nullptr;
};
