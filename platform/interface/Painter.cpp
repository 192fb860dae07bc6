/*
 * Draws shapes, text and bitmaps into a canvas of four-byte B, G, R, A pixels in memory.
 * Coordinates arrive in view units, get the offset added, are multiplied by the canvas scale and
 * end as half-open pixel rectangles cut to the clip. Rectangles and thin straight lines are
 * written directly, while curves, wide lines and glyphs are first rendered as an 8-bit mask that
 * is then coloured through the pattern and drawing mode. Bitmaps are brought to the canvas's pixel
 * layout, then copied or scaled. Areas replaced without regard to their old content are collected
 * in fOverwritten.
 */
#include "Painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cairo.h>
#include <pango/pangocairo.h>

#include <Bitmap.h>

#include "Scaler.h"
#include "WorkPool.h"
#include "TextEngine.h"

namespace interface_private
{

// Rectangles are half-open, so two that merely touch (x 0..10 and 10..20) give x0 = x1 = 10 and
// count as empty. Every empty result becomes the default rectangle, so no negative width or height
// gets out.
IRect IRect::Intersect(const IRect& o) const
{
    IRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.IsEmpty())
        return IRect{};
    return r;
}

namespace
{

// Halves round upwards, also below zero: 2.5 gives 3 and -2.5 gives -2. The limits leave room in
// an int32 for the additions of one and the differences that callers compute.
int32 RoundCoord(double v)
{
    // Written as a negation so that NaN, for which every comparison fails, takes this branch
    // instead of reaching the cast.
    if (!(v > -1e8))
        return -100000000;
    if (!(v < 1e8))
        return 100000000;
    return static_cast<int32>(std::floor(v + 0.5));
}

// The alpha byte (the fourth in memory) of a 32-bit pixel read as a native
// word.
constexpr uint32 kOpaqueAlpha = std::endian::native == std::endian::little ? 0xff000000u : 0xffu;

// Unscaled bitmap copies of at least kParallelCopyPixels pixels are split
// over up to kCopyThreads threads.
constexpr int32 kCopyThreads = 16;
// Rows of a copy at least this long are written with streaming stores.
constexpr int32 kStreamedRowPixels = 1024;
// Fills of at least this many pixels are cut likewise.
constexpr int64 kParallelFillPixels = 1 << 18;

// Weighted mean rounded to the nearest value, exact at both ends: a = 255 gives src and a = 0
// gives dst. For src 200, dst 100 and a 128 it is 38427 / 255 = 150. The weight must not exceed
// 255, because 255 - a is unsigned.
inline uint8 Mix(uint32 src, uint32 dst, uint32 a)
{
    return static_cast<uint8>((src * a + dst * (255 - a) + 127) / 255);
}

// The 8 x 8 pattern repeats from the canvas origin, not from the shape's corner, so neighbouring
// shapes continue each other's pattern. The highest bit of a byte is the leftmost pixel.
inline bool PatternBit(const pattern& p, int32 x, int32 y)
{
    return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

bool IsSolid(const pattern& p, uint8 value)
{
    for (uint8 b : p.data) {
        if (b != value)
            return false;
    }
    return true;
}

// Combines one source colour with one target pixel (B, G, R, A) under the
// drawing mode, with coverage `cov` (0..255).
inline void Apply(uint8* d, rgb_color s, uint32 cov, const PaintState& st, bool keepsAlpha)
{
    // The caller has already chosen between high and low colour and skipped the pixels the mode
    // leaves alone, which is why these four modes can share one branch.
    switch (st.mode) {
    case B_OP_COPY:
    case B_OP_OVER:
    case B_OP_ERASE:
    case B_OP_SELECT: {
        // A canvas that keeps no alpha gets 255 here, whatever the colour's alpha is.
        uint8 a = keepsAlpha ? s.alpha : 255;
        if (cov >= 255) {
            d[0] = s.blue;
            d[1] = s.green;
            d[2] = s.red;
            d[3] = a;
        } else {
            d[0] = Mix(s.blue, d[0], cov);
            d[1] = Mix(s.green, d[1], cov);
            d[2] = Mix(s.red, d[2], cov);
            d[3] = keepsAlpha ? Mix(a, d[3], cov) : 255;
        }
        break;
    }
    // The source colour plays no part here. From this mode down to B_OP_MAX the target's alpha
    // byte is left as it was.
    case B_OP_INVERT:
        d[0] = Mix(255 - d[0], d[0], cov);
        d[1] = Mix(255 - d[1], d[1], cov);
        d[2] = Mix(255 - d[2], d[2], cov);
        break;
    case B_OP_ADD:
        // The sum is computed as int, so 200 + 100 is cut to 255 before it is narrowed to a byte.
        d[0] = Mix(std::min(255, d[0] + s.blue), d[0], cov);
        d[1] = Mix(std::min(255, d[1] + s.green), d[1], cov);
        d[2] = Mix(std::min(255, d[2] + s.red), d[2], cov);
        break;
    case B_OP_SUBTRACT:
        d[0] = Mix(std::max(0, d[0] - s.blue), d[0], cov);
        d[1] = Mix(std::max(0, d[1] - s.green), d[1], cov);
        d[2] = Mix(std::max(0, d[2] - s.red), d[2], cov);
        break;
    case B_OP_BLEND:
        d[0] = Mix((d[0] + s.blue) / 2, d[0], cov);
        d[1] = Mix((d[1] + s.green) / 2, d[1], cov);
        d[2] = Mix((d[2] + s.red) / 2, d[2], cov);
        break;
    case B_OP_MIN:
        d[0] = Mix(std::min(d[0], s.blue), d[0], cov);
        d[1] = Mix(std::min(d[1], s.green), d[1], cov);
        d[2] = Mix(std::min(d[2], s.red), d[2], cov);
        break;
    case B_OP_MAX:
        d[0] = Mix(std::max(d[0], s.blue), d[0], cov);
        d[1] = Mix(std::max(d[1], s.green), d[1], cov);
        d[2] = Mix(std::max(d[2], s.red), d[2], cov);
        break;
    case B_OP_ALPHA: {
        // With constant alpha the high colour's alpha applies to low pattern pixels and bitmap
        // pixels too. Coverage then scales it: alpha 128 at coverage 128 gives 64.
        uint32 sa = st.srcAlpha == B_CONSTANT_ALPHA ? st.high.alpha : s.alpha;
        uint32 a = (sa * cov + 127) / 255;
        if (a == 0)
            return;
        // Overlay mixes the colours but leaves the alpha of an alpha-keeping canvas unchanged.
        if (!keepsAlpha || st.alphaFunc == B_ALPHA_OVERLAY) {
            d[0] = Mix(s.blue, d[0], a);
            d[1] = Mix(s.green, d[1], a);
            d[2] = Mix(s.red, d[2], a);
            if (!keepsAlpha)
                d[3] = 255;
            break;
        }
        // Composite: the result's alpha is the union of both.
        uint32 da = d[3];
        // For a = 128 over da = 128 this gives 128 + 64 = 192.
        uint32 outA = a + (da * (255 - a) + 127) / 255;
        if (outA == 0)
            return;
        // The old colour's weight is rounded down (63 in the example above), so a + dw never
        // exceeds outA and the divisions below stay within 255. Dividing by outA keeps the stored
        // colour unpremultiplied.
        uint32 dw = da * (255 - a) / 255;
        d[0] = static_cast<uint8>((s.blue * a + d[0] * dw + outA / 2) / outA);
        d[1] = static_cast<uint8>((s.green * a + d[1] * dw + outA / 2) / outA);
        d[2] = static_cast<uint8>((s.red * a + d[2] * dw + outA / 2) / outA);
        d[3] = static_cast<uint8>(outA);
        break;
    }
    }
}

// A colour map for B_CMAP8: a 6 x 6 x 6 cube, then greys; 255 is transparent.
const uint32* Palette()
{
    // The table is filled once, by the initialiser of a function-local static, which the language
    // runs exactly once even if several threads arrive together. A cube entry has index r * 36 + g
    // * 6 + b, with levels 51 apart.
    static uint32 palette[256];
    static bool made = [] {
        int i = 0;
        for (int r = 0; r < 6; r++) {
            for (int g = 0; g < 6; g++) {
                for (int b = 0; b < 6; b++)
                    palette[i++] = 0xff000000u | (r * 51u) << 16 | (g * 51u) << 8 | b * 51u;
            }
        }
        // Indices 216 to 254 hold 39 greys, k running from 0 to 38, so that the first is black and
        // the last white. Index 235 has k = 19 and the grey 127.
        for (int k = 0; i < 255; i++, k++) {
            uint32 v = static_cast<uint32>(k * 255 / 38);
            palette[i] = 0xff000000u | v << 16 | v << 8 | v;
        }
        palette[255] = B_TRANSPARENT_MAGIC_RGBA32;
        return true;
    }();
    (void)made;
    return palette;
}

// Converts rows of a bitmap of another colour space into B, G, R, A.
void ConvertRow(const BBitmap* bitmap, int32 y, int32 x0, int32 x1, uint8* out)
{
    // The caller provides room in out for (x1 - x0) * 4 bytes and keeps x0, x1 and y inside the
    // bitmap, as nothing is checked here.
    const uint8* row =
        static_cast<const uint8*>(bitmap->Bits()) + static_cast<size_t>(y) * bitmap->BytesPerRow();
    for (int32 x = x0; x < x1; x++, out += 4) {
        // v is built as the number 0xAARRGGBB and taken apart by shifts below, so the result does
        // not depend on the machine's byte order. A colour space without a case leaves 0, a fully
        // transparent pixel.
        uint32 v = 0;
        switch (bitmap->ColorSpace()) {
        case B_GRAY8:
            v = 0xff000000u | uint32(row[x]) * 0x010101u;
            break;
        case B_GRAY1:
            // A set bit is black and a clear one white, with the highest bit leftmost.
            v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xff000000u : 0xffffffffu;
            break;
        case B_CMAP8:
            v = Palette()[row[x]];
            break;
        case B_RGB24:
            v = 0xff000000u | uint32(row[x * 3 + 2]) << 16 | uint32(row[x * 3 + 1]) << 8 |
                row[x * 3];
            break;
        case B_RGB16: {
            uint32 p = row[x * 2] | uint32(row[x * 2 + 1]) << 8;
            uint32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            // The top bits are repeated below the value so that the full range is reached: in five
            // bits 31 becomes 255 and 16 becomes 132, where a plain shift would stop at 248.
            v = 0xff000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 |
                ((b << 3) | (b >> 2));
            break;
        }
        case B_RGB15:
        case B_RGBA15: {
            uint32 p = row[x * 2] | uint32(row[x * 2 + 1]) << 8;
            uint32 r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            // Only B_RGBA15 reads the top bit as alpha, all or nothing; B_RGB15 is opaque whatever
            // that bit holds.
            uint32 a = bitmap->ColorSpace() == B_RGBA15 && (p & 0x8000) == 0 ? 0 : 0xff;
            v = a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 |
                ((b << 3) | (b >> 2));
            break;
        }
        default:
            break;
        }
        out[0] = static_cast<uint8>(v);
        out[1] = static_cast<uint8>(v >> 8);
        out[2] = static_cast<uint8>(v >> 16);
        out[3] = static_cast<uint8>(v >> 24);
    }
}

} // namespace

// Each area hit by the cut breaks into at most four pieces: full-width strips above and below, and
// left and right pieces limited to the cut's rows, so the pieces never overlap. Cutting (2, 3, 5,
// 6) out of (0, 0, 10, 10) leaves 30 + 40 + 6 + 15 = 91 pixels, which is 100 - 9.
std::vector<IRect> Subtract(const std::vector<IRect>& areas, IRect cut)
{
    std::vector<IRect> out;
    for (const IRect& a : areas) {
        IRect c = a.Intersect(cut);
        if (c.IsEmpty()) {
            out.push_back(a);
            continue;
        }
        IRect parts[4] = {{a.x0, a.y0, a.x1, c.y0},
                          {a.x0, c.y1, a.x1, a.y1},
                          {a.x0, c.y0, c.x0, c.y1},
                          {c.x1, c.y0, a.x1, c.y1}};
        for (const IRect& p : parts) {
            if (!p.IsEmpty())
                out.push_back(p);
        }
    }
    return out;
}

// A BRect includes its right and bottom pixels, whereas an IRect ends one past them: 0..9 becomes
// 0..10. An invalid rectangle gives an empty one.
IRect PixelsOf(BRect r)
{
    if (!r.IsValid())
        return IRect{};
    return IRect{RoundCoord(r.left), RoundCoord(r.top), RoundCoord(r.right) + 1,
                 RoundCoord(r.bottom) + 1};
}

// Both edges are scaled and then rounded, so adjacent rectangles still meet without gap or
// overlap. At scale 1.5 units 0..9 become pixels 0..15 and units 10..19 become 15..30.
IRect DevicePixelsOf(BRect r, float scale)
{
    if (scale == 1)
        return PixelsOf(r);
    if (!r.IsValid())
        return IRect{};
    // Edges, not pixel centres: a unit's right edge is one past its left.
    return IRect{RoundCoord(double(r.left) * scale), RoundCoord(double(r.top) * scale),
                 RoundCoord((double(r.right) + 1) * scale),
                 RoundCoord((double(r.bottom) + 1) * scale)};
}

BRect UnitsOf(IRect area, float scale)
{
    if (area.IsEmpty())
        return BRect();
    if (scale == 1)
        return BRect(area.x0, area.y0, area.x1 - 1, area.y1 - 1);
    return BRect(std::floor(area.x0 / scale), std::floor(area.y0 / scale),
                 std::ceil(area.x1 / scale) - 1, std::ceil(area.y1 / scale) - 1);
}

// The clip is in canvas pixels and the offset in units. Cutting the clip to the canvas here is
// what lets the drawing methods test against fClip alone before they write. A scale of zero or
// less counts as 1.
Painter::Painter(const Canvas& canvas, IRect clip, BPoint offset, const PaintState& state)
    : fCanvas(canvas), fClip(clip.Intersect(IRect{0, 0, canvas.width, canvas.height})),
      fOffset(offset), fState(state), fScale(canvas.scale > 0 ? canvas.scale : 1)
{
}

IRect Painter::ToCanvas(BRect rect) const
{
    return DevicePixelsOf(rect.OffsetByCopy(fOffset.x, fOffset.y), fScale);
}

// Works without drawing mode, pattern or the painter's clip: the area is cut to the canvas only,
// so a caller that has a clip must apply it first, as FillPixels does.
void Painter::Fill(const Canvas& canvas, IRect area, rgb_color color)
{
    area = area.Intersect(IRect{0, 0, canvas.width, canvas.height});
    if (area.IsEmpty())
        return;
    uint32 v = uint32(color.blue) | uint32(color.green) << 8 | uint32(color.red) << 16 |
               uint32(canvas.keepsAlpha ? color.alpha : 255) << 24;
    // The first row is filled pixel by pixel, the others are copies of it
    // (the library's copy is many times faster than a loop of stores). A
    // large area, bound by writing memory, is cut over the worker pool.
    const int32 width = area.x1 - area.x0;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Rows count from the top of the area. Each part fills a first row of its own and copies from
    // that, so parts running at the same time do not depend on each other. A part must have at
    // least one row, since the first is filled unconditionally.
    auto rows = [&](int32 from, int32 to) {
        uint8* first =
            canvas.bits + static_cast<size_t>(area.y0 + from) * canvas.bytesPerRow + area.x0 * 4;
        uint32* pixels = reinterpret_cast<uint32*>(first);
        std::fill(pixels, pixels + width, v);
        for (int32 y = from + 1; y < to; y++)
            memcpy(first + static_cast<size_t>(y - from) * canvas.bytesPerRow, first, rowBytes);
    };
    const int32 height = area.y1 - area.y0;
    // The product is taken in 64 bits so that it cannot overflow. A 512 x 512 area is exactly at
    // the limit and is already split.
    const int32 parts = static_cast<int64>(width) * height < kParallelFillPixels ? 1 : kCopyThreads;
    ParallelFor(height, parts, rows);
}

// True when the fill amounts to one colour written over everything. A mixed pattern in B_OP_COPY
// also replaces each pixel but needs two colours, so it goes through Span; a solid low pattern in
// B_OP_OVER draws nothing at all.
bool Painter::FillOverwrites(const pattern& p) const
{
    bool solidHigh = IsSolid(p, 0xff);
    bool solidLow = IsSolid(p, 0);
    return (fState.mode == B_OP_COPY || (fState.mode == B_OP_OVER && solidHigh)) &&
           (solidHigh || solidLow);
}

// Takes canvas pixels, not units. Only the single-colour path records the area in fOverwritten;
// what goes through Span is not recorded.
void Painter::FillPixels(IRect area, const pattern& p)
{
    area = area.Intersect(fClip);
    if (area.IsEmpty())
        return;
    if (FillOverwrites(p)) {
        Fill(fCanvas, area, IsSolid(p, 0xff) ? fState.high : fState.low);
        fOverwritten.push_back(area);
        return;
    }
    for (int32 y = area.y0; y < area.y1; y++)
        Span(area.x0, area.x1, y, p);
}

// Does no clipping, so x0, x1 and y must already lie inside fClip; FillPixels cuts its area
// beforehand and StrokeLine tests each pixel.
void Painter::Span(int32 x0, int32 x1, int32 y, const pattern& p)
{
    uint8* row = fCanvas.bits + static_cast<size_t>(y) * fCanvas.bytesPerRow;
    for (int32 x = x0; x < x1; x++) {
        bool high = PatternBit(p, x, y);
        rgb_color c;
        switch (fState.mode) {
        case B_OP_OVER:
        case B_OP_SELECT:
            if (!high)
                continue;
            c = fState.high;
            break;
        case B_OP_ERASE:
            if (!high)
                continue;
            // Erasing paints the low colour where the pattern bit is high.
            c = fState.low;
            break;
        default:
            c = high ? fState.high : fState.low;
            break;
        }
        Apply(row + x * 4, c, 255, fState, fCanvas.keepsAlpha);
    }
}

// The first mask byte belongs to the top left pixel of the unclipped area, so mask positions are
// computed from area while the loops run over its clipped part.
void Painter::Coverage(const uint8* mask, int32 stride, IRect area, const pattern& p)
{
    IRect clipped = area.Intersect(fClip);
    if (clipped.IsEmpty())
        return;
    for (int32 y = clipped.y0; y < clipped.y1; y++) {
        // Shifted back by area.x0 so that the canvas column serves as the index: with area.x0 =
        // 40, column 43 reads byte 3 of the mask row.
        const uint8* m = mask + static_cast<size_t>(y - area.y0) * stride - area.x0;
        uint8* row = fCanvas.bits + static_cast<size_t>(y) * fCanvas.bytesPerRow;
        for (int32 x = clipped.x0; x < clipped.x1; x++) {
            uint32 cov = m[x];
            if (cov == 0)
                continue;
            bool high = PatternBit(p, x, y);
            // The same choice of colours as in Span, so that a masked shape and a plain rectangle
            // show a pattern alike.
            rgb_color c = high ? fState.high : fState.low;
            if (fState.mode == B_OP_OVER || fState.mode == B_OP_SELECT) {
                if (!high)
                    continue;
            } else if (fState.mode == B_OP_ERASE) {
                if (!high)
                    continue;
                c = fState.low;
            }
            Apply(row + x * 4, c, cov, fState, fCanvas.keepsAlpha);
        }
    }
}

void Painter::FillRect(BRect rect, const pattern& p)
{
    FillPixels(ToCanvas(rect), p);
}

// The outline lies wholly inside the rectangle. Its four bands do not overlap, so modes such as
// B_OP_INVERT and B_OP_ALPHA act once on each pixel.
void Painter::StrokeRect(BRect rect, const pattern& p)
{
    IRect r = ToCanvas(rect);
    if (r.IsEmpty())
        return;
    int32 w = std::max(1, RoundCoord(fState.penSize * fScale));
    // The band is at most half the shorter side, rounded up. For 5 x 5 pixels and a pen of 10 it
    // is 3: the top band takes rows 0..3, the bottom one rows 3..5, and the side bands come out
    // empty.
    int32 in = std::min({w, (r.x1 - r.x0 + 1) / 2, (r.y1 - r.y0 + 1) / 2});
    in = std::max(in, 1);
    FillPixels(IRect{r.x0, r.y0, r.x1, r.y0 + in}, p);
    FillPixels(IRect{r.x0, std::max(r.y1 - in, r.y0 + in), r.x1, r.y1}, p);
    FillPixels(IRect{r.x0, r.y0 + in, r.x0 + in, r.y1 - in}, p);
    FillPixels(IRect{std::max(r.x1 - in, r.x0 + in), r.y0 + in, r.x1, r.y1 - in}, p);
}

// Pens up to 1.5 draw horizontal and vertical lines as filled rectangles and, on an unscaled
// canvas, slanted ones pixel by pixel. Everything else goes through CairoShape.
void Painter::StrokeLine(BPoint a, BPoint b, const pattern& p)
{
    a += fOffset;
    b += fOffset;
    if (fState.penSize <= 1.5f && fScale != 1) {
        // On a scaled canvas a thin straight line is a band of whole units;
        // a slanted one is drawn by the path below, as wide as a unit.
        int32 x0 = RoundCoord(a.x), y0 = RoundCoord(a.y);
        int32 x1 = RoundCoord(b.x), y1 = RoundCoord(b.y);
        if (y0 == y1 || x0 == x1) {
            // At scale 2 a line from (2, 3) to (5, 3) fills pixels x 4..12 and y 6..8.
            FillPixels(DevicePixelsOf(BRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                            std::max(y0, y1)),
                                      fScale),
                       p);
            return;
        }
    } else if (fState.penSize <= 1.5f) {
        int32 x0 = RoundCoord(a.x), y0 = RoundCoord(a.y);
        int32 x1 = RoundCoord(b.x), y1 = RoundCoord(b.y);
        if (y0 == y1 || x0 == x1) {
            // One is added because both end points are drawn; a line whose ends coincide is a
            // single pixel.
            FillPixels(IRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                             std::max(y0, y1) + 1},
                       p);
            return;
        }
        // Long lines are first cut to the clip (with a margin), so that the
        // walk below stays short.
        auto outside = [this](int32 x, int32 y) {
            return x < fClip.x0 - 1 || y < fClip.y0 - 1 || x > fClip.x1 || y > fClip.y1;
        };
        if (outside(x0, y0) || outside(x1, y1)) {
            // t0 and t1 bound the part of the line that is kept, as fractions of the way from the
            // first point to the second.
            double t0 = 0, t1 = 1;
            double px = x0, py = y0, qx = x1 - x0, qy = y1 - y0;
            // Each pair {p, q} stands for the condition t * p <= q at one side of the widened
            // clip. A negative p means the line enters there and raises t0, a positive one lowers
            // t1. With fClip.x0 = 0, px = -101 and qx = 200 the pair is {-200, -100}, so t0 = 0.5
            // and the line starts at x = -1.
            const double edges[4][2] = {{-qx, px - (fClip.x0 - 1)},
                                        {qx, fClip.x1 - px},
                                        {-qy, py - (fClip.y0 - 1)},
                                        {qy, fClip.y1 - py}};
            for (const auto& e : edges) {
                if (e[0] == 0) {
                    if (e[1] < 0)
                        return;
                    continue;
                }
                double t = e[1] / e[0];
                if (e[0] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
            }
            // The line leaves through one side before it has entered through another, so it misses
            // the clip.
            if (t0 > t1)
                return;
            x1 = RoundCoord(px + t1 * qx);
            y1 = RoundCoord(py + t1 * qy);
            x0 = RoundCoord(px + t0 * qx);
            y0 = RoundCoord(py + t0 * qy);
        }
        // Bresenham, both end points included.
        int32 dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        int32 dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int32 err = dx + dy;
        // The bound on the number of steps ends the walk even if the end point were never met.
        for (int32 guard = 0; guard < 1 << 24; guard++) {
            // The test is needed for each pixel because the cut leaves a margin outside the clip
            // and Span does not check.
            if (x0 >= fClip.x0 && x0 < fClip.x1 && y0 >= fClip.y0 && y0 < fClip.y1)
                Span(x0, x0 + 1, y0, p);
            if (x0 == x1 && y0 == y1)
                break;
            // From (0, 0) to (3, 1), err starts at 2 and the walk visits (0, 0), (1, 0), (2, 1)
            // and (3, 1). Both tests use the e2 taken before either step, so one turn can move
            // diagonally.
            int32 e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
        return;
    }
    float pen = fState.penSize;
    BRect bounds(std::min(a.x, b.x) - pen, std::min(a.y, b.y) - pen, std::max(a.x, b.x) + pen,
                 std::max(a.y, b.y) + pen);
    // The offset is taken off again because CairoShape adds it, both to the bounds and to the
    // drawing's translation.
    bounds.OffsetBy(-fOffset.x, -fOffset.y);
    a -= fOffset;
    b -= fOffset;
    CairoShape(bounds, true, Shape::Stroke, p, [&](cairo_t* cr) {
        // Round caps reach half the pen width past each end and let lines that share a corner join
        // without a notch.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Whole coordinates are pixel edges for cairo, so half a unit moves the line onto the
        // pixel centres.
        cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
        cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    });
}

// Renders the visible part of a shape into an 8-bit mask and hands it to Coverage, so cairo never
// touches the canvas and drawing modes and patterns work as for rectangles. The path function is
// given view units and should only add to the path; filling or stroking happens here.
template <typename PathFunc>
void Painter::CairoShape(BRect bounds, bool antialias, Shape shape, const pattern& p, PathFunc path)
{
    // Leaves room around the bounds for the half of the pen that lies outside the path and for
    // soft edges.
    float grow = fState.penSize + 2;
    IRect area = ToCanvas(bounds.InsetByCopy(-grow, -grow)).Intersect(fClip);
    if (area.IsEmpty())
        return;
    int32 w = area.x1 - area.x0;
    int32 h = area.y1 - area.y0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // A failed create still returns a surface object that has to be destroyed; the shape is then
    // simply not drawn.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // View coordinates, with pixel (0, 0) covering 0 .. 1.
    cairo_translate(cr, fOffset.x * fScale - area.x0, fOffset.y * fScale - area.y0);
    // Set after the translation, so the translation counts in canvas pixels while the path and the
    // line width are in units and grow with the scale.
    cairo_scale(cr, fScale, fScale);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    path(cr);
    if (shape == Shape::Fill) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, std::max(1.0f, fState.penSize));
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Cairo requires pending drawing to be flushed before the pixel data is read directly.
    cairo_surface_flush(surface);
    // The data belongs to the surface, so this has to come before the surface is destroyed.
    Coverage(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), area,
             p);
    cairo_surface_destroy(surface);
}

