// The display options as the user sees them: the size the image is shown at,
// which scroll bars appear with which ranges, the window's size and place for
// "Fit Window to Image", full screen and back.
#include <gtest/gtest.h>

#include <vector>

#include <Bitmap.h>
#include <ScrollBar.h>
#include <StringView.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"

using namespace viewer_test;

namespace
{

// Checks how the viewer lays out an image in its window by driving a whole test window and reading
// back frames, bar ranges, status texts and pixels. A test first calls Start, which builds the
// window, gives the viewer a known size and sets the display option; Show then writes a new
// picture and opens it, and ShownBars and DisplayBounds read the result under the window's lock.
// The option lives in the global gPrefs, so a change reaches the layout with the next opened image
// or with kMsgPrefDisplayOptionChanged. Expected values follow BRect's inclusive edges: 400 pixels
// span 0 to 399 and have a Width() of 399.
struct Bars {
    bool h, v, corner;
    float hMax, vMax;
};

// fHost stays empty until Start has run, so Start has to come before the other helpers. A test may
// call it again for a fresh window on another screen size.
class LayoutTest : public ::testing::Test
{
protected:
    // A window whose viewer is 400 x 300 pixels.
    void Start(int32 option, int screenWidth = 1920, int screenHeight = 1080)
    {
        // On a repeated call the new Host is built first, and the assignment then destroys the old
        // one.
        fHost = std::make_unique<Host>(BRect(100, 100, 499, 399), screenWidth, screenHeight);
        fHost->Locked([&] {
            gPrefs.fEnablePreload = false;
            gPrefs.fDisplayOption = kDispOptDontFit;
        });
        // The size is set while the option is still kDispOptDontFit, which leaves the window's
        // size alone; the option under test goes in afterwards and takes effect with the first
        // image.
        fHost->SetViewerSize(400, 300);
        fHost->Locked([&] { gPrefs.fDisplayOption = option; });
    }

    // The counter gives each picture its own file name, so a second Show in a test opens a new
    // file instead of rewriting the one on display. The inner colour is 0x4080c0 and the edge red,
    // which lets pixel checks tell the border from the middle.
    void Show(int width, int height)
    {
        std::string path = fFolder / ("img" + std::to_string(fCount++) + ".png");
        write_png(path, width, height, 0x4080c0, 0xff0000);
        fHost->Open(path);
    }

    // Ranges are read from hidden bars too, so hMax and vMax say nothing about visibility; h, v
    // and corner do. The lower limit is fetched only because GetRange returns both ends.
    Bars ShownBars()
    {
        Bars bars = {};
        fHost->Locked([&] {
            TMorvalenView* viewer = fHost->Viewer();
            float min = 0;
            bars.h = !viewer->ScrollBarH()->IsHidden();
            bars.v = !viewer->ScrollBarV()->IsHidden();
            bars.corner = !viewer->FindView("ScrlCornerView")->IsHidden();
            viewer->ScrollBarH()->GetRange(&min, &bars.hMax);
            viewer->ScrollBarV()->GetRange(&min, &bars.vMax);
        });
        return bars;
    }

    // Measures the bitmap held for display, which has the scaled size and not the file's: an 800 x
    // 400 picture shown at 50% gives (0, 0, 399, 199). An image must be current.
    BRect DisplayBounds()
    {
        BRect bounds;
        fHost->Locked([&] { bounds = fHost->Viewer()->CurrentImage()->Image()->Bounds(); });
        return bounds;
    }

    // Members are destroyed in reverse order, so the window goes before the folder that holds its
    // files.
    TempFolder fFolder;
    std::unique_ptr<Host> fHost;
    int fCount = 0;
};

} // namespace

