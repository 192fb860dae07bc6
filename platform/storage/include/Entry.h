// BEntry names one entry of the file system by its absolute path: a file, a
// folder, a symbolic link or anything else. The entry's folder must exist
// when it is set; the entry itself need not (Exists tells). Set with traverse
// true, a symbolic link is followed to the entry it finally names; set with
// traverse false, the entry is the link itself.
#pragma once

#include <string>

#include <sys/stat.h>

#include <EntryRef.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BDirectory;
class BPath;

class BEntry
{
public:
    BEntry();
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    ~BEntry();

    BEntry(const BEntry&) = default;
    BEntry& operator=(const BEntry&) = default;

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    // A relative path is taken from dir; an absolute one ignores dir.
    status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    // These look at the entry itself (lstat): a link is a link, not its target.
    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetStat(struct stat* st) const;

    status_t GetPath(BPath* path) const;
    status_t GetRef(entry_ref* ref) const;
    // The folder that holds the entry; B_ENTRY_NOT_FOUND for the root.
    status_t GetParent(BEntry* parent) const;
    status_t GetParent(BDirectory* parent) const;
    // Copies the leaf name into buffer (B_FILE_NAME_LENGTH bytes).
    status_t GetName(char* buffer) const;

    // Deletes the entry: a file, a link (not its target) or an empty folder.
    status_t Remove();
    // Moves the entry to path (relative paths are taken from the entry's
    // folder). Without clobber an existing entry there makes it fail with
    // B_FILE_EXISTS. The object then names the new place.
    status_t Rename(const char* path, bool clobber = false);

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

    // The absolute path; empty when not initialised. Valid while unchanged.
    const char* PathName() const { return fPath.c_str(); }

private:
    std::string fPath;
    status_t fStatus;
};
