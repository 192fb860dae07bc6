/*
 * Builds sequential reading and writing on top of positioned access, and supplies two memory
 * streams. The base Read and Write take the position, call ReadAt or WriteAt, then seek past the
 * bytes moved, so a stream need only supply the positioned calls. Both memory streams check seeks
 * with one shared helper and differ in growth: one reallocates its own block, the other stops at
 * the end of the caller's buffer.
 */
#include <DataIO.h>

#include <cstdlib>
#include <cstring>
#include <limits>

BDataIO::~BDataIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    off_t position = Position();
    ssize_t n = ReadAt(position, buffer, size);
    // Only the bytes really moved are counted; at the end of the data or on an error the position
    // stays.
    if (n > 0)
        Seek(position + n, B_SEEK_SET);
    return n;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    off_t position = Position();
    ssize_t n = WriteAt(position, buffer, size);
    if (n > 0)
        Seek(position + n, B_SEEK_SET);
    return n;
}

status_t BPositionIO::SetSize(off_t)
{
    return B_UNSUPPORTED;
}

status_t BPositionIO::GetSize(off_t* size) const
{
    // Generic fallback for streams that only know how to seek.
    auto* self = const_cast<BPositionIO*>(this);
    // The position is saved before the seek to the end and put back before the result is checked,
    // so it is restored on failure too.
    off_t current = Position();
    off_t end = self->Seek(0, B_SEEK_END);
    self->Seek(current, B_SEEK_SET);
    // A negative end is the status from Seek, passed on with *size untouched.
    if (end < 0)
        return static_cast<status_t>(end);
    *size = end;
    return B_OK;
}

// Computes the target of a seek, or -1 when it is invalid.
static off_t seek_target(off_t position, uint32 mode, off_t current, off_t length)
{
    off_t base;
    switch (mode) {
    case B_SEEK_SET: base = 0; break;
    case B_SEEK_CUR: base = current; break;
    case B_SEEK_END: base = length; break;
    default: return -1;
    }
    // The first test avoids signed overflow by subtracting instead of adding. With length 10 and
    // B_SEEK_END, -3 gives 7, while -11 gives -1.
    if ((position > 0 && base > std::numeric_limits<off_t>::max() - position) ||
        base + position < 0)
        return -1;
    return base + position;
}

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
    free(fData);
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
    // Zero becomes 1 because Reserve doubles from this value, and doubling zero would never end.
    // It matters only while no memory is held, since later growth doubles the current capacity.
    fBlockSize = blockSize == 0 ? 1 : blockSize;
}

// Grows by doubling, so many small writes cause few reallocations: from 256, a need of 1000 gives
// 1024. The capacity never shrinks here, and fLength is left to the caller.
status_t BMallocIO::Reserve(size_t size)
{
    if (size <= fCapacity)
        return B_OK;
    size_t capacity = fCapacity == 0 ? fBlockSize : fCapacity;
    while (capacity < size) {
        // Doubling would overflow from here on, so the exact size is asked for.
        if (capacity > std::numeric_limits<size_t>::max() / 2) {
            capacity = size;
            break;
        }
        capacity *= 2;
    }
    void* data = realloc(fData, capacity);
    // When realloc fails the old block is still valid and stays in fData, so no data is lost.
    if (data == nullptr)
        return B_NO_MEMORY;
    fData = static_cast<char*>(data);
    fCapacity = capacity;
    return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    // This also covers the empty stream, where fData is null.
    if (static_cast<size_t>(position) >= fLength)
        return 0;
    size_t n = min_c(size, fLength - static_cast<size_t>(position));
    memcpy(buffer, fData + position, n);
    return static_cast<ssize_t>(n);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    if (size == 0)
        return 0;
    size_t end = static_cast<size_t>(position) + size;
    // An unsigned sum that wrapped round is smaller than either operand.
    if (end < size)
        return B_BAD_VALUE;
    status_t status = Reserve(end);
    if (status != B_OK)
        return status;
    // Fills the gap after a write past the end: with length 10, 4 bytes written at 20 zero bytes
    // 10 to 19 and make the length 24.
    if (static_cast<size_t>(position) > fLength)
        memset(fData + fLength, 0, static_cast<size_t>(position) - fLength);
    memcpy(fData + position, buffer, size);
    if (end > fLength)
        fLength = end;
    return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
    off_t target = seek_target(position, seekMode, fPosition, static_cast<off_t>(fLength));
    if (target < 0)
        return B_BAD_VALUE;
    // The position may lie beyond the length; memory grows only when something is written there.
    fPosition = target;
    return fPosition;
}

off_t BMallocIO::Position() const
{
    return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    if (size == 0) {
        // Size zero gives the memory back, so Buffer returns null afterwards. The position is
        // kept.
        free(fData);
        fData = nullptr;
        fLength = fCapacity = 0;
        return B_OK;
    }
    status_t status = Reserve(static_cast<size_t>(size));
    if (status != B_OK)
        return status;
    // Bytes cut off by an earlier shrink are still in the block, so growing must clear them.
    if (static_cast<size_t>(size) > fLength)
        memset(fData + fLength, 0, static_cast<size_t>(size) - fLength);
    fLength = static_cast<size_t>(size);
    return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
    *size = static_cast<off_t>(fLength);
    return B_OK;
}

BMemoryIO::BMemoryIO(void* data, size_t length)
    : fData(static_cast<char*>(data)), fLength(length), fCapacity(length), fReadOnly(false)
{
}

// The const is cast away only to share the fData field; fReadOnly makes WriteAt and SetSize refuse
// before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fData(const_cast<char*>(static_cast<const char*>(data))), fLength(length),
      fCapacity(length), fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    if (static_cast<size_t>(position) >= fLength)
        return 0;
    size_t n = min_c(size, fLength - static_cast<size_t>(position));
    memcpy(buffer, fData + position, n);
    return static_cast<ssize_t>(n);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    if (static_cast<size_t>(position) >= fCapacity)
        return 0;
    // A write is cut at the end of the buffer: with capacity 8, 5 bytes at position 6 store 2 and
    // return 2. At the capacity or beyond it returns 0, so callers must compare the count.
    size_t n = min_c(size, fCapacity - static_cast<size_t>(position));
    memcpy(fData + position, buffer, n);
    if (static_cast<size_t>(position) + n > fLength)
        fLength = static_cast<size_t>(position) + n;
    return static_cast<ssize_t>(n);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
    // B_SEEK_END counts from the bytes in use, not from the buffer's capacity.
    off_t target = seek_target(position, seekMode, fPosition, static_cast<off_t>(fLength));
    if (target < 0)
        return B_BAD_VALUE;
    fPosition = target;
    return fPosition;
}

off_t BMemoryIO::Position() const
{
    return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    // The buffer belongs to the caller and cannot grow, so its capacity is the upper limit.
    if (size < 0 || static_cast<size_t>(size) > fCapacity)
        return B_BAD_VALUE;
    fLength = static_cast<size_t>(size);
    return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
    *size = static_cast<off_t>(fLength);
    return B_OK;
}
