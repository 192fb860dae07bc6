// Windows on a scaled desktop (two device pixels per unit): views, lines and
// text are drawn at the device's resolution, a picture drawn at its pixel
// size in units is copied pixel for pixel, and what the display reports in
// device pixels reaches the program in units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <Bitmap.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/HeadlessWindowTest.h"

namespace
{

constexpr uint32 kRed = 0xff0000;
constexpr uint32 kWhite = 0xffffff;
constexpr uint32 kPanel = 0xd8d8d8;

// The box of device pixels darker than mid-grey, and how many they are.
struct Ink {
    int32 left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int32 count = 0;
    int32 Height() const { return bottom - top + 1; }
    int32 Width() const { return right - left + 1; }
};

Ink InkOf(const std::vector<uint8>& pixels, int32 width, int32 height)
{
    Ink ink;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            const uint8* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (p[1] >= 128)
                continue;
            ink.count++;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// A view that runs a drawing function and records where the pointer went
// down, in its own coordinates.
class PaintView : public BView
{
public:
    PaintView(BRect frame, std::function<void(BView*)> paint)
        : BView(frame, "paint", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fPaint(std::move(paint))
    {
    }
    void Draw(BRect) override
    {
        if (fPaint)
            fPaint(this);
    }
    void MouseDown(BPoint where) override { downs.push_back(where); }
    void MessageReceived(BMessage* message) override
    {
        BPoint where;
        if (message->what == B_SIMPLE_DATA && message->FindPoint("_drop_point_", &where) == B_OK)
            drops.push_back(ConvertFromParent(where));
        else
            BView::MessageReceived(message);
    }

    std::vector<BPoint> downs;
    std::vector<BPoint> drops;

private:
    std::function<void(BView*)> fPaint;
};

// "Hxg" in black on white at the font size, its base line at (4, 30).
void DrawSample(BView* view, float size)
{
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    BFont font(be_plain_font);
    font.SetSize(size);
    view->SetFont(&font);
    view->SetHighColor(0, 0, 0);
    view->DrawString("Hxg", BPoint(4, 30));
}

// The ink of "Hxg" at the font size drawn at scale 1 into a bitmap of
// width x height pixels.
Ink InkOfUnscaledSample(float size, BPoint baseline, int32 width, int32 height)
{
    BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32, true);
    auto* view = new BView(bitmap.Bounds(), "unscaled", B_FOLLOW_NONE, 0);
    bitmap.AddChild(view);
    bitmap.Lock();
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    BFont font(be_plain_font);
    font.SetSize(size);
    view->SetFont(&font);
    view->SetHighColor(0, 0, 0);
    view->DrawString("Hxg", baseline);
    bitmap.Unlock();
    std::vector<uint8> pixels(static_cast<size_t>(width) * height * 4);
    for (int32 y = 0; y < height; y++)
        memcpy(&pixels[static_cast<size_t>(y) * width * 4],
               static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow(),
               static_cast<size_t>(width) * 4);
    return InkOf(pixels, width, height);
}

class ScaleTest : public test_support::HeadlessWindowTest<BWindow>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        fScreen->SetScreenSize(3840, 2160);
        fScreen->SetScale(2);
    }

    // A window of the frame (units) with one view over all of it.
    PaintView* MakeWindow(BRect frame, std::function<void(BView*)> paint)
    {
        Take(new BWindow(frame, "Scaled", B_TITLED_WINDOW, 0));
        auto* view = new PaintView(fWindow->Bounds(), std::move(paint));
        fWindow->AddChild(view);
        return view;
    }
};

TEST_F(ScaleTest, AWindowAndItsViewsCoverTwiceTheirUnitsInDevicePixels)
{
    Take(new BWindow(BRect(100, 50, 199, 129), "Scaled", B_TITLED_WINDOW, 0));
    auto* red = new BView(BRect(10, 10, 29, 19), "red", B_FOLLOW_NONE, 0);
    red->SetViewColor(255, 0, 0);
    fWindow->AddChild(red);
    ShowWindow();
    EXPECT_FLOAT_EQ(fWindow->DeviceScale(), 2);
    EXPECT_EQ(fWindow->Frame(), BRect(100, 50, 199, 129));
    EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 99, 79));
    EXPECT_EQ(fScreen->State(fId).frame, (display::Box{200, 100, 200, 160}));
    // The view's units 10 .. 29 are device pixels 20 .. 59.
    EXPECT_EQ(fScreen->Pixel(fId, 20, 20), kRed);
    EXPECT_EQ(fScreen->Pixel(fId, 59, 39), kRed);
    EXPECT_EQ(fScreen->Pixel(fId, 19, 20), kPanel);
    EXPECT_EQ(fScreen->Pixel(fId, 60, 39), kPanel);
    EXPECT_EQ(fScreen->Pixel(fId, 59, 40), kPanel);
    EXPECT_EQ(fScreen->Pixel(fId, 199, 159), kPanel);
}

