// The Orientation tag (0x0112) of EXIF data, the way a photograph must be
// turned to be seen upright: 1 as stored, 2 mirrored, 3 turned 180°,
// 4 flipped, 5 transposed, 6 turned 90° clockwise, 7 transversed, 8 turned
// 90° counter-clockwise. Values outside 1 to 8, and data that cannot be read,
// give 1.
#pragma once

#include <SupportDefs.h>

namespace BPrivate
{

// data is the TIFF structure of the EXIF data ("II*\0" or "MM\0*" ...),
// optionally preceded by "Exif\0\0" as in a JPEG APP1 segment.
int exif_orientation(const uint8* data, size_t length);

} // namespace BPrivate
