// Limits: a header that promises too many pixels fails before anything large
// is allocated; a picture that cannot be allocated fails cleanly; truncated
// files fail in every format (a bitmap is given only when every row of the
// picture came from the file); damaged files never crash.
#include "TestImages.h"

#include <BitmapStream.h>
#include <TranslatorRoster.h>

#include <functional>
#include <vector>
#include <cstring>
#include <array>

#include <jpeglib.h>
#include <zlib.h>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace
{

using test::Bytes;
using test::Image;

void be32(Bytes& b, uint32 v)
{
    for (int i = 3; i >= 0; i--)
        b.push_back(uint8(v >> (8 * i)));
}
void le32(Bytes& b, uint32 v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8(v >> (8 * i)));
}
void le16(Bytes& b, uint32 v)
{
    b.push_back(uint8(v));
    b.push_back(uint8(v >> 8));
}

void png_chunk(Bytes& b, const char* type, const Bytes& data)
{
    be32(b, uint32(data.size()));
    size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    be32(b, uint32(crc32(0, &b[start], uInt(b.size() - start))));
}

// A PNG whose header promises width x height RGBA pixels, with a little
// image data (far too little for that size).
Bytes png_promising(uint32 width, uint32 height)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    png_chunk(b, "IHDR", ihdr);
    Bytes raw(4096, 0);
    Bytes idat(compressBound(uLong(raw.size())));
    uLongf length = uLongf(idat.size());
    compress(idat.data(), &length, raw.data(), uLong(raw.size()));
    idat.resize(length);
    png_chunk(b, "IDAT", idat);
    png_chunk(b, "IEND", {});
    return b;
}

Bytes bmp_promising(uint32 width, uint32 height)
{
    Bytes b = {'B', 'M'};
    le32(b, 54 + 16);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, width);
    le32(b, height);
    le16(b, 1);
    le16(b, 24);
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    b.resize(b.size() + 16, 0x40);
    return b;
}

Bytes gif_promising(uint16 width, uint16 height)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    le16(b, width);
    le16(b, height);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // 2-colour map
    b.push_back(',');
    le16(b, 0);
    le16(b, 0);
    le16(b, width);
    le16(b, height);
    b.push_back(0);
    b.insert(b.end(), {2, 2, 0x44, 0x01, 0, ';'});
    return b;
}

Bytes jpeg_promising(uint16 width, uint16 height)
{
    Bytes jpeg = test::encode_jpeg(test::make_picture(8, 8, false), test::JpegKind::kBaseline);
    for (size_t i = 2; i + 9 < jpeg.size(); i++) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) { // SOF0: height, then width
            jpeg[i + 5] = uint8(height >> 8);
            jpeg[i + 6] = uint8(height);
            jpeg[i + 7] = uint8(width >> 8);
            jpeg[i + 8] = uint8(width);
            break;
        }
    }
    return jpeg;
}

// A little-endian TIFF of one strip at offset 200 whose directory holds
// these entries (tag, type, one value each, in tag order), padded to
// `size` bytes.
Bytes tiff_with(const std::vector<std::array<uint32, 3>>& entries, size_t size)
{
    Bytes b = {'I', 'I', 42, 0};
    le32(b, 8);
    le16(b, uint32(entries.size()));
    for (const auto& e : entries) {
        le16(b, e[0]);
        le16(b, e[1]);
        le32(b, 1);
        le32(b, e[2]);
    }
    le32(b, 0);
    b.resize(size, 0x20);
    return b;
}