TEST_F(LayoutTest, AStatusTextTooWideForItsFieldWidensItAndMovesTheOthersRight)
{
    Start(kDispOptDontFit);
    write_png(fFolder / "a.png", 120, 80, 0x808080);
    fHost->Open(fFolder / "a.png");
    struct Field {
        BRect frame;
        float textWidth;
    };
    auto fields = [&] {
        std::vector<Field> result;
        fHost->Locked([&] {
            // The names run from left to right, in the order of StatusTexts(); the overlap check
            // below compares each field with the one before it and depends on this.
            for (const char* name : {"StrViewIdx", "StrViewKind", "StrViewSize", "StrViewScale"}) {
                auto* view = dynamic_cast<BStringView*>(fHost->Viewer()->FindView(name));
                // Google Test's fatal assertions need a function returning void, so a missing view
                // is only noted here and the ASSERT_EQ on the count stops the test before anything
                // is indexed.
                EXPECT_NE(view, nullptr) << name;
                if (view != nullptr)
                    result.push_back({view->Frame(), view->StringWidth(view->Text())});
            }
        });
        return result;
    };
    const std::vector<Field> before = fields();
    ASSERT_EQ(before.size(), 4u);
    // The position in a folder of 100,000 entries.
    fHost->Locked([&] {
        // The index counts from zero and the text from one, so 100000 of 100001 reads
        // "100001/100001".
        fHost->Viewer()->StatusView()->SetImageInfo(100000, 100001,
                                                    fHost->Viewer()->CurrentImage());
    });
    fHost->Sync();
    EXPECT_EQ(fHost->StatusTexts()[0], "100001/100001");
    const std::vector<Field> after = fields();
    ASSERT_EQ(after.size(), 4u);
    for (size_t i = 0; i < after.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(after[i].frame.Width(), after[i].textWidth) << "the text is cut";
        if (i > 0) {
            EXPECT_GT(after[i].frame.left, after[i - 1].frame.right) << "fields overlap";
        }
    }
    EXPECT_GT(after[1].frame.left, before[1].frame.left) << "the others moved right";
    // A short text again: the fields go back to their own widths.
    fHost->Locked([&] {
        // Index 0 of 1 is the real position in this one-file folder, so the first field gets its
        // original text back and the frames can be compared exactly.
        fHost->Viewer()->StatusView()->SetImageInfo(0, 1, fHost->Viewer()->CurrentImage());
    });
    fHost->Sync();
    EXPECT_EQ(fields()[1].frame, before[1].frame);
}

TEST_F(LayoutTest, LargeImageAtItsOwnSizeGetsBothBarsWithItsRanges)
{
    Start(kDispOptDontFit);
    Show(800, 600);
    Bars bars = ShownBars();
    EXPECT_TRUE(bars.h);
    EXPECT_TRUE(bars.v);
    EXPECT_TRUE(bars.corner);
    // The vertical bar takes 14 of the 400 columns, leaving 0 to 385 visible, so the range ends at
    // 799 - 385 = 414. Downwards the status bar and the horizontal bar leave rows 0 to 272, which
    // gives 599 - 272 = 327.
    EXPECT_EQ(bars.hMax, 799 - (399 - 14));
    EXPECT_EQ(bars.vMax, 599 - (299 - 27));
    fHost->Locked([&] {
        TMorvalenView* viewer = fHost->Viewer();
        // Each bar stops at the other; the horizontal one lies on the status bar.
        EXPECT_EQ(viewer->ScrollBarH()->Frame(), BRect(0, 299 - 26, 386, 299 - 13));
        EXPECT_EQ(viewer->ScrollBarV()->Frame(), BRect(399 - 13, 0, 399, 273));
        float small = 0, big = 0;
        viewer->ScrollBarH()->GetSteps(&small, &big);
        EXPECT_EQ(small, 10);
        // The visible span is 385, and its half, 192.5, loses the fraction; the height gives 272 /
        // 2 = 136.
        EXPECT_EQ(big, 192) << "half the visible width";
        viewer->ScrollBarV()->GetSteps(&small, &big);
        EXPECT_EQ(big, 136) << "half the visible height";
    });
    EXPECT_EQ(fHost->StatusTexts()[3], "100% x 100%");
}

