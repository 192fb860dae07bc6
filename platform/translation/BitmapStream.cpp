/*
 * Presents a bitmap as a seekable stream: a translator header of fixed size, then the rows of
 * pixels. Given a bitmap, it makes the header from it; given none, it gathers the header from the
 * first writes, and MakeBitmap then creates the bitmap that later writes fill. Stream rows are
 * fHeader.rowBytes apart, which may differ from the bitmap's own stride, so reads and writes
 * convert between the two. DetachBitmap hands the bitmap to the caller, after which the stream no
 * longer touches its pixels.
 */
#include <BitmapStream.h>

#include <Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr off_t kHeaderSize = sizeof(TranslatorBitmap);
}

BBitmapStream::BBitmapStream(BBitmap* bitmap) : fBitmap(bitmap)
{
    // Null is allowed: the stream then waits for a header to be written.
    if (fBitmap == nullptr)
        return;
    if (!fBitmap->IsValid()) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fHeader.magic = B_TRANSLATOR_BITMAP;
    fHeader.bounds = fBitmap->Bounds();
    fHeader.rowBytes = uint32(fBitmap->BytesPerRow());
    fHeader.colors = fBitmap->ColorSpace();
    fHeader.dataSize = uint32(fBitmap->BitsLength64());
    write_translator_bitmap_header(fHeader, fHeaderBytes);
    fHaveHeader = true;
    fSize = kHeaderSize + off_t(fBitmap->BitsLength64());
}

// The stream owns its bitmap, including one passed to the constructor, until DetachBitmap hands it
// over.
BBitmapStream::~BBitmapStream()
{
    if (!fDetached)
        delete fBitmap;
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    if (position >= fSize || size == 0)
        return 0;
    size = size_t(std::min<off_t>(off_t(size), fSize - position));
    auto* out = static_cast<uint8*>(buffer);
    size_t done = 0;
    // A read may begin in the header and run on into the pixels; the loop below supplies the rest.
    if (position < kHeaderSize) {
        size_t n = std::min(size, size_t(kHeaderSize - position));
        memcpy(out, fHeaderBytes + position, n);
        done = n;
    }
    while (done < size) {
        off_t offset = position + off_t(done) - kHeaderSize;
        // The detached bitmap may already be gone, so its pixels read as zeros while the size
        // stays the same.
        if (fBitmap == nullptr || fDetached) {
            memset(out + done, 0, size - done);
            break;
        }
        // Rows of the stream are fHeader.rowBytes apart; the bitmap's may differ.
        size_t row = size_t(offset) / fHeader.rowBytes;
        // With rowBytes 16 and a stride of 12, offset 20 is row 1, column 4: up to 8 bytes come
        // from the bitmap and the last 4 of the row are zeros.
        size_t column = size_t(offset) % fHeader.rowBytes;
        size_t n = std::min(size - done, size_t(fHeader.rowBytes) - column);
        size_t have = size_t(fBitmap->BytesPerRow());
        const uint8* bits = static_cast<const uint8*>(fBitmap->Bits()) + row * have;
        if (row < size_t(fBitmap->PixelHeight()) && column < have) {
            size_t copy = std::min(n, have - column);
            memcpy(out + done, bits + column, copy);
            memset(out + done + copy, 0, n - copy);
        } else {
            memset(out + done, 0, n);
        }
        done += n;
    }
    return ssize_t(size);
}

