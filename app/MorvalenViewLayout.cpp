// TMorvalenView: display options, the scroll bars, the window's size for
// "Fit Window to Image", full screen, the comment's place and the off-screen
// buffer.
#include "app/MorvalenView.h"

#include <Application.h>
#include <Bitmap.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

#include "app/Common.h"
#include "app/Image.h"

// Works out how the view is divided between picture, scroll bars, status bar and comment, and
// sizes the window where the display option or full screen asks for it. FrameResized is the
// centre: it scales the picture, decides the bars from the scaled size, sets their ranges, and
// only then sizes the comment and the off-screen buffer, because both depend on which bars are
// visible. ResizeWindow, full screen and a changed display option lead into the same helpers.
// Lengths are in view units; ToPixels and ToUnits convert where the picture's own pixels are
// involved.
float TMorvalenView::BarsWidth(bool withScrollBar) const
{
    return withScrollBar && !fScrollBarV->IsHidden() ? kBarThickness : 0;
}

// The status bar is counted even when the horizontal bar is hidden or left out; that bar only adds
// its extra height.
float TMorvalenView::BarsHeight(bool withScrollBar) const
{
    float height = kStatusBarHeight;
    if (withScrollBar && !fScrollBarH->IsHidden())
        height += kHScrollBarExtra;
    return height;
}

// The result changes as soon as the vertical bar is shown or hidden, so the bars must be settled
// before anything is placed by it.
float TMorvalenView::AreaWidth() const
{
    return Bounds().Width() - BarsWidth();
}

float TMorvalenView::AreaHeight() const
{
    return Bounds().Height() - BarsHeight();
}

// The height taken up above the view in its parent. It turns a height of the view into one of the
// window and back.
float TMorvalenView::ViewTop() const
{
    return Frame().top;
}

float TMorvalenView::PixelScale() const
{
    return Window() != nullptr ? Window()->DeviceScale() : 1;
}

// An extent is one less than the number of units it covers, so the 1 is added before scaling and
// taken off after: at scale 2 a width of 99 is 100 units, 200 pixels, and gives 199.
float TMorvalenView::ToPixels(float extent) const
{
    const float scale = PixelScale();
    return scale == 1 ? extent : (extent + 1) * scale - 1;
}

// The reverse of ToPixels: at scale 2 a width of 199 gives 99. A scaled result starts at 0, 0
// wherever the given rectangle started.
BRect TMorvalenView::ToUnits(BRect pixelBounds) const
{
    const float scale = PixelScale();
    if (scale == 1)
        return pixelBounds;
    return BRect(0, 0, (pixelBounds.Width() + 1) / scale - 1,
                 (pixelBounds.Height() + 1) / scale - 1);
}

BRect TMorvalenView::DisplayBounds(TImage* image) const
{
    return ToUnits(image->Image()->Bounds());
}

// Takes view units and needs a current image; callers check for one first.
void TMorvalenView::ResizeImage(float width, float height)
{
    fCurrentImage->Resize(ToPixels(width), ToPixels(height), gPrefs.fDisplayOption, PixelScale());
}

float TMorvalenView::CommentMargin() const
{
    return gPrefs.fCommentMargin;
}

// The length depends on whether the vertical bar is visible, so that has to be decided before. The
// added 1 turns the extent into a count.
void TMorvalenView::ShowScrollBarH()
{
    fScrollBarH->ResizeTo(Bounds().Width() + 1 - BarsWidth(), 13);
    fScrollBarH->Show();
}

void TMorvalenView::ShowScrollBarV()
{
    float height = Bounds().Height() + 1 - kStatusBarHeight;
    if (!fScrollBarH->IsHidden())
        height -= kHScrollBarExtra;
    fScrollBarV->ResizeTo(13, height);
    fScrollBarV->Show();
}

void TMorvalenView::NeededScrollBars(BRect image, BRect area, bool* needH, bool* needV) const
{
    // A bar shown makes room for the other one, hence two rounds.
    const float dw = image.Width();
    const float dh = image.Height();
    const float top = ViewTop();
    *needH = false;
    *needV = false;
    // A picture exactly as wide as the area needs no horizontal bar in the first round. If it is
    // too tall, the second round counts the vertical bar's thickness and asks for the horizontal
    // one as well. Flags only go from false to true, and a third round could change nothing. The
    // area's height includes what lies above the view, hence top in the sum.
    for (int round = 0; round < 2; round++) {
        if (area.Width() < dw + (*needV ? kBarThickness : 0))
            *needH = true;
        if (dh + top + kStatusBarHeight + (*needH ? kHScrollBarExtra : 0) > area.Height())
            *needV = true;
    }
}

