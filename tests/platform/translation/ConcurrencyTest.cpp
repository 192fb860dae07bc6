// Rosters on several threads decode at the same time, each with its own
// roster and sources, and every thread gets the same pictures as one thread
// alone.
#include "TestImages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include "tests/support/Watchdog.h"

namespace
{

using test::Bytes;

// Each file is first decoded on the main thread to get a reference picture, then six threads
// decode all the files four times and compare every result with its reference. The threads share
// the files and references read-only; their one shared result is an atomic counter, checked after
// all of them have been joined.
TEST(Concurrency, RostersOnManyThreadsDecodeAlike)
{
    test::Image picture = test::make_picture(48, 32, true);
    test::Image few = test::make_picture(48, 32, false);
    // Opaque pixels with two bits per channel have at most 4 x 4 x 4 = 64 colours, which fits the
    // 256 entries of a GIF colour map.
    for (size_t i = 0; i < few.rgba.size(); i++)
        few.rgba[i] = i % 4 == 3 ? 255 : uint8(few.rgba[i] & 0xC0);
    const std::vector<Bytes> files = {
        test::encode_jpeg(picture, test::JpegKind::kProgressive),
        test::encode_png(picture, test::PngKind::kInterlaced),
        test::encode_gif(few),
        test::encode_webp(picture, false),
        test::encode_tiff(picture, test::TiffKind::kRGBA),
        test::encode_heif(picture, test::HeifKind::kHEVC),
        test::encode_heif(picture, test::HeifKind::kAV1),
        test::encode_jxl_lossless(picture),
    };
    std::vector<test::Image> alone;
    for (const Bytes& f : files) {
        test::Decoded d = test::decode(f);
        ASSERT_EQ(d.translated, B_OK);
        alone.push_back(test::image_of(*d.bitmap));
    }

    constexpr int kThreads = 6;
    constexpr int kRounds = 4;
    std::atomic<int> mismatches{0};
    {
        // Declared before the threads and in the same block, the watchdog covers the joins as
        // well.
        Watchdog watchdog("the decoding threads", std::chrono::seconds(120));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; round++) {
                    for (size_t k = 0; k < files.size(); k++) {
                        // Every thread starts at another file, so different decoders overlap:
                        // thread 5 at k = 4 takes file 9 % 8 = 1.
                        size_t i = (k + size_t(t)) % files.size();
                        test::Decoded d = test::decode(files[i]);
                        // The status is tested first because the bitmap is only dereferenced after
                        // a successful decode.
                        if (d.translated != B_OK ||
                            test::compare(test::image_of(*d.bitmap), alone[i]).largest != 0)
                            mismatches++;
                    }
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