TEST_F(ScaleTest, LinesAndFramesAreAUnitWide)
{
    MakeWindow(BRect(0, 0, 19, 9), [](BView* v) {
        v->SetHighColor(255, 255, 255);
        v->FillRect(v->Bounds());
        v->SetHighColor(0, 0, 0);
        v->StrokeLine(BPoint(1, 1), BPoint(8, 1));
        v->StrokeRect(BRect(10, 2, 15, 7));
    });
    ShowWindow();
    // The line of row 1 covers device rows 2 and 3, columns 2 .. 17.
    for (int32 y : {2, 3})
        for (int32 x : {2, 17})
            EXPECT_EQ(fScreen->Pixel(fId, x, y), 0u) << x << ", " << y;
    EXPECT_EQ(fScreen->Pixel(fId, 2, 4), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 18, 2), kWhite);
    // The frame's left edge (unit column 10) is device columns 20 and 21.
    EXPECT_EQ(fScreen->Pixel(fId, 20, 8), 0u);
    EXPECT_EQ(fScreen->Pixel(fId, 21, 8), 0u);
    EXPECT_EQ(fScreen->Pixel(fId, 22, 8), kWhite);
}

TEST_F(ScaleTest, TextIsDrawnAtTheDevicesResolutionNotEnlarged)
{
    MakeWindow(BRect(0, 0, 99, 39), [](BView* v) { DrawSample(v, 12); });
    ShowWindow();
    int32 width = 0, height = 0;
    const std::vector<uint8> scaled = fScreen->Pixels(fId, &width, &height);
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 80);
    const Ink ink = InkOf(scaled, width, height);

    // The same text at twice the size, drawn at scale 1 into a bitmap of the
    // window's device size, is what a doubled screen shows: the glyphs are
    // rendered for the device, not rendered small and then enlarged.
    const Ink expected = InkOfUnscaledSample(24, BPoint(8, 61), width, height);
    const Ink small = InkOfUnscaledSample(12, BPoint(4, 30), width, height);

    // Glyphs twice as tall as at 12 pixels on an ordinary screen.
    EXPECT_NEAR(ink.Height(), 2 * small.Height(), 2);
    EXPECT_NEAR(ink.Width(), 2 * small.Width(), 3);
    EXPECT_NEAR(ink.Height(), expected.Height(), 1);
    EXPECT_NEAR(ink.Width(), expected.Width(), 2);
    EXPECT_NEAR(ink.top, expected.top, 1);
    EXPECT_NEAR(ink.left, expected.left, 1);
    EXPECT_NEAR(ink.count, expected.count, expected.count / 10);
}

TEST_F(ScaleTest, APictureDrawnAtItsPixelSizeInUnitsIsCopiedPixelForPixel)
{
    // 4 x 4 pixels, each of its own colour.
    auto picture = std::make_shared<BBitmap>(BRect(0, 0, 3, 3), B_RGB32);
    for (int32 y = 0; y < 4; y++) {
        auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(picture->Bits()) +
                                              y * picture->BytesPerRow());
        for (int32 x = 0; x < 4; x++)
            row[x] = 0xff000000u | static_cast<uint32>(x * 60) << 16 |
                     static_cast<uint32>(y * 60) << 8 | 0x20;
    }
    MakeWindow(BRect(0, 0, 19, 19), [picture](BView* v) {
        v->SetHighColor(255, 255, 255);
        v->FillRect(v->Bounds());
        // 4 pixels are 2 units at scale 2.
        v->DrawBitmap(picture.get(), picture->Bounds(), BRect(5, 3, 6, 4));
    });
    ShowWindow();
    for (int32 y = 0; y < 4; y++) {
        for (int32 x = 0; x < 4; x++) {
            const uint32 expected =
                static_cast<uint32>(x * 60) << 16 | static_cast<uint32>(y * 60) << 8 | 0x20;
            EXPECT_EQ(fScreen->Pixel(fId, 10 + x, 6 + y), expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(fScreen->Pixel(fId, 9, 6), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 14, 6), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 10, 10), kWhite);
}

