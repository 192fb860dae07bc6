// A list item that shows one line of UTF-8 text. Its height fits the list's
// font with a little padding; its width is the text's.
#pragma once

#include <string>

#include <ListItem.h>

class BStringItem : public BListItem
{
public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    ~BStringItem() override;

    // The text is copied. The list does not learn of the change: call the
    // list's InvalidateItem() to redraw the row.
    virtual void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

    // From the item's top to the base line of its text.
    float BaselineOffset() const { return fBaselineOffset; }

protected:
    // Fills the row with the selection colour or, when complete or selected,
    // the owner's low colour; shared by items that draw more than text.
    void DrawBackground(BView* owner, BRect frame, bool complete) const;
    // Draws text at x on the item's base line, in the colours of its state.
    void DrawText(BView* owner, BRect frame, float x, const char* text) const;

private:
    std::string fText;
    float fBaselineOffset = 0;
};