namespace
{

// A unit circle drawn under a stretched matrix. The matrix is restored before the caller strokes,
// since otherwise the pen would be stretched too and the outline would vary in width. A radius of
// zero or less adds nothing.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path cairo would join the current point to the start of the arc by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry)
{
    // Radii are limited to half the sides, so opposite corners can meet but not cross; with no
    // radius left the path is a plain rectangle.
    rx = std::min(rx, (r - l) / 2);
    ry = std::min(ry, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // A quarter ellipse starting at angle a0. cairo_arc draws a line from the current point to its
    // start, so the straight sides come from calling the corners in order: top right, bottom
    // right, bottom left, top left.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

// Arcs: angles in degrees, counter-clockwise from the positive x axis.
void ArcPath(cairo_t* cr, double cx, double cy, double rx, double ry, double start, double span,
             bool pie)
{
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // The y axis points down, so cairo's angles grow clockwise and are negated here: start 0 and
    // span 90 run from the right-hand point to the top.
    double a0 = -start * M_PI / 180;
    double a1 = -(start + span) * M_PI / 180;
    if (pie)
        cairo_move_to(cr, 0, 0);
    // The direction must follow the sign of the span. cairo_arc raises an end angle that is below
    // the start by full turns, so a span of 90 would be drawn as the other 270 degrees.
    if (span >= 0)
        cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    else
        cairo_arc(cr, 0, 0, 1, a0, a1);
    if (pie)
        cairo_close_path(cr);
    cairo_restore(cr);
}

} // namespace

// The last pixel is included, so a rectangle from 0 to 9 has its centre at 5 and a radius of 5,
// filling 0..10.
void Painter::FillEllipse(BRect r, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Fill, p, [&](cairo_t* cr) {
        EllipsePath(cr, (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, (r.Width() + 1) / 2,
                    (r.Height() + 1) / 2);
    });
}

// The radius is half a unit less than for filling: from 0 to 9 the line runs from 0.5 to 9.5, and
// a pen of 1 covers 0..10, the same extent as the filled ellipse. A rectangle of zero width or
// height draws nothing.
void Painter::StrokeEllipse(BRect r, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Stroke, p, [&](cairo_t* cr) {
        EllipsePath(cr, (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, r.Width() / 2,
                    r.Height() / 2);
    });
}

void Painter::FillRoundRect(BRect r, float rx, float ry, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Fill, p, [&](cairo_t* cr) {
        RoundRectPath(cr, r.left, r.top, r.right + 1, r.bottom + 1, rx, ry);
    });
}

// The path runs through the centres of the border pixels, half a unit inside the edges that
// FillRoundRect uses.
void Painter::StrokeRoundRect(BRect r, float rx, float ry, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Stroke, p, [&](cairo_t* cr) {
        RoundRectPath(cr, r.left + 0.5, r.top + 0.5, r.right + 0.5, r.bottom + 0.5, rx, ry);
    });
}

