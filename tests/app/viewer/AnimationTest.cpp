// Animations in the viewer: the frames follow their delays on a clock the
// test moves, the plays end after the file's loop count, the frames are
// scaled as the first one in the scaling options, the status bar stays the
// first frame's, and stepping away stops the animation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <OS.h>
#include <SystemTimeControl.h>

#include "ViewerTestSupport.h"
#include "app/Animation.h"
#include "app/Common.h"
#include "app/Image.h"
#include "tests/support/FixtureFiles.h"

using namespace viewer_test;

namespace
{

// Long delays: the clock the test moves runs on with the real one, and a
// slow run must never reach a frame's end by itself. The margin is longer
// than any test may take.
constexpr int kSecond = 1000; // ms
constexpr bigtime_t kMargin = 60000000;
constexpr uint32 kRed = 0xFF0000;
constexpr uint32 kGreen = 0x00FF00;
constexpr uint32 kBlue = 0x0000FF;
constexpr uint32 kColours[] = {kRed, kGreen, kBlue};
constexpr int kDelays[] = {300 * kSecond, 200 * kSecond, 100 * kSecond};

// Three frames of one colour each, 120 x 80.
fixture::Animation three_colours(int loops)
{
    fixture::Animation animation;
    animation.width = 120;
    animation.height = 80;
    animation.loops = loops;
    for (int i = 0; i < 3; i++)
        animation.frames.push_back(
            fixture::solid_frame(0, 0, 120, 80, 0xFF000000 | kColours[i], kDelays[i]));
    return animation;
}

struct Format {
    const char* label;
    const char* file;
    std::function<std::vector<uint8>(const fixture::Animation&)> write;
    int loopsForTwoPlays; // what the file stores to be played twice
};

const Format kFormats[] = {
    {"Gif", "moving.gif", [](const auto& a) { return fixture::gif_animation(a); }, 1},
    {"Apng", "moving.png", [](const auto& a) { return fixture::apng_animation(a); }, 2},
    {"WebP", "moving.webp", [](const auto& a) { return fixture::webp_animation(a); }, 2},
};

class AnimationTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        fHost = std::make_unique<Host>();
        fHost->Locked([] {
            gPrefs.fEnablePreload = true;
            gPrefs.fDisplayOption = kDispOptDontFit;
        });
        // The area is the picture's size: it fills it.
        fHost->SetViewerSize(120, 94);
    }

    void TearDown() override
    {
        fHost.reset();
        set_system_time_offset(0);
    }

    std::string Write(const fixture::Animation& animation)
    {
        const std::string path = fFolder / GetParam().file;
        EXPECT_TRUE(fixture::write_file(path, GetParam().write(animation)));
        return path;
    }

    void Advance(bigtime_t microseconds)
    {
        set_system_time_offset(system_time_offset() + microseconds);
    }

    // The position of the frame shown, -1 without an animation.
    int32 FrameShown()
    {
        int32 index = -1;
        fHost->Locked([&] {
            if (TAnimation* animation = fHost->Viewer()->Animation())
                index = animation->FrameIndex();
        });
        return index;
    }

    // Whether the current image is the file of that name (window locked).
    bool IsCurrent(const std::string& leaf)
    {
        const TImage* image = fHost->Viewer()->CurrentImage();
        return image != nullptr && image->FileName() == fFolder / leaf;
    }

    // Waits until the frame shows and is drawn; its colour at the middle.
    uint32 WaitForFrame(int32 index)
    {
        EXPECT_TRUE(fHost->WaitFor([&] {
            TAnimation* animation = fHost->Viewer()->Animation();
            return animation != nullptr && animation->FrameIndex() == index;
        })) << "frame "
            << index;
        fHost->Sync();
        return fHost->ViewerPixel(60, 40);
    }

    TempFolder fFolder;
    std::unique_ptr<Host> fHost;
};

} // namespace

TEST_P(AnimationTest, FramesFollowTheirDelaysAndThePlaysEndOnTheLastFrame)
{
    fHost->Open(Write(three_colours(GetParam().loopsForTwoPlays)));
    EXPECT_EQ(fHost->ViewerPixel(60, 40), kRed);
    ASSERT_EQ(FrameShown(), 0);

    for (int play = 0; play < 2; play++) {
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE("play " + std::to_string(play) + ", frame " + std::to_string(i));
            const int32 next = (i + 1) % 3;
            const bigtime_t delay = bigtime_t(kDelays[i]) * 1000;
            // Short of the frame's delay, it stays.
            Advance(delay - kMargin);
            fHost->Sync();
            EXPECT_EQ(FrameShown(), i);
            EXPECT_EQ(fHost->ViewerPixel(60, 40), kColours[i]);
            if (play == 1 && i == 2)
                break;
            Advance(kMargin);
            EXPECT_EQ(WaitForFrame(next), kColours[next]);
        }
    }
    // The second play was the last: the last frame stays.
    Advance(bigtime_t(kDelays[2]) * 1000 + kMargin);
    ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->Animation()->IsFinished(); }));
    fHost->Sync();
    EXPECT_EQ(FrameShown(), 2);
    EXPECT_EQ(fHost->ViewerPixel(60, 40), kBlue);
    fHost->Locked([&] { EXPECT_EQ(fHost->Viewer()->Animation()->Plays(), 1); });
}

