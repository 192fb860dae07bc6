// BMP, read by hand: the Windows headers (40 to 124 bytes) and the old OS/2
// one (12 bytes); 1, 2, 4 and 8 bits with a palette, RLE8 and RLE4, 16 and
// 32 bits with or without bit fields (an alpha field gives transparency),
// 24 bits; rows bottom-up or top-down.
#include "BitmapWriter.h"
#include "ImageTranslator.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace BPrivate
{

namespace
{

// The stored compression codes that parse_header lets through; its switch turns down the rest.
enum : uint32 {
    kRGB = 0,
    kRLE8 = 1,
    kRLE4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// What parse_header makes of the two headers at the start of the file. Once it has returned true,
// width is positive, height is neither 0 nor INT32_MIN, and bitsPerPixel is one of the depths in
// valid_depth, so Decode does not test these again.
struct Header {
    uint32 dataOffset;
    uint32 headerSize;
    int32 width;
    int32 height; // negative: rows top-down
    uint16 bitsPerPixel;
    uint32 compression;
    uint32 colorsUsed;
    uint32 masks[4]; // red, green, blue, alpha
    // Set for bit fields and for 16-bit pixels, which get default masks when the file gives none.
    // When it is false, 32-bit pixels are copied byte by byte and their fourth byte is ignored.
    bool haveMasks;
};

// Decode's palette lookup relies on this list: 1, 2, 4 and 8 divide a byte evenly, so an index
// never straddles two bytes.
bool valid_depth(uint16 bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
           bits == 32;
}

// Parses the headers from the first bytes; false when they are no BMP's.
bool parse_header(const uint8* b, size_t length, Header* h)
{
    // 26 bytes are the 14-byte file header and the smallest info header of 12, so the reads up to
    // the end of the 12-byte form need no further check.
    if (length < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    *h = Header{};
    h->dataOffset = read_le32(b + 10);
    h->headerSize = read_le32(b + 14);
    const uint8* info = b + 14;
    // The 12-byte header has 16-bit sizes. They are read as signed and must be positive, so this
    // form has no top-down rows.
    if (h->headerSize == 12) {
        h->width = int16(read_le16(info + 4));
        h->height = int16(read_le16(info + 6));
        if (read_le16(info + 8) != 1)
            return false;
        h->bitsPerPixel = read_le16(info + 10);
        h->compression = kRGB;
        return h->width > 0 && h->height > 0 && h->bitsPerPixel != 16 && h->bitsPerPixel != 32 &&
               valid_depth(h->bitsPerPixel);
    }
    if (h->headerSize != 16 && h->headerSize != 40 && h->headerSize != 52 && h->headerSize != 56 &&
        h->headerSize != 64 && h->headerSize != 108 && h->headerSize != 124)
        return false;
    // The 16-byte header ends after the depth, so 30 bytes are enough for it. The larger ones need
    // 54, which covers the compression and colour count read below; masks are checked separately.
    if (length < 14 + size_t(h->headerSize < 40 ? 16 : 40))
        return false;
    h->width = int32(read_le32(info + 4));
    h->height = int32(read_le32(info + 8));
    if (read_le16(info + 12) != 1)
        return false;
    h->bitsPerPixel = read_le16(info + 14);
    // For a 16-byte header both fields keep the zeros from Header{}: plain pixels and a full
    // palette.
    if (h->headerSize >= 40) {
        h->compression = read_le32(info + 16);
        h->colorsUsed = read_le32(info + 32);
    }
    // INT32_MIN is refused because its magnitude does not fit in an int32.
    if (h->width <= 0 || h->height == 0 || h->height == INT32_MIN || !valid_depth(h->bitsPerPixel))
        return false;
    switch (h->compression) {
    case kRGB:
        break;
    case kRLE8:
        // Run-length data has to be bottom-up: DecodeRLE counts rows from the bottom and is not
        // told of any other direction.
        if (h->bitsPerPixel != 8 || h->height < 0)
            return false;
        break;
    case kRLE4:
        if (h->bitsPerPixel != 4 || h->height < 0)
            return false;
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (h->bitsPerPixel != 16 && h->bitsPerPixel != 32)
            return false;
        break;
    default:
        return false; // embedded JPEG or PNG, OS/2 Huffman, CMYK forms
    }
    if (h->headerSize < 64 || h->headerSize == 64) {
        // A 64-byte header is OS/2's, whose field values differ; only its
        // plain forms are read.
        if (h->headerSize == 64 && h->compression != kRGB)
            return false;
    }
    if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
        size_t count = h->compression == kAlphaBitFields ? 4 : 3;
        // From 56 bytes on the header itself has room for a fourth mask, so alpha is read even
        // when the code is kBitFields. A mask of 0 there means the picture has no alpha.
        if (h->headerSize >= 56)
            count = 4;
        // 40-byte headers are followed by the masks; larger ones hold them.
        size_t at = 14 + 40;
        if (length < at + count * 4)
            return false;
        for (size_t i = 0; i < count; i++)
            h->masks[i] = read_le32(b + at + i * 4);
        h->haveMasks = true;
    } else if (h->bitsPerPixel == 16) {
        // 16-bit pixels without bit fields are 5-5-5: red in bits 10 to 14, green in 5 to 9, blue
        // in 0 to 4. The alpha mask stays 0, so the picture is opaque.
        h->masks[0] = 0x7C00;
        h->masks[1] = 0x03E0;
        h->masks[2] = 0x001F;
        h->haveMasks = true;
    }
    return true;
}

// One colour channel of a bit-field pixel: it cuts the channel out and scales it to 0..255,
// whatever its width. A mask of 0 gives a channel that reads as 0.
struct Field {
    uint32 mask = 0;
    int shift = 0;
    uint32 max = 0;

    explicit Field(uint32 m) : mask(m)
    {
        if (mask == 0)
            return;
        // Ends because mask is not 0 here. For 0x03E0 it stops at shift 5, and max becomes 31.
        while (((mask >> shift) & 1) == 0)
            shift++;
        max = mask >> shift;
    }
    uint8 Get(uint32 pixel) const
    {
        if (max == 0)
            return 0;
        // 64 bits, because a wide mask times 255 overflows 32. Half of max is added to round to
        // nearest: with max 31, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255. The masked value
        // cannot exceed max, so the result fits a byte.
        uint64 v = (pixel & mask) >> shift;
        return uint8((v * 255 + max / 2) / max);
    }
};

// Holds no fields; everything a decode needs lives in locals. Identify and Decode both go through
// parse_header, so Decode does not depend on what the info record says.
class BMPTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "BMP images"; }
    const char* Info() const override { return "Windows and OS/2 bitmaps"; }

    // Judges by the headers alone. A file with a cut palette or missing pixels is still claimed
    // here and fails later in Decode.
    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        Header h;
        if (!parse_header(head.bytes, head.length, &h))
            return B_NO_TRANSLATOR;
        fill_info(info, 'BMP ', "BMP image", "image/bmp", 0.8f, 0.7f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        // Room for the file header, the largest info header and four masks. A file shorter than
        // this is no error: the loop stops at its end and parse_header checks the length it got.
        uint8 head[14 + 124 + 16];
        size_t length = 0;
        while (length < sizeof head) {
            ssize_t n = source->ReadAt(off_t(length), head + length, sizeof head - length);
            if (n < 0)
                return status_t(n);
            if (n == 0)
                break;
            length += size_t(n);
        }
        Header h;
        if (!parse_header(head, length, &h))
            return B_ILLEGAL_DATA;
        off_t fileSize = 0;
        if (source->GetSize(&fileSize) != B_OK)
            return B_IO_ERROR;

        uint32 width = uint32(h.width);
        bool topDown = h.height < 0;
        // Negated in 64 bits, then stored as the row count; from here on only topDown remembers
        // the sign.
        uint32 height = topDown ? uint32(-int64(h.height)) : uint32(h.height);
        if (uint64(width) * height > kMaxTranslatorPixels)
            return B_NO_MEMORY;

        // The palette.
        uint8 palette[256][4] = {};
        // Entries the file does not supply stay opaque black. The table has 256 entries at each
        // depth, so an index past the stored count still lands inside it.
        for (auto& c : palette)
            c[3] = 255;
        if (h.bitsPerPixel <= 8) {
            uint32 most = 1u << h.bitsPerPixel;
            uint32 count = h.colorsUsed != 0 && h.colorsUsed < most ? h.colorsUsed : most;
            size_t entry = h.headerSize == 12 ? 3 : 4;
            off_t at = 14 + off_t(h.headerSize);
            if (h.headerSize == 40 && h.compression == kBitFields)
                at += 12;
            // A palette may be cut short by the pixel data.
            if (h.dataOffset > at && (h.dataOffset - at) / entry < count)
                count = uint32((h.dataOffset - at) / entry);
            std::vector<uint8> bytes(count * entry);
            if (count > 0 && !read_exactly(source, at, bytes.data(), bytes.size()))
                return B_ILLEGAL_DATA;
            // Three bytes only: file entries are B, G, R like the output, and the fourth byte,
            // where there is one, must not replace the 255 set above.
            for (uint32 i = 0; i < count; i++)
                memcpy(palette[i], &bytes[i * entry], 3);
        }

        bool rle = h.compression == kRLE8 || h.compression == kRLE4;
        // Run-length pictures need alpha because their codes can skip pixels, which then stay
        // transparent.
        bool alpha = rle || (h.haveMasks && h.masks[3] != 0);
        status_t status = out.Begin(width, height, alpha ? Alpha::kTransparent : Alpha::kOpaque);
        if (status != B_OK)
            return status;
        if (rle)
            return DecodeRLE(source, h, fileSize, palette, width, height, out);

        // Rows are padded to 32 bits. Five pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
        // words, so 16 bytes.
        size_t rowSize = ((size_t(h.bitsPerPixel) * width + 31) / 32) * 4;
        // Tested for the whole picture before the first row, in 64 bits so that a large offset
        // cannot wrap. A file cut short is thus refused outright and yields no partial picture.
        if (uint64(h.dataOffset) + uint64(rowSize) * height > uint64(fileSize))
            return B_ILLEGAL_DATA; // truncated
        std::vector<uint8> row(rowSize);
        Field red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alphaField(h.masks[3]);
        bool anyAlpha = false;
        for (uint32 i = 0; i < height; i++) {
            if (!read_exactly(source, off_t(h.dataOffset) + off_t(i * rowSize), row.data(),
                              rowSize))
                return B_ILLEGAL_DATA;
            uint8* p = out.Row(topDown ? i : height - 1 - i);
            const uint8* r = row.data();
            for (uint32 x = 0; x < width; x++, p += 4) {
                switch (h.bitsPerPixel) {
                case 1:
                case 2:
                case 4:
                case 8: {
                    uint32 bits = h.bitsPerPixel;
                    size_t bit = size_t(x) * bits;
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit
                    // 8 and takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the same
                    // byte shifted by 0.
                    uint32 index = (r[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    memcpy(p, palette[index], 4);
                    break;
                }
                case 24:
                    memcpy(p, r + size_t(x) * 3, 3);
                    p[3] = 255;
                    break;
                case 16:
                case 32: {
                    uint32 v = h.bitsPerPixel == 16 ? read_le16(r + size_t(x) * 2)
                                                    : read_le32(r + size_t(x) * 4);
                    // Only 32-bit pixels get here, since parse_header gives 16-bit ones masks in
                    // every case.
                    if (!h.haveMasks) {
                        memcpy(p, r + size_t(x) * 4, 3);
                        p[3] = 255;
                        break;
                    }
                    p[0] = blue.Get(v);
                    p[1] = green.Get(v);
                    p[2] = red.Get(v);
                    p[3] = alpha ? alphaField.Get(v) : 255;
                    // One pixel with some alpha is enough to show that the field is in use.
                    anyAlpha = anyAlpha || p[3] != 0;
                    break;
                }
                }
            }
        }
        // An alpha field that is zero everywhere is an unused one.
        if (alpha && !anyAlpha) {
            // This can be known only after the last row. The stream header already announces alpha
            // by then, so the pixels themselves are made opaque.
            for (uint32 y = 0; y < height; y++)
                set_opaque(out.Row(y), width);
        }
        return B_OK;
    }

private:
    // Pixels that the runs skip stay transparent. The data must reach the
    // last row or an end-of-bitmap code.
    static status_t DecodeRLE(BPositionIO* source, const Header& h, off_t fileSize,
                              const uint8 (*palette)[4], uint32 width, uint32 height,
                              BitmapWriter& out)
    {
        if (h.dataOffset >= uint64(fileSize))
            return B_ILLEGAL_DATA;
        // The stored data size is not consulted: everything from the pixel offset to the end of
        // the file is read, up to kMaxSourceBytes.
        size_t length = size_t(fileSize - h.dataOffset);
        if (length > kMaxSourceBytes)
            return B_NO_MEMORY;
        std::vector<uint8> data(length);
        if (!read_exactly(source, h.dataOffset, data.data(), length))
            return B_ILLEGAL_DATA;
        bool four = h.compression == kRLE4;
        uint32 x = 0, y = 0; // y counts rows from the bottom
        size_t i = 0;
        // A pixel outside the picture is dropped, but x still advances. A run that passes the
        // right edge therefore does not wrap; only an end-of-line code starts the next row.
        auto put = [&](uint32 index) {
            if (x < width && y < height)
                memcpy(out.Row(height - 1 - y) + size_t(x) * 4, palette[index & 0xFF], 4);
            x++;
        };
        while (y < height) {
            if (i + 2 > length)
                return B_ILLEGAL_DATA;
            uint32 count = data[i], value = data[i + 1];
            i += 2;
            if (count > 0) {
                // For RLE4 the value holds two indices used in turn: count 5 with value 0x1A gives
                // 1, A, 1, A, 1.
                for (uint32 k = 0; k < count; k++)
                    put(four ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
                continue;
            }
            if (value == 0) { // end of line
                x = 0;
                y++;
            } else if (value == 1) { // end of bitmap
                // Rows not reached yet keep their transparent pixels.
                return B_OK;
            } else if (value == 2) { // delta
                // The two bytes move right and up, since y counts from the bottom. A move past the
                // top row ends the loop as a finished picture.
                if (i + 2 > length)
                    return B_ILLEGAL_DATA;
                x += data[i];
                y += data[i + 1];
                i += 2;
            } else { // a literal run of value pixels, padded to 16 bits
                // value is at least 3 here. Five RLE4 pixels take 3 bytes and a pad byte, so i
                // moves on by 4; four take 2 bytes and no pad.
                size_t bytes = four ? (value + 1) / 2 : value;
                if (i + bytes > length)
                    return B_ILLEGAL_DATA;
                for (uint32 k = 0; k < value; k++)
                    put(four ? (k % 2 == 0 ? data[i + k / 2] >> 4 : data[i + k / 2] & 0x0F)
                             : data[i + k]);
                i += bytes + (bytes & 1);
            }
        }
        return B_OK;
    }
};

} // namespace

// The first call builds the one instance, and C++ lets a single thread do so while others wait.
// Callers share it, which works because the class has no fields.
const ImageTranslator& bmp_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const BMPTranslator& kTranslator = *new BMPTranslator;
    return kTranslator;
}

} // namespace BPrivate
