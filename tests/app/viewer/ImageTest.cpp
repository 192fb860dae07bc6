// TImage: decoding (in the screen's colours), the display size of each
// display option, and when the display bitmap is rebuilt.
#include <gtest/gtest.h>

#include <cmath>

#include <Bitmap.h>
#include <TranslatorRoster.h>
#include <headless/HeadlessDisplay.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"
#include "app/VPMorvalenView.h"
#include "tests/support/FixtureFiles.h"

using namespace viewer_test;

namespace
{

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fScreen = &display::headless::Install();
        gPrefs = TPrefs();
        fRoster.AddTranslators();
    }

    // Decodes a fresh PNG of width x height pixels.
    std::unique_ptr<TImage> Make(int width, int height)
    {
        std::string path =
            fFolder / ("i" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        write_png(path, width, height, 0x336699);
        translator_info info = {};
        EXPECT_TRUE(TImageList::IsImage(path, &fRoster, &info));
        return std::make_unique<TImage>(path, &fRoster, info);
    }

    display::headless::HeadlessBackend* fScreen = nullptr;
    TempFolder fFolder;
    BTranslatorRoster fRoster;
};

struct ResizeCase {
    int32 option;
    int width, height; // pixels of the decoded image
    float areaWidth, areaHeight;
    float expectedWidth, expectedHeight; // extents of the display bitmap
};

} // namespace

TEST_F(ImageTest, DecodesAndKeepsPathKindAndNoPositionYet)
{
    auto image = Make(640, 480);
    ASSERT_EQ(image->InitCheck(), B_OK);
    EXPECT_EQ(image->FileName(), fFolder / "i640x480.png");
    EXPECT_FALSE(image->Kind().empty());
    EXPECT_EQ(image->Index(), kNoImageIndex);
    ASSERT_NE(image->OrgImage(), nullptr);
    EXPECT_EQ(image->OrgImage()->Bounds(), BRect(0, 0, 639, 479));
    EXPECT_EQ(image->Image(), nullptr) << "the display bitmap is made by the first Resize";
}

// The colours the display publishes for the screen when a picture is decoded
// are the ones it is decoded for, with the same roster as the desktop changes
// them: a monitor's profile, then none (sRGB, the pixels as stored), then
// another one.
TEST_F(ImageTest, DecodesForTheScreensProfileAsTheDisplayPublishesItThen)
{
    const std::vector<uint8> monitor = fixture::monitor_profile();
    const std::vector<uint8> wide = fixture::wide_gamut_profile();
    const auto forMonitor = fixture::transicc_colours({}, monitor, {{0x33, 0x66, 0x99}});
    const auto forWide = fixture::transicc_colours({}, wide, {{0x33, 0x66, 0x99}});
    ASSERT_EQ(forMonitor.size(), 1u) << "transicc (liblcms2-utils) must be installed";
    ASSERT_EQ(forWide.size(), 1u);
    auto shown = [&] {
        use_screen_colours(&fRoster);
        auto image = Make(8, 8);
        EXPECT_EQ(image->InitCheck(), B_OK);
        const uint8* p = static_cast<const uint8*>(image->OrgImage()->Bits());
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    auto expect_near = [](std::array<int, 3> got, const std::array<double, 3>& want) {
        for (int channel = 0; channel < 3; channel++)
            EXPECT_NEAR(got[channel], want[channel], 1.5) << "channel " << channel;
    };

    fScreen->SetScreenProfile(monitor);
    expect_near(shown(), forMonitor[0]);
    fScreen->SetScreenProfile({});
    EXPECT_EQ(shown(), (std::array<int, 3>{0x33, 0x66, 0x99}));
    fScreen->SetScreenProfile(wide);
    expect_near(shown(), forWide[0]);
}

TEST_F(ImageTest, FileThatNoTranslatorAcceptsGivesFailedImage)
{
    const std::string path = fFolder / "notes.png";
    write_text(path, "plain text, whatever the name says");
    translator_info info = {};
    EXPECT_FALSE(TImageList::IsImage(path, &fRoster, &info));
    TImage image(path, &fRoster, info);
    EXPECT_NE(image.InitCheck(), B_OK);
    EXPECT_TRUE(image.FileName().empty());
    EXPECT_TRUE(image.Kind().empty());
    EXPECT_EQ(image.OrgImage(), nullptr);
    EXPECT_EQ(image.Image(), nullptr);
}

TEST_F(ImageTest, DisplaySizeFollowsTheDisplayOption)
{
    const ResizeCase cases[] = {
        {kDispOptDontFit, 640, 480, 100, 50, 639, 479},
        {kDispOptFitWindowToImage, 640, 480, 2000, 2000, 639, 479},
        {kDispOptFitImageToWindow, 640, 480, 300, 100, 300, 100},
        // sx = sy: the factor sx.
        {kDispOptScaleImageToWindow, 401, 201, 200, 100, 200, 100},
        {kDispOptScaleImageToWindow, 640, 480, 319, 479, 319, 479.0f * 319 / 639},
        // H·s > height: room for a vertical bar, s = (400 - 14) / 199.
        {kDispOptScaleImageToWidth, 200, 400, 400, 300, 386, 399.0f * 386 / 199},
        {kDispOptScaleImageToWidth, 400, 200, 199, 300, 199, 199.0f * 199 / 399},
        {kDispOptScaleImageToHeight, 400, 200, 300, 400, 399.0f * 386 / 199, 386},
        {kDispOptScaleImageToHeight, 200, 400, 300, 199, 199.0f * 199 / 399, 199},
        {kDispOptCount, 640, 480, 300, 100, 0, 0},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "option " << c.option << ", " << c.width << " x " << c.height << " in ("
                     << c.areaWidth << ", " << c.areaHeight << ")");
        gPrefs.fDisplayOption = c.option;
        auto image = Make(c.width, c.height);
        image->Resize(c.areaWidth, c.areaHeight);
        ASSERT_NE(image->Image(), nullptr);
        // Fractional extents are cut to whole pixels.
        EXPECT_EQ(image->Image()->Bounds().Width(), std::floor(c.expectedWidth));
        EXPECT_EQ(image->Image()->Bounds().Height(), std::floor(c.expectedHeight));
    }
}

