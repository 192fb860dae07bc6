// Drawing into a bitmap that accepts views: coverage of the inclusive
// rectangles, bitmap placement and scaling, the drawing modes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <Bitmap.h>
#include <View.h>

namespace
{

// A B_RGBA32 bitmap with one view covering it.
struct Canvas {
    // Rectangles include their right and bottom edges, so width pixels span 0 to width - 1. The
    // bitmap owns the view once it is added, and it stays locked from here to the destructor
    // because its views may draw only under that lock.
    explicit Canvas(int32 width, int32 height, color_space space = B_RGBA32)
        : bitmap(BRect(0, 0, width - 1, height - 1), space, true)
    {
        view = new BView(bitmap.Bounds(), "canvas", B_FOLLOW_NONE, 0);
        bitmap.AddChild(view);
        bitmap.Lock();
    }
    ~Canvas() { bitmap.Unlock(); }

    // Reads four-byte pixels, stored as blue, green, red, alpha. There is no range check, so x and
    // y must lie inside the bitmap.
    rgb_color At(int32 x, int32 y) const
    {
        const uint8* p =
            static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
        return rgb_color{p[2], p[1], p[0], p[3]};
    }
    // Leaves the mode at B_OP_COPY and the high colour at c, so tests choose their own colour and
    // mode afterwards.
    void Clear(rgb_color c)
    {
        view->SetDrawingMode(B_OP_COPY);
        view->SetHighColor(c);
        view->FillRect(bitmap.Bounds());
    }
    // Pixels equal to c, as a picture of '#' and '.' rows.
    std::string Picture(rgb_color c) const
    {
        std::string s;
        for (int32 y = 0; y < bitmap.PixelHeight(); y++) {
            // Equality covers alpha too, so a pixel with the right colour and another alpha shows
            // as '.'.
            for (int32 x = 0; x < bitmap.PixelWidth(); x++)
                s += At(x, y) == c ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    BBitmap bitmap;
    BView* view;
};

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kRed = {255, 0, 0, 255};

// Takes one 0xAARRGGBB value per pixel, row by row, so argb needs at least w * h entries. On a
// little-endian machine the blue byte comes first in memory, the order At() reads.
std::unique_ptr<BBitmap> MakeBitmap(int32 w, int32 h, const std::vector<uint32>& argb)
{
    auto b = std::make_unique<BBitmap>(BRect(0, 0, w - 1, h - 1), B_RGBA32);
    for (int32 y = 0; y < h; y++) {
        uint32* row =
            reinterpret_cast<uint32*>(static_cast<uint8*>(b->Bits()) + y * b->BytesPerRow());
        for (int32 x = 0; x < w; x++)
            row[x] = argb[y * w + x];
    }
    return b;
}

TEST(DrawingTest, RectanglesCoverTheirInclusiveEdges)
{
    Canvas c(8, 6);
    c.Clear(kWhite);
    c.view->SetHighColor(kBlack);
    c.view->FillRect(BRect(1, 1, 3, 2));
    // Columns 5 to 7 and rows 0 to 4 give a frame 3 wide and 5 high; column 6 stays white in rows
    // 1 to 3.
    c.view->StrokeRect(BRect(5, 0, 7, 4));
    c.view->StrokeLine(BPoint(0, 5), BPoint(4, 5));
    EXPECT_EQ(c.Picture(kBlack), ".....###\n"
                                 ".###.#.#\n"
                                 ".###.#.#\n"
                                 ".....#.#\n"
                                 ".....###\n"
                                 "#####...\n");
}

TEST(DrawingTest, EmptyAndOutsideRectanglesDrawNothing)
{
    Canvas c(4, 4);
    c.Clear(kWhite);
    c.view->SetHighColor(kBlack);
    c.view->FillRect(BRect(2, 2, 1, 3));     // right < left
    c.view->FillRect(BRect(10, 10, 20, 20)); // outside
    c.view->FillRect(BRect(-5, -5, 0, 0));   // only its last pixel inside
    EXPECT_EQ(c.Picture(kBlack), "#...\n....\n....\n....\n");
}

TEST(DrawingTest, DiagonalLinesIncludeBothEnds)
{
    Canvas c(4, 4);
    c.Clear(kWhite);
    c.view->SetHighColor(kBlack);
    c.view->StrokeLine(BPoint(0, 0), BPoint(3, 3));
    EXPECT_EQ(c.Picture(kBlack), "#...\n.#..\n..#.\n...#\n");
    EXPECT_EQ(c.view->PenLocation(), BPoint(3, 3));
}

TEST(DrawingTest, CopyWritesTheColourWithItsAlpha)
{
    Canvas c(2, 1);
    // The canvas is not cleared and no mode is set, so this relies on the view's initial mode.
    // Blending would not leave 10, 20, 30, 128 as given.
    c.view->SetHighColor(make_color(10, 20, 30, 128));
    c.view->FillRect(c.bitmap.Bounds());
    EXPECT_EQ(c.At(0, 0), make_color(10, 20, 30, 128));
}

TEST(DrawingTest, AlphaBlendsAHalfTransparentBoxAndKeepsTheTargetAlpha)
{
    // The comment box: filled with copy, so its pixels carry the box alpha.
    Canvas box(2, 2);
    box.view->SetHighColor(make_color(0, 0, 255, 128));
    box.view->FillRect(box.bitmap.Bounds());
    // Text colour blended onto the box: the box keeps its alpha (overlay).
    box.view->SetDrawingMode(B_OP_ALPHA);
    // Alpha 51 is a fifth of 255: red and green go from 0 to 255 * 51 / 255 = 51, and blue stays
    // 255.
    box.view->SetHighColor(make_color(255, 255, 255, 51));
    box.view->FillRect(BRect(1, 0, 1, 1));
    EXPECT_EQ(box.At(0, 0), make_color(0, 0, 255, 128));
    EXPECT_EQ(box.At(1, 0), make_color(51, 51, 255, 128));

    Canvas image(4, 2);
    image.Clear(make_color(200, 100, 50, 255));
    image.view->SetDrawingMode(B_OP_ALPHA);
    image.view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
    image.view->DrawBitmap(&box.bitmap, BPoint(1, 0));
    // Source-over for one channel in integers, with 127 added to round to nearest: mix(0, 200,
    // 128) = (25400 + 127) / 255 = 100 and mix(255, 50, 128) = (32640 + 6350 + 127) / 255 = 153.
    auto mix = [](int s, int d, int a) { return uint8((s * a + d * (255 - a) + 127) / 255); };
    EXPECT_EQ(image.At(0, 0), make_color(200, 100, 50, 255));
    EXPECT_EQ(image.At(1, 0),
              make_color(mix(0, 200, 128), mix(0, 100, 128), mix(255, 50, 128), 255));
    EXPECT_EQ(image.At(2, 1),
              make_color(mix(51, 200, 128), mix(51, 100, 128), mix(255, 50, 128), 255));
    EXPECT_EQ(image.At(3, 0), make_color(200, 100, 50, 255));
}

TEST(DrawingTest, CompositeAlphaCombinesTheAlphas)
{
    Canvas c(1, 1);
    c.view->SetHighColor(make_color(0, 0, 0, 0));
    c.view->FillRect(c.bitmap.Bounds());
    c.view->SetDrawingMode(B_OP_ALPHA);
    c.view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_COMPOSITE);
    // Over a fully transparent pixel the result alpha is 128 + 0 = 128. The colour must stay at
    // red 255: weighting it by alpha without dividing by the result alpha would leave about 128.
    c.view->SetHighColor(make_color(255, 0, 0, 128));
    c.view->FillRect(c.bitmap.Bounds());
    EXPECT_EQ(c.At(0, 0), make_color(255, 0, 0, 128));
}

TEST(DrawingTest, OverSkipsTransparentBitmapPixels)
{
    auto src = MakeBitmap(2, 1, {0x00000000, 0xff00ff00});
    Canvas c(2, 1);
    c.Clear(kRed);
    c.view->SetDrawingMode(B_OP_OVER);
    c.view->DrawBitmap(src.get(), BPoint(0, 0));
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), make_color(0, 255, 0, 255));
}