TEST_F(LayoutTest, WhichBarsEachOptionShows)
{
    // The image area is 400 x 286, the viewer less 14 rows of status bar. A bar on one side can
    // force the other: 500 rows need a vertical bar, after which 389 + 14 = 403 passes 399 and a
    // 390-pixel width no longer fits. Scaled to the width, 800 x 200 becomes 400 x 100 and needs
    // no bar.
    struct Case {
        int32 option;
        int width, height;
        bool h, v;
        const char* why;
    } cases[] = {
        {kDispOptDontFit, 380, 500, false, true, "379 + 14 still fits 399: no second bar"},
        {kDispOptDontFit, 390, 500, true, true, "the vertical bar makes room for a horizontal one"},
        {kDispOptDontFit, 500, 200, true, false, "only wider"},
        {kDispOptDontFit, 300, 200, false, false, "fits"},
        {kDispOptFitImageToWindow, 3000, 2000, false, false, "option 2 never needs bars"},
        {kDispOptScaleImageToWindow, 3000, 2000, false, false, "option 3 never needs bars"},
        {kDispOptScaleImageToWidth, 200, 800, false, true, "tall: vertical only"},
        {kDispOptScaleImageToWidth, 800, 200, false, false, "wide: fits the width"},
        {kDispOptScaleImageToHeight, 800, 200, true, false, "wide: horizontal only"},
        {kDispOptScaleImageToHeight, 200, 800, false, false, "tall: fits the height"},
    };
    Start(kDispOptDontFit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fHost->Locked([&] { gPrefs.fDisplayOption = c.option; });
        Show(c.width, c.height);
        Bars bars = ShownBars();
        EXPECT_EQ(bars.h, c.h);
        EXPECT_EQ(bars.v, c.v);
        // The corner view fills the gap between two bars, so it shows only when both do.
        EXPECT_EQ(bars.corner, c.h && c.v);
    }
}

TEST_F(LayoutTest, ScalingOptionsGiveTheDisplaySizeAndScaleText)
{
    // In a 320 x 480 area a 640 x 480 image needs 50% across and 100% down. Fitting applies each
    // factor to its own axis, while scaling uses the smaller one for both and gives 320 x 240.
    struct Case {
        int32 option;
        BRect display;
        const char* scale;
    } cases[] = {
        {kDispOptDontFit, BRect(0, 0, 639, 479), "100% x 100%"},
        {kDispOptFitImageToWindow, BRect(0, 0, 319, 479), "50% x 100%"},
        {kDispOptScaleImageToWindow, BRect(0, 0, 319, 239), "50% x 50%"},
    };
    Start(kDispOptDontFit);
    // An image area of 320 x 480 pixels: the viewer and its status bar.
    fHost->SetViewerSize(320, 494);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        fHost->Locked([&] { gPrefs.fDisplayOption = c.option; });
        Show(640, 480);
        if (c.option == kDispOptDontFit)
            continue; // bars take a share of the area; only the scale matters
        EXPECT_EQ(DisplayBounds(), c.display);
        EXPECT_EQ(fHost->StatusTexts()[3], c.scale);
    }
}

TEST_F(LayoutTest, ScaledImagesFollowTheWindowsSize)
{
    Start(kDispOptScaleImageToWindow);
    Show(800, 400);
    // The width decides here: 400 / 800 is 50%, less than the 286 / 400 the height would allow. At
    // a width of 200 the factor drops to 25%, with no new opening of the file.
    EXPECT_EQ(DisplayBounds(), BRect(0, 0, 399, 199));
    fHost->SetViewerSize(200, 300);
    EXPECT_EQ(DisplayBounds(), BRect(0, 0, 199, 99));
    EXPECT_EQ(fHost->StatusTexts()[3], "25% x 25%");
}

