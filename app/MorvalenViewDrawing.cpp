// TMorvalenView: showing a newly current image, painting, the progress
// message, clearing, and the reactions to the comment and colour preferences
// and to a change of language.
#include "app/MorvalenView.h"

#include <Application.h>
#include <Bitmap.h>
#include <Locale.h>
#include <String.h>
#include <Window.h>

#include <cmath>

#include "app/Common.h"
#include "app/Image.h"
#include "toolkit/StringUtils.h"

// Puts the current image on screen and repaints it when a message or a preference changes.
// DisplayCurrentImage settles the picture, the window and the comment in that order, then
// invalidates the area and has it painted at once. Draw works from what that layout left behind:
// with a comment box it composes the redrawn part in the off-screen bitmap and copies it over,
// without one it paints straight into the view. The preference reactions update what they affect
// and then invalidate, so the painting stays in Draw. fCommentFrame, set while painting, tells a
// later move which place the box left.
void TMorvalenView::DisplayCurrentImage()
{
    if (fCurrentImage == nullptr)
        return;
    const float w = Bounds().Width();
    const float h = Bounds().Height();
    // A new image starts at its top left. Which bars it needs is decided
    // when it is laid out below; the options that scale it into the area
    // show none.
    ResetScrollBarPosition();
    if (gPrefs.fDisplayOption == kDispOptFitImageToWindow ||
        gPrefs.fDisplayOption == kDispOptScaleImageToWindow)
        HideScrollBars();
    ResizeImage(w, h - kStatusBarHeight);
    ResizeWindow(fCurrentImage);
    TComment* comment = fCurrentImage->Comment();
    comment->Load(fCurrentImage->FileName());
    // The bounds are read again because ResizeWindow may have changed the window since w and h
    // were taken.
    ResizeComment(Bounds().Width() - 2 * CommentMargin());
    comment->SetFont();
    // ResizeWindow returns without a layout for the options that fit the picture into the window,
    // so the layout runs here whatever the option. It also gives the comment its final width, now
    // that the bars are settled, and brings the off-screen buffer to size.
    FrameResized(Bounds().Width(), Bounds().Height());
    // fIndex may lie past the end of the list; the image's own file name is the title then.
    SetWinTitle(fIndex < fNames.size() ? fNames[fIndex] : fCurrentImage->FileName());
    fStatusView->SetImageInfo(fIndex, static_cast<uint32>(fNames.size()), fCurrentImage);
    InvalidateArea();
    if (Window() != nullptr)
        Window()->UpdateIfNeeded();
}

void TMorvalenView::Draw(BRect updateRect)
{
    if (fOffscreenBitmap == nullptr)
        return;
    // A view inside a bitmap can be drawn in only while the bitmap is locked. The lock is held to
    // the end even when the drawing goes straight to the window.
    fOffscreenBitmap->Lock();
    BBitmap* commentBitmap = fCurrentImage != nullptr ? fCurrentImage->Comment()->Image() : nullptr;
    BView* target = commentBitmap != nullptr ? fOffscreenView : this;

    const float aw = AreaWidth();
    const float ah = AreaHeight();
    // Without a picture the gap is the whole area: for an area width of 99, dx is 100 and the two
    // strips below, 0 to 49 and 50 to 99, cover it.
    float dx = aw + 1;
    float dy = ah + 1;
    BBitmap* display = fCurrentImage != nullptr ? fCurrentImage->Image() : nullptr;
    if (display != nullptr) {
        const BRect units = DisplayBounds(fCurrentImage);
        dx = aw - units.Width();
        dy = ah - units.Height();
    }

    // Only the part to redraw goes through the off-screen buffer (the rest
    // of the view keeps its pixels): a progress message over a large
    // picture costs its box, not the picture.
    const BRect part = updateRect & BRect(0, 0, aw, ah);
    target->SetDrawingMode(B_OP_COPY);
    target->SetHighColor(gPrefs.fColors[kColTargetBackground]);
    // Rectangles include both edges. With an area width of 800 and a picture width of 600, m is
    // 100: the picture takes 100 to 700, the strips 0 to 99 and 701 to 800.
    if (dx > 0) {
        const float m = dx * 0.5f;
        target->FillRect(BRect(0, 0, m - 1, ah) & part);
        target->FillRect(BRect(aw - m + 1, 0, aw, ah) & part);
    }
    if (dy > 0) {
        const float m = dy * 0.5f;
        target->FillRect(BRect(0, 0, aw, m - 1) & part);
        target->FillRect(BRect(0, ah - m + 1, aw, ah) & part);
    }

    if (display != nullptr) {
        const float h = fScrollBarH->Value();
        const float v = fScrollBarV->Value();
        // A smaller picture is centred. A larger one starts at 0, and the scroll values move the
        // source rectangle instead.
        const float x = dx >= 0 ? dx * 0.5f : 0;
        const float y = dy >= 0 ? dy * 0.5f : 0;
        BRect source(h, v, h + aw, v + ah);
        BRect destination(x, y, x + aw, y + ah);
        if (target == fOffscreenView) {
            // Clipping the destination alone would shift the picture, so the source is derived
            // from the clipped rectangle: with x at 100, h at 0 and a part starting at 150, the
            // source starts at 50.
            destination = destination & part;
            source = destination.OffsetByCopy(h - x, v - y);
        }
        // The source in the picture's pixels, from whole pixels: on a scaled
        // screen one unit is several of them.
        const float scale = PixelScale();
        if (scale != 1) {
            // At a scale of 1.5 a source starting at 3 with width 99 starts at 4.5, rounded to 5,
            // and its 100 units become 150 pixels, 5 to 154.
            const float left = std::round(source.left * scale);
            const float top = std::round(source.top * scale);
            source = BRect(left, top, left + (source.Width() + 1) * scale - 1,
                           top + (source.Height() + 1) * scale - 1);
        }
        if (destination.IsValid()) {
            if (fCurrentImage->HasAlpha()) {
                // What is transparent shows the background colour.
                target->FillRect(destination);
                target->SetDrawingMode(B_OP_ALPHA);
                target->DrawBitmap(display, source, destination);
                target->SetDrawingMode(B_OP_COPY);
            } else {
                target->DrawBitmap(display, source, destination);
            }
        }
        if (target == fOffscreenView) {
            fOffscreenView->SetDrawingMode(B_OP_ALPHA);
            fCommentFrame = commentBitmap->Bounds();
            fCommentFrame.OffsetTo(CommentPoint(commentBitmap->Bounds()));
            fOffscreenView->DrawBitmap(commentBitmap, fCommentFrame.LeftTop());
            // The drawing in the off-screen view must be finished before the bitmap is copied from
            // below.
            fOffscreenView->Sync();
            SetDrawingMode(B_OP_COPY);
            if (part.IsValid())
                DrawBitmap(fOffscreenBitmap, part, part);
        }
    }
    fOffscreenBitmap->Unlock();
}

