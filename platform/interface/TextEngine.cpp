/*
 * Turns a BFont and a string into Pango layouts, and measures text and font heights from them. A
 * font becomes a Pango description with a list of fallback families, and a layout made from it is
 * kept in a short list so that measuring and then drawing the same string shapes it once. The
 * layouts, the metrics cache and the one shared Pango context are used under TextLock. Strings are
 * made valid UTF-8 before Pango sees them.
 */
#include "TextEngine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <Font.h>

namespace interface_private
{

namespace
{

// Identifies a font in both caches. Whatever Describe takes from a BFont has to be part of this
// key, or two different fonts would share one cached result.
struct MetricsKey {
    std::string family;
    std::string style;
    float size;
    uint16 face;
    bool operator<(const MetricsKey& o) const
    {
        return std::tie(family, style, size, face) < std::tie(o.family, o.style, o.size, o.face);
    }
};

// The caches of this file are never destroyed: a window's thread may still
// draw while the process ends and its static objects are torn down.
std::map<MetricsKey, font_height>& MetricsCache()
{
    // Callers must hold TextLock while they use the returned map.
    static auto* sCache = new std::map<MetricsKey, font_height>;
    return *sCache;
}

// Styles named by fontconfig, mapped onto pango's weight and slant.
void ApplyStyle(PangoFontDescription* d, const char* style, uint16 face)
{
    // Matching is by substring in lower case, so "Bold Oblique" gives both bold and italic, and
    // "SemiBold" counts as bold. The face flags can add a trait but not take one away.
    std::string s = style != nullptr ? style : "";
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    bool bold = (face & B_BOLD_FACE) != 0 || s.find("bold") != std::string::npos;
    bool italic = (face & B_ITALIC_FACE) != 0 || s.find("italic") != std::string::npos ||
                  s.find("oblique") != std::string::npos;
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (s.find("condensed") != std::string::npos)
        pango_font_description_set_stretch(d, PANGO_STRETCH_CONDENSED);
}

} // namespace

// Recursive because the functions here call each other with it held: TextWidth locks and then
// calls MakeLayout, which locks again and may reach TextContext.
std::recursive_mutex& TextLock()
{
    static std::recursive_mutex lock;
    return lock;
}

PangoContext* TextContext()
{
    std::lock_guard lock(TextLock());
    // Built on first use and then shared by all layouts made here, so that they agree on rendering
    // options.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // Without metric hinting, advances are not rounded to whole pixels, so widths can be
        // fractional.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        // At 72 dots per inch one point is one device unit.
        pango_cairo_context_set_resolution(c, 72.0);
        return c;
    }();
    return context;
}

// The family fontconfig gives Latin text for "sans-serif": the desktop's
// sans, whatever the language of the locale.
std::string LatinSans()
{
    // Stays the answer when fontconfig cannot parse the pattern or finds no match.
    std::string family = "DejaVu Sans";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=en"));
    if (pattern == nullptr)
        return family;
    // Both substitutions have to run before FcFontMatch, which expects a pattern already filled in
    // by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        // The name belongs to the match, so it is copied into the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

// The families Pango tries for a font, in order, character by character: the
// font's own when it is installed, then the desktop's sans for Latin text and
// proportional Japanese faces. Without them a missing family goes to
// fontconfig's default for the locale, which under a Japanese one is a
// Japanese face, often of fixed pitch, for Latin text too.
const std::string& FamiliesFor(const char* family)
{
    // A lock of its own guards this map. The returned reference stays good after it is released,
    // because map entries do not move and none is erased.
    static std::mutex lock;
    static auto& known = *new std::map<std::string, std::string>;
    std::lock_guard hold(lock);
    auto it = known.find(family);
    if (it != known.end())
        return it->second;
    static const std::string fallbacks = LatinSans() + ",Noto Sans CJK JP,IPAPGothic";
    // A family without styles counts as not installed and gets the fallbacks alone. The answer is
    // remembered by name, so a font installed later is not noticed while the process runs.
    std::string list =
        count_font_styles(family) > 0 ? std::string(family) + "," + fallbacks : fallbacks;
    return known.emplace(family, std::move(list)).first->second;
}

// The caller owns the description and has to free it.
PangoFontDescription* Describe(const BFont& font)
{
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FamiliesFor(family).c_str());
    ApplyStyle(d, style, font.Face());
    // An absolute size is in device units and ignores the resolution: size 12 becomes 12 * 1024 =
    // 12288 Pango units.
    pango_font_description_set_absolute_size(d, font.Size() * PANGO_SCALE);
    return d;
}

// Replaces each bad byte with exactly one byte, so the length and all byte offsets stay the same;
// BTextControl relies on this to index positions. The bytes 'a', FF, 'b' become "a?b". A null text
// or a negative length gives an empty string.
std::string ValidUtf8(const char* text, int32 length)
{
    std::string out(text != nullptr ? text : "", text != nullptr ? std::max(length, 0) : 0);
    const char* p = out.data();
    const char* end = out.data() + out.size();
    while (p < end) {
        const gchar* bad = nullptr;
        if (g_utf8_validate(p, end - p, &bad))
            break;
        // An embedded NUL is valid for us but ends g_utf8_validate too.
        out[bad - out.data()] = *bad == '\0' ? ' ' : '?';
        // Checking resumes one byte further on, so a truncated sequence of two bytes gives two
        // question marks.
        p = bad + 1;
    }
    return out;
}

