// BMP files, written byte by byte here in the common variants, decode to the
// picture they hold.
#include "TestImages.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace
{

using test::Bytes;
using test::Image;

// The low byte goes first, whatever the byte order of the machine. Bits above 16 are dropped, so a
// value wider than that is cut without notice.
void le16(Bytes& b, uint32 v)
{
    b.push_back(uint8(v));
    b.push_back(uint8(v >> 8));
}
// The low half goes first, so 0x00FF0000 is stored as 00 00 FF 00. A negative size cast to uint32
// keeps its two's complement bits, which is how a height of -3 reaches the file.
void le32(Bytes& b, uint32 v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// A whole file: file header, an info header of headerSize bytes (12 is the
// OS/2 one), then extra (masks, palette), then the pixel data.
Bytes bmp_file(uint32 headerSize, int32 width, int32 height, uint16 bits, uint32 compression,
               const Bytes& extra, const Bytes& pixels, const uint32* masks = nullptr)
{
    Bytes info;
    le32(info, headerSize);
    // The 12-byte header holds sizes in 16 bits and ends after the bit count. It has no field for
    // compression, so that argument is ignored here, as masks are.
    if (headerSize == 12) {
        le16(info, uint32(width));
        le16(info, uint32(height));
        le16(info, 1);
        le16(info, bits);
    } else {
        le32(info, uint32(width));
        le32(info, uint32(height));
        le16(info, 1);
        le16(info, bits);
        le32(info, compression);
        le32(info, uint32(pixels.size()));
        le32(info, 2835);
        le32(info, 2835);
        le32(info, 0);
        le32(info, 0);
        // The fields before this come to 40 bytes and four masks bring them to 56. A shorter
        // header has no room for masks, so a 40-byte one needs them passed in extra.
        for (int i = 0; headerSize >= 56 && i < 4; i++)
            le32(info, masks != nullptr ? masks[i] : 0);
        // Fills the rest of a longer header with zeros: 52 bytes for a 108-byte one. The header
        // then has exactly the length stated in its first field, on which the data offset depends.
        info.resize(headerSize, 0);
    }
    Bytes file = {'B', 'M'};
    // The 14 bytes are the file header. With a 40-byte info header and nothing extra, the pixels
    // start at 54, and 48 bytes of them make a file of 102.
    uint32 offset = 14 + uint32(info.size() + extra.size());
    le32(file, offset + uint32(pixels.size()));
    le32(file, 0);
    le32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Rows of the picture bottom-up (or top-down), each padded to 4 bytes.
Bytes rows_of(const Image& image, bool topDown, size_t bytesPerRow,
              const std::function<void(Bytes&, uint32 x, uint32 y)>& put)
{
    Bytes out;
    for (uint32 i = 0; i < image.height; i++) {
        // Only the order of rows changes here. For a top-down file the caller must also pass a
        // negative height to bmp_file, or the picture is read upside down.
        uint32 y = topDown ? i : image.height - 1 - i;
        size_t start = out.size();
        for (uint32 x = 0; x < image.width; x++)
            put(out, x, y);
        // Five pixels of 3 bytes make 15, so one zero is added to reach 16. A bytesPerRow that is
        // too small would cut pixels off instead.
        out.resize(start + bytesPerRow, 0);
    }
    return out;
}

// A picture of the eight colours that 1, 2, 4 and 5 bits per channel all hold.
Image eight_colours(uint32 w, uint32 h, uint32 colours)
{
    static const uint8 kColours[8][3] = {{0, 0, 0},     {255, 0, 0},    {0, 255, 0},
                                         {0, 0, 255},   {255, 255, 0},  {0, 255, 255},
                                         {255, 0, 255}, {255, 255, 255}};
    Image image{w, h, std::vector<uint8>(size_t(w) * h * 4)};
    for (uint32 y = 0; y < h; y++)
        for (uint32 x = 0; x < w; x++) {
            // A step of 3 has no factor in common with 8, so eight pixels in a row show all eight
            // colours: 0, 3, 6, 1, 4, 7, 2, 5. With two colours the picture is black and red.
            const uint8* c = kColours[(x * 3 + y) % colours];
            memcpy(image.At(x, y), c, 3);
            image.At(x, y)[3] = 255;
        }
    return image;
}

// Entries are written blue, green, red, with a fourth zero byte when entry is 4. Up to 8 colours
// can be asked for: a higher index matches no x and would add no entry.
Bytes palette_of(uint32 colours, size_t entry)
{
    Image all = eight_colours(8, 1, 8);
    Bytes out;
    for (uint32 i = 0; i < colours; i++) {
        // eight_colours puts colour (x * 3) % 8 at x; find colour i.
        for (uint32 x = 0; x < 8; x++)
            if ((x * 3) % 8 == i) {
                const uint8* p = all.At(x, 0);
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
                if (entry == 4)
                    out.push_back(0);
            }
    }
    return out;
}

// Must stay the same formula as in eight_colours: the files store this index while the expected
// picture holds the colour, and the two have to agree.
uint32 index_at(uint32 x, uint32 y, uint32 colours)
{
    return (x * 3 + y) % colours;
}

struct BmpCase {
    std::string label;
    Image expected;
    Bytes file;
    // B_RGBA32 is expected where the file has an alpha field or its runs leave pixels unset,
    // B_RGB32 for the others.
    color_space space;
};

std::vector<BmpCase> cases()
{
    std::vector<BmpCase> list;
    Image picture = test::make_picture(5, 3, false); // 5: rows need padding
    auto rgb24 = [&](bool topDown) {
        return rows_of(picture, topDown, 16, [&](Bytes& b, uint32 x, uint32 y) {
            const uint8* p = picture.At(x, y);
            b.insert(b.end(), {p[2], p[1], p[0]});
        });
    };
    list.push_back(
        {"24 bits bottom-up", picture, bmp_file(40, 5, 3, 24, 0, {}, rgb24(false)), B_RGB32});
    list.push_back(
        {"24 bits top-down", picture, bmp_file(40, 5, -3, 24, 0, {}, rgb24(true)), B_RGB32});
    list.push_back(
        {"24 bits, V5 header", picture, bmp_file(124, 5, 3, 24, 0, {}, rgb24(false)), B_RGB32});
    list.push_back({"32 bits, unused fourth byte", picture,
                    bmp_file(40, 5, 3, 32, 0, {},
                             rows_of(picture, false, 20,
                                     [&](Bytes& b, uint32 x, uint32 y) {
                                         const uint8* p = picture.At(x, y);
                                         // The fourth byte is zero in every pixel. A decoder that
                                         // took it for alpha would give an invisible picture, and
                                         // the expected B_RGB32 rules that out.
                                         b.insert(b.end(), {p[2], p[1], p[0], 0});
                                     })),
                    B_RGB32});

    Image translucent = test::make_picture(5, 3, true);
    // Masks for red, green, blue and alpha, in that order. Red in bits 16 to 23 is the third byte
    // of a little-endian pixel, hence the B, G, R, A order written below.
    const uint32 bgra[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    list.push_back({"32 bits with an alpha field (V4)", translucent,
                    bmp_file(108, 5, 3, 32, 3, {},
                             rows_of(translucent, false, 20,
                                     [&](Bytes& b, uint32 x, uint32 y) {
                                         const uint8* p = translucent.At(x, y);
                                         b.insert(b.end(), {p[2], p[1], p[0], p[3]});
                                     }),
                             bgra),
                    B_RGBA32});

    Image eight = eight_colours(7, 4, 8);
    list.push_back({"16 bits, 5-5-5", eight,
                    bmp_file(40, 7, 4, 16, 0, {},
                             rows_of(eight, false, 16,
                                     [&](Bytes& b, uint32 x, uint32 y) {
                                         const uint8* p = eight.At(x, y);
                                         // Each channel is 0 or 255, so it becomes 0 or 31 and can
                                         // be widened again without loss. Yellow is stored as
                                         // 0x7FE0.
                                         le16(b, uint32(p[0] >> 3) << 10 | uint32(p[1] >> 3) << 5 |
                                                     (p[2] >> 3));
                                     })),
                    B_RGB32});
    // These 12 bytes follow the 40-byte header and move the pixel data to offset 66.
    Bytes masks565;
    le32(masks565, 0xF800);
    le32(masks565, 0x07E0);
    le32(masks565, 0x001F);
    list.push_back({"16 bits, 5-6-5 fields", eight,
                    bmp_file(40, 7, 4, 16, 3, masks565,
                             rows_of(eight, false, 16,
                                     [&](Bytes& b, uint32 x, uint32 y) {
                                         const uint8* p = eight.At(x, y);
                                         // Green keeps six bits here, so it is shifted by 2 and
                                         // yellow becomes 0xFFE0.
                                         le16(b, uint32(p[0] >> 3) << 11 | uint32(p[1] >> 2) << 5 |
                                                     (p[2] >> 3));
                                     })),
                    B_RGB32});

    for (uint16 bits : {1, 4, 8}) {
        uint32 colours = bits == 1 ? 2 : 8;
        Image indexed = eight_colours(13, 5, colours);
        // Rounds the bits of a row up to whole 32-bit words: 13 pixels take 4 bytes at 1 bit, 8 at
        // 4 bits and 16 at 8 bits.
        size_t rowBytes = ((size_t(bits) * 13 + 31) / 32) * 4;
        Bytes pixels;
        for (uint32 i = 0; i < 5; i++) {
            uint32 y = 4 - i;
            Bytes row(rowBytes, 0);
            for (uint32 x = 0; x < 13; x++) {
                size_t bit = size_t(x) * bits;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 2 goes to
                // the high half of byte 1 (shift 4) and x = 3 to the low half (shift 0).
                row[bit / 8] |= uint8(index_at(x, y, colours) << (8 - bits - bit % 8));
            }
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        std::string label = std::to_string(bits) + " bits with a palette";
        list.push_back({label, indexed,
                        bmp_file(40, 13, 5, bits, 0, palette_of(colours, 4), pixels), B_RGB32});
        // The same pixels serve again, but this header's palette has entries of 3 bytes.
        if (bits == 8)
            list.push_back({"8 bits, OS/2 header", indexed,
                            bmp_file(12, 13, 5, 8, 0, palette_of(colours, 3), pixels), B_RGB32});
    }

    // RLE8: per row one run of colour 1 over 3 pixels, a literal of three
    // pixels, a run to the end; the last row is left out by an end-of-bitmap
    // code, so it stays transparent.
    Image rle{9, 3, std::vector<uint8>(9 * 3 * 4, 0)};
    Bytes runs;
    Image colours = eight_colours(8, 1, 8);
    // Finds a palette colour by its index, through the same search as palette_of. The pointer
    // leads into colours, which must outlive its use.
    auto colour = [&](uint32 index) {
        for (uint32 x = 0; x < 8; x++)
            if ((x * 3) % 8 == index)
                return colours.At(x, 0);
        return colours.At(0, 0);
    };
    for (uint32 row = 0; row < 2; row++) { // from the bottom
        uint32 y = 2 - row;
        // Read as 3 times colour 1, then a literal (0, count 3) of 2, 3, 4 with a zero to make its
        // length even, then 3 times colour 5: nine pixels, a full row.
        runs.insert(runs.end(), {3, 1, 0, 3, 2, 3, 4, 0, 3, 5});
        // The end-of-line code, which moves on to the row above.
        runs.insert(runs.end(), {0, 0});
        const uint32 idx[9] = {1, 1, 1, 2, 3, 4, 5, 5, 5};
        for (uint32 x = 0; x < 9; x++)
            memcpy(rle.At(x, y), colour(idx[x]), 4);
    }
    runs.insert(runs.end(), {0, 1});
    list.push_back({"RLE8", rle, bmp_file(40, 9, 3, 8, 1, palette_of(8, 4), runs), B_RGBA32});

    // RLE4: a run of 1 2 1 2, a literal 3 4 5 (padded to 16 bits), a delta
    // that skips a pixel, a run of 6.
    Image rle4{9, 1, std::vector<uint8>(9 * 4, 0)};
    // The run takes the two halves of 0x12 in turn. The literal uses three halves of 0x34 0x50,
    // already an even number of bytes. The delta moves 1 right and 0 up, and the last run takes
    // the high half of 0x60.
    Bytes runs4 = {4, 0x12, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 1, 0x60, 0, 1};
    // -1 marks the pixel skipped by the delta, at x = 7, which keeps its zero alpha.
    const int idx4[9] = {1, 2, 1, 2, 3, 4, 5, -1, 6};
    for (uint32 x = 0; x < 9; x++)
        if (idx4[x] >= 0)
            memcpy(rle4.At(x, 0), colour(uint32(idx4[x])), 4);
    list.push_back({"RLE4", rle4, bmp_file(40, 9, 1, 4, 2, palette_of(8, 4), runs4), B_RGBA32});
    return list;
}

TEST(BMP, CommonVariantsDecodeToTheirPicture)
{
    for (const BmpCase& c : cases()) {
        SCOPED_TRACE(c.label);
        test::Decoded d = test::decode(c.file);
        ASSERT_EQ(d.identified, B_OK);
        EXPECT_STREQ(d.info.name, "BMP image");
        // Has to hold before the bitmap is used below. A failed ASSERT also ends the whole test,
        // so later cases are not tried.
        ASSERT_EQ(d.translated, B_OK);
        EXPECT_EQ(d.bitmap->ColorSpace(), c.space);
        test::Difference diff = test::compare(test::image_of(*d.bitmap), c.expected);
        // No tolerance is needed, as the test colours survive each of these formats exactly.
        EXPECT_EQ(diff.largest, 0);
    }
}

TEST(BMP, DamagedFilesAreRefused)
{
    Image picture = test::make_picture(5, 3, false);
    Bytes good = bmp_file(40, 5, 3, 24, 0, {}, Bytes(48, 0x55));
    // Copies the good file and overwrites four bytes, so each case differs from a valid file in
    // one place.
    auto with32 = [&](size_t at, uint32 v) {
        Bytes b = good;
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8(v >> (8 * i));
        return b;
    };
    // Offsets count from the start of the file: 10 is the data offset, 14 the header size, 18 the
    // width, 22 the height, 28 the bit count and 30 the compression. The write at 28 also covers
    // the low half of compression, which was zero already.
    const struct {
        const char* label;
        Bytes file;
    } cases[] = {
        {"pixel data cut short", Bytes(good.begin(), good.end() - 10)},
        {"data offset past the end", with32(10, 5000)},
        {"zero width", with32(18, 0)},
        {"negative width", with32(18, uint32(-5))},
        {"zero height", with32(22, 0)},
        {"bits per pixel 7", with32(28, 7)},
        {"unknown compression", with32(30, 9)},
        {"RLE8 with 24 bits", with32(30, 1)},
        {"header size 33", with32(14, 33)},
        {"RLE8 that stops inside a row",
         bmp_file(40, 9, 3, 8, 1, palette_of(8, 4), Bytes{3, 1, 0, 3, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::Decoded d = test::decode(c.file);
        // Either stage may refuse the file, since some damage shows only once the pixels are read.
        EXPECT_TRUE(d.identified != B_OK || d.translated != B_OK);
    }
}

} // namespace
