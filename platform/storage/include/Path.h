// BPath holds an absolute path, normalized by name: "." and ".." are
// resolved, repeated slashes dropped, relative paths taken from the current
// folder at the moment they are set. The file system is not consulted, so a
// path may name something that does not exist.
#pragma once

#include <string>

#include <StorageDefs.h>
#include <SupportDefs.h>

class BEntry;
struct entry_ref;

class BPath
{
public:
    BPath();
    BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BEntry* entry);
    BPath(const entry_ref* ref);

    // The leaf, when given, is appended to the path; it must be relative.
    // Paths are always normalized; the flag is kept for source compatibility.
    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const entry_ref* ref);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    // Appends a relative path ("a" or "a/b"); an absolute one is refused.
    status_t Append(const char* path, bool normalize = false);

    // Valid while the object is unchanged; null when not initialised.
    const char* Path() const;
    // The last component ("/" for the root); null when not initialised.
    const char* Leaf() const;
    // The folder that holds this path; B_ENTRY_NOT_FOUND for the root.
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& other) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }

private:
    std::string fPath;
    status_t fStatus;
};
