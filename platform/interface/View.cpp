/*
 * Holds views in a tree, each with a frame in its parent's coordinates, a scroll origin and a
 * stack of drawing states, and draws them on the canvas of a window or a bitmap. Attach gives a
 * whole subtree its window or bitmap and Detach takes it away again, with the hooks called while
 * the view is still attached. Drawing calls run through BViewPrivate::Paint, which finds the
 * canvas, cuts the visible area down to the parts not covered by children, and runs the operation
 * on each part. Changes of geometry, visibility or view colour do not draw; they invalidate an
 * area of the window.
 */
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <Window.h>

#include "Painter.h"

using interface_private::Canvas;
using interface_private::DevicePixelsOf;
using interface_private::IRect;
using interface_private::Painter;
using interface_private::PaintState;
using interface_private::UnitsOf;

MORVALEN_REGISTER_ARCHIVABLE(BView)

// Access to the drawing target of a view, for the drawing calls.
class BViewPrivate
{
public:
    // The canvas the view draws on; false when it has none.
    static bool CanvasOf(const BView* view, Canvas* canvas)
    {
        // The window is asked first. An empty framebuffer means that there is nothing to draw on
        // yet, and Paint then does nothing.
        if (BWindow* w = view->fWindow) {
            if (w->fFramebuffer.empty())
                return false;
            canvas->bits = w->fFramebuffer.data();
            // Four bytes for each pixel.
            canvas->bytesPerRow = w->fFbWidth * 4;
            canvas->width = w->fFbWidth;
            canvas->height = w->fFbHeight;
            canvas->keepsAlpha = false;
            canvas->scale = w->fScale;
            return true;
        }
        if (BBitmap* b = view->fBitmap) {
            // Only the two 32-bit colour spaces can be drawn on; for a bitmap in another one the
            // drawing calls have no effect on its pixels.
            if (b->InitCheck() != B_OK ||
                (b->ColorSpace() != B_RGBA32 && b->ColorSpace() != B_RGB32))
                return false;
            canvas->bits = static_cast<uint8*>(b->Bits());
            canvas->bytesPerRow = b->BytesPerRow();
            canvas->width = b->PixelWidth();
            canvas->height = b->PixelHeight();
            canvas->keepsAlpha = b->ColorSpace() == B_RGBA32;
            canvas->scale = b->PixelScale();
            return true;
        }
        return false;
    }

    // Device pixels per unit of the view's canvas.
    static float ScaleOf(const BView* view)
    {
        if (const BWindow* w = view->fWindow)
            return w->fScale;
        if (const BBitmap* b = view->fBitmap)
            return b->PixelScale();
        return 1;
    }

    // Where the view's (0, 0) lies on the canvas, in units.
    static BPoint Offset(const BView* view)
    {
        // Adds up frame position minus scroll origin along the parents. A view at (10, 10) in a
        // parent that lies at (20, 5) and is scrolled to (0, 30) gives (10, 10) + (20, -25) = (30,
        // -15).
        BPoint p;
        for (const BView* v = view; v != nullptr; v = v->fParent)
            p += v->fFrame.LeftTop() - v->fOrigin;
        return p;
    }

