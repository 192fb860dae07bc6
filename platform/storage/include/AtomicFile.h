// BAtomicFile replaces a file all at once. What is written goes into a new
// temporary file in the target's folder; Commit flushes it to the disk and
// renames it over the target, so that readers, a crash or a full disk only
// ever see the old content or the complete new one. Until Commit succeeds
// the target is untouched; an object destroyed (or Abort-ed) without a
// successful Commit removes its temporary file.
//
// Only regular files are written. A target that is a symbolic link to a
// regular file of the user's keeps its link: the file it points to is the
// one replaced (settings kept in a folder of their own and linked). A link
// to anything else (a device, a pipe, a folder, another user's file, or
// nothing) is never written through: the link itself is replaced by a
// regular file. The new file gets the old regular file's permission bits,
// or 0666 less the umask when there was none.
//
// Temporary files of a target that a process which ended left behind (one
// killed while saving) are removed by the next Commit of that target.
//
// Every settings file of the program is written this way.
#pragma once

#include <File.h>

class BEntry;

class BAtomicFile : public BPositionIO
{
public:
    BAtomicFile();
    explicit BAtomicFile(const BEntry* target);
    explicit BAtomicFile(const char* targetPath);
    ~BAtomicFile() override;
    BAtomicFile(const BAtomicFile&) = delete;
    BAtomicFile& operator=(const BAtomicFile&) = delete;

    status_t SetTo(const BEntry* target);
    status_t SetTo(const char* targetPath);
    status_t InitCheck() const { return fStatus; }

    // A failed write makes the object failed: Commit then refuses.
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t GetSize(off_t* size) const override;
    status_t SetSize(off_t size) override;

    // fsync, rename over the target, fsync of the folder. Afterwards the
    // object is unset.
    status_t Commit();
    // Drops what was written; the target stays as it was.
    void Abort();

private:
    BFile fTemp;
    std::string fTempPath;
    std::string fTargetPath;
    status_t fStatus;
};
