// A label and a one-line text field beside it. The label takes the part left
// of the divider (x in the control's coordinates); the field the rest.
//
// The field edits UTF-8 text: a caret, a selection made by dragging the
// mouse, a double click (the whole text) or Shift with Left, Right, Home and
// End; Home/End go to the ends, Backspace and Delete remove the selection or
// the character before or after the caret (whole characters, never half of
// one); Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste through the desktop's
// clipboard, Ctrl+A selects all. Text from an input method is inserted like
// typed text; line breaks and other control characters are never inserted
// (a pasted line break becomes a space). The focus shows as the caret and a
// coloured frame around the field.
//
// Every change of the text, typed or made by SetText, sends the modification
// message (when there is one) to the target; Enter, and leaving the focus
// after a change, send the control's own message. Both carry the control's
// "when", "source" and "be:value" fields.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color" and the control's "_label" string, "_msg" message,
// "_disable" bool): "_text" string (the field's text), "_divide" float (the
// divider), "_mod_msg" message (the modification message), "_a_label" int32
// and "_a_text" int32 (label and text alignment, alignment values).
#pragma once

#include <string>
#include <vector>

#include <Control.h>

class BTextControl : public BControl
{
public:
    // Takes ownership of `message`. The divider starts at half the width
    // when there is a label, else at 0.
    BTextControl(BRect frame, const char* name, const char* label, const char* text,
                 BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    explicit BTextControl(BMessage* archive);
    ~BTextControl() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Replaces the text (invalid UTF-8 is kept as bytes but never split),
    // puts the caret at its end and sends the modification message when the
    // text changed.
    virtual void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return static_cast<int32>(fText.size()); }

    // Takes ownership; null removes it.
    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const { return fModificationMessage; }

    virtual void SetDivider(float dividingLine);
    float Divider() const { return fDivider; }
    virtual void SetAlignment(alignment label, alignment text);
    void GetAlignment(alignment* label, alignment* text) const;

    // Selection in byte offsets; the caret is at the end.
    void Select(int32 start, int32 end);
    void SelectAll() { Select(0, TextLength()); }
    void GetSelection(int32* start, int32* end) const;
    // The field's rectangle, in the control's coordinates.
    BRect TextRect() const;

    void SetLabel(const char* label) override;
    void SetEnabled(bool enabled) override;
    void MakeFocus(bool focus = true) override;
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

private:
    // The x of each character boundary from the text's start (other byte
    // offsets hold 0), laid out once per text.
    const std::vector<float>& Offsets() const;
    float PrefixWidth(int32 offset) const;
    int32 OffsetAt(float x) const;
    float XAt(int32 offset) const;
    void ReplaceSelection(const std::string& text);
    void TextChanged();
    void ScrollToCaret();
    void Copy() const;

    std::string fText;
    BMessage* fModificationMessage = nullptr;
    float fDivider = 0;
    alignment fLabelAlign = B_ALIGN_LEFT;
    alignment fTextAlign = B_ALIGN_LEFT;
    int32 fAnchor = 0; // the fixed end of the selection
    int32 fCaret = 0;  // the moving end, where the caret is drawn
    float fScroll = 0; // how far the text is scrolled left inside the field
    bool fSelecting = false;
    bool fHadFocus = false;
    bool fChangedSinceInvoke = false;
    mutable std::vector<float> fOffsetX;
    mutable bool fOffsetsValid = false;
};
