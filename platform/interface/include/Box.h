// A frame that groups other views, with an optional label in the bold font
// across its top edge. B_FANCY_BORDER is an etched double line, B_PLAIN_BORDER a
// single line, B_NO_BORDER nothing (the label is still drawn). Archives carry
// "_label" (string) and "_style" (int32) besides the view's fields.
#pragma once

#include <string>

#include <View.h>

class BBox : public BView
{
public:
    BBox(BRect frame, const char* name = nullptr,
         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    explicit BBox(BMessage* archive);
    ~BBox() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }
    // A null or empty label draws none.
    void SetLabel(const char* label);
    const char* Label() const { return fLabel.empty() ? nullptr : fLabel.c_str(); }

    // The area inside the border and below the label, in the box's coordinates.
    BRect InnerFrame();

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void FrameResized(float width, float height) override;

private:
    // The y of the border's top line: the middle of the label's text, or 0.
    float TopLine();

    std::string fLabel;
    border_style fBorder = B_FANCY_BORDER;
};
