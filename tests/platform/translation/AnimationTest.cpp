// Animations: the frames a reader composes for GIF, APNG and WebP files made
// by the test (disposal, transparency, blending), their durations and play
// counts, the still picture the roster translates and says is animated, and
// damaged files.
#include "TestImages.h"

#include <AnimationReader.h>
#include <BitmapStream.h>
#include <Message.h>
#include <TranslatorRoster.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FixtureFiles.h"

namespace
{

using fixture::Animation;
using fixture::AnimationFrame;
using fixture::Disposal;

// A canvas drawn with one letter a pixel: R, G, B, W for opaque red, green,
// blue and white, '.' for transparent.
using Drawing = std::vector<std::string>;

uint32 colour_of(char c)
{
    switch (c) {
    case 'R':
        return 0xFFFF0000;
    case 'G':
        return 0xFF00FF00;
    case 'B':
        return 0xFF0000FF;
    case 'W':
        return 0xFFFFFFFF;
    default:
        return 0;
    }
}

// A frame covering the whole canvas, as drawn.
AnimationFrame drawn_frame(const Drawing& drawing, int delay)
{
    AnimationFrame frame;
    frame.width = int(drawing[0].size());
    frame.height = int(drawing.size());
    frame.delay = delay;
    for (const std::string& row : drawing) {
        for (char c : row)
            frame.pixels.push_back(colour_of(c));
    }
    return frame;
}

// The colour (0xAARRGGBB) of a picture's first pixel.
uint32 first_colour(const test::Image& image)
{
    const uint8* p = image.At(0, 0);
    return uint32(p[3]) << 24 | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
}

// What a decoded frame looks like in letters ('?' for any other colour).
Drawing drawing_of(const BBitmap& bitmap)
{
    const test::Image image = test::image_of(bitmap);
    Drawing drawing;
    for (uint32 y = 0; y < image.height; y++) {
        std::string row;
        for (uint32 x = 0; x < image.width; x++) {
            const uint8* p = image.At(x, y);
            const uint32 argb = uint32(p[3]) << 24 | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
            char c = '?';
            if (p[3] == 0)
                c = '.';
            for (char letter : {'R', 'G', 'B', 'W'}) {
                if (argb == colour_of(letter))
                    c = letter;
            }
            row.push_back(c);
        }
        drawing.push_back(row);
    }
    return drawing;
}

// The canvases of the composition fixture, frame by frame: a red canvas; a
// green square taken off again (to transparent); a blue square with a hole,
// put back to what was before it; a white square.
const Drawing kComposed[] = {
    {"RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR"},
    {"RRRRRR", "RGGRRR", "RGGRRR", "RRRRRR"},
    {"RRRRBR", "R..BBR", "R..RRR", "RRRRRR"},
    {"RRRRRR", "R..RRR", "WW.RRR", "WWRRRR"},
};
constexpr int kDelays[] = {100, 200, 300, 400};

// The same as frames of their own rectangles, with their disposal.
Animation composition_fixture(int loops)
{
    Animation animation;
    animation.width = 6;
    animation.height = 4;
    animation.loops = loops;
    animation.frames.push_back(fixture::solid_frame(0, 0, 6, 4, 0xFFFF0000, kDelays[0]));
    animation.frames.push_back(
        fixture::solid_frame(1, 1, 2, 2, 0xFF00FF00, kDelays[1], Disposal::kBackground));
    AnimationFrame blue =
        fixture::solid_frame(3, 0, 2, 2, 0xFF0000FF, kDelays[2], Disposal::kPrevious);
    blue.pixels[0] = 0; // a hole: the red below shows
    blue.blendOver = true;
    animation.frames.push_back(blue);
    animation.frames.push_back(fixture::solid_frame(0, 2, 2, 2, 0xFFFFFFFF, kDelays[3]));
    return animation;
}

// WebP stores whole canvases: the encoder works out the rectangles.
Animation composed_webp_fixture(int loops)
{
    Animation animation;
    animation.width = 6;
    animation.height = 4;
    animation.loops = loops;
    for (size_t i = 0; i < std::size(kComposed); i++)
        animation.frames.push_back(drawn_frame(kComposed[i], kDelays[i]));
    return animation;
}

// A reader of its own copy of the bytes.
struct Reader {
    test::Bytes bytes;
    BTranslatorRoster roster;
    std::unique_ptr<BMemoryIO> source;
    translator_info info = {};
    std::unique_ptr<BAnimationReader> reader;

    explicit Reader(test::Bytes file) : bytes(std::move(file))
    {
        roster.AddTranslators();
        source = std::make_unique<BMemoryIO>(static_cast<const void*>(bytes.data()), bytes.size());
        if (roster.Identify(source.get(), nullptr, &info) == B_OK)
            reader = std::make_unique<BAnimationReader>(&roster, source.get(), info);
    }

    status_t InitCheck() const { return reader != nullptr ? reader->InitCheck() : B_ERROR; }

