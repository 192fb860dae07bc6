// A view of UTF-8 text laid out in lines: broken at line ends and wrapped at
// the width of the text rectangle (TextRect().Width(); a text rectangle that
// is not valid does not wrap). Pango shapes and breaks the text, Japanese
// included. It works without a window, as a layout engine: CountLines,
// LineWidth and OffsetAt tell how the text was broken.
//
// A word (a run without spaces) longer than kMaxWordCharacters may be broken
// after each kMaxWordCharacters characters, as if a space were there, when
// it does not fit its line: this keeps the time a layout takes in proportion
// to the length of the text, whatever its shape.
//
// An editable text view takes typed text at the caret (the end of the
// selection) when it is the focus view.
#pragma once

#include <string>
#include <vector>

#include <Font.h>
#include <View.h>

typedef struct _PangoLayout PangoLayout;

class BTextView : public BView
{
public:
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
    BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
              const rgb_color* color, uint32 resizingMode, uint32 flags);
    // "_text" holds the text.
    BTextView(BMessage* archive);
    ~BTextView() override;

    static constexpr int32 kMaxWordCharacters = 64;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void Draw(BRect updateRect) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MouseDown(BPoint where) override;
    void MakeFocus(bool focus = true) override;

    // The text is copied; `length` in bytes stops early at a NUL.
    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return static_cast<int32>(fText.size()); }
    void Insert(const char* text);
    void Insert(int32 offset, const char* text, int32 length);
    void Delete(int32 startOffset, int32 endOffset);
    void Delete(); // the selection
    void Select(int32 startOffset, int32 endOffset);
    void SelectAll();
    void GetSelection(int32* startOffset, int32* endOffset) const;

    void SetTextRect(BRect rect);
    BRect TextRect() const { return fTextRect; }
    // Applies the parts of the font named by `mode` (B_FONT_ALL …) and the
    // colour, when given, to the whole text.
    void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
                         const rgb_color* color = nullptr);
    void GetFontAndColor(BFont* font, rgb_color* color) const;

    void MakeEditable(bool editable = true) { fEditable = editable; }
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true) { fSelectable = selectable; }
    bool IsSelectable() const { return fSelectable; }
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const { return fWrap; }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlignment; }

    int32 CountLines() const;
    // The line holding the offset (the last line for the text's end).
    int32 LineAt(int32 offset) const;
    // The byte offset where the line starts; for CountLines() and beyond,
    // the end of the text; 0 for negative lines.
    int32 OffsetAt(int32 line) const;
    // The offset nearest to a point of the view.
    int32 OffsetAt(BPoint point) const;
    // The top-left corner of the character at the offset, and the line's height.
    BPoint PointAt(int32 offset, float* height = nullptr) const;
    float LineWidth(int32 line = 0) const;
    float LineHeight(int32 line = 0) const;
    // From the top of startLine to the bottom of endLine.
    float TextHeight(int32 startLine, int32 endLine) const;

private:
    struct Line {
        int32 offset;
        float width;
        float top;
        float height;
        float baseline; // from the line's top
    };

    void InitText(BRect textRect, const BFont* font, const rgb_color* color);
    // Marks the lines for laying out again; Lines() lays them out when read.
    void Relayout();
    const std::vector<Line>& Lines() const;

    std::string fText;
    BRect fTextRect;
    BFont fFont;
    rgb_color fColor{0, 0, 0, 255};
    bool fEditable = true;
    bool fSelectable = true;
    bool fWrap = true;
    alignment fAlignment = B_ALIGN_LEFT;
    int32 fSelStart = 0;
    int32 fSelEnd = 0;
    mutable std::vector<Line> fLines;
    mutable bool fLinesValid = false;
};
