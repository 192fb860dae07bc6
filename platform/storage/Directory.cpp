/*
 * An open folder is held through two descriptors: one kept by the BNode base, and a duplicate that
 * belongs to the directory stream fDir. The other SetTo forms reduce their argument to a path and
 * end in SetTo(path). Listing goes through NextName, which GetNextEntry, GetNextRef and
 * CountEntries share, so they all advance the same read position.
 */
#include <Directory.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <Entry.h>

#include "StoragePrivate.h"

using namespace storage_private;

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
    SetTo(entry);
}

BDirectory::~BDirectory()
{
    if (fDir != nullptr)
        closedir(fDir);
}

status_t BDirectory::SetTo(const char* path)
{
    Unset();
    std::string full;
    status_t status = normalize_path(path, &full);
    if (status != B_OK) {
        SetStatus(status);
        return status;
    }
    int fd = open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetStatus(errno_status());
        return InitCheck();
    }
    // The listing runs on a descriptor of its own, so that the node's stays
    // valid for GetStat whatever the listing does.
    int listFD = dup(fd);
    // On success the stream owns listFD and closedir closes it; on failure it is still ours to
    // close.
    DIR* dir = listFD >= 0 ? fdopendir(listFD) : nullptr;
    if (dir == nullptr) {
        // The status is taken before the close calls, which may overwrite errno.
        status = errno_status();
        if (listFD >= 0)
            close(listFD);
        close(fd);
        SetStatus(status);
        return status;
    }
    Adopt(fd, std::move(full));
    fDir = dir;
    return B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    // FullPath of a ref without a name is the parent folder alone, so without this check an empty
    // ref could open the wrong folder.
    if (ref == nullptr || ref->name.empty()) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    if (entry == nullptr || entry->InitCheck() != B_OK) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    return SetTo(entry->PathName());
}

void BDirectory::Unset()
{
    if (fDir != nullptr)
        closedir(fDir);
    fDir = nullptr;
    // The cached device and inode belong to the folder being left; kept, they would end up in refs
    // made for the next one.
    fHaveStat = false;
    BNode::Unset();
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    return entry->SetTo(PathName());
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
    if (path == nullptr || entry == nullptr)
        return B_BAD_VALUE;
    status_t status = entry->SetTo(this, path, traverse);
    // BEntry accepts a path whose leaf does not exist, so existence is asked separately. Without
    // traverse a link whose target is gone still counts as found, since Exists looks at the link
    // itself.
    if (status == B_OK && !entry->Exists()) {
        entry->Unset();
        return B_ENTRY_NOT_FOUND;
    }
    return status;
}

bool BDirectory::Contains(const char* path) const
{
    BEntry entry;
    return FindEntry(path, &entry) == B_OK;
}

const char* BDirectory::NextName(status_t* status)
{
    if (InitCheck() != B_OK) {
        *status = InitCheck();
        return nullptr;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It leaves errno alone at the end, so a stale value would be taken for a failure.
        errno = 0;
        struct dirent* item = readdir(fDir);
        if (item == nullptr) {
            *status = errno != 0 ? errno_status() : B_ENTRY_NOT_FOUND;
            return nullptr;
        }
        if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0) {
            *status = B_OK;
            // The name lives in the stream's buffer and holds only until the next readdir or
            // closedir on it; callers use it up before they read on.
            return item->d_name;
        }
    }
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    status_t status;
    const char* name = NextName(&status);
    if (name == nullptr) {
        entry->Unset();
        return status;
    }
    return entry->SetTo(this, name, traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    status_t status;
    const char* name = NextName(&status);
    if (name == nullptr)
        return status;
    // A ref identifies its parent folder, which is the same for the whole listing, so one GetStat
    // serves all refs until Unset.
    if (!fHaveStat) {
        struct stat st;
        if (GetStat(&st) != B_OK)
            return InitCheck();
        fDevice = st.st_dev;
        fInode = st.st_ino;
        fHaveStat = true;
    }
    *ref = entry_ref(fDevice, fInode, PathName(), name);
    return B_OK;
}

status_t BDirectory::Rewind()
{
    if (InitCheck() != B_OK)
        return InitCheck();
    rewinddir(fDir);
    return B_OK;
}

int32 BDirectory::CountEntries()
{
    // Starting from the top makes the count independent of how far a listing has come. Calling
    // this inside a GetNextEntry loop sends that loop back to the first entry.
    if (Rewind() != B_OK)
        return InitCheck();
    int32 count = 0;
    status_t status;
    while (NextName(&status) != nullptr)
        count++;
    Rewind();
    return count;
}