    // The canvas pixels the view may draw on; empty when hidden.
    static IRect Visible(const BView* view)
    {
        // Starts with a rectangle large enough to stand for no limit, then cuts it by the bounds
        // of the view and of each ancestor. One hidden view on the way up makes the result empty.
        IRect clip{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
        const float scale = ScaleOf(view);
        for (const BView* v = view; v != nullptr; v = v->fParent) {
            if (v->fHidden)
                return IRect{};
            clip = clip.Intersect(DevicePixelsOf(v->Bounds().OffsetByCopy(Offset(v)), scale));
            if (clip.IsEmpty())
                return clip;
        }
        return clip;
    }

    // During a window update, drawing is also held to the area being updated; at other times the
    // entire visible area is open.
    static IRect Clip(const BView* view)
    {
        IRect clip = Visible(view);
        BWindow* w = view->fWindow;
        if (w != nullptr && w->fInUpdate)
            clip = clip.Intersect(DevicePixelsOf(w->fUpdateClip, w->fScale));
        return clip;
    }

    // Copies what the painter needs for colour, blending and line width. Pen position and font are
    // left out, since the drawing calls pass them as arguments.
    static PaintState StateOf(const BView* view)
    {
        PaintState s;
        s.high = view->fState.high;
        s.low = view->fState.low;
        s.mode = view->fState.mode;
        s.srcAlpha = view->fState.srcAlpha;
        s.alphaFunc = view->fState.alphaFunc;
        s.penSize = view->fState.penSize;
        return s;
    }

    // The clip without the view's shown children, which lie above it.
    static std::vector<IRect> Region(const BView* view, IRect clip)
    {
        std::vector<IRect> region{clip};
        // A view with this flag draws over its children, so nothing is cut out for them.
        if ((view->fFlags & B_DRAW_ON_CHILDREN) != 0)
            return region;
        BPoint offset = Offset(view);
        const float scale = ScaleOf(view);
        for (const BView* child : view->fChildren) {
            if (child->fHidden)
                continue;
            // Each shown child's frame is taken out of the rectangles left so far, so the region
            // can fall into several parts or vanish.
            region = interface_private::Subtract(
                region, DevicePixelsOf(child->fFrame.OffsetByCopy(offset), scale));
            if (region.empty())
                break;
        }
        return region;
    }

    // Runs a drawing operation with a painter for each part of the view's
    // region. overwrites(painter) tells whether the operation replaces the
    // pixels it covers without reading them: in a window, older pixels left
    // by a present are then dropped instead of brought up to date first.
    template <typename Op, typename Overwrites>
    static void Paint(const BView* view, Op op, Overwrites overwrites)
    {
        Canvas canvas;
        if (!CanvasOf(view, &canvas))
            return;
        IRect clip = Clip(view);
        if (clip.IsEmpty())
            return;
        BWindow* window = view->fWindow;
        // The operation runs once for each part, perhaps several times and perhaps not at all, so
        // it must be repeatable and must not add up results between runs.
        for (const IRect& part : Region(view, clip)) {
            Painter painter(canvas, part, Offset(view), StateOf(view));
            // Bitmaps have no stale pixels, and a window without any can be drawn on directly.
            if (window == nullptr || !window->HasStalePixels()) {
                op(painter);
            } else if (overwrites(painter)) {
                // Drawn first, as the painter knows only afterwards which areas it has
                // overwritten; just those stop counting as stale.
                op(painter);
                for (const IRect& area : painter.Overwritten())
                    window->DropStalePixels(area);
            } else {
                // The operation may blend with the pixels below or leave some of them untouched,
                // so they must be up to date before it runs.
                window->RepairStalePixels(part);
                op(painter);
            }
        }
        if (BWindow* w = view->fWindow) {
            // The right and bottom edges of a BRect are inclusive while those of the clip are not:
            // x0 = 10 and x1 = 20 become 10 to 19. The area is in device pixels and gathers in
            // fPresentArea until the window uses it.
            BRect touched(clip.x0, clip.y0, clip.x1 - 1, clip.y1 - 1);
            w->fPresentArea = w->fPresentArea.IsValid() ? (w->fPresentArea | touched) : touched;
        }
    }

    // For operations that cannot promise to replace what they cover: stale pixels are repaired
    // before each of them.
    template <typename Op> static void Paint(const BView* view, Op op)
    {
        Paint(view, op, [](const Painter&) { return false; });
    }
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) : BHandler(name)
{
    InitData(frame, name, resizingMode, flags);
}

// Rebuilds the view and, through the archived child messages, its subtree. The name is left to
// BHandler, which reads the same archive.
BView::BView(BMessage* archive) : BHandler(archive)
{
    BRect frame;
    int32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    int32 flags = 0;
    if (archive != nullptr) {
        archive->FindRect("_frame", &frame);
        archive->FindInt32("_resize_mode", &mode);
        archive->FindInt32("_flags", &flags);
    }
    InitData(frame, nullptr, static_cast<uint32>(mode), static_cast<uint32>(flags));
    if (archive == nullptr)
        return;
    rgb_color color;
    if (archive->FindColor("_color", &color) == B_OK)
        fViewColor = color;
    BMessage child;
    for (int32 i = 0; archive->FindMessage("_views", i, &child) == B_OK; i++) {
        BArchivable* object = instantiate_object(&child);
        // An archived object that is not a view cannot join the tree and is deleted here; deleting
        // null, when nothing could be made, does nothing.
        if (BView* view = dynamic_cast<BView*>(object))
            AddChild(view);
        else
            delete object;
    }
}

// Each edge is rounded by itself, so the size can change a little: edges at 10.4 and 20.6 become
// 10 and 21, a width of 11. The name is not used, since BHandler has it already.
void BView::InitData(BRect frame, const char*, uint32 resizingMode, uint32 flags)
{
    // Frames sit on whole pixels.
    fFrame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
                   std::round(frame.bottom));
    fResizingMode = resizingMode;
    fFlags = flags;
}