void TMorvalenView::ShowScrollBars(BRect image, BRect area)
{
    // The bars the image needs are decided first and only the ones that
    // change are shown or hidden: a bar that stays (the next picture of a
    // folder mostly has the same size) is not drawn again.
    bool needH = false;
    bool needV = false;
    NeededScrollBars(image, area, &needH, &needV);
    if (!(needH && needV) && !fCornerView->IsHidden())
        fCornerView->Hide();
    for (TScrollBar* bar : {fScrollBarH, fScrollBarV}) {
        const bool need = bar == fScrollBarH ? needH : needV;
        if (!need && !bar->IsHidden()) {
            // Draw reads the value of a hidden bar too, so an old offset left here would shift a
            // picture that no longer scrolls.
            bar->SetValue(0);
            bar->Hide();
        } else if (need) {
            bar->Show();
        }
    }
    // Sized once both are as they will be.
    if (needH)
        ShowScrollBarH();
    if (needV)
        ShowScrollBarV();
    if (needH && needV)
        fCornerView->Show();
}

void TMorvalenView::HideScrollBars()
{
    if (!fCornerView->IsHidden())
        fCornerView->Hide();
    for (TScrollBar* bar : {fScrollBarH, fScrollBarV}) {
        if (!bar->IsHidden()) {
            bar->SetValue(0);
            bar->Hide();
        }
    }
}

// Half of what is visible, in whole units: a picture 1600 wide in an area of 800 has a proportion
// of 0.5 and gives 400. The bar's proportion must be up to date, and without a picture the step is
// 0.
float TMorvalenView::ScrollBarHBigStep(TImage* image) const
{
    if (image == nullptr || image->Image() == nullptr)
        return 0;
    return static_cast<float>(
        static_cast<int64>(DisplayBounds(image).Width() * fScrollBarH->Proportion() * 0.5));
}

float TMorvalenView::ScrollBarVBigStep(TImage* image) const
{
    if (image == nullptr || image->Image() == nullptr)
        return 0;
    return static_cast<float>(
        static_cast<int64>(DisplayBounds(image).Height() * fScrollBarV->Proportion() * 0.5));
}

void TMorvalenView::SetScrollBarRange(TImage* image)
{
    switch (gPrefs.fDisplayOption) {
    case kDispOptDontFit:
    case kDispOptFitWindowToImage:
    case kDispOptScaleImageToWidth:
    case kDispOptScaleImageToHeight:
        break;
    default:
        return;
    }
    const float dw = DisplayBounds(image).Width();
    const float dh = DisplayBounds(image).Height();
    const float aw = AreaWidth();
    const float ah = AreaHeight();
    // With a picture 1600 wide and an area of 800 the range ends at 800, where the picture's right
    // edge meets the area's.
    fScrollBarH->SetRange(0, dw - aw);
    // Set before the steps, because the big step is computed from the bar's proportion.
    fScrollBarH->SetProportion(aw / dw);
    fScrollBarH->SetSteps(10, ScrollBarHBigStep(image));
    fScrollBarV->SetRange(0, dh - ah);
    fScrollBarV->SetProportion(ah / dh);
    fScrollBarV->SetSteps(10, ScrollBarVBigStep(image));
}

void TMorvalenView::ResetScrollBarPosition()
{
    fScrollBarH->SetValue(0);
    fScrollBarV->SetValue(0);
}

void TMorvalenView::FrameResized(float width, float height)
{
    if (fCurrentImage == nullptr)
        return;
    // The picture comes first: the bars are chosen from the size of its display copy.
    ResizeImage(width, height - kStatusBarHeight);
    switch (gPrefs.fDisplayOption) {
    case kDispOptDontFit:
    case kDispOptFitWindowToImage:
        // NeededScrollBars expects a height that includes the part above the view, so ViewTop is
        // added to the view's own.
        ShowScrollBars(DisplayBounds(fCurrentImage), BRect(0, 0, width, height + ViewTop()));
        SetScrollBarRange(fCurrentImage);
        break;
    case kDispOptFitImageToWindow:
    // No bars are touched for the two fitting options; DisplayCurrentImage and
    // PrefDisplayOptionChanged hide them beforehand.
    case kDispOptScaleImageToWindow:
        fStatusView->SetScale(fCurrentImage);
        break;
    case kDispOptScaleImageToWidth:
    case kDispOptScaleImageToHeight:
        ShowScrollBars(DisplayBounds(fCurrentImage), BRect(0, 0, width, height + ViewTop()));
        SetScrollBarRange(fCurrentImage);
        fStatusView->SetScale(fCurrentImage);
        break;
    default:
        break;
    }
    // Only now are the bars final, and with them the width left for the comment and the buffer.
    ResizeComment(width - BarsWidth() - 2 * CommentMargin());
    ResizeOffscreen();
    InvalidateArea();
}

