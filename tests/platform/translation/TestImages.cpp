/*
 * Makes test pictures, encodes them with the image libraries, decodes the bytes through
 * BTranslatorRoster and measures the difference. An Image, packed R, G, B, A rows, is the common
 * form: the make_ functions fill one, the encoders turn it into file bytes, and image_of brings a
 * decoded BBitmap back to it for compare. The decode functions differ only in their source and
 * screen profile and share decode_source. The encoders work in memory, except encode_tiff, which
 * goes through a file in temporary_folder. Formats or kinds without alpha drop it, so the expected
 * picture has to be adapted to the kind before comparing.
 */
#include "TestImages.h"

#include <BitmapStream.h>
#include <DataIO.h>
#include <File.h>
#include <TranslatorRoster.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <spng.h>
#include <unistd.h>
#include <webp/encode.h>
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>

#include "tests/support/TempFolder.h"

namespace test
{

Image make_picture(uint32 width, uint32 height, bool withAlpha)
{
    Image image{width, height, std::vector<uint8>(size_t(width) * height * 4)};
    for (uint32 y = 0; y < height; y++) {
        for (uint32 x = 0; x < width; x++) {
            uint8* p = image.At(x, y);
            // Dividing by width - 1 makes the last column exactly 255: a width of 5 gives 0, 63,
            // 127, 191, 255. A width of 1 divides by 1 instead of 0.
            p[0] = uint8(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = uint8(y * 255 / (height > 1 ? height - 1 : 1));
            // Runs from 128 to 191 and starts again, so it never leaves the range of a byte.
            p[2] = uint8(128 + (x + y) % 64);
            // The red ramp upside down: a width of 5 gives 255, 192, 128, 64, 0.
            p[3] = withAlpha ? uint8(255 - x * 255 / (width > 1 ? width - 1 : 1)) : 255;
        }
    }
    return image;
}

Image make_noise(uint32 width, uint32 height, uint32 seed)
{
    Image image{width, height, std::vector<uint8>(size_t(width) * height * 4)};
    // The generator relies on uint32 arithmetic wrapping around, so the same seed and size give
    // the same picture everywhere. The + 1 keeps seed 0 from starting at state 0.
    uint32 state = seed * 2654435761u + 1;
    for (size_t i = 0; i < image.rgba.size(); i++) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        // The state also advances for the alpha bytes, whose value is fixed at 255.
        image.rgba[i] = i % 4 == 3 ? 255 : uint8(state >> 24);
    }
    return image;
}

Image stored_for_orientation(const Image& picture, int orientation)
{
    // Orientations 5 to 8 exchange the axes, so the stored size is the upright size with width and
    // height swapped. The orientation must be 1 to 8; 1 falls to the default case and copies the
    // pixels unmoved.
    bool turned = orientation >= 5;
    uint32 w = turned ? picture.height : picture.width; // stored size
    uint32 h = turned ? picture.width : picture.height;
    Image stored{w, h, std::vector<uint8>(picture.rgba.size())};
    // Upright (x, y) comes from stored (sx, sy), as the orientations define.
    for (uint32 y = 0; y < picture.height; y++) {
        for (uint32 x = 0; x < picture.width; x++) {
            uint32 sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            // 5 and 7 are mirrored as well as turned: 5 swaps x and y, 7 does the same across the
            // other diagonal.
            case 5:
                sx = y;
                sy = x;
                break;
            // For an upright picture of 3 x 2 the stored one is 2 x 3 (w = 2, h = 3). Upright (0,
            // 0) comes from stored (0, 2), the bottom left corner, and upright (2, 1) from stored
            // (1, 0), the top right one.
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            // The opposite turn of 6: with the same 3 x 2 picture, upright (0, 0) comes from
            // stored (1, 0), the top right corner.
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            memcpy(stored.At(sx, sy), picture.At(x, y), 4);
        }
    }
    return stored;
}

Image image_of(const BBitmap& bitmap)
{
    // Reads four bytes for each pixel, so the bitmap must have a 32-bit colour space.
    Image image{uint32(bitmap.PixelWidth()), uint32(bitmap.PixelHeight()), {}};
    image.rgba.resize(size_t(image.width) * image.height * 4);
    // The fourth byte of B_RGB32 is not alpha. Taking it as it is would let compare see
    // differences that mean nothing.
    bool opaque = bitmap.ColorSpace() == B_RGB32;
    for (uint32 y = 0; y < image.height; y++) {
        // Rows are found by BytesPerRow, which may be larger than width * 4; the Image has no such
        // padding.
        const uint8* row =
            static_cast<const uint8*>(bitmap.Bits()) + size_t(y) * bitmap.BytesPerRow();
        for (uint32 x = 0; x < image.width; x++) {
            uint8* p = image.At(x, y);
            // The bitmap keeps its bytes as B, G, R, A, so the first and third change places.
            p[0] = row[x * 4 + 2];
            p[1] = row[x * 4 + 1];
            p[2] = row[x * 4 + 0];
            p[3] = opaque ? 255 : row[x * 4 + 3];
        }
    }
    return image;
}

Difference compare(const Image& a, const Image& b)
{
    // 1000 is beyond the 255 that two channels can differ by, so a wrong size fails a check
    // against any tolerance up to that.
    if (a.width != b.width || a.height != b.height)
        return {1000, 1000};
    int largest = 0;
    double total = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        // Alpha itself is still compared for such a pixel, and it adds one sample to the mean
        // instead of four. An opaque pair that differs by 4 in red alone gives a mean of 4 / 4 =
        // 1; with one clear pair beside it, 4 / 5 = 0.8.
        bool clear = a.rgba[i + 3] == 0 && b.rgba[i + 3] == 0;
        for (int c = 0; c < 4; c++) {
            if (clear && c < 3)
                continue;
            int d = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            largest = std::max(largest, d);
            total += d;
            count++;
        }
    }
    return {largest, count > 0 ? total / double(count) : 0};
}

