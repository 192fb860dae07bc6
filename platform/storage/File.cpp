/*
 * Regular files are read and written through the descriptor that the BNode base holds. The SetTo
 * forms end in SetTo(path), which opens the file, refuses other kinds and remembers the open mode;
 * each I/O call then checks the status and that mode before the system call. Results share one
 * return value: a count or offset when it succeeds, a negative status when it fails. Read, Write,
 * Seek and Position use the descriptor's own offset, while ReadAt and WriteAt take theirs as an
 * argument.
 */
#include <File.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>

#include "StoragePrivate.h"

using namespace storage_private;

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
    SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
    SetTo(dir, path, openMode);
}

BFile::~BFile() = default;

// B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, as BAtomicFile asks for, gives O_CLOEXEC |
// O_RDWR | O_CREAT | O_EXCL. O_CLOEXEC is in every result, so programs started by this one do not
// inherit the file.
static int open_flags(uint32 mode)
{
    int flags = O_CLOEXEC;
    switch (mode & B_OPEN_MODE_MASK) {
    case B_WRITE_ONLY:
        flags |= O_WRONLY;
        break;
    case B_READ_WRITE:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (mode & B_CREATE_FILE)
        flags |= O_CREAT;
    // O_EXCL has a defined meaning only together with O_CREAT, so B_FAIL_IF_EXISTS alone is
    // ignored.
    if ((mode & B_CREATE_FILE) && (mode & B_FAIL_IF_EXISTS))
        flags |= O_EXCL;
    // Truncating through a read-only open is undefined in POSIX, so B_ERASE_FILE counts only when
    // the file is opened for writing.
    if ((mode & B_ERASE_FILE) && (mode & B_OPEN_MODE_MASK) != B_READ_ONLY)
        flags |= O_TRUNC;
    if (mode & B_OPEN_AT_END)
        flags |= O_APPEND;
    return flags;
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    Unset();
    std::string full;
    status_t status = normalize_path(path, &full);
    if (status != B_OK) {
        SetStatus(status);
        return status;
    }
    // Opened without blocking, so that a FIFO in place of a file cannot hold
    // the caller; anything but a regular file is then refused.
    int fd;
    // A signal can interrupt open before it has done anything, so the call is simply repeated. The
    // mode 0666 matters only for a new file and is cut by the umask.
    do {
        fd = open(full.c_str(), open_flags(openMode) | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetStatus(errno_status());
        return InitCheck();
    }
    struct stat st;
    status_t kind = B_OK;
    // Asked of the descriptor, not the path, so the answer concerns the file really opened even if
    // the name has changed hands. A folder gets this far only when opened for reading; open itself
    // refuses one for writing.
    if (fstat(fd, &st) != 0)
        kind = errno_status();
    else if (S_ISDIR(st.st_mode))
        kind = B_IS_A_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        kind = B_BAD_TYPE;
    // O_NONBLOCK was wanted for the open alone. The other flags are read back first, so that
    // O_APPEND survives.
    if (kind == B_OK && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        kind = errno_status();
    if (kind != B_OK) {
        close(fd);
        SetStatus(kind);
        return kind;
    }
    Adopt(fd, std::move(full));
    fMode = openMode;
    return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    if (ref == nullptr || ref->name.empty()) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    if (entry == nullptr || entry->InitCheck() != B_OK) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    return SetTo(entry->PathName(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
    // The entry stands for a link itself, but open follows it, so a link in dir still opens the
    // file it points to.
    BEntry entry(dir, path);
    return SetTo(&entry, openMode);
}

void BFile::Unset()
{
    BNode::Unset();
    fMode = 0;
}

// Judged by the mode asked for at SetTo, not by the file's present permissions, which no longer
// affect an open descriptor.
bool BFile::IsReadable() const
{
    return InitCheck() == B_OK && (fMode & B_OPEN_MODE_MASK) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
    return InitCheck() == B_OK && (fMode & B_OPEN_MODE_MASK) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!IsReadable())
        return B_PERMISSION_DENIED;
    ssize_t n;
    do {
        // One read, not continued when short: the count may be below size, and 0 means the end of
        // the file.
        n = read(FD(), buffer, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? errno_status() : n;
}

// Writes everything or fails: a short write is continued, so that a caller
// never has to guess what reached the file.
static ssize_t write_all(int fd, const void* buffer, size_t size, off_t* position)
{
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // With 10 bytes to write and a first call that takes 6, the second writes bytes 6 to 9, at
        // *position + 6 when a position is given. pwrite leaves the descriptor's offset alone;
        // write advances it.
        ssize_t n = position != nullptr ? pwrite(fd, bytes + done, size - done, *position + done)
                                        : write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno_status();
        // No progress without an error would otherwise repeat the loop forever.
        if (n == 0)
            return B_IO_ERROR;
        done += n;
    }
    return static_cast<ssize_t>(done);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!IsWritable())
        return B_PERMISSION_DENIED;
    return write_all(FD(), buffer, size, nullptr);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!IsReadable())
        return B_PERMISSION_DENIED;
    if (position < 0)
        return B_BAD_VALUE;
    ssize_t n;
    do {
        // pread does not move the offset, so a following Read goes on where the last one stopped.
        n = pread(FD(), buffer, size, position);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? errno_status() : n;
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!IsWritable())
        return B_PERMISSION_DENIED;
    if (position < 0)
        return B_BAD_VALUE;
    return write_all(FD(), buffer, size, &position);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    int whence;
    switch (seekMode) {
    case B_SEEK_SET:
        whence = SEEK_SET;
        break;
    case B_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    case B_SEEK_END:
        whence = SEEK_END;
        break;
    default:
        return B_BAD_VALUE;
    }
    // A position beyond the end is allowed; the file grows only when something is written there,
    // and the gap reads as zeros.
    off_t result = lseek(FD(), position, whence);
    return result < 0 ? errno_status() : result;
}

off_t BFile::Position() const
{
    if (InitCheck() != B_OK)
        return InitCheck();
    // Moving by 0 from the current place changes nothing and returns the offset.
    off_t result = lseek(FD(), 0, SEEK_CUR);
    return result < 0 ? errno_status() : result;
}

status_t BFile::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    // On failure *size keeps its old value, so callers must check the status first.
    if (status == B_OK)
        *size = st.st_size;
    return status;
}

status_t BFile::SetSize(off_t size)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!IsWritable())
        return B_PERMISSION_DENIED;
    if (size < 0)
        return B_BAD_VALUE;
    // Growth is filled with zeros. The offset does not move: after writing 100 bytes, SetSize(0)
    // and a Write of 10 more leave a file of 110 bytes that starts with 100 zeros, unless Seek
    // goes back first or the file was opened with B_OPEN_AT_END.
    return ftruncate(FD(), size) == 0 ? B_OK : errno_status();
}

status_t BFile::Sync()
{
    if (InitCheck() != B_OK)
        return InitCheck();
    // Covers the file's content and size, not its name in the folder, which is why
    // BAtomicFile::Commit syncs the folder as well.
    return fsync(FD()) == 0 ? B_OK : errno_status();
}
