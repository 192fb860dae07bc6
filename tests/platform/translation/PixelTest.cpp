// Each format decodes a small picture made by its own library's encoder to
// the pixels it was made from: exactly for lossless forms, closely for lossy
// ones; with the format's name and the colour space its alpha calls for.
#include "TestImages.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{

using test::Image;

// One row of the table below makes one test: the label names it, and the alpha flag picks both the
// source picture and the expected colour space.
struct PixelCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits,
    // without spaces.
    const char* label;
    const char* format;
    bool alpha; // the picture has transparency
    // Runs inside the test, not when the table is built, so a row costs no encoding until its test
    // is run.
    std::function<test::Bytes(const Image&)> encode;
    // The largest difference catches a single bad pixel; the mean catches a slight shift spread
    // over the whole picture. Both are 0 for exact forms.
    int largest; // tolerated differences
    double mean;
};

// Greyscale forms keep only the green channel; they are compared with a
// picture that is grey already.
Image grey_picture(uint32 w, uint32 h)
{
    Image image = test::make_picture(w, h, false);
    // Steps over four bytes a pixel and copies green into red and blue; alpha is left as it was.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = image.rgba[i + 2] = image.rgba[i + 1];
    return image;
}

// Few colours, some transparent: for palette forms.
Image palette_picture(uint32 w, uint32 h)
{
    Image image{w, h, std::vector<uint8>(size_t(w) * h * 4)};
    for (uint32 y = 0; y < h; y++) {
        for (uint32 x = 0; x < w; x++) {
            uint8* p = image.At(x, y);
            // Cells are 3 pixels wide and 2 high, and each pair of rows shifts the sequence by 5.
            // At x = 6, y = 2 this gives 2 + 5 = 7, the transparent colour; at x = 7, y = 4 it
            // gives 2 + 10 = 12, which wraps to 0.
            uint32 c = (x / 3 + y / 2 * 5) % 12;
            // With c at most 11, red reaches 220 and green falls to 68, so neither leaves the
            // range of a byte; blue needs the modulo.
            p[0] = uint8(c * 20);
            p[1] = uint8(255 - c * 17);
            p[2] = uint8((c * 71) % 256);
            p[3] = c == 7 ? 0 : 255;
            // Colour 7 would be 140, 136, 241, but its transparent pixels are stored as four
            // zeros. The picture thus has 11 opaque colours and one transparent value, well within
            // a palette of 256.
            if (p[3] == 0)
                p[0] = p[1] = p[2] = 0;
        }
    }
    return image;
}

// Lossless rows demand equality, lossy ones get room for compression. A row with alpha false is
// fed an opaque picture and must decode to B_RGB32.
const PixelCase kCases[] = {
    {"JpegBaseline", "JPEG image", false,
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kBaseline); }, 40, 3},
    {"JpegProgressive", "JPEG image", false,
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kProgressive); }, 40, 3},
    {"JpegArithmetic", "JPEG image", false,
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kArithmetic); }, 40, 3},
    {"JpegCmykAdobe", "JPEG image", false,
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kCMYK); }, 40, 3},
    {"JpegYcck", "JPEG image", false,
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kYCCK); }, 40, 3},
    {"PngRgba", "PNG image", true,
     [](const Image& i) { return test::encode_png(i, test::PngKind::kRGBA8); }, 0, 0},
    {"PngRgb", "PNG image", false,
     [](const Image& i) { return test::encode_png(i, test::PngKind::kRGB8); }, 0, 0},
    {"PngInterlaced", "PNG image", true,
     [](const Image& i) { return test::encode_png(i, test::PngKind::kInterlaced); }, 0, 0},
    {"WebPLossless", "WebP image", true, [](const Image& i) { return test::encode_webp(i, true); },
     0, 0},
    {"WebPLossy", "WebP image", true, [](const Image& i) { return test::encode_webp(i, false); },
     48, 4},
    {"TiffRgb", "TIFF image", false,
     [](const Image& i) { return test::encode_tiff(i, test::TiffKind::kRGB); }, 0, 0},
    {"TiffRgbaUnassociated", "TIFF image", true,
     [](const Image& i) { return test::encode_tiff(i, test::TiffKind::kRGBA); }, 0, 0},
    {"TiffCmyk", "TIFF image", false,
     [](const Image& i) { return test::encode_tiff(i, test::TiffKind::kCMYK); }, 1, 0.5},
    {"HeifHevc", "HEIF image", false,
     [](const Image& i) { return test::encode_heif(i, test::HeifKind::kHEVC); }, 48, 4},
    {"Avif", "AVIF image", false,
     [](const Image& i) { return test::encode_heif(i, test::HeifKind::kAV1); }, 48, 4},
    {"JpegXlLossless", "JPEG XL image", true,
     [](const Image& i) { return test::encode_jxl_lossless(i); }, 0, 0},
};

