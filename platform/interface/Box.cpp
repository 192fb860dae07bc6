/*
 * Draws a frame around a group of views, with an optional label set into its top line. The label's
 * font height drives the layout: TopLine() lowers the border to the middle of the text, and
 * InnerFrame() starts below the text. Setters invalidate the box when a value really changes, and
 * the label and border style travel through Archive() and the archive constructor.
 */
#include <Box.h>

#include <cmath>

#include <Font.h>
#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Message.h>

namespace
{

constexpr rgb_color kShadow = {152, 152, 152, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kPlain = {120, 120, 120, 255};
constexpr rgb_color kText = {0, 0, 0, 255};

constexpr float kLabelIndent = 10;

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetFont(be_bold_font);
}

BBox::BBox(BMessage* archive) : BView(archive)
{
    const char* label = nullptr;
    if (archive->FindString("_label", &label) == B_OK && label != nullptr)
        fLabel = label;
    int32 style = B_FANCY_BORDER;
    // A style that is none of the three known values is not taken over.
    if (archive->FindInt32("_style", &style) == B_OK &&
        (style == B_PLAIN_BORDER || style == B_FANCY_BORDER || style == B_NO_BORDER))
        fBorder = static_cast<border_style>(style);
    // Set after BView has read the archive, so the label is bold whatever font was stored.
    SetFont(be_bold_font);
}

BBox::~BBox() = default;

BArchivable* BBox::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BBox"))
        return nullptr;
    return new BBox(archive);
}

status_t BBox::Archive(BMessage* archive, bool deep) const
{
    status_t status = BView::Archive(archive, deep);
    // An empty label is left out, which the archive constructor reads as no label. The first step
    // that fails ends the work and gives the result.
    if (status == B_OK && !fLabel.empty())
        status = archive->AddString("_label", fLabel.c_str());
    if (status == B_OK)
        status = archive->AddInt32("_style", fBorder);
    return status;
}

void BBox::SetBorder(border_style border)
{
    if (border == fBorder)
        return;
    fBorder = border;
    Invalidate();
}

void BBox::SetLabel(const char* label)
{
    std::string text = label != nullptr ? label : "";
    if (text == fLabel)
        return;
    fLabel = std::move(text);
    Invalidate();
}

float BBox::TopLine()
{
    if (fLabel.empty())
        return 0;
    font_height fh;
    GetFontHeight(&fh);
    // With ascent 10 and descent 3 this is 6, so the border's top line runs behind the middle of
    // the text.
    return std::floor((fh.ascent + fh.descent) / 2);
}

BRect BBox::InnerFrame()
{
    BRect r = Bounds();
    float inset = fBorder == B_FANCY_BORDER ? 2 : fBorder == B_PLAIN_BORDER ? 1 : 0;
    r.InsetBy(inset, inset);
    if (!fLabel.empty()) {
        font_height fh;
        GetFontHeight(&fh);
        r.top = std::ceil(fh.ascent + fh.descent);
    } else {
        r.top = Bounds().top + inset;
    }
    return r;
}

void BBox::AttachedToWindow()
{
    if (Parent() != nullptr) {
        rgb_color color = Parent()->ViewColor();
        // Takes the parent's colour so that the box blends in; with a transparent parent it keeps
        // its own, as Draw() needs a real colour to paint the label's patch.
        if (color != B_TRANSPARENT_COLOR) {
            SetViewColor(color);
            SetLowColor(color);
        }
    }
    BView::AttachedToWindow();
}

void BBox::Draw(BRect)
{
    BRect r = Bounds();
    r.top += TopLine();
    switch (fBorder) {
    case B_FANCY_BORDER:
        // An etched groove: a shadow line with a light line inside and below it.
        SetHighColor(kShadow);
        // Leaves the last column and row free for the light lines below: in a box of (0, 0, 99,
        // 49) the shadow ends at 98 and 48, the light at 99 and 49.
        StrokeRect(BRect(r.left, r.top, r.right - 1, r.bottom - 1));
        SetHighColor(kShine);
        StrokeLine(BPoint(r.left + 1, r.top + 1), BPoint(r.right - 2, r.top + 1));
        StrokeLine(BPoint(r.left + 1, r.top + 1), BPoint(r.left + 1, r.bottom - 2));
        StrokeLine(BPoint(r.left, r.bottom), BPoint(r.right, r.bottom));
        StrokeLine(BPoint(r.right, r.top), BPoint(r.right, r.bottom));
        break;
    case B_PLAIN_BORDER:
        SetHighColor(kPlain);
        StrokeRect(r);
        break;
    case B_NO_BORDER:
        break;
    }

    if (fLabel.empty())
        return;
    font_height fh;
    GetFontHeight(&fh);
    float width = StringWidth(fLabel.c_str());
    // The label sits on a patch of the box's own colour, interrupting the line.
    BRect patch(kLabelIndent - 2, 0, kLabelIndent + std::ceil(width) + 1,
                std::ceil(fh.ascent + fh.descent));
    SetHighColor(ViewColor());
    // Painted after the border, to cut it, and before the text. For a label 40.2 wide the patch
    // spans 8 to 52, leaving a little room on either side.
    FillRect(patch);
    SetLowColor(ViewColor());
    SetHighColor(kText);
    DrawString(fLabel.c_str(), BPoint(kLabelIndent, std::floor(fh.ascent)));
}

void BBox::FrameResized(float width, float height)
{
    // The border follows the edges, so the old right and bottom lines must go.
    Invalidate();
    BView::FrameResized(width, height);
}

MORVALEN_REGISTER_ARCHIVABLE(BBox)
