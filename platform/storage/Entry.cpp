/*
 * An entry is just an absolute path and a status; no descriptor is held, and each question about
 * the entry goes to the file system anew. The SetTo forms all end in SetTo(path), which checks the
 * parent folder and stores the path only on success. The answers can therefore change between two
 * calls, and a set entry may name something that has since gone. Rename also moves the stored
 * path, while Remove leaves it.
 */
#include <Entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <Directory.h>
#include <Path.h>

#include "StoragePrivate.h"

using namespace storage_private;

// "/home/u/a.txt" splits into the folder "/home/u" and the leaf "a.txt"; device and inode are
// those of the folder. The leaf is not looked at, and ref is written only on success.
status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (path == nullptr || ref == nullptr)
        return B_BAD_VALUE;
    std::string full;
    status_t status = normalize_path(path, &full);
    if (status != B_OK)
        return status;
    std::string folder, leaf;
    split_path(full, &folder, &leaf);
    // The root has no folder: its ref carries the root's own identity.
    struct stat st;
    if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0)
        return errno_status();
    if (!S_ISDIR(st.st_mode))
        return B_NOT_A_DIRECTORY;
    *ref = entry_ref(st.st_dev, st.st_ino, folder, leaf);
    return B_OK;
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(dir, path, traverse);
}

BEntry::~BEntry() = default;

status_t BEntry::SetTo(const char* path, bool traverse)
{
    // The old path goes first, so a failed SetTo leaves an empty path and the error, not the
    // previous entry.
    Unset();
    std::string full;
    status_t status = normalize_path(path, &full);
    if (status == B_OK && traverse)
        status = resolve_links(full, &full);
    if (status != B_OK)
        return fStatus = status;
    std::string folder, leaf;
    split_path(full, &folder, &leaf);
    // An empty folder part means the root, which has no parent to check. For the rest stat follows
    // links, so a parent that is a link to a folder is accepted.
    if (!folder.empty()) {
        struct stat st;
        if (stat(folder.c_str(), &st) != 0)
            return fStatus = errno_status();
        if (!S_ISDIR(st.st_mode))
            return fStatus = B_NOT_A_DIRECTORY;
    }
    fPath = std::move(full);
    return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    if (ref == nullptr || ref->name.empty()) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
    if (path == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // An absolute path is settled before dir is examined, so dir may then be null or unset.
    if (path[0] == '/')
        return SetTo(path, traverse);
    if (dir == nullptr || dir->InitCheck() != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // With dir at "/tmp" and path "a/b" this gives "/tmp/a/b", whose folder "/tmp/a" must exist.
    std::string full = std::string(dir->PathName()) + "/" + path;
    return SetTo(full.c_str(), traverse);
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (lstat(fPath.c_str(), st) != 0)
        return errno_status();
    return B_OK;
}

// False for any failure of GetStat, an unset entry or a folder that may not be searched included,
// not only for a missing entry.
bool BEntry::Exists() const
{
    struct stat st;
    return GetStat(&st) == B_OK;
}

bool BEntry::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // The folder is examined again here, so this can fail although the entry was set successfully,
    // for example when the folder has been deleted meanwhile.
    return get_ref_for_path(fPath.c_str(), ref);
}

status_t BEntry::GetParent(BEntry* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string folder, leaf;
    split_path(fPath, &folder, &leaf);
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    // folder is a local copy, so parent may be this very entry: walking up with
    // entry.GetParent(&entry) works until the root gives B_ENTRY_NOT_FOUND.
    return parent->SetTo(folder.c_str());
}

status_t BEntry::GetParent(BDirectory* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    BEntry folder;
    status_t status = GetParent(&folder);
    if (status != B_OK)
        return status;
    return parent->SetTo(&folder);
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string folder, leaf;
    split_path(fPath, &folder, &leaf);
    // The buffer must also hold the terminating zero, so the longest leaf that fits has
    // B_FILE_NAME_LENGTH - 1 bytes. The copy below takes that zero along with its + 1.
    if (leaf.size() >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    memcpy(buffer, leaf.c_str(), leaf.size() + 1);
    return B_OK;
}

status_t BEntry::Remove()
{
    if (fStatus != B_OK)
        return fStatus;
    // rmdir takes only folders, and unlink is for the rest. IsDirectory does not follow links, so
    // a link to a folder is unlinked and the folder stays. The object keeps its path, and Exists
    // then reports false.
    int result = IsDirectory() ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
    return result == 0 ? B_OK : errno_status();
}

status_t BEntry::Rename(const char* path, bool clobber)
{
    if (fStatus != B_OK)
        return fStatus;
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string target = path;
    // "b.txt" given to the entry "/home/u/a.txt" becomes "/home/u/b.txt".
    if (path[0] != '/') {
        std::string folder, leaf;
        split_path(fPath, &folder, &leaf);
        target = folder + "/" + path;
    }
    // Set without traverse: a link at the destination is itself the thing replaced or found in the
    // way, not its target. A missing destination folder is reported here, before anything moves.
    BEntry destination(target.c_str());
    if (destination.InitCheck() != B_OK)
        return destination.InitCheck();
    // Renaming to the same path succeeds without a system call; the no-replace rename below would
    // find the entry itself in the way.
    if (destination == *this)
        return B_OK;
    int result;
    if (clobber) {
        result = rename(fPath.c_str(), destination.fPath.c_str());
    } else {
        // The kernel checks for an existing destination and moves the entry in one step, so
        // another process cannot slip a file in between.
        result = renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, destination.fPath.c_str(),
                           RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL && !destination.Exists()) {
            // A file system without the no-replace flag.
            result = rename(fPath.c_str(), destination.fPath.c_str());
        }
    }
    if (result != 0)
        return errno_status();
    // Updated only after the move succeeded; on failure the object still names the old place.
    fPath = destination.fPath;
    return B_OK;
}

// Compares path texts, not inodes: two hard links to one file, or two routes to it through links,
// are different entries. Two unset entries are equal.
bool BEntry::operator==(const BEntry& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}