void TMorvalenView::ResizeComment(float width)
{
    // The box stays inside the area, within its margins, however long the
    // comment: a taller one would hide the beginning of its text.
    TComment* comment = fCurrentImage->Comment();
    // For an area height of 399 and a margin of 10 the limit is 400 - 20 = 380. In a window
    // smaller than its margins it stays at 1 instead of going negative.
    comment->SetMaxHeight(std::max(1.0f, AreaHeight() + 1 - 2 * CommentMargin()));
    comment->Resize(width);
}

void TMorvalenView::InvalidateArea()
{
    // The bars and the status texts redraw themselves when they change.
    Invalidate(BRect(0, 0, AreaWidth(), AreaHeight()));
}

void TMorvalenView::ResizeWindow(TImage* image)
{
    if (Window() == nullptr || image == nullptr)
        return;
    const BRect bounds = Bounds();
    switch (gPrefs.fDisplayOption) {
    case kDispOptDontFit:
    case kDispOptScaleImageToWidth:
    case kDispOptScaleImageToHeight:
        FrameResized(bounds.Width(), bounds.Height());
        return;
    case kDispOptFitWindowToImage:
        break;
    default:
        return;
    }
    // In full screen the window keeps its size, and a picture too large for it gets bars instead.
    if (fFullScreen) {
        ShowScrollBars(DisplayBounds(image), Window()->Bounds());
        FrameResized(Bounds().Width(), Bounds().Height());
        return;
    }
    FitWindowTo(DisplayBounds(image), ToUnits(image->OrgImage()->Bounds()), true);
    // The bounds are read after FitWindowTo, which may just have changed them.
    FrameResized(Bounds().Width(), Bounds().Height());
}

// Gives the window its size from the picture's bounds alone, before there is an image to show.
// With a current image it does nothing, since the window then fits that one.
void TMorvalenView::FitWindowAhead(BRect imageBounds)
{
    if (Window() == nullptr || fFullScreen || fCurrentImage != nullptr ||
        gPrefs.fDisplayOption != kDispOptFitWindowToImage || !imageBounds.IsValid())
        return;
    // Under this option the display copy is the picture as decoded, one
    // pixel per device pixel. The bars come with the image.
    const BRect units = ToUnits(imageBounds);
    FitWindowTo(units, units, false);
}

void TMorvalenView::FitWindowTo(BRect displayed, BRect original, bool showBars)
{
    BRect screen = BScreen(Window()).Frame();
    screen.right -= 10;
    screen.bottom -= 30;
    bool needH = false;
    bool needV = false;
    // The reduced screen is the largest the window may become, so a bar is needed only where even
    // that cannot hold the picture.
    NeededScrollBars(displayed, screen, &needH, &needV);
    if (showBars)
        ShowScrollBars(displayed, screen);
    float width = original.Width() + (needV ? kBarThickness : 0);
    if (width > screen.Width())
        width = screen.Width();
    float height =
        original.Height() + ViewTop() + kStatusBarHeight + (needH ? kHScrollBarExtra : 0);
    if (height > screen.Height())
        height = screen.Height();
    Window()->ResizeTo(width, height);
    BRect frame = Window()->Frame();
    // A little overhang is tolerated before the window is moved. With screen.right at 1909, a
    // window 800 wide reaching to 2000 moves to 1114 and ends at 1914.
    if (frame.right > screen.right + 5) {
        Window()->MoveTo(screen.right + 5 - frame.Width(), frame.top);
        // Read again because the vertical move below keeps the left edge just set.
        frame = Window()->Frame();
    }
    if (frame.bottom > screen.bottom + 25)
        Window()->MoveTo(frame.left, screen.bottom + 25 - frame.Height());
}

