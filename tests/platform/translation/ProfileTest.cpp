// Images with an embedded colour profile are shown in sRGB: a wide-gamut
// (Adobe RGB-like) profile embedded in a PNG (iCCP), a JPEG (APP2), a WebP
// (ICCP), a TIFF (its ICC profile tag), a HEIF (its colr box) and a JPEG XL
// (its ICC profile) gives, for each colour, what Little CMS's own calculator
// (transicc) makes of it; without a profile the pixels stay as stored. On a
// screen with a profile of its own, every picture is shown in its colours.
#include "TestImages.h"
#include "tests/support/FixtureFiles.h"
#include "translators/BitmapWriter.h"
#include "translators/ColourProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>
#include <webp/mux.h>
#include <zlib.h>

namespace
{

using test::Bytes;
using test::Image;

constexpr uint32 kBlock = 16;
const uint8 kColours[][3] = {
    {200, 40, 40}, {120, 160, 80}, {128, 128, 128}, {180, 120, 60}, {60, 90, 200}, {30, 200, 190},
};
constexpr uint32 kCount = sizeof(kColours) / sizeof(kColours[0]);

Image Blocks()
{
    Image image{kBlock * kCount, kBlock, {}};
    image.rgba.resize(size_t(image.width) * image.height * 4);
    for (uint32 y = 0; y < image.height; y++) {
        for (uint32 x = 0; x < image.width; x++) {
            uint8* p = image.At(x, y);
            memcpy(p, kColours[x / kBlock], 3);
            p[3] = 255;
        }
    }
    return image;
}

void Append32(Bytes* bytes, uint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes->push_back(uint8(v >> shift));
}

// The PNG with an iCCP chunk after its header chunk.
Bytes WithIccp(const Bytes& png, const Bytes& profile)
{
    uLongf packedSize = compressBound(profile.size());
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), profile.size());
    packed.resize(packedSize);
    Bytes chunk = {'i', 'C', 'C', 'P', 'w', 'i', 'd', 'e', 0, 0};
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    Bytes out(png.begin(), png.begin() + 33); // signature and IHDR
    Append32(&out, uint32(chunk.size() - 4));
    out.insert(out.end(), chunk.begin(), chunk.end());
    Append32(&out, uint32(crc32(0, chunk.data(), uInt(chunk.size()))));
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// The JPEG with an APP2 ICC_PROFILE segment after its start.
Bytes WithApp2(const Bytes& jpeg, const Bytes& profile)
{
    Bytes segment = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    segment.insert(segment.end(), profile.begin(), profile.end());
    const size_t length = segment.size() + 2;
    Bytes out = {jpeg[0], jpeg[1], 0xff, 0xe2, uint8(length >> 8), uint8(length)};
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The WebP with an ICCP chunk (the muxer makes the extended header for it).
Bytes WithIccpChunk(const Bytes& webp, const Bytes& profile)
{
    WebPData image = {webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    WebPData icc = {profile.data(), profile.size()};
    WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    WebPData assembled;
    WebPDataInit(&assembled);
    WebPMuxAssemble(mux, &assembled);
    Bytes out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

// An RGB TIFF of the picture with the profile in its ICC profile tag.
Bytes TiffWithProfile(const Image& image, const Bytes& profile)
{
    const std::string path = test::temporary_folder() + "/profiled.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.height);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32(profile.size()), profile.data());
    std::vector<uint8> row(size_t(image.width) * 3);
    for (uint32 y = 0; y < image.height; y++) {
        for (uint32 x = 0; x < image.width; x++)
            memcpy(&row[x * 3], image.At(x, y), 3);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return test::read_file(path);
}

// What transicc makes of each colour, from `profile` (none: sRGB) to
// `screen` (none: sRGB).
std::vector<std::array<double, 3>> Reference(const Bytes& profile, const Bytes& screen = {})
{
    std::vector<std::array<uint8, 3>> colours;
    for (const auto& c : kColours)
        colours.push_back({c[0], c[1], c[2]});
    return fixture::transicc_colours(profile, screen, colours);
}

} // namespace

TEST(ColourProfile, EmbeddedWideGamutProfilesAreConvertedToSrgbAsLittleCmsDoes)
{
    const Bytes profile = fixture::wide_gamut_profile();
    const auto reference = Reference(profile);
    ASSERT_EQ(reference.size(), kCount) << "transicc (liblcms2-utils) must be installed";
    // The profile does change colours: the test sees a conversion.
    EXPECT_GT(std::fabs(reference[0][0] - kColours[0][0]), 20);

    const Image blocks = Blocks();
    struct Case {
        const char* label;
        Bytes bytes;
        double tolerance;
    } cases[] = {
        {"PNG", WithIccp(test::encode_png(blocks, test::PngKind::kRGB8), profile), 1.5},
        {"JPEG", WithApp2(test::encode_jpeg(blocks, test::JpegKind::kBaseline, 100), profile), 4},
        {"WebP", WithIccpChunk(test::encode_webp(blocks, true), profile), 1.5},
        {"TIFF", TiffWithProfile(blocks, profile), 1.5},
        {"HEIF", test::encode_heif(blocks, test::HeifKind::kHEVC, profile), 6},
        {"JPEG XL", test::encode_jxl_lossless(blocks, profile), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::Decoded d = test::decode(c.bytes);
        ASSERT_EQ(d.translated, B_OK);
        const Image shown = test::image_of(*d.bitmap);
        for (uint32 i = 0; i < kCount; i++) {
            const uint8* p = shown.At(i * kBlock + kBlock / 2, kBlock / 2);
            for (int channel = 0; channel < 3; channel++)
                EXPECT_NEAR(p[channel], reference[i][channel], c.tolerance)
                    << "colour " << i << ", channel " << channel;
        }
    }
}

TEST(ColourProfile, WithoutAProfileOrWithAGreyOneThePixelsStayAsStored)
{
    const Image blocks = Blocks();
    test::Decoded plain = test::decode(test::encode_png(blocks, test::PngKind::kRGB8));
    ASSERT_EQ(plain.translated, B_OK);
    EXPECT_EQ(test::compare(test::image_of(*plain.bitmap), blocks).largest, 0);

    // A profile of another colour space than the pixels' is not applied.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(grey, bytes.data(), &size);
    cmsCloseProfile(grey);
    test::Decoded other =
        test::decode(WithIccp(test::encode_png(blocks, test::PngKind::kRGB8), bytes));
    ASSERT_EQ(other.translated, B_OK);
    EXPECT_EQ(test::compare(test::image_of(*other.bitmap), blocks).largest, 0);
}

// A profile that describes sRGB itself (as most cameras and editors embed)
// costs nothing: no conversion is made for it.
TEST(ColourProfile, SrgbProfilesAreTakenAsTheyAre)
{
    auto bytes_of = [](cmsHPROFILE profile) {
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(profile, nullptr, &size);
        Bytes bytes(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
        cmsCloseProfile(profile);
        return bytes;
    };
    // sRGB as Little CMS makes it, and made again from its primaries and curve.
    const Bytes builtIn = bytes_of(cmsCreate_sRGBProfile());
    cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    const double parameters[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Bytes remade = bytes_of(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    auto converts = [](const Bytes& bytes) {
        BMallocIO destination;
        BPrivate::BitmapWriter out(&destination);
        return BPrivate::ProfileConversion(bytes.data(), bytes.size(), out).Converts();
    };
    EXPECT_FALSE(converts(builtIn));
    EXPECT_FALSE(converts(remade));
    EXPECT_TRUE(converts(fixture::wide_gamut_profile()));

    // A JPEG XL in sRGB (libjxl describes its pixels with a profile of its
    // own making) is not converted either: its pixels stay as stored.
    const Image blocks = Blocks();
    test::Decoded jxl = test::decode(test::encode_jxl_lossless(blocks));
    ASSERT_EQ(jxl.translated, B_OK);
    EXPECT_EQ(test::compare(test::image_of(*jxl.bitmap), blocks).largest, 0);

    // A screen that publishes sRGB as its profile is a screen without one.
    EXPECT_TRUE(BPrivate::screen_profile_of(builtIn.data(), builtIn.size()).empty());
    EXPECT_TRUE(BPrivate::screen_profile_of(remade.data(), remade.size()).empty());
}

// A lossy JPEG XL with an ICC profile (kept in libjxl's own colour space):
// its colours as transicc converts them, and its shades near black kept
// apart, not merged as 8 bits of linear light would merge them.
TEST(ColourProfile, LossyJpegXlWithAProfileKeepsItsColoursAndItsShades)
{
    const Bytes wide = fixture::wide_gamut_profile();
    const auto reference = Reference(wide);
    ASSERT_EQ(reference.size(), kCount) << "transicc (liblcms2-utils) must be installed";
    test::Decoded blocks = test::decode(test::encode_jxl_lossy(Blocks(), wide));
    ASSERT_EQ(blocks.translated, B_OK);
    const Image shown = test::image_of(*blocks.bitmap);
    for (uint32 i = 0; i < kCount; i++) {
        const uint8* p = shown.At(i * kBlock + kBlock / 2, kBlock / 2);
        for (int channel = 0; channel < 3; channel++)
            // The compression itself moves a saturated blue by up to 10.
            EXPECT_NEAR(p[channel], reference[i][channel], 12)
                << "colour " << i << ", channel " << channel;
    }

    // Greys 0 to 63, each in a column 8 pixels wide.
    Image ramp{64 * 8, 16, {}};
    ramp.rgba.resize(size_t(ramp.width) * ramp.height * 4);
    for (uint32 y = 0; y < ramp.height; y++) {
        for (uint32 x = 0; x < ramp.width; x++) {
            uint8* p = ramp.At(x, y);
            p[0] = p[1] = p[2] = uint8(x / 8);
            p[3] = 255;
        }
    }
    test::Decoded dark = test::decode(test::encode_jxl_lossy(ramp, wide));
    ASSERT_EQ(dark.translated, B_OK);
    const Image darkShown = test::image_of(*dark.bitmap);
    std::vector<int> levels;
    for (uint32 column = 0; column < 64; column++)
        levels.push_back(darkShown.At(column * 8 + 4, 8)[1]);
    std::sort(levels.begin(), levels.end());
    const auto distinct = std::unique(levels.begin(), levels.end()) - levels.begin();
    EXPECT_GE(distinct, 48) << "shades near black merged";
}

// A screen with a profile of its own: pictures with a profile go from theirs
// to the screen's, pictures without one (of every format, whatever decodes
// them) from sRGB to the screen's, each as transicc converts the colours.
TEST(ColourProfile, OnAScreenWithAProfileEveryPictureIsShownInTheScreensColours)
{
    const Bytes wide = fixture::wide_gamut_profile();
    const Bytes screen = fixture::monitor_profile();
    const auto fromWide = Reference(wide, screen);
    const auto fromSrgb = Reference({}, screen);
    ASSERT_EQ(fromWide.size(), kCount) << "transicc (liblcms2-utils) must be installed";
    ASSERT_EQ(fromSrgb.size(), kCount);
    // The screen's curve changes even the grey.
    EXPECT_GT(std::fabs(fromSrgb[2][0] - kColours[2][0]), 10);

    const Image blocks = Blocks();
    struct Case {
        const char* label;
        Bytes bytes;
        const std::vector<std::array<double, 3>>* reference;
        double tolerance;
    } cases[] = {
        {"PNG with a profile", WithIccp(test::encode_png(blocks, test::PngKind::kRGB8), wide),
         &fromWide, 1.5},
        {"JPEG XL with a profile", test::encode_jxl_lossless(blocks, wide), &fromWide, 1.5},
        {"TIFF with a profile", TiffWithProfile(blocks, wide), &fromWide, 1.5},
        {"PNG", test::encode_png(blocks, test::PngKind::kRGB8), &fromSrgb, 1.5},
        {"GIF", test::encode_gif(blocks), &fromSrgb, 1.5},
        {"JPEG XL", test::encode_jxl_lossless(blocks), &fromSrgb, 1.5},
        {"WebP", test::encode_webp(blocks, true), &fromSrgb, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::Decoded d = test::decode_for_screen(c.bytes, screen);
        ASSERT_EQ(d.translated, B_OK);
        const Image shown = test::image_of(*d.bitmap);
        for (uint32 i = 0; i < kCount; i++) {
            const uint8* p = shown.At(i * kBlock + kBlock / 2, kBlock / 2);
            for (int channel = 0; channel < 3; channel++)
                EXPECT_NEAR(p[channel], (*c.reference)[i][channel], c.tolerance)
                    << "colour " << i << ", channel " << channel;
        }
    }

    // A large picture (converted in parts on several threads), in bands of
    // rows: every band, its first and last rows too, as transicc has it.
    {
        Image bands{1024, 1200, {}};
        bands.rgba.resize(size_t(bands.width) * bands.height * 4);
        auto band_of = [&](uint32 y) { return y * kCount / bands.height; };
        for (uint32 y = 0; y < bands.height; y++) {
            for (uint32 x = 0; x < bands.width; x++) {
                uint8* p = bands.At(x, y);
                memcpy(p, kColours[band_of(y)], 3);
                p[3] = 255;
            }
        }
        for (const Bytes& bytes :
             {test::encode_png(bands, test::PngKind::kRGB8), TiffWithProfile(bands, wide)}) {
            test::Decoded d = test::decode_for_screen(bytes, screen);
            ASSERT_EQ(d.translated, B_OK);
            const Image shown = test::image_of(*d.bitmap);
            const bool profiled = bytes[0] != 0x89; // the TIFF
            for (uint32 y = 0; y < bands.height; y++) {
                const auto& want = (profiled ? fromWide : fromSrgb)[band_of(y)];
                for (uint32 x : {0u, bands.width - 1}) {
                    const uint8* p = shown.At(x, y);
                    for (int channel = 0; channel < 3; channel++)
                        ASSERT_NEAR(p[channel], want[channel], 1.5)
                            << (profiled ? "TIFF" : "PNG") << " row " << y << ", channel "
                            << channel;
                }
            }
        }
    }

    // A published profile that is no RGB display profile (damaged bytes, a
    // grey one) leaves the pictures in sRGB.
    const Bytes damaged(screen.begin(), screen.begin() + 200);
    EXPECT_TRUE(BPrivate::screen_profile_of(damaged.data(), damaged.size()).empty());
    test::Decoded plain =
        test::decode_for_screen(test::encode_png(blocks, test::PngKind::kRGB8), damaged);
    ASSERT_EQ(plain.translated, B_OK);
    EXPECT_EQ(test::compare(test::image_of(*plain.bitmap), blocks).largest, 0);
}