namespace
{

// Runs both steps on one roster and keeps their statuses apart. When Identify fails, translated
// stays B_ERROR and bitmap stays null, so a test can tell which step refused the data.
Decoded decode_source(BPositionIO* source, const Bytes& screenProfile = {})
{
    Decoded result;
    BTranslatorRoster roster;
    roster.AddTranslators();
    // Has to be set before Translate runs; an empty profile leaves the roster as it was created.
    if (!screenProfile.empty())
        roster.SetScreenProfile(screenProfile.data(), screenProfile.size());
    // Fills result.info, which Translate below is given to choose the translator.
    result.identified = roster.Identify(source, nullptr, &result.info, 0, nullptr, 0);
    if (result.identified != B_OK)
        return result;
    BBitmapStream stream;
    result.translated =
        roster.Translate(source, &result.info, nullptr, &stream, B_TRANSLATOR_BITMAP);
    // B_PARTIAL_DATA counts as a result here, so the status stays visible next to the bitmap of a
    // truncated source.
    if (result.translated == B_OK || result.translated == B_PARTIAL_DATA) {
        BBitmap* bitmap = nullptr;
        // Detaching takes the bitmap out of the stream, which would otherwise delete it on leaving
        // this function; result.bitmap owns it from here. If that fails the status becomes
        // B_ERROR, so success is not reported without a bitmap.
        if (stream.DetachBitmap(&bitmap) == B_OK)
            result.bitmap.reset(bitmap);
        else
            result.translated = B_ERROR;
    }
    return result;
}

} // namespace

Decoded decode(const Bytes& bytes)
{
    BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
    return decode_source(&source);
}

Decoded decode_for_screen(const Bytes& bytes, const Bytes& screenProfile)
{
    BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
    return decode_source(&source, screenProfile);
}

Decoded decode_path(const std::string& path)
{
    // The open is not checked here; whatever Identify makes of the file shows in identified.
    BFile file(path.c_str(), B_READ_ONLY);
    return decode_source(&file);
}