void Painter::FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p)
{
    BRect bounds(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                 std::max({a.y, b.y, c.y}));
    // Drawn without antialiasing, so each pixel is either covered or not, like the thin lines of
    // the outline added afterwards.
    CairoShape(bounds, false, Shape::Fill, p, [&](cairo_t* cr) {
        // Through the pixel centres, then widened by half a pixel so that the
        // corner pixels are included.
        cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
        cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
        cairo_line_to(cr, c.x + 0.5, c.y + 0.5);
        cairo_close_path(cr);
    });
    StrokeTriangle(a, b, c, p);
}

void Painter::StrokeTriangle(BPoint a, BPoint b, BPoint c, const pattern& p)
{
    StrokeLine(a, b, p);
    StrokeLine(b, c, p);
    StrokeLine(c, a, p);
}

// Fills a pie: the path includes the centre, and both radii bound the area.
void Painter::FillArc(BRect r, float start, float span, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Fill, p, [&](cairo_t* cr) {
        ArcPath(cr, (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, (r.Width() + 1) / 2,
                (r.Height() + 1) / 2, start, span, true);
    });
}

// Strokes the curve alone, without the radii, along the same line that StrokeEllipse follows.
void Painter::StrokeArc(BRect r, float start, float span, const pattern& p)
{
    if (!r.IsValid())
        return;
    CairoShape(r, true, Shape::Stroke, p, [&](cairo_t* cr) {
        ArcPath(cr, (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, r.Width() / 2,
                r.Height() / 2, start, span, false);
    });
}

// Returns the width in units by which the text advances, also when all of it lies outside the
// clip. Null or empty text gives 0 and draws nothing.
float Painter::DrawString(const BFont& font, const char* text, int32 length, BPoint baseline)
{
    if (text == nullptr || length <= 0)
        return 0;
    // Held until the function returns, so making, measuring, drawing and releasing the layout all
    // happen under the one lock.
    std::lock_guard lock(TextLock());
    PangoLayout* layout = MakeLayout(font, text, length);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    PangoRectangle exact;
    pango_layout_get_extents(layout, nullptr, &exact);
    // Taken from the exact extents rather than the whole-pixel ones, so that fractions are kept
    // for placing what follows: 10752 Pango units are 10.5.
    float advance = exact.width / float(PANGO_SCALE);
    double base = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    // The glyphs stand on the pixel row of the base line. On a scaled
    // canvas they are drawn at its resolution: the layout's units are made
    // device pixels by the drawing's scale, so nothing is enlarged.
    const double k = fScale;
    double originX = (baseline.x + fOffset.x) * k;
    // This is the layout's top. One is added because the base line is the lower edge of its pixel
    // row: with baseline.y 20, no offset, base 12 and scale 2 the top is at 18 and the glyphs
    // stand on 42, the end of row 20's pixels 40..42.
    double originY = (baseline.y + 1 + fOffset.y - base) * k;
    // The ink box is rounded outwards and widened by a pixel on each side, so soft glyph edges are
    // not cut off.
    IRect area{static_cast<int32>(std::floor(originX + ink.x * k)) - 1,
               static_cast<int32>(std::floor(originY + ink.y * k)) - 1,
               static_cast<int32>(std::ceil(originX + (ink.x + ink.width) * k)) + 1,
               static_cast<int32>(std::ceil(originY + (ink.y + ink.height) * k)) + 1};
    IRect clipped = area.Intersect(fClip);
    if (!clipped.IsEmpty()) {
        int32 w = clipped.x1 - clipped.x0;
        int32 h = clipped.y1 - clipped.y0;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cr = cairo_create(surface);
            // The mask covers only the clipped part, so the layout's origin is moved by that
            // part's corner and may lie outside the mask.
            cairo_translate(cr, originX - clipped.x0, originY - clipped.y0);
            cairo_scale(cr, k, k);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            pango_cairo_show_layout(cr, layout);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            // The mask begins at the clipped area, which is therefore what Coverage must be given
            // as its position.
            Coverage(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                     clipped, B_SOLID_HIGH);
        }
        cairo_surface_destroy(surface);
    }
    g_object_unref(layout);
    return advance;
}

