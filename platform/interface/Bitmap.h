// A picture in memory. Bounds are (0, 0, width - 1, height - 1) for a bitmap of
// width x height pixels; rows are BytesPerRow() apart (a multiple of four).
// The pixels are zeroed when the bitmap is made. InitCheck() is B_NO_MEMORY when
// the pixels could not be allocated and B_BAD_VALUE for impossible bounds.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

enum {
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
};

class BBitmap {
public:
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needsContiguous = false);
    BBitmap(BRect bounds, uint32 flags, color_space space);
    virtual ~BBitmap();
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    status_t InitCheck() const { return fStatus; }
    bool IsValid() const { return fStatus == B_OK; }

    void* Bits() const { return fBits; }
    int32 BitsLength() const { return static_cast<int32>(fLength); }
    size_t BitsLength64() const { return fLength; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    BRect Bounds() const { return fBounds; }
    color_space ColorSpace() const { return fSpace; }
    uint32 Flags() const { return fFlags; }

    // Width and height in pixels.
    int32 PixelWidth() const { return fWidth; }
    int32 PixelHeight() const { return fHeight; }

private:
    void Allocate();

    BRect fBounds;
    color_space fSpace;
    uint32 fFlags;
    int32 fWidth = 0;
    int32 fHeight = 0;
    int32 fBytesPerRow = 0;
    size_t fLength = 0;
    uint8* fBits = nullptr;
    status_t fStatus = B_NO_INIT;
};
