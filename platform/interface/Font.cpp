/*
 * Describes a font by family, style, size and face, and lists the installed families and styles
 * through fontconfig. BFont only stores the description; heights and widths come from the text
 * engine in interface_private. The listing functions share one table, which the first call to
 * Families fills and later calls only read. prepare_fonts does that slow first work on a thread of
 * its own and returns a future that becomes ready when it is done.
 */
#include <Font.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "TextEngine.h"

namespace
{

constexpr const char* kPlainFamily = "DejaVu Sans";
constexpr const char* kFixedFamily = "DejaVu Sans Mono";
constexpr float kSystemSize = 12;

void CopyName(char* to, const char* from, size_t capacity)
{
    if (from == nullptr)
        from = "";
    // strncpy writes no NUL when the name fills the buffer, so the last byte is set by hand.
    // Longer names are cut to capacity - 1 bytes, and null counts as an empty name.
    strncpy(to, from, capacity - 1);
    to[capacity - 1] = '\0';
}

BFont MakeFont(const char* family, const char* style)
{
    BFont font;
    font.SetFamilyAndStyle(family, style);
    return font;
}

const BFont gPlain = MakeFont(kPlainFamily, "Book");
const BFont gBold = MakeFont(kPlainFamily, "Bold");
const BFont gFixed = MakeFont(kFixedFamily, "Book");

// Families and their styles as fontconfig lists them, read once and never
// destroyed (a window's thread may still read them while the process ends).
struct FamilyList {
    std::vector<std::string> families;
    std::vector<std::vector<std::string>> styles;
};

const FamilyList& Families()
{
    static std::once_flag once;
    static FamilyList& list = *new FamilyList;
    // Threads that arrive during the first fill wait here until it is complete. Nothing changes
    // the list afterwards, so readers need no lock.
    std::call_once(once, [] {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, set);
        std::vector<std::pair<std::string, std::string>> all;
        for (int i = 0; fonts != nullptr && i < fonts->nfont; i++) {
            FcChar8* family = nullptr;
            FcChar8* style = nullptr;
            // A font without a family name is left out, while one without a style still counts for
            // its family.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
                continue;
            if (FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) != FcResultMatch)
                style = nullptr;
            // The strings belong to the font set and must be copied before it is destroyed below.
            all.emplace_back(reinterpret_cast<const char*>(family),
                             style != nullptr ? reinterpret_cast<const char*>(style) : "");
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(set);
        FcPatternDestroy(pattern);
        // Sorting puts equal families side by side, which the grouping below relies on: it
        // compares a family only with the last one added. Pairs (A, ""), (A, Bold), (B, Book) give
        // the families A and B with the styles {Bold} and {Book}.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (auto& [family, style] : all) {
            if (list.families.empty() || list.families.back() != family) {
                list.families.push_back(family);
                // Each family gets its style list at the same moment, so an index into families is
                // also valid for styles.
                list.styles.emplace_back();
            }
            if (!style.empty())
                list.styles.back().push_back(style);
        }
    });
    return list;
}

} // namespace

const BFont* be_plain_font = &gPlain;
const BFont* be_bold_font = &gBold;
const BFont* be_fixed_font = &gFixed;

BFont::BFont() : fSize(kSystemSize), fFace(B_REGULAR_FACE)
{
    CopyName(fFamily, kPlainFamily, sizeof(fFamily));
    CopyName(fStyle, "Book", sizeof(fStyle));
}

BFont::BFont(const BFont* font) : BFont()
{
    if (font != nullptr)
        *this = *font;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
    // A null family keeps the current one, but a null style clears the style. The names are not
    // checked against the installed fonts, and the result is B_OK in every case.
    if (family != nullptr)
        CopyName(fFamily, family, sizeof(fFamily));
    CopyName(fStyle, style != nullptr ? style : "", sizeof(fStyle));
    std::string s = fStyle;
    // The face follows from the style's name, with case counting: "Bold Oblique" gives bold and
    // italic, "Oblique" italic alone, "Book" regular.
    fFace = s.find("Bold") != std::string::npos ? B_BOLD_FACE : B_REGULAR_FACE;
    if (s.find("Italic") != std::string::npos || s.find("Oblique") != std::string::npos)
        fFace = static_cast<uint16>((fFace & ~B_REGULAR_FACE) | B_ITALIC_FACE);
    return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
    if (family != nullptr)
        CopyName(*family, fFamily, sizeof(font_family));
    if (style != nullptr)
        CopyName(*style, fStyle, sizeof(font_style));
}