// Source and target are count pixels in B, G, R, A order, already clipped by the caller. It
// changes no member, so DrawBitmap can run it for different rows at once.
void Painter::BlendBitmapRow(uint8* dst, const uint8* src, int32 count, bool srcHasAlpha)
{
    switch (fState.mode) {
    case B_OP_COPY:
        // The bytes can be taken as they are only if the source's fourth byte is alpha and the
        // canvas stores alpha; otherwise it is forced to 255.
        if (srcHasAlpha && fCanvas.keepsAlpha) {
            memcpy(dst, src, static_cast<size_t>(count) * 4);
        } else {
            // Copied with the alpha byte set, in one pass over the row.
            int32 i = 0;
#if defined(__SSE2__)
            const __m128i opaque = _mm_set1_epi32(static_cast<int32>(kOpaqueAlpha));
            if (count >= kStreamedRowPixels) {
                // A long row goes past the cache: the pixels are written
                // without reading the old ones in first.
                for (; i < count && (reinterpret_cast<uintptr_t>(dst + i * 4) & 15) != 0; i++) {
                    // Single pixels until the target address is a multiple of 16, which the
                    // streaming store requires. The source may stay unaligned.
                    uint32 pixel;
                    memcpy(&pixel, src + i * 4, 4);
                    pixel |= kOpaqueAlpha;
                    memcpy(dst + i * 4, &pixel, 4);
                }
                for (; i + 4 <= count; i += 4) {
                    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
                    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                                     _mm_or_si128(v, opaque));
                }
                // Streaming stores are weakly ordered; the fence makes them visible before
                // anything this thread writes later, such as a signal that its part is done.
                _mm_sfence();
            }
            // Handles rows below the streaming limit; after a streamed row fewer than four pixels
            // remain and this loop does nothing.
            for (; i + 4 <= count; i += 4) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_or_si128(v, opaque));
            }
