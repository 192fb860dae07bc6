// A rectangle of a window (or of a bitmap that accepts views) that draws and
// handles input.
//
// Views form a tree. A view's frame is in its parent's coordinates; its own
// coordinate system has Bounds().LeftTop() at the frame's top-left corner,
// which ScrollTo() moves. Rectangles are inclusive: FillRect(BRect(0, 0, 9, 9))
// fills 10 x 10 pixels, and a view of frame (0, 0, 99, 49) is 100 x 50.
//
// A view belongs to its parent and is deleted with it. Calls that draw, and
// every call on a view attached to a window, are made on the window's thread or
// with the window locked; views attached to a bitmap draw between the bitmap's
// Lock() and Unlock().
//
// Drawing happens at once into the window's framebuffer (or the bitmap); the
// window shows the changed area after the message that drew it. Draw() is
// called for the invalid area after each message the window dispatches: the
// view is first filled with its view colour, unless that is
// B_TRANSPARENT_COLOR, then Draw() runs, then the children are drawn.
#pragma once

#include <string>
#include <vector>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BMessage;
class BWindow;

// Resizing modes: how the view's edges follow its parent's when the parent's
// size changes. Each nibble rules one edge (left, top, right, bottom, from the
// most significant): 1 top, 2 left, 3 bottom, 4 right, 5 centre.
enum {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_ALL_SIDES = 0x2143,
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
    B_FOLLOW_LEFT = 0x2020,
    B_FOLLOW_RIGHT = 0x4040,
    B_FOLLOW_LEFT_RIGHT = 0x2040,
    B_FOLLOW_H_CENTER = 0x5050,
    B_FOLLOW_TOP = 0x0101,
    B_FOLLOW_BOTTOM = 0x0303,
    B_FOLLOW_TOP_BOTTOM = 0x0103,
    B_FOLLOW_V_CENTER = 0x0505,
};

// View flags.
enum {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000,
    B_NAVIGABLE = 0x02000000,
    B_SUBPIXEL_PRECISE = 0x01000000,
    B_DRAW_ON_CHILDREN = 0x00800000,
    B_INPUT_METHOD_AWARE = 0x00400000,
};

// SetMouseEventMask(): the events, and the options.
enum {
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
};
enum {
    B_LOCK_WINDOW_FOCUS = 0x00000001,
    B_SUSPEND_VIEW_FOCUS = 0x00000002,
    B_NO_POINTER_HISTORY = 0x00000004,
};

// The transit argument of MouseMoved().
enum {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW = 1,
    B_EXITED_VIEW = 2,
    B_OUTSIDE_VIEW = 3,
};

// Mouse buttons in "buttons".
enum {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

class BView : public BHandler
{
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Rebuilds a view from "_name", "_frame", "_resize_mode", "_flags",
    // "_color" and, for a deep archive, the children in "_views".
    BView(BMessage* archive);
    ~BView() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Hooks. AttachedToWindow runs for a view and then its children when it
    // is added to a window (or bitmap); AllAttached after the whole subtree,
    // children first. DetachedFromWindow/AllDetached mirror them on removal.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    // Called with the new frame's top-left and size (width = right - left),
    // for views that have B_FRAME_EVENTS.
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void WindowActivated(bool active);
    virtual void MakeFocus(bool focus = true);
    void MessageReceived(BMessage* message) override;
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    // Scrolling moves the view's coordinate system: `where` becomes the
    // top-left of Bounds(). The children move with the content.
    virtual void ScrollTo(BPoint where);
    void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
    void ScrollBy(float dx, float dy);

    // The tree. AddChild takes ownership; `before` null appends.
    void AddChild(BView* child, BView* before = nullptr);
    // Gives the child back to the caller.
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* Parent() const { return fParent; }
    // This view or a descendant with the name (depth first), else null.
    BView* FindView(const char* name) const;
    BWindow* Window() const { return fWindow; }

    // Geometry.
    BRect Bounds() const;
    BRect Frame() const { return fFrame; }
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    BPoint ConvertToParent(BPoint point) const;
    BRect ConvertToParent(BRect rect) const;
    BPoint ConvertFromParent(BPoint point) const;
    BRect ConvertFromParent(BRect rect) const;
    // Screen coordinates; for a view in a bitmap, the bitmap's.
    BPoint ConvertToScreen(BPoint point) const;
    BRect ConvertToScreen(BRect rect) const;
    BPoint ConvertFromScreen(BPoint point) const;
    BRect ConvertFromScreen(BRect rect) const;