void BFont::SetSize(float size)
{
    // A size out of range keeps the old one; so does NaN, which fails both comparisons.
    if (size > 0 && size < 10000)
        fSize = size;
}

void BFont::SetFace(uint16 face)
{
    // The style's name stays as it is, and a later SetFamilyAndStyle works the face out anew.
    fFace = face;
}

void BFont::GetHeight(font_height* height) const
{
    if (height != nullptr)
        interface_private::FontHeight(*this, height);
}

float BFont::StringWidth(const char* string) const
{
    return string != nullptr ? StringWidth(string, static_cast<int32>(strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
    if (string == nullptr || length <= 0)
        return 0;
    // A length beyond the string's end stops at its NUL.
    length = static_cast<int32>(strnlen(string, static_cast<size_t>(length)));
    return interface_private::TextWidth(*this, string, length);
}

bool BFont::operator==(const BFont& other) const
{
    // The names are compared as text and the size exactly, so 12 and 12.001 are different fonts.
    return strcmp(fFamily, other.fFamily) == 0 && strcmp(fStyle, other.fStyle) == 0 &&
           fSize == other.fSize && fFace == other.fFace;
}

int32 count_font_families()
{
    return static_cast<int32>(Families().families.size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags)
{
    const FamilyList& list = Families();
    // Valid indexes run from 0 to count_font_families() - 1, in sorted order.
    if (name == nullptr || index < 0 || index >= static_cast<int32>(list.families.size()))
        return B_BAD_VALUE;
    CopyName(*name, list.families[index].c_str(), sizeof(font_family));
    if (flags != nullptr)
        *flags = 0;
    return B_OK;
}

int32 count_font_styles(const char* family)
{
    const FamilyList& list = Families();
    for (size_t i = 0; family != nullptr && i < list.families.size(); i++) {
        if (list.families[i] == family)
            return static_cast<int32>(list.styles[i].size());
    }
    // An unknown or null family gives 0, as does a known one whose fonts name no style.
    return 0;
}

status_t get_font_style(const char* family, int32 index, font_style* name, uint32* flags)
{
    const FamilyList& list = Families();
    for (size_t i = 0; family != nullptr && name != nullptr && i < list.families.size(); i++) {
        if (list.families[i] != family)
            continue;
        // The index counts within this family's styles only, and no later entry can match since
        // each family is listed once.
        if (index < 0 || index >= static_cast<int32>(list.styles[i].size()))
            return B_BAD_VALUE;
        CopyName(*name, list.styles[i][index].c_str(), sizeof(font_style));
        if (flags != nullptr)
            *flags = 0;
        return B_OK;
    }
    return B_BAD_VALUE;
}

std::shared_future<void> prepare_fonts(const BFont* const* fonts, int32 count)
{
    // The thread may outlive the caller's fonts, so it works on copies. Null entries are skipped.
    std::vector<BFont> copies;
    for (int32 i = 0; fonts != nullptr && i < count; i++) {
        if (fonts[i] != nullptr)
            copies.push_back(*fonts[i]);
    }
    std::promise<void> done;
    // The future has to be taken before the promise moves into the thread.
    std::shared_future<void> ready = done.get_future().share();
    // Nobody needs to wait for it to use a font: everything it fills is
    // shared under the text lock, and whoever needs a font first just waits
    // there. Only the program's end waits for it.
    std::thread([copies = std::move(copies), done = std::move(done)]() mutable {
        // Called for its side effect of filling the shared list; the count is not needed.
        count_font_families();
        // Room for the 95 characters from space to tilde and a closing NUL, 96 bytes in all.
        char letters[0x7f - 0x20 + 1];
        for (int c = 0x20; c < 0x7f; c++)
            letters[c - 0x20] = static_cast<char>(c);
        letters[sizeof(letters) - 1] = '\0';
        for (const BFont& font : copies) {
            font_height height;
            font.GetHeight(&height);
            interface_private::RenderAside(font, letters);
        }
        // Comes last, so that whoever waits on the future knows the thread has been through all
        // the fonts.
        done.set_value();
    }).detach();
    return ready;
}