// Empty on purpose: it just ties the suite to its parameter type.
class DecodedPixels : public testing::TestWithParam<PixelCase>
{
};

TEST_P(DecodedPixels, MatchThePictureEncoded)
{
    const PixelCase& c = GetParam();
    // Even sizes suit the subsampling codecs; odd rows would catch a wrong
    // stride elsewhere.
    Image picture = test::make_picture(64, 48, c.alpha);
    // Compared as a string, since the label is a plain pointer. Alpha 127 becomes 0 and 128
    // becomes 255, leaving no partly transparent pixels.
    if (std::string(c.label) == "TiffRgbaUnassociated") {
        // Exact only where libtiff's premultiplied raster loses nothing.
        for (size_t i = 3; i < picture.rgba.size(); i += 4)
            picture.rgba[i] = picture.rgba[i] >= 128 ? 255 : 0;
    }
    test::Decoded d = test::decode(c.encode(picture));
    // Identification and translation have to succeed before the name and the bitmap are looked at,
    // so a refused file ends the test here instead of reaching the dereference below.
    ASSERT_EQ(d.identified, B_OK);
    EXPECT_STREQ(d.info.name, c.format);
    EXPECT_EQ(d.info.group, uint32(B_TRANSLATOR_BITMAP));
    ASSERT_EQ(d.translated, B_OK);
    EXPECT_EQ(d.bitmap->ColorSpace(), c.alpha ? B_RGBA32 : B_RGB32);
    test::Difference diff = test::compare(test::image_of(*d.bitmap), picture);
    EXPECT_LE(diff.largest, c.largest);
    EXPECT_LE(diff.mean, c.mean);
}

// The names come out as Formats/DecodedPixels.MatchThePictureEncoded/JpegBaseline, which is what a
// test filter has to match.
INSTANTIATE_TEST_SUITE_P(Formats, DecodedPixels, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PixelCase>& testCase) {
                             return std::string(testCase.param.label);
                         });

TEST(DecodedPixels, GreyFormatsGiveGrey)
{
    // An odd width makes a row of 33 one-byte samples, not a multiple of four, so mistaken row
    // padding would shift the picture.
    Image picture = grey_picture(33, 17);
    const std::pair<const char*, test::Bytes> files[] = {
        {"JPEG", test::encode_jpeg(picture, test::JpegKind::kGrey)},
        {"PNG 16-bit", test::encode_png(picture, test::PngKind::kGrey16)},
        {"TIFF", test::encode_tiff(picture, test::TiffKind::kGrey)},
    };
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        test::Decoded d = test::decode(bytes);
        ASSERT_EQ(d.translated, B_OK);
        test::Difference diff = test::compare(test::image_of(*d.bitmap), picture);
        // The 16-bit PNG and the TIFF must return the very same 8-bit greys; JPEG may be off by 8.
        EXPECT_LE(diff.largest, std::string(label) == "JPEG" ? 8 : 0);
    }
}

TEST(DecodedPixels, PaletteFormatsKeepColoursAndTransparency)
{
    Image picture = palette_picture(31, 21);
    // The palette TIFF is made from a copy without transparency: its zeroed pixels turn into
    // opaque black, and that is what the decoded file is held against.
    Image opaque = picture;
    for (size_t i = 0; i < opaque.rgba.size(); i += 4)
        opaque.rgba[i + 3] = 255;
    const struct {
        const char* label;
        test::Bytes bytes;
        // A reference, so picture and opaque must outlive this array.
        const Image& expected;
    } files[] = {
        {"PNG", test::encode_png(picture, test::PngKind::kPalette), picture},
        {"GIF", test::encode_gif(picture), picture},
        {"GIF interlaced", test::encode_gif(picture, true), picture},
        {"TIFF", test::encode_tiff(opaque, test::TiffKind::kPalette), opaque},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.label);
        test::Decoded d = test::decode(f.bytes);
        ASSERT_EQ(d.translated, B_OK);
        test::Difference diff = test::compare(test::image_of(*d.bitmap), f.expected);
        // Palette colours are stored exactly, so one wrong index or a misplaced interlaced row
        // already fails.
        EXPECT_EQ(diff.largest, 0);
    }
}

} // namespace