    uint32 ResizingMode() const { return fResizingMode; }
    virtual void SetResizingMode(uint32 mode);
    uint32 Flags() const { return fFlags; }
    virtual void SetFlags(uint32 flags);

    virtual void Show();
    virtual void Hide();
    // True when this view or an ancestor is hidden (whether the window is
    // shown does not count).
    bool IsHidden() const;
    bool IsHidden(const BView* lookingFrom) const;

    // Colours. The view colour fills the view before Draw(); with
    // B_TRANSPARENT_COLOR the view is never erased.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetViewColor(make_color(r, g, b, a));
    }
    rgb_color ViewColor() const { return fViewColor; }
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetHighColor(make_color(r, g, b, a));
    }
    rgb_color HighColor() const { return fState.high; }
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetLowColor(make_color(r, g, b, a));
    }
    rgb_color LowColor() const { return fState.low; }

    // Drawing state.
    virtual void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const { return fState.mode; }
    void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
    void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
    virtual void SetPenSize(float size);
    float PenSize() const { return fState.penSize; }
    void MovePenTo(BPoint where);
    void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
    void MovePenBy(float dx, float dy);
    BPoint PenLocation() const { return fState.pen; }
    // Saves and restores colours, mode, pen and font.
    void PushState();
    void PopState();

    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    void GetFontHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;

    // Drawing. Shapes cover the pixels whose centres their edges pass through:
    // StrokeRect(BRect(0, 0, 9, 9)) draws the outermost ring of a 10 x 10 square.
    void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
    void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
    void StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);
    void FillArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);

    // Draws UTF-8 text with the left end of its base line at `where` (or at
    // the pen), and moves the pen to the end of the text. `length` is in bytes.
    void DrawString(const char* string, BPoint where);
    void DrawString(const char* string, int32 length, BPoint where);
    void DrawString(const char* string);
    void DrawString(const char* string, int32 length);

    // Draws the part `source` of the bitmap (in the bitmap's coordinates) into
    // `destination`, scaled when the sizes differ (area averaging when
    // shrinking, bilinear when enlarging). Without a source the whole bitmap;
    // with a point, unscaled with its top-left there.
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect destination);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);

    // Marks the view (or a rectangle of it, in its coordinates) for redrawing
    // after the current message.
    void Invalidate();
    void Invalidate(BRect rect);
    // Drawing is done when they return (it is synchronous here); Flush also
    // shows what was drawn into a window so far.
    void Sync() const;
    void Flush() const;

    // Input.
    // While the mask holds B_POINTER_EVENTS, the view receives the mouse moves
    // and the release wherever the pointer is, until the button is released.
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
    uint32 EventMask() const { return fEventMask; }
    // The last pointer position the window saw, in this view's coordinates,
    // and the buttons held.
    void GetMouse(BPoint* location, uint32* buttons, bool checkQueue = true);
    bool IsFocus() const;

private:
    friend class BWindow;
    friend class BBitmap;
    friend class BViewPrivate;

    struct State {
        rgb_color high{0, 0, 0, 255};
        rgb_color low{255, 255, 255, 255};
        drawing_mode mode = B_OP_COPY;
        source_alpha srcAlpha = B_PIXEL_ALPHA;
        alpha_function alphaFunc = B_ALPHA_OVERLAY;
        float penSize = 1;
        BPoint pen;
        BFont font;
    };

    void InitData(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    void Attach(BWindow* window, BBitmap* bitmap);
    void Detach();
    void CallAttached(BView* root);
    void CallDetached();
    void ParentResized(float dx, float dy);
    void FrameChanged(BRect oldFrame);
    void InvalidateFrame(BRect frameInParent);
    BBitmap* OwnerBitmap() const { return fBitmap; }

    BView* fParent = nullptr;
    std::vector<BView*> fChildren;
    BWindow* fWindow = nullptr;
    BBitmap* fBitmap = nullptr; // the bitmap the tree is attached to
    BRect fFrame;
    BPoint fOrigin; // Bounds().LeftTop()
    uint32 fResizingMode = 0;
    uint32 fFlags = 0;
    bool fHidden = false;
    rgb_color fViewColor{255, 255, 255, 255};
    State fState;
    std::vector<State> fStateStack;
    uint32 fEventMask = 0;
    uint32 fEventOptions = 0;
};
