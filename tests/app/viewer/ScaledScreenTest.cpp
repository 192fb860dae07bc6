// The viewer on a screen of two device pixels per unit: the picture at full
// size keeps one of its pixels per device pixel, centred in the image area as
// on an ordinary screen, its bars and scale follow from its size in device
// pixels, and the status bar's text is drawn twice as tall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <Bitmap.h>
#include <ScrollBar.h>
#include <Window.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"

using namespace viewer_test;

namespace
{

constexpr uint32 kImage = 0x4080c0;
constexpr uint32 kBorder = 0xff0000;
constexpr uint32 kBackground = 0x102030;

// A viewer of width x height units (by default an image area of 400 x 300)
// at the scale.
std::unique_ptr<Host> MakeHost(float scale, int32 width = 400, int32 height = 314)
{
    auto host = std::make_unique<Host>(BRect(100, 100, 499, 399), 3840, 2160, scale);
    host->Locked([&] {
        gPrefs.fEnablePreload = false;
        gPrefs.fDisplayOption = kDispOptDontFit;
        gPrefs.fColors[kColTargetBackground] = make_color(0x10, 0x20, 0x30);
    });
    host->SetViewerSize(width, height);
    return host;
}

// The height in device pixels of the dark text in the status bar (the
// viewer's bottom 14 units).
int32 StatusTextHeight(Host& host)
{
    float scale = 1;
    float top = 0;
    float height = 0;
    float width = 0;
    host.Locked([&] {
        scale = host.Window()->DeviceScale();
        top = host.Viewer()->Frame().top;
        height = host.Viewer()->Bounds().Height() + 1;
        width = host.Viewer()->Bounds().Width() + 1;
    });
    const int32 y0 = static_cast<int32>(std::lround((height - 14) * scale));
    const int32 y1 = static_cast<int32>(std::lround(height * scale));
    const int32 x1 = static_cast<int32>(std::lround(width * scale));
    int32 first = -1;
    int32 last = -1;
    for (int32 y = y0; y < y1; y++) {
        for (int32 x = 0; x < x1; x++) {
            const uint32 rgb =
                host.Screen().Pixel(host.Id(), x, y + static_cast<int32>(std::lround(top * scale)));
            if (((rgb >> 8) & 0xff) < 100) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST(ScaledScreenTest, APictureAtFullSizeKeepsOnePixelPerDevicePixel)
{
    TempFolder folder;
    write_png(folder / "a.png", 200, 100, kImage, kBorder);
    auto host = MakeHost(2);
    host->Open(folder / "a.png");
    // The area is 800 x 600 device pixels; the picture's 200 x 100 pixels
    // lie in its middle, 300 from the left and 250 from the top.
    struct Probe {
        int32 x, y;
        uint32 colour;
        const char* what;
    } probes[] = {
        {300, 250, kBorder, "the picture's top-left pixel"},
        {301, 251, kImage, "the pixel inside its one-pixel border"},
        {499, 349, kBorder, "its bottom-right pixel"},
        {498, 348, kImage, "the pixel inside that"},
        {400, 300, kImage, "its middle"},
        {299, 300, kBackground, "the band on the left"},
        {500, 300, kBackground, "the band on the right"},
        {400, 249, kBackground, "the band above"},
        {400, 350, kBackground, "the band below"},
        {799, 599, kBackground, "the area's far corner"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(host->ViewerPixel(p.x, p.y), p.colour) << p.what;
    const std::vector<std::string> texts = host->StatusTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "200 x 100");
    EXPECT_EQ(texts[3], "100% x 100%");
}

TEST(ScaledScreenTest, BarsAppearWhereThePicturesDevicePixelsExceedTheArea)
{
    TempFolder folder;
    // 1000 device pixels wide: wider than the area's 800, though its 500
    // units would fit the 400 units of an ordinary screen's reckoning the
    // other way round. 400 device pixels tall: fits the 600.
    write_png(folder / "wide.png", 1000, 400, kImage, kBorder);
    auto host = MakeHost(2);
    host->Open(folder / "wide.png");
    bool hShown = false;
    bool vShown = true;
    float hMax = 0;
    host->Locked([&] {
        hShown = !host->Viewer()->ScrollBarH()->IsHidden();
        vShown = !host->Viewer()->ScrollBarV()->IsHidden();
        float min = 0;
        host->Viewer()->ScrollBarH()->GetRange(&min, &hMax);
    });
    EXPECT_TRUE(hShown);
    EXPECT_FALSE(vShown);
    // 500 units of picture in an area of 400: 100 units to scroll.
    EXPECT_FLOAT_EQ(hMax, 100);
    EXPECT_EQ(host->ViewerPixel(0, 100), kBorder) << "the picture starts at the area's left";
    host->Locked([&] { host->Viewer()->ScrollBarH()->SetValue(100); });
    host->Sync();
    EXPECT_EQ(host->ViewerPixel(799, 100), kBorder) << "scrolled to the end, its last column";
    EXPECT_EQ(host->ViewerPixel(798, 100), kImage);
}

TEST(ScaledScreenTest, TheStatusBarsTextIsTwiceAsTall)
{
    TempFolder folder;
    write_png(folder / "a.png", 200, 100, kImage, kBorder);
    int32 ordinary = 0;
    {
        auto host = MakeHost(1);
        host->Open(folder / "a.png");
        ordinary = StatusTextHeight(*host);
    }
    auto host = MakeHost(2);
    host->Open(folder / "a.png");
    const int32 doubled = StatusTextHeight(*host);
    ASSERT_GT(ordinary, 4);
    EXPECT_NEAR(doubled, 2 * ordinary, 2);
}

TEST(ScaledScreenTest, AtAScaleThatIsNotWholeThePictureStillKeepsItsPixels)
{
    TempFolder folder;
    write_png(folder / "a.png", 200, 100, kImage, kBorder);
    // With a comment, which is composed with the picture off screen.
    write_text(folder / "a.txt", "A comment");
    // An area of 401 x 301 units: 601.5 x 451.5 device pixels.
    auto host = MakeHost(1.5f, 401, 315);
    host->Open(folder / "a.png");
    // Across the middle of the area and down it: the border's two pixels and
    // the inside's, nothing resampled between.
    auto count = [&](bool across, uint32 colour) {
        int32 n = 0;
        for (int32 i = 0; i < (across ? 601 : 451); i++) {
            if ((across ? host->ViewerPixel(i, 225) : host->ViewerPixel(300, i)) == colour)
                n++;
        }
        return n;
    };
    EXPECT_EQ(count(true, kBorder), 2);
    EXPECT_EQ(count(true, kImage), 198);
    EXPECT_EQ(count(true, kBackground), 601 - 200);
    EXPECT_EQ(count(false, kBorder), 2);
    EXPECT_EQ(count(false, kImage), 98);
    EXPECT_EQ(count(false, kBackground), 451 - 100);
}

TEST(ScaledScreenTest, ALoaderScalesItsPictureForTheAreaInDevicePixels)
{
    TempFolder folder;
    write_png(folder / "a.png", 200, 100, kImage, kBorder);
    write_png(folder / "b.png", 100, 100, kImage, kBorder);
    auto host = MakeHost(2);
    host->Locked([&] {
        gPrefs.fEnablePreload = true;
        gPrefs.fDisplayOption = kDispOptScaleImageToWindow;
    });
    host->Open(folder / "a.png");
    ASSERT_TRUE(host->WaitForLoaders());
    // The successor is scaled ahead for the 800 x 600 device pixels of the
    // area: the 100 x 100 picture to 600 x 600.
    const TImage* ahead = nullptr;
    host->Locked([&] {
        ahead = host->Viewer()->CacheSlot(1);
        ASSERT_NE(ahead, nullptr);
        ASSERT_NE(ahead->Image(), nullptr);
        EXPECT_EQ(ahead->Image()->PixelWidth(), 600);
        EXPECT_EQ(ahead->Image()->PixelHeight(), 600);
    });
    host->Press(kKeySpace);
    host->Sync();
    host->Locked(
        [&] { EXPECT_EQ(host->Viewer()->CurrentImage(), ahead) << "taken from the slot"; });
    EXPECT_EQ(host->StatusTexts()[3], "600% x 600%");
}