TEST_P(AnimationTest, FramesAreScaledAsTheFirstAndTheStatusBarStaysAboutIt)
{
    fHost->Locked([] { gPrefs.fDisplayOption = kDispOptScaleImageToWindow; });
    fHost->SetViewerSize(300, 114); // an area of 300 x 100: the image at 150 x 100
    fHost->Open(Write(three_colours(0)));
    const std::vector<std::string> status = fHost->StatusTexts();
    EXPECT_EQ(status[2], "120 x 80");
    // Red where the picture lies, the background beside it.
    const uint32 background = fHost->ViewerPixel(10, 50);
    EXPECT_NE(background, kRed);
    EXPECT_EQ(fHost->ViewerPixel(80, 2), kRed);
    EXPECT_EQ(fHost->ViewerPixel(220, 97), kRed);

    Advance(bigtime_t(kDelays[0]) * 1000);
    WaitForFrame(1);
    EXPECT_EQ(fHost->ViewerPixel(80, 2), kGreen);
    EXPECT_EQ(fHost->ViewerPixel(220, 97), kGreen);
    EXPECT_EQ(fHost->ViewerPixel(10, 50), background);
    EXPECT_EQ(fHost->ViewerPixel(290, 50), background);
    EXPECT_EQ(fHost->StatusTexts(), status);

    // A new area scales the frame shown and the next ones anew.
    fHost->SetViewerSize(180, 74); // an area of 180 x 60: the image at 90 x 60
    fHost->Sync();
    EXPECT_EQ(fHost->ViewerPixel(50, 2), kGreen);
    EXPECT_EQ(fHost->ViewerPixel(10, 30), background);
    Advance(bigtime_t(kDelays[1]) * 1000);
    WaitForFrame(2);
    EXPECT_EQ(fHost->ViewerPixel(50, 2), kBlue);
    EXPECT_EQ(fHost->ViewerPixel(130, 57), kBlue);
    EXPECT_EQ(fHost->ViewerPixel(170, 30), background);
}

TEST_P(AnimationTest, SteppingAwayStopsTheAnimationAndComingBackStartsItAgain)
{
    const std::string path = Write(three_colours(0));
    write_png(fFolder / "still.png", 120, 80, 0x808080);
    fHost->Open(path);
    Advance(bigtime_t(kDelays[0]) * 1000);
    WaitForFrame(1);
    thread_id decoder = -1;
    fHost->Locked([&] { decoder = fHost->Viewer()->Animation()->DecoderThread(); });

    // "moving.*" sorts before "still.png" (which a loader may still be
    // decoding when the key comes).
    fHost->Press(kKeySpace);
    ASSERT_TRUE(fHost->WaitFor([&] { return IsCurrent("still.png"); }));
    fHost->Locked([&] { EXPECT_EQ(fHost->Viewer()->Animation(), nullptr); });
    thread_info info;
    EXPECT_TRUE(fHost->WaitFor([&] { return get_thread_info(decoder, &info) != B_OK; }));
    Advance(bigtime_t(kDelays[1]) * 1000 + kMargin);
    fHost->Sync();
    EXPECT_EQ(fHost->ViewerPixel(60, 40), 0x808080u);

    fHost->Press(kKeyBackspace);
    ASSERT_TRUE(fHost->WaitFor([&] { return IsCurrent(GetParam().file); }));
    fHost->Sync();
    EXPECT_EQ(FrameShown(), 0);
    EXPECT_EQ(fHost->ViewerPixel(60, 40), kRed);
    Advance(bigtime_t(kDelays[0]) * 1000);
    EXPECT_EQ(WaitForFrame(1), kGreen);
}

