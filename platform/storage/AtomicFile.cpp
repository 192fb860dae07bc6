#include <AtomicFile.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Entry.h>

#include "StoragePrivate.h"

using namespace storage_private;

BAtomicFile::BAtomicFile() : fStatus(B_NO_INIT) {}

BAtomicFile::BAtomicFile(const BEntry* target) : fStatus(B_NO_INIT)
{
    SetTo(target);
}

BAtomicFile::BAtomicFile(const char* targetPath) : fStatus(B_NO_INIT)
{
    SetTo(targetPath);
}

BAtomicFile::~BAtomicFile()
{
    Abort();
}

status_t BAtomicFile::SetTo(const BEntry* target)
{
    if (target == nullptr || target->InitCheck() != B_OK) {
        Abort();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(target->PathName());
}

// A name that no other writer picks: the leaf, the process and a random part.
static std::string temporary_name(const std::string& folder, const std::string& leaf)
{
    // The counter separates names made by different threads of this process. The generator is
    // thread_local because std::mt19937 must not be shared between threads without a lock.
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".%d.%u.%08x.tmp", static_cast<int>(getpid()),
             counter.fetch_add(1), static_cast<unsigned>(random()));
    // Keep the leaf part short enough for the name limit.
    std::string base = leaf.substr(0, 160);
    // For leaf "app.conf" in "/etc", process 4242 and counter 0, the result looks like
    // "/etc/.app.conf.4242.0.1a2b3c4d.tmp". For the root folder no second slash is added.
    return (folder == "/" ? folder : folder + "/") + "." + base + suffix;
}

// Whether name is that of a temporary file that temporary_name made for
// leaf, and if so, which process made it.
static bool is_temporary_name(const std::string& name, const std::string& leaf, pid_t* maker)
{
    const std::string head = "." + leaf.substr(0, 160) + ".";
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0)
        return false;
    unsigned pid = 0, count = 0, random = 0;
    int end = 0;
    const std::string rest = name.substr(head.size());
    if (sscanf(rest.c_str(), "%u.%u.%8x.tmp%n", &pid, &count, &random, &end) != 3 ||
        static_cast<size_t>(end) != rest.size() || pid == 0)
        return false;
    *maker = static_cast<pid_t>(pid);
    return true;
}

// Removes the temporary files for leaf in folder that a process which has
// ended left behind (killed while saving). Those of running processes,
// this one included, may still be written.
static void remove_stale_temporaries(const std::string& folder, const std::string& leaf)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFD = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
        pid_t maker = 0;
        if (!is_temporary_name(entry->d_name, leaf, &maker) || maker == getpid())
            continue;
        if (kill(maker, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (fstatat(dirFD, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirFD, entry->d_name, 0);
    }
    closedir(dir);
}

status_t BAtomicFile::SetTo(const char* targetPath)
{
    Abort();
    std::string target;
    fStatus = normalize_path(targetPath, &target);
    std::string resolved;
    if (fStatus == B_OK)
        fStatus = resolve_links(target, &resolved);
    if (fStatus != B_OK)
        return fStatus;
    // A link is followed only to a regular file of the user's; a link to
    // anything else (a device, a pipe, a folder, someone else's file, or
    // nothing) is itself replaced, never written through.
    struct stat old;
    if (resolved != target && stat(resolved.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        old.st_uid == geteuid())
        target = std::move(resolved);
    std::string folder, leaf;
    split_path(target, &folder, &leaf);
    if (folder.empty())
        return fStatus = B_IS_A_DIRECTORY;

    const bool exists = lstat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fStatus = B_IS_A_DIRECTORY;
    const bool hadOld = exists && S_ISREG(old.st_mode);

    for (int attempt = 0; attempt < 16; attempt++) {
        std::string temp = temporary_name(folder, leaf);
        status_t status =
            fTemp.SetTo(temp.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        if (status == B_FILE_EXISTS)
            continue;
        if (status != B_OK)
            return fStatus = status;
        if (hadOld)
            chmod(temp.c_str(), old.st_mode & 07777);
        fTempPath = std::move(temp);
        fTargetPath = std::move(target);
        return fStatus = B_OK;
    }
    return fStatus = B_FILE_EXISTS;
}

ssize_t BAtomicFile::Read(void* buffer, size_t size)
{
    return fStatus != B_OK ? fStatus : fTemp.Read(buffer, size);
}

ssize_t BAtomicFile::Write(const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    ssize_t n = fTemp.Write(buffer, size);
    // The error sticks: later calls return it, and Commit cannot put a file with a gap in place of
    // the target.
    if (n < 0)
        fStatus = static_cast<status_t>(n);
    return n;
}

ssize_t BAtomicFile::ReadAt(off_t position, void* buffer, size_t size)
{
    return fStatus != B_OK ? fStatus : fTemp.ReadAt(position, buffer, size);
}

ssize_t BAtomicFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    ssize_t n = fTemp.WriteAt(position, buffer, size);
    if (n < 0)
        fStatus = static_cast<status_t>(n);
    return n;
}

off_t BAtomicFile::Seek(off_t position, uint32 seekMode)
{
    return fStatus != B_OK ? fStatus : fTemp.Seek(position, seekMode);
}

off_t BAtomicFile::Position() const
{
    return fStatus != B_OK ? fStatus : fTemp.Position();
}

status_t BAtomicFile::GetSize(off_t* size) const
{
    return fStatus != B_OK ? fStatus : fTemp.GetSize(size);
}

status_t BAtomicFile::SetSize(off_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    status_t status = fTemp.SetSize(size);
    if (status != B_OK)
        fStatus = status;
    return status;
}

status_t BAtomicFile::Commit()
{
    if (fStatus != B_OK)
        return fStatus;
    status_t status = fTemp.Sync();
    if (status == B_OK) {
        fTemp.Unset();
        if (rename(fTempPath.c_str(), fTargetPath.c_str()) != 0)
            status = errno_status();
    }
    if (status != B_OK) {
        Abort();
        fStatus = status;
        return status;
    }
    // Make the rename itself durable.
    std::string folder, leaf;
    split_path(fTargetPath, &folder, &leaf);
    int dirFD = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFD >= 0) {
        fsync(dirFD);
        close(dirFD);
    }
    remove_stale_temporaries(folder, leaf);
    fTempPath.clear();
    fTargetPath.clear();
    fStatus = B_NO_INIT;
    return B_OK;
}

// May be called in any state and repeatedly: with no temporary path recorded it only resets the
// object.
void BAtomicFile::Abort()
{
    fTemp.Unset();
    if (!fTempPath.empty())
        unlink(fTempPath.c_str());
    fTempPath.clear();
    fTargetPath.clear();
    fStatus = B_NO_INIT;
}
