// Byte streams. BDataIO reads and writes in sequence; BPositionIO adds a
// position and a size; BMallocIO keeps its bytes in memory it owns, BMemoryIO
// works on a buffer the caller owns (and keeps alive while the stream is used).
// A stream is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <SupportDefs.h>

class BDataIO {
public:
    virtual ~BDataIO();
    // Return the number of bytes moved, or a negative status.
    virtual ssize_t Read(void* buffer, size_t size) = 0;
    virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

// Seek modes, as for lseek.
enum {
    B_SEEK_SET = 0,   // SEEK_SET
    B_SEEK_CUR = 1,   // SEEK_CUR
    B_SEEK_END = 2,   // SEEK_END
};

class BPositionIO : public BDataIO {
public:
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
    // Returns the new position, or a negative status.
    virtual off_t Seek(off_t position, uint32 seekMode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

class BMallocIO : public BPositionIO {
public:
    BMallocIO();
    ~BMallocIO() override;
    BMallocIO(const BMallocIO&) = delete;
    BMallocIO& operator=(const BMallocIO&) = delete;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

    void SetBlockSize(size_t blockSize);
    // Valid until the next write or SetSize.
    const void* Buffer() const { return fData; }
    size_t BufferLength() const { return fLength; }

private:
    status_t Reserve(size_t size);

    char* fData = nullptr;
    size_t fLength = 0;
    size_t fCapacity = 0;
    size_t fBlockSize = 256;
    off_t fPosition = 0;
};

class BMemoryIO : public BPositionIO {
public:
    BMemoryIO(void* data, size_t length);
    BMemoryIO(const void* data, size_t length);   // read-only

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

private:
    char* fData;
    size_t fLength;      // bytes in use
    size_t fCapacity;    // the caller's buffer
    off_t fPosition = 0;
    bool fReadOnly;
};