TEST_F(ScaleTest, ABitmapMadeAtTheScreensScaleComposesSharplyAndDrawsBackExactly)
{
    auto box = std::make_shared<BBitmap>(
        BRect(0, 0, 9, 9), B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_AT_SCREEN_SCALE, B_RGBA32);
    ASSERT_TRUE(box->IsValid());
    EXPECT_EQ(box->Bounds(), BRect(0, 0, 9, 9));
    EXPECT_EQ(box->PixelWidth(), 20);
    EXPECT_EQ(box->PixelHeight(), 20);
    EXPECT_FLOAT_EQ(box->PixelScale(), 2);
    auto* view = new BView(box->Bounds(), "box", B_FOLLOW_NONE, 0);
    box->AddChild(view);
    box->Lock();
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    view->SetHighColor(255, 0, 0);
    view->FillRect(BRect(2, 3, 2, 3)); // one unit: 2 x 2 pixels
    box->Unlock();
    const auto at = [&](int32 x, int32 y) {
        const uint8* p = static_cast<const uint8*>(box->Bits()) + y * box->BytesPerRow() + x * 4;
        return static_cast<uint32>(p[2]) << 16 | static_cast<uint32>(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(at(4, 6), kRed);
    EXPECT_EQ(at(5, 7), kRed);
    EXPECT_EQ(at(3, 6), kWhite);
    EXPECT_EQ(at(6, 7), kWhite);

    MakeWindow(BRect(0, 0, 29, 29), [box](BView* v) {
        v->SetHighColor(0, 0, 0);
        v->FillRect(v->Bounds());
        v->DrawBitmap(box.get(), BPoint(10, 10));
    });
    ShowWindow();
    EXPECT_EQ(fScreen->Pixel(fId, 19, 20), 0u);
    EXPECT_EQ(fScreen->Pixel(fId, 20, 20), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 24, 26), kRed);
    EXPECT_EQ(fScreen->Pixel(fId, 25, 27), kRed);
    EXPECT_EQ(fScreen->Pixel(fId, 23, 26), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 26, 27), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 39, 39), kWhite);
    EXPECT_EQ(fScreen->Pixel(fId, 40, 39), 0u);
}

TEST_F(ScaleTest, PointerDropsResizesAndTheScreenArriveInUnits)
{
    PaintView* view = MakeWindow(BRect(0, 0, 99, 99), nullptr);
    ShowWindow();
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1919, 1079));
    fScreen->MouseDown(fId, 41, 60, B_PRIMARY_MOUSE_BUTTON, 1, 100);
    fScreen->MouseUp(fId, 41, 60, 110);
    fScreen->Drop(fId, 120, 30, {MORVALEN_SOURCE_DIR "/README.md"}, 120);
    fScreen->UserResize(fId, 300, 240);
    Sync();
    ASSERT_EQ(view->downs.size(), 1u);
    EXPECT_EQ(view->downs[0], BPoint(20.5f, 30));
    ASSERT_EQ(view->drops.size(), 1u);
    EXPECT_EQ(view->drops[0], BPoint(60, 15));
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 149, 119));
    fWindow->Unlock();
}

} // namespace

TEST_F(ScaleTest, AtAScaleThatIsNotWholeAWindowOfAMonitorsFrameCoversIt)
{
    fScreen->SetScreenSize(1366, 768);
    fScreen->SetOtherMonitors({display::Box{1366, 0, 1366, 768}});
    fScreen->SetScale(1.5f);
    BScreen second;
    ASSERT_EQ(second.SetToNext(), B_OK);
    const BRect frame = second.Frame();
    Take(new BWindow(frame, "Scaled", B_TITLED_WINDOW, 0));
    ShowWindow();
    // 1366 / 1.5 = 910.67: the frame's whole units reach over the edges.
    const display::Box box = fScreen->State(fId).frame;
    EXPECT_LE(box.x, 1366);
    EXPECT_LE(box.y, 0);
    EXPECT_GE(box.x + box.width, 2 * 1366);
    EXPECT_GE(box.y + box.height, 768);
    EXPECT_LT(box.x + box.width, 2 * 1366 + 2);
}
