// One line of static text, aligned left, centred or right in the view, and
// vertically centred. Archives carry "_text" (string) and "_align" (int32).
#pragma once

#include <string>

#include <View.h>

class BStringView : public BView
{
public:
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    explicit BStringView(BMessage* archive);
    ~BStringView() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlign; }

    // Text width and font height, rounded up.
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

private:
    std::string fText;
    alignment fAlign = B_ALIGN_LEFT;
};
