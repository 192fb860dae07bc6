// Photographs come out upright: the EXIF orientation of JPEG, PNG, WebP and
// TIFF files is applied, and a damaged orientation tag counts as "as stored".
#include "TestImages.h"

#include <translators/ExifOrientation.h>

#include <string>

#include <gtest/gtest.h>
#include <webp/mux.h>

namespace
{

using test::Bytes;
using test::Image;

// The picture goes in losslessly and the mux wraps it with the Exif block, so any pixel difference
// seen later comes from turning, not from compression.
Bytes webp_with_exif(const Image& stored, const Bytes& exif)
{
    Bytes plain = test::encode_webp(stored, true);
    WebPMux* mux = WebPMuxNew();
    WebPData image = {plain.data(), plain.size()};
    WebPData chunk = {exif.data(), exif.size()};
    // The last argument, 1, makes the mux keep its own copy of the data, here and for the chunk.
    WebPMuxSetImage(mux, &image, 1);
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    WebPData out;
    WebPDataInit(&out);
    WebPMuxAssemble(mux, &out);
    // Copied out first, because WebPDataClear frees the memory that out points to.
    Bytes bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    return bytes;
}

TEST(Orientation, EveryOrientationComesOutUpright)
{
    // Wider than high, and no two rows or columns alike: every turn, mirror
    // and flip gives other pixels.
    const Image picture = test::make_picture(40, 24, false);
    for (int orientation = 1; orientation <= 8; orientation++) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        Image stored = test::stored_for_orientation(picture, orientation);
        // Even orientations are written big-endian and odd ones little-endian, so both byte orders
        // pass through the Exif readers.
        Bytes exif = test::make_exif(orientation, orientation % 2 == 0);
        // The TIFF is given the orientation number itself, where the other three get the Exif
        // block. The last field is the tolerated channel difference: 0 for lossless forms, 40 for
        // JPEG.
        const struct {
            const char* format;
            Bytes bytes;
            int largest;
        } files[] = {
            {"PNG", test::encode_png(stored, test::PngKind::kRGB8, exif), 0},
            {"TIFF", test::encode_tiff(stored, test::TiffKind::kRGB, orientation), 0},
            {"WebP", webp_with_exif(stored, exif), 0},
            {"JPEG", test::encode_jpeg(stored, test::JpegKind::kBaseline, 95, exif), 40},
        };
        for (const auto& f : files) {
            SCOPED_TRACE(f.format);
            test::Decoded d = test::decode(f.bytes);
            ASSERT_EQ(d.translated, B_OK);
            Image shown = test::image_of(*d.bitmap);
            // Orientations 5 to 8 swap the sides, so a missed turn would show 24 by 40. The size
            // is settled before the pixels are compared.
            ASSERT_EQ(shown.width, picture.width);
            ASSERT_EQ(shown.height, picture.height);
            EXPECT_LE(test::compare(shown, picture).largest, f.largest);
        }
    }
}

// The example photographs: each of Landscape_0 to _8 (and Portrait_...) shows
// the same upright picture once its orientation is applied.
TEST(Orientation, ExamplePhotographsAllLookAlike)
{
    for (const char* set : {"Landscape", "Portrait"}) {
        std::string base = std::string(MORVALEN_CORPUS_DIR) + "/exif-orientation/" + set + "_";
        test::Decoded upright = test::decode_path(base + "1.jpg");
        ASSERT_EQ(upright.translated, B_OK);
        Image reference = test::image_of(*upright.bitmap);
        // What a missed turn would cost, so that the bound below means something.
        Image flipped = reference;
        for (uint32 y = 0; y < reference.height; y++)
            memcpy(flipped.At(0, y), reference.At(0, reference.height - 1 - y),
                   size_t(reference.width) * 4);
        double wrong = test::compare(reference, flipped).mean;
        // The reference itself is decoded again at n = 1. Its difference is 0, which passes the
        // strict bound below only if the flip really changed something.
        for (int n = 0; n <= 8; n++) {
            SCOPED_TRACE(std::string(set) + " " + std::to_string(n));
            test::Decoded d = test::decode_path(base + std::to_string(n) + ".jpg");
            ASSERT_EQ(d.translated, B_OK);
            test::Difference diff = test::compare(test::image_of(*d.bitmap), reference);
            // If the flip cost a mean of 40, a photograph would have to stay under 10.
            EXPECT_LT(diff.mean, wrong / 4);
        }
    }
}

TEST(Orientation, TagIsReadOrIgnoredSafely)
{
    // The block is taken by value, so patching one byte leaves little intact for the next case. An
    // offset outside the block throws instead of writing past it.
    auto with = [](Bytes b, size_t at, uint8 value) {
        b.at(at) = value;
        return b;
    };
    // The patches below go into this little-endian block because the low byte of a field comes
    // first there: offset 2 holds the 42, 4 the directory's position, 8 the entry count, 12 the
    // type.
    Bytes little = test::make_exif(6, false);
    Bytes big = test::make_exif(8, true);
    // Offsets inside the block count from its byte order mark, so a reader has to skip these six
    // bytes before following them.
    Bytes prefixed = {'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.end(), big.begin(), big.end());
    const struct {
        const char* label;
        Bytes data;
        // An expected 1 means "as stored", the answer for a tag that can't be used.
        int expected;
    } cases[] = {
        {"little-endian", little, 6},
        {"big-endian", big, 8},
        {"after an Exif prefix", prefixed, 8},
        {"value 0", test::make_exif(0, false), 1},
        {"value 9", test::make_exif(9, true), 1},
        {"cut inside the entry", Bytes(little.begin(), little.begin() + 16), 1},
        {"cut inside the header", Bytes(little.begin(), little.begin() + 5), 1},
        {"no byte order", with(little, 0, 'X'), 1},
        {"not 42", with(little, 2, 41), 1},
        {"directory past the end", with(little, 4, 200), 1},
        {"no entries", with(little, 8, 0), 1},
        {"more entries than bytes, the tag in reach", with(little, 8, 0xFF), 6},
        {"of type LONG", with(little, 12, 4), 1},
        {"empty", Bytes(), 1},
    };
    // The empty case passes size 0 with a pointer that may be null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BPrivate::exif_orientation(c.data.data(), c.data.size()), c.expected);
    }
}

} // namespace