// Leaves its holder, then deletes the children it owns. The parent is tried first because a nested
// view has its window or bitmap set too. Detach hooks called for this view from here reach only
// BView's versions, as the derived parts are already gone.
BView::~BView()
{
    if (fParent != nullptr)
        fParent->RemoveChild(this);
    else if (fBitmap != nullptr)
        fBitmap->RemoveChild(this);
    else if (fWindow != nullptr)
        fWindow->RemoveChild(this);
    while (!fChildren.empty()) {
        BView* child = fChildren.back();
        // Clears the child's parent pointer, so that the child's own destructor does not come back
        // to this view.
        RemoveChild(child);
        delete child;
    }
}

BArchivable* BView::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BView"))
        return nullptr;
    return new BView(archive);
}

status_t BView::Archive(BMessage* archive, bool deep) const
{
    status_t status = BHandler::Archive(archive, deep);
    if (status != B_OK)
        return status;
    // The name is added only if the base class has not stored it already, so that it is not there
    // twice.
    if (!archive->HasString("_name") && Name() != nullptr)
        status = archive->AddString("_name", Name());
    if (status == B_OK)
        status = archive->AddRect("_frame", fFrame);
    if (status == B_OK)
        status = archive->AddInt32("_resize_mode", static_cast<int32>(fResizingMode));
    if (status == B_OK)
        status = archive->AddInt32("_flags", static_cast<int32>(fFlags));
    if (status == B_OK)
        status = archive->AddColor("_color", fViewColor);
    // With deep set, children are stored in list order, which the archive constructor reads back
    // in the same order. The first failure ends the loop and is returned.
    for (size_t i = 0; deep && status == B_OK && i < fChildren.size(); i++) {
        BMessage child;
        status = fChildren[i]->Archive(&child, true);
        if (status == B_OK)
            status = archive->AddMessage("_views", &child);
    }
    return status;
}

// --- hooks ---

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
    // Keys a view does not take go on to its parent.
    if (fParent != nullptr)
        fParent->KeyDown(bytes, numBytes);
}

void BView::KeyUp(const char*, int32) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::WindowActivated(bool) {}

// Has no effect without a window. Giving up the focus counts only for the view that holds it, so
// another view's focus is not lost.
void BView::MakeFocus(bool focus)
{
    if (fWindow == nullptr)
        return;
    if (focus)
        fWindow->SetFocus(this);
    else if (fWindow->fFocus == this)
        fWindow->SetFocus(nullptr);
}

bool BView::IsFocus() const
{
    return fWindow != nullptr && fWindow->fFocus == this;
}

void BView::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

// The default preference is the present size, so ResizeToPreferred changes nothing unless a
// derived class answers otherwise.
void BView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = fFrame.Width();
    if (height != nullptr)
        *height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
    float w, h;
    GetPreferredSize(&w, &h);
    ResizeTo(w, h);
}

void BView::ScrollTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    // Compared after rounding, so a scroll that rounds to the present origin causes no redraw.
    // Child frames stay as they are; BViewPrivate::Offset takes the origin into account when they
    // are drawn.
    if (where == fOrigin)
        return;
    fOrigin = where;
    Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

// --- the tree ---

void BView::AddChild(BView* child, BView* before)
{
    // A view can have one holder only; one that already sits in a view, window or bitmap is
    // ignored and must be removed from there first. Once added, the child belongs to this view,
    // whose destructor deletes it.
    if (child == nullptr || child == this || child->fParent != nullptr ||
        child->fWindow != nullptr || child->fBitmap != nullptr)
        return;
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    // If before is not among the children, the search ends at the end of the list and the child is
    // appended.
    fChildren.insert(before != nullptr ? at : fChildren.end(), child);
    // The parent must be set before Attach, which takes a view without one for the top of the tree
    // and makes the window its next handler.
    child->fParent = this;
    child->SetNextHandler(this);
    if (fWindow != nullptr || fBitmap != nullptr) {
        // The whole subtree is attached before the first hook runs, so hooks find the window set
        // in every view below them.
        child->Attach(fWindow, fBitmap);
        child->CallAttached(child);
        child->Invalidate();
    }
}

