// BFile is an open regular file, read and written as a BPositionIO. Read and
// Write move the file position; ReadAt and WriteAt leave it. With
// B_OPEN_AT_END every Write goes to the end of the file. The object closes
// the file when it is unset or destroyed.
#pragma once

#include <DataIO.h>
#include <Node.h>

class BDirectory;
class BEntry;
struct entry_ref;

class BFile : public BNode, public BPositionIO
{
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    BFile(const BDirectory* dir, const char* path, uint32 openMode);
    ~BFile() override;

    // Links are followed. Only regular files open: a folder gives
    // B_IS_A_DIRECTORY, a FIFO, socket or device B_BAD_TYPE (reading one
    // could block or never end).
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
    void Unset() override;

    bool IsReadable() const;
    bool IsWritable() const;

    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t GetSize(off_t* size) const override;
    status_t SetSize(off_t size) override;

    // Flushes what was written to the disk (fsync).
    status_t Sync();

private:
    uint32 fMode = 0;
};
