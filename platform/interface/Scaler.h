// Resampling of 32-bit pixels, used by BView::DrawBitmap.
//
// Shrinking averages the source area each target pixel covers (a box filter
// with fractional edges); enlarging interpolates bilinearly between pixel
// centres. The four channels are filtered alike (colours are not
// premultiplied by alpha). Large jobs are split by rows over several threads.
#pragma once

#include <SupportDefs.h>

namespace interface_private
{

struct PixelBlock {
    const uint8* bits;
    int32 bytesPerRow;
    int32 width;
    int32 height;
};

struct ScaleJob {
    PixelBlock source;
    // The source area that maps onto the destination, in source pixels
    // (edges, not centres: the whole of a 10-pixel row is 0 .. 10).
    double srcLeft, srcTop, srcWidth, srcHeight;
    // The destination area's size in pixels.
    int32 dstWidth, dstHeight;
    // The part of the destination area to produce (pixels of the area, 0 ..
    // dstWidth, exclusive ends), written to out at (0, 0).
    int32 outLeft, outTop, outRight, outBottom;
    uint8* out;
    int32 outBytesPerRow;
};

void Scale(const ScaleJob& job);

// How many threads a large Scale() may use; 0 (the default) means one per
// processor.
void SetScaleThreads(int32 count);
int32 ScaleThreads();

} // namespace interface_private