// Takes the child out of the tree without deleting it; it belongs to the caller afterwards.
// Returns false for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
    if (child == nullptr || child->fParent != this)
        return false;
    if (fWindow != nullptr || fBitmap != nullptr) {
        // The hooks run while the window is still set, so they can use it; only then is the
        // subtree detached.
        child->CallDetached();
        // The place the child covered has to be drawn again by what lies below it.
        if (fWindow != nullptr && !child->fHidden)
            InvalidateFrame(child->fFrame);
        child->Detach();
    }
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    child->fParent = nullptr;
    child->SetNextHandler(nullptr);
    return true;
}

bool BView::RemoveSelf()
{
    // The order matters: a nested view also has its window or bitmap set, but only its parent has
    // it in its list of children.
    if (fParent != nullptr)
        return fParent->RemoveChild(this);
    if (fBitmap != nullptr)
        return fBitmap->RemoveChild(this);
    if (fWindow != nullptr)
        return fWindow->RemoveChild(this);
    return false;
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[index];
}

BView* BView::NextSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& s = fParent->fChildren;
    auto it = std::find(s.begin(), s.end(), this);
    return it != s.end() && it + 1 != s.end() ? *(it + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& s = fParent->fChildren;
    auto it = std::find(s.begin(), s.end(), this);
    return it != s.end() && it != s.begin() ? *(it - 1) : nullptr;
}

