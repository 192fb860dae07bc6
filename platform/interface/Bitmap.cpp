#include <Bitmap.h>

#include <cmath>
#include <cstdlib>
#include <limits>

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
    : fBounds(bounds), fSpace(space), fFlags(acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
{
    Allocate();
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space)
    : fBounds(bounds), fSpace(space), fFlags(flags)
{
    Allocate();
}

BBitmap::~BBitmap()
{
    free(fBits);
}

void BBitmap::Allocate()
{
    size_t bpp = bytes_per_pixel(fSpace);
    double w = std::floor(fBounds.Width()) + 1;
    double h = std::floor(fBounds.Height()) + 1;
    if (bpp == 0 || !(w >= 1) || !(h >= 1) || w > std::numeric_limits<int32>::max() / 8 ||
        h > std::numeric_limits<int32>::max()) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fWidth = static_cast<int32>(w);
    fHeight = static_cast<int32>(h);
    size_t row = (static_cast<size_t>(fWidth) * bpp + 3) & ~size_t(3);
    if (row > static_cast<size_t>(std::numeric_limits<int32>::max()) ||
        static_cast<size_t>(fHeight) > std::numeric_limits<size_t>::max() / row) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fBytesPerRow = static_cast<int32>(row);
    fLength = row * static_cast<size_t>(fHeight);
    fBounds = BRect(0, 0, fWidth - 1, fHeight - 1);
    fBits = static_cast<uint8*>(calloc(1, fLength));
    fStatus = fBits != nullptr ? B_OK : B_NO_MEMORY;
    if (fBits == nullptr)
        fLength = 0;
}
