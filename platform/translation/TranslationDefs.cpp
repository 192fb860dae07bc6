/*
 * Converts a TranslatorBitmap to and from its 32 stream bytes. Each field goes through a
 * big-endian helper at a fixed offset, so neither host byte order nor struct layout shows in the
 * stream, and the reader must mirror the writer offset by offset.
 */
#include <TranslationDefs.h>

#include <cstring>

namespace
{

void put_be32(uint8* p, uint32 v)
{
    p[0] = uint8(v >> 24);
    p[1] = uint8(v >> 16);
    p[2] = uint8(v >> 8);
    p[3] = uint8(v);
}

uint32 get_be32(const uint8* p)
{
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

void put_float(uint8* p, float f)
{
    uint32 v;
    // The bit pattern is copied, not the value converted: 319.0f is 0x439F8000 and is stored as 43
    // 9F 80 00.
    memcpy(&v, &f, 4);
    put_be32(p, v);
}

float get_float(const uint8* p)
{
    uint32 v = get_be32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

} // namespace

void write_translator_bitmap_header(const TranslatorBitmap& header, uint8 bytes[32])
{
    put_be32(bytes, header.magic);
    put_float(bytes + 4, header.bounds.left);
    put_float(bytes + 8, header.bounds.top);
    put_float(bytes + 12, header.bounds.right);
    put_float(bytes + 16, header.bounds.bottom);
    put_be32(bytes + 20, header.rowBytes);
    put_be32(bytes + 24, uint32(header.colors));
    put_be32(bytes + 28, header.dataSize);
}

void read_translator_bitmap_header(const uint8 bytes[32], TranslatorBitmap* header)
{
    header->magic = get_be32(bytes);
    header->bounds = BRect(get_float(bytes + 4), get_float(bytes + 8), get_float(bytes + 12),
                           get_float(bytes + 16));
    header->rowBytes = get_be32(bytes + 20);
    header->colors = color_space(get_be32(bytes + 24));
    header->dataSize = get_be32(bytes + 28);
}