TEST_P(AnimationTest, OnlyAFewFramesAreDecodedAhead)
{
    // Sixty frames, none of which comes due meanwhile.
    fixture::Animation animation = three_colours(0);
    for (int i = 3; i < 60; i++)
        animation.frames.push_back(fixture::solid_frame(
            0, 0, 120, 80, 0xFF000000 | uint32(i) << 16 | uint32(60 - i), kDelays[0]));
    fHost->Open(Write(animation));
    thread_id decoder = -1;
    fHost->Locked([&] { decoder = fHost->Viewer()->Animation()->DecoderThread(); });
    // The decoder waits with the frames ahead it may hold, and no more.
    thread_info info = {};
    ASSERT_TRUE(fHost->WaitFor([&] {
        return get_thread_info(decoder, &info) == B_OK && info.state == B_THREAD_WAITING &&
               fHost->Viewer()->Animation()->FramesAhead() == kFramesAhead;
    }));
    Advance(bigtime_t(kDelays[0]) * 1000);
    WaitForFrame(1);
    ASSERT_TRUE(fHost->WaitFor([&] {
        return get_thread_info(decoder, &info) == B_OK && info.state == B_THREAD_WAITING &&
               fHost->Viewer()->Animation()->FramesAhead() == kFramesAhead;
    }));
}

TEST(LargeAnimation, VeryLargeFramesAreDecodedOnlyOneAhead)
{
    // A canvas of 4100 x 4100 with small frames: the file is small, each
    // frame as shown is 64 MiB.
    TempFolder folder;
    const std::string path = folder / "large.gif";
    fixture::Animation animation;
    animation.width = 4100;
    animation.height = 4100;
    for (int i = 0; i < 8; i++)
        animation.frames.push_back(
            fixture::solid_frame(i * 10, 0, 10, 10, 0xFF000000 | kColours[i % 3], kDelays[0]));
    ASSERT_TRUE(fixture::write_file(path, fixture::gif_animation(animation)));
    Host host;
    host.Locked([] {
        gPrefs.fEnablePreload = false;
        gPrefs.fDisplayOption = kDispOptDontFit;
    });
    host.Open(path);
    thread_id decoder = -1;
    host.Locked([&] {
        ASSERT_NE(host.Viewer()->Animation(), nullptr);
        decoder = host.Viewer()->Animation()->DecoderThread();
    });
    thread_info info = {};
    EXPECT_TRUE(host.WaitFor([&] {
        return get_thread_info(decoder, &info) == B_OK && info.state == B_THREAD_WAITING &&
               host.Viewer()->Animation()->FramesAhead() == 1;
    }));
}

TEST(AnimationOnAScaledScreen, FramesKeepOnePixelPerDevicePixelAsTheFirst)
{
    TempFolder folder;
    const std::string path = folder / "moving.gif";
    ASSERT_TRUE(fixture::write_file(path, fixture::gif_animation(three_colours(0))));
    // Two device pixels a unit: an area of 60 x 40 units holds the 120 x 80
    // picture at full size.
    Host host(BRect(100, 100, 499, 399), 3840, 2160, 2);
    host.Locked([] {
        gPrefs.fEnablePreload = false;
        gPrefs.fDisplayOption = kDispOptDontFit;
    });
    host.SetViewerSize(60, 54);
    host.Open(path);
    int32 top = 0;
    host.Locked([&] { top = static_cast<int32>(host.Viewer()->Frame().top * 2); });
    // Where the picture's left and top edges lie (the first pixel that is
    // not the black background on the middle row and column), and the
    // colours just inside its corners, in device pixels.
    auto corners = [&] {
        auto pixel = [&](int32 x, int32 y) { return host.Screen().Pixel(host.Id(), x, top + y); };
        int32 left = 0;
        while (left < 400 && pixel(left, 40) == 0)
            left++;
        int32 upper = 0;
        while (upper < 200 && pixel(left + 60, upper) == 0)
            upper++;
        return std::vector<uint32>{static_cast<uint32>(left), static_cast<uint32>(upper),
                                   pixel(left + 1, upper + 1), pixel(left + 118, upper + 78),
                                   pixel(left + 121, upper + 40)};
    };
    const std::vector<uint32> first = corners();
    EXPECT_EQ(first[2], kRed);
    EXPECT_EQ(first[3], kRed);
    EXPECT_EQ(first[4], 0u); // past its right edge: 120 device pixels wide
    set_system_time_offset(system_time_offset() + bigtime_t(kDelays[0]) * 1000);
    EXPECT_TRUE(host.WaitFor([&] {
        TAnimation* animation = host.Viewer()->Animation();
        return animation != nullptr && animation->FrameIndex() == 1;
    }));
    host.Sync();
    EXPECT_EQ(corners(), (std::vector<uint32>{first[0], first[1], kGreen, kGreen, 0}));
    set_system_time_offset(0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AnimationTest, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.label); });