Bytes tiff_promising(uint32 width, uint32 height)
{
    return tiff_with({{256, 4, width},
                      {257, 4, height},
                      {258, 3, 8},
                      {259, 3, 1},
                      {262, 3, 2},
                      {273, 4, 200},
                      {277, 3, 3},
                      {278, 4, height},
                      {279, 4, 64}},
                     264);
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Decodes in a child process whose address space is limited, so that an
// allocation for the promised size would fail there; the child exits with 0
// when the result was the expected one. Sanitizers reserve vast address
// space, so under them the limit is left out.
int decode_within(const Bytes& file, size_t limitBytes, status_t expected)
{
    if (!sanitized()) {
        rlimit limit;
        limit.rlim_cur = limitBytes;
        limit.rlim_max = limitBytes;
        setrlimit(RLIMIT_AS, &limit);
    }
    test::Decoded d = test::decode(file);
    status_t got = d.identified != B_OK ? d.identified : d.translated;
    fprintf(stderr, "identify %d translate %d\n", int(d.identified), int(d.translated));
    return got == expected ? 0 : 1;
}

void expect_fails_within(const Bytes& file, size_t limitBytes, status_t expected)
{
    EXPECT_EXIT(_exit(decode_within(file, limitBytes, expected)), testing::ExitedWithCode(0), "");
}

TEST(Limits, HeadersPromisingTooManyPixelsFailWithLittleMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* label;
        Bytes file;
    } cases[] = {
        {"PNG 100000 x 100000", png_promising(100000, 100000)},
        {"BMP 100000 x 100000", bmp_promising(100000, 100000)},
        {"TIFF 100000 x 100000", tiff_promising(100000, 100000)},
        {"GIF 65535 x 65535", gif_promising(65535, 65535)},
        {"JPEG 60000 x 60000", jpeg_promising(60000, 60000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_fails_within(c.file, size_t(512) << 20, B_NO_MEMORY);
    }
}

// 20000 x 20000 (4 * 10^8 pixels, 1.6 GB) could often be allocated: it is
// the bound that refuses it, not the memory. Without the bound the short
// image data would make it B_ILLEGAL_DATA.
TEST(Limits, BoundRefusesWhatCouldBeAllocated)
{
    for (const Bytes& file :
         {png_promising(20000, 20000), bmp_promising(20000, 20000), tiff_promising(20000, 20000)}) {
        test::Decoded d = test::decode(file);
        ASSERT_EQ(d.identified, B_OK);
        EXPECT_EQ(d.translated, B_NO_MEMORY) << d.info.name;
    }
}

// 16384 x 16384 is within the bound (1 GiB of pixels) but not within the
// memory the child may use: the bitmap's allocation fails, and that is an
// error, not a crash.
TEST(Limits, PictureThatCannotBeAllocatedFailsCleanly)
{
    if (sanitized())
        GTEST_SKIP() << "the address-space limit does not work under sanitizers";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    expect_fails_within(png_promising(16384, 16384), size_t(512) << 20, B_NO_MEMORY);
}

// A greyscale progressive JPEG with one scan for the DC and, for each of the
// first `coefficients` AC coefficients, a first scan and eight refinements.
Bytes jpeg_with_scans(int coefficients)
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= coefficients; k++) {
        scans.push_back({1, {0}, k, k, 0, 8});
        for (int al = 7; al >= 0; al--)
            scans.push_back({1, {0}, k, k, al + 1, al});
    }
    test::Image picture = test::make_picture(32, 32, false);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 32;
    cinfo.image_height = 32;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8> row(32);
    while (cinfo.next_scanline < 32) {
        for (uint32 x = 0; x < 32; x++)
            row[x] = picture.At(x, cinfo.next_scanline)[1];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}

// Every scan of a progressive JPEG passes over the whole picture, so a file
// of very many scans is refused rather than decoded for minutes; files with
// hundreds of scans still decode.
TEST(Limits, ProgressiveJpegWithTooManyScansIsRefused)
{
    test::Decoded many = test::decode(jpeg_with_scans(63)); // 568 scans
    ASSERT_EQ(many.identified, B_OK);
    EXPECT_EQ(many.translated, B_ILLEGAL_DATA);
    test::Decoded fewer = test::decode(jpeg_with_scans(40)); // 361 scans
    EXPECT_EQ(fewer.translated, B_OK);
}

struct Encoder {
    const char* format;
    std::function<Bytes(const Image&)> encode;
};

const Encoder kEncoders[] = {
    {"JPEG", [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kBaseline); }},
    {"JPEG progressive",
     [](const Image& i) { return test::encode_jpeg(i, test::JpegKind::kProgressive); }},
    {"PNG", [](const Image& i) { return test::encode_png(i, test::PngKind::kRGB8); }},
    {"PNG interlaced",
     [](const Image& i) { return test::encode_png(i, test::PngKind::kInterlaced); }},
    {"GIF",
     [](const Image& i) {
         Image few = i;
         for (size_t k = 0; k < few.rgba.size(); k++)
             few.rgba[k] = k % 4 == 3 ? 255 : uint8(few.rgba[k] & 0xC0);
         return test::encode_gif(few);
     }},
    {"WebP lossy", [](const Image& i) { return test::encode_webp(i, false); }},
    {"WebP lossless", [](const Image& i) { return test::encode_webp(i, true); }},
    {"TIFF", [](const Image& i) { return test::encode_tiff(i, test::TiffKind::kRGB); }},
    {"HEIF", [](const Image& i) { return test::encode_heif(i, test::HeifKind::kHEVC); }},
    {"AVIF", [](const Image& i) { return test::encode_heif(i, test::HeifKind::kAV1); }},
    {"JPEG XL", [](const Image& i) { return test::encode_jxl_lossless(i); }},
};

