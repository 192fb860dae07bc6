/*
 * Measures and draws one row of text. Update() must run before DrawItem(), since it stores the
 * base line that DrawText() adds to the row's top, and again after a change of text or font, since
 * SetText() measures nothing. DrawItem() paints the background first and the text over it.
 */
#include <StringItem.h>

#include <cmath>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Rect.h>
#include <View.h>

namespace
{

// Room above and below the text, and before it.
constexpr float kVerticalPadding = 2;
constexpr float kTextInset = 4;
constexpr float kOutlineIndent = 10;

constexpr rgb_color kSelectedBackground = {96, 128, 176, 255};
constexpr rgb_color kSelectedText = {255, 255, 255, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kDisabledText = {150, 150, 150, 255};

} // namespace

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
    fText = text != nullptr ? text : "";
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    font_height fh{};
    font->GetHeight(&fh);
    // Rounded up to whole pixels: ascent 9.3, descent 2.4 and no leading give 12, so the height is
    // 16 and the base line lies 12 below the top.
    float textHeight = std::ceil(fh.ascent + fh.descent + fh.leading);
    SetHeight(textHeight + 2 * kVerticalPadding);
    fBaselineOffset = kVerticalPadding + std::ceil(fh.ascent);
    SetWidth(std::ceil(font->StringWidth(fText.c_str())) + 2 * kTextInset +
             OutlineLevel() * kOutlineIndent);
    (void)owner;
}

// An unselected row is filled only when complete is true; otherwise the pixels already there stay
// under the text.
void BStringItem::DrawBackground(BView* owner, BRect frame, bool complete) const
{
    if (IsSelected()) {
        owner->SetHighColor(kSelectedBackground);
        owner->FillRect(frame);
    } else if (complete) {
        owner->SetHighColor(owner->LowColor());
        owner->FillRect(frame);
    }
}

void BStringItem::DrawText(BView* owner, BRect frame, float x, const char* text) const
{
    rgb_color low = IsSelected() ? kSelectedBackground : owner->LowColor();
    // Put back at the end because DrawBackground() fills later rows with the owner's low colour.
    // The high colour is not restored.
    rgb_color saved = owner->LowColor();
    owner->SetLowColor(low);
    // The disabled colour wins even on a selected row.
    owner->SetHighColor(!IsEnabled() ? kDisabledText : IsSelected() ? kSelectedText : kText);
    owner->DrawString(text, BPoint(x, frame.top + fBaselineOffset));
    owner->SetLowColor(saved);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    DrawBackground(owner, frame, complete);
    DrawText(owner, frame, frame.left + kTextInset + OutlineLevel() * kOutlineIndent,
             fText.c_str());
}