void TMorvalenView::DrawProgressString()
{
    DrawMessageString(be_locale->GetString("Just a moment..."));
}

void TMorvalenView::DrawCannotReadString(const std::string& path)
{
    BString text = be_locale->GetString("@Err_Cannot_Read_Image %FileName%@");
    text.ReplaceAll("%FileName%", extract_file_name(path).c_str());
    DrawMessageString(text.String());
}

void TMorvalenView::DrawMessageString(const std::string& text)
{
    if (fCurrentImage == nullptr)
        return;
    TComment* comment = fCurrentImage->Comment();
    // The old box is measured before the message replaces it: the new one may have another size
    // and, when aligned to the bottom, another top. Redrawing the union leaves no edge of a larger
    // old box behind.
    BRect old;
    bool hadBox = false;
    if (comment->Image() != nullptr) {
        old = comment->Image()->Bounds();
        old.OffsetTo(CommentPoint(old));
        hadBox = true;
    }
    comment->SetProgressMessage(text);
    BRect area = old;
    if (comment->Image() != nullptr) {
        BRect box = comment->Image()->Bounds();
        box.OffsetTo(CommentPoint(box));
        area = hadBox ? (old | box) : box;
    }
    // A default BRect is invalid, so with no box before or after, nothing is redrawn.
    if (area.IsValid())
        Invalidate(area);
    if (Window() != nullptr)
        Window()->UpdateIfNeeded();
}

void TMorvalenView::Clear()
{
    // The pointer is cleared right after the image is handed over, so that a later Draw finds no
    // image and fills the area with the background.
    fDisposer.Dispose(fCurrentImage);
    fCurrentImage = nullptr;
    SetWinTitle("");
    fStatusView->Clear();
    Invalidate();
}

void TMorvalenView::MItemEnableCommentClicked()
{
    gPrefs.fEnableComment = !gPrefs.fEnableComment;
    gPrefs.SaveToFile();
    be_app_messenger.SendMessage(kMsgPrefEnableCommentChanged);
}

void TMorvalenView::PrefEnableCommentChanged()
{
    if (fCurrentImage == nullptr)
        return;
    fCurrentImage->Comment()->Load(fCurrentImage->FileName());
    Invalidate();
}

void TMorvalenView::PrefCommentEncodingChanged()
{
    PrefEnableCommentChanged();
}

void TMorvalenView::PrefCommentFileExtsChanged()
{
    PrefEnableCommentChanged();
}

void TMorvalenView::PrefCommentPaddingChanged()
{
    if (fCurrentImage == nullptr)
        return;
    ResizeComment(AreaWidth() - 2 * CommentMargin());
    Invalidate();
}

void TMorvalenView::InvalidateCommentMove()
{
    // The box moves: only where it was and where it goes are drawn again
    // (typing a margin redraws a strip, not the picture).
    BBitmap* box = fCurrentImage != nullptr ? fCurrentImage->Comment()->Image() : nullptr;
    // Until a Draw has painted a box there is no old place to go by, so the whole view is redrawn.
    if (box == nullptr || !fCommentFrame.IsValid()) {
        Invalidate();
        return;
    }
    // CommentPoint works from the present preferences and gives the new place; fCommentFrame keeps
    // the old one until the next Draw.
    BRect moved = box->Bounds();
    moved.OffsetTo(CommentPoint(box->Bounds()));
    Invalidate(fCommentFrame | moved);
}

void TMorvalenView::PrefCommentMarginChanged()
{
    InvalidateCommentMove();
}

void TMorvalenView::PrefCommentAlignChanged()
{
    InvalidateCommentMove();
}

void TMorvalenView::PrefCommentFontSizeChanged()
{
    if (fCurrentImage == nullptr)
        return;
    fCurrentImage->Comment()->SetFont();
    Invalidate();
}

void TMorvalenView::PrefCommentFontFamilyChanged()
{
    PrefCommentFontSizeChanged();
}

void TMorvalenView::PrefColChanged()
{
    if (fCurrentImage != nullptr) {
        fCurrentImage->Draw();
        // A box is rendered again only where there is one. The view is invalidated even without an
        // image, since the empty area shows the background colour too.
        if (fCurrentImage->Comment()->Image() != nullptr)
            fCurrentImage->Comment()->Draw();
    }
    Invalidate();
}

void TMorvalenView::LanguageChanged()
{
    SetWinTitle(fCurrentImage != nullptr ? fCurrentImage->FileName() : std::string());
}
