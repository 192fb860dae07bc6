// The bitmap stream: its header makes the bitmap, the pixels go straight into
// it, malformed headers and writes out of place are refused, and the bitmap
// changes hands with DetachBitmap.
#include <Bitmap.h>
#include <BitmapStream.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// These tests write a 32-byte translator header and then pixel rows into a BBitmapStream, and
// check the bitmap that DetachBitmap hands out. header_bytes makes the header for nearly every
// case, so a test can spoil one field and keep the rest valid. Bounds are inclusive: right 2 and
// bottom 1 mean 3 x 2 pixels. Stream offsets count the header, so pixel data starts at 32. A
// bitmap that was detached belongs to the test, while one still in a stream belongs to that
// stream.
std::vector<uint8> header_bytes(float right, float bottom, uint32 rowBytes, color_space space,
                                uint32 dataSize, uint32 magic = B_TRANSLATOR_BITMAP)
{
    TranslatorBitmap h;
    h.magic = magic;
    h.bounds = BRect(0, 0, right, bottom);
    h.rowBytes = rowBytes;
    h.colors = space;
    h.dataSize = dataSize;
    std::vector<uint8> bytes(32);
    write_translator_bitmap_header(h, bytes.data());
    return bytes;
}

TEST(BitmapStream, HeaderIsBigEndian)
{
    std::vector<uint8> b = header_bytes(2, 1, 12, B_RGBA32, 24);
    // The bounds are big-endian floats: 0x40000000 is 2.0 and 0x3F800000 is 1.0. The row bytes,
    // colour space and data size follow as 32-bit integers.
    const uint8 expected[] = {'b',  'i',  't', 's', 0, 0, 0, 0,  0, 0, 0,    0,    0x40, 0, 0, 0,
                              0x3F, 0x80, 0,   0,   0, 0, 0, 12, 0, 0, 0x20, 0x08, 0,    0, 0, 24};
    EXPECT_EQ(memcmp(b.data(), expected, 32), 0);
}

TEST(BitmapStream, BuildsTheBitmapFromHeaderAndRows)
{
    BBitmapStream stream;
    std::vector<uint8> header = header_bytes(2, 1, 12, B_RGBA32, 24);
    // The header in two pieces, then the rows.
    ASSERT_EQ(stream.Write(header.data(), 10), 10);
    // These 22 bytes complete the header, 10 + 22 = 32, so the stream has to keep a partial header
    // between writes.
    ASSERT_EQ(stream.Write(header.data() + 10, 22), 22);
    uint8 pixels[24];
    for (int i = 0; i < 24; i++)
        pixels[i] = uint8(i + 1);
    ASSERT_EQ(stream.Write(pixels, 24), 24);
    // 32 header bytes and 2 rows of 12 make 56.
    EXPECT_EQ(stream.Size(), 56);

    // What was written reads back.
    uint8 back[56];
    EXPECT_EQ(stream.ReadAt(0, back, sizeof back), 56);
    EXPECT_EQ(memcmp(back, header.data(), 32), 0);
    EXPECT_EQ(memcmp(back + 32, pixels, 24), 0);

    BBitmap* bitmap = nullptr;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelWidth(), 3);
    EXPECT_EQ(bitmap->PixelHeight(), 2);
    EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
    EXPECT_EQ(memcmp(bitmap->Bits(), pixels, 24), 0);
    // Once only; the stream no longer owns it (ASan sees a double delete).
    BBitmap* again = nullptr;
    EXPECT_EQ(stream.DetachBitmap(&again), B_ERROR);
    // The null argument is reported even though the bitmap is already gone; otherwise this would
    // be B_ERROR as in the call before.
    EXPECT_EQ(stream.DetachBitmap(nullptr), B_BAD_VALUE);
    delete bitmap;
}

TEST(BitmapStream, RowsOfAnotherWidthAreMappedOntoTheBitmap)
{
    // B_RGB24, 3 pixels: 9 bytes of a stream row, 12 of a bitmap row.
    BBitmapStream stream;
    // Stream rows are packed, 3 pixels x 3 bytes = 9, so the data size is 2 x 9 = 18.
    std::vector<uint8> header = header_bytes(2, 1, 9, B_RGB24, 18);
    ASSERT_EQ(stream.Write(header.data(), 32), 32);
    uint8 rows[18];
    for (int i = 0; i < 18; i++)
        rows[i] = uint8(100 + i);
    ASSERT_EQ(stream.Write(rows, 18), 18);
    BBitmap* bitmap = nullptr;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    // The comparisons below use 12 as the offset of the second row, so another row length has to
    // end the test here.
    ASSERT_EQ(bitmap->BytesPerRow(), 12);
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    EXPECT_EQ(memcmp(bits, rows, 9), 0);
    // Row 1 starts at byte 9 of the stream but at byte 12 of the bitmap. Bytes 9 to 11 are padding
    // and are not compared.
    EXPECT_EQ(memcmp(bits + 12, rows + 9, 9), 0);
    delete bitmap;
}

