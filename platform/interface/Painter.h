// The software renderer behind BView's drawing calls.
//
// A canvas is 32-bit B, G, R, A memory (a window's framebuffer, whose alpha
// byte is always 255, or a bitmap). Shapes are turned into coverage (exactly,
// for rectangles and one-pixel lines; with cairo for curves, wide lines and
// text) and the coverage is combined with the target by the drawing mode.
// Coordinates given to a painter are the view's; `offset` moves them onto
// the canvas, and nothing outside `clip` (canvas pixels) is touched. A
// canvas of a scaled screen has `scale` device pixels per unit of the
// view's coordinates: shapes and text are drawn that much larger, at the
// canvas's own resolution, never drawn small and enlarged.
#pragma once

#include <vector>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;

namespace interface_private
{

struct Canvas {
    uint8* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
    bool keepsAlpha = false; // false: the alpha byte is kept at 255
    float scale = 1;         // device pixels per unit
};

// Whole pixels, exclusive right and bottom.
struct IRect {
    int32 x0 = 0;
    int32 y0 = 0;
    int32 x1 = 0;
    int32 y1 = 0;

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    IRect Intersect(const IRect& o) const;
};

// The pixels a BRect covers: those whose centres lie in it.
IRect PixelsOf(BRect rect);
// The same for a rectangle of units on a canvas of `scale` device pixels
// per unit (unit i covering i .. i + 1).
IRect DevicePixelsOf(BRect rect, float scale);
// The smallest rectangle of whole units that covers the device pixels.
BRect UnitsOf(IRect area, float scale);

// The parts of the areas outside `cut`.
std::vector<IRect> Subtract(const std::vector<IRect>& areas, IRect cut);

struct PaintState {
    rgb_color high{0, 0, 0, 255};
    rgb_color low{255, 255, 255, 255};
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
    float penSize = 1;
};

class Painter
{
public:
    Painter(const Canvas& canvas, IRect clip, BPoint offset, const PaintState& state);

    void FillRect(BRect rect, const pattern& p);
    void StrokeRect(BRect rect, const pattern& p);
    void StrokeLine(BPoint a, BPoint b, const pattern& p);
    void FillEllipse(BRect rect, const pattern& p);
    void StrokeEllipse(BRect rect, const pattern& p);
    void FillRoundRect(BRect rect, float rx, float ry, const pattern& p);
    void StrokeRoundRect(BRect rect, float rx, float ry, const pattern& p);
    void FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p);
    void StrokeTriangle(BPoint a, BPoint b, BPoint c, const pattern& p);
    void FillArc(BRect rect, float start, float span, const pattern& p);
    void StrokeArc(BRect rect, float start, float span, const pattern& p);
    // Returns the advance of the text.
    float DrawString(const BFont& font, const char* text, int32 length, BPoint baseline);
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);

    // Fills whole canvas pixels with a colour, copying it (the view colour).
    static void Fill(const Canvas& canvas, IRect area, rgb_color color);

    // Whether FillRect with this pattern, or DrawBitmap, in the current
    // drawing mode replaces the pixels it covers without reading them.
    bool FillOverwrites(const pattern& p) const;
    bool BitmapOverwrites() const { return fState.mode == B_OP_COPY; }
    // The canvas areas such drawing has replaced so far.
    const std::vector<IRect>& Overwritten() const { return fOverwritten; }

private:
    enum class Shape { Fill, Stroke };

    IRect ToCanvas(BRect rect) const;
    void Span(int32 x0, int32 x1, int32 y, const pattern& p);
    void FillPixels(IRect area, const pattern& p);
    void Coverage(const uint8* mask, int32 stride, IRect area, const pattern& p);
    template <typename PathFunc>
    void CairoShape(BRect bounds, bool antialias, Shape shape, const pattern& p, PathFunc path);
    void BlendBitmapRow(uint8* dst, const uint8* src, int32 count, bool srcHasAlpha);

    Canvas fCanvas;
    IRect fClip;
    BPoint fOffset;
    PaintState fState;
    float fScale = 1;
    std::vector<IRect> fOverwritten;
};

} // namespace interface_private