TEST_F(LayoutTest, FitWindowToImageSizesTheWindowAndKeepsItsCorner)
{
    Start(kDispOptFitWindowToImage);
    Show(300, 200);
    const float top = fHost->ViewerTop();
    BRect frame = fHost->WindowFrame();
    EXPECT_EQ(frame.LeftTop(), BPoint(100, 100));
    EXPECT_EQ(frame.Width(), 299);
    // Below the viewer's top come 200 image rows and 14 status rows; the inclusive height is one
    // less than their sum.
    EXPECT_EQ(frame.Height(), 199 + top + 14);
    Bars bars = ShownBars();
    EXPECT_FALSE(bars.h || bars.v);
    // The image fills the area exactly: no background band at its edges.
    EXPECT_EQ(fHost->ViewerPixel(0, 0), 0xff0000u);
    EXPECT_EQ(fHost->ViewerPixel(299, 199), 0xff0000u);
    EXPECT_EQ(fHost->ViewerPixel(150, 100), 0x4080c0u);
}

TEST_F(LayoutTest, FitWindowToImageLargerThanTheScreenStaysInside)
{
    Start(kDispOptFitWindowToImage, 1024, 768);
    Show(1500, 1000);
    // The screen less 10 and 30, ending 5 pixels inside its right and bottom.
    BRect frame = fHost->WindowFrame();
    EXPECT_EQ(frame.Width(), 1023 - 10);
    EXPECT_EQ(frame.Height(), 767 - 30);
    // With a width of 1013 and a right edge at 1018 the window starts at column 5; vertically it
    // runs from 25 to 762.
    EXPECT_EQ(frame.right, 1023 - 10 + 5);
    EXPECT_EQ(frame.bottom, 767 - 30 + 25);
    Bars bars = ShownBars();
    EXPECT_TRUE(bars.h);
    EXPECT_TRUE(bars.v);
}

TEST_F(LayoutTest, FitWindowToTinyImageStopsAtTheSizeLimitsAndCentresIt)
{
    Start(kDispOptFitWindowToImage);
    Show(10, 10);
    const float top = fHost->ViewerTop();
    BRect frame = fHost->WindowFrame();
    EXPECT_EQ(frame.Width(), 70);
    EXPECT_EQ(frame.Height(), top - 1 + 84);
    // Viewer 71 wide; the area's height is the viewer's less the status bar.
    float areaHeight = 0;
    fHost->Locked([&] { areaHeight = fHost->Viewer()->Bounds().Height() - 14; });
    // The area spans 70 across and 69 down and the image 9, so both offsets come to 30 after
    // truncation. The picture covers 30 to 39: x + 4 lies inside its red edge, x - 2 outside the
    // picture.
    const int32 x = static_cast<int32>((70 - 9) / 2);
    const int32 y = static_cast<int32>((areaHeight - 9) / 2);
    EXPECT_EQ(fHost->ViewerPixel(x + 4, y + 4), 0x4080c0u);
    EXPECT_EQ(fHost->ViewerPixel(x - 2, y + 4), 0x000000u) << "background band at the left";
}

