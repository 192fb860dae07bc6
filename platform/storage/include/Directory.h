// BDirectory is an open folder whose entries can be listed. GetNextEntry and
// GetNextRef return the entries one by one in the order the file system keeps
// them, "." and ".." left out, every kind of entry included (files, folders,
// symbolic links, FIFOs, sockets, devices); they return B_ENTRY_NOT_FOUND
// after the last one, and Rewind starts again.
#pragma once

#include <dirent.h>

#include <EntryRef.h>
#include <Node.h>

class BEntry;

class BDirectory : public BNode
{
public:
    BDirectory();
    BDirectory(const char* path);
    BDirectory(const entry_ref* ref);
    BDirectory(const BEntry* entry);
    ~BDirectory() override;

    // Links are followed; anything but a folder gives B_NOT_A_DIRECTORY.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    void Unset() override;

    // The folder itself.
    status_t GetEntry(BEntry* entry) const;
    // An entry of this folder (or a path below it), with or without
    // following a link at its end.
    status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
    bool Contains(const char* path) const;

    // Entries found by GetNextEntry are the links themselves unless traverse
    // is true.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t GetNextRef(entry_ref* ref);
    status_t Rewind();
    // Counts the entries and rewinds.
    int32 CountEntries();

private:
    // The next name other than "." and "..", or null at the end.
    const char* NextName(status_t* status);

    DIR* fDir = nullptr;
    // The folder's own device and inode for GetNextRef, read once per SetTo.
    bool fHaveStat = false;
    dev_t fDevice = 0;
    ino_t fInode = 0;
};
