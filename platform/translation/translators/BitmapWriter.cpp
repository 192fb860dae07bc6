/*
 * Carries a decoded picture from a translator's rows to the destination stream. Begin writes the
 * header and settles where the rows live, the translator fills them, and Finish turns, writes or
 * merely seeks past them, depending on that choice. fOwned records it: null after Begin means the
 * rows are the destination's own memory. The calls must come in that order, and Finish has to
 * follow even an in-place decode, because it leaves the destination positioned after the pixels.
 * The free functions at the end work on rows of 32-bit pixels.
 */
#include "BitmapWriter.h"

#include <BitmapStream.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

// swap_red_blue loads a pixel as one integer and picks channels by mask; on a big-endian host the
// same masks would swap the wrong two bytes.
static_assert(std::endian::native == std::endian::little,
              "pixel conversions assume a little-endian host");

namespace BPrivate
{

BitmapWriter::BitmapWriter(BPositionIO* destination) : fDestination(destination) {}

BitmapWriter::~BitmapWriter()
{
    // Still set when a decode failed before Finish; otherwise it is null and free does nothing.
    free(fOwned);
}

status_t BitmapWriter::Begin(uint32 width, uint32 height, Alpha alpha, int orientation)
{
    // A second Begin before Finish would write another header and lose the buffer.
    if (fBegun)
        return B_ERROR;
    if (width == 0 || height == 0)
        return B_ILLEGAL_DATA;
    if (uint64(width) * height > kMaxTranslatorPixels)
        return B_NO_MEMORY;
    fOrientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    fWidth = width;
    fHeight = height;
    fRowBytes = size_t(width) * 4;
    // Orientations 5 to 8 swap the sides: a stored 4000 x 3000 picture with orientation 6 gets a
    // header for 3000 x 4000.
    bool turned = fOrientation >= 5;
    uint32 outWidth = turned ? height : width;
    uint32 outHeight = turned ? width : height;

    TranslatorBitmap header;
    header.magic = B_TRANSLATOR_BITMAP;
    header.bounds = BRect(0, 0, float(outWidth - 1), float(outHeight - 1));
    header.rowBytes = uint32(outWidth) * 4;
    header.colors = alpha == Alpha::kOpaque ? B_RGB32 : B_RGBA32;
    // Fits in 32 bits: the pixel limit of 2^28 makes this at most 2^30 bytes.
    header.dataSize = uint32(uint64(header.rowBytes) * outHeight);
    uint8 bytes[sizeof(TranslatorBitmap)];
    write_translator_bitmap_header(header, bytes);
    // The stream may start anywhere in the destination, so its position is kept; below it is moved
    // past the header to the first pixel.
    fDataStart = fDestination->Position();
    if (fDataStart < 0)
        return status_t(fDataStart);
    ssize_t written = fDestination->Write(bytes, sizeof bytes);
    if (written < 0)
        return status_t(written);
    if (written != ssize_t(sizeof bytes))
        return B_IO_ERROR;
    fDataStart += off_t(sizeof bytes);

    size_t total = fRowBytes * height;
    auto* stream = dynamic_cast<BBitmapStream*>(fDestination);
    // Not for turned pictures: turning in the same memory would overwrite pixels still to be read.
    if (stream != nullptr && fOrientation == 1)
        fPixels = stream->DirectPixels(fDataStart, total);
    if (fPixels == nullptr) {
        // Zeroed, so pixels that a translator skips come out transparent, as the BMP run-length
        // decoder expects.
        fOwned = static_cast<uint8*>(calloc(1, total));
        if (fOwned == nullptr)
            return B_NO_MEMORY;
        fPixels = fOwned;
    }
    fBegun = true;
    return B_OK;
}

namespace
{

// Where the pixel (x, y) of the upright picture lies in the stored one.
inline const uint8* source_pixel(const uint8* pixels, size_t rowBytes, uint32 w, uint32 h,
                                 int orientation, uint32 x, uint32 y)
{
    // For orientation 6 and a stored picture of 3 x 2, upright (0, 0) comes from stored (0, 1),
    // the bottom left, and upright (1, 2) from (2, 0), the top right.
    uint32 sx, sy;
    switch (orientation) {
    case 2:
        sx = w - 1 - x;
        sy = y;
        break;
    case 3:
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
    case 4:
        sx = x;
        sy = h - 1 - y;
        break;
    case 5:
        sx = y;
        sy = x;
        break;
    case 6:
        sx = y;
        sy = h - 1 - x;
        break;
    case 7:
        sx = w - 1 - y;
        sy = h - 1 - x;
        break;
    case 8:
        sx = w - 1 - y;
        sy = x;
        break;
    default:
        sx = x;
        sy = y;
        break;
    }
    return pixels + size_t(sy) * rowBytes + size_t(sx) * 4;
}

} // namespace

status_t BitmapWriter::Finish()
{
    if (!fBegun)
        return B_ERROR;
    fBegun = false;
    bool turned = fOrientation >= 5;
    uint32 outWidth = turned ? fHeight : fWidth;
    uint32 outHeight = turned ? fWidth : fHeight;
    size_t outRowBytes = size_t(outWidth) * 4;
    off_t end = fDataStart + off_t(outRowBytes * outHeight);

    // The pixels are in place, but nothing has moved the position past them yet.
    if (fOwned == nullptr) {
        // Decoded in place.
        fDestination->Seek(end, B_SEEK_SET);
        return B_OK;
    }
    uint8* direct = nullptr;
    // A turned picture can still avoid the Write calls: it is turned from the writer's buffer
    // straight into the bitmap's memory.
    if (auto* stream = dynamic_cast<BBitmapStream*>(fDestination))
        direct = stream->DirectPixels(fDataStart, outRowBytes * outHeight);

    uint8* row = nullptr;
    // Only turned rows that go through Write need this scratch row; upright ones are written from
    // the buffer itself. If it cannot be allocated, the destructor frees fOwned.
    if (direct == nullptr && fOrientation != 1) {
        row = static_cast<uint8*>(malloc(outRowBytes));
        if (row == nullptr)
            return B_NO_MEMORY;
    }
    status_t status = B_OK;
    fDestination->Seek(fDataStart, B_SEEK_SET);
    for (uint32 y = 0; y < outHeight && status == B_OK; y++) {
        uint8* out = direct != nullptr ? direct + size_t(y) * outRowBytes : row;
        if (fOrientation == 1) {
            if (direct != nullptr)
                memcpy(out, Row(y), outRowBytes);
            else
                out = Row(y);
        } else {
            for (uint32 x = 0; x < outWidth; x++)
                memcpy(out + size_t(x) * 4,
                       source_pixel(fPixels, fRowBytes, fWidth, fHeight, fOrientation, x, y), 4);
        }
        if (direct == nullptr) {
            ssize_t written = fDestination->Write(out, outRowBytes);
            if (written < 0)
                status = status_t(written);
            else if (size_t(written) != outRowBytes)
                status = B_IO_ERROR;
        }
    }
    free(row);
    free(fOwned);
    fOwned = nullptr;
    fPixels = nullptr;
    // Needed after direct copying, which does not move the position.
    if (status == B_OK)
        fDestination->Seek(end, B_SEEK_SET);
    return status;
}

void swap_red_blue(uint8* pixels, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        uint32 v;
        memcpy(&v, pixels + i * 4, 4);
        // Bytes 1, 2, 3, 4 load as 0x04030201 and become 0x04010203, stored as 3, 2, 1, 4. Green
        // and alpha keep their places.
        v = (v & 0xff00ff00u) | (v & 0xffu) << 16 | (v >> 16 & 0xffu);
        memcpy(pixels + i * 4, &v, 4);
    }
}

void set_opaque(uint8* pixels, size_t count)
{
    for (size_t i = 0; i < count; i++)
        pixels[i * 4 + 3] = 255;
}

void fill_missing_rows(BitmapWriter& out, uint32 y)
{
    for (; y < out.Height(); y++) {
        uint8* row = out.Row(y);
        // This sets alpha to 0x80 as well, so set_opaque has to come after it.
        memset(row, 0x80, size_t(out.Width()) * 4);
        set_opaque(row, out.Width());
    }
}

} // namespace BPrivate