#endif
            // The last pixels of a row, or the whole row where SSE2 is not available.
            for (; i < count; i++) {
                uint32 pixel;
                memcpy(&pixel, src + i * 4, 4);
                pixel |= kOpaqueAlpha;
                memcpy(dst + i * 4, &pixel, 4);
            }
        }
        return;
    case B_OP_OVER:
    case B_OP_SELECT:
    case B_OP_ERASE:
        // Alpha decides only whether a pixel is drawn: 0 skips it, and anything else, even 1,
        // replaces the target completely.
        for (int32 i = 0; i < count; i++, src += 4, dst += 4) {
            if (srcHasAlpha && src[3] == 0)
                continue;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
        return;
    default:
        for (int32 i = 0; i < count; i++, src += 4, dst += 4) {
            rgb_color c{src[2], src[1], src[0], srcHasAlpha ? src[3] : uint8(255)};
            Apply(dst, c, 255, fState, fCanvas.keepsAlpha);
        }
        return;
    }
}

// Works out source and destination in fractional pixels, cuts both to the bitmap, rounds the
// destination and clips it. Sources that are not 32-bit are converted first, and then the pixels
// are either copied one to one or resampled by Scale.
void Painter::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK || !source.IsValid() ||
        !destination.IsValid())
        return;
    int32 bw = bitmap->PixelWidth();
    int32 bh = bitmap->PixelHeight();
    // Source and destination as edges: pixel i covers i .. i + 1. Both are
    // in units, made pixels by the bitmap's and the canvas's scales: a
    // bitmap of the canvas's scale is copied pixel for pixel.
    const double bs = bitmap->PixelScale();
    double sl = source.left * bs, st = source.top * bs;
    double sw = (source.Width() + 1.0) * bs, sh = (source.Height() + 1.0) * bs;
    double dl = (destination.left + fOffset.x) * fScale,
           dt = (destination.top + fOffset.y) * fScale;
    double dw = (destination.Width() + 1.0) * fScale, dh = (destination.Height() + 1.0) * fScale;
    // At a scale that is not whole, a bitmap meant to be shown pixel for
    // pixel comes out a fraction of a pixel larger or smaller: it is copied
    // from whole pixels rather than resampled by that fraction.
    if ((fScale != 1 || bs != 1) && std::fabs(dw - sw) < 1 && std::fabs(dh - sh) < 1) {
        // Five units at scale 1.5 on both sides measure 7.5 pixels; source and destination both
        // become 8, so the copy below applies.
        sl = std::round(sl);
        st = std::round(st);
        sw = std::round(sw);
        sh = std::round(sh);
        dw = sw;
        dh = sh;
    }
    // A source reaching past the bitmap is cut to it, and the destination
    // with it, at the same scale.
    double kx = dw / sw, ky = dh / sh;
    // For a source starting at -10 with width 20 and a destination 40 wide, kx is 2: the
    // destination moves right by 20 and shrinks to 20, and the source becomes 0..10.
    if (sl < 0) {
        dl += -sl * kx;
        dw -= -sl * kx;
        sw -= -sl;
        sl = 0;
    }
    if (st < 0) {
        dt += -st * ky;
        dh -= -st * ky;
        sh -= -st;
        st = 0;
    }
    // Relies on sl and sw as the cut on the left has left them, so that cut has to come first.
    if (sl + sw > bw) {
        dw -= (sl + sw - bw) * kx;
        sw = bw - sl;
    }
    if (st + sh > bh) {
        dh -= (st + sh - bh) * ky;
        sh = bh - st;
    }
    // The negated comparisons also turn away NaN.
    if (!(sw > 0) || !(sh > 0) || !(dw > 0.5) || !(dh > 0.5))
        return;
    // Both edges are rounded, rather than one edge and the size, so pieces of an image drawn side
    // by side meet exactly.
    IRect dst{RoundCoord(dl), RoundCoord(dt), RoundCoord(dl + dw), RoundCoord(dt + dh)};
    if (dst.IsEmpty())
        return;
    IRect out = dst.Intersect(fClip);
    if (out.IsEmpty())
        return;

    bool is32 = bitmap->ColorSpace() == B_RGBA32 || bitmap->ColorSpace() == B_RGB32;
    // Formats not listed here count as having alpha, among them B_CMAP8 because of its transparent
    // entry.
    bool srcHasAlpha = bitmap->ColorSpace() != B_RGB32 && bitmap->ColorSpace() != B_RGB24 &&
                       bitmap->ColorSpace() != B_RGB16 && bitmap->ColorSpace() != B_GRAY8 &&
                       bitmap->ColorSpace() != B_GRAY1 && bitmap->ColorSpace() != B_RGB15;
    // The source pixels the drawing reads.
    int32 sx0 = std::clamp(static_cast<int32>(std::floor(sl)), 0, bw - 1);
    int32 sy0 = std::clamp(static_cast<int32>(std::floor(st)), 0, bh - 1);
    int32 sx1 = std::clamp(static_cast<int32>(std::ceil(sl + sw)), sx0 + 1, bw);
    int32 sy1 = std::clamp(static_cast<int32>(std::ceil(st + sh)), sy0 + 1, bh);
    // Has to live as long as block, which points into it when the bitmap is converted.
    std::vector<uint8> converted;
    PixelBlock block;
    if (is32) {
        block = PixelBlock{static_cast<const uint8*>(bitmap->Bits()) +
                               static_cast<size_t>(sy0) * bitmap->BytesPerRow() + sx0 * 4,
                           bitmap->BytesPerRow(), sx1 - sx0, sy1 - sy0};
    } else {
        int32 w = sx1 - sx0;
        converted.resize(static_cast<size_t>(w) * (sy1 - sy0) * 4);
        for (int32 y = sy0; y < sy1; y++)
            ConvertRow(bitmap, y, sx0, sx1, &converted[static_cast<size_t>(y - sy0) * w * 4]);
        block = PixelBlock{converted.data(), w * 4, w, sy1 - sy0};
    }
    // From here on the source position counts from the block's first pixel: 2.5 with sx0 = 2
    // becomes 0.5.
    sl -= sx0;
    st -= sy0;

    int32 outW = out.x1 - out.x0;
    // Equal sizes are not enough: a source that starts at a fraction of a pixel still has to be
    // resampled.
    bool unscaled = dst.x1 - dst.x0 == RoundCoord(sw) && dst.y1 - dst.y0 == RoundCoord(sh) &&
                    std::fabs(sw - std::round(sw)) < 1e-6 &&
                    std::fabs(sh - std::round(sh)) < 1e-6 &&
                    std::fabs(sl - std::round(sl)) < 1e-6 && std::fabs(st - std::round(st)) < 1e-6;
    if (unscaled) {
        // Skips as many source pixels as the clip cuts off: with dst.x0 = 10, out.x0 = 14 and sl =
        // 0 the copy starts at source column 4.
        int32 ox = RoundCoord(sl) + (out.x0 - dst.x0);
        int32 oy = RoundCoord(st) + (out.y0 - dst.y0);
        auto rows = [&](int32 from, int32 to) {
            for (int32 y = from; y < to; y++) {
                const uint8* s =
                    block.bits + static_cast<size_t>(oy + y - out.y0) * block.bytesPerRow + ox * 4;
                uint8* d = fCanvas.bits + static_cast<size_t>(y) * fCanvas.bytesPerRow + out.x0 * 4;
                BlendBitmapRow(d, s, outW, srcHasAlpha);
            }
        };
        // A large copy (an image shown at full size) is bound by reading
        // memory, which one processor cannot do at the machine's speed:
        // its rows are split over a few threads.
        int32 height = out.y1 - out.y0;
        int32 threads = std::min<int32>(ScaleThreads(), kCopyThreads);
        if (static_cast<int64>(outW) * height < kParallelCopyPixels)
            threads = 1;
        // Recorded here on the calling thread, since the workers must not change the shared list.
        if (fState.mode == B_OP_COPY)
            fOverwritten.push_back(out);
        // Cut finer than the threads: a worker that wakes late still finds
        // small parts left to take.
        ParallelFor(height, threads > 1 ? threads * 4 : 1,
                    [&](int32 from, int32 to) { rows(out.y0 + from, out.y0 + to); });
        return;
    }

    ScaleJob job;
    job.source = block;
    job.srcLeft = sl;
    job.srcTop = st;
    job.srcWidth = sw;
    job.srcHeight = sh;
    // The job describes the whole destination and, relative to it, the window to produce, so
    // clipping does not change which source point a pixel samples. For a destination 100..300
    // clipped to 150..200 the width is 200 and the window 50..100.
    job.dstWidth = dst.x1 - dst.x0;
    job.dstHeight = dst.y1 - dst.y0;
    job.outLeft = out.x0 - dst.x0;
    job.outTop = out.y0 - dst.y0;
    job.outRight = out.x1 - dst.x0;
    job.outBottom = out.y1 - dst.y0;
    if (fState.mode == B_OP_COPY) {
        // Straight into the canvas.
        job.out = fCanvas.bits + static_cast<size_t>(out.y0) * fCanvas.bytesPerRow + out.x0 * 4;
        job.outBytesPerRow = fCanvas.bytesPerRow;
        Scale(job);
        fOverwritten.push_back(out);
        // Gives the alpha bytes the value that BlendBitmapRow would write in an unscaled copy.
        if (!srcHasAlpha || !fCanvas.keepsAlpha) {
            for (int32 y = out.y0; y < out.y1; y++) {
                uint8* d = fCanvas.bits + static_cast<size_t>(y) * fCanvas.bytesPerRow + out.x0 * 4;
                for (int32 i = 0; i < outW; i++)
                    d[i * 4 + 3] = 255;
            }
        }
        return;
    }
    // The other modes need the old canvas pixels, so the visible part is scaled into a buffer of
    // its own and then combined row by row.
    std::vector<uint8> scaled(static_cast<size_t>(outW) * (out.y1 - out.y0) * 4);
    job.out = scaled.data();
    job.outBytesPerRow = outW * 4;
    Scale(job);
    for (int32 y = out.y0; y < out.y1; y++) {
        uint8* d = fCanvas.bits + static_cast<size_t>(y) * fCanvas.bytesPerRow + out.x0 * 4;
        BlendBitmapRow(d, &scaled[static_cast<size_t>(y - out.y0) * outW * 4], outW, srcHasAlpha);
    }
}

} // namespace interface_private
