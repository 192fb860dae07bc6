// A picture in memory. Bounds are (0, 0, width - 1, height - 1) for a bitmap of
// width x height pixels; rows are BytesPerRow() apart (a multiple of four).
// The pixels are zeroed when the bitmap is made. InitCheck() is B_NO_MEMORY when
// the pixels could not be allocated and B_BAD_VALUE for impossible bounds.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <GraphicsDefs.h>
#include <Rect.h>

class BView;

enum {
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
    // The bitmap is made at the desktop's scale (see PixelScale): what its
    // views draw is as sharp as what a window draws, and a window draws it
    // back pixel for pixel. For buffers composed off screen (a text box);
    // a picture's pixels keep a bitmap of scale 1.
    B_BITMAP_AT_SCREEN_SCALE = 0x00010000,
};

class BBitmap
{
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
    // Pixels per unit of Bounds(): 1, or the desktop's scale for a bitmap
    // made with B_BITMAP_AT_SCREEN_SCALE, whose Bounds() are then units of
    // the views' coordinates and whose pixels are that many times as many.
    float PixelScale() const { return fScale; }

    // Views drawing into the bitmap (made with B_BITMAP_ACCEPTS_VIEWS; only
    // B_RGB32 and B_RGBA32 bitmaps are drawn into). Frames of the top views
    // are in the bitmap's coordinates. The bitmap owns its views and deletes
    // them with itself. Draw between Lock() and Unlock().
    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    // Recursive; by one thread at a time.
    bool Lock();
    void Unlock();
    bool IsLocked() const;

private:
    void Allocate();

    std::vector<BView*> fViews;
    std::recursive_mutex fLock;
    std::atomic<std::thread::id> fLockOwner{};
    int32 fLockCount = 0;

    BRect fBounds;
    color_space fSpace;
    uint32 fFlags;
    int32 fWidth = 0;
    int32 fHeight = 0;
    float fScale = 1;
    int32 fBytesPerRow = 0;
    size_t fLength = 0;
    uint8* fBits = nullptr;
    status_t fStatus = B_NO_INIT;
};