// Looks at this view first, then through each child's subtree in list order, and returns the first
// match.
BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (Name() != nullptr && strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

// Sets the window or bitmap in the whole subtree. Only a view without a parent gets the window as
// its next handler; the others keep the parent that AddChild gave them.
void BView::Attach(BWindow* window, BBitmap* bitmap)
{
    fWindow = window;
    fBitmap = bitmap;
    if (window != nullptr) {
        window->AddHandler(this);
        if (fParent == nullptr)
            SetNextHandler(window);
    }
    for (BView* child : fChildren)
        child->Attach(window, bitmap);
}

// Works from the leaves up, and tells the window about each view before the pointers to it are
// cleared.
void BView::Detach()
{
    for (BView* child : fChildren)
        child->Detach();
    if (fWindow != nullptr) {
        fWindow->ViewRemoved(this);
        fWindow->RemoveHandler(this);
        if (fParent == nullptr)
            SetNextHandler(nullptr);
    }
    fWindow = nullptr;
    fBitmap = nullptr;
}

// Announces the attachment from the top down with AttachedToWindow. The loop compares its index
// with the current size at each step, so a hook that changes the list of children leaves no
// invalid iterator behind.
void BView::CallAttached(BView* root)
{
    AttachedToWindow();
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->CallAttached(root);
    // Children first: the subtree below is complete when AllAttached runs.
    AllAttached();
}

// Runs before Detach, so the window is still reachable from both hooks.
void BView::CallDetached()
{
    DetachedFromWindow();
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->CallDetached();
    AllDetached();
}

// --- geometry ---

BRect BView::Bounds() const
{
    // The view's own coordinates start at the scroll origin: a view 100 wide and 50 high, scrolled
    // to (0, 30), has bounds from (0, 30) to (100, 80).
    return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

// Children need no change, as their frames are relative to this view.
void BView::MoveTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    if (where == fFrame.LeftTop())
        return;
    BRect old = fFrame;
    fFrame.OffsetTo(where);
    FrameChanged(old);
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
    width = std::round(width);
    height = std::round(height);
    // Children follow the change in size, not the new size, so it is taken before the frame is
    // altered.
    float dx = width - fFrame.Width();
    float dy = height - fFrame.Height();
    if (dx == 0 && dy == 0)
        return;
    BRect old = fFrame;
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    // Children are placed before FrameChanged, so a FrameResized hook already finds them in their
    // new frames.
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->ParentResized(dx, dy);
    FrameChanged(old);
}

void BView::ResizeBy(float dx, float dy)
{
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

namespace
{

// How far an edge moves when the parent grows by `delta`, by its rule.
float EdgeDelta(uint32 rule, bool horizontal, float delta)
{
    // A rule for the other axis moves nothing. Centring moves an edge by half the growth rounded
    // to a whole unit: a delta of 7 gives 4, which keeps frames on whole pixels.
    switch (rule) {
    case 3: // bottom
        return horizontal ? 0 : delta;
    case 4: // right
        return horizontal ? delta : 0;
    case 5: // centre
        return std::round(delta / 2);
    default: // left, top, none
        return 0;
    }
}

} // namespace

// The mode holds one rule of four bits for each edge: left in bits 12 to 15, then top, right, and
// bottom in bits 0 to 3. If the parent grows by 20 in width, left rule 2 with right rule 4 widens
// the view by 20, while rule 4 for both moves it by 20.
void BView::ParentResized(float dx, float dy)
{
    uint32 m = fResizingMode;
    float dl = EdgeDelta((m >> 12) & 0xf, true, dx);
    float dt = EdgeDelta((m >> 8) & 0xf, false, dy);
    float dr = EdgeDelta((m >> 4) & 0xf, true, dx);
    float db = EdgeDelta(m & 0xf, false, dy);
    if (dl == 0 && dt == 0 && dr == 0 && db == 0)
        return;
    BRect old = fFrame;
    fFrame.left += dl;
    fFrame.top += dt;
    fFrame.right += dr;
    fFrame.bottom += db;
    // Only a change in size goes further down; a view that just moves takes its children along.
    float cw = fFrame.Width() - old.Width();
    float ch = fFrame.Height() - old.Height();
    if (cw != 0 || ch != 0) {
        for (size_t i = 0; i < fChildren.size(); i++)
            fChildren[i]->ParentResized(cw, ch);
    }
    FrameChanged(old);
}

// Called with the former frame once fFrame is set. Both places are redrawn, the one uncovered and
// the one now covered; the hooks run only for views that ask for them with B_FRAME_EVENTS.
void BView::FrameChanged(BRect old)
{
    if (fWindow != nullptr && !fHidden) {
        InvalidateFrame(old);
        InvalidateFrame(fFrame);
    }
    if ((fFlags & B_FRAME_EVENTS) == 0)
        return;
    if (old.LeftTop() != fFrame.LeftTop())
        FrameMoved(fFrame.LeftTop());
    if (old.Width() != fFrame.Width() || old.Height() != fFrame.Height())
        FrameResized(fFrame.Width(), fFrame.Height());
}

// The rectangle is in the coordinates of the parent or, for a top view, of the window, so it can
// also name a place the view has already left.
void BView::InvalidateFrame(BRect frameInParent)
{
    if (fWindow == nullptr)
        return;
    if (fParent != nullptr)
        fParent->Invalidate(frameInParent);
    else
        fWindow->InvalidateWindow(frameInParent);
}

// For a view at (10, 10) scrolled to (0, 30), the point (5, 40) becomes (5, 10) and then (15, 20).
// ConvertFromParent undoes exactly this.
BPoint BView::ConvertToParent(BPoint p) const
{
    return p - fOrigin + fFrame.LeftTop();
}

BRect BView::ConvertToParent(BRect r) const
{
    return r.OffsetByCopy(fFrame.left - fOrigin.x, fFrame.top - fOrigin.y);
}

BPoint BView::ConvertFromParent(BPoint p) const
{
    return p + fOrigin - fFrame.LeftTop();
}

BRect BView::ConvertFromParent(BRect r) const
{
    return r.OffsetByCopy(fOrigin.x - fFrame.left, fOrigin.y - fFrame.top);
}

// Goes to window coordinates first and then through the window to the screen; without a window it
// stops at the canvas coordinates.
BPoint BView::ConvertToScreen(BPoint p) const
{
    p += BViewPrivate::Offset(this);
    if (fWindow != nullptr)
        p = fWindow->ConvertToScreen(p);
    return p;
}

// Only the corner is converted, and the size is kept.
BRect BView::ConvertToScreen(BRect r) const
{
    BPoint lt = ConvertToScreen(r.LeftTop());
    return r.OffsetToCopy(lt);
}

// The reverse order of ConvertToScreen: first the window's position is undone, then the view's
// offset in it.
BPoint BView::ConvertFromScreen(BPoint p) const
{
    if (fWindow != nullptr)
        p = fWindow->ConvertFromScreen(p);
    return p - BViewPrivate::Offset(this);
}

BRect BView::ConvertFromScreen(BRect r) const
{
    BPoint lt = ConvertFromScreen(r.LeftTop());
    return r.OffsetToCopy(lt);
}

// Takes effect the next time the parent changes its size; the present frame stays.
void BView::SetResizingMode(uint32 mode)
{
    fResizingMode = mode;
}

void BView::SetFlags(uint32 flags)
{
    fFlags = flags;
}

// Clears this view's own flag only; it stays out of sight as long as an ancestor is hidden.
void BView::Show()
{
    if (!fHidden)
        return;
    fHidden = false;
    InvalidateFrame(fFrame);
}

void BView::Hide()
{
    if (fHidden)
        return;
    InvalidateFrame(fFrame);
    fHidden = true;
    // The window gets the same notice as when a view is detached, though this one stays in the
    // tree.
    if (fWindow != nullptr)
        fWindow->ViewRemoved(this);
}

bool BView::IsHidden() const
{
    for (const BView* v = this; v != nullptr; v = v->fParent) {
        if (v->fHidden)
            return true;
    }
    return false;
}

// The walk stops before lookingFrom, whose own flag therefore does not count. If it is null or no
// ancestor, the walk goes up to the root, as in IsHidden().
bool BView::IsHidden(const BView* lookingFrom) const
{
    for (const BView* v = this; v != nullptr && v != lookingFrom; v = v->fParent) {
        if (v->fHidden)
            return true;
    }
    return false;
}

// --- colours and state ---

void BView::SetViewColor(rgb_color color)
{
    if (color == fViewColor)
        return;
    fViewColor = color;
    Invalidate();
}

// Like the other setters of the drawing state, this affects only later drawing calls and causes no
// redraw.
void BView::SetHighColor(rgb_color color)
{
    fState.high = color;
}

void BView::SetLowColor(rgb_color color)
{
    fState.low = color;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fState.mode = mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
    fState.srcAlpha = srcAlpha;
    fState.alphaFunc = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
    if (srcAlpha != nullptr)
        *srcAlpha = fState.srcAlpha;
    if (alphaFunc != nullptr)
        *alphaFunc = fState.alphaFunc;
}

void BView::SetPenSize(float size)
{
    fState.penSize = std::max(size, 0.0f);
}

void BView::MovePenTo(BPoint where)
{
    fState.pen = where;
}

void BView::MovePenBy(float dx, float dy)
{
    fState.pen += BPoint(dx, dy);
}

// Saves the complete drawing state, with colours, blending, pen and font. Scroll origin and view
// colour are not part of it.
void BView::PushState()
{
    fStateStack.push_back(fState);
}

// Without a saved state the present one stays, so one call too many does no harm to it.
void BView::PopState()
{
    if (fStateStack.empty())
        return;
    fState = fStateStack.back();
    fStateStack.pop_back();
}

// The mask picks the attributes taken from the font; the others keep their present values.
void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
        font_family family;
        font_style style;
        font->GetFamilyAndStyle(&family, &style);
        fState.font.SetFamilyAndStyle(family, style);
    }
    if ((mask & B_FONT_SIZE) != 0)
        fState.font.SetSize(font->Size());
    if ((mask & B_FONT_FACE) != 0)
        fState.font.SetFace(font->Face());
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fState.font;
}

