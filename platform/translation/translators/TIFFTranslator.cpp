// TIFF through libtiff: the first page, in any photometric form libtiff's
// RGBA interface reads (grey, palette, RGB, RGBA, CMYK, YCbCr, bilevel ...),
// turned upright by the Orientation tag.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ImageTranslator.h"

#include <cstdarg>
#include <cstring>
#include <vector>

// libtiff's own uint8 and uint32 names would clash with the platform's.
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>

namespace BPrivate
{

namespace
{

// libtiff allocates strips, tiles and tables as the file asks; no single
// block may be larger than this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(256) * 1024 * 1024;

// No picture has more samples to a pixel than this (colour, alpha and a few
// extra channels), nor more bits to a sample than a double. A header that
// says more only asks for line buffers of gigabytes for a small picture.
constexpr uint16_t kMaxSamplesPerPixel = 16;
constexpr uint16_t kMaxBitsPerSample = 64;

// What the libtiff callbacks share during one Decode. Reading and seeking move the position; the
// size is taken once, before the file is opened, and serves both SEEK_END and the check of the
// strip and tile ranges. The source is borrowed, not owned.
struct Handle {
    BPositionIO* io;
    off_t position;
    off_t size;
};

// Reads at the handle's own position and advances it by what was really read. A short count is
// passed on as it is, and libtiff decides whether that is an error.
tmsize_t read_proc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* handle = static_cast<Handle*>(h);
    if (size <= 0)
        return 0;
    ssize_t n = handle->io->ReadAt(handle->position, buffer, size_t(size));
    if (n < 0)
        return -1;
    handle->position += n;
    return tmsize_t(n);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t)
{
    return -1;
}

// The sum is tested before it is made, because signed overflow is undefined. With base 100 and
// offset INT64_MAX, the room left is 0, so the call fails and the position stays as it was.
toff_t seek_proc(thandle_t h, toff_t offset, int whence)
{
    auto* handle = static_cast<Handle*>(h);
    off_t base = whence == SEEK_CUR ? handle->position : whence == SEEK_END ? handle->size : 0;
    if (offset > toff_t(INT64_MAX) || base > INT64_MAX - off_t(offset))
        return toff_t(-1);
    handle->position = base + off_t(offset);
    return toff_t(handle->position);
}

// TIFFClose calls this, but the source belongs to the caller of Decode and stays open.
int close_proc(thandle_t)
{
    return 0;
}

toff_t size_proc(thandle_t h)
{
    return toff_t(static_cast<Handle*>(h)->size);
}

// Zero tells libtiff that mapping is not available, so all data comes through read_proc.
int map_proc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmap_proc(thandle_t, void*, toff_t) {}

// Messages stay with the file: nothing is printed.
int quiet_handler(TIFF*, void*, const char*, const char*, va_list)
{
    // Nonzero marks the message as handled, which keeps libtiff from passing it on to its global
    // handlers.
    return 1;
}

struct Options {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~Options()
    {
        if (options != nullptr)
            TIFFOpenOptionsFree(options);
    }
};

// Closes the file on every return from Decode. It is declared there after the Handle and so runs
// before that is gone, as TIFFClose still uses the callbacks.
struct Closer {
    TIFF* tif;
    ~Closer()
    {
        if (tif != nullptr)
            TIFFClose(tif);
    }
};

// The raster comes premultiplied; the bitmap's alpha is straight.
void unpremultiply(uint8* pixels, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        uint8* p = pixels + i * 4;
        uint32 a = p[3];
        // Zero alpha would divide by zero, and full alpha changes nothing.
        if (a == 0 || a == 255)
            continue;
        for (int c = 0; c < 3; c++) {
            // Rounded to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // colour above its alpha, such as 200 at 100, gives 510 and is cut to 255.
            uint32 v = (uint32(p[c]) * 255 + a / 2) / a;
            p[c] = uint8(v > 255 ? 255 : v);
        }
    }
}

class TIFFTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "TIFF images"; }
    const char* Info() const override { return "TIFF images (first page), decoded by libtiff"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        const uint8* b = head.bytes;
        if (head.length < 8)
            return B_NO_TRANSLATOR;
        // Byte 2 or 3 holds the version in the byte order named by the first two bytes: 42 for
        // classic TIFF, 43 for BigTIFF.
        bool little = b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0;
        bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
        if (!little && !big)
            return B_NO_TRANSLATOR;
        fill_info(info, 'TIFF', "TIFF image", "image/tiff", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        Handle handle{source, 0, 0};
        if (source->GetSize(&handle.size) != B_OK)
            return B_IO_ERROR;
        Options options;
        if (options.options == nullptr)
            return B_NO_MEMORY;
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.options, kMaxSingleAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options.options, quiet_handler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options.options, quiet_handler, nullptr);
        Closer closer{TIFFClientOpenExt("source", "rm", &handle, read_proc, write_proc, seek_proc,
                                        close_proc, size_proc, map_proc, unmap_proc,
                                        options.options)};
        TIFF* tif = closer.tif;
        if (tif == nullptr)
            return B_ILLEGAL_DATA;

        uint32_t width = 0, height = 0;
        if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
            !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
            return B_ILLEGAL_DATA;
        if (uint64(width) * height > kMaxTranslatorPixels)
            return B_NO_MEMORY;

        // What a line and a strip of the file take is checked against the
        // picture before anything is allocated for them: a line holds at
        // most kMaxSamplesPerPixel samples of kMaxBitsPerSample bits for
        // each pixel of the picture's width.
        uint16_t samples = 1, bits = 1, compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (samples == 0 || samples > kMaxSamplesPerPixel || bits == 0 || bits > kMaxBitsPerSample)
            return B_ILLEGAL_DATA;
        const uint64 lineLimit = (uint64(width) * samples * bits + 7) / 8;
        const uint64 lineSize = TIFFScanlineSize64(tif);
        if (lineSize == 0 || lineSize > lineLimit)
            return B_ILLEGAL_DATA;
        // A compression libtiff cannot decode would give a picture of
        // nothing but black.
        if (!TIFFIsCODECConfigured(compression))
            return B_ILLEGAL_DATA;

        // A file that ends before the data of its first page is truncated.
        // Damage inside the data is left to libtiff, which decodes what it can
        // (fax lines with bad codes, for instance).
        uint32_t striles = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
        if (striles == 0)
            return B_ILLEGAL_DATA;
        for (uint32_t i = 0; i < striles; i++) {
            int error = 0;
            uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
            uint64_t count = error == 0 ? TIFFGetStrileByteCountWithErr(tif, i, &error) : 0;
            if (error != 0 || offset > uint64_t(handle.size) ||
                count > uint64_t(handle.size) - offset)
                return B_ILLEGAL_DATA;
        }

        uint16_t format = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
        if (format == SAMPLEFORMAT_IEEEFP)
            return DecodeFloat(tif, width, height, out);

        char message[1024];
        if (!TIFFRGBAImageOK(tif, message))
            return B_ILLEGAL_DATA;
        TIFFRGBAImage image;
        if (!TIFFRGBAImageBegin(&image, tif, 0, message))
            return B_ILLEGAL_DATA;
        // The raster is read as stored; the writer turns it.
        int orientation = image.orientation;
        image.req_orientation = image.orientation;
        bool alpha = image.alpha != 0;
        status_t status = out.Begin(image.width, image.height,
                                    alpha ? Alpha::kTransparent : Alpha::kOpaque, orientation);
        if (status == B_OK) {
            auto* raster = reinterpret_cast<uint32_t*>(out.Row(0));
            if (!TIFFRGBAImageGet(&image, raster, image.width, image.height))
                status = B_ILLEGAL_DATA;
        }
        TIFFRGBAImageEnd(&image);
        if (status != B_OK)
            return status;
        size_t count = size_t(out.Width()) * out.Height();
        swap_red_blue(out.Row(0), count);
        if (alpha)
            unpremultiply(out.Row(0), count);
        // Colours of an embedded profile are shown as the screen's.
        uint32_t profileSize = 0;
        void* profile = nullptr;
        if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile != nullptr) {
            ProfileConversion(profile, profileSize, out).ConvertPicture(out);
        }
        return B_OK;
    }

private:
    // Floating-point samples (0 black to 1 white), in strips: grey, RGB or
    // RGBA, interleaved.
    static status_t DecodeFloat(TIFF* tif, uint32_t width, uint32_t height, BitmapWriter& out)
    {
        uint16_t bits = 0, samples = 1, planar = PLANARCONFIG_CONTIG, photometric = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
        if ((bits != 32 && bits != 64) || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tif) ||
            (grey ? samples < 1 : (photometric != PHOTOMETRIC_RGB || samples < 3)))
            return B_ILLEGAL_DATA;
        size_t bytes = size_t(bits / 8);
        tmsize_t lineSize = TIFFScanlineSize(tif);
        // A line must hold every sample read below: 10 RGB pixels of 32 bits need 10 x 3 x 4 = 120
        // bytes. This bound is what keeps the sample function inside the buffer.
        if (lineSize <= 0 || size_t(lineSize) < size_t(width) * samples * bytes)
            return B_ILLEGAL_DATA;
        bool alpha = !grey && samples >= 4;
        status_t status = out.Begin(width, height, alpha ? Alpha::kTransparent : Alpha::kOpaque, 1);
        if (status != B_OK)
            return status;
        std::vector<uint8_t> line(static_cast<size_t>(lineSize));
        // Turns the sample at an index, counted in samples and not bytes, into 0 to 255. The bytes
        // are copied out with memcpy because the buffer is one of plain bytes.
        auto sample = [&](size_t index) -> uint8_t {
            double v;
            if (bytes == 8) {
                memcpy(&v, &line[index * 8], 8);
            } else {
                float f;
                memcpy(&f, &line[index * 4], 4);
                v = f;
            }
            // Written as a negation so that NaN, for which every comparison is false, becomes 0
            // too.
            if (!(v > 0))
                return 0;
            // Large values and infinity are caught before the cast, which is undefined for them.
            // 0.5 gives 127.5 + 0.5 = 128.
            return v >= 1 ? 255 : uint8_t(v * 255 + 0.5);
        };
        for (uint32_t y = 0; y < height; y++) {
            // Lines are read from the top in order, since compressed strips cannot be entered at
            // any line.
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
                return B_ILLEGAL_DATA;
            uint8_t* row = out.Row(y);
            for (uint32_t x = 0; x < width; x++) {
                // Steps over all samples of a pixel, so extra ones are ignored: with 5 samples,
                // pixel 2 starts at index 10.
                size_t at = size_t(x) * samples;
                uint8_t* p = row + size_t(x) * 4;
                if (grey) {
                    uint8_t v = sample(at);
                    if (photometric == PHOTOMETRIC_MINISWHITE)
                        v = uint8_t(255 - v);
                    p[0] = p[1] = p[2] = v;
                    p[3] = 255;
                } else {
                    // Stored blue first directly, so no swap_red_blue follows as it does in
                    // Decode.
                    p[0] = sample(at + 2);
                    p[1] = sample(at + 1);
                    p[2] = sample(at);
                    p[3] = alpha ? sample(at + 3) : 255;
                }
            }
        }
        return B_OK;
    }
};

} // namespace

const ImageTranslator& tiff_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const TIFFTranslator& kTranslator = *new TIFFTranslator;
    return kTranslator;
}

} // namespace BPrivate