// A file that cannot be opened and an empty file both give an empty vector, so a caller who needs
// to tell them apart must check otherwise. A read error ends the loop and returns what came before
// it.
Bytes read_file(const std::string& path)
{
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    uint8 buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Replaces an existing file. Empty bytes still leave an empty file behind, since opening it with
// "wb" creates it.
void write_file(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string temporary_folder()
{
    // Made on the first call and kept for the process, so later calls return the same path. If
    // making it failed, the path stays empty and each call throws.
    static TempFolder folder;
    if (folder.Path().empty())
        throw std::runtime_error("mkdtemp");
    return folder.Path();
}

// Builds 26 bytes: an 8-byte header, the entry count, one 12-byte entry and the offset of the next
// directory. Every number goes through u16 or u32, so that the whole structure follows the byte
// order announced by its first two letters.
Bytes make_exif(int orientation, bool bigEndian)
{
    auto u16 = [&](Bytes& b, uint32 v) {
        if (bigEndian) {
            b.push_back(uint8(v >> 8));
            b.push_back(uint8(v));
        } else {
            b.push_back(uint8(v));
            b.push_back(uint8(v >> 8));
        }
    };
    // Not only the bytes but also the two halves change order: 8 becomes 00 00 00 08 in big endian
    // and 08 00 00 00 in little endian.
    auto u32 = [&](Bytes& b, uint32 v) {
        if (bigEndian) {
            u16(b, v >> 16);
            u16(b, v & 0xFFFF);
        } else {
            u16(b, v & 0xFFFF);
            u16(b, v >> 16);
        }
    };
    Bytes b;
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    u16(b, 42);
    // Offset of the first directory, which follows directly after this 8-byte header.
    u32(b, 8);
    u16(b, 1);      // one entry
    u16(b, 0x0112); // Orientation
    u16(b, 3);      // SHORT
    u32(b, 1);
    // A SHORT fills the first two bytes of the four-byte value field, in both byte orders, and the
    // rest is padding. Orientation 6 is 00 06 00 00 in big endian; writing it with u32 would give
    // 00 00 00 06, which reads as 0.
    u16(b, uint32(orientation));
    u16(b, 0);
    u32(b, 0); // no next IFD
    return b;
}

// JPEG -------------------------------------------------------------------

Bytes encode_jpeg(const Image& image, JpegKind kind, int quality, const Bytes& exif)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The standard handler ends the process on a fatal error, so no call below returns a failure
    // to check.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates and enlarges it with malloc. It stays ours
    // after jpeg_destroy_compress and is freed below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    bool cmyk = kind == JpegKind::kCMYK || kind == JpegKind::kYCCK;
    bool grey = kind == JpegKind::kGrey;
    cinfo.input_components = grey ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Derives its settings from in_color_space, so that comes first. It also resets the quality
    // tables and arith_code, so all adjustments come after it.
    jpeg_set_defaults(&cinfo);
    if (cmyk)
        jpeg_set_colorspace(&cinfo, kind == JpegKind::kYCCK ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The scan script depends on the components of the file's colour space, so it is made after
    // jpeg_set_colorspace.
    if (kind == JpegKind::kProgressive)
        jpeg_simple_progression(&cinfo);
    if (kind == JpegKind::kArithmetic)
        cinfo.arith_code = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline. The
    // "Exif" prefix is added here because make_exif leaves it out.
    if (!exif.empty()) {
        Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), exif.begin(), exif.end());
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    // Four bytes a pixel is enough for every kind; grey and RGB use only the front of the row.
    std::vector<uint8> row(size_t(image.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        uint32 y = cinfo.next_scanline;
        for (uint32 x = 0; x < image.width; x++) {
            const uint8* p = image.At(x, y);
            if (grey) {
                // Grey is the green channel, not a weighted sum, so the expected picture has green
                // in all three colours. The grey PNG and TIFF kinds do the same.
                row[x] = p[1];
            } else if (cmyk) {
                // As Adobe writes it (inverted): these bytes show as (r, g, b).
                row[x * 4 + 0] = p[0];
                row[x * 4 + 1] = p[1];
                row[x * 4 + 2] = p[2];
                // Inverted too: 255 means no black ink. A red pixel is written as 255, 0, 0, 255.
                row[x * 4 + 3] = 255;
            } else {
                memcpy(&row[x * 3], p, 3);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Sets the final buffer and size, so both may be read only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}

// PNG --------------------------------------------------------------------

Bytes encode_png(const Image& image, PngKind kind, const Bytes& exif)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 8;
    Bytes raw;
    spng_plte plte = {};
    spng_trns trns = {};
    switch (kind) {
    case PngKind::kRGBA8:
    case PngKind::kInterlaced:
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        ihdr.interlace_method = kind == PngKind::kInterlaced ? 1 : 0;
        raw = image.rgba;
        break;
    case PngKind::kRGB8:
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            raw.insert(raw.end(), &image.rgba[i], &image.rgba[i] + 3);
        break;
    case PngKind::kGrey16:
        ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
        ihdr.bit_depth = 16;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            // Samples in the host's order; the high byte is the 8-bit value.
            uint16 v = uint16(image.rgba[i + 1] << 8 | 0x80);
            // With 0x80 below it, the sample comes back to the same 8-bit value whether a decoder
            // cuts or rounds. Green 200 gives 51328: the high byte is 200, and 51328 / 257 = 199.7
            // rounds to 200.
            raw.insert(raw.end(), reinterpret_cast<uint8*>(&v), reinterpret_cast<uint8*>(&v) + 2);
        }
        break;
    case PngKind::kPalette: {
        ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
        std::map<uint32, uint8> indices;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            uint32 key;
            // The key holds all four bytes, so one colour with two alphas takes two entries. The
            // image may have at most 256 different pixels, as an index is one byte.
            memcpy(&key, &image.rgba[i], 4);
            auto it = indices.find(key);
            if (it == indices.end()) {
                uint8 index = uint8(indices.size());
                it = indices.emplace(key, index).first;
                plte.entries[index] = {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], 255};
                trns.type3_alpha[index] = image.rgba[i + 3];
            }
            raw.push_back(it->second);
        }
        plte.n_entries = uint32(indices.size());
        trns.n_type3_entries = uint32(indices.size());
        break;
    }
    }
    // The header goes first because its colour type decides how the rest is understood, then the
    // palette, then the alphas that refer to its entries.
    spng_set_ihdr(ctx, &ihdr);
    if (kind == PngKind::kPalette) {
        spng_set_plte(ctx, &plte);
        spng_set_trns(ctx, &trns);
    }
    if (!exif.empty()) {
        // The PNG chunk takes the structure without the "Exif" prefix that JPEG needs. The cast is
        // there only because the field is not const.
        spng_exif e = {exif.size(), const_cast<char*>(reinterpret_cast<const char*>(exif.data()))};
        spng_set_exif(ctx, &e);
    }
    // SPNG_FMT_PNG says that raw already has the layout of the header, 16-bit samples in host
    // order. Finalizing also writes the end of the file, without which the buffer could not be
    // fetched.
    int error = spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (error != 0)
        throw std::runtime_error(std::string("spng: ") + spng_strerror(error));
    size_t length = 0;
    // The buffer now belongs to the caller, hence the free below, apart from the context.
    void* png = spng_get_png_buffer(ctx, &length, &error);
    Bytes bytes(static_cast<uint8*>(png), static_cast<uint8*>(png) + length);
    free(png);
    spng_ctx_free(ctx);
    return bytes;
}

// GIF --------------------------------------------------------------------

namespace
{
// giflib calls this for each piece of output, with the Bytes given to EGifOpen as UserData.
// Returning less than length would count as a failed write.
int write_gif(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
} // namespace

Bytes encode_gif(const Image& image, bool interlaced)
{
    std::map<uint32, int> indices;
    GifColorType colors[256] = {};
    int transparent = -1;
    std::vector<GifPixelType> pixels;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        // Every fully transparent pixel shares one key, which no colour can have, since those end
        // at 0x00FFFFFF. Any other alpha is ignored and the pixel becomes opaque.
        uint32 key =
            image.rgba[i + 3] == 0
                ? 0xFFFFFFFFu
                : uint32(image.rgba[i]) << 16 | uint32(image.rgba[i + 1]) << 8 | image.rgba[i + 2];
        auto it = indices.find(key);
        if (it == indices.end()) {
            int index = int(indices.size());
            if (index > 255)
                throw std::runtime_error("too many colours for GIF");
            it = indices.emplace(key, index).first;
            colors[index] = {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
            if (key == 0xFFFFFFFFu)
                transparent = index;
        }
        pixels.push_back(GifPixelType(it->second));
    }
    Bytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write_gif, &error);
    // Selects GIF89a, the version that knows the graphic control extension used for transparency.
    EGifSetGifVersion(gif, true);
    // giflib wants a power of two as the number of colours, so all 256 go in and unused ones stay
    // black. The screen description takes its own copy, so this map is freed at the end.
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, int(image.width), int(image.height), 8, 0, map);
    if (transparent >= 0) {
        // The 1 switches transparency on, the two zeros are the delay, and the last byte is the
        // transparent index. The extension applies to the image that follows, so it must precede
        // the image description.
        GifByteType gce[4] = {1, 0, 0, GifByteType(transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    EGifPutImageDesc(gif, 0, 0, int(image.width), int(image.height), interlaced, nullptr);
    auto put = [&](uint32 y) {
        EGifPutLine(gif, &pixels[size_t(y) * image.width], int(image.width));
    };
    // giflib stores lines in the order they come and only marks the image as interlaced, so the
    // order is made here. Ten rows go out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    if (interlaced) {
        const uint32 start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; pass++)
            for (uint32 y = start[pass]; y < image.height; y += step[pass])
                put(y);
    } else {
        for (uint32 y = 0; y < image.height; y++)
            put(y);
    }
    // Writes the end of the file through write_gif, so bytes is complete only after this.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// WebP -------------------------------------------------------------------

Bytes encode_webp(const Image& image, bool lossless)
{
    uint8* out = nullptr;
    int stride = int(image.width) * 4;
    // The simple lossless call may still change colours under fully transparent pixels, which
    // compare leaves out. On failure the size is 0 and the result is an empty vector.
    size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), int(image.width),
                                                    int(image.height), stride, &out)
                           : WebPEncodeRGBA(image.rgba.data(), int(image.width), int(image.height),
                                            stride, 95, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// TIFF -------------------------------------------------------------------

Bytes encode_tiff(const Image& image, TiffKind kind, int orientation)
{
    // Together with the process id, keeps the name different for each call, also between
    // processes.
    static int counter = 0;
    std::string path = temporary_folder() + "/encoded-" + std::to_string(getpid()) + "-" +
                       std::to_string(counter++) + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Only writes the tag; the pixels are stored as given. To get an upright picture back, pass
    // the result of stored_for_orientation with the same value.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Small strips give even small pictures several of them: 10 rows make strips of 4, 4 and 2.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
    int samples = 3;
    std::vector<uint16_t> red(256), green(256), blue(256);
    std::map<uint32, uint8> indices;
    switch (kind) {
    case TiffKind::kRGB:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        break;
    case TiffKind::kRGBA: {
        samples = 4;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // Declares the fourth sample as alpha that is not multiplied into the colours, which is
        // how Image holds it.
        uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        break;
    }
    case TiffKind::kGrey:
        samples = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        break;
    case TiffKind::kPalette:
        samples = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // A first pass collects the colours, because the colour map must be set before any row is
        // written. Alpha is ignored, and the image may have at most 256 colours.
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            uint32 key =
                uint32(image.rgba[i]) << 16 | uint32(image.rgba[i + 1]) << 8 | image.rgba[i + 2];
            if (indices.count(key) == 0) {
                uint8 index = uint8(indices.size());
                indices[key] = index;
                // The colour map has 16-bit values; times 257 spreads the range fully, so 255
                // becomes 65535 and 128 becomes 32896.
                red[index] = uint16_t(image.rgba[i] * 257);
                green[index] = uint16_t(image.rgba[i + 1] * 257);
                blue[index] = uint16_t(image.rgba[i + 2] * 257);
            }
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        break;
    case TiffKind::kCMYK:
        samples = 4;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        break;
    }
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    std::vector<uint8> row(size_t(image.width) * samples);
    for (uint32 y = 0; y < image.height; y++) {
        for (uint32 x = 0; x < image.width; x++) {
            const uint8* p = image.At(x, y);
            uint8* o = &row[size_t(x) * samples];
            switch (kind) {
            case TiffKind::kRGB:
                memcpy(o, p, 3);
                break;
            case TiffKind::kRGBA:
                memcpy(o, p, 4);
                break;
            case TiffKind::kGrey:
                o[0] = p[1];
                break;
            case TiffKind::kPalette:
                // Always finds an entry, since the pass above has seen every pixel.
                o[0] = indices[uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2]];
                break;
            case TiffKind::kCMYK:
                // Here the samples are amounts of ink, not inverted as in the JPEG: (200, 100, 0)
                // becomes 55, 155, 255 and no black.
                o[0] = uint8(255 - p[0]);
                o[1] = uint8(255 - p[1]);
                o[2] = uint8(255 - p[2]);
                o[3] = 0;
                break;
            }
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Writes out the last strip and the directory, so the file can be read back only after this.
    TIFFClose(tif);
    Bytes bytes = read_file(path);
    unlink(path.c_str());
    return bytes;
}

// HEIF -------------------------------------------------------------------

namespace
{
// Appends to the Bytes that encode_heif hands to heif_context_write as user data.
heif_error write_heif(heif_context*, const void* data, size_t size, void* user)
{
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const uint8*>(data),
                static_cast<const uint8*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}
} // namespace

Bytes encode_heif(const Image& image, HeifKind kind, const Bytes& profile)
{
    heif_init(nullptr);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(
        ctx, kind == HeifKind::kAV1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder);
    // Stays null when libheif has no encoder for the format; the test then gets an exception
    // instead of a crash.
    if (encoder == nullptr)
        throw std::runtime_error("no HEIF encoder");
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* img = nullptr;
    heif_image_create(int(image.width), int(image.height), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, int(image.width), int(image.height), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    // Rows in the plane are stride bytes apart, which may be more than width * 3, so they are
    // copied one by one.
    for (uint32 y = 0; y < image.height; y++)
        for (uint32 x = 0; x < image.width; x++)
            memcpy(plane + size_t(y) * stride + x * 3, image.At(x, y), 3);
    // The profile is attached to the image and so must be there before encoding; the pixels are
    // not converted to it.
    if (!profile.empty())
        heif_image_set_raw_color_profile(img, "prof", profile.data(), profile.size());
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(ctx, img, encoder, nullptr, &handle);
    Bytes bytes;
    heif_writer writer = {1, write_heif};
    heif_context_write(ctx, &writer, &bytes);
    heif_image_handle_release(handle);
    heif_image_release(img);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

// JPEG XL ----------------------------------------------------------------

namespace
{

// Gives libjxl its input in a fixed order: basic information, colour, frame settings, pixels, end
// of input. Only then is the output collected.
Bytes encode_jxl(const Image& image, const Bytes& profile, bool lossless)
{
    JxlEncoder* enc = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = image.width;
    info.ysize = image.height;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // libjxl counts alpha as an extra channel, so 3 colour channels and 1 extra match the 4
    // channels of the pixel format below.
    info.num_extra_channels = 1;
    info.alpha_bits = 8;
    // Lossless needs the pixels kept in their original colour space; otherwise libjxl may convert
    // them to its own.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    JxlEncoderSetBasicInfo(enc, &info);
    if (profile.empty()) {
        JxlColorEncoding color;
        JxlColorEncodingSetToSRGB(&color, JXL_FALSE);
        JxlEncoderSetColorEncoding(enc, &color);
    } else if (JxlEncoderSetICCProfile(enc, profile.data(), profile.size()) != JXL_ENC_SUCCESS) {
        throw std::runtime_error("libjxl refused the profile");
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    if (lossless)
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    else
        JxlEncoderSetFrameDistance(settings, 0.5f);
    JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &format, image.rgba.data(), image.rgba.size()) !=
        JXL_ENC_SUCCESS)
        throw std::runtime_error("libjxl refused the frame");
    // Tells libjxl that no frame follows, so that it can finish the file.
    JxlEncoderCloseInput(enc);
    Bytes bytes(4096);
    uint8_t* next = bytes.data();
    size_t available = bytes.size();
    JxlEncoderStatus status;
    while ((status = JxlEncoderProcessOutput(enc, &next, &available)) == JXL_ENC_NEED_MORE_OUTPUT) {
        // Resizing may move the memory, so next is rebuilt from the count of bytes used. With 4090
        // of 4096 used, the buffer grows to 8192 and 4102 are available.
        size_t used = size_t(next - bytes.data());
        bytes.resize(bytes.size() * 2);
        next = bytes.data() + used;
        available = bytes.size() - used;
    }
    // Cuts off the unused end of the last enlargement.
    bytes.resize(size_t(next - bytes.data()));
    JxlEncoderDestroy(enc);
    // The loop also ends on an error, so the status tells a finished file from a broken one.
    if (status != JXL_ENC_SUCCESS)
        throw std::runtime_error("libjxl failed");
    return bytes;
}

} // namespace

Bytes encode_jxl_lossless(const Image& image, const Bytes& profile)
{
    return encode_jxl(image, profile, true);
}

Bytes encode_jxl_lossy(const Image& image, const Bytes& profile)
{
    return encode_jxl(image, profile, false);
}

} // namespace test