TEST(DrawingTest, DrawBitmapPlacesTheSourceRectangleExactly)
{
    // 4 x 3 source with a distinct value per pixel.
    std::vector<uint32> px;
    for (uint32 i = 0; i < 12; i++)
        px.push_back(0xff000000 | (i * 20) << 16);
    auto src = MakeBitmap(4, 3, px);
    Canvas c(6, 5);
    c.Clear(kWhite);
    c.view->DrawBitmap(src.get(), BRect(1, 1, 2, 2), BRect(3, 2, 4, 3));
    for (int32 y = 0; y < 5; y++) {
        for (int32 x = 0; x < 6; x++) {
            rgb_color expected = kWhite;
            // Target pixel x, y comes from source pixel x - 2, y - 1, whose index is row * 4 +
            // column: 3, 2 reads index 1 * 4 + 1 = 5 and expects red 100.
            if (x >= 3 && x <= 4 && y >= 2 && y <= 3)
                expected = make_color(uint8(((y - 1) * 4 + (x - 2)) * 20), 0, 0, 255);
            EXPECT_EQ(c.At(x, y), expected) << x << "," << y;
        }
    }
}

// An unscaled copy keeps the colours of every pixel of a row (rows of any
// width, from any column; a copy the size of a screen, which is split over
// threads, too) and the alpha only where both the source has alpha and the
// target keeps it.
TEST(DrawingTest, UnscaledCopyKeepsColoursAndSetsAlphaByColourSpace)
{
    struct Case {
        color_space source;
        color_space target;
        bool alphaKept;
        int32 width, height;
    };
    const Case cases[] = {
        {B_RGBA32, B_RGBA32, true, 11, 3},     {B_RGB32, B_RGBA32, false, 11, 3},
        {B_RGBA32, B_RGB32, false, 11, 3},     {B_RGB32, B_RGB32, false, 11, 3},
        {B_RGB32, B_RGB32, false, 1031, 1030}, {B_RGBA32, B_RGBA32, true, 1031, 1030},
    };
    // Distinct for every pixel of a row and every row below 2048.
    auto colour = [](int32 x, int32 y) {
        // The casts wrap modulo 256, so large x and y still give valid bytes: at x = 30, y = 0 red
        // is 250 - 270 = -20, stored as 236.
        return rgb_color{uint8(250 - x * 9 - y * 3), uint8(x * 7 + 100 + (y >> 3)),
                         uint8(x * 20 + y), uint8(x * 23)};
    };
    for (const Case& k : cases) {
        const int32 w = k.width, h = k.height;
        BBitmap src(BRect(0, 0, w - 1, h - 1), k.source);
        for (int32 y = 0; y < h; y++) {
            uint8* row = static_cast<uint8*>(src.Bits()) + y * src.BytesPerRow();
            for (int32 x = 0; x < w; x++) {
                rgb_color c = colour(x, y);
                row[x * 4 + 0] = c.blue;
                row[x * 4 + 1] = c.green;
                row[x * 4 + 2] = c.red;
                row[x * 4 + 3] = c.alpha; // garbage in B_RGB32
            }
        }
        // Two extra columns leave white on both sides of the copy, columns 0 and 1 before it and w
        // + 1 after it, which shows up a row copy that runs too far.
        Canvas c(w + 2, h, k.target);
        c.Clear(kWhite);
        c.view->SetDrawingMode(B_OP_COPY);
        // Columns 1 .. w - 1 of the source land at 2 .. w.
        c.view->DrawBitmap(&src, BRect(1, 0, w - 1, h - 1), BRect(2, 0, w, h - 1));
        int32 wrong = 0;
        for (int32 y = 0; y < h; y++) {
            // x counts source columns, one less than the target column, so -1 to w visits the
            // whole canvas width. Source column 0 is not copied, hence x >= 1 below.
            for (int32 x = -1; x < w + 1; x++) {
                rgb_color expected = kWhite;
                if (x >= 1 && x < w) {
                    expected = colour(x, y);
                    if (!k.alphaKept)
                        expected.alpha = 255;
                }
                // Every mismatch is counted but only the first five are reported, so a failing
                // large case does not print a million lines.
                if (c.At(x + 1, y) != expected && wrong++ < 5)
                    ADD_FAILURE() << "source " << k.source << " target " << k.target << " " << w
                                  << " x " << h << ": pixel " << x + 1 << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0) << "source " << k.source << " target " << k.target << " " << w << " x "
                            << h;
    }
}

TEST(DrawingTest, ASourceBeyondTheBitmapIsCutAtTheSameScale)
{
    // The viewer draws a small image with a source as large as its area:
    // only the bitmap's own pixels are drawn, unscaled, from the destination's
    // top-left corner.
    auto src = MakeBitmap(2, 2, {0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff});
    Canvas c(6, 6);
    c.Clear(kWhite);
    // Both rectangles are 6 x 6, so the scale is 1 although the bitmap has 2 x 2 pixels and the
    // target reaches past the canvas. Stretching the bitmap over the target would also colour
    // pixel 4, 4.
    c.view->DrawBitmap(src.get(), BRect(0, 0, 5, 5), BRect(2, 2, 7, 7));
    EXPECT_EQ(c.Picture(make_color(0, 0, 255, 255)),
              "......\n......\n..##..\n..##..\n......\n......\n");
}

TEST(DrawingTest, ShrinkingAveragesTheCoveredArea)
{
    // 4 x 2 → 2 x 1: each target pixel averages a 2 x 2 block.
    auto src = MakeBitmap(4, 2,
                          {0xff000000, 0xff640000, 0xff0000c8, 0xff0000c8, //
                           0xff320000, 0xff960000, 0xff000000, 0xff000064});
    Canvas c(2, 1);
    c.view->DrawBitmap(src.get(), BRect(0, 0, 1, 0));
    EXPECT_EQ(c.At(0, 0), make_color(75, 0, 0, 255));  // (0 + 100 + 50 + 150) / 4
    EXPECT_EQ(c.At(1, 0), make_color(0, 0, 125, 255)); // (200 + 200 + 0 + 100) / 4
}

TEST(DrawingTest, EnlargingInterpolatesBetweenPixelCentres)
{
    auto src = MakeBitmap(2, 1, {0xff000000, 0xffff0000});
    Canvas c(4, 1);
    c.view->DrawBitmap(src.get(), BRect(0, 0, 3, 0));
    // Target centres map to source x = -0.25, 0.25, 0.75, 1.25.
    EXPECT_EQ(c.At(0, 0).red, 0);
    // At 0.25 the value is 255 * 0.25 = 63.75, rounded to 64, and at 0.75 it is 191.25, rounded to
    // 191. The outer two positions fall beyond the source centres and take the edge pixel's value.
    EXPECT_EQ(c.At(1, 0).red, 64);
    EXPECT_EQ(c.At(2, 0).red, 191);
    EXPECT_EQ(c.At(3, 0).red, 255);
}

TEST(DrawingTest, AGreyBitmapIsDrawnAsColour)
{
    BBitmap grey(BRect(0, 0, 1, 0), B_GRAY8);
    static_cast<uint8*>(grey.Bits())[0] = 10;
    static_cast<uint8*>(grey.Bits())[1] = 250;
    Canvas c(2, 1);
    c.view->DrawBitmap(&grey, BPoint(0, 0));
    EXPECT_EQ(c.At(0, 0), make_color(10, 10, 10, 255));
    EXPECT_EQ(c.At(1, 0), make_color(250, 250, 250, 255));
}

TEST(DrawingTest, ChildViewsDrawInTheirOwnCoordinatesAndClip)
{
    Canvas c(8, 8);
    c.Clear(kWhite);
    BView* child = new BView(BRect(2, 2, 5, 5), "child", B_FOLLOW_NONE, 0);
    c.view->AddChild(child);
    child->SetHighColor(kBlack);
    child->FillRect(BRect(-10, 1, 10, 1)); // clipped to the child's 4 pixels
    child->ScrollTo(0, 1);
    // The child now shows rows 1 to 4, so row 4 falls on canvas row 2 + 4 - 1 = 5.
    child->FillRect(BRect(0, 4, 0, 4)); // its last row after scrolling
    EXPECT_EQ(c.Picture(kBlack),
              "........\n........\n........\n..####..\n........\n..#.....\n........\n........\n");
    child->Hide();
    child->FillRect(child->Bounds());
    EXPECT_EQ(c.At(3, 4), kWhite);
}

TEST(DrawingTest, EllipsesStayInsideTheirRectangle)
{
    Canvas c(12, 8);
    c.Clear(kWhite);
    c.view->SetHighColor(kBlack);
    c.view->FillEllipse(BRect(2, 1, 9, 6));
    EXPECT_EQ(c.At(5, 3), kBlack);
    // Any darkening is enough here, because the ellipse may cover this edge pixel only in part.
    EXPECT_EQ(c.At(2, 3).red < 255, true); // the ends of the long axis are touched
    for (int32 y = 0; y < 8; y++) {
        EXPECT_EQ(c.At(0, y), kWhite);
        EXPECT_EQ(c.At(11, y), kWhite);
        EXPECT_EQ(c.At(10, y), kWhite);
    }
    EXPECT_EQ(c.At(2, 1), kWhite); // corners stay out
    EXPECT_EQ(c.At(9, 6), kWhite);
}

} // namespace

namespace
{

TEST(DrawingTest, LinesFarOutsideAreCutToTheCanvas)
{
    Canvas c(10, 10);
    c.Clear(kWhite);
    c.view->SetHighColor(kBlack);
    // Cutting a line this long to the canvas may not shift it off the exact diagonal. The ends
    // themselves bring no rounding, as 100000000 is exactly representable in the float coordinates
    // of BPoint.
    c.view->StrokeLine(BPoint(-100000000, -100000000), BPoint(100000000, 100000000));
    for (int32 i = 0; i < 10; i++)
        EXPECT_EQ(c.At(i, i), kBlack) << i;
    EXPECT_EQ(c.At(1, 0), kWhite);
    // At x = 0 this line is at y = 25. Moving its points to the nearest canvas row instead of
    // dropping them would blacken row 9.
    c.view->StrokeLine(BPoint(-50, 20), BPoint(50, 30)); // passes below
    EXPECT_EQ(c.At(0, 9), kWhite);
}

} // namespace