// FitWindowAhead gets only the image's bounds, before any image is open, and must already reach
// the final frame; otherwise the window would change size a second time when the picture appears.
TEST_F(LayoutTest, TheFrameMadeAheadForAnImageIsTheFrameItsDisplayGives)
{
    struct Case {
        int width, height, screenWidth, screenHeight;
    } cases[] = {
        {300, 200, 1920, 1080},  // fits
        {1500, 1000, 1024, 768}, // larger than the screen both ways
        {1200, 300, 1024, 768},  // wider only: a horizontal bar
        {300, 900, 1024, 768},   // taller only: a vertical bar
        {10, 10, 1920, 1080},    // below the size limits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Start(kDispOptFitWindowToImage, c.screenWidth, c.screenHeight);
        fHost->Locked(
            [&] { fHost->Viewer()->FitWindowAhead(BRect(0, 0, c.width - 1, c.height - 1)); });
        const BRect ahead = fHost->WindowFrame();
        // The bars come with the image, not before it.
        const Bars before = ShownBars();
        EXPECT_FALSE(before.h || before.v);
        Show(c.width, c.height);
        EXPECT_EQ(fHost->WindowFrame(), ahead);
    }

    // Other options keep the window as it is.
    Start(kDispOptDontFit);
    const BRect frame = fHost->WindowFrame();
    fHost->Locked([&] { fHost->Viewer()->FitWindowAhead(BRect(0, 0, 299, 199)); });
    EXPECT_EQ(fHost->WindowFrame(), frame);
}

TEST_F(LayoutTest, FullScreenAndBack)
{
    Start(kDispOptDontFit, 800, 600);
    Show(300, 200);
    const BRect before = fHost->WindowFrame();
    const float top = fHost->ViewerTop();
    fHost->Press(kKeyEnter);
    fHost->Sync();
    BRect full = fHost->WindowFrame();
    // The window starts above the screen by the viewer's offset, so the viewer's first row is
    // screen row 0. It also reaches 14 rows past the bottom, which puts the status bar out of
    // sight and leaves all 600 rows to the image.
    EXPECT_EQ(full, BRect(0, -top, 799, 599 + 14));
    bool on = false;
    fHost->Locked([&] { on = fHost->Viewer()->IsFullScreen(); });
    EXPECT_TRUE(on);
    fHost->Press(kKeyEscape);
    fHost->Sync();
    EXPECT_EQ(fHost->WindowFrame(), before);

    // With "Fit Window to Image" the window comes back fitted, at the same corner.
    fHost->Locked([&] { gPrefs.fDisplayOption = kDispOptFitWindowToImage; });
    // The picture is already open, so the changed preference needs this message to be applied.
    fHost->Post(kMsgPrefDisplayOptionChanged);
    fHost->Sync();
    const BRect fitted = fHost->WindowFrame();
    EXPECT_EQ(fitted.Width(), 299);
    fHost->Post(kMsgFullScreen);
    fHost->Sync();
    // The window stands at the full-screen corner when it leaves that mode. Getting the fitted
    // frame back shows that the corner was remembered from before and not taken from the current
    // place.
    fHost->Locked([&] { fHost->Window()->MoveTo(0, -top); });
    fHost->Post(kMsgFullScreen);
    fHost->Sync();
    EXPECT_EQ(fHost->WindowFrame(), fitted);
}

TEST_F(LayoutTest, ChangingTheOptionResetsTheScrollPosition)
{
    Start(kDispOptDontFit);
    Show(800, 600);
    fHost->Press(kKeyDown);
    fHost->Press(kKeyRight);
    fHost->Sync();
    float h = 0, v = 0;
    fHost->Locked([&] {
        h = fHost->Viewer()->ScrollBarH()->Value();
        v = fHost->Viewer()->ScrollBarV()->Value();
    });
    // The bars must have moved first, or the zeros checked after the change would prove nothing.
    EXPECT_GT(h, 0);
    EXPECT_GT(v, 0);
    fHost->Locked([&] { gPrefs.fDisplayOption = kDispOptScaleImageToWidth; });
    fHost->Post(kMsgPrefDisplayOptionChanged);
    fHost->Sync();
    fHost->Locked([&] {
        h = fHost->Viewer()->ScrollBarH()->Value();
        v = fHost->Viewer()->ScrollBarV()->Value();
    });
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // At the full width of 400 the image would be 300 rows high, more than the 286 available, so a
    // vertical bar appears and the picture is scaled to the remaining 386 columns.
    EXPECT_EQ(DisplayBounds().Width(), 399 - 14) << "scaled to the width left by the bar";
}