TEST_F(ImageTest, DisplayBitmapIsScaledFromTheDecodedOne)
{
    gPrefs.fDisplayOption = kDispOptFitImageToWindow;
    auto image = Make(40, 20);
    image->Resize(19, 9);
    ASSERT_NE(image->Image(), nullptr);
    const uint8* pixel = static_cast<const uint8*>(image->Image()->Bits()) +
                         5 * image->Image()->BytesPerRow() + 10 * 4;
    EXPECT_EQ(pixel[0], 0x99); // B
    EXPECT_EQ(pixel[1], 0x66); // G
    EXPECT_EQ(pixel[2], 0x33); // R
}

namespace
{

// What a Resize did to the display bitmap: a display bitmap of its own is
// marked in its first pixel, so that a rebuild or redraw shows; one that is the
// decoded bitmap shows a rebuild by ceasing to be it.
class DisplayWatch
{
public:
    explicit DisplayWatch(TImage* image)
        : fImage(image), fShared(image->Image() == image->OrgImage())
    {
        if (!fShared)
            static_cast<uint8*>(image->Image()->Bits())[0] = 0x5a;
    }

    bool Rebuilt() const
    {
        if (fShared)
            return fImage->Image() != fImage->OrgImage();
        return fImage->Image() == fImage->OrgImage() ||
               static_cast<uint8*>(fImage->Image()->Bits())[0] != 0x5a;
    }

private:
    TImage* fImage;
    bool fShared;
};

} // namespace

TEST_F(ImageTest, DisplayBitmapIsRebuiltOnlyWhenItsSizeChanges)
{
    struct Step {
        int32 option;
        float width, height;
        bool rebuilt;
        const char* why;
    } steps[] = {
        {kDispOptDontFit, 400, 300, false, "the same area"},
        {kDispOptDontFit, 100, 50, false, "option 0 ignores the area"},
        {kDispOptFitWindowToImage, 100, 50, false, "options 0 and 1 give the same size"},
        {kDispOptFitImageToWindow, 100, 50, true, "another size"},
        {kDispOptFitImageToWindow, 100, 50, false, "the same area again"},
        {kDispOptScaleImageToWidth, 399, 300, true, "a fractional size"},
        {kDispOptScaleImageToWidth, 399, 300, false, "the same fractional size"},
        {kDispOptDontFit, 10, 10, true, "back to the decoded size"},
    };
    gPrefs.fDisplayOption = kDispOptDontFit;
    auto image = Make(64, 32);
    image->Resize(400, 300);
    EXPECT_EQ(image->Image(), image->OrgImage()) << "unscaled, the decoded pixels are shown";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        DisplayWatch watch(image.get());
        gPrefs.fDisplayOption = step.option;
        image->Resize(step.width, step.height);
        EXPECT_EQ(watch.Rebuilt(), step.rebuilt);
    }
}