void BView::SetFontSize(float size)
{
    fState.font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
    fState.font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
    return fState.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
    return fState.font.StringWidth(string, length);
}

// --- drawing ---

void BView::StrokeLine(BPoint end, pattern p)
{
    StrokeLine(fState.pen, end, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.StrokeLine(start, end, p); });
    // The pen moves even if nothing could be painted, so a chain of lines goes on from the right
    // point when the view is hidden.
    fState.pen = end;
}

void BView::StrokeRect(BRect rect, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.StrokeRect(rect, p); });
}

void BView::FillRect(BRect rect, pattern p)
{
    // The second function lets a fill that replaces its pixels outright skip the repair of stale
    // ones.
    BViewPrivate::Paint(
        this, [&](Painter& painter) { painter.FillRect(rect, p); },
        [&](const Painter& painter) { return painter.FillOverwrites(p); });
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    BViewPrivate::Paint(
        this, [&](Painter& painter) { painter.StrokeRoundRect(rect, xRadius, yRadius, p); });
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    BViewPrivate::Paint(
        this, [&](Painter& painter) { painter.FillRoundRect(rect, xRadius, yRadius, p); });
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.StrokeEllipse(rect, p); });
}

// A centre of (50, 40) with radii 10 and 5 gives the rectangle (40, 35) to (60, 45).
void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.FillEllipse(rect, p); });
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.StrokeTriangle(a, b, c, p); });
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
    BViewPrivate::Paint(this, [&](Painter& painter) { painter.FillTriangle(a, b, c, p); });
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
    BViewPrivate::Paint(
        this, [&](Painter& painter) { painter.StrokeArc(rect, startAngle, arcAngle, p); });
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
    BViewPrivate::Paint(this,
                        [&](Painter& painter) { painter.FillArc(rect, startAngle, arcAngle, p); });
}

