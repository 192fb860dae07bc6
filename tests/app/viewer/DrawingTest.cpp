// What the viewer paints: the image centred with background bands, the part
// the bars select, the comment box over the image, the progress message, and
// the preference changes that repaint at once.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <ScrollBar.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"

using namespace viewer_test;

namespace
{

// Opens generated pictures in a viewer with a fixed image area and compares single painted pixels
// with colours and positions worked out by hand. A test writes its files into the temporary
// folder, opens them through the host, and reaches the viewer and the global preferences inside
// Locked. Changing a preference is only half of a live update: the tests then post the matching
// message and call Sync before they read pixels. Coordinates count from the area's top-left
// corner, so the last pixel is (399, 299) when no scroll bar takes room.
constexpr uint32 kImage = 0x4080c0;
// Colours the outermost ring of pixels, one pixel wide, so that a picture placed one pixel off
// shows at its corners.
constexpr uint32 kBorder = 0xff0000;

class DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHost = std::make_unique<Host>();
        fHost->Locked([&] {
            gPrefs.fEnablePreload = false;
            // Without scaling, a picture keeps its decoded size, so the tests can derive positions
            // straight from the file's dimensions.
            gPrefs.fDisplayOption = kDispOptDontFit;
            // The three channels differ, so a swapped channel order would show as a wrong band
            // colour.
            gPrefs.fColors[kColTargetBackground] = make_color(0x10, 0x20, 0x30);
        });
        // An image area of 400 x 300 pixels.
        fHost->SetViewerSize(400, 314);
    }

    TempFolder fFolder;
    // Declared after fFolder, so it is destroyed first and the viewer is gone before the folder
    // its images come from.
    std::unique_ptr<Host> fHost;
};

} // namespace