status_t BBitmapStream::MakeBitmap()
{
    read_translator_bitmap_header(fHeaderBytes, &fHeader);
    const BRect& b = fHeader.bounds;
    size_t bpp = bytes_per_pixel(fHeader.colors);
    if (fHeader.magic != B_TRANSLATOR_BITMAP || bpp == 0 || !std::isfinite(b.left) ||
        !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom) ||
        !b.IsValid())
        return B_BAD_VALUE;
    // Bounds include both edges, so 0 to 9 is 10 pixels. Doubles keep the products below from
    // overflowing an integer before they are checked.
    double width = std::floor(b.Width()) + 1;
    double height = std::floor(b.Height()) + 1;
    if (width * height > double(kMaxTranslatorPixels))
        return B_NO_MEMORY;
    // Ten pixels of 4 bytes need rowBytes of at least 40; more is padding. The exact match of
    // dataSize keeps every later pixel offset within the bitmap's rows.
    if (fHeader.rowBytes < width * double(bpp) ||
        double(fHeader.dataSize) != double(fHeader.rowBytes) * height)
        return B_BAD_VALUE;

    // The bitmap starts at 0, 0 whatever the bounds' origin; fHeader keeps the bounds as written.
    auto* bitmap = new (std::nothrow)
        BBitmap(BRect(0, 0, float(width - 1), float(height - 1)), fHeader.colors);
    if (bitmap == nullptr)
        return B_NO_MEMORY;
    if (bitmap->InitCheck() != B_OK) {
        status_t status = bitmap->InitCheck();
        delete bitmap;
        return status;
    }
    fBitmap = bitmap;
    fSize = kHeaderSize + off_t(fHeader.dataSize);
    return B_OK;
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
    // A header that MakeBitmap refused leaves its error here, and every later write returns it.
    if (fStatus != B_OK)
        return fStatus;
    if (position < 0 || fDetached)
        return B_BAD_VALUE;
    if (size == 0)
        return 0;
    const auto* in = static_cast<const uint8*>(buffer);
    size_t done = 0;
    if (!fHaveHeader) {
        // The header comes first, in pieces that leave no gap, before any pixel.
        if (position > fSize)
            return B_BAD_VALUE;
        // Stops at the header's end. Further bytes in the same buffer are pixels, stored below
        // once the bitmap exists.
        size_t n = std::min(size, size_t(kHeaderSize - position));
        memcpy(fHeaderBytes + position, in, n);
        fSize = std::max(fSize, position + off_t(n));
        done = n;
        // The last header byte triggers the bitmap's creation, which also raises fSize to the full
        // length and so makes room for pixels.
        if (fSize == kHeaderSize) {
            status_t status = MakeBitmap();
            if (status != B_OK) {
                fStatus = status;
                return status;
            }
            fHaveHeader = true;
        }
        if (done == size)
            return ssize_t(size);
        if (!fHaveHeader)
            return B_BAD_VALUE;
    } else if (position < kHeaderSize) {
        // The header cannot change once the bitmap exists.
        size_t n = std::min(size, size_t(kHeaderSize - position));
        if (memcmp(fHeaderBytes + position, in, n) != 0)
            return B_BAD_VALUE;
        done = n;
    }
    off_t start = position + off_t(done);
    // A write that would pass the end is refused whole, before any pixel is copied.
    if (start + off_t(size - done) > fSize)
        return B_BAD_VALUE;
    size_t stride = size_t(fBitmap->BytesPerRow());
    auto* bits = static_cast<uint8*>(fBitmap->Bits());
    // With equal strides, stream and bitmap offsets agree and one copy covers all rows.
    if (fHeader.rowBytes == stride) {
        memcpy(bits + (start - kHeaderSize), in + done, size - done);
        return ssize_t(size);
    }
    while (done < size) {
        size_t offset = size_t(position + off_t(done) - kHeaderSize);
        size_t row = offset / fHeader.rowBytes;
        size_t column = offset % fHeader.rowBytes;
        size_t n = std::min(size - done, size_t(fHeader.rowBytes) - column);
        // Bytes beyond the bitmap's stride are padding: they are dropped but counted as written.
        if (column < stride)
            memcpy(bits + row * stride + column, in + done, std::min(n, stride - column));
        done += n;
    }
    return ssize_t(size);
}

// Gives a pointer straight into the bitmap, which works just when both strides are equal and the
// range lies wholly within the pixels. On null the caller has to go through WriteAt.
uint8* BBitmapStream::DirectPixels(off_t position, size_t size)
{
    if (fStatus != B_OK || !fHaveHeader || fBitmap == nullptr || fDetached ||
        fHeader.rowBytes != uint32(fBitmap->BytesPerRow()) || position < kHeaderSize ||
        position + off_t(size) > fSize)
        return nullptr;
    return static_cast<uint8*>(fBitmap->Bits()) + (position - kHeaderSize);
}

off_t BBitmapStream::Seek(off_t position, uint32 seekMode)
{
    off_t base;
    switch (seekMode) {
    case B_SEEK_SET:
        base = 0;
        break;
    case B_SEEK_CUR:
        base = fPosition;
        break;
    case B_SEEK_END:
        base = fSize;
        break;
    default:
        return B_BAD_VALUE;
    }
    // Tested before adding, since the sum itself could overflow. Positions past the end are
    // accepted; ReadAt returns 0 there.
    if ((position > 0 && base > std::numeric_limits<off_t>::max() - position) ||
        base + position < 0)
        return B_BAD_VALUE;
    fPosition = base + position;
    return fPosition;
}

off_t BBitmapStream::Position() const
{
    return fPosition;
}

status_t BBitmapStream::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    // Once a bitmap exists its header fixes the size, so just the present size is accepted. Before
    // that, the size can be set up to the header's length.
    if (fBitmap != nullptr && size != fSize)
        return B_NOT_ALLOWED;
    if (fBitmap == nullptr && size > kHeaderSize)
        return B_NOT_ALLOWED;
    if (fBitmap == nullptr)
        fSize = size;
    return B_OK;
}

status_t BBitmapStream::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    *size = fSize;
    return B_OK;
}

off_t BBitmapStream::Size() const
{
    return fSize;
}

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap)
{
    if (outBitmap == nullptr)
        return B_BAD_VALUE;
    if (fBitmap == nullptr || fDetached)
        return B_ERROR;
    *outBitmap = fBitmap;
    // The pointer stays in fBitmap; this flag is what keeps the destructor from deleting it and
    // makes a second call fail.
    fDetached = true;
    return B_OK;
}