void BView::DrawString(const char* string, BPoint where)
{
    DrawString(string, string != nullptr ? static_cast<int32>(strlen(string)) : 0, where);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
    if (string == nullptr || length <= 0)
        return;
    // The length is an upper limit; the string ends earlier at a null byte.
    length = static_cast<int32>(strnlen(string, static_cast<size_t>(length)));
    float advance = 0;
    BViewPrivate::Paint(this, [&](Painter& painter) {
        // Assigned and not added, because each part of the region draws the same string and
        // reports its advance anew.
        advance = painter.DrawString(fState.font, string, length, where);
    });
    // No advance was reported, for instance because the view is hidden or has no canvas. Measuring
    // the string instead lets the pen move on as if it had been drawn.
    if (advance == 0)
        advance = fState.font.StringWidth(string, length);
    fState.pen = BPoint(where.x + advance, where.y);
}

void BView::DrawString(const char* string)
{
    DrawString(string, fState.pen);
}

void BView::DrawString(const char* string, int32 length)
{
    DrawString(string, length, fState.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    // An image that replaces the pixels it covers can do without the repair of stale ones, as in
    // FillRect.
    BViewPrivate::Paint(
        this, [&](Painter& painter) { painter.DrawBitmap(bitmap, source, destination); },
        [](const Painter& painter) { return painter.BitmapOverwrites(); });
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
    // The check is needed here because the bitmap's bounds are read before the call.
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, fState.pen);
}

// The three asynchronous forms draw at once, so the bitmap is no longer needed when they return.
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination)
{
    DrawBitmap(bitmap, source, destination);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destination)
{
    DrawBitmap(bitmap, destination);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
    DrawBitmap(bitmap, where);
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

// Turns the rectangle from view coordinates into device pixels of the window, cuts it to what is
// visible and hands it on in units. Hidden views, views without a window and invalid rectangles
// cause no redraw.
void BView::Invalidate(BRect rect)
{
    if (fWindow == nullptr || !rect.IsValid())
        return;
    IRect visible = BViewPrivate::Visible(this);
    const float scale = fWindow->fScale;
    IRect area =
        DevicePixelsOf(rect.OffsetByCopy(BViewPrivate::Offset(this)), scale).Intersect(visible);
    if (area.IsEmpty())
        return;
    fWindow->InvalidateWindow(UnitsOf(area, scale));
}

void BView::Sync() const {}

void BView::Flush() const
{
    if (fWindow != nullptr)
        fWindow->Flush();
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
    if (fWindow == nullptr)
        return B_ERROR;
    fEventMask = mask;
    fEventOptions = options;
    // With a button already down, this view becomes the window's mouse view at once instead of at
    // a later press.
    if ((mask & B_POINTER_EVENTS) != 0 && fWindow->fMouseButtons != 0)
        fWindow->fMouseView = this;
    return B_OK;
}

// Reports the position and buttons the window last stored, with the position converted to this
// view's coordinates. Without a window both are zero; the last argument has no effect.
void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
    if (fWindow == nullptr) {
        if (location != nullptr)
            *location = BPoint();
        if (buttons != nullptr)
            *buttons = 0;
        return;
    }
    if (location != nullptr)
        *location = fWindow->fMouseWhere - BViewPrivate::Offset(this);
    if (buttons != nullptr)
        *buttons = fWindow->fMouseButtons;
}
