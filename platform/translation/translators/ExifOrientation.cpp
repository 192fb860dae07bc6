/*
 * Finds the orientation with a bounds check ahead of the reads, taking numbers in the byte order
 * the header declares, and returns 1 as soon as anything does not fit.
 */
#include "ExifOrientation.h"

#include <cstring>

namespace BPrivate
{

int exif_orientation(const uint8* data, size_t length)
{
    if (data == nullptr)
        return 1;
    if (length >= 6 && memcmp(data, "Exif\0\0", 6) == 0) {
        // Offsets in the data count from the byte order mark, so the prefix has to go first.
        data += 6;
        length -= 6;
    }
    if (length < 8)
        return 1;
    bool little;
    if (data[0] == 'I' && data[1] == 'I')
        little = true;
    else if (data[0] == 'M' && data[1] == 'M')
        little = false;
    else
        return 1;
    auto u16 = [&](size_t at) -> uint32 {
        return little ? uint32(data[at] | data[at + 1] << 8) : uint32(data[at] << 8 | data[at + 1]);
    };
    auto u32 = [&](size_t at) -> uint32 {
        return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2));
    };
    if (u16(2) != 42)
        return 1;
    uint32 ifd = u32(4);
    // Comparing ifd with length first keeps the subtraction from wrapping.
    if (ifd < 8 || ifd > length || length - ifd < 2)
        return 1;
    uint32 entries = u16(ifd);
    size_t at = size_t(ifd) + 2;
    for (uint32 i = 0; i < entries; i++, at += 12) {
        if (at > length || length - at < 12)
            return 1;
        if (u16(at) != 0x0112)
            continue;
        uint32 type = u16(at + 2);
        uint32 count = u32(at + 4);
        if (type != 3 || count < 1) // SHORT
            return 1;
        // A SHORT fills the first two bytes of the four-byte value field in either byte order:
        // big-endian 00 06 00 00 gives 6.
        uint32 value = u16(at + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

} // namespace BPrivate