void TMorvalenView::SetFullScreen(bool on)
{
    if (Window() == nullptr)
        return;
    // Set before any resizing, since ResizeWindow chooses by this flag: on the way back it must
    // already be false for the window to be fitted to the picture.
    fFullScreen = on;
    // The monitor the window is on; for the main screen, whose left and top
    // are 0, its right and bottom coordinates are its width and height.
    const BRect screen = BScreen(Window()).Frame();
    const float top = ViewTop();
    if (on) {
        fNormalFrame = Window()->Frame();
        // The window is moved up by the height above the view, and made taller by that and the
        // status bar. With top at 20 and a screen from 0 to 1079, the view starts at 0 and the
        // picture area ends at 1079, with the status bar below the edge.
        Window()->MoveTo(screen.left, screen.top - top);
        Window()->ResizeTo(screen.Width(), top + screen.Height() + kStatusBarHeight);
        return;
    }
    Window()->MoveTo(fNormalFrame.LeftTop());
    // Another picture may have become current in full screen, so under this option the window is
    // fitted afresh and only its old position is restored.
    if (gPrefs.fDisplayOption == kDispOptFitWindowToImage && fCurrentImage != nullptr)
        ResizeWindow(fCurrentImage);
    else
        Window()->ResizeTo(fNormalFrame.Width(), fNormalFrame.Height());
}

// Every alignment but the top one counts as bottom. With an area height of 399, a margin of 10 and
// a box height of 49, y is 340 and the box ends at 389, 10 above the edge.
BPoint TMorvalenView::CommentPoint(BRect commentBounds) const
{
    const float margin = CommentMargin();
    float y = margin;
    if (gPrefs.fCommentAlign != kCmtAlignTop)
        y = AreaHeight() - margin - commentBounds.Height();
    return BPoint(margin, y);
}

void TMorvalenView::ResizeOffscreen()
{
    BRect area(0, 0, AreaWidth(), AreaHeight());
    // Every Draw through the buffer paints all of it, so a buffer of the
    // right size is kept rather than made again for each image.
    if (fOffscreenBitmap != nullptr && fOffscreenBitmap->IsValid() &&
        fOffscreenBitmap->Bounds() == BRect(0, 0, std::floor(area.right), std::floor(area.bottom)))
        return;
    delete fOffscreenBitmap; // with fOffscreenView
    fOffscreenBitmap = nullptr;
    fOffscreenView = nullptr;
    // Made at the screen's scale: what is composed in it is as sharp as the
    // window, and is copied back pixel for pixel.
    fOffscreenBitmap =
        new BBitmap(area, B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_AT_SCREEN_SCALE, B_RGBA32);
    fOffscreenView = new BView(area, "OSImageView", 0, 0);
    // The bitmap owns the view from here on, so deleting the bitmap deletes both.
    fOffscreenBitmap->AddChild(fOffscreenView);
}

void TMorvalenView::MItemDisplayOptionClicked(BMessage* message)
{
    // A message that yields no option leaves the saved preferences alone and announces nothing.
    if (set_display_option(message) != B_OK)
        return;
    gPrefs.SaveToFile();
    be_app_messenger.SendMessage(kMsgPrefDisplayOptionChanged);
}

void TMorvalenView::PrefDisplayOptionChanged()
{
    if (fCurrentImage == nullptr)
        return;
    const float w = Bounds().Width();
    const float h = Bounds().Height();
    switch (gPrefs.fDisplayOption) {
    case kDispOptDontFit:
    case kDispOptScaleImageToWidth:
    case kDispOptScaleImageToHeight:
        // The same order as in FrameResized: the bars follow from the scaled picture, their ranges
        // from the bars.
        ResizeImage(w, h - kStatusBarHeight);
        ShowScrollBars(DisplayBounds(fCurrentImage), Window()->Bounds());
        SetScrollBarRange(fCurrentImage);
        break;
    case kDispOptFitWindowToImage:
        ResizeWindow(fCurrentImage);
        break;
    case kDispOptFitImageToWindow:
    case kDispOptScaleImageToWindow:
        HideScrollBars();
        ResizeImage(w, h - kStatusBarHeight);
        break;
    default:
        break;
    }
    // An offset from the old scale would point at another part of the picture, so the new option
    // starts at the top left.
    ResetScrollBarPosition();
    fStatusView->SetScale(fCurrentImage);
    Invalidate();
}
