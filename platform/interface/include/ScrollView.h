// A frame around one view (the target) with scroll bars beside it.
//
// The scroll view takes the target's place: its frame is the target's frame
// grown by the border on every side, by the vertical bar's width on the right
// and by the horizontal bar's height at the bottom. The target becomes its
// child just inside the border (so it keeps its place on the screen) and
// follows all its sides; the bars follow the right and bottom edges. Each
// bar scrolls the target; a BListView keeps its bars' range itself, other
// targets have theirs set by their owner (ScrollBar()->SetRange()).
//
// Borders: B_FANCY_BORDER is 2 pixels (a sunken bevel), B_PLAIN_BORDER 1
// pixel, B_NO_BORDER none.
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

class BScrollBar;

class BScrollView : public BView
{
public:
    // Takes ownership of the target, which must have no parent yet.
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = 0, bool horizontal = false, bool vertical = false,
                border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    // The bar of that orientation, or null when the view was made without it.
    BScrollBar* ScrollBar(orientation direction) const;
    BView* Target() const { return fTarget; }
    border_style Border() const { return fBorder; }
    // The border's width in pixels for a style.
    static float BorderSize(border_style border);

    void Draw(BRect updateRect) override;

private:
    static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);

    BView* fTarget;
    BScrollBar* fHorizontal = nullptr;
    BScrollBar* fVertical = nullptr;
    border_style fBorder;
};
