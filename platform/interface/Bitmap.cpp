/*
 * Manages a bitmap's pixel memory and the views attached to it. Both constructors run Allocate(),
 * which works out the size from bounds, colour space and screen scale, fetches zeroed memory and
 * leaves the outcome in fStatus. The length alone decides between the heap and a large-page
 * mapping, when memory is taken and again when it is given back, so fLength must stay as
 * allocated. Attached views belong to the bitmap until RemoveChild() takes them out.
 */
#include <Bitmap.h>

#include <algorithm>

#include <View.h>

#include <Display.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <sys/mman.h>

namespace
{

// Bitmaps of at least this size are mapped on their own, aligned to and
// asking for the processor's large pages: a fresh photograph's pixels are
// otherwise first touched 4 KiB at a time, one fault each, which takes
// longer than decoding into them.
constexpr size_t kLargePageBytes = size_t(2) << 20;
constexpr size_t kMappedBitmapBytes = size_t(4) << 20;

// Rounds up to whole large pages: 5 MiB becomes 6 MiB, while 4 MiB stays as it is.
size_t mapped_length(size_t length)
{
    return (length + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
}

// Zeroed memory for a bitmap of length bytes, released by release_bits.
uint8* allocate_bits(size_t length)
{
    if (length < kMappedBitmapBytes)
        return static_cast<uint8*>(calloc(1, length));
    const size_t mapped = mapped_length(length);
    // The extra large page guarantees an aligned start within the area. An area at 3 MiB is
    // aligned to 4 MiB, so 1 MiB is returned in front and 1 MiB behind.
    void* area = mmap(nullptr, mapped + kLargePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    // Only the aligned part is kept.
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    if (const size_t tail = start + mapped + kLargePageBytes - (aligned + mapped); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + mapped), tail);
    // This is only a hint; if it is refused, the memory still works with ordinary pages.
    madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<uint8*>(aligned);
}

// length must be the one given to allocate_bits, since it selects the matching way to free.
void release_bits(uint8* bits, size_t length)
{
    if (bits == nullptr)
        return;
    if (length < kMappedBitmapBytes)
        free(bits);
    else
        munmap(bits, mapped_length(length));
}

} // namespace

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
    // RemoveChild() shortens the list, which ends the loop, and detaches the view before it is
    // deleted.
    while (!fViews.empty()) {
        BView* view = fViews.back();
        RemoveChild(view);
        delete view;
    }
    release_bits(fBits, fLength);
}

void BBitmap::AddChild(BView* view)
{
    if (view == nullptr || view->Parent() != nullptr || view->Window() != nullptr ||
        view->OwnerBitmap() != nullptr)
        return;
    fViews.push_back(view);
    view->Attach(nullptr, this);
    view->CallAttached(view);
}

bool BBitmap::RemoveChild(BView* view)
{
    auto it = std::find(fViews.begin(), fViews.end(), view);
    if (it == fViews.end())
        return false;
    // The hook runs first, while the view is still attached and listed.
    view->CallDetached();
    fViews.erase(it);
    view->Detach();
    return true;
}

int32 BBitmap::CountChildren() const
{
    return static_cast<int32>(fViews.size());
}

BView* BBitmap::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fViews[index];
}

BView* BBitmap::FindView(const char* name) const
{
    for (BView* view : fViews) {
        if (BView* found = view->FindView(name))
            return found;
    }
    return nullptr;
}

bool BBitmap::Lock()
{
    fLock.lock();
    fLockOwner = std::this_thread::get_id();
    fLockCount++;
    return true;
}

void BBitmap::Unlock()
{
    if (!IsLocked())
        return;
    // Locks are counted: after two Lock() calls the first Unlock() goes from 2 to 1 and keeps the
    // owner. The owner is cleared before the mutex is released, as clearing it later could wipe
    // the next owner's id.
    if (--fLockCount == 0)
        fLockOwner = std::thread::id();
    fLock.unlock();
}

bool BBitmap::IsLocked() const
{
    return fLockOwner.load() == std::this_thread::get_id();
}

void BBitmap::Allocate()
{
    size_t bpp = bytes_per_pixel(fSpace);
    double w = std::floor(fBounds.Width()) + 1;
    double h = std::floor(fBounds.Height()) + 1;
    // The negated comparisons also reject NaN bounds.
    if (bpp == 0 || !(w >= 1) || !(h >= 1) || w > std::numeric_limits<int32>::max() / 8 ||
        h > std::numeric_limits<int32>::max()) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fWidth = static_cast<int32>(w);
    fHeight = static_cast<int32>(h);
    // Bounds stay in unscaled units: at scale 1.5, a width of 100 units gets 150 pixels.
    const BRect units(0, 0, fWidth - 1, fHeight - 1);
    if ((fFlags & B_BITMAP_AT_SCREEN_SCALE) != 0) {
        const float scale = display::Get().Scale();
        if (scale > 1 && w * scale <= std::numeric_limits<int32>::max() / 8 &&
            h * scale <= std::numeric_limits<int32>::max()) {
            fScale = scale;
            fWidth = static_cast<int32>(std::lround(w * scale));
            fHeight = static_cast<int32>(std::lround(h * scale));
        }
    }
    // A row of 5 bytes becomes 8. It is never zero here, so the division below is defined.
    size_t row = (static_cast<size_t>(fWidth) * bpp + 3) & ~size_t(3);
    if (row > static_cast<size_t>(std::numeric_limits<int32>::max()) ||
        static_cast<size_t>(fHeight) > std::numeric_limits<size_t>::max() / row) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fBytesPerRow = static_cast<int32>(row);
    fLength = row * static_cast<size_t>(fHeight);
    fBounds = units;
    fBits = allocate_bits(fLength);
    fStatus = fBits != nullptr ? B_OK : B_NO_MEMORY;
    if (fBits == nullptr)
        fLength = 0;
}