TEST_F(DrawingTest, SmallImageIsCentredWithBandsAround)
{
    write_png(fFolder / "a.png", 200, 100, kImage, kBorder);
    fHost->Open(fFolder / "a.png");
    // Centring gives left = (400 - 200) / 2 = 100 and top = (300 - 100) / 2 = 100, so the picture
    // covers x 100 to 299 and y 100 to 199. Each edge is probed on both sides: 99 and 200 are the
    // first rows outside it.
    struct Probe {
        int32 x, y;
        uint32 colour;
        const char* what;
    } probes[] = {
        {100, 100, kBorder, "the image's top-left corner"},
        {299, 199, kBorder, "its bottom-right corner"},
        {200, 150, kImage, "its middle"},
        {99, 150, 0x102030, "the left band"},
        {300, 150, 0x102030, "the right band"},
        {200, 99, 0x102030, "the band above"},
        {200, 200, 0x102030, "the band below"},
        {0, 0, 0x102030, "the area's corner"},
        {399, 299, 0x102030, "the area's far corner"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(fHost->ViewerPixel(p.x, p.y), p.colour) << p.what;
}

TEST_F(DrawingTest, LargeImageShowsThePartTheBarsSelect)
{
    // Columns of known colours: x < 300 one colour, from 300 on another.
    write_png(fFolder / "wide.png", 800, 600, kImage, kBorder);
    fHost->Open(fFolder / "wide.png");
    EXPECT_EQ(fHost->ViewerPixel(0, 0), kBorder) << "the image starts at the area's corner";
    EXPECT_EQ(fHost->ViewerPixel(1, 1), kImage);
    fHost->Locked([&] {
        // 1000 is beyond both ranges, and the bars stop at their ends: 800 - 386 = 414 across and
        // 600 - 287 = 313 down.
        fHost->Viewer()->ScrollBarH()->SetValue(1000);
        fHost->Viewer()->ScrollBarV()->SetValue(1000);
    });
    fHost->Sync();
    float aw = 0, ah = 0;
    fHost->Locked([&] {
        // Bounds are extents, one less than the pixel count: 399 - 14 = 385 is the last visible
        // column and 313 - 27 = 286 the last row. Added to the scroll values they give 414 + 385 =
        // 799 and 313 + 286 = 599, the picture's last pixel.
        aw = fHost->Viewer()->Bounds().Width() - 14;
        ah = fHost->Viewer()->Bounds().Height() - 27;
    });
    EXPECT_EQ(fHost->ViewerPixel(static_cast<int32>(aw), static_cast<int32>(ah)), kBorder)
        << "scrolled to the end, the image's last pixel is at the area's last";
}

TEST_F(DrawingTest, TransparencyShowsTheBackgroundColour)
{
    // 200 x 100: the left half fully transparent (its stored colour lost to
    // black), the right half red at half opacity, over the background
    // 0x102030: 0x80 + 0x10 * 127 / 255 = 0x88, 0x20 * 127 / 255 = 0x10,
    // 0x30 * 127 / 255 = 0x18.
    write_alpha_png(fFolder / "a.png", 200, 100,
                    [](int x, int) { return x < 100 ? 0x00000000u : 0x80800000u; });
    // Compares channel by channel with a tolerance of 2, because blending may round either way.
    // Comparing the packed values would let a small error in red outweigh a large one in blue.
    auto near = [](uint32 got, uint32 want) {
        for (int shift : {0, 8, 16}) {
            int g = static_cast<int>((got >> shift) & 0xff);
            int w = static_cast<int>((want >> shift) & 0xff);
            if (g < w - 2 || g > w + 2)
                return false;
        }
        return true;
    };
    // Both points lie well away from the seam between the halves, so scaling cannot mix the two.
    // Unscaled, the seam is at x = 200 and the points are 50 pixels from it; scaled to the
    // window's width, they are 100 pixels from it.
    struct Case {
        int32 option;
        BPoint clear, half;
    } cases[] = {
        {kDispOptDontFit, BPoint(150, 150), BPoint(250, 150)},
        {kDispOptScaleImageToWindow, BPoint(100, 150), BPoint(300, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fHost->Locked([&] { gPrefs.fDisplayOption = c.option; });
        fHost->Open(fFolder / "a.png");
        const uint32 clear =
            fHost->ViewerPixel(static_cast<int32>(c.clear.x), static_cast<int32>(c.clear.y));
        const uint32 half =
            fHost->ViewerPixel(static_cast<int32>(c.half.x), static_cast<int32>(c.half.y));
        EXPECT_EQ(clear, 0x102030u) << std::hex << clear;
        EXPECT_TRUE(near(half, 0x881018)) << std::hex << half;
    }
}

TEST_F(DrawingTest, ColourChangeRepaintsAtOnce)
{
    write_png(fFolder / "a.png", 200, 100, kImage);
    fHost->Open(fFolder / "a.png");
    // The picture starts at (100, 100), so this point lies in the background band.
    EXPECT_EQ(fHost->ViewerPixel(10, 10), 0x102030u);
    fHost->Locked([&] { gPrefs.fColors[kColTargetBackground] = make_color(0xe0, 0x40, 0x00); });
    // The picture is not opened again, so the new colour can only come from handling this message.
    fHost->Post(kMsgPrefColChanged);
    fHost->Sync();
    EXPECT_EQ(fHost->ViewerPixel(10, 10), 0xe04000u);
    EXPECT_EQ(fHost->ViewerPixel(200, 150), kImage);
}

TEST_F(DrawingTest, ALongCommentStaysInsideTheViewAndEndsWithAnEllipsis)
{
    // Far more lines than the 300 pixels of the area hold.
    write_png(fFolder / "a.png", 400, 300, kImage);
    std::string text;
    // Even at two pixels a line, 200 lines would need 400 pixels, so the text has to be cut
    // whatever the font.
    for (int i = 1; i <= 200; i++)
        text += "Line " + std::to_string(i) + " of a long caption\n";
    write_text(fFolder / "a.txt", text);
    write_text(fFolder / "short.txt", "Short\n");
    write_png(fFolder / "short.png", 400, 300, kImage);
    for (int32 align : {kCmtAlignTop, kCmtAlignBottom}) {
        SCOPED_TRACE(align);
        fHost->Locked([&] {
            gPrefs.fCommentAlign = align;
            gPrefs.fCommentMargin = 5;
        });
        fHost->Open(fFolder / "a.png");
        fHost->Locked([&] {
            TComment* comment = fHost->Viewer()->CurrentImage()->Comment();
            // A failed ASSERT inside a lambda leaves only the lambda, not the test; here it
            // protects the use of the pointer on the next line.
            ASSERT_NE(comment->Image(), nullptr);
            const BRect box = comment->Image()->Bounds();
            // Inside the area of 300 pixels, within its margins.
            EXPECT_LE(box.Height() + 1, 300 - 2 * 5) << "the box grows out of the view";
            EXPECT_GT(box.Height(), 200) << "the box still uses the room there is";
            EXPECT_TRUE(comment->IsCut());
        });
        fHost->Open(fFolder / "short.png");
        // The counterpart with the same preferences: a comment that fits must not be reported as
        // cut.
        fHost->Locked([&] { EXPECT_FALSE(fHost->Viewer()->CurrentImage()->Comment()->IsCut()); });
    }
}

TEST_F(DrawingTest, CommentBoxIsDrawnOverTheImageAndFollowsItsPreferences)
{
    write_png(fFolder / "a.png", 400, 300, kImage);
    write_text(fFolder / "a.txt", "A caption\r\n");
    fHost->Locked([&] {
        gPrefs.fCommentAlign = kCmtAlignBottom;
        gPrefs.fCommentMargin = 5;
        // Full opacity lets the box be checked for an exact colour, with nothing of the picture
        // mixed in.
        gPrefs.fColors[kColTargetCommentBackground] = make_color(0, 0, 0, 255);
    });
    fHost->Open(fFolder / "a.png");
    BRect box;
    fHost->Locked([&] {
        TComment* comment = fHost->Viewer()->CurrentImage()->Comment();
        ASSERT_NE(comment->Image(), nullptr);
        // The line end that closes the file is not part of the comment's text.
        EXPECT_EQ(comment->Text(), "A caption");
        box = comment->Image()->Bounds();
        // The bitmap's bounds start at its own origin; CommentPoint supplies the place in the
        // viewer, so the box can be compared with painted pixels.
        box.OffsetTo(fHost->Viewer()->CommentPoint(box));
    });
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 299 - 5) << "at the bottom of the area, clear of the status bar";
    // One pixel in from the corner is still padding, so no letter can cover the probe.
    const int32 insideX = static_cast<int32>(box.left) + 1;
    const int32 insideY = static_cast<int32>(box.top) + 1;
    EXPECT_EQ(fHost->ViewerPixel(insideX, insideY), 0x000000u) << "the opaque box colour";
    EXPECT_EQ(fHost->ViewerPixel(insideX, static_cast<int32>(box.top) - 2), kImage);

    // Aligned to the top, the box moves at once.
    fHost->Locked([&] { gPrefs.fCommentAlign = kCmtAlignTop; });
    fHost->Post(kMsgPrefCommentAlignChanged);
    fHost->Sync();
    // With a margin of 5 the box now starts at (5, 5), so (6, 6) is one pixel inside it.
    EXPECT_EQ(fHost->ViewerPixel(6, 6), 0x000000u);
    // The old place must show the picture again; drawing the box anew without repainting there
    // would leave two.
    EXPECT_EQ(fHost->ViewerPixel(insideX, insideY), kImage);

    // Turned off, the comment goes from the current image at once.
    fHost->Locked([&] { gPrefs.fEnableComment = false; });
    fHost->Post(kMsgPrefEnableCommentChanged);
    fHost->Sync();
    EXPECT_EQ(fHost->ViewerPixel(6, 6), kImage);
    // The comment object stays with the image; just its bitmap is gone, so callers must test
    // Image() and not Comment().
    fHost->Locked([&] { EXPECT_EQ(fHost->Viewer()->CurrentImage()->Comment()->Image(), nullptr); });
}

TEST_F(DrawingTest, AFileThatDoesNotDecodeIsNamedOverThePreviousImage)
{
    write_png(fFolder / "a.png", 400, 300, kImage);
    // The name promises a PNG but the content is text, so the failure comes from decoding.
    write_text(fFolder / "b.png", "not really a picture");
    fHost->Open(fFolder / "a.png");
    fHost->Open(fFolder / "b.png");
    fHost->Locked([&] {
        // Not the progress message, which would stay for ever.
        TComment* comment = fHost->Viewer()->CurrentImage()->Comment();
        EXPECT_NE(comment->Text(), "Just a moment...");
        EXPECT_NE(comment->Text().find("b.png"), std::string::npos) << comment->Text();
        EXPECT_NE(comment->Image(), nullptr);
    });
    // The title keeps naming the picture that is still shown, while the message names the file
    // that failed.
    EXPECT_EQ(fHost->Title(), "a.png - Morvalen");
}

// With a comment or progress box shown, the picture goes through an
// off-screen buffer and only the invalid part is redrawn: putting up the
// progress box leaves the rest as it was, and the translucent box shows the
// same pixels beneath; over a scrolled picture, and over the bands beside a
// small one.
TEST_F(DrawingTest, AProgressBoxLeavesTheRestInPlaceAndShowsWhatLiesBeneath)
{
    struct Case {
        const char* name;
        int width, height;
        float scrollX, scrollY;
        int32 barsWidth, barsHeight; // what the bars take from the viewer
    } cases[] = {
        {"big.png", 900, 700, 123, 77, 14, 27},
        {"small.png", 120, 60, 0, 0, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_noise_png(fFolder / c.name, c.width, c.height);
        fHost->Open(fFolder / c.name);
        fHost->Locked([&] {
            fHost->Viewer()->ScrollBarH()->SetValue(c.scrollX);
            fHost->Viewer()->ScrollBarV()->SetValue(c.scrollY);
        });
        fHost->Sync();
        int32 aw = 0, ah = 0;
        fHost->Locked([&] {
            aw = static_cast<int32>(fHost->Viewer()->Bounds().Width()) - c.barsWidth;
            ah = static_cast<int32>(fHost->Viewer()->Bounds().Height()) - c.barsHeight;
        });
        // aw and ah are the last column and row, so a row holds aw + 1 pixels: 386 x 287 for the
        // big picture. Pixel (x, y) is at y * (aw + 1) + x, as in the later lookups.
        std::vector<uint32> before(static_cast<size_t>(aw + 1) * (ah + 1));
        for (int32 y = 0; y <= ah; y++)
            for (int32 x = 0; x <= aw; x++)
                before[y * (aw + 1) + x] = fHost->ViewerPixel(x, y);

        BRect box;
        rgb_color boxColour{};
        fHost->Locked([&] {
            fHost->Viewer()->DrawProgressString();
            TComment* comment = fHost->Viewer()->CurrentImage()->Comment();
            ASSERT_NE(comment->Image(), nullptr);
            box = comment->Image()->Bounds();
            box.OffsetTo(fHost->Viewer()->CommentPoint(box));
            boxColour = gPrefs.fColors[kColTargetCommentBackground];
        });
        fHost->Sync();
        // With an opaque box the expected colour would not depend on the pixels beneath, and the
        // blend check would prove nothing.
        ASSERT_LT(boxColour.alpha, 255) << "the test needs the default translucent box";
        int32 changedOutside = 0;
        for (int32 y = 0; y <= ah; y++) {
            for (int32 x = 0; x <= aw; x++) {
                // Contains counts the edges as inside, so the box's own border pixels are not
                // taken for changes.
                if (!box.Contains(BPoint(x, y)) &&
                    fHost->ViewerPixel(x, y) != before[y * (aw + 1) + x])
                    changedOutside++;
            }
        }
        EXPECT_EQ(changedOutside, 0);
        // Corners inside the box's padding: the box colour over the same
        // pixels.
        const float a = boxColour.alpha / 255.0f;
        const uint8 channels[3] = {boxColour.red, boxColour.green, boxColour.blue};
        const BPoint corners[] = {box.LeftTop() + BPoint(1, 1), box.RightBottom() - BPoint(1, 1)};
        for (BPoint corner : corners) {
            const int32 cx = static_cast<int32>(corner.x);
            const int32 cy = static_cast<int32>(corner.y);
            const uint32 under = before[cy * (aw + 1) + cx];
            const uint32 seen = fHost->ViewerPixel(cx, cy);
            for (int32 k = 0; k < 3; k++) {
                const int32 shift = 16 - 8 * k;
                // Weighs the box colour by its opacity and the earlier pixel by the rest. For
                // example, with alpha 128, a box channel of 0 over 200 gives 200 * (1 - 0.502),
                // about 99.6. The shift runs 16, 8, 0 to match red, green, blue.
                const float expected = channels[k] * a + ((under >> shift) & 0xff) * (1 - a);
                EXPECT_NEAR(static_cast<float>((seen >> shift) & 0xff), expected, 2.5f)
                    << "channel " << k << " at " << cx << ", " << cy << std::hex << ": under "
                    << under << ", seen " << seen;
            }
        }
    }
}