    struct Frame {
        status_t status = B_ERROR;
        Drawing drawing;
        bigtime_t duration = 0;
        int32 index = -1;
    };
    Frame Next()
    {
        Frame frame;
        BBitmap* bitmap = nullptr;
        frame.status = reader->NextFrame(&bitmap, &frame.duration, &frame.index);
        if (bitmap != nullptr) {
            EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
            frame.drawing = drawing_of(*bitmap);
            delete bitmap;
        }
        return frame;
    }
};

struct FormatCase {
    const char* label;
    std::function<test::Bytes(int loops)> make;
    int storedLoops;  // what the file stores
    uint32 playCount; // how many times that plays
};

const FormatCase kFormats[] = {
    {"Gif", [](int loops) { return fixture::gif_animation(composition_fixture(loops)); }, 2, 3},
    {"GifWithoutLooping",
     [](int loops) { return fixture::gif_animation(composition_fixture(loops)); }, -1, 1},
    {"GifForever", [](int loops) { return fixture::gif_animation(composition_fixture(loops)); }, 0,
     0},
    {"Apng", [](int loops) { return fixture::apng_animation(composition_fixture(loops)); }, 2, 2},
    {"ApngForever", [](int loops) { return fixture::apng_animation(composition_fixture(loops)); },
     0, 0},
    {"WebP", [](int loops) { return fixture::webp_animation(composed_webp_fixture(loops)); }, 3, 3},
};

class FormatTest : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST_P(FormatTest, FramesAreComposedInOrderAndThePlayStartsAgainAfterTheLast)
{
    const FormatCase& format = GetParam();
    Reader reader(format.make(format.storedLoops));
    ASSERT_EQ(reader.InitCheck(), B_OK);
    EXPECT_EQ(reader.reader->PlayCount(), format.playCount);
    EXPECT_TRUE(reader.reader->StillIsFirstFrame());
    for (int play = 0; play < 2; play++) {
        for (int32 i = 0; i < 4; i++) {
            SCOPED_TRACE("play " + std::to_string(play) + ", frame " + std::to_string(i));
            Reader::Frame frame = reader.Next();
            ASSERT_EQ(frame.status, B_OK);
            EXPECT_EQ(frame.index, i);
            EXPECT_EQ(frame.drawing, kComposed[i]);
            EXPECT_EQ(frame.duration, bigtime_t(kDelays[i]) * 1000);
        }
        EXPECT_EQ(reader.reader->CountFrames(), play == 0 ? -1 : 4);
    }
}

TEST_P(FormatTest, TheStillPictureIsTheFirstFrameAndIsSaidToBeAnimated)
{
    const FormatCase& format = GetParam();
    const test::Bytes bytes = format.make(format.storedLoops);
    BTranslatorRoster roster;
    roster.AddTranslators();
    BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
    translator_info info = {};
    ASSERT_EQ(roster.Identify(&source, nullptr, &info), B_OK);
    BBitmapStream stream;
    BMessage extension;
    ASSERT_EQ(roster.Translate(&source, &info, &extension, &stream, B_TRANSLATOR_BITMAP), B_OK);
    EXPECT_TRUE(extension.GetBool(B_TRANSLATOR_EXT_ANIMATED, false));
    BBitmap* bitmap = nullptr;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    EXPECT_EQ(drawing_of(*bitmap), kComposed[0]);
    delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(Animation, FormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(AnimationTest, ShortGifDelaysShowForATenthOfASecond)
{
    // Stored in hundredths: 0 and 1 are shown as 10, 2 as it is.
    const struct {
        int delay; // ms as written (whole hundredths)
        bigtime_t shown;
    } kCases[] = {{0, 100000}, {10, 100000}, {20, 20000}, {1000, 1000000}};
    Animation animation;
    animation.width = 2;
    animation.height = 1;
    uint32 colour = 0xFF102030;
    for (const auto& c : kCases) {
        animation.frames.push_back(fixture::solid_frame(0, 0, 2, 1, colour, c.delay));
        colour += 0x00203040;
    }
    Reader reader(fixture::gif_animation(animation));
    ASSERT_EQ(reader.InitCheck(), B_OK);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.delay);
        bigtime_t duration = 0;
        ASSERT_EQ(reader.reader->NextFrame(nullptr, &duration), B_OK);
        EXPECT_EQ(duration, c.shown);
    }
}

TEST(AnimationTest, ApngBlendsOverTheCanvasAndMayLeaveItsDefaultImageOut)
{
    // The default image (white) is the still picture only; the animation
    // is a red frame and a half-transparent green one put over it.
    Animation animation;
    animation.width = 2;
    animation.height = 1;
    animation.frames.push_back(fixture::solid_frame(0, 0, 2, 1, 0xFFFF0000, 50));
    AnimationFrame green = fixture::solid_frame(1, 0, 1, 1, 0x8000FF00, 50);
    green.blendOver = true;
    animation.frames.push_back(green);
    const AnimationFrame still = fixture::solid_frame(0, 0, 2, 1, 0xFFFFFFFF, 0);
    const test::Bytes bytes = fixture::apng_animation(animation, &still);

    test::Decoded decoded = test::decode(bytes);
    ASSERT_EQ(decoded.translated, B_OK);
    EXPECT_EQ(drawing_of(*decoded.bitmap), Drawing{"WW"});

    Reader reader(bytes);
    ASSERT_EQ(reader.InitCheck(), B_OK);
    EXPECT_FALSE(reader.reader->StillIsFirstFrame());
    EXPECT_EQ(reader.Next().drawing, Drawing{"RR"});
    BBitmap* bitmap = nullptr;
    ASSERT_EQ(reader.reader->NextFrame(&bitmap, nullptr), B_OK);
    const test::Image blended = test::image_of(*bitmap);
    delete bitmap;
    const uint8* p = blended.At(1, 0);
    EXPECT_NEAR(p[0], 127, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(AnimationTest, StillPicturesHaveNoFramesToPlay)
{
    Animation one;
    one.width = 3;
    one.height = 2;
    one.frames.push_back(fixture::solid_frame(0, 0, 3, 2, 0xFF00FF00, 100));
    const test::Image picture = test::make_picture(8, 8, false);
    const struct {
        const char* label;
        test::Bytes bytes;
    } kCases[] = {
        {"one-frame GIF", fixture::gif_animation(one)},
        {"PNG", test::encode_png(picture, test::PngKind::kRGB8)},
        {"WebP", test::encode_webp(picture, true)},
        {"JPEG", test::encode_jpeg(picture, test::JpegKind::kBaseline)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        Reader reader(c.bytes);
        ASSERT_NE(reader.reader, nullptr);
        EXPECT_EQ(reader.InitCheck(), B_NO_TRANSLATOR);
        BTranslatorRoster roster;
        roster.AddTranslators();
        BMemoryIO source(static_cast<const void*>(c.bytes.data()), c.bytes.size());
        BBitmapStream stream;
        BMessage extension;
        ASSERT_EQ(roster.Translate(&source, nullptr, &extension, &stream, B_TRANSLATOR_BITMAP),
                  B_OK);
        EXPECT_FALSE(extension.HasBool(B_TRANSLATOR_EXT_ANIMATED));
    }
}

TEST(AnimationTest, DamagedAnimationsEndTheirPlayOrFailWithoutHarm)
{
    const test::Bytes sources[] = {
        fixture::gif_animation(composition_fixture(0)),
        fixture::apng_animation(composition_fixture(0)),
        fixture::webp_animation(composed_webp_fixture(0)),
    };
    for (const test::Bytes& whole : sources) {
        for (size_t cut = 8; cut < whole.size(); cut += 3) {
            SCOPED_TRACE(cut);
            const test::Bytes bytes(whole.begin(), whole.begin() + long(cut));
            Reader reader(bytes);
            if (reader.InitCheck() != B_OK)
                continue;
            // Frames come, or an error; the play never runs past the frames
            // the file holds.
            for (int i = 0; i < 10; i++) {
                Reader::Frame frame = reader.Next();
                if (frame.status != B_OK)
                    break;
                EXPECT_LT(frame.index, 4);
            }
        }
    }
    // A frame placed outside the canvas ends the play before it.
    Animation outside = composition_fixture(0);
    outside.frames[2].x = 5;
    Reader reader(fixture::apng_animation(outside));
    ASSERT_EQ(reader.InitCheck(), B_OK);
    EXPECT_EQ(reader.Next().index, 0);
    EXPECT_EQ(reader.Next().index, 1);
    EXPECT_EQ(reader.Next().index, 0);
    EXPECT_EQ(reader.reader->CountFrames(), 2);
}

TEST(AnimationTest, FramesAreInTheScreensColoursAsTheStillPictureIs)
{
    // With a screen profile, the still picture (sRGB, as every GIF is) is
    // converted to it; the first frame from a reader is converted alike.
    const test::Bytes bytes = fixture::gif_animation(composition_fixture(0));
    const std::vector<uint8> monitor = fixture::monitor_profile();
    BTranslatorRoster roster;
    roster.AddTranslators();
    roster.SetScreenProfile(monitor.data(), monitor.size());
    BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
    translator_info info = {};
    ASSERT_EQ(roster.Identify(&source, nullptr, &info), B_OK);
    BBitmapStream stream;
    ASSERT_EQ(roster.Translate(&source, &info, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);
    BBitmap* still = nullptr;
    ASSERT_EQ(stream.DetachBitmap(&still), B_OK);
    const test::Image stillImage = test::image_of(*still);
    delete still;

    BAnimationReader reader(&roster, &source, info);
    ASSERT_EQ(reader.InitCheck(), B_OK);
    BBitmap* first = nullptr;
    ASSERT_EQ(reader.NextFrame(&first, nullptr), B_OK);
    const test::Image firstImage = test::image_of(*first);
    delete first;
    // Red, converted: no longer pure red, and the same as the still.
    EXPECT_NE(first_colour(firstImage), 0xFFFF0000u);
    EXPECT_EQ(test::compare(stillImage, firstImage).largest, 0);
}