TEST(Limits, TruncatedFilesFailInEveryFormat)
{
    // Noise: the image data is nearly all of each file.
    Image noise = test::make_noise(64, 64, 7);
    for (const Encoder& e : kEncoders) {
        SCOPED_TRACE(e.format);
        Bytes whole = e.encode(noise);
        test::Decoded full = test::decode(whole);
        ASSERT_EQ(full.translated, B_OK);
        for (double part : {0.1, 0.5, 0.8}) {
            SCOPED_TRACE(part);
            Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(double(whole.size()) * part));
            test::Decoded d = test::decode(cut);
            EXPECT_TRUE(d.identified != B_OK || d.translated != B_OK);
            if (d.identified == B_OK) {
                EXPECT_NE(d.translated, B_OK);
            }
        }
    }
}

TEST(Limits, JpegAndPngCutShortKeepTheRowsBeforeTheCut)
{
    // A file cut in the middle of its image data gives the whole picture:
    // its first rows as decoded, the missing ones grey; one cut before any
    // row, or an interlaced one, still fails.
    // Noise for PNG, so that the image data spans several chunks.
    const Image picture = test::make_picture(64, 256, false);
    const Image noise = test::make_noise(64, 256, 3);
    struct Case {
        const char* format;
        Bytes whole;
        bool partial;
    } cases[] = {
        {"JPEG", test::encode_jpeg(picture, test::JpegKind::kBaseline), true},
        {"PNG", test::encode_png(noise, test::PngKind::kRGB8), true},
        {"interlaced PNG", test::encode_png(noise, test::PngKind::kInterlaced), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Bytes cut(c.whole.begin(), c.whole.begin() + ptrdiff_t(c.whole.size() * 6 / 10));
        test::Decoded d = test::decode(cut);
        ASSERT_EQ(d.identified, B_OK);
        if (!c.partial) {
            EXPECT_NE(d.translated, B_OK);
            EXPECT_NE(d.translated, B_PARTIAL_DATA);
            continue;
        }
        ASSERT_EQ(d.translated, B_PARTIAL_DATA);
        ASSERT_NE(d.bitmap, nullptr);
        ASSERT_EQ(d.bitmap->PixelWidth(), 64);
        ASSERT_EQ(d.bitmap->PixelHeight(), 256);
        test::Decoded full = test::decode(c.whole);
        ASSERT_EQ(full.translated, B_OK);
        const Image got = test::image_of(*d.bitmap);
        const Image all = test::image_of(*full.bitmap);
        // The first row as the whole file gives it, the last one grey.
        for (uint32 x = 0; x < 64; x++) {
            for (int ch = 0; ch < 4; ch++)
                EXPECT_EQ(got.At(x, 0)[ch], all.At(x, 0)[ch]) << x;
            EXPECT_EQ(got.At(x, 255)[0], 0x80);
            EXPECT_EQ(got.At(x, 255)[3], 255);
        }
        Bytes header(c.whole.begin(), c.whole.begin() + 40);
        EXPECT_NE(test::decode(header).translated, B_PARTIAL_DATA) << "no row at all";
    }
}

// Every byte of a small file changed in turn, and runs of bytes cleared:
// whatever each translator makes of it, it returns (the sanitizers watch
// the reads).
// A small TIFF whose header asks for line buffers of gigabytes (tens of
// thousands of samples to a pixel) is refused before they are allocated,
// within a fraction of the memory they would take.
TEST(Limits, TiffLinesLargerThanThePictureAllowsAreRefusedFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* label;
        uint32 format; // SampleFormat: 1 unsigned, 3 floating point
        uint32 bits;
        uint32 samples;
    } cases[] = {
        {"float, 62976 samples", 3, 32, 62976},
        {"8-bit, 62976 samples", 1, 8, 62976},
        {"float, 17 samples", 3, 32, 17},
        {"65535 bits a sample", 1, 65535, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes file = tiff_with({{256, 4, 3860},
                                      {257, 4, 20},
                                      {258, 3, c.bits},
                                      {259, 3, 32773}, // PackBits
                                      {262, 3, 1},
                                      {273, 4, 200},
                                      {277, 3, c.samples},
                                      {278, 4, 20},
                                      {279, 4, 600},
                                      {339, 3, c.format}},
                                     872);
        expect_fails_within(file, size_t(512) << 20, B_ILLEGAL_DATA);
    }
}

// A TIFF in a compression that libtiff cannot decode is refused, not shown
// as a black picture.
TEST(Limits, TiffOfAnUnknownCompressionIsRefused)
{
    Bytes file = tiff_with({{256, 4, 4},
                            {257, 4, 4},
                            {258, 3, 8},
                            {259, 3, 60000},
                            {262, 3, 1},
                            {273, 4, 200},
                            {277, 3, 1},
                            {278, 4, 4},
                            {279, 4, 16}},
                           216);
    EXPECT_EQ(test::decode(file).translated, B_ILLEGAL_DATA);
    // The same file uncompressed is a picture.
    file[8 + 2 + 3 * 12 + 8] = 1;
    file[8 + 2 + 3 * 12 + 9] = 0;
    EXPECT_EQ(test::decode(file).translated, B_OK);
}

// Text chunks are never shown and ancillary chunks of megabytes are not
// needed: a PNG that carries them shows its picture.
TEST(Limits, PngTextAndLargeAncillaryChunksAreLeftOut)
{
    const Image picture = test::make_picture(16, 8, false);
    const Bytes png = test::encode_png(picture, test::PngKind::kRGB8);
    auto deflated = [](size_t zeros) {
        Bytes raw(zeros, 0);
        uLongf size = compressBound(uLong(raw.size()));
        Bytes out(size);
        compress(out.data(), &size, raw.data(), uLong(raw.size()));
        out.resize(size);
        return out;
    };
    auto named = [](const char* name, const Bytes& rest) {
        Bytes data(name, name + strlen(name) + 1);
        data.push_back(0); // compression method
        data.insert(data.end(), rest.begin(), rest.end());
        return data;
    };
    const struct {
        const char* label;
        const char* type;
        Bytes data;
    } cases[] = {
        {"zTXt inflating to 15 MB", "zTXt", named("Comment", deflated(15u << 20))},
        {"zTXt inflating to 40 MB", "zTXt", named("Comment", deflated(40u << 20))},
        {"tEXt of 17 MB", "tEXt", Bytes(17u << 20, 'a')},
        {"iCCP of 17 MB", "iCCP", named("icc", Bytes(17u << 20, 0x55))},
        {"a small tEXt", "tEXt", Bytes{'K', 0, 'v'}},
    };
    const size_t afterHeader = 8 + 12 + 13; // signature, IHDR
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes file(png.begin(), png.begin() + afterHeader);
        png_chunk(file, c.type, c.data);
        file.insert(file.end(), png.begin() + afterHeader, png.end());
        test::Decoded d = test::decode(file);
        ASSERT_EQ(d.translated, B_OK);
        EXPECT_EQ(test::compare(test::image_of(*d.bitmap), picture).largest, 0);
    }
}

TEST(Limits, DamagedFilesNeverCrash)
{
    Image picture = test::make_picture(16, 12, true);
    for (const Encoder& e : kEncoders) {
        SCOPED_TRACE(e.format);
        Bytes whole = e.encode(picture);
        size_t step = whole.size() / 150 + 1;
        for (size_t at = 0; at < whole.size(); at += step) {
            Bytes damaged = whole;
            damaged[at] ^= 0xA5;
            test::Decoded d = test::decode(damaged);
            if (d.translated == B_OK) {
                EXPECT_NE(d.bitmap, nullptr);
            }
            Bytes cleared = whole;
            for (size_t k = at; k < std::min(at + 16, cleared.size()); k++)
                cleared[k] = 0xFF;
            test::decode(cleared);
        }
    }
}

} // namespace