TEST(BitmapStream, MalformedHeadersAreRefused)
{
    // Each record differs from a good 3 x 2 header in what its label says. The short rows carry a
    // matching data size, 2 x 8 = 16, so that only the row length (3 x 4 = 12 needed) can be at
    // fault.
    const struct {
        const char* label;
        std::vector<uint8> header;
        // Write returns this error in place of a byte count. The oversized header must give
        // B_NO_MEMORY although its data size of 0 does not match its rows either, so the pixel
        // bound has to be tested before the data size.
        status_t expected;
    } cases[] = {
        {"wrong magic", header_bytes(2, 1, 12, B_RGBA32, 24, 'TEXT'), B_BAD_VALUE},
        {"no colour space", header_bytes(2, 1, 12, B_NO_COLOR_SPACE, 24), B_BAD_VALUE},
        {"rows too short", header_bytes(2, 1, 8, B_RGBA32, 16), B_BAD_VALUE},
        {"data size not rows x height", header_bytes(2, 1, 12, B_RGBA32, 25), B_BAD_VALUE},
        {"inverted bounds", header_bytes(-5, 1, 12, B_RGBA32, 24), B_BAD_VALUE},
        {"more pixels than the bound", header_bytes(99999, 99999, 400000, B_RGBA32, 0),
         B_NO_MEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BBitmapStream stream;
        EXPECT_EQ(stream.Write(c.header.data(), 32), c.expected);
        BBitmap* bitmap = nullptr;
        EXPECT_EQ(stream.DetachBitmap(&bitmap), B_ERROR);
        uint8 pixel[4] = {};
        EXPECT_LT(stream.Write(pixel, 4), 0); // the stream stays refused
    }
}

TEST(BitmapStream, WritesOutOfPlaceAreRefused)
{
    // Two pixels in one row: 8 bytes of data, so the stream covers offsets 0 to 40.
    std::vector<uint8> header = header_bytes(1, 0, 8, B_RGBA32, 8);
    uint8 data[16] = {};

    BBitmapStream gap;
    EXPECT_LT(gap.WriteAt(40, data, 4), 0); // pixels before any header

    BBitmapStream stream;
    ASSERT_EQ(stream.Write(header.data(), 32), 32);
    // This starts inside the pixel data but would end at 36 + 8 = 44, beyond 40.
    EXPECT_LT(stream.WriteAt(36, data, 8), 0); // past the pixel data
    // This header is well formed in itself, so the refusal below can only come from its differing
    // from the first.
    std::vector<uint8> other = header_bytes(3, 0, 16, B_RGBA32, 16);
    EXPECT_LT(stream.WriteAt(0, other.data(), 32), 0);   // a second, other header
    EXPECT_EQ(stream.WriteAt(0, header.data(), 32), 32); // the same one is harmless
    // The refused writes have not spoiled the stream: a write that ends exactly at 40 is still
    // taken.
    EXPECT_EQ(stream.WriteAt(32, data, 8), 8);
}

TEST(BitmapStream, StreamOfABitmapReadsBackAsIt)
{
    BBitmap* source = new BBitmap(BRect(0, 0, 4, 2), B_RGB32);
    auto* bits = static_cast<uint8*>(source->Bits());
    // The values wrap at 256, and as 7 is odd none repeats within 256 bytes, so shifted or swapped
    // rows would show.
    for (int32 i = 0; i < source->BitsLength(); i++)
        bits[i] = uint8(i * 7);
    BBitmapStream out(source); // owns source now
    off_t size = 0;
    ASSERT_EQ(out.GetSize(&size), B_OK);
    std::vector<uint8> all(static_cast<size_t>(size));
    ASSERT_EQ(out.ReadAt(0, all.data(), all.size()), ssize_t(size));

    BBitmapStream in;
    ASSERT_EQ(in.Write(all.data(), all.size()), ssize_t(all.size()));
    BBitmap* copy = nullptr;
    ASSERT_EQ(in.DetachBitmap(&copy), B_OK);
    // source may still be read because out, which owns it, lives to the end of the test and was
    // never detached. For the same reason only copy is deleted.
    EXPECT_EQ(copy->Bounds(), source->Bounds());
    EXPECT_EQ(memcmp(copy->Bits(), source->Bits(), size_t(source->BitsLength())), 0);
    delete copy;
}

} // namespace
