// Fonts: a family, a style and a size in pixels. Text is shaped, measured and
// drawn by pango over fontconfig; a family that is not installed falls back
// through fontconfig, and characters the family lacks (Japanese, for example)
// come from another installed font. All functions may be called from any
// thread.
#pragma once

#include <future>

#include <SupportDefs.h>

inline constexpr int32 B_FONT_FAMILY_LENGTH = 63;
inline constexpr int32 B_FONT_STYLE_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which parts of a font SetFont() and SetFontAndColor() apply.
enum {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_SHEAR = 0x00000004,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_SPACING = 0x00000010,
    B_FONT_ENCODING = 0x00000020,
    B_FONT_FACE = 0x00000040,
    B_FONT_FLAGS = 0x00000080,
    B_FONT_ALL = 0x000000ff,
};

// Faces.
enum {
    B_ITALIC_FACE = 0x0001,
    B_UNDERSCORE_FACE = 0x0002,
    B_NEGATIVE_FACE = 0x0004,
    B_OUTLINED_FACE = 0x0008,
    B_STRIKEOUT_FACE = 0x0010,
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040,
};

// Vertical metrics in pixels: ascent above the base line, descent below it,
// and the leading added between lines.
struct font_height {
    float ascent;
    float descent;
    float leading;
};

class BFont
{
public:
    // The plain system font.
    BFont();
    BFont(const BFont* font);

    // An empty style picks the family's regular style. Returns B_OK (a family
    // that is not installed is kept and falls back when drawn).
    status_t SetFamilyAndStyle(const char* family, const char* style);
    void GetFamilyAndStyle(font_family* family, font_style* style) const;
    void SetSize(float size);
    float Size() const { return fSize; }
    void SetFace(uint16 face);
    uint16 Face() const { return fFace; }

    void GetHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;

    bool operator==(const BFont& other) const;
    bool operator!=(const BFont& other) const { return !(*this == other); }

private:
    friend class BFontPrivate;

    font_family fFamily;
    font_style fStyle;
    float fSize;
    uint16 fFace;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

// The installed font families, in name order, as fontconfig lists them.
int32 count_font_families();
status_t get_font_family(int32 index, font_family* name, uint32* flags = nullptr);
int32 count_font_styles(const char* family);
status_t get_font_style(const char* family, int32 index, font_style* name, uint32* flags = nullptr);

// Reads the font configuration and lays out and renders the Latin letters
// of each of the fonts on a thread of its own, so that a program's first
// window measures and draws its text without waiting for that. Returns at
// once, with what becomes ready when the fonts are read; a program waits for
// it before it ends (the text libraries free their tables as the process
// ends).
std::shared_future<void> prepare_fonts(const BFont* const* fonts, int32 count);
