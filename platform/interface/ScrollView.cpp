/*
 * Frames a target view with a border and optional scroll bars. The layout is worked out once, in
 * the constructor; after that the children's resizing modes keep it. FrameFor() must read the
 * target's frame before the constructor moves the target to its place inside the border. Each bar
 * starts with the empty range 0 to 0.
 */
#include <ScrollView.h>

#include <ScrollBar.h>

namespace
{

constexpr rgb_color kDark = {120, 120, 120, 255};
constexpr rgb_color kDarker = {80, 80, 80, 255};
constexpr rgb_color kLight = {255, 255, 255, 255};
constexpr rgb_color kPanel = {216, 216, 216, 255};

} // namespace

float BScrollView::BorderSize(border_style border)
{
    switch (border) {
    case B_FANCY_BORDER:
        return 2;
    case B_PLAIN_BORDER:
        return 1;
    default:
        return 0;
    }
}

// Static because it runs in the initializer list, before the base class exists. With a 2 pixel
// border and a vertical bar, a target at 10..109 gives a frame of 8..125: 2 on each side and 14
// for the bar. A null target counts as a rectangle at 0, 0.
BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border)
{
    float b = BorderSize(border);
    BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
    frame.InsetBy(-b, -b);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        frame.bottom += B_H_SCROLL_BAR_HEIGHT;
    return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fBorder(border)
{
    SetViewColor(kPanel);
    float b = BorderSize(border);
    BRect inner(b, b, b, b);
    if (target != nullptr) {
        inner.right = b + target->Frame().Width();
        inner.bottom = b + target->Frame().Height();
        target->MoveTo(b, b);
        target->SetResizingMode(B_FOLLOW_ALL_SIDES);
        AddChild(target);
    }
    if (vertical) {
        // Edges are inclusive, so the bar starts one past the target's last column: with
        // inner.right at 101 it covers 102..115, which is 14 columns.
        BRect frame(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH, inner.bottom);
        fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
        fVertical->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect frame(inner.left, inner.bottom + 1, inner.right,
                    inner.bottom + B_H_SCROLL_BAR_HEIGHT);
        fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
        fHorizontal->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        AddChild(fHorizontal);
    }
}

BScrollView::~BScrollView() = default;

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
    return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::Draw(BRect)
{
    BRect r = Bounds();
    switch (fBorder) {
    case B_FANCY_BORDER:
        // A sunken bevel: dark on the top and left, light at the bottom and
        // right, and a darker inner line.
        SetHighColor(kDark);
        StrokeLine(r.LeftBottom(), r.LeftTop());
        StrokeLine(r.LeftTop(), r.RightTop());
        // The light lines come second, so the top right and bottom left corners, which both
        // colours touch, end up light.
        SetHighColor(kLight);
        StrokeLine(r.RightTop(), r.RightBottom());
        StrokeLine(r.RightBottom(), r.LeftBottom());
        r.InsetBy(1, 1);
        SetHighColor(kDarker);
        StrokeRect(r);
        break;
    case B_PLAIN_BORDER:
        SetHighColor(kDarker);
        StrokeRect(r);
        break;
    default:
        break;
    }
}
