// A bar with a thumb that chooses a whole number in a range. The label is
// drawn above the bar on the left, the value's limit labels below it at the
// ends; hash marks above and/or below the bar. Dragging the thumb or clicking
// the bar moves it; Left/Down and Right/Up step by the key increment, Home and
// End go to the limits, Page Up/Down step by a tenth of the range. Every
// change made by the user sends the modification message while the thumb
// moves and the control's message when it comes to rest (the release of the
// mouse, each key). The focus shows as a coloured line under the label.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color" and the control's "_label" string, "_val" int32, "_msg"
// message, "_disable" bool): "_min" int32, "_max" int32, "_incrementvalue"
// int32 (the key step), "_hashcount" int32, "_hashloc" int32
// (hash_mark_location), "_sstyle" int32 (thumb_style), "_orient" int32
// (orientation; only B_HORIZONTAL is drawn as such, vertical sliders are
// drawn horizontally), "_minlimitstr" string, "_maxlimitstr" string,
// "_mod_msg" message.
#pragma once

#include <string>

#include <Control.h>

enum hash_mark_location {
    B_HASH_MARKS_NONE = 0,
    B_HASH_MARKS_TOP = 1,
    B_HASH_MARKS_LEFT = 1,
    B_HASH_MARKS_BOTTOM = 2,
    B_HASH_MARKS_RIGHT = 2,
    B_HASH_MARKS_BOTH = 3,
};

enum thumb_style {
    B_BLOCK_THUMB = 0,
    B_TRIANGLE_THUMB = 1,
};

class BSlider : public BControl
{
public:
    // Takes ownership of `message`.
    BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
            int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    explicit BSlider(BMessage* archive);
    ~BSlider() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Held to the range.
    void SetValue(int32 value) override;

    void SetLimits(int32 minimum, int32 maximum);
    void GetLimits(int32* minimum, int32* maximum) const;
    // Null labels draw none.
    virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const { return fMinLabel.c_str(); }
    const char* MaxLimitLabel() const { return fMaxLabel.c_str(); }
    void SetKeyIncrementValue(int32 value);
    int32 KeyIncrementValue() const { return fIncrement; }
    void SetHashMarkCount(int32 count);
    int32 HashMarkCount() const { return fHashCount; }
    void SetHashMarks(hash_mark_location where);
    hash_mark_location HashMarks() const { return fHashLocation; }
    void SetStyle(thumb_style style);
    thumb_style Style() const { return fStyle; }
    void SetOrientation(orientation direction);
    orientation Orientation() const { return fOrientation; }

    // Takes ownership; null removes it.
    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const { return fModificationMessage; }

    // The bar's rectangle and the thumb's, in the control's coordinates.
    BRect BarFrame() const;
    BRect ThumbFrame() const;
    // The value a point of the bar stands for, held to the range.
    int32 ValueForPoint(BPoint where) const;

    void GetPreferredSize(float* width, float* height) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float width, float height) override;

private:
    // Sets the value from a user's action; false when it did not change.
    bool UserValue(int32 value);
    void SendModification();

    int32 fMin = 0;
    int32 fMax = 100;
    int32 fIncrement = 1;
    int32 fHashCount = 0;
    hash_mark_location fHashLocation = B_HASH_MARKS_NONE;
    thumb_style fStyle = B_BLOCK_THUMB;
    orientation fOrientation = B_HORIZONTAL;
    std::string fMinLabel;
    std::string fMaxLabel;
    BMessage* fModificationMessage = nullptr;
    float fGrab = 0; // where in the thumb the pointer took it
    bool fDragging = false;
};
