/*
 * Allocates a bitmap's pixels and manages the views that draw into it. Both constructors go
 * through Allocate(), which sets the size, the row length and the status together, so callers
 * check InitCheck() before using Bits(). Views are attached to the bitmap instead of a window, and
 * the lock records its owner so that IsLocked() can answer for the calling thread.
 */
#include <Bitmap.h>

#include <algorithm>

#include <View.h>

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
    while (!fViews.empty()) {
        BView* view = fViews.back();
        // Takes the view out of fViews, which is what ends this loop, and detaches it before it is
        // deleted.
        RemoveChild(view);
        delete view;
    }
    free(fBits);
}

void BBitmap::AddChild(BView* view)
{
    // A view has one owner at most; one that already has a parent, window or bitmap is left where
    // it is.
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
    // Called while the view is still attached, so its hooks can use the bitmap.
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
    // Cleared before the mutex is released; afterwards it could wipe out the id of the next owner.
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
    // Written as !(w >= 1) so that NaN is refused too.
    if (bpp == 0 || !(w >= 1) || !(h >= 1) || w > std::numeric_limits<int32>::max() / 8 ||
        h > std::numeric_limits<int32>::max()) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fWidth = static_cast<int32>(w);
    fHeight = static_cast<int32>(h);
    // Rounds up to a multiple of four: 5 pixels of 2 bytes take 10 bytes, and (10 + 3) & ~3 gives
    // 12.
    size_t row = (static_cast<size_t>(fWidth) * bpp + 3) & ~size_t(3);
    if (row > static_cast<size_t>(std::numeric_limits<int32>::max()) ||
        static_cast<size_t>(fHeight) > std::numeric_limits<size_t>::max() / row) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fBytesPerRow = static_cast<int32>(row);
    fLength = row * static_cast<size_t>(fHeight);
    // Moves the bounds to the origin and drops fractions: (10, 10, 19, 19) becomes (0, 0, 9, 9).
    fBounds = BRect(0, 0, fWidth - 1, fHeight - 1);
    fBits = static_cast<uint8*>(calloc(1, fLength));
    fStatus = fBits != nullptr ? B_OK : B_NO_MEMORY;
    if (fBits == nullptr)
        fLength = 0;
}
