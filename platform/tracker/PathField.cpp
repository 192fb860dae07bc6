/*
 * Wraps a text view in a frame to make a one-line path field. The outer view passes clicks and
 * focus inward; the inner one has the frame redrawn when the focus changes and reports Enter, upon
 * which the field's message goes to the window. SetText and keys handled by the text view end in
 * KeepCaretVisible, which scrolls sideways.
 */
#include "PathField.h"

#include <algorithm>

#include <InterfaceDefs.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

namespace BPrivate
{

namespace
{

constexpr float kInset = 3;
// Wide enough that no path wraps; the view scrolls instead.
constexpr float kNoWrapWidth = 1 << 20;

constexpr rgb_color kFrame = {112, 112, 112, 255};
constexpr rgb_color kFocusFrame = {0, 0, 229, 255};

class PathTextView : public BTextView
{
public:
    PathTextView(BRect frame)
        : BTextView(frame, "text", BRect(0, 0, kNoWrapWidth, frame.Height()), B_FOLLOW_ALL_SIDES,
                    B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
    {
        SetWordWrap(false);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // Enter stops here, so the text gets no line break from it.
        if (numBytes == 1 && bytes[0] == B_ENTER) {
            if (auto* field = dynamic_cast<PathField*>(Parent()))
                field->Entered();
            return;
        }
        BTextView::KeyDown(bytes, numBytes);
        KeepCaretVisible();
    }

    void MouseDown(BPoint where) override
    {
        MakeFocus(true);
        BTextView::MouseDown(where);
    }

    void MakeFocus(bool focus) override
    {
        if (focus && Window() != nullptr) {
            // The old view gives up the focus first, so that two views do not show it at once.
            BView* old = Window()->CurrentFocus();
            if (old != nullptr && old != this)
                old->MakeFocus(false);
        }
        BTextView::MakeFocus(focus);
        // The frame's colour depends on the focus, and the parent draws it.
        if (Parent() != nullptr)
            Parent()->Invalidate();
    }

    void KeepCaretVisible()
    {
        int32 start = 0;
        int32 end = 0;
        GetSelection(&start, &end);
        float x = PointAt(end).x;
        BRect bounds = Bounds();
        // In a view 200 wide, a caret at 300 scrolls the left edge to 108, leaving 8 free on the
        // right. A caret off the left side is brought near the middle, but not by scrolling below
        // 0.
        if (x > bounds.right - 2)
            ScrollTo(BPoint(x - bounds.Width() + 8, 0));
        else if (x < bounds.left)
            ScrollTo(BPoint(std::max(0.0f, x - bounds.Width() / 2), 0));
    }
};

} // namespace

PathField::PathField(BRect frame, const char* name, BMessage* enterMessage, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_NAVIGABLE), fMessage(enterMessage)
{
    BRect inner = Bounds().InsetByCopy(kInset, kInset);
    fText = new PathTextView(inner);
    AddChild(fText);
}

PathField::~PathField()
{
    delete fMessage;
}

void PathField::SetText(const char* text)
{
    fText->SetText(text);
    int32 length = fText->TextLength();
    fText->Select(length, length);
    // Starts from the left so that the previous text's scroll position has no effect.
    fText->ScrollTo(BPoint(0, 0));
    static_cast<PathTextView*>(fText)->KeepCaretVisible();
}

const char* PathField::Text() const
{
    return fText->Text();
}

void PathField::Draw(BRect)
{
    SetHighColor(fText->IsFocus() ? kFocusFrame : kFrame);
    StrokeRect(Bounds());
}

void PathField::MouseDown(BPoint)
{
    fText->MakeFocus(true);
}

void PathField::MakeFocus(bool focus)
{
    fText->MakeFocus(focus);
}

void PathField::Entered()
{
    if (fMessage != nullptr && Window() != nullptr)
        Window()->PostMessage(fMessage);
}

} // namespace BPrivate
