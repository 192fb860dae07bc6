/*
 * Keeps one string and its alignment and works out the drawing position afresh in each Draw(), so
 * a change of either needs only an Invalidate(). Archive() and the archive constructor mirror each
 * other, and a missing field leaves the member's default. The background colours come from the
 * parent on attaching.
 */
#include <StringView.h>

#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Message.h>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text != nullptr ? text : "")
{
}

BStringView::BStringView(BMessage* archive) : BView(archive)
{
    const char* text = nullptr;
    if (archive->FindString("_text", &text) == B_OK && text != nullptr)
        fText = text;
    // Checked before the cast: an unknown number in the archive leaves the text left aligned.
    int32 align = 0;
    if (archive->FindInt32("_align", &align) == B_OK &&
        (align == B_ALIGN_LEFT || align == B_ALIGN_RIGHT || align == B_ALIGN_CENTER))
        fAlign = static_cast<alignment>(align);
}

BStringView::~BStringView() = default;

BArchivable* BStringView::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BStringView"))
        return nullptr;
    return new BStringView(archive);
}

status_t BStringView::Archive(BMessage* archive, bool deep) const
{
    status_t status = BView::Archive(archive, deep);
    // Empty text is left out; an archive without the field reads back as an empty string.
    if (status == B_OK && !fText.empty())
        status = archive->AddString("_text", fText.c_str());
    if (status == B_OK)
        status = archive->AddInt32("_align", fAlign);
    return status;
}

void BStringView::SetText(const char* text)
{
    // Copied before fText changes, so text may point into fText itself, as the result of Text()
    // does.
    std::string value = text != nullptr ? text : "";
    if (value == fText)
        return;
    fText = std::move(value);
    Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
    if (flag == fAlign)
        return;
    fAlign = flag;
    Invalidate();
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width != nullptr)
        *width = std::ceil(StringWidth(fText.c_str()));
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BStringView::AttachedToWindow()
{
    if (Parent() != nullptr) {
        rgb_color color = Parent()->ViewColor();
        // A transparent parent has no colour to take over, so the view keeps its own.
        if (color != B_TRANSPARENT_COLOR) {
            SetViewColor(color);
            SetLowColor(color);
        }
    }
    BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect bounds = Bounds();
    float width = StringWidth(fText.c_str());
    float x = bounds.left;
    // The right edge is the last pixel column, hence the + 1: in bounds 0..99, text 40 wide starts
    // at 60 when right aligned and at 30 when centred.
    if (fAlign == B_ALIGN_RIGHT)
        x = bounds.right + 1 - width;
    else if (fAlign == B_ALIGN_CENTER)
        x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
    font_height fh;
    GetFontHeight(&fh);
    // Centres the span from ascent to descent: with bounds 0..19, ascent 10 and descent 3, the
    // base line is floor(13.5) = 13 and the text covers 3 to 16.
    float y = std::floor(bounds.top + (bounds.Height() + 1 + fh.ascent - fh.descent) / 2);
    DrawString(fText.c_str(), BPoint(x, y));
}

MORVALEN_REGISTER_ARCHIVABLE(BStringView)