// Unlike ValidUtf8, this may lengthen the text: a bad byte becomes the three bytes of U+FFFD, so
// 'a', FF, 'b' grows from 3 bytes to 5. Offsets into the input do not carry over to the result.
std::string WithReplacementCharacters(const std::string& text)
{
    std::string out;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        const gchar* bad = nullptr;
        const bool valid = g_utf8_validate(p, end - p, &bad);
        // Copies the valid stretch up to the bad byte, or the whole rest when everything is valid.
        out.append(p, bad);
        if (valid)
            break;
        if (*bad == '\0')
            out += '\0'; // valid for us, but ends g_utf8_validate too
        else
            out += "\xef\xbf\xbd";
        p = bad + 1;
    }
    return out;
}

namespace
{

// Layouts made lately, newest first: a string is usually measured and then
// drawn, and views draw the same strings again (laying text out is most of
// the cost of a short string).
struct LayoutKey {
    MetricsKey font;
    std::string text;
    bool operator==(const LayoutKey& o) const
    {
        // Two fonts are equal when neither sorts before the other, which reuses the ordering of
        // MetricsKey.
        return !(font < o.font) && !(o.font < font) && text == o.text;
    }
};

// The list is searched from the front one by one, so it has to stay short.
constexpr size_t kKeptLayouts = 32;

// Holds one reference to each layout in it. Callers must hold TextLock.
std::vector<std::pair<LayoutKey, PangoLayout*>>& KeptLayouts()
{
    static auto* sKept = new std::vector<std::pair<LayoutKey, PangoLayout*>>;
    return *sKept;
}

PangoLayout* NewLayout(const BFont& font, const char* text, int32 length);

} // namespace

// The caller gets its own reference and must release it with g_object_unref. The layout is shared
// with the list, so changing its text, width or attributes would alter what the next caller with
// the same key receives.
PangoLayout* MakeLayout(const BFont& font, const char* text, int32 length)
{
    std::lock_guard lock(TextLock());
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    LayoutKey key{
        MetricsKey{family, style, font.Size(), font.Face()},
        std::string(text != nullptr ? text : "", text != nullptr ? std::max(length, 0) : 0)};
    auto& kept = KeptLayouts();
    for (size_t i = 0; i < kept.size(); i++) {
        if (kept[i].first == key) {
            // Moves the hit to the front and shifts the ones before it back: a hit at index 2 in
            // A, B, C, D gives C, A, B, D. The least recently used layout is therefore last.
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return PANGO_LAYOUT(g_object_ref(kept.front().second));
        }
    }
    PangoLayout* layout = NewLayout(font, text, length);
    if (kept.size() == kKeptLayouts) {
        // Drops only the list's reference; a caller still using this layout keeps it alive.
        g_object_unref(kept.back().second);
        kept.pop_back();
    }
    // The new layout starts with one reference, which goes to the caller, so the list takes a
    // second.
    kept.insert(kept.begin(), {std::move(key), PANGO_LAYOUT(g_object_ref(layout))});
    return layout;
}

namespace
{

PangoLayout* NewLayout(const BFont& font, const char* text, int32 length)
{
    PangoLayout* layout = pango_layout_new(TextContext());
    PangoFontDescription* d = Describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Keeps line breaks in the text from starting new lines, so the layout has one paragraph.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (text != nullptr && length > 0) {
        std::string valid = ValidUtf8(text, length);
        pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    }
    return layout;
}

} // namespace

// Looks the font up in the cache and asks Pango only on a miss.
void FontHeight(const BFont& font, font_height* height)
{
    std::lock_guard lock(TextLock());
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    MetricsKey key{family, style, font.Size(), font.Face()};
    auto& cache = MetricsCache();
    auto it = cache.find(key);
    if (it != cache.end()) {
        *height = it->second;
        return;
    }
    PangoFontDescription* d = Describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(TextContext(), d, nullptr);
    font_height h;
    h.ascent = pango_font_metrics_get_ascent(m) / float(PANGO_SCALE);
    h.descent = pango_font_metrics_get_descent(m) / float(PANGO_SCALE);
    float lineHeight = pango_font_metrics_get_height(m) / float(PANGO_SCALE);
    // Leading is what the line height leaves over: 16 with ascent 11 and descent 3 gives 2. A line
    // height below their sum gives 0, not a negative value.
    h.leading = std::max(0.0f, lineHeight - h.ascent - h.descent);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    cache[key] = h;
    *height = h;
}

// Returns the logical width in pixels, unrounded. Logical extents count the advance of spaces at
// the ends, which ink extents would miss.
float TextWidth(const BFont& font, const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return 0;
    std::lock_guard lock(TextLock());
    PangoLayout* layout = MakeLayout(font, text, length);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width / float(PANGO_SCALE);
}

// Draws the text into a throwaway surface. No pixels are kept; what remains is the layout in the
// list and whatever Pango and cairo cached while rendering. The text must not be null, since its
// length is taken with strlen.
void RenderAside(const BFont& font, const char* text)
{
    std::lock_guard lock(TextLock());
    PangoLayout* layout = MakeLayout(font, text, static_cast<int32>(strlen(text)));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    // Empty text has no width, so at least one pixel each way is asked for.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_A8, std::max(logical.width, 1), std::max(logical.height, 1));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        pango_cairo_show_layout(cr, layout);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
    g_object_unref(layout);
}

} // namespace interface_private
